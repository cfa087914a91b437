#include "engine/streaming/download/Inet3DPool.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/streaming/download/DownloadUrl.h"
#include "engine/streaming/download/PoolPrivateFiles.h"
#include "engine/streaming/urlcache/UrlFileTimes.h"
#include "platform/log/Log.h"
#include "wximpl/sync/Events.h"
#include "wximpl/sync/Threads.h"

CInet3DPool* g_Inet3DPool = nullptr;

namespace {

// The engine formats its error texts into a buffer of this size.
constexpr size_t kErrorTextChars = 1024;
// The HTTP file's code of a download into the URL cache that passed the
// size bound (the cache's limit, or the bound of every download).
constexpr int kTooLargeForTheCache = -2;

}  // namespace

CInet3DPool::CInet3DPool() {
  for (int i = 0; i < kThreads; ++i) {
    InitializeCriticalSection(&m_slots[i].lock);
    m_slots[i].arg.pool = this;
    m_slots[i].arg.index = i;
  }
}

CInet3DPool::~CInet3DPool() {
  Destroy();
  // A thread that did not end within the stop wait still uses its slot:
  // wait for it without limit before the slots go.
  for (Slot& s : m_slots) {
    if (s.thread) {
      WaitForSingleObject(s.thread, INFINITE);
      CloseHandle(s.thread);
      s.thread = nullptr;
    }
  }
  for (Slot& s : m_slots) DeleteCriticalSection(&s.lock);
}

int CInet3DPool::Init() { return 0; }

int CInet3DPool::ExecutePool() {
  for (int i = 0; i < kThreads; ++i) {
    Slot& s = m_slots[i];
    if (s.needsStart.exchange(0) == 0) continue;
    if (s.thread) {
      CloseHandle(s.thread);
      s.thread = nullptr;
    }
    s.run.store(1);
    s.running.store(1);
    s.thread = _beginthreadex(nullptr, 0, &CInet3DPool::StaticThreadLoadFile, &s.arg, 0, nullptr);
    if (!s.thread) {
      OrvLog("download pool: cannot start download thread %d", i);
      s.running.store(0);
      s.needsStart.store(1);
    }
  }
  return 0;
}

unsigned CInet3DPool::StaticThreadLoadFile(void* arg) {
  auto* a = static_cast<StartArg*>(arg);
  return a->pool->ThreadLoadFile(a->index);
}

void CInet3DPool::IdleWait() {
  const tUrlFileTimes& times = UrlFileTimes();
  if (times.sleep)
    times.sleep(times.poolIdleWaitMs);
  else
    ThreadSleep(times.poolIdleWaitMs);
}

unsigned CInet3DPool::ThreadLoadFile(int index) {
  Slot& s = m_slots[index];
  int idle = 0;
  while (s.run.load() && !IsThreadStopRequested()) {
    CQueueItem* item = nullptr;
    {
      CCriticalSectionHold hold(&s.lock);
      m_WorkQueue.Pop_front(&item, 0);
      s.current = item;
    }
    if (item) {
      LoadQueueItem(item, index);
      idle = 0;
      continue;
    }
    IdleWait();
    if (++idle < UrlFileTimes().poolIdleWaitsToEnd) continue;
    s.running.store(0);
    s.needsStart.fetch_add(1);
    // Work that came after the last poll would wait for the next
    // ExecutePool, which may never come: take the slot back unless it has
    // been started again already.
    if (s.run.load() && !m_WorkQueue.IsEmpty() && s.needsStart.exchange(0) != 0) {
      s.running.store(1);
      idle = 0;
      continue;
    }
    return 0;
  }
  s.running.store(0);
  s.needsStart.fetch_add(1);
  return 0;
}

int CInet3DPool::LoadQueueItem(CQueueItem* item, int index) {
  Slot& s = m_slots[index];
  int rc = 0;
  std::string error;
  if (item->m_nKind.load() != OBJECT_WITHDRAWN) rc = InetLoadFile(item, index, &error);
  // Under the slot's lock, so that a withdrawal either sees the item still
  // current (and this sees the withdrawal) or finds it in the done queue.
  // A withdrawn item, or one whose thread was stopped, ends without a report.
  //
  // A failure goes to the done queue as a success does, carrying its code
  // and text: the loading-completed callback reaches the application's
  // objects, which live on the browser's thread, so it is called there by
  // the frame's hand-over, never from this thread. (Calling it from here
  // raced every change the browser's thread makes to those objects, and
  // a loadable destroyed meanwhile was reported after it had gone.)
  CCriticalSectionHold hold(&s.lock);
  if (s.run.load() && item->m_nKind.load() != OBJECT_WITHDRAWN) {
    item->m_nDownloadResult = rc;
    item->m_DownloadError = error;
    m_DoneQueue.Push_back(item, 0);
    item = nullptr;
  }
  CQueue::DeleteItem(item);
  s.current = nullptr;
  return rc;
}

namespace {

int Fail(std::string* error, const char* format, ...) __attribute__((format(printf, 2, 3)));

int Fail(std::string* error, const char* format, ...) {
  char text[kErrorTextChars];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  *error = text;
  return LOMIX_ERR_LOAD_FAILED;
}

}  // namespace

int CInet3DPool::InetLoadFile(CQueueItem* item, int index, std::string* error) {
  Slot& s = m_slots[index];
  CHttpNetFile& http = s.http;

  if (item->m_nKind.load() == OBJECT_CHECK_CACHE) {
    char folder[CHttpNetFile::kNameChars];
    char name[CHttpNetFile::kNameChars];
    if (CheckFileInCache(item->m_szFolderUrl, item->m_szFile, folder, name)) return 0;
  }
  if (!http.DllExist() || !s.run.load())
    return Fail(error, " InternetOpen(): Could not load all functions from Wininet.dll");

  tDownloadTarget target = SplitDownloadUrl(item->m_szFolderUrl, item->m_szFile);
  const char* host = target.host.c_str();
  const char* path = target.path.c_str();

  http.Open(host, path, target.port, nullptr, nullptr, target.secure ? kHttpNetSecure : 0);
  if (!s.run.load() || !CHttpNetFile::GetNetInterface()) {
    http.Abort();
    http.Close();
    return Fail(error, " InternetOpen(): Could not open internet connection");
  }
  if (!http.Send(target.secure ? 1 : 0) || !s.run.load()) {
    http.Abort();
    http.Close();
    return Fail(error, "InternetGetFile():  Could not send HTTP request to %s%s", host, path);
  }
  int bytes = http.Receive();
  m_nLastBytes.store(bytes);
  if (bytes == 0 && s.run.load() && http.GetErrorCode() == kTooLargeForTheCache) {
    // The server gives the file, but the URL cache cannot keep it: it comes
    // into the pool's private folder instead, as a project does.
    http.Close();
    const std::string local = PoolPrivateFilePath(item->m_szFile);
    if (!local.empty() && http.DownloadUrlToFile(http.GetUrl(), local.c_str()) == 0 && s.run.load()) {
      item->m_LocalPath = local;
      return 0;
    }
    if (!local.empty()) ::unlink(local.c_str());
    return Fail(error, "The file %s%s is larger than the URL cache, and %s.", host, path,
                local.empty() ? "there is no private folder for it" : "its download into a private folder failed");
  }
  if (bytes == 0 || !s.run.load()) {
    http.Close();
    return Fail(error, " receiveing error():  Could not read file %s%s", host, path);
  }
  http.Close();
  char name[CHttpNetFile::kNameChars];
  if (http.IsFileInCache(http.GetUrl(), name) && s.run.load()) return 0;
  return Fail(error, "InternetGetFile(): can't find the file %s/%s not in internet cache", host,
              path);
}

void CInet3DPool::DumpObject(void* object) {
  if (!object) return;
  CQueueItem scratch;
  CQueueItem* out = &scratch;
  // Every request of the object goes, so that none is left naming it. The
  // order matters: a thread takes an item from the work queue and makes it
  // current in one hold of its slot's lock, and hands it to the done queue
  // and forgets it in another. So an item missed in the work queue is found
  // current, and one no longer current is found in the done queue.
  while (m_WorkQueue.Pop_Object(object, &out, 1)) {
  }
  for (Slot& s : m_slots) {
    CCriticalSectionHold hold(&s.lock);
    if (s.current && static_cast<void*>(s.current->m_pLoadable) == object) {
      s.current->m_nKind.store(OBJECT_WITHDRAWN);
      s.http.Abort();
    }
  }
  while (m_DoneQueue.Pop_Object(object, &out, 1)) {
  }
  while (m_RequestQueue.Pop_Object(object, &out, 1)) {
  }
  tWithdrawalListener listener;
  void* context;
  {
    std::lock_guard<std::mutex> lock(m_reportLock);
    listener = m_withdrawalListener;
    context = m_withdrawalContext;
  }
  if (listener) listener(context, object);
}

void CInet3DPool::Destroy() {
  for (Slot& s : m_slots) s.run.store(0);
  for (Slot& s : m_slots)
    if (s.thread) s.http.Abort();
  const DWORD wait = UrlFileTimes().poolStopWaitSeconds * 1000;
  for (int i = 0; i < kThreads; ++i) {
    Slot& s = m_slots[i];
    if (!s.thread) continue;
    if (WaitForSingleObject(s.thread, wait) == WAIT_OBJECT_0) {
      CloseHandle(s.thread);
      s.thread = nullptr;
    } else {
      // It still uses its slot: it is not started again until it has ended
      // (it marks the slot itself as its last step).
      OrvLog("download pool: download thread %d did not stop in time", i);
    }
  }
  m_RequestQueue.Clear();
  m_WorkQueue.Clear();
  m_DoneQueue.Clear();
  // The files too large for the URL cache belonged to what is closed now.
  RemovePoolPrivateFolder();
}

double CInet3DPool::GetThroughput() { return 0.0; }

void CInet3DPool::SetErrorReporter(tDownloadErrorReporter reporter) {
  std::lock_guard<std::mutex> lock(m_reportLock);
  m_reporter = reporter;
}

void CInet3DPool::SetWithdrawalListener(tWithdrawalListener listener, void* context) {
  std::lock_guard<std::mutex> lock(m_reportLock);
  m_withdrawalListener = listener;
  m_withdrawalContext = context;
}

void CInet3DPool::ReportError(int code, const char* text) {
  tDownloadErrorReporter reporter;
  {
    std::lock_guard<std::mutex> lock(m_reportLock);
    m_nLastError = code;
    m_lastErrorText = text ? text : "";
    reporter = m_reporter;
  }
  if (reporter) reporter(code, text ? text : "");
}

int CInet3DPool::GetLastError(std::string* text) {
  std::lock_guard<std::mutex> lock(m_reportLock);
  if (text) *text = m_lastErrorText;
  return m_nLastError;
}

int CInet3DPool::RunningThreads() {
  int n = 0;
  for (Slot& s : m_slots) n += s.running.load();
  return n;
}
