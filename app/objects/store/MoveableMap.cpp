/*
 * Adds two indexes to the base map from id to entry: entry pointer to id, and instance and serial
 * pair to id. SetAt fills both, and the look-ups answer from them without walking a list.
 * RemoveKey clears only the pointer index, so an id found by serial may have left the map and
 * needs confirming with Lookup.
 */
#include "app/objects/store/MoveableMap.h"

#include "app/objects/identity/SerialNum.h"
#include "wximpl/base/Assert.h"

void CMoveableMap::SetAt(DWORD id, IArmyMan* entry) {
  CDWORDSmartMap<IArmyMan, 5>::SetAt(id, entry);
  m_Entries[entry] = id;
  CSerialNum* serial = entry->GetSerialNumPtr();
  if (!serial) return;
  serial->SetSerialNumber();
  // Built after SetSerialNumber, from the numbers that call leaves; a repeated pair now answers
  // the newer id.
  m_Serials[Key(serial->m_nInstance, serial->m_nSerialNumber)] = id;
}

int CMoveableMap::RemoveKey(DWORD id) {
  // Read first, because the base removal frees the node that holds the pointer.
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

bool CMoveableMap::FastFindSerial(unsigned long instance, unsigned long serial, DWORD& id) const {
  auto it = m_Serials.find(Key(instance, serial));
  if (it == m_Serials.end()) {
    id = static_cast<DWORD>(-1);
    return false;
  }
  id = it->second;
  return true;
}

bool CMoveableMap::FastFindSerial(const CString& text, DWORD& id) const {
  unsigned long instance = 0, serial = 0;
  if (!ParseSerialText(text, instance, serial)) {
    id = static_cast<DWORD>(-1);
    return false;
  }
  return FastFindSerial(instance, serial, id);
}

bool CMoveableMap::ParseSerialText(const char* text, unsigned long& instance, unsigned long& serial) {
  auto number = [](const char*& p, unsigned long& out) {
    // Refuses leading zeros, so each pair has one spelling: "12_7" and "0_5" parse, "012_7" does
    // not.
    if (*p < '0' || *p > '9' || (*p == '0' && p[1] >= '0' && p[1] <= '9')) return false;
    unsigned long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      value = value * 10 + static_cast<unsigned>(*p - '0');
      // Tested after each digit, so a long text cannot wrap the 64-bit value.
      if (value > 0xFFFFFFFFull) return false;
    }
    out = static_cast<unsigned long>(value);
    return true;
  };
  const char* p = text;
  return p && number(p, instance) && *p++ == '_' && number(p, serial) && *p == '\0';
}

void CMoveableMap::InitHashTable(UINT size) {
  CDWORDSmartMap<IArmyMan, 5>::InitHashTable(size);
  m_Serials.reserve(size);
  m_Entries.reserve(size);
}

void CMoveableMap::RemoveAll() {
  // Starts from the head each round, so no position outlives a delete.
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
