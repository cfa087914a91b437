// IArmyMan and CMoveable2: an entry of the object store and the base of the
// placeable scene objects. The engine instance of an object keeps the
// owning entry as its user data, so picking maps an engine instance back to
// its scene object (FromLomixInstance). In this form an object has an id, a
// shown state, its tree data and identity, its step, its record and the
// slots the object store uses; the scene-object families grow it.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "wximpl/string/String.h"

class CMoveable2;

class IArmyMan {
 public:
  static constexpr unsigned kNoObject = static_cast<unsigned>(-1);
  virtual ~IArmyMan() = default;
  virtual void Show(int /*show*/) {}
  virtual unsigned GetObjectID() { return kNoObject; }
  virtual unsigned SetObjectID(unsigned /*id*/) { return kNoObject; }
  virtual CSerialNum* GetSerialNumPtr() { return nullptr; }
  // The placeable object of the entry, or null.
  virtual CMoveable2* GetMoveable() { return nullptr; }
  // The store's category list the entry starts in.
  virtual int GetDefaultList() { return 1; }
  virtual void* GetLomixInstance() { return nullptr; }
};

class CMoveable2 : public IArmyMan, public CTreeData, public CSerialNum {
 public:
  // The id of an object not in the store.
  static constexpr unsigned kNoObject = static_cast<unsigned>(-1);

  explicit CMoveable2(int treeKind = 0) : CTreeData(treeKind) {}
  ~CMoveable2() override = default;

  CMoveable2* GetMoveable() override { return this; }
  void Show(int show) override {
    CTreeData::Show(show);
    m_bShown = show;
  }
  unsigned GetObjectID() override { return m_nObjectID; }
  unsigned SetObjectID(unsigned id) override {
    if (m_nObjectID != kNoObject) return kNoObject;
    return m_nObjectID = id;
  }
  CSerialNum* GetSerialNumPtr() override { return this; }
  int GetDefaultList() override { return 1; }

  // One frame's movement (lists 0 and 3 of the store).
  virtual void Step() {}
  // Applies the visibility the project asked for.
  virtual void LoadVisibleStatus() { Show(m_bSavedShow); }
  // The object's record: the family's items, then the base record.
  int Load(const CString& record) override {
    CSerialNum::Load(record);
    return 1;
  }
  CString GetStringToSave() override { return CSerialNum::GetStringToSave(); }
  void OnCommand(unsigned command) override { CTreeData::OnCommand(command); }
  void DisableMenuItems(CMenu* menu) override { CTreeData::DisableMenuItems(menu); }
  // Attachable objects follow another object (store list 3).
  virtual bool IsAttachable() { return false; }
  virtual void InitAttach(unsigned /*target*/, int /*first*/, int /*second*/) {}
  // The serial number of the target the record named; 0xFFFFFFFF for none.
  virtual unsigned long GetAttachedSerial() { return 0xFFFFFFFFul; }
  virtual void SetRedraw(int redraw) { m_bRedraw = redraw; }
  virtual void Draw() {}

  // The store entry that owns an engine instance (the instance's user
  // data); null for a null instance, an instance the engine refuses or one
  // without user data.
  static IArmyMan* FromLomixInstance(void* instance);

  unsigned m_nObjectID = kNoObject;
  int m_bShown = 1;
  int m_bSavedShow = 1;
  int m_bRedraw = 1;
};
