#include "app/base/shared/Download.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/net/CurlDQNet.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "engine/streaming/urlcache/UrlFileTimes.h"
#include "platform/net/IDQNet.h"
#include "wximpl/file/File.h"
#include "wximpl/file/FileStatus.h"
#include "wximpl/file/Folders.h"

namespace {

// Longest file name kept: well below the system's limit of 255 bytes.
constexpr std::size_t kMaxName = 200;
// Longest extension kept whole when a name is cut.
constexpr std::size_t kMaxExtension = 16;

// The codes of the HTTP file layer for a file that could not be written and
// for a reply past its size bound.
constexpr int kFileWriteFailed = -1;
constexpr int kFileTooLarge = -2;

// The private folder, with a trailing slash; empty until made. Downloads run
// on the browser's thread and on jobs' threads: g_lock guards it and the
// hand-over below.
std::mutex g_lock;
std::string g_folder;

// A job's outcome handed to the browser's thread, for its address.
CString g_handedUrl;
tUrlDownload g_handed;
bool g_hasHanded = false;

// The browser thread's last failure: its address and reason.
CString g_failedUrl;
CString g_failedReason;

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
std::string PrivateFolder() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_folder.empty()) return g_folder;
  std::vector<char> cache(FOLDER_PATH_SIZE);
  if (GetCacheDataPath(static_cast<unsigned long>(cache.size()), cache.data()) <= 0) return g_folder;
  std::string pattern = std::string(cache.data()) + "download-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return g_folder;  // mkdtemp makes it with mode 0700
  g_folder = pattern + "/";
  return g_folder;
}

// The most bytes a download may bring, as the HTTP file layer bounds a
// download that fails for its size (one too large for the cache goes on to
// the private folder).
int64_t DownloadBound() { return UrlFileTimes().downloadMaxBytes; }

std::string TooLargeText(int64_t bound) {
  char text[160];
  if (bound >= (int64_t(1) << 20))
    std::snprintf(text, sizeof text, "It is larger than a download may be (%" PRId64 " MB).", bound >> 20);
  else
    std::snprintf(text, sizeof text, "It is larger than a download may be (%" PRId64 " bytes).", bound);
  return text;
}

// Why a download failed with the HTTP file layer's code, in words for the
// user; what the network interface noted on this thread adds the HTTP
// status and which time rule ended the transfer.
std::string FailureText(int code) {
  const DQNetFailure noted = DQNetLastFailure();
  const bool mine = noted.code != 0 && noted.code == code;
  char text[200];
  if (code == kFileTooLarge) return TooLargeText(DownloadBound());
  if (mine && noted.tooLarge) return TooLargeText(noted.maxBodyBytes);
  if (mine && noted.httpStatus >= 400) {
    std::snprintf(text, sizeof text, "The server answered with the HTTP status %ld.", noted.httpStatus);
    return text;
  }
  if (mine && noted.overLimit) {
    if (noted.limitSec <= 0) return "The download did not end within its time limit.";
    std::snprintf(text, sizeof text, "The download did not end within its time limit of %ld seconds.",
                  noted.limitSec);
    return text;
  }
  if (mine && noted.tooSlow) {
    std::snprintf(text, sizeof text, "The server sent less than %ld bytes a second for %ld seconds.",
                  noted.lowSpeedLimit, noted.lowSpeedTimeSec);
    return text;
  }
  switch (code) {
    case kFileWriteFailed: return "The downloaded file could not be saved.";
    case DQNET_ABORTED: return "The download was stopped.";
    case DQNET_UNREACHABLE: return "The server could not be reached.";
    case DQNET_BAD_URL: return "The address is not a web address that can be downloaded.";
    case DQNET_NOT_FOUND: return "The server does not have the file.";
    case DQNET_NOTHING: return "The server sent nothing.";
    case DQNET_NO_MEMORY: return "There was not enough memory for the download.";
    case DQNET_LOGIN_DENIED: return "The server refused the login.";
    case DQNET_SECURE_FAILED: return "The secure connection to the server failed.";
    default: break;
  }
  std::snprintf(text, sizeof text, "The download failed (error %d).", code);
  return text;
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

tUrlDownload DownloadToPrivateFolder(const char* url, CHttpNetFile& file) {
  tUrlDownload result;
  const std::string folder = PrivateFolder();
  const std::string path = folder + OvDownloadFileName(url);
  if (folder.empty() || !CreateExclusive(path)) {
    result.reason = FailureText(kFileWriteFailed).c_str();
    return result;
  }
  if (file.DownloadUrlToFile(url, path.c_str()) != 0) {
    result.reason = FailureText(file.GetErrorCode()).c_str();
    return result;
  }
  result.path = CString(path.c_str());
  return result;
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

tUrlDownload OvDownloadUrl(const char* url, CHttpNetFile& file) {
  tUrlDownload result;
  if (url == nullptr) return result;
  const int cached = file.DownloadUrlToCache(url);
  std::vector<char> name(CHttpNetFile::kNameChars);
  CFileStatus status;
  // The copy the cache still holds serves also when the fresh download
  // failed: a project that opened once opens while its server is down.
  if (file.IsFileInCache(url, name.data()) == 1 && CFile::GetStatus(name.data(), status)) {
    result.path = CString(name.data());
    return result;
  }
  // A transfer that failed (the server refused the file, did not answer in
  // time, sent more than any download may bring, or the download was
  // stopped) would fail again: fetching the address a second time would only
  // double the wait. A cache that could not take the file (closed, full,
  // not writable, or the file larger than its limit) sends the download to
  // the private folder.
  const int code = file.GetErrorCode();
  if (cached != 0 && code != 0 && code != kFileWriteFailed && code != kFileTooLarge) {
    result.reason = FailureText(code).c_str();
    return result;
  }
  return DownloadToPrivateFolder(url, file);
}

CString OvURLDownloadToCacheFile(const char* url) {
  if (url == nullptr) return CString();
  tUrlDownload result;
  bool handed = false;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_hasHanded && g_handedUrl.Compare(url) == 0) {
      result = std::move(g_handed);
      g_handed = tUrlDownload();
      g_hasHanded = false;
      handed = true;
    }
  }
  if (!handed) {
    CHttpNetFile file;
    result = OvDownloadUrl(url, file);
  }
  g_failedUrl = result.path.IsEmpty() ? CString(url) : CString();
  g_failedReason = result.path.IsEmpty() ? result.reason : CString();
  return result.path;
}

CString OvTakeDownloadFailure(const char* url) {
  CString reason;
  if (url != nullptr && !g_failedUrl.IsEmpty() && g_failedUrl.Compare(url) == 0) reason = g_failedReason;
  g_failedUrl = CString();
  g_failedReason = CString();
  return reason;
}

CUrlDownloadJob::CUrlDownloadJob(const CString& url) : m_url(url) {
  m_thread = std::thread([this] { Run(); });
}

CUrlDownloadJob::~CUrlDownloadJob() {
  // The transfer in progress ends at once; one not started yet never starts.
  m_file.Abort();
  if (m_thread.joinable()) m_thread.join();
}

void CUrlDownloadJob::Run() {
  m_result = OvDownloadUrl(m_url, m_file);
  m_done.store(true);
}

void CUrlDownloadJob::HandOver() {
  if (!m_done.load()) return;
  std::lock_guard<std::mutex> hold(g_lock);
  g_handedUrl = m_url;
  g_handed = m_result;
  g_hasHanded = true;
}

void ResetDownloadFolderForTests() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_folder.clear();
  g_hasHanded = false;
  g_handed = tUrlDownload();
  g_handedUrl = CString();
  g_failedUrl = CString();
  g_failedReason = CString();
}
