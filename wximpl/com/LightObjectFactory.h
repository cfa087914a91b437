// CLightObjectFactory: creates light objects by class identifier. Each class
// has at most one object per factory: it is created on first use and then
// handed out again, until Reset deletes every object the factory made.
// Classes are registered with a creator function; an alias hands out the
// object of another class. All operations are serialised by one re-entrant
// lock, so a creator may use the factory itself.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "wximpl/com/Guid.h"
#include "wximpl/com/LightObject.h"

class CLightObjectFactory {
 public:
  typedef CLightObject* (*Creator)();

  CLightObjectFactory() = default;
  ~CLightObjectFactory();
  CLightObjectFactory(const CLightObjectFactory&) = delete;
  CLightObjectFactory& operator=(const CLightObjectFactory&) = delete;

  // Registers (or replaces) the creator of a class. An object already made
  // for the class stays until Reset.
  void Register(REFCLSID clsid, Creator create);
  // Makes alias hand out the object of clsid (the same object for both).
  void RegisterAlias(REFCLSID alias, REFCLSID clsid);
  // Forgets every registration (objects stay until Reset).
  void Unregister(REFCLSID clsid);

  // The class's object asked for iid (QueryInterface): created first when
  // there is none. 0 on success; LIGHT_E_FAIL for a null out pointer, an
  // unregistered class, a creator that gives nothing or an interface the
  // object does not answer (*object is then untouched).
  HRESULT Create(REFCLSID clsid, REFIID iid, void** object);

  // The class's current object, or null; creates nothing.
  CLightObject* Find(REFCLSID clsid) const;

  // Deletes every object the factory made; the next Create makes new ones.
  // Callers must no longer hold pointers to them.
  void Reset();

 private:
  GUID Resolve(REFCLSID clsid) const;

  mutable std::recursive_mutex m_lock;
  std::map<GUID, GUID, GuidLess> m_aliases;
  std::map<GUID, Creator, GuidLess> m_creators;
  std::map<GUID, std::unique_ptr<CLightObject>, GuidLess> m_objects;
};
