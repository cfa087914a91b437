/*
 * Adapts the folder and wait calls to results of 1 or 0; a null name or folder gives 0 before the
 * file system is asked.
 */
#include "engine/streaming/mpt/FolderHelpers.h"

#include <string>

#include "wximpl/file/Folders.h"
#include "wximpl/sync/Events.h"

int FindFolderInsideDir(const char* name, const char* folder) {
  if (name == nullptr || folder == nullptr) return 0;
  const std::string path = std::string(folder) + '/' + name;
  return WxDirExists(path.c_str()) ? 1 : 0;
}

int DeleteDirectoryWithFiles(const char* folder) {
  if (folder == nullptr) return 0;
  return WxDeleteDirectoryWithFiles(folder, 1) ? 1 : 0;
}

int CreateFilePath(const char* path) {
  if (path == nullptr) return 0;
  const std::string text = path;
  // A '\' takes precedence even when a '/' follows it: "a\b/c.bin" is cut to "a", not "a\b".
  size_t cut = text.find_last_of('\\');
  if (cut == std::string::npos) cut = text.find_last_of('/');
  if (cut == std::string::npos || cut == 0) return 1;
  return wxCreateFilePath(text.substr(0, cut).c_str()) ? 1 : 0;
}

int WaitForThread2(HANDLE thread, int seconds) {
  if (seconds < 0) seconds = 0;
  // Capped one below 0xFFFFFFFF, which means INFINITE: 4294967 would be the last count multiplied,
  // giving 4294967000 ms.
  const DWORD ms = seconds > int(0xFFFFFFFEu / 1000) ? 0xFFFFFFFEu : DWORD(seconds) * 1000u;
  return WaitForSingleObject(thread, ms) == WAIT_OBJECT_0 ? 1 : 0;
}
