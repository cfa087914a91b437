// Dotted version texts and the version gates of the project reader.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

// Compares two texts of up to four dot-separated numbers (only the first 99
// characters are read; a missing piece counts 0, a fifth and later pieces are
// ignored): -1, 0 or 1 as a is lower, equal or higher.
int OvCompareVersions(const char* a, const char* b);
// The controller's project-file version text (g_OrvandelVersion).
CString OvGetFlyFileVersion();
// Whether a project is loading and its file version is older than version.
bool OvIsLoadingOlderVersionThen(const char* version);
