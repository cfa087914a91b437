/*
 * Finds or makes objects through three maps guarded by one lock. An identifier first passes
 * through the aliases; the result is the key for both the object and its creator. Create fills the
 * object map, which owns what the creators return, and Reset empties it.
 */
#include "wximpl/com/LightObjectFactory.h"

CLightObjectFactory::~CLightObjectFactory() { Reset(); }

// Follows one alias step only: with A to B and B to C, A gives B. It takes no lock, so the caller
// must hold it.
GUID CLightObjectFactory::Resolve(REFCLSID clsid) const {
  auto it = m_aliases.find(clsid);
  return it == m_aliases.end() ? clsid : it->second;
}

void CLightObjectFactory::Register(REFCLSID clsid, Creator create) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_creators[clsid] = create;
}

void CLightObjectFactory::RegisterAlias(REFCLSID alias, REFCLSID clsid) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_aliases[alias] = clsid;
}

void CLightObjectFactory::Unregister(REFCLSID clsid) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_creators.erase(clsid);
  m_aliases.erase(clsid);
}

HRESULT CLightObjectFactory::Create(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return LIGHT_E_FAIL;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const GUID key = Resolve(clsid);
  auto found = m_objects.find(key);
  CLightObject* made = found == m_objects.end() ? nullptr : found->second.get();
  if (made == nullptr) {
    auto creator = m_creators.find(key);
    if (creator == m_creators.end() || creator->second == nullptr) return LIGHT_E_FAIL;
    made = creator->second();
    if (made == nullptr) return LIGHT_E_FAIL;
    // Stored before the query, so an object that refuses iid stays and is asked again next time.
    m_objects[key].reset(made);
  }
  return made->QueryInterface(iid, object);
}

CLightObject* CLightObjectFactory::Find(REFCLSID clsid) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  auto found = m_objects.find(Resolve(clsid));
  return found == m_objects.end() ? nullptr : found->second.get();
}

void CLightObjectFactory::Reset() {
  std::map<GUID, std::unique_ptr<CLightObject>, GuidLess> dead;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // From here on Find returns none of the old objects, even while they are being deleted.
    dead.swap(m_objects);
  }
  // Objects are deleted outside the lock: a destructor may use the factory.
}
