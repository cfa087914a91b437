// A file fetched by URL for the application (a project named by URL): first
// into the URL disk cache; when the cache does not report the file, into
// this process's private download folder.
//
// The private folder is made once per process with mkdtemp inside the user's
// cache folder (mode 0700), so no other user can plant a link in it or see
// the file, and two viewers never share a name. The file keeps the URL's
// file name and extension (the extension decides the project's kind), with
// every character other than a letter, a digit, ".", "-" and "_" replaced by
// "_"; an empty name, "." or ".." becomes "download". The file is created
// anew and exclusively, never through a link.
//
// Threads: the browser's thread; blocks until the downloads end.
#pragma once

#include <string>

#include "wximpl/string/String.h"

// The local path of the downloaded file; empty when both downloads fail.
CString OvURLDownloadToCacheFile(const char* url);
// The file name under which url is kept in the private folder.
std::string OvDownloadFileName(const char* url);
// Forgets the private folder (a later download makes a new one). For tests.
void ResetDownloadFolderForTests();
