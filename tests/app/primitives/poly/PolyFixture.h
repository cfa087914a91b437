// The fixture of the polyline and polygon tests: the shape fixture (fake
// services, recording engine entries) over a projected or a globe
// database for the geodesy, the warnings shown kept as texts, and a
// polygon made from plain (x, y) pairs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/base/shared/Messages.h"
#include "app/base/shared/Paths.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"
#include "tests/app/primitives/base/ShapeFixture.h"

namespace orvtest {

class PolyTest : public ShapeTest {
 public:
  void SetUp() override {
    ShapeTest::SetUp();
    ResetIndexedNamesForTests();
    OpenTerrain(false);
    SetOvMessageBoxCall([this](void*, const char* text, const char*, UINT) {
      warnings.push_back(text ? text : "");
      return 1;
    });
  }
  void TearDown() override {
    SetOvMessageBoxCall(nullptr);
    ResetGeoDatabaseForTest();
    g_GeoSystem.ResetForTest();
    ShapeTest::TearDown();
  }
  // A projected ("Meters") or a globe database for the geodesy.
  void OpenTerrain(bool globe) {
    ResetGeoDatabaseForTest();
    g_GeoSystem.ResetForTest();
    _MPTGEOCOORD coords{};
    std::strcpy(coords.units, globe ? "LatLongGlobe" : "Meters");
    coords.x1 = globe ? -180 : -1e7;
    coords.x2 = globe ? 180 : 1e7;
    coords.y1 = globe ? 90 : 1e7;
    coords.y2 = globe ? -90 : -1e7;
    GeoDatabaseOpened(&coords);
    view.extent = coords;
    view.geographic = globe;
  }
  // A shape of plain (x, y) points at height 0, not drawn.
  static std::unique_ptr<CPrimitive2Poly> Make(const std::vector<std::pair<double, double>>& points,
                                               bool polygon = true) {
    auto shape = std::make_unique<CPrimitive2Poly>(polygon ? 1 : 0, 0);
    shape->SetRedraw(0);
    shape->m_nHeightType = CMoveable2::kHeightAboveTerrain;
    for (const auto& [x, y] : points) shape->AddVertex(x, 0, y, CPrimitive2Poly::kVertexNoDraw);
    return shape;
  }

  std::vector<std::string> warnings;
};

}  // namespace orvtest
