/*
 * Works out where a resource file comes from and where it goes, then copies it. OvResourceCopyOf
 * only builds the two paths and notes whether the source exists; OvCopyResourceFile examines the
 * source again and does not consult that flag.
 */
#include "app/base/shared/ResourceCopy.h"

#include <filesystem>
#include <system_error>

#include "app/base/shared/Paths.h"
#include "wximpl/file/File.h"
#include "wximpl/file/FileStatus.h"
#include "wximpl/sync/LastError.h"

tResourceCopy OvResourceCopyOf(const char* name, const char* folder) {
  tResourceCopy copy;
  copy.source = OvConvertRelativeToAbsolutPath(name);
  copy.destination = CString(folder) + OvGetFileName(name);
  CFileStatus status;
  copy.exists = !copy.source.IsEmpty() && CFile::GetStatus(copy.source, status);
  return copy;
}

bool OvCopyResourceFile(const tResourceCopy& copy) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path source(static_cast<const char*>(copy.source));
  const fs::path destination(static_cast<const char*>(copy.destination));
  if (fs::is_regular_file(source, error)) {
    // A file cannot be copied onto itself, and need not be.
    if (fs::equivalent(source, destination, error) && !error) return true;
    // A destination that does not exist yet can make the comparison fail, which is no reason to
    // skip the copy.
    error.clear();
    if (fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error) && !error) return true;
  }
  // Also reached when the source is missing or is not a regular file.
  SetLastError(orvsync::kErrorFailed);
  return false;
}
