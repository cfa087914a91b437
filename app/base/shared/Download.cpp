#include "app/base/shared/Download.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The private folders' names begin so, in the user's cache folder.
constexpr char kFolderPrefix[] = "download-";

// The private folder, with a trailing slash; empty until made. Downloads run
// on the browser's thread and on jobs' threads: g_lock guards it, the files
// made in it and the hand-over below.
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

// The user's cache folder, with a trailing slash; empty when unknown.
std::string CacheDataFolder() {
  std::vector<char> cache(FOLDER_PATH_SIZE);
  if (GetCacheDataPath(static_cast<unsigned long>(cache.size()), cache.data()) <= 0) return std::string();
  std::string folder = cache.data();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The private folder, made on first use (g_lock held); empty when it cannot
// be made. Its name carries the process id, so that a later start can tell
// a folder whose viewer has ended from one still in use.
std::string PrivateFolderLocked() {
  if (!g_folder.empty()) return g_folder;
  const std::string cache = CacheDataFolder();
  if (cache.empty()) return g_folder;
  std::string pattern = cache + kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return g_folder;  // mkdtemp makes it with mode 0700
  g_folder = pattern + "/";
  return g_folder;
}

// Removes the folder and everything in it, children first, never through a
// link.
int RemoveOne(const char* path, const struct stat*, int type, struct FTW*) {
  if (type == FTW_DP) ::rmdir(path);
  else ::unlink(path);
  return 0;
}
void RemoveTree(const std::string& folder) { ::nftw(folder.c_str(), &RemoveOne, 8, FTW_DEPTH | FTW_PHYS); }

// The process that made a private folder of that name, from the id in it;
// 0 for a name without one (made before names carried it).
long OwnerOf(const std::string& name) {
  const std::string rest = name.substr(sizeof kFolderPrefix - 1);
  const std::size_t dash = rest.find('-');
  if (dash == std::string::npos || dash == 0) return 0;
  long pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

// Whether the process still runs (one of another user counts as running).
bool Running(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// A file of this process's private folder: removed, and the folder with it
// once it is empty (the next download makes a new one). g_lock held.
void ReleaseLocked(const std::string& path) {
  if (g_folder.empty() || path.size() <= g_folder.size() || path.compare(0, g_folder.size(), g_folder) != 0 ||
      path.find('/', g_folder.size()) != std::string::npos)
    return;
  ::unlink(path.c_str());
  if (::rmdir(g_folder.c_str()) == 0) g_folder.clear();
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

// The file is made under the lock that guards the folder, so that a release
// never removes the folder between its making and the file's.
std::string CreatePrivateFile(const char* url) {
  std::lock_guard<std::mutex> hold(g_lock);
  const std::string folder = PrivateFolderLocked();
  if (folder.empty()) return std::string();
  const std::string path = folder + OvDownloadFileName(url);
  if (CreateExclusive(path)) return path;
  if (::rmdir(folder.c_str()) == 0) g_folder.clear();
  return std::string();
}

tUrlDownload DownloadToPrivateFolder(const char* url, CHttpNetFile& file) {
  tUrlDownload result;
  const std::string path = CreatePrivateFile(url);
  if (path.empty()) {
    result.reason = FailureText(kFileWriteFailed).c_str();
    return result;
  }
  if (file.DownloadUrlToFile(url, path.c_str()) != 0) {
    result.reason = FailureText(file.GetErrorCode()).c_str();
    OvReleaseDownload(path.c_str());
    return result;
  }
  result.path = CString(path.c_str());
  return result;
}

// Whether the transfer failed on the server's side or on the way (not for
// the file's size or for writing it): the server could not give the file.
bool ServerFailed(int code) { return code != 0 && code != kFileWriteFailed && code != kFileTooLarge; }

// The copy the URL cache holds of url, when it has one on disk.
bool CachedCopy(const char* url, CHttpNetFile& file, tUrlDownload* result) {
  std::vector<char> name(CHttpNetFile::kNameChars);
  CFileStatus status;
  if (file.IsFileInCache(url, name.data()) != 1 || !CFile::GetStatus(name.data(), status)) return false;
  result->path = CString(name.data());
  return true;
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
  const int code = cached == 0 ? 0 : file.GetErrorCode();
  if (cached == 0 && CachedCopy(url, file, &result)) return result;
  // A transfer that failed (the server refused the file, did not answer in
  // time, sent more than any download may bring, or the download was
  // stopped) would fail again: fetching the address a second time would only
  // double the wait. The copy the cache still holds serves then: a project
  // that opened once opens while its server is down.
  if (ServerFailed(code)) {
    if (code != DQNET_ABORTED && CachedCopy(url, file, &result)) return result;
    result.reason = FailureText(code).c_str();
    return result;
  }
  // The server gave the file but the cache could not keep it (closed, not
  // writable, or the file larger than its limit): it goes to the private
  // folder, also when the cache holds an older copy, which is not what the
  // server gives now.
  result = DownloadToPrivateFolder(url, file);
  if (result.path.IsEmpty() && ServerFailed(file.GetErrorCode()) && file.GetErrorCode() != DQNET_ABORTED) {
    tUrlDownload old;
    if (CachedCopy(url, file, &old)) return old;
  }
  return result;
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
  // A file of the private folder that no load will read goes now.
  if (!m_bHanded) OvReleaseDownload(m_result.path);
}

void CUrlDownloadJob::Run() {
  m_result = OvDownloadUrl(m_url, m_file);
  m_done.store(true);
}

void CUrlDownloadJob::HandOver() {
  if (!m_done.load() || m_bHanded) return;
  std::lock_guard<std::mutex> hold(g_lock);
  // An earlier hand-over that no load took is dropped with its file.
  if (g_hasHanded && g_handed.path.Compare(m_result.path) != 0) ReleaseLocked(static_cast<const char*>(g_handed.path));
  m_bHanded = true;
  g_handedUrl = m_url;
  g_handed = m_result;
  g_hasHanded = true;
}

void OvReleaseDownload(const char* local) {
  if (local == nullptr) return;
  std::lock_guard<std::mutex> hold(g_lock);
  ReleaseLocked(local);
}

void OvRemoveDownloadFolder() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_folder.empty()) RemoveTree(g_folder.substr(0, g_folder.size() - 1));
  g_folder.clear();
  g_hasHanded = false;
  g_handed = tUrlDownload();
  g_handedUrl = CString();
}

int OvSweepDownloadFolders() {
  const std::string cache = CacheDataFolder();
  if (cache.empty()) return 0;
  DIR* dir = ::opendir(cache.c_str());
  if (dir == nullptr) return 0;
  std::vector<std::string> abandoned;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= sizeof kFolderPrefix - 1 || name.compare(0, sizeof kFolderPrefix - 1, kFolderPrefix) != 0)
      continue;
    const long owner = OwnerOf(name);
    if (owner == static_cast<long>(::getpid()) || Running(owner)) continue;
    struct stat st {};
    if (::lstat((cache + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    abandoned.push_back(cache + name);
  }
  ::closedir(dir);
  for (const std::string& folder : abandoned) RemoveTree(folder);
  return static_cast<int>(abandoned.size());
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
