#include "engine/streaming/download/DownloadUrl.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

size_t FindSeparator(const std::string& text, size_t from) {
  return text.find_first_of("/\\", from);
}

}  // namespace

tDownloadTarget SplitDownloadUrl(const char* folderUrl, const char* file) {
  tDownloadTarget t;
  std::string url = folderUrl ? folderUrl : "";
  std::string name = file ? file : "";
  if (strncasecmp(url.c_str(), "https", 5) == 0) {
    t.port = 443;
    t.secure = true;
  }

  std::string hostPart;
  size_t first = FindSeparator(url, 0);
  if (first == std::string::npos) {
    hostPart = url;
    // "/" before the file: an HTTP request path must begin with one, and a
    // bare file name would be refused by the server.
    t.path = "/" + name;
  } else {
    size_t start = first + 2;
    hostPart = start < url.size() ? url.substr(start) : std::string();
    size_t sep = FindSeparator(hostPart, 0);
    if (sep == std::string::npos) {
      t.path = "/" + name;
    } else {
      t.path = hostPart.substr(sep) + "/" + name;
      hostPart.resize(sep);
    }
  }

  size_t colon = hostPart.find(':');
  if (colon != std::string::npos) {
    std::string number = hostPart.substr(colon + 1);
    hostPart.resize(colon);
    char* end = nullptr;
    long port = std::strtol(number.c_str(), &end, 0);
    // A number that is no port gives port 0, which every request refuses.
    if (end != number.c_str()) t.port = (port >= 1 && port <= 65535) ? static_cast<int>(port) : 0;
  }
  t.host = hostPart;
  return t;
}
