// IArmyMan and CMoveable2: an entry of the object store and the base of the
// placeable scene objects. The engine instance of an object keeps the
// owning entry as its user data, so picking maps an engine instance back to
// its scene object (FromLomixInstance). In this form an object has an id,
// a shown state, its place and orientation, its height type and its
// creation state; the scene-object families grow it.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CMoveable2;

class IArmyMan {
 public:
  virtual ~IArmyMan() = default;
  // The placeable object of the entry, or null.
  virtual CMoveable2* GetMoveable() { return nullptr; }
  virtual void Show(int show) = 0;

  // What the render window asks of the object under the cursor; stand-ins
  // that the scene objects grow: the message its hot link names (-1: no
  // link) and running the link (1 when it ran), its tooltip text, and a
  // mouse message while it holds the input (message, button flags, the
  // point as (y << 16) | x); 0: not handled.
  virtual int GetHotLinkMessage() { return -1; }
  virtual int RunHotLink() { return 0; }
  virtual CString GetToolTipText() { return CString(); }
  virtual int OnMessage(unsigned /*message*/, unsigned /*flags*/, unsigned /*pointWord*/) { return 0; }
};

class CMoveable2 : public IArmyMan {
 public:
  // The id of an object not in the store.
  static constexpr unsigned kNoObject = static_cast<unsigned>(-1);

  // The creation states: 3 is a finished object.
  static constexpr int kCreationNormal = 3;
  // The height types: above the terrain, on the terrain, absolute.
  static constexpr int kHeightAboveTerrain = 0;
  static constexpr int kHeightOnTerrain = 2;
  static constexpr int kHeightAbsolute = 3;

  CMoveable2* GetMoveable() override { return this; }
  void Show(int show) override { m_bShown = show; }
  unsigned GetObjectID() const { return m_nObjectID; }
  // The height in type 0 (above the terrain) or 3 (absolute); the terrain
  // height comes from the terrain bridge (taken as 0 without one).
  double GetHeight(int type, int) const;

  // The store entry that owns an engine instance (the instance's user
  // data); null for a null instance, an instance the engine refuses or one
  // without user data.
  static IArmyMan* FromLomixInstance(void* instance);

  unsigned m_nObjectID = kNoObject;
  int m_bShown = 1;
  // The pivot (on a globe longitude and latitude), its height in the
  // height type (absolute for type 3), and the orientation in degrees.
  double m_dX = 0, m_dY = 0;
  double m_dHeight = 20.0, m_dAbsHeight = 0;
  double m_dYaw = 0, m_dPitch = 0, m_dRoll = 0;
  int m_nHeightType = kHeightAboveTerrain;
  int m_nCreationState = kCreationNormal;
};
