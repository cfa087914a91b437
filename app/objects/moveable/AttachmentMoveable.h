// CAttachmentMoveable: a scene object that can follow another object and
// that the camera can be sent to. In this form it holds what the camera's
// fly-to and follow read: the attachment (flag, target id and the root of
// the chain), the radius the camera takes as its follow distance, and the
// flag that the object does not move by itself (the camera keeps trailing
// an object that moves). The scene objects subsystem grows it.
//
// CVideoOnTerrain: a video projected on the terrain; the camera treats a
// moving one as a moving object and hides its projector when it rides in
// it.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/Moveable2.h"
#include "app/objects/identity/SerialNum.h"

class CAttachmentMoveable : public CMoveable2, public CSerialNum {
 public:
  CAttachmentMoveable() = default;
  ~CAttachmentMoveable() override = default;

  // The id at the root of the attachment chain: the object itself when it
  // is not attached, else the root the attachment names.
  virtual unsigned GetAttachedRootObjectID() const { return m_bAttached ? m_nAttachedRootID : GetObjectID(); }

  // The store id of the target the object follows, and whether it follows.
  unsigned m_nAttachedObjectID = 0;
  int m_bAttached = 0;
  // The root of the attachment chain while attached.
  unsigned m_nAttachedRootID = kNoObject;
  // The object does not move by itself (vehicles clear it): a fly-to ends
  // when it arrives instead of trailing the object.
  int m_bStandsStill = 1;
  // The default viewing distance (metres).
  double m_dRadius = 500.0;
};

class CVideoOnTerrain : public CAttachmentMoveable {
 public:
  virtual void ShowProjector(int show) { m_bProjectorShown = show; }
  virtual int CanSeek() { return 0; }

  // The video moves (its position comes from the stream).
  int m_bMoving = 0;
  int m_bProjectorShown = 1;
};
