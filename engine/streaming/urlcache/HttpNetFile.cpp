#include "engine/streaming/urlcache/HttpNetFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/streaming/urlcache/UrlCache.h"
#include "engine/streaming/urlcache/UrlFileTimes.h"
#include "wximpl/file/IOFILE.h"

namespace {

constexpr size_t kReadBlock = 4096;
// The code of a transfer that could not be written to its file.
constexpr int kWriteFailed = -1;
// The code of a transfer that passed the size bound.
constexpr int kTooLarge = -2;

// The most bytes a download into the cache may write: the cache's own limit
// while it is open, and never more than the configured bound.
int64_t CacheDownloadBound() {
  int64_t bound = UrlFileTimes().downloadMaxBytes;
  int64_t limit = 0;
  if (BVGetSizeLimit(&limit) == 0 && limit >= 0 && limit < bound) bound = limit;
  return bound;
}

char* CopyOf(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  if (p) std::memcpy(p, text, n);
  return p;
}

}  // namespace

std::atomic<IDQNet*> CHttpNetFile::m_net_iface{nullptr};

CHttpNetFile::CHttpNetFile() { m_szUrl[0] = 0; }

CHttpNetFile::~CHttpNetFile() { Close(); }

void CHttpNetFile::SetNetInterface(IDQNet* net) { m_net_iface.store(net); }

IDQNet* CHttpNetFile::GetNetInterface() { return m_net_iface.load(); }

CHttpNetFile* CHttpNetFile::Open(const char* host, const char* path, int port,
                                 const char* /*user*/, const char* /*password*/, int flags) {
  // An https address is fetched over https: plain HTTP sent to its port
  // (443) would never get an answer from a TLS server.
  bool secure = (flags & kHttpNetSecure) != 0;
  const char* scheme = secure ? "https" : "http";
  int schemePort = secure ? 443 : 80;
  if (!host) host = "";
  if (!path) path = "";
  std::vector<char> url(std::strlen(host) + std::strlen(path) + 32);
  if (port == schemePort)
    std::snprintf(url.data(), url.size(), "%s://%s%s", scheme, host, path);
  else
    std::snprintf(url.data(), url.size(), "%s://%s:%d%s", scheme, host, port, path);
  return Open(url.data());
}

CHttpNetFile* CHttpNetFile::Open(const char* url) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_bAborted = false;
  IDQNet* net = m_net_iface.load();
  if (!m_hConnection && net) m_hConnection = net->open();
  // A URL that does not fit is not cut (that would be another URL): the
  // request then has no URL and fails.
  if (!url || std::strlen(url) >= sizeof m_szUrl)
    m_szUrl[0] = 0;
  else
    std::memcpy(m_szUrl, url, std::strlen(url) + 1);
  return this;
}

int CHttpNetFile::Send(int /*flags*/) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_nReceived = 0;
  IDQNet* net = m_net_iface.load();
  if (!net || !m_hConnection || m_bAborted || !m_szUrl[0]) return 0;
  return net->get_url(m_hConnection, m_szUrl) == DQNET_OK ? 1 : 0;
}

int CHttpNetFile::Receive() {
  if (!m_szUrl[0] || DownloadUrlToCache(m_szUrl) != 0) return 0;
  if (m_nReceived > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(m_nReceived);
}

int CHttpNetFile::ReceiveToFile(const char*) { return 0; }

int CHttpNetFile::ReceiveToBuffer(char** buffer, int* length) {
  if (buffer) *buffer = nullptr;
  if (length) *length = 0;
  return 0;
}

int CHttpNetFile::ReleaseBuffer(char*) { return 0; }

int CHttpNetFile::ReceiveToExistingBuffer(char*, int, int* length) {
  if (length) *length = 0;
  return 0;
}

int CHttpNetFile::Close() {
  std::lock_guard<std::mutex> hold(m_lock);
  IDQNet* net = m_net_iface.load();
  if (m_hConnection && net) net->close(m_hConnection);
  m_hConnection = 0;
  return 0;
}

// The handle is not forgotten here: the thread reading from it still uses
// it, and Close releases it (forgetting it would leak it).
int CHttpNetFile::Abort() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_bAborted = true;
  IDQNet* net = m_net_iface.load();
  if (m_hConnection && net) net->abort(m_hConnection);
  return 0;
}

int CHttpNetFile::IsFileInCache(const char* folderUrl, const char* file, char* folderOut,
                                char* nameOut) {
  if (!folderUrl || !file) return 0;
  std::string url = std::string(folderUrl) + '/' + file;
  char name[kNameChars];
  if (!IsFileInCache(url.c_str(), name)) return 0;
  const char* slash = std::strrchr(name, '/');
  if (!slash) return 0;
  if (folderOut)
    std::snprintf(folderOut, kNameChars, "%.*s", static_cast<int>(slash - name), name);
  if (nameOut) std::snprintf(nameOut, kNameChars, "%s", slash + 1);
  return 1;
}

int CHttpNetFile::IsFileInCache(const char* url, char* name) {
  if (!url || !name) return 0;
  name[0] = 0;
  if (!BVIsFileInCache(url)) return 0;
  return BVGetCacheFileName(url, name, kNameChars) == 0 ? 1 : 0;
}

int CHttpNetFile::DownloadUrlToCache(const char* url) {
  m_nReceived = 0;
  std::vector<char> temp(CHttpNetFile::kNameChars + 64);
  if (!url || BVGetTempFileName(url, temp.data(), int(temp.size())) != 0) {
    // The cache cannot take a file (closed, or no name for it): no transfer
    // failed, and the caller may fetch the file elsewhere.
    m_nError = kWriteFailed;
    return -1;
  }
  // A failed transfer is not registered: its partial bytes are not the file.
  if (Transfer(url, temp.data(), CacheDownloadBound()) != 0) {
    m_nReceived = 0;
    return -1;
  }
  int64_t expiry = bvGetCurrentTime() + UrlFileTimes().cacheExpirySeconds;
  bvFileData file{};
  file.url = CopyOf(url);
  file.size = m_nReceived;
  file.expiry = expiry > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                             : static_cast<int32_t>(expiry);
  int rc = file.url ? BVMoveFileToCache(temp.data(), &file) : -1;
  if (!file.url) IOFILE::Delete(temp.data());
  BVCloseFile(&file);
  if (rc != 0) {
    m_nReceived = 0;
    m_nError = kWriteFailed;
    return -1;
  }
  return 0;
}

// A file downloaded elsewhere is bound by the configured bound alone: the
// cache's limit is the cache's, and a file too large for the cache goes to a
// folder of its own.
int CHttpNetFile::DownloadUrlToFile(const char* url, const char* path) {
  return Transfer(url, path, UrlFileTimes().downloadMaxBytes);
}

int CHttpNetFile::Transfer(const char* url, const char* path, int64_t bound) {
  m_nReceived = 0;
  IDQNet* net = m_net_iface.load();
  if (!net || !url || !path) return -1;
  IOFILE out;
  if (out.Open(path, IOMODE_WRITE) != 0) return -1;

  int error = 0;
  DQNET_HANDLE handle;
  {
    // The request starts under the lock, so that an Abort is either seen
    // here or reaches the transfer that get_url starts.
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_hConnection) m_hConnection = net->open();
    handle = m_hConnection;
    if (!handle)
      error = DQNET_SETUP_FAILED;
    else if (m_bAborted)
      error = DQNET_ABORTED;
    else
      error = net->get_url(handle, url);
  }

  std::vector<char> block(kReadBlock);
  while (error == 0) {
    size_t got = 0;
    int rc = net->read(handle, block.data(), block.size(), &got);
    if (rc != DQNET_OK && rc != DQNET_END) {
      error = rc;
      break;
    }
    if (got > block.size()) {
      error = DQNET_FAILED;
      break;
    }
    if (static_cast<int64_t>(got) > bound - m_nReceived) {
      error = kTooLarge;  // a reply that never ends does not fill the disk
      break;
    }
    if (got > 0 && out.Write(block.data(), static_cast<long long>(got)) != 0) {
      error = kWriteFailed;
      break;
    }
    m_nReceived += static_cast<int64_t>(got);
    if (rc == DQNET_END) break;
    // A read that delivers nothing without ending would never finish.
    if (got == 0) error = DQNET_FAILED;
  }

  Close();
  if (error == 0 && out.Flush() != 0) error = kWriteFailed;
  out.Close();
  m_nError = error;
  if (error != 0) {
    // What arrived before the failure is not the file: nothing is kept.
    IOFILE::Delete(path);
    m_nReceived = 0;
    return -1;
  }
  return 0;
}

int CHttpNetFile::SetConnectTimeOut(int) { return 0; }
int CHttpNetFile::SetMaxConnections(int) { return 0; }
int CHttpNetFile::SetSendTimeOut(int) { return 0; }
int CHttpNetFile::SetReceiveTimeOut(int) { return 0; }
int CHttpNetFile::GetStatusCode() { return 0; }
int CHttpNetFile::GetErrorCode() { return m_nError; }

int CHttpNetFile::GetContentType(char* out, int size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}

int CHttpNetFile::UploadFileFromBuffer(const char*, const char*, int) { return 0; }
void CHttpNetFile::SetUserAgent(const char*) {}

int CHttpNetFile::GenerateErrorMessage(char* out, int size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}

int CHttpNetFile::Init() { return 0; }
int CHttpNetFile::DllExist() { return 1; }

int CheckFileInCache(const char* folderUrl, const char* file, char* folderOut, char* nameOut) {
  CHttpNetFile probe;
  return probe.IsFileInCache(folderUrl, file, folderOut, nameOut);
}

int OpenNewFile() { return 0; }
int GetPlugsDirectory() { return -1; }
