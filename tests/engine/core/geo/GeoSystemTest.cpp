// Coordinate systems: the movement model chosen from the open database, the
// signed distance, moves through ChangePoint, and systems that follow every
// database opening whatever the order of use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/LatLongMove.h"
#include "engine/core/geo/LatLongTangLocalMove.h"
#include "engine/core/geo/MeterMove.h"
#include "engine/core/geo/GeoSystem.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/math/Constants.h"
#include "tests/engine/core/geo/GeoStateFixture.h"

namespace {

const _MPTGEOCOORD kGlobe = orvtest::GeoDatabaseRecord("LatLongGlobe", -180, 90, 180, -90);
const _MPTGEOCOORD kFlat = orvtest::GeoDatabaseRecord("Meters", 0, 0, 1000, 1000);

class GeoSystemTest : public orvtest::GeoStateTest {};

bool IsSphere(const CGeoSystem& s) {
  return dynamic_cast<CLatLongMove*>(s.GetMovement()) != nullptr;
}
bool IsTangent(const CGeoSystem& s) {
  return dynamic_cast<CLatLongTangLocalMove*>(s.GetMovement()) != nullptr;
}
bool IsFlat(const CGeoSystem& s) {
  return dynamic_cast<CMeterMove*>(s.GetMovement()) != nullptr && !IsTangent(s);
}

// One metre forward and one to the side from the origin, as (x, z) pairs:
// shows the mirror flags of a metric model.
std::string FlatMoves(CGeoSystem& s) {
  double x = 0, y = 0, z = 0;
  s.ChangePoint(&x, &y, &z, 0, nullptr, 0, 1, 0, 0);
  std::string out = std::to_string(int(x)) + "," + std::to_string(int(z));
  x = y = z = 0;
  s.ChangePoint(&x, &y, &z, 0, nullptr, 0, 0, 0, 1);
  return out + " " + std::to_string(int(x)) + "," + std::to_string(int(z));
}

TEST_F(GeoSystemTest, UnitsChooseTheMovementModel) {
  struct Case {
    _MPTGEOCOORD database;
    bool sphere;
    const char* moves;  // side move, forward move (metric models)
  };
  const Case cases[] = {
      {kGlobe, true, ""},
      {orvtest::GeoDatabaseRecord("LatLong", 0, 0, 10, 10), false, "1,0 0,-1"},
      {orvtest::GeoDatabaseRecord("Meters", 0, 0, 10, 10), false, "1,0 0,-1"},
      {orvtest::GeoDatabaseRecord("Meters", 10, 0, 0, 10), false, "-1,0 0,-1"},
      {orvtest::GeoDatabaseRecord("LatLong", 0, 10, 10, 0), false, "1,0 0,1"},
      {orvtest::GeoDatabaseRecord("Meters", 5, 5, -5, -5), false, "-1,0 0,1"},
      {orvtest::GeoDatabaseRecord("LatLongGlobeX", 0, 0, 1, 1), false, "1,0 0,-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.database.units << " " << c.database.x1 << ","
                                    << c.database.y1 << " to " << c.database.x2 << ","
                                    << c.database.y2);
    GeoDatabaseOpened(&c.database);
    g_GeoSystem.CalcDist(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(IsSphere(g_GeoSystem), c.sphere);
    if (!c.sphere) {
      EXPECT_TRUE(IsFlat(g_GeoSystem));
      EXPECT_EQ(FlatMoves(g_GeoSystem), c.moves);
    }
  }
}

TEST_F(GeoSystemTest, LatLongDatabaseMeasuresInItsOwnUnits) {
  const _MPTGEOCOORD latLong = orvtest::GeoDatabaseRecord("LatLong", 0, 0, 10, 10);
  GeoDatabaseOpened(&latLong);
  EXPECT_DOUBLE_EQ(g_GeoSystem.CalcDist(0, 0, 0, 3, 0, 4), 5);
  GeoDatabaseOpened(&kGlobe);
  EXPECT_NEAR(g_GeoSystem.CalcDist(0, 0, 0, 1, 0, 0), kEarthRadius * kPi / 180, 1e-6);
}

TEST_F(GeoSystemTest, NoDatabaseYetIsMetric) {
  EXPECT_DOUBLE_EQ(g_GeoSystem.CalcDist(0, 0, 0, 3, 4, 0), 5);
  EXPECT_TRUE(IsFlat(g_GeoSystem));
  GeoDatabaseOpened(nullptr);
  EXPECT_DOUBLE_EQ(g_GeoSystem.CalcDist(0, 0, 0, 0, 3, 4), 5);
}

TEST_F(GeoSystemTest, SignedDistanceFollowsTheSignTable) {
  GeoDatabaseOpened(&kFlat);
  const double d = std::hypot(10.0, 5.0);
  struct Case {
    double x1, z1, x2, z2, expected;
  };
  const Case cases[] = {
      {0, 0, 10, 5, d},    // x1 < x2 and z1 < z2: negated twice
      {10, 0, 0, 5, -d},   // z1 < z2 only
      {0, 5, 10, 0, -d},   // x1 < x2 only
      {10, 5, 0, 0, d},    // neither
      {3, 3, 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.z1 << " to " << c.x2 << "," << c.z2);
    EXPECT_DOUBLE_EQ(CGeoSystem::SignedDistance(c.x1, c.z1, c.x2, c.z2), c.expected);
  }
}

TEST_F(GeoSystemTest, ChangePointMovesFromTheGivenYaw) {
  GeoDatabaseOpened(&kFlat);
  double x = 100, y = 0, z = 100;
  g_GeoSystem.ChangePoint(&x, &y, &z, 0, nullptr, 0, 0, 0, 10);  // a null yaw moves with 0
  EXPECT_NEAR(x, 100, 1e-12);
  EXPECT_NEAR(z, 90, 1e-12);

  double yaw = 90;
  x = 100, z = 100;
  g_GeoSystem.ChangePoint(&x, &y, &z, 0, &yaw, 0, 0, 0, 10);
  EXPECT_NEAR(x, 90, 1e-12);
  EXPECT_NEAR(z, 100, 1e-12);
  EXPECT_EQ(yaw, 90);

  // On from the same base, by a second ChangePoint without a base.
  double p = -1;
  g_GeoSystem.ChangePoint(0, 5, 0, &x, &y, &z, &p);
  EXPECT_NEAR(x, 100, 1e-12);
  EXPECT_NEAR(y, 5, 1e-12);
  EXPECT_EQ(p, 90);
  g_GeoSystem.ChangePoint(0, 0, 1, &x, &y, &z, nullptr);
  EXPECT_NEAR(x, 99, 1e-12);
}

// Moves that repeat their angles reuse the frame they built; any other
// angle, and a database whose axes run the other way, builds its own.
TEST_F(GeoSystemTest, RepeatedAnglesMoveAsFreshOnes) {
  const _MPTGEOCOORD mirrored = orvtest::GeoDatabaseRecord("Meters", 1000, 1000, 0, 0);
  for (const _MPTGEOCOORD& db : {kFlat, mirrored, kGlobe}) {
    SCOPED_TRACE(db.x1);
    GeoDatabaseOpened(&db);
    auto move = [](double pitch, double yaw, double roll) {
      double x = 10, y = 5, z = 20, heading = yaw;
      g_GeoSystem.ChangePoint(&x, &y, &z, pitch, &heading, roll, 3, 2, 7);
      return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " + std::to_string(heading);
    };
    const std::string first = move(12, 40, -5);
    const std::string other = move(-3, 200, 7);
    EXPECT_EQ(move(12, 40, -5), first);
    EXPECT_EQ(move(12, 40, -5), first);
    EXPECT_EQ(move(-3, 200, 7), other);
    EXPECT_NE(first, other);
    EXPECT_NE(move(12, 40.5, -5), first);
  }
  // The same angles on a mirrored database move the other way.
  GeoDatabaseOpened(&kFlat);
  const std::string plain = FlatMoves(g_GeoSystem);
  GeoDatabaseOpened(&mirrored);
  EXPECT_NE(FlatMoves(g_GeoSystem), plain);
}

TEST_F(GeoSystemTest, BasePointAimAndAverage) {
  GeoDatabaseOpened(&kFlat);
  g_GeoSystem.SetBasePoint(1, 2, 3, 0, 0, 0);
  double x, y, z;
  g_GeoSystem.ChangePoint(1, 0, 0, &x, &y, &z, nullptr);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(z, 3);
  double pitch = -1, yaw = -1;
  g_GeoSystem.AimToPoint(0, 0, 0, 0, 10, 10, &pitch, &yaw);
  EXPECT_NEAR(pitch, 45, 1e-12);
  EXPECT_NEAR(yaw, 180, 1e-12);
  const double points[] = {0, 0, 0, 2, 4, 6};
  double mean[3];
  g_GeoSystem.Average(points, 2, mean);
  EXPECT_EQ(mean[1], 2);
}

TEST_F(GeoSystemTest, OtherNamesStartWithoutAModel) {
  CGeoSystem named(nullptr, "Meters", nullptr, nullptr, nullptr);
  EXPECT_EQ(named.GetMovement(), nullptr);
  CGeoSystem unnamed(nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(unnamed.GetMovement(), nullptr);
  CGeoSystem prefix(nullptr, "LatLongTangLocalX", nullptr, nullptr, nullptr);
  EXPECT_EQ(prefix.GetMovement(), nullptr);
  GeoDatabaseOpened(&kGlobe);
  named.CalcDist(0, 0, 0, 1, 0, 0);
  EXPECT_TRUE(IsSphere(named));
}

// Every system follows each opening, whichever is used first; a tangent
// system keeps its tangent model until the next opening.
TEST_F(GeoSystemTest, SystemsFollowEveryDatabaseOpening) {
  GeoDatabaseOpened(&kGlobe);
  const double base[3] = {10, 0, 45};
  CGeoSystem tangent("", "LatLongTangLocal", "", "", base);
  ASSERT_TRUE(IsTangent(tangent));

  double x = base[0], y = base[1], z = base[2];
  tangent.ChangePoint(&x, &y, &z, 0, nullptr, 0, 0, 0, 1000);
  EXPECT_TRUE(IsTangent(tangent));
  EXPECT_GT(z, 45);  // north, in degrees
  EXPECT_NEAR(x, 10, 1e-9);

  EXPECT_NEAR(g_GeoSystem.CalcDist(0, 0, 0, 1, 0, 0), kEarthRadius * kPi / 180, 1e-6);
  EXPECT_TRUE(IsSphere(g_GeoSystem));

  x = base[0], y = base[1], z = base[2];
  tangent.ChangePoint(&x, &y, &z, 0, nullptr, 0, 0, 0, 1000);
  EXPECT_TRUE(IsTangent(tangent));

  GeoDatabaseOpened(&kFlat);
  EXPECT_DOUBLE_EQ(tangent.CalcDist(0, 0, 0, 3, 0, 4), 5);
  EXPECT_TRUE(IsFlat(tangent));
  EXPECT_DOUBLE_EQ(g_GeoSystem.CalcDist(0, 0, 0, 3, 0, 4), 5);
  EXPECT_TRUE(IsFlat(g_GeoSystem));
}

// The opening's flag is cleared by the first system used after it; the
// others still follow the opening.
TEST_F(GeoSystemTest, GlobalSystemUsedFirstStillLeavesOthersToFollow) {
  GeoDatabaseOpened(&kGlobe);
  CGeoSystem named(nullptr, "Other", nullptr, nullptr, nullptr);
  named.CalcDist(0, 0, 0, 1, 0, 0);
  EXPECT_TRUE(IsSphere(named));
  GeoDatabaseOpened(&kFlat);
  g_NewMPT = 1;  // as the database opening sets it
  g_GeoSystem.CalcDist(0, 0, 0, 1, 0, 0);
  EXPECT_TRUE(IsFlat(g_GeoSystem));
  EXPECT_EQ(0, g_NewMPT);
  EXPECT_DOUBLE_EQ(named.CalcDist(0, 0, 0, 3, 0, 4), 5);
  EXPECT_TRUE(IsFlat(named));
}

}  // namespace
