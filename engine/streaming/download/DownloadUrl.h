// How a download request's folder URL and file name become the host, port and
// path of the HTTP request.
#pragma once

#include <string>

struct tDownloadTarget {
  std::string host;
  std::string path;  // the folder's path, "/" and the file
  int port = 80;
  bool secure = false;  // the folder URL's scheme is https (any case)
};

// The port is 80, or 443 with the secure flag when the URL begins with
// "https" (any case). The host part starts two characters after the first
// '/' or '\'; its first '/' or '\' starts the folder's path, and the path to
// request is that path, "/" and the file (only "/" and the file when the host
// part has no separator). A ':' in the host part ends the host and the number
// after it (decimal, octal with 0, hex with 0x) is the port. A URL without a
// separator is taken whole as the host.
tDownloadTarget SplitDownloadUrl(const char* folderUrl, const char* file);
