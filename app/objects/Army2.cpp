/*
 * Keeps scene entries in a map keyed by ids from a rising counter, and finds them again by id or
 * by engine instance. An entry must accept its id through SetObjectID to stay in the map.
 */
#include "app/objects/Army2.h"

#include "app/objects/identity/SerialNum.h"
#include "app/objects/moveable/Moveable2.h"

unsigned CArmy2::AddToArmy(IArmyMan* entry, void*) {
  if (!entry || entry->GetObjectID() != kNoObject) return kNoObject;
  const unsigned id = m_nNextId++;
  m_Objects[id] = entry;
  if (entry->SetObjectID(id) != id) {
    // The refused number is not handed out again; the counter has already moved on.
    m_Objects.erase(id);
    return kNoObject;
  }
  return id;
}

IArmyMan* CArmy2::GetArmyMan(unsigned long id) {
  auto it = m_Objects.find(static_cast<unsigned>(id));
  return it == m_Objects.end() ? nullptr : it->second;
}

int CArmy2::RemoveObject(unsigned long id, int destroy, IArmyMan** out) {
  auto it = m_Objects.find(static_cast<unsigned>(id));
  if (it == m_Objects.end()) return 0;
  IArmyMan* entry = it->second;
  // Erased before the delete, so a look-up made from the entry's destructor no longer finds it.
  m_Objects.erase(it);
  if (destroy)
    delete entry;
  else if (out)
    *out = entry;
  return 1;
}

CSerialNum* CArmy2::GetObject(unsigned long id) { return dynamic_cast<CSerialNum*>(GetArmyMan(id)); }

unsigned CArmy2::FindObject(void* instance, int visibleOnly) {
  IArmyMan* entry = CMoveable2::FromLomixInstance(instance);
  if (!entry) return kNoObject;
  CMoveable2* moveable = entry->GetMoveable();
  if (moveable && visibleOnly && !moveable->m_bShown) return kNoObject;
  for (const auto& [id, held] : m_Objects)
    if (held == entry) return id;
  return kNoObject;
}
