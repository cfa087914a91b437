#include "app/base/shared/Download.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "engine/streaming/urlcache/HttpNetFile.h"
#include "wximpl/file/File.h"
#include "wximpl/file/FileStatus.h"
#include "wximpl/file/Folders.h"

namespace {

// Longest file name kept: well below the system's limit of 255 bytes.
constexpr std::size_t kMaxName = 200;
// Longest extension kept whole when a name is cut.
constexpr std::size_t kMaxExtension = 16;

// The private folder, with a trailing slash; empty until made.
std::string g_folder;

bool SafeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

// A name cut to kMaxName keeps its extension when that is short.
std::string CutName(const std::string& name) {
  if (name.size() <= kMaxName) return name;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot > kMaxExtension) return name.substr(0, kMaxName);
  const std::string extension = name.substr(dot);
  return name.substr(0, kMaxName - extension.size()) + extension;
}

// The private folder, made on first use; empty when it cannot be made.
const std::string& PrivateFolder() {
  if (!g_folder.empty()) return g_folder;
  std::vector<char> cache(FOLDER_PATH_SIZE);
  if (GetCacheDataPath(static_cast<unsigned long>(cache.size()), cache.data()) <= 0) return g_folder;
  std::string pattern = std::string(cache.data()) + "download-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return g_folder;  // mkdtemp makes it with mode 0700
  g_folder = pattern + "/";
  return g_folder;
}

// Creates path as a new empty file of this user, never through a link; an
// earlier download of the same name in this process is replaced.
bool CreateExclusive(const std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    if (errno != EEXIST || ::unlink(path.c_str()) != 0) return false;
  }
  return false;
}

CString DownloadToPrivateFolder(const char* url) {
  const std::string& folder = PrivateFolder();
  if (folder.empty()) return CString();
  const std::string path = folder + OvDownloadFileName(url);
  if (!CreateExclusive(path)) return CString();
  CHttpNetFile file;
  if (file.DownloadUrlToFile(url, path.c_str()) != 0) return CString();
  return CString(path.c_str());
}

}  // namespace

std::string OvDownloadFileName(const char* url) {
  std::string name;
  if (url != nullptr) {
    const char* slash = std::strrchr(url, '/');
    const char* backslash = std::strrchr(url, '\\');
    const char* last = slash > backslash ? slash : backslash;
    name = last != nullptr ? last + 1 : url;
  }
  for (char& c : name) {
    if (!SafeChar(c)) c = '_';
  }
  if (name.empty() || name == "." || name == "..") return "download";
  return CutName(name);
}

CString OvURLDownloadToCacheFile(const char* url) {
  if (url == nullptr) return CString();
  {
    CHttpNetFile file;
    file.DownloadUrlToCache(url);
    std::vector<char> name(CHttpNetFile::kNameChars);
    CFileStatus status;
    if (file.IsFileInCache(url, name.data()) == 1 && CFile::GetStatus(name.data(), status))
      return CString(name.data());
  }
  return DownloadToPrivateFolder(url);
}

void ResetDownloadFolderForTests() { g_folder.clear(); }
