#include "app/objects/store/MoveableMap.h"

#include "app/objects/identity/SerialNum.h"
#include "wximpl/base/Assert.h"

void CMoveableMap::SetAt(DWORD id, IArmyMan* entry) {
  CDWORDSmartMap<IArmyMan, 5>::SetAt(id, entry);
  m_Entries[entry] = id;
  CSerialNum* serial = entry->GetSerialNumPtr();
  if (!serial) return;
  serial->SetSerialNumber();
  m_Serials[std::string(static_cast<const char*>(serial->GetUniqSerial()))] = id;
}

int CMoveableMap::RemoveKey(DWORD id) {
  IArmyMan* entry = Lookup(id);
  if (!CDWORDSmartMap<IArmyMan, 5>::RemoveKey(id)) return 0;
  m_Entries.erase(entry);
  return 1;
}

bool CMoveableMap::FindEntry(const void* entry, DWORD& id) const {
  auto it = m_Entries.find(entry);
  if (it == m_Entries.end()) return false;
  id = it->second;
  return true;
}

bool CMoveableMap::FastFindSerial(const CString& text, DWORD& id) const {
  auto it = m_Serials.find(std::string(static_cast<const char*>(text)));
  if (it == m_Serials.end()) {
    id = static_cast<DWORD>(-1);
    return false;
  }
  id = it->second;
  return true;
}

void CMoveableMap::InitHashTable(UINT size) {
  CDWORDSmartMap<IArmyMan, 5>::InitHashTable(size);
  m_Serials.reserve(size);
  m_Entries.reserve(size);
}

void CMoveableMap::RemoveAll() {
  while (POSITION at = GetStartPosition()) {
    DWORD key = 0;
    IArmyMan* entry = nullptr;
    GetNextAssoc(at, key, entry);
    OV_ASSERT(RemoveKey(key));
    delete entry;
  }
  m_Serials.clear();
  m_Entries.clear();
  CDWORDSmartMap<IArmyMan, 5>::RemoveAll();
}
