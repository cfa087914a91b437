// Path and name helpers of the application: the folder and the file name of
// a path (either separator counts), project-relative paths, the name under
// which a resource file is kept with a project, and unique object names.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

// The text up to and including the last backslash or slash, whichever comes
// later; ".\\" when the path has neither.
CString OvGetPath(const char* path);
// The text after the last backslash or slash; the whole path when it has
// neither.
CString OvGetFileName(const char* path);
// A path of more than two characters that begins with ".\\" is taken
// relative to the open project's folder (OvGetPath of the project path);
// every other path comes back unchanged.
CString OvConvertRelativeToAbsolutPath(const char* path);
// The name under which a resource file is stored with a project: the name.
CString OvGetSavedResourceName(const char* name, int kind);
// "name ##n" with n counting every indexed name of the process from 1; the
// name unchanged while a project loads (names then come from the file).
CString OvMakeIndexedName(const char* name);
// Puts the counter of OvMakeIndexedName back to 0. For tests.
void ResetIndexedNamesForTests();
