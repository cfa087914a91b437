// CMoveableMap: the object store's map, a CDWORDSmartMap of store entries
// in five category lists, with the serial index: for each identity (the
// serial text "%u_%u", instance part first) the id of the entry last added
// with it. The index is keyed by the two numbers of the text rather than by
// the text, which is the same thing for the texts identities write (no
// leading zeros), and saves formatting a text per look-up. It is a fast
// path only: removing an entry leaves its index entry behind, so a look-up
// must confirm what it finds (CArmy2::FindSerial does).
//
// It also knows the id of each entry it holds, so an engine instance whose
// user data still names a removed entry is recognised without touching it.
//
// The map owns the entries it holds: RemoveAll destroys them.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "app/objects/moveable/Moveable2.h"
#include "app/objects/store/DWORDSmartMap.h"
#include "wximpl/string/String.h"

class CMoveableMap : public CDWORDSmartMap<IArmyMan, 5> {
 public:
  explicit CMoveableMap(int blockSize) : CDWORDSmartMap<IArmyMan, 5>(blockSize) {}
  ~CMoveableMap() = default;

  // Enters the entry under id, gives it a serial number when it has none
  // and records its identity under id.
  void SetAt(DWORD id, IArmyMan* entry);
  // Removes the key's node (CDWORDSmartMap::RemoveKey) and forgets its
  // entry; 0 for a key that is not in the map.
  int RemoveKey(DWORD id);
  // The id of an entry the map holds; false when it holds no such entry.
  bool FindEntry(const void* entry, DWORD& id) const;
  // The id last recorded for the identity; false (id -1) when none.
  bool FastFindSerial(unsigned long instance, unsigned long serial, DWORD& id) const;
  bool FastFindSerial(const CString& text, DWORD& id) const;
  void InitHashTable(UINT size);
  // Removes and destroys every entry, then empties the index and the lists.
  void RemoveAll();

  // The two numbers of a serial text as identities write it ("%lu_%lu",
  // decimal digits without leading zeros); false for any other text.
  static bool ParseSerialText(const char* text, unsigned long& instance, unsigned long& serial);

 private:
  static uint64_t Key(unsigned long instance, unsigned long serial) {
    return (static_cast<uint64_t>(instance & 0xFFFFFFFFul) << 32) | (serial & 0xFFFFFFFFul);
  }

  std::unordered_map<uint64_t, DWORD> m_Serials;
  std::unordered_map<const void*, DWORD> m_Entries;
};
