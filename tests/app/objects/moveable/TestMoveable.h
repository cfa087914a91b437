// A test family of placeable objects: it keeps the position it is given,
// has one engine instance that the test may set, a box, a default list, a
// type name and a copy of its own class; its creation by mouse completes on
// the Create call that the test lets through, and every Create call is
// counted.
#pragma once

#include <string>
#include <vector>

#include "app/objects/moveable/Moveable2.h"

namespace orvtest {

class TestMoveable : public CMoveable2 {
 public:
  explicit TestMoveable(int kind = 0) : CMoveable2(kind) {}

  int GetDefaultList() override { return list; }
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override {
    m_dX = x;
    m_dY = y;
    (m_nHeightType == kHeightAbsolute ? m_dAbsHeight : m_dHeight) = height;
    m_dYaw = yaw;
    m_dPitch = pitch;
    m_dRoll = roll;
    ++positions;
    return 1;
  }
  int IsValid() override { return 1; }
  CString GetType() override { return CString("Test Object"); }
  void* GetNextInstance(int& cursor) const override { return cursor++ == 1 ? instance : nullptr; }
  CMoveable2* CreateCopy(int kind) override { return CMoveable2::CreateCopy(new TestMoveable(kind)); }
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override {
    min = boxMin;
    max = boxMax;
  }
  void* DetachLomixObject() override {
    void* given = instance;
    instance = nullptr;
    return given;
  }
  int Create(unsigned code, int, int) override {
    creates.push_back(code);
    return completes;
  }
  CString GetStringToSaveExtraParam() override { return CString(extra.c_str()); }

  int list = 1;
  void* instance = nullptr;
  _LomixVec boxMin{0, 0, 0}, boxMax{0, 0, 0};
  int positions = 0;
  std::vector<unsigned> creates;
  int completes = 1;
  std::string extra;
};

}  // namespace orvtest
