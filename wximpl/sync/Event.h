// The kernel object behind every handle of this layer: a manual-reset or
// auto-reset event, or a thread handle (a manual-reset event that becomes
// signalled when its thread ends).
//
// Each event has a change lock guarding its signalled flag and the list of
// waits registered on it. Setting an event hands the signal to the waits
// registered for any of several handles (a manual-reset event to all of them,
// an auto-reset event to exactly one, which then consumes it) and wakes the
// waits for all handles so that they look again; an auto-reset signal that no
// waiter takes stays set.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "wximpl/base/Win32Types.h"

namespace orvsync {

class WaitContext;

// The kind of a handle object (the type code of the object).
enum class EventKind : int { ManualReset = 0, Thread = 1, AutoReset = 2 };

// One wait registered on one event. Lives on the waiting thread's stack.
struct WaitNode {
  WaitContext* context = nullptr;
  int index = 0;        // the handle's index in the waiter's array
  bool linked = false;  // guarded by the event's change lock
  WaitNode* prev = nullptr;
  WaitNode* next = nullptr;
};

class Event {
 public:
  Event(EventKind kind, bool signalled);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  EventKind Kind() const { return m_kind; }
  bool IsAutoReset() const { return m_kind == EventKind::AutoReset; }

  // Public calls; each takes the change lock.
  void Set();
  void Reset();
  // Takes the signal when there is one (consuming an auto-reset signal).
  bool TryWait();

  // The change lock, which guards the signalled flag and the registered
  // waits; the waits lock it through this accessor.
  std::mutex& ChangeLock() { return m_lock; }
  // The signalled flag, read without the change lock: a wait looks at it
  // before it registers (see Waits.cpp) and takes the signal under the lock.
  bool IsSignalled() const { return m_signalled.load(std::memory_order_acquire); }

  // The following require the change lock to be held.
  void SetLocked();
  bool TryConsumeLocked();
  void Link(WaitNode* node);
  void Unlink(WaitNode* node);

  void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
  // Called when the last reference goes; deletes the object (a thread handle
  // whose thread still runs is deleted when the thread ends instead).
  void OnLastReference();
  // Called after a wait for this handle alone returned 0 (a thread handle
  // joins its ended thread here).
  void OnWaitSatisfied();

  // Reference count and name flag; see ReleaseEvent.
  std::atomic<int32_t> m_refs{1};
  bool m_named = false;  // set once, before the handle is published

  bool IsValid() const { return m_magic == kMagic; }

 protected:
  std::mutex m_lock;  // the change lock

 private:
  // Written under the change lock; atomic so that IsSignalled may read it
  // without the lock.
  std::atomic<bool> m_signalled;
  // The class has no virtual functions, so the tag can be read through any
  // handle; it is checked before a handle is used.
  static constexpr uint32_t kMagic = 0x4F725645;
  uint32_t m_magic = kMagic;
  const EventKind m_kind;
  WaitNode* m_head = nullptr;
  WaitNode* m_tail = nullptr;
};

// The event behind a handle; null for a null, invalid or unknown handle.
Event* EventFromHandle(HANDLE handle);
inline HANDLE HandleFromEvent(Event* e) { return static_cast<HANDLE>(e); }

// Drops one reference; at the last one the name (if any) is unregistered and
// the object destroyed.
void ReleaseEvent(Event* e);

// Number of handle objects (events and thread handles) alive in the process.
int64_t LiveHandleCount();

}  // namespace orvsync
