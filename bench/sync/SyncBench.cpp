// Critical sections and auto-reset events against the standard library's
// mutex and condition variable, measured in the same run.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "bench/support/BenchRatio.h"
#include "wximpl/sync/CriticalSection.h"
#include "wximpl/sync/Events.h"

namespace {

void BM_CriticalSectionEnterLeave(benchmark::State& state) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  for (auto _ : state) {
    EnterCriticalSection(&cs);
    benchmark::ClobberMemory();
    LeaveCriticalSection(&cs);
  }
  DeleteCriticalSection(&cs);
}
BENCHMARK(BM_CriticalSectionEnterLeave);

void BM_StdMutexLockUnlock(benchmark::State& state) {
  std::mutex m;
  for (auto _ : state) {
    m.lock();
    benchmark::ClobberMemory();
    m.unlock();
  }
}
BENCHMARK(BM_StdMutexLockUnlock);

// One iteration: a signal to the partner thread and its answer back.
void BM_EventPingPong(benchmark::State& state) {
  HANDLE ping = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE pong = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  bool stop = false;  // read by the partner after ping, which orders it
  std::thread partner([&] {
    for (;;) {
      WaitForSingleObject(ping, INFINITE);
      if (stop) break;
      SetEvent(pong);
    }
  });
  for (auto _ : state) {
    SetEvent(ping);
    WaitForSingleObject(pong, INFINITE);
  }
  stop = true;
  SetEvent(ping);
  partner.join();
  CloseHandle(ping);
  CloseHandle(pong);
}
BENCHMARK(BM_EventPingPong)->UseRealTime();

void BM_CondVarPingPong(benchmark::State& state) {
  std::mutex m;
  std::condition_variable cv;
  int turn = 0;  // 1: the partner's move, 0: ours
  bool stop = false;
  std::thread partner([&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      cv.wait(lock, [&] { return turn == 1 || stop; });
      if (stop) break;
      turn = 0;
      cv.notify_one();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(m);
    turn = 1;
    cv.notify_one();
    cv.wait(lock, [&] { return turn == 0; });
  }
  {
    std::lock_guard<std::mutex> lock(m);
    stop = true;
  }
  cv.notify_one();
  partner.join();
}
BENCHMARK(BM_CondVarPingPong)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The engine takes its locks in a process that runs several threads. The C
  // library locks without bus locking while a process has a single thread,
  // so a second thread stays alive for the whole run to measure both locks
  // as they run in the engine.
  HANDLE quit = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::thread idle([quit] { WaitForSingleObject(quit, INFINITE); });
  const int result = orvbench::RunWithRatios(
      argc, argv,
      {{"critical section enter/leave", "BM_CriticalSectionEnterLeave", "BM_StdMutexLockUnlock", "std::mutex"},
       {"auto-reset event ping-pong", "BM_EventPingPong/real_time", "BM_CondVarPingPong/real_time",
        "std::condition_variable"}});
  SetEvent(quit);
  idle.join();
  CloseHandle(quit);
  return result;
}
