// What the test families of placeable objects share, over either base
// (CMoveable2 or CAttachmentMoveable): they keep the pose they are given
// (the height in the member of their height type), have at most one engine
// instance that the test sets, a box the test sets, a type name, and a copy
// of their own class.
#pragma once

#include "app/objects/moveable/Moveable2.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/string/String.h"

namespace orvtest {

template <typename Base, typename Self> class TestFamily : public Base {
 public:
  explicit TestFamily(int kind) : Base(kind) {}

  int GetDefaultList() override { return list; }
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override {
    this->m_dX = x;
    this->m_dY = y;
    (this->m_nHeightType == CMoveable2::kHeightAbsolute ? this->m_dAbsHeight : this->m_dHeight) = height;
    this->m_dYaw = yaw;
    this->m_dPitch = pitch;
    this->m_dRoll = roll;
    ++positions;
    return 1;
  }
  int IsValid() override { return 1; }
  void* GetNextInstance(int& cursor) const override { return cursor++ == 1 ? instance : nullptr; }
  CMoveable2* CreateCopy(int kind) override { return CMoveable2::CreateCopy(new Self(kind)); }
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override {
    min = boxMin;
    max = boxMax;
  }

  int list = 1;
  void* instance = nullptr;
  _LomixVec boxMin{0, 0, 0}, boxMax{0, 0, 0};
  int positions = 0;
};

}  // namespace orvtest
