// The kernel objects behind every handle of this layer: the abstract Event,
// the manual-reset event EventManualReset, the auto-reset event
// EventAutoReset and the thread handle (EventThread.h: a manual-reset event
// that becomes signalled when its thread ends).
//
// Each event has a change lock guarding its signalled flag and its waiter
// registry (NotifyList): the waits registered on it, whether for this handle
// alone or for any or all of several handles. Setting an event hands the
// signal to the registered waits (a manual-reset event to all of them through
// its SafeCond, an auto-reset event to exactly one, which then consumes it)
// and wakes the waits for all handles so that they look again; an auto-reset
// signal that no waiter takes stays set.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "wximpl/base/Win32Types.h"

namespace orvsync {

class WaitContext;

// The kind of a handle object: the type code that __get_type gives.
enum class EventKind : int { ManualReset = 0, Thread = 1, AutoReset = 2 };

// One wait registered on one event. Lives on the waiting thread's stack.
struct WaitNode {
  WaitContext* context = nullptr;
  int index = 0;        // the handle's index in the waiter's array
  bool linked = false;  // guarded by the event's change lock
  WaitNode* prev = nullptr;
  WaitNode* next = nullptr;
};

// The waiter registry of one event: the waits registered on it, in the order
// they came. Guarded by the event's change lock.
class NotifyList {
 public:
  void Link(WaitNode* node);
  void Unlink(WaitNode* node);
  bool Empty() const { return m_head == nullptr; }
  // Hands a signal to the registered waits in order: a wait for all is told
  // to look again; a wait for any that no other handle has released yet takes
  // the signal (its registration goes). With one, stops at the first wait
  // that takes it and answers true; else every such wait takes it.
  bool Release(bool one);

 private:
  WaitNode* m_head = nullptr;
  WaitNode* m_tail = nullptr;
};

// The waiter set of a manual-reset event: the waits registered in its
// registry, every one of which a signal releases.
class SafeCond {
 public:
  explicit SafeCond(NotifyList* waits) : m_waits(waits) {}
  // Releases every waiting thread (the change lock is held).
  void Broadcast() { m_waits->Release(false); }

 private:
  NotifyList* const m_waits;
};

class Event {
  // A plain word placed first among the members and read as plain memory
  // before any call through a handle (EventFromHandle), so that a handle
  // that is no event is refused without an access through an object it is
  // not.
  static constexpr uint32_t kMagic = 0x4F725645;
  uint32_t m_magic = kMagic;

 public:
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // The operations of every handle object. Set and Reset answer 1; Wait
  // answers 0 when signalled (consuming an auto-reset signal), 258 on
  // time-out and 0xFFFFFFFF when the calling thread was asked to stop;
  // __try_wait answers 1 when signalled (consuming an auto-reset signal, a
  // manual-reset one stays) without blocking, else 0.
  virtual int Set();
  virtual int Reset();
  virtual DWORD Wait(unsigned long milliseconds);
  virtual int __try_wait();
  virtual void __lock_changes() { m_lock.lock(); }
  virtual void __unlock_changes() { m_lock.unlock(); }
  virtual int __get_type() const = 0;

  EventKind Kind() const { return static_cast<EventKind>(__get_type()); }

  // The change lock, which guards the signalled flag and the registered
  // waits; the waits lock it through this accessor.
  std::mutex& ChangeLock() { return m_lock; }
  // The signalled flag, read without the change lock: a wait looks at it
  // before it registers (see Waits.cpp) and takes the signal under the lock.
  bool IsSignalled() const { return m_signalled.load(std::memory_order_acquire); }

  // The following require the change lock to be held.
  // Sets the flag and hands the signal to the registered waits.
  virtual void SetLocked() = 0;
  // Takes the signal when there is one (consuming an auto-reset signal).
  virtual bool TryConsumeLocked() = 0;
  void Link(WaitNode* node) { m_notify.Link(node); }
  void Unlink(WaitNode* node) { m_notify.Unlink(node); }

  void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
  // Called when the last reference goes; destroys the object according to
  // its type code (a thread handle whose thread still runs is destroyed when
  // the thread ends instead).
  void OnLastReference();

  // Reference count and name flag; see ReleaseEvent.
  std::atomic<int32_t> m_refs{1};
  bool m_named = false;  // set once, before the handle is published

  bool IsValid() const { return m_magic == kMagic; }
  // Whether the memory at handle holds an event's word: read as bytes at the
  // word's place in every event (no event made yet: none is valid).
  static bool IsEventMemory(const void* handle);

 protected:
  explicit Event(bool signalled);
  virtual ~Event();

  std::mutex m_lock;  // the change lock
  // Written under the change lock; atomic so that IsSignalled may read it
  // without the lock.
  std::atomic<bool> m_signalled;
  NotifyList m_notify;  // the waiter registry

};

// Released by a signal all at once, and signalled until Reset.
class EventManualReset : public Event {
 public:
  explicit EventManualReset(bool signalled) : Event(signalled) {}
  int __get_type() const override { return static_cast<int>(EventKind::ManualReset); }
  void SetLocked() override;
  bool TryConsumeLocked() override { return m_signalled.load(std::memory_order_relaxed); }

 protected:
  ~EventManualReset() override = default;

 private:
  SafeCond m_waiters{&m_notify};
};

// A signal releases exactly one wait, or stays set until one comes.
class EventAutoReset : public Event {
 public:
  explicit EventAutoReset(bool signalled) : Event(signalled) {}
  int __get_type() const override { return static_cast<int>(EventKind::AutoReset); }
  void SetLocked() override;
  bool TryConsumeLocked() override;

 private:
  ~EventAutoReset() override = default;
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
