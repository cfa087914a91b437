// A camera at the origin looking along -z of the engine's frame on a
// 200 x 200 view (the null graphics manager and the recording device), and
// square buildings around it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/building/Building.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/RecordingRenderDevice.h"

namespace orvtest {

class BuildingFixture : public testing::Test {
 protected:
  BuildingFixture() {
    gm.InstallPinholeCamera();
    gm.m_NearPlane = 1, gm.m_FarPlane = 10000;
    gm.m_FogStart = 1e7, gm.m_FogEnd = 2e7;
    gm.m_pRenderDevice = &device;
  }
  ~BuildingFixture() override {
    kept.clear();
    gm.m_pRenderDevice = nullptr;
    ResetGraphicsManagerGlobals();
  }
  // The 8 points of a box building over the rectangle x0..x1, z0..z1, from
  // base height y0 to roof y1; counter-clockwise (x right, z up) unless
  // clockwise is set, starting at (x0, z0).
  static std::vector<double> Box(double x0, double z0, double x1, double z1, double y0, double y1,
                                 bool clockwise = false) {
    std::vector<std::pair<double, double>> c = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    if (clockwise) c = {{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}};
    std::vector<double> p;
    for (auto [x, z] : c) p.insert(p.end(), {x, y1, z});
    for (auto [x, z] : c) p.insert(p.end(), {x, y0, z});
    return p;
  }
  CBuilding* Make(const std::vector<double>& points, const int* flags = nullptr) {
    kept.emplace_back(new CBuilding(int(points.size() / 3), points.data(), flags));
    return kept.back().get();
  }

  CNullGraphicsManager gm;
  CRecordingRenderDevice device;
  std::vector<std::unique_ptr<CBuilding>> kept;
};

}  // namespace orvtest
