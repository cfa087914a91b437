// CArmy2: the store of the project's scene objects. In this form it holds
// the entries added to it under their ids and maps engine instances back to
// them; the controller raises its loading mark and lowers its ready mark
// around Load, as it will when the objects are read. Its look-ups by id and
// serial number are virtual so that tests can stand a store with objects in
// its place. It is the objects' store seam (IObjectStore), which the
// application installs.
// Threads: the browser's thread only.
#pragma once

#include <map>

#include "app/objects/seams/ObjectStoreServices.h"

class COVProfile;
class CSerialNum;
class IArmyMan;

class CArmy2 : public IObjectStore {
 public:
  // The id answered for no object.
  static constexpr unsigned kNoObject = static_cast<unsigned>(-1);

  CArmy2() = default;
  ~CArmy2() override = default;
  CArmy2(const CArmy2&) = delete;
  CArmy2& operator=(const CArmy2&) = delete;

  int Load(COVProfile&, int) { return 1; }
  // Forgets the entries (they are not owned in this form).
  void UnLoad() { m_Objects.clear(); }
  // Puts an entry into the store (not owned) and confirms its new id
  // through SetObjectID. The new id; -1 for a null entry, an entry that
  // already has an id, or one that does not take the new one.
  unsigned AddToArmy(IArmyMan* entry, void* data);
  IArmyMan* GetArmyMan(unsigned long id) override;
  // Takes the entry out; destroys it with destroy, else hands it to out.
  int RemoveObject(unsigned long id, int destroy, IArmyMan** out) override;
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
