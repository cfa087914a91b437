// A fixture that starts the layer with the GUI for each test and stops it.
#pragma once

#include <gtest/gtest.h>

#include "wximpl/util/LayerInit.h"

class ToolkitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(WxImplInitialize(), 1);
    ASSERT_TRUE(WxImplHasGui()) << "needs an X display";
  }
  void TearDown() override { WxImplUninitialize(); }
};
