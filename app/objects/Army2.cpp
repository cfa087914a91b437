#include "app/objects/Army2.h"

#include "app/objects/Moveable2.h"
#include "app/objects/identity/SerialNum.h"

unsigned CArmy2::AddToArmy(IArmyMan* entry, void*) {
  if (!entry) return kNoObject;
  const unsigned id = m_nNextId++;
  m_Objects[id] = entry;
  if (CMoveable2* moveable = entry->GetMoveable()) moveable->m_nObjectID = id;
  return id;
}

int CArmy2::RemoveObject(unsigned long id, int destroy, IArmyMan** entry) {
  auto it = m_Objects.find(static_cast<unsigned>(id));
  if (it == m_Objects.end()) return 0;
  IArmyMan* held = it->second;
  m_Objects.erase(it);
  if (destroy)
    delete held;
  else if (entry)
    *entry = held;
  return 1;
}

CSerialNum* CArmy2::GetObject(unsigned long id) {
  auto it = m_Objects.find(static_cast<unsigned>(id));
  return it == m_Objects.end() ? nullptr : dynamic_cast<CSerialNum*>(it->second);
}

unsigned CArmy2::FindObject(void* instance, int visibleOnly) {
  IArmyMan* entry = CMoveable2::FromLomixInstance(instance);
  if (!entry) return kNoObject;
  CMoveable2* moveable = entry->GetMoveable();
  if (moveable && visibleOnly && !moveable->m_bShown) return kNoObject;
  for (const auto& [id, held] : m_Objects)
    if (held == entry) return id;
  return kNoObject;
}
