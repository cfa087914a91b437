#include "wximpl/sync/Event.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "wximpl/sync/EventThread.h"
#include "wximpl/sync/NamedEvents.h"
#include "wximpl/sync/WaitContext.h"
#include "wximpl/sync/Waits.h"

namespace orvsync {

namespace {
std::atomic<int64_t> g_liveHandles{0};
// Where an event's check word lies from its start; -1 before the first event.
std::atomic<std::ptrdiff_t> g_magicOffset{-1};
}  // namespace

void NotifyList::Link(WaitNode* node) {
  node->prev = m_tail;
  node->next = nullptr;
  if (m_tail)
    m_tail->next = node;
  else
    m_head = node;
  m_tail = node;
  node->linked = true;
}

void NotifyList::Unlink(WaitNode* node) {
  if (!node->linked) return;
  if (node->prev)
    node->prev->next = node->next;
  else
    m_head = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    m_tail = node->prev;
  node->prev = node->next = nullptr;
  node->linked = false;
}

bool NotifyList::Release(bool one) {
  WaitNode* node = m_head;
  while (node) {
    WaitNode* next = node->next;
    WaitContext* c = node->context;
    {
      std::lock_guard<std::mutex> guard(c->m);
      if (c->waitAll) {
        // A wait for all takes its signals itself once all are set together.
        c->poked = true;
        c->cv.notify_one();
      } else if (c->granted < 0) {
        // Hand the signal to this waiter. Its registration goes, so that the
        // waiter need not take the change lock again when it was waiting for
        // this handle alone.
        c->granted = node->index;
        Unlink(node);
        c->cv.notify_one();
        if (one) return true;
      }
      // A waiter already released by another handle keeps nothing of this
      // signal: it goes to the next waiter.
    }
    node = next;
  }
  return false;
}

Event::Event(bool initiallySignalled) : m_signalled(initiallySignalled) {
  // The word's place is the same in every event: the first member after the
  // object's table pointer.
  g_magicOffset.store(reinterpret_cast<const char*>(&m_magic) - reinterpret_cast<const char*>(this),
                      std::memory_order_relaxed);
  g_liveHandles.fetch_add(1, std::memory_order_relaxed);
}

bool Event::IsEventMemory(const void* handle) {
  const std::ptrdiff_t offset = g_magicOffset.load(std::memory_order_relaxed);
  if (offset < 0) return false;
  uint32_t magic = 0;
  std::memcpy(&magic, static_cast<const char*>(handle) + offset, sizeof magic);
  return magic == kMagic;
}

Event::~Event() {
  m_magic = 0;
  g_liveHandles.fetch_sub(1, std::memory_order_release);
}

int Event::Set() {
  std::lock_guard<std::mutex> guard(m_lock);
  SetLocked();
  return 1;
}

int Event::Reset() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_signalled = false;
  return 1;
}

DWORD Event::Wait(unsigned long milliseconds) { return WaitForEvent(this, static_cast<DWORD>(milliseconds)); }

int Event::__try_wait() {
  std::lock_guard<std::mutex> guard(m_lock);
  return TryConsumeLocked() ? 1 : 0;
}

void EventManualReset::SetLocked() {
  m_signalled = true;
  m_waiters.Broadcast();
}

void EventAutoReset::SetLocked() {
  m_signalled = true;
  // Consumed by exactly the waiter that took it; else it stays set.
  if (m_notify.Release(true)) m_signalled = false;
}

bool EventAutoReset::TryConsumeLocked() {
  if (!m_signalled.load(std::memory_order_relaxed)) return false;
  m_signalled = false;
  return true;
}

void Event::OnLastReference() {
  if (Kind() == EventKind::Thread)
    static_cast<EventThread*>(this)->OnLastThreadReference();
  else
    delete this;
}

Event* EventFromHandle(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
  return Event::IsEventMemory(handle) ? static_cast<Event*>(handle) : nullptr;
}

void ReleaseEvent(Event* e) {
  if (e->m_named) {
    // Fast path while other references remain; the last one is dropped under
    // the named-event lock so that no lookup can revive the dying event.
    int32_t refs = e->m_refs.load(std::memory_order_relaxed);
    while (refs > 1) {
      if (e->m_refs.compare_exchange_weak(refs, refs - 1, std::memory_order_acq_rel)) return;
    }
    if (!NamedEvents::Instance().ReleaseLast(e)) return;
  } else if (e->m_refs.fetch_sub(1, std::memory_order_acq_rel) != 1) {
    return;
  }
  e->OnLastReference();
}

int64_t LiveHandleCount() { return g_liveHandles.load(std::memory_order_acquire); }

}  // namespace orvsync
