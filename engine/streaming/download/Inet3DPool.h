// The download pool of files named by URL: loaders put requests into the
// request queue; once a frame the engine moves them into the work queue,
// nearest to the camera first, and starts the pool's four download threads,
// which download each file into the URL disk cache and put the request into
// the done queue, with the failure's code and text when the download failed:
// what a download ends in is reported on the browser's thread only. A thread ends after a while without work (50 idle polls of
// 100 ms) and is started again when work comes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/streaming/download/Queue.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/sync/CriticalSection.h"

// Where download failures go besides the callback: the engine's last error
// code and text.
typedef void (*tDownloadErrorReporter)(int code, const char* text);
// Told of every withdrawal, with the listener's context and the object: a
// finished download the pool has handed on (a package being unpacked) is
// withdrawn where it went.
typedef void (*tWithdrawalListener)(void* context, void* object);

class CInet3DPool {
 public:
  static constexpr int kThreads = 4;

  CInet3DPool();
  // Stops the threads (waiting for every one of them to end) and empties the queues.
  ~CInet3DPool();
  CInet3DPool(const CInet3DPool&) = delete;
  CInet3DPool& operator=(const CInet3DPool&) = delete;

  // Everything is set up by the constructor; 0.
  int Init();
  // Starts the download threads that are not running; 0. Browser's thread.
  int ExecutePool();
  // Withdraws an object's downloads: a download in progress is aborted and
  // dropped without a report, and the object's requests leave every queue;
  // then the withdrawal listener hears of it.
  void DumpObject(void* object);
  // Stops all threads (aborting their transfers, waiting up to the stop wait
  // for each) and empties the queues. The next ExecutePool starts fresh threads.
  void Destroy();
  double GetThroughput();

  CQueue& RequestQueue() { return m_RequestQueue; }
  CQueue& WorkQueue() { return m_WorkQueue; }
  CQueue& DoneQueue() { return m_DoneQueue; }

  // Installed by the engine.
  void SetErrorReporter(tDownloadErrorReporter reporter);
  // Installs the one withdrawal listener (null: none), called by DumpObject
  // on the thread that withdraws, outside the pool's locks.
  void SetWithdrawalListener(tWithdrawalListener listener, void* context);
  // The last failure's code (0 when none yet) and text.
  int GetLastError(std::string* text);
  // Records a failure as the last error and hands it to the error reporter:
  // the world manager's, on the browser's thread, for a failed download or
  // unpacking.
  void ReportError(int code, const char* text);

  // The number of download threads running now.
  int RunningThreads();

  static unsigned StaticThreadLoadFile(void* arg);

 private:
  struct StartArg {
    CInet3DPool* pool = nullptr;
    int index = 0;
  };
  struct Slot {
    HANDLE thread = nullptr;
    std::atomic<int> run{1};
    // Set (incremented) by the thread as the last thing it does, and at
    // construction: the slot may be started.
    std::atomic<int> needsStart{1};
    std::atomic<int> running{0};
    CHttpNetFile http;
    StartArg arg;
    // The item the thread works on; guarded by lock, so that a withdrawal
    // never aborts the next item by mistake.
    CQueueItem* current = nullptr;
    CRITICAL_SECTION lock = nullptr;
  };

  unsigned ThreadLoadFile(int index);
  int LoadQueueItem(CQueueItem* item, int index);
  // 0, or LOMIX_ERR_LOAD_FAILED with the failure's text in *error.
  int InetLoadFile(CQueueItem* item, int index, std::string* error);
  void IdleWait();

  CQueue m_RequestQueue;
  CQueue m_WorkQueue{1, 64};
  CQueue m_DoneQueue{1, 64};
  Slot m_slots[kThreads];
  std::atomic<int64_t> m_nLastBytes{0};

  std::mutex m_reportLock;
  tDownloadErrorReporter m_reporter = nullptr;
  tWithdrawalListener m_withdrawalListener = nullptr;
  void* m_withdrawalContext = nullptr;
  int m_nLastError = 0;
  std::string m_lastErrorText;
};

// The process's download pool, created by the engine's initialisation.
extern CInet3DPool* g_Inet3DPool;
