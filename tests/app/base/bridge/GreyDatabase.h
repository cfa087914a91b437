// The picture tests' database (tests/support/mpt/GreyDatabase.h) and where
// its map pixels lie in the world.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/api/mpt/MPTEngineApi.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/mpt/GreyDatabase.h"

namespace orvtest {

// World (x, y) of map pixel (u, w) through the open database's mapping.
inline void GreyMapToWorld(double u, double w, double* x, double* y) {
  double xo = 0, xs = 1, zo = 0, zs = 1, hs = 1, ho = 0;
  int shift = 0;
  MPTGetExtraDataParams(&xo, &xs, &zo, &zs, &hs, &ho, &shift);
  *x = (u - xo) / xs;
  *y = (w - zo) / zs;
}

// Where the grey session's camera looks straight down from: 200 m above
// the map's centre.
inline _MPTVIEWPOINT GreyNadir() { return _MPTVIEWPOINT{kGreySide / 2.0, 200, -kGreySide / 2.0, -90, 0, 0}; }

// A started session of width by height on a copy of the grey database in
// folder, its first frames drawn from GreyNadir(). Fails the test (and
// leaves session as far as it got) when a step fails.
inline void OpenGreySession(const std::string& folder, int width, int height,
                            std::unique_ptr<LomixSession>* session) {
  std::string error;
  ASSERT_TRUE(GreyDatabase(folder + "/grey.mpt", &error)) << error;
  tLomixOptions o;
  o.width = width;
  o.height = height;
  *session = std::make_unique<LomixSession>(o);
  ASSERT_EQ((*session)->Start(), 0) << (*session)->Error();
  ASSERT_EQ((*session)->Load(folder + "/grey.mpt"), 0) << (*session)->Error();
  ASSERT_EQ((*session)->DrawComplete(GreyNadir()), 0) << (*session)->Error();
}

}  // namespace orvtest
