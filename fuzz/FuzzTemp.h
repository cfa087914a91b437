// FuzzTempFolder: a private temporary folder for a fuzz target's files, made
// once per process under FuzzTempBase() and removed, with everything in it,
// when the process exits. The path lives in a plain character array, so it
// is still there when the exit handler runs, whatever order the static
// objects are destroyed in. FuzzFolderNames: what a folder holds.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

// Where temporary folders go: $TMPDIR when set, else the memory file system
// /dev/shm when it is there (file operations on a disk cost more than the
// targets' own work), else /tmp.
inline const char* FuzzTempBase() {
  const char* base = std::getenv("TMPDIR");
  if (base != nullptr && *base != '\0') return base;
  if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return "/tmp";
}

namespace fuzztemp {

inline char g_folder[4096] = "";

inline void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

}  // namespace fuzztemp

// The folder's path; aborts when no folder can be made, since a target that
// wrote elsewhere would leave its files behind.
inline std::string FuzzTempFolder() {
  if (!fuzztemp::g_folder[0]) {
    std::snprintf(fuzztemp::g_folder, sizeof fuzztemp::g_folder, "%s/orv-fuzz-XXXXXX", FuzzTempBase());
    if (::mkdtemp(fuzztemp::g_folder) == nullptr) std::abort();
    std::atexit(fuzztemp::RemoveFolder);
  }
  return fuzztemp::g_folder;
}

// The names in a folder (none when it cannot be read), for targets that
// check what a run left where.
inline std::set<std::string> FuzzFolderNames(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.insert(it->path().filename().string());
  return names;
}
