#include "wximpl/sync/Waits.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include "wximpl/sync/WaitContext.h"
#include "wximpl/sync/Watch.h"

namespace orvsync {

namespace {

// The distinct events of a wait, locked in address order so that waits on
// overlapping sets of handles never deadlock, whatever order callers list them in.
class LockSet {
 public:
  LockSet(Event* const* events, int count) {
    std::copy(events, events + count, m_events);
    std::sort(m_events, m_events + count, std::less<Event*>());
    m_count = static_cast<int>(std::unique(m_events, m_events + count) - m_events);
  }
  void LockAll() {
    for (int i = 0; i < m_count; ++i) m_events[i]->__lock_changes();
  }
  void UnlockAll() {
    for (int i = m_count; i-- > 0;) m_events[i]->__unlock_changes();
  }
  int Count() const { return m_count; }
  Event* At(int i) const { return m_events[i]; }

 private:
  Event* m_events[kMaxWaitHandles];
  int m_count = 0;
};

// Before it registers, a wait watches its handles for a short while
// (Watch.h); the caller takes a signal seen under the lock.
void WatchForSignal(Event* const* events, int count, const Deadline& deadline, const WaitContext& c) {
  WatchBriefly(
      [&] {
        for (int i = 0; i < count; ++i)
          if (events[i]->IsSignalled()) return true;
        return c.StopRequested();
      },
      deadline.infinite ? std::chrono::steady_clock::time_point::max() : deadline.at);
}

void BeginWait(WaitContext& c, bool waitAll) {
  std::lock_guard<std::mutex> guard(c.m);
  c.granted = -1;
  c.poked = false;
  c.waitAll = waitAll;
}

int GrantedIndex(WaitContext& c) {
  std::lock_guard<std::mutex> guard(c.m);
  return c.granted;
}

}  // namespace

DWORD WaitForEvent(Event* e, DWORD milliseconds) {
  WaitContext& c = CurrentWaitContext();
  // A thread asked to stop takes no more signals.
  if (c.StopRequested()) return kWaitFailed;
  std::unique_lock<std::mutex> eventLock(e->ChangeLock());
  if (e->TryConsumeLocked()) return kWaitObject0;
  if (milliseconds == 0) return kWaitTimeout;
  const Deadline deadline(milliseconds);
  eventLock.unlock();
  WatchForSignal(&e, 1, deadline, c);
  eventLock.lock();
  // Looked at again in the same hold of the lock as the registration below,
  // so that a signal set meanwhile is never missed; another waiter may have
  // taken one that was seen, and then this one registers as usual.
  if (e->TryConsumeLocked()) return kWaitObject0;
  WaitNode node;
  node.context = &c;
  BeginWait(c, false);
  e->Link(&node);
  eventLock.unlock();
  {
    std::unique_lock<std::mutex> lock(c.m);
    // Released: the event has unlinked the node already.
    if (c.Block(lock, deadline, [&] { return c.granted >= 0; })) return kWaitObject0;
  }
  // Timed out or asked to stop: withdraw, but keep a signal that was handed
  // over in the meantime (it has been consumed for this waiter).
  eventLock.lock();
  e->Unlink(&node);
  const int granted = GrantedIndex(c);
  eventLock.unlock();
  if (granted >= 0) return kWaitObject0;
  return c.StopRequested() ? kWaitFailed : kWaitTimeout;
}

DWORD WaitForAnyEvent(Event* const* events, int count, DWORD milliseconds) {
  if (count == 1) return WaitForEvent(events[0], milliseconds);
  WaitContext& c = CurrentWaitContext();
  if (c.StopRequested()) return kWaitFailed;
  LockSet locks(events, count);
  locks.LockAll();
  for (int i = 0; i < count; ++i) {
    if (events[i]->TryConsumeLocked()) {
      locks.UnlockAll();
      return static_cast<DWORD>(i);
    }
  }
  if (milliseconds == 0) {
    locks.UnlockAll();
    return kWaitTimeout;
  }
  const Deadline deadline(milliseconds);
  locks.UnlockAll();
  WatchForSignal(events, count, deadline, c);
  locks.LockAll();
  for (int i = 0; i < count; ++i) {
    if (events[i]->TryConsumeLocked()) {
      locks.UnlockAll();
      return static_cast<DWORD>(i);
    }
  }
  WaitNode nodes[kMaxWaitHandles];
  BeginWait(c, false);
  for (int i = 0; i < count; ++i) {
    // One registration per distinct event, carrying its first index.
    if (std::find(events, events + i, events[i]) != events + i) continue;
    nodes[i].context = &c;
    nodes[i].index = i;
    events[i]->Link(&nodes[i]);
  }
  locks.UnlockAll();
  {
    std::unique_lock<std::mutex> lock(c.m);
    c.Block(lock, deadline, [&] { return c.granted >= 0; });
  }
  locks.LockAll();
  for (int i = 0; i < count; ++i) events[i]->Unlink(&nodes[i]);
  const int granted = GrantedIndex(c);
  locks.UnlockAll();
  if (granted >= 0) return static_cast<DWORD>(granted);
  return c.StopRequested() ? kWaitFailed : kWaitTimeout;
}

DWORD WaitForAllEvents(Event* const* events, int count, DWORD milliseconds) {
  WaitContext& c = CurrentWaitContext();
  LockSet locks(events, count);
  const Deadline deadline(milliseconds);
  WaitNode nodes[kMaxWaitHandles];
  bool registered = false;
  BeginWait(c, true);
  for (;;) {
    locks.LockAll();
    bool all = true;
    for (int i = 0; i < locks.Count() && all; ++i) all = locks.At(i)->IsSignalled();
    DWORD result = 0;
    bool done = true;
    if (c.StopRequested()) {
      result = kWaitFailed;
    } else if (all) {
      // Every signal is taken in the same hold of all the locks.
      for (int i = 0; i < locks.Count(); ++i) locks.At(i)->TryConsumeLocked();
      result = kWaitObject0;
    } else if (milliseconds == 0 || deadline.Passed()) {
      result = kWaitTimeout;
    } else {
      done = false;
    }
    if (done) {
      if (registered) {
        for (int i = 0; i < locks.Count(); ++i) locks.At(i)->Unlink(&nodes[i]);
      }
      locks.UnlockAll();
      return result;
    }
    if (!registered) {
      for (int i = 0; i < locks.Count(); ++i) {
        nodes[i].context = &c;
        nodes[i].index = i;
        locks.At(i)->Link(&nodes[i]);
      }
      registered = true;
    }
    {
      // Cleared while all the locks are held: a Set after this point pokes again.
      std::lock_guard<std::mutex> guard(c.m);
      c.poked = false;
    }
    locks.UnlockAll();
    std::unique_lock<std::mutex> lock(c.m);
    c.Block(lock, deadline, [&] { return c.poked; });
  }
}

}  // namespace orvsync
