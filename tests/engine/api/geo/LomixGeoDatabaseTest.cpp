// The geodesy entries over real databases opened through the engine
// interface in one process: a globe, then a flat map (built from the cell
// image); the edge-case table holds on each, and the global and created
// coordinate systems follow each opening.
#include <gtest/gtest.h>

#include "engine/api/geo/LomixGeo.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/math/Constants.h"
#include "tests/engine/api/geo/GeodesyEdgeCases.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

TEST(LomixGeoDatabase, EdgeCasesOnAGlobeThenAFlatDatabase) {
  orvtest::tLomixOptions options;
  options.width = 160;
  options.height = 120;
  orvtest::LomixSession session(options);
  ASSERT_EQ(session.Start(), 0) << session.Error();
  void* named = nullptr;
  ASSERT_EQ(LomixGeoCreateCoordSys(&named, "", "Meters", "", "", nullptr), 0);
  const double from[3] = {0, 0, 0}, east[3] = {1, 0, 0};

  ASSERT_EQ(session.Load(viewdbs::Folder() + "/" + viewdbs::kGlobeName), 0) << session.Error();
  ASSERT_TRUE(GeoDatabaseIsGlobe());
  {
    SCOPED_TRACE("globe");
    geoedge::CheckEdgeCases();
    double d = 0;
    ASSERT_EQ(LomixGeoDist(&d, from, east), 0);
    EXPECT_NEAR(d, 111319.49, 0.01);
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(LomixGeoMove(&x, &y, &z, 0, nullptr, 0, 0, 0, kMetresPerDegree, named), 0);
    EXPECT_NEAR(z, 1, 1e-9);  // one degree north
  }

  ASSERT_EQ(session.Load(viewdbs::Folder() + "/" + viewdbs::kFlatName), 0) << session.Error();
  ASSERT_FALSE(GeoDatabaseIsGlobe());
  {
    SCOPED_TRACE("flat");
    geoedge::CheckEdgeCases();
    double d = 0;
    ASSERT_EQ(LomixGeoDist(&d, from, east), 0);
    EXPECT_DOUBLE_EQ(d, 1);
    // The map's y runs from 0 at the top to -1024: forward (north) is +z.
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(LomixGeoMove(&x, &y, &z, 0, nullptr, 0, 0, 0, 100, named), 0);
    EXPECT_NEAR(z, 100, 1e-9);
  }
  EXPECT_EQ(LomixGeoReleaseCoordSys(named), 0);
  EXPECT_EQ(session.Unload(), 0);
  EXPECT_EQ(session.Stop(), 0);
}

}  // namespace
