// Removing "<OVData>" blocks from group client data: only for projects of
// versions 4.06.000 and 4.06.001, never from a layer description, and an
// unclosed block leaves the rest of the text unchanged.
#include <gtest/gtest.h>

#include <string>

#include "app/layers/groups/InfoTreeSection.h"
#include "tests/app/layers/groups/ProjectServices.h"
#include "tests/support/ParamName.h"

namespace {

// A row is one call: version and loading set up the project, text goes in and expected is what
// must come out. The version limits the removal only while loading is true, so "4.05.009" keeps
// both blocks when loading and loses them when not.
struct Case {
  const char* what;
  const char* version;
  bool loading;
  std::string text;
  std::string expected;
};

class RemoveOVDataCases : public testing::TestWithParam<Case> {};

// RemoveOVData edits the string in place, so the result is read back from the same CString. The
// services must hold the row's version and loading flag before the call, because the outcome
// depends on both.
TEST_P(RemoveOVDataCases, Give) {
  orvtest::ProjectServices services;
  services.version = GetParam().version;
  services.loading = GetParam().loading;
  CString text(GetParam().text.c_str());
  RemoveOVData(text);
  EXPECT_EQ(std::string(static_cast<const char*>(text)), GetParam().expected);
}

// Two closed blocks with text around them: stopping after the first would leave
// "ab<OVData>y</OVData>c" instead of "abc".
const std::string kTwoBlocks = "a<OVData>x</OVData>b<OVData>y</OVData>c";
const std::string kDescription = "<PlugData><OVData>x</OVData></PlugData>";

// In the join row, cutting the inner block leaves "<OVData>y</OVData>z", which is cut again to
// "z", so the joined text has to be searched too. In the nested row the cut runs from the first
// start tag to the first end tag, and the "</OVData>" left over has no start tag before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveOVDataCases,
    testing::Values(Case{"two blocks in 4.06.000", "4.06.000", true, kTwoBlocks, "abc"},
                    Case{"two blocks in 4.06.001", "4.06.001", true, kTwoBlocks, "abc"},
                    Case{"a newer project keeps them", "4.06.002", true, kTwoBlocks, kTwoBlocks},
                    Case{"an older project keeps them", "4.05.009", true, kTwoBlocks, kTwoBlocks},
                    Case{"an older version while nothing loads", "4.05.009", false, kTwoBlocks, "abc"},
                    Case{"a layer description is never changed", "4.06.000", true, kDescription, kDescription},
                    Case{"a description without its end tag is", "4.06.000", true, "<PlugData><OVData>x</OVData>",
                         "<PlugData>"},
                    Case{"an unclosed block stays", "4.06.000", true, "a<OVData>x</OVData>b<OVData>rest",
                         "ab<OVData>rest"},
                    Case{"an end tag before the block does not close it", "4.06.000", true, "a</OVData>b<OVData>c",
                         "a</OVData>b<OVData>c"},
                    Case{"a block made by the join goes too", "4.06.000", true, "<OV<OVData>x</OVData>Data>y</OVData>z",
                         "z"},
                    Case{"nested blocks end at the first end tag", "4.06.000", true,
                         "<OVData><OVData>x</OVData>y</OVData>z", "y</OVData>z"}),
    [](const testing::TestParamInfo<Case>& info) { return orvtest::ParamName(info.param.what); });

}  // namespace
