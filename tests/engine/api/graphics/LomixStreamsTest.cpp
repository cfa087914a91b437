// Model streams prepared through the engine interface: an OpenFlight
// model's files listed into the stream lists, a stream prepared from a
// path, a package unpacked into a folder; files that cannot be read and
// unknown kinds answer 20039 with the lists cleared.
#include "engine/api/graphics/LomixStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/streaming/mpt/StreamPrepare.h"
#include "tests/support/NameList.h"
#include "tests/support/TempDir.h"
#include "tools/models/fltwrite/FltWriter.h"
#include "tools/models/package/PackageWriter.h"

namespace {

constexpr int kStreamFailed = 20039;
constexpr int kPackage = static_cast<int>(0x80000000u);


TEST(LomixStreamsTest, AnOpenFlightModelListsItselfAndItsTextures) {
  ResetLomixGlobals();
  orvtest::TempDir dir;
  tFltScene scene;
  scene.textures = {{"brick.rgb", 0}, {"roof.rgb", 1}};
  const std::vector<uint32_t> quad = {FltAddVertex(&scene, 0, 0, 0), FltAddVertex(&scene, 1, 0, 0),
                                      FltAddVertex(&scene, 1, 1, 0), FltAddVertex(&scene, 0, 1, 0)};
  scene.items = {FltFace(quad, 0), FltFace(quad, 1)};
  ASSERT_TRUE(WriteFltFile(dir.file("house.flt"), scene));
  std::string path = dir.file("house.flt"), target = "house";
  ASSERT_EQ(LomixPrepareStream(2, path.data(), target.data(), nullptr), 0) << GetLomixD3DError();
  tPrepareStreamParam* lists = GetPrepareStreamParam();
  EXPECT_EQ(orvtest::SplitNameList(lists->pNameList, *lists->pNameListOff),
            (std::vector<std::string>{"house.flt", "brick.rgb", "roof.rgb"}));
  EXPECT_EQ(orvtest::SplitNameList(lists->pNameListAbs, *lists->pNameListOffAbs),
            (std::vector<std::string>{dir.file("house.flt"), dir.file("brick.rgb"), dir.file("roof.rgb")}));

  // A second preparation starts from empty lists: a file that cannot be
  // read leaves them empty.
  std::string missing = dir.file("missing.flt");
  EXPECT_EQ(LomixPrepareStream(2, missing.data(), target.data(), nullptr), kStreamFailed);
  EXPECT_EQ(*lists->pNameListOff, 0);
  EXPECT_EQ(*lists->pNameListOffAbs, 0);
  EXPECT_EQ(LomixPrepareStream(2, nullptr, target.data(), nullptr), kStreamFailed);
  EXPECT_EQ(LomixPrepareStream(3, path.data(), target.data(), nullptr), 0);
  EXPECT_EQ(*lists->pNameListOff, 0);
}

TEST(LomixStreamsTest, APackageIsUnpackedIntoTheTargetFolder) {
  orvtest::TempDir dir;
  const std::vector<unsigned char> model(200, 'x'), picture = {1, 2, 3, 4, 5};
  ASSERT_TRUE(WriteModelPackage(dir.file("pack.xpc"), {{"model.x", model, true}, {"sun.png", picture, false}}));
  std::string package = dir.file("pack.xpc"), folder = dir.path();
  ASSERT_EQ(LomixPrepareStream(kPackage, package.data(), folder.data(), nullptr), 0);
  EXPECT_EQ(orvtest::ReadFile(dir.file("model.x")), std::string(model.begin(), model.end()));
  EXPECT_EQ(orvtest::ReadFile(dir.file("sun.png")), std::string(picture.begin(), picture.end()));

  // Not a package, or no target: nothing unpacked.
  std::string text = dir.file("model.x");
  EXPECT_EQ(LomixPrepareStream(kPackage, text.data(), folder.data(), nullptr), kStreamFailed);
  EXPECT_EQ(LomixPrepareStream(kPackage, package.data(), nullptr, nullptr), kStreamFailed);
}

}  // namespace
