// CArmy2: the store of the project's scene objects. In this form it holds
// the entries added to it under their ids and maps engine instances back to
// them; the controller raises its loading mark and lowers its ready mark
// around Load, as it will when the objects are read. Its look-ups by id and
// serial number are virtual so that tests can stand a store with objects in
// its place.
// Threads: the browser's thread only.
#pragma once

#include <map>

class COVProfile;
class CSerialNum;
class IArmyMan;

class CArmy2 {
 public:
  // The id answered for no object.
  static constexpr unsigned kNoObject = static_cast<unsigned>(-1);

  CArmy2() = default;
  virtual ~CArmy2() = default;
  CArmy2(const CArmy2&) = delete;
  CArmy2& operator=(const CArmy2&) = delete;

  int Load(COVProfile&, int) { return 1; }
  void UnLoad() { m_Objects.clear(); }
  // Puts an entry into the store (not owned) and gives a placeable one its
  // id. The new id.
  unsigned AddToArmy(IArmyMan* entry, void* data);
  // Takes the entry of an id out of the store: destroyed with destroy set,
  // else handed out through entry when given. 0 for an id not in the store,
  // else 1.
  int RemoveObject(unsigned long id, int destroy, IArmyMan** entry);
  // The identity of the object of an id; null when there is none or the
  // object has no identity.
  virtual CSerialNum* GetObject(unsigned long id);
  // The entry of an id; null when there is none.
  virtual IArmyMan* GetEntry(unsigned long id) {
    auto it = m_Objects.find(static_cast<unsigned>(id));
    return it == m_Objects.end() ? nullptr : it->second;
  }
  int IsExistObject(unsigned long id) const { return m_Objects.count(static_cast<unsigned>(id)) != 0; }
  // The object whose identity is (serial, instance); null when none.
  virtual CSerialNum* FindSerial(unsigned long /*serial*/, unsigned long /*instance*/) { return nullptr; }
  // The id of the entry that owns an engine instance; -1 for none, for an
  // entry the store no longer holds, and (with visibleOnly) for a hidden
  // placeable object.
  unsigned FindObject(void* instance, int visibleOnly);

  int m_bLoading = 0;
  int m_bReady = 1;

 private:
  std::map<unsigned, IArmyMan*> m_Objects;
  unsigned m_nNextId = 1;
};
