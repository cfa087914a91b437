// A test family of attachable objects: it keeps the position it is given, a
// box, a type name and a copy of its own class, and can stand for a polygon
// layer label.
#pragma once

#include "app/objects/moveable/AttachmentMoveable.h"

namespace orvtest {

class TestAttachment : public CAttachmentMoveable {
 public:
  explicit TestAttachment(int kind = 0) : CAttachmentMoveable(kind) {}

  int GetDefaultList() override { return 1; }
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override {
    m_dX = x;
    m_dY = y;
    (m_nHeightType == kHeightAbsolute ? m_dAbsHeight : m_dHeight) = height;
    m_dYaw = yaw;
    m_dPitch = pitch;
    m_dRoll = roll;
    return 1;
  }
  int IsValid() override { return 1; }
  CString GetType() override { return CString("Test Attachment"); }
  void* GetNextInstance(int& cursor) const override { return cursor++ == 1 ? instance : nullptr; }
  CMoveable2* CreateCopy(int kind) override { return CMoveable2::CreateCopy(new TestAttachment(kind)); }
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override {
    min = boxMin;
    max = boxMax;
  }
  unsigned GetLayerPolygonID() const override { return layerPolygon; }

  void* instance = nullptr;
  _LomixVec boxMin{0, 0, 0}, boxMax{0, 0, 0};
  unsigned layerPolygon = kNoObject;
};

}  // namespace orvtest
