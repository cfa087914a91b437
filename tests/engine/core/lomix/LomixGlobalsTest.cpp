// The engine's globals: the formatted error text (its prefix, and its cut at
// the text's capacity) and the reset that clears the parameters, the refresh
// request and the error.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/lomix/LomixGlobals.h"

namespace {

TEST(LomixGlobals, FormattedErrorCarriesItsSourcePrefix) {
  EXPECT_EQ(SetLomixD3DErrorFormat(40003, "Mesh.cpp", 7, "model %s not loaded", "tree.x"), 40003);
  EXPECT_EQ(GetLomixD3DError(), "File: Mesh.cpp Line:   7 ==> model tree.x not loaded");
  EXPECT_EQ(g_LomixD3DErrorCode.load(), 40003);
  ResetLomixGlobals();
}

TEST(LomixGlobals, LongErrorTextIsCutToItsCapacity) {
  const std::string text(5000, 'e');
  SetLomixD3DErrorFormat(1, "f", 1, "%s", text.c_str());
  const std::string stored = GetLomixD3DError();
  EXPECT_EQ(stored.size(), 2048u);
  EXPECT_EQ(stored.substr(0, 21), "File: f Line:   1 ==>");
  EXPECT_EQ(stored.back(), 'e');
  ResetLomixGlobals();
}

// Before start-up, and after the reset, the terrain parameters 0 to 31 are
// -1 and entries 32 to 39 are 0.
void ExpectStartParameters() {
  for (int i = 0; i < 40; ++i) EXPECT_EQ(g_MPTps[i], i < 32 ? -1.0 : 0.0) << i;
}

TEST(LomixGlobals, ParametersStartUnset) {
  ExpectStartParameters();
}

TEST(LomixGlobals, ResetClearsParametersRefreshAndError) {
  g_MPTps[8] = 12;
  g_MPTps[39] = 1;
  g_Refresh = 1;
  SetLomixD3DErrorFormat(5, "f", 2, "broken");
  ResetLomixGlobals();
  ExpectStartParameters();
  EXPECT_EQ(g_Refresh, 0);
  EXPECT_EQ(GetLomixD3DError(), "");
  EXPECT_EQ(g_LomixD3DErrorCode.load(), 0);
}

}  // namespace
