// IArmyMan and CMoveable2: an entry of the object store and the base of the
// placeable scene objects. The engine instance of an object keeps the
// owning entry as its user data, so picking maps an engine instance back to
// its scene object (FromLomixInstance). In this form an object has an id
// and a shown state; the scene-object families grow it.
// Threads: the browser's thread only.
#pragma once

class CMoveable2;

class IArmyMan {
 public:
  virtual ~IArmyMan() = default;
  // The placeable object of the entry, or null.
  virtual CMoveable2* GetMoveable() { return nullptr; }
  virtual void Show(int show) = 0;
};

class CMoveable2 : public IArmyMan {
 public:
  // The id of an object not in the store.
  static constexpr unsigned kNoObject = static_cast<unsigned>(-1);

  CMoveable2* GetMoveable() override { return this; }
  void Show(int show) override { m_bShown = show; }
  unsigned GetObjectID() const { return m_nObjectID; }

  // The store entry that owns an engine instance (the instance's user
  // data); null for a null instance, an instance the engine refuses or one
  // without user data.
  static IArmyMan* FromLomixInstance(void* instance);

  unsigned m_nObjectID = kNoObject;
  int m_bShown = 1;
};
