// A file fetched by URL over the process's network interface, downloaded into
// a local file or into the URL disk cache. Each download thread has its own
// instance; only Abort may come from another thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/net/IDQNet.h"

// Flags of Open(host, path, port, ...): fetch with the secure scheme.
constexpr int kHttpNetSecure = 1;

class CHttpNetFile {
 public:
  static constexpr int kUrlChars = 2048;
  // The size of the name buffers of the IsFileInCache forms.
  static constexpr int kNameChars = 1024;

  CHttpNetFile();
  // Closes the connection handle.
  virtual ~CHttpNetFile();
  CHttpNetFile(const CHttpNetFile&) = delete;
  CHttpNetFile& operator=(const CHttpNetFile&) = delete;

  // Forms "http://host[:port]path" (the port left out when it is the
  // scheme's own: 80, or 443 with kHttpNetSecure, which selects "https") and
  // opens that URL. user and password are not used.
  virtual CHttpNetFile* Open(const char* host, const char* path, int port, const char* user,
                             const char* password, int flags);
  // Starts a new request for url: opens a connection handle when there is
  // none and keeps the URL. An abort of an earlier request ends with this.
  virtual CHttpNetFile* Open(const char* url);
  // Starts the request; 1 when the interface accepted it, else 0.
  virtual int Send(int flags);
  // Downloads the current URL into the URL disk cache; the number of bytes
  // received, or 0 when the download failed.
  virtual int Receive();
  // Inert: each returns 0 and delivers nothing.
  virtual int ReceiveToFile(const char* path);
  virtual int ReceiveToBuffer(char** buffer, int* length);
  virtual int ReleaseBuffer(char* buffer);
  virtual int ReceiveToExistingBuffer(char* buffer, int size, int* length);
  // Ends the request and releases the connection handle; 0.
  virtual int Close();
  // Ends the request in progress as aborted, from any thread: a read that
  // waits returns, and a request that has not started yet does not start.
  // The handle stays with the instance until Close. 0.
  virtual int Abort();
  // Whether folderUrl "/" file is cached; then writes the cache folder and the
  // cache file name (kNameChars bytes each). 1 or 0.
  virtual int IsFileInCache(const char* folderUrl, const char* file, char* folderOut, char* nameOut);
  // Whether url is cached; then writes its cache path into name (kNameChars
  // bytes). 1 or 0.
  virtual int IsFileInCache(const char* url, char* name);
  // Downloads url into the URL disk cache and registers it to expire after
  // the cache's period (10 days). 0, or -1: nothing is cached or registered.
  virtual int DownloadUrlToCache(const char* url);
  // Downloads url into the file at path. 0, or -1 when there is no network
  // interface, the file cannot be written, the transfer fails or it passes
  // the size bound (tUrlFileTimes::downloadMaxBytes; a download into the
  // cache also the URL disk cache's limit while it is open): then the file
  // is removed.
  virtual int DownloadUrlToFile(const char* url, const char* path);
  virtual int SetConnectTimeOut(int milliseconds);
  virtual int SetMaxConnections(int count);
  virtual int SetSendTimeOut(int milliseconds);
  virtual int SetReceiveTimeOut(int milliseconds);
  // 0: the HTTP status is not known here.
  virtual int GetStatusCode();
  // The network interface's code of the last failed transfer (0 when the
  // last transfer succeeded; -1 when the file could not be written, -2 when
  // the reply passed the size bound).
  virtual int GetErrorCode();
  virtual int GetContentType(char* out, int size);
  virtual int UploadFileFromBuffer(const char* url, const char* buffer, int length);
  virtual void SetUserAgent(const char* agent);
  virtual int GenerateErrorMessage(char* out, int size);

  // The interface of every instance; set before any download.
  static void SetNetInterface(IDQNet* net);
  static IDQNet* GetNetInterface();

  int Init();
  int DllExist();
  // The bytes received by the last transfer.
  int64_t GetReceivedCount() const { return m_nReceived; }
  const char* GetUrl() const { return m_szUrl; }

 private:
  // DownloadUrlToFile with the given size bound.
  int Transfer(const char* url, const char* path, int64_t bound);

  static std::atomic<IDQNet*> m_net_iface;

  // Guards the handle and the abort flag against Abort from another thread.
  std::mutex m_lock;
  DQNET_HANDLE m_hConnection = 0;
  bool m_bAborted = false;

  char m_szUrl[kUrlChars];
  int64_t m_nReceived = 0;
  int m_nError = 0;
};

// Whether the file of folderUrl "/" file is in the URL disk cache; then
// writes the cache folder and file name (CHttpNetFile::kNameChars bytes each).
int CheckFileInCache(const char* folderUrl, const char* file, char* folderOut, char* nameOut);
// Inert members of this family.
int OpenNewFile();
int GetPlugsDirectory();
