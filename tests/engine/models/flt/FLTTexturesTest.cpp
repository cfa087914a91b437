// The texture lister of OpenFlight files: names and full paths by the form
// of the texture name, visibility by level of detail, and lists that are
// never written past.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/readers/flt/FLTParser.h"
#include "tests/support/NameList.h"
#include "tests/support/TempDir.h"
#include "tools/models/fltwrite/FltWriter.h"

namespace {

// Scenes are written to a temporary folder and handed to CreateFLTFileList, which fills one buffer
// with names and another with full paths. List sizes and clears both buffers before each call, and
// SplitNameList then cuts the used bytes into entries, where an entry in one list belongs to the
// entry at the same place in the other. The call returns 0 or a Lomix error code, with the reason
// in the global error text that SetUp resets.
std::vector<uint32_t> Quad(tFltScene* s) {
  return {FltAddVertex(s, 0, 0, 0), FltAddVertex(s, 1, 0, 0), FltAddVertex(s, 1, 1, 0), FltAddVertex(s, 0, 1, 0)};
}

class FLTFileListTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLomixGlobals(); }

  // The names list can be made smaller on its own, while the paths list keeps its full size.
  int List(const tFltScene& s, size_t namesSize = kFltListSize) {
    EXPECT_TRUE(WriteFltFile(dir.file("model.flt"), s));
    names.assign(namesSize, 0);
    paths.assign(kFltListSize, 0);
    namesUsed = pathsUsed = 0;
    // The last two arguments are the true sizes of the buffers, so a write past either leaves its
    // allocation.
    return CreateFLTFileList(dir.file("model.flt").c_str(), nullptr, names.data(), &namesUsed, paths.data(),
                             &pathsUsed, names.size(), paths.size());
  }

  orvtest::TempDir dir;
  std::vector<char> names, paths;
  int namesUsed = 0, pathsUsed = 0;
};

TEST_F(FLTFileListTest, ListsTheFileAndEachVisibleTextureOnceByTheFormOfItsName) {
  tFltScene s;
  // The form decides the name listed: ../maps/brick.rgb gives brick.rgb, maps/brick.rgb gains a
  // leading dot and backslash, ./tex/roof.rgb stays and ./plain.rgb loses its dot. The paths drop
  // ./ but keep ../.
  s.textures = {{"../maps/brick.rgb", 0}, {"maps/brick.rgb", 1}, {"./tex/roof.rgb", 2}, {"./plain.rgb", 3},
                {"unused.rgb", 4},        {"far.rgb", 5}};
  const auto q = Quad(&s);
  // Texture 0 is used twice and listed once, and 4 has no face. The levels of detail have no push,
  // so each governs the faces after it, and 5 is left out because its range ends at 500.
  s.items = {FltFace(q, 0),  FltFace(q, 1),  FltFace(q, 0), FltFace(q, 2), FltFace(q, 3),
             FltLod(0, -1),  // switch-in 0 counts as visible for the lister
             FltFace(q, 3),  FltLod(2000, 500), FltFace(q, 5)};
  ASSERT_EQ(List(s), 0) << GetLomixD3DError();
  const std::string F = dir.path() + "/";
  EXPECT_EQ(orvtest::SplitNameList(names.data(), namesUsed),
            (std::vector<std::string>{"model.flt", "brick.rgb", ".\\maps/brick.rgb", "./tex/roof.rgb", "plain.rgb"}));
  EXPECT_EQ(orvtest::SplitNameList(paths.data(), pathsUsed),
            (std::vector<std::string>{F + "model.flt", F + "../maps/brick.rgb", F + "maps/brick.rgb",
                                      F + "tex/roof.rgb", F + "plain.rgb"}));
}

TEST_F(FLTFileListTest, RootedTextureNamesUseTheFileWhenItExists) {
  // This has to exist before List runs, because a rooted name whose file is missing falls back to
  // the scene's folder plus its last part, as ghost.rgb does.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("real.rgb"), std::string("x")));
  tFltScene s;
  s.textures = {{dir.file("real.rgb"), 0}, {"/nowhere/ghost.rgb", 1}};
  const auto q = Quad(&s);
  s.items = {FltFace(q, 0), FltFace(q, 1)};
  ASSERT_EQ(List(s), 0);
  const std::string F = dir.path() + "/";
  EXPECT_EQ(orvtest::SplitNameList(paths.data(), pathsUsed),
            (std::vector<std::string>{F + "model.flt", F + "real.rgb", F + "ghost.rgb"}));
  EXPECT_EQ(orvtest::SplitNameList(names.data(), namesUsed), (std::vector<std::string>{"model.flt", "real.rgb", "ghost.rgb"}));
}

TEST_F(FLTFileListTest, PathsWithoutSeparatorAndUnreadableFilesGiveTheStreamError) {
  int nu = 0, pu = 0;
  char n[64], p[64];
  EXPECT_EQ(CreateFLTFileList("model.flt", nullptr, n, &nu, p, &pu, sizeof n, sizeof p), LOMIX_ERR_PREPARE_FAILED);
  EXPECT_EQ(CreateFLTFileList(dir.file("absent.flt").c_str(), nullptr, n, &nu, p, &pu, sizeof n, sizeof p),
            LOMIX_ERR_PREPARE_FAILED);
  EXPECT_NE(GetLomixD3DError().find("wrong or corrupted"), std::string::npos);
  tFltScene s = FltBoxScene(1);
  s.fault = tFltFault::kZeroLength;
  EXPECT_EQ(List(s), LOMIX_ERR_PREPARE_FAILED);
}

TEST_F(FLTFileListTest, ANamesListOfTheInterfacesSizeIsNeverOverrun) {
  // 1,100 textures of 190-character names overflow 204,800 bytes; the
  // lists are exactly that size, so a write past them is caught.
  tFltScene s;
  const auto q = Quad(&s);
  for (int k = 0; k < 1100; ++k) {
    std::string name = std::to_string(k) + "_" + std::string(180, 'n') + ".rgb";
    s.textures.push_back({name, k});
    // All faces share one quad but have different patterns, so every texture counts as used and
    // none is skipped as a repeat.
    s.items.push_back(FltFace(q, int16_t(k)));
  }
  EXPECT_EQ(List(s), LOMIX_ERR_CANNOT_CREATE);
  // Even after the failure the used counts stay within the buffers.
  EXPECT_LE(size_t(namesUsed), kFltListSize);
  EXPECT_LE(size_t(pathsUsed), kFltListSize);
  EXPECT_NE(GetLomixD3DError().find("too long"), std::string::npos);
  // A list too small even for the file's own name.
  EXPECT_EQ(List(s, 4), LOMIX_ERR_CANNOT_CREATE);
  // The nine characters of model.flt do not fit in four bytes, and nothing is entered in part.
  EXPECT_EQ(namesUsed, 0);
}

}  // namespace
