/*
 * Shares events by name through two maps that are changed together under m_lock. FindOrCreate adds
 * a reference or registers a new event, and ReleaseLast takes the entries out with the last
 * reference.
 */
#include "wximpl/sync/NamedEvents.h"

namespace orvsync {

NamedEvents::NamedEvents() {
  m_byName.reserve(100);
  m_byEvent.reserve(100);
}

NamedEvents& NamedEvents::Instance() {
  // Never destroyed: threads may still close named events while the process exits.
  static NamedEvents* instance = new NamedEvents;
  return *instance;
}

Event* NamedEvents::FindOrCreate(const char* name, const std::function<Event*()>& make) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_byName.find(name);
  if (it != m_byName.end()) {
    it->second->AddRef();
    return it->second;
  }
  // make runs with m_lock held, so it must not call back into this object.
  Event* e = make();
  if (!e) return nullptr;
  e->m_named = true;
  m_byName.emplace(name, e);
  m_byEvent.emplace(e, name);
  return e;
}

bool NamedEvents::ReleaseLast(Event* e) {
  std::lock_guard<std::mutex> guard(m_lock);
  // fetch_sub gives the count before the drop: 2 means one reference remains, 1 means none does.
  if (e->m_refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
  auto it = m_byEvent.find(e);
  if (it != m_byEvent.end()) {
    m_byName.erase(it->second);
    m_byEvent.erase(it);
  }
  return true;
}

size_t NamedEvents::Count() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_byName.size();
}

}  // namespace orvsync
