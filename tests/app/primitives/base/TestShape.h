// A shape for the base's tests: it fills a fixed 100 m square around its
// pivot, draws it through a fresh bridge as every concrete shape does, and
// reads and writes only the common record part. The tests' engine handles
// are made up by a recording entry table, so its bridges carry no callback
// and it answers no instance to the object-level engine calls of the
// moveable base (which go to the engine directly).
#pragma once

#include <memory>
#include <utility>

#include "app/base/bridge/LomixPrimitive.h"
#include "app/base/project/OVProfile.h"
#include "app/primitives/base/Primitive2.h"

namespace orvtest {

class CTestShape : public CPrimitive2 {
 public:
  explicit CTestShape(int treeKind = 1) : CPrimitive2(treeKind) { m_nKind = 0; }

  CString GetType() override { return CString("Test Shape"); }
  void CalcBasePoints(double* out) override {
    const double square[12] = {-50, 0, -50, 50, 0, -50, 50, 0, 50, -50, 0, 50};
    for (int i = 0; i < 12; ++i) out[i] = square[i];
  }
  int Draw() override {
    if (!m_bRedraw) return 1;
    auto fresh = std::make_unique<CLomixPrimitiveVectors>(nullptr, m_nHeightType != kHeightAbsolute,
                                                          m_nHeightType != kHeightAbsolute, 1);
    double points[12];
    CalcBasePoints(points);
    fresh->AddVector(4, points, 1, m_bLineSpline);
    fresh->SetPivot(m_dX, GetHeight(kHeightOwn, 0), m_dY);
    std::swap(m_pVectors, fresh);
    ++draws;
    return CPrimitive2::Draw();
  }
  void* GetNextInstance(int& cursor) const override {
    cursor = 0;
    return nullptr;
  }
  int Load(const CString& record) override {
    COVProfile profile;
    profile.SetBuffer(record);
    if (!LoadCommonParams(&profile)) return 0;
    return CPrimitive2::Load(record);
  }
  CString GetStringToSave() override {
    return CPrimitive2::GetStringToSave() + CAttachmentMoveable::GetStringToSave();
  }

  int draws = 0;
};

}  // namespace orvtest
