/*
 * Splits paths at their last separator and, on top of that, builds project-relative paths and
 * numbered names. The project path and the loading state come from the application services; the
 * number comes from one process-wide counter.
 */
#include "app/base/shared/Paths.h"

#include <cstring>

#include "app/base/services/AppServices.h"

namespace {

// The index just past the last separator of either kind; 0 when none.
int AfterLastSeparator(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  const char* last = slash > backslash ? slash : backslash;
  // For "a/b\c.txt" the last separator has index 3, so the result is 4, where the file name
  // starts.
  return last != nullptr ? static_cast<int>(last - path) + 1 : 0;
}

// The process-wide counter of indexed names.
int g_indexedNames = 0;

}  // namespace

CString OvGetPath(const char* path) {
  if (path == nullptr) path = "";
  const int end = AfterLastSeparator(path);
  if (end == 0) return CString(".\\");
  return CString(path).Left(static_cast<unsigned long>(end));
}

CString OvGetFileName(const char* path) {
  if (path == nullptr) return CString();
  return CString(path + AfterLastSeparator(path));
}

CString OvConvertRelativeToAbsolutPath(const char* path) {
  if (path == nullptr) return CString();
  if (std::strlen(path) > 2 && path[0] == '.' && path[1] == '\\') {
    CString absolute = OvGetPath(AppServices().GetProjectPath());
    // The folder already ends in its separator, so both characters of ".\" are skipped.
    absolute += path + 2;
    return absolute;
  }
  return CString(path);
}

CString OvGetSavedResourceName(const char* name, int) { return CString(name); }

CString OvMakeIndexedName(const char* name) {
  // Names made while loading do not advance the counter either.
  if (AppServices().IsLoading()) return CString(name);
  ++g_indexedNames;
  CString indexed;
  indexed.Format("%s ##%d", name != nullptr ? name : "", g_indexedNames);
  return indexed;
}

void ResetIndexedNamesForTests() { g_indexedNames = 0; }
