/*
 * Checks that nested starts of the toolkit base succeed and that it restarts after balanced stops.
 */
#include "wximpl/util/LayerInit.h"

#include <gtest/gtest.h>

namespace {

TEST(LayerInit, StartsAndStopsTheToolkitBase) {
  EXPECT_EQ(WxImplInitialize(), 1);
  // Nested starts are counted.
  EXPECT_EQ(WxImplInitialize(), 1);
  WxImplUninitialize();
  WxImplUninitialize();
  EXPECT_EQ(WxImplInitialize(), 1);
  WxImplUninitialize();
}

}  // namespace
