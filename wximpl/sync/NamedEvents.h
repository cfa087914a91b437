// The process-wide maps of named events (name to event and event to name),
// guarded by one lock. A name lookup and the registration of a new event
// happen under one hold of the lock, and so does the release of the last
// reference of a named event, so a lookup never finds an event that is being
// destroyed.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "wximpl/sync/Event.h"

namespace orvsync {

class NamedEvents {
 public:
  static NamedEvents& Instance();

  // The event registered under name with one more reference, or a new event
  // from make() registered under name (null when make() gives null).
  Event* FindOrCreate(const char* name, const std::function<Event*()>& make);
  // Drops one reference of a named event; true when it was the last one, in
  // which case the name has been unregistered and the caller destroys it.
  bool ReleaseLast(Event* e);

  size_t Count();

 private:
  NamedEvents();
  std::mutex m_lock;
  std::unordered_map<std::string, Event*> m_byName;
  std::unordered_map<Event*, std::string> m_byEvent;
};

}  // namespace orvsync
