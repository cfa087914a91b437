// The fixture of the solids' tests: the shape fixture's recording engine
// entries (indexed meshes and rotations answered on made-up handles) over a
// flat metric database, a store, the solid rows registered, and the
// application as a record of a given project version sees it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/base/shared/Paths.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/solids/SolidShapes.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"
#include "tests/app/primitives/base/ShapeFixture.h"

namespace orvtest {

// The application while a project of a version loads.
class LoadingProjectApp : public FakeAppServices {
 public:
  CString GetFlyFileVersion() override { return version; }
  CString version = "5.00.002";
};

// What the last indexed mesh handed to the engine held.
struct tSentMesh {
  int vertices = -1, triangleIndices = -1, lineIndices = -1;
};

class SolidTest : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    ResetIndexedNamesForTests();
    _MPTGEOCOORD coords{};
    std::strcpy(coords.units, "Meters");
    coords.x1 = -1e7;
    coords.x2 = 1e7;
    coords.y1 = 1e7;
    coords.y2 = -1e7;
    GeoDatabaseOpened(&coords);
    std::strcpy(view.extent.units, coords.units);
    view.extent.x1 = coords.x1;
    view.extent.x2 = coords.x2;
    view.extent.y1 = coords.y1;
    view.extent.y2 = coords.y2;
    InstallObjectStore(&army);
    entries.Answer({"PrimitiveAddIndexedVector", "PrimitiveRotateAngle"}, 0);
    entries.handles["PrimitiveAddIndexedVector"] = Handle(3);
    RegisterSolidShapes();
  }
  void TearDown() override {
    army.UnLoad();
    InstallObjectStore(nullptr);
    ResetShapeCreators();
    ResetGeoDatabaseForTest();
    g_GeoSystem.ResetForTest();
    ShapeTest::TearDown();
  }

  tSentMesh LastMesh() const {
    const auto args = Last("PrimitiveAddIndexedVector").args;
    if (args.size() < 7) return {};
    return {int(args[1]), int(args[3]), int(args[5])};
  }
  // The height of the last pivot handed to the engine.
  double LastPivotHeight() const {
    const auto args = Last("PrimitiveSetPivot").args;
    return args.size() < 4 ? -1e300 : args[2];
  }

  LoadingProjectApp loading;
  CArmy2 army;
};

}  // namespace orvtest
