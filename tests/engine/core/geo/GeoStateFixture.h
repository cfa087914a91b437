// Shared by the tests of the coordinate systems: a database's geographic
// record as its header gives it, and a fixture that starts every test with no
// database opened and the global system reset, and resets the system after.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"

namespace orvtest {

inline _MPTGEOCOORD GeoDatabaseRecord(const char* units, double x1, double y1, double x2, double y2) {
  _MPTGEOCOORD geo = {};
  std::strncpy(geo.units, units, sizeof geo.units - 1);
  geo.x1 = x1;
  geo.y1 = y1;
  geo.x2 = x2;
  geo.y2 = y2;
  return geo;
}

class GeoStateTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetGeoDatabaseForTest();
    g_GeoSystem.ResetForTest();
  }
  void TearDown() override { g_GeoSystem.ResetForTest(); }
};

}  // namespace orvtest
