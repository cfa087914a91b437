// The reader over OpenFlight files from an independent writer (osgconv,
// made by tools/models/make-osg-flt.sh from scenes this project wrote):
// vertex and triangle counts of the source scenes, texture names, the
// nearest level of detail and the transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/readers/flt/FLTParser.h"
#include "tests/support/ParamName.h"

namespace {

struct tOsgFile {
  const char* what;
  const char* file;
  int triangles;        // the source scene's, by the reader's fan rule
  const char* texture;  // the texture's file name, or "" for none
};

class FLTOsgFiles : public ::testing::TestWithParam<tOsgFile> {};

TEST_P(FLTOsgFiles, LoadWithTheSourceScenesTrianglesAndTextures) {
  ResetLomixGlobals();
  CFLTParser p(ORV_FLT_DATA, GetParam().file, nullptr);
  ASSERT_EQ(p.LoadPath(1), 0) << p.LoadError();
  EXPECT_EQ(p.m_nIndices, 3 * GetParam().triangles);
  EXPECT_EQ(p.CheckData(), 1);
  bool found = *GetParam().texture == 0;
  for (int m = 0; m < p.m_nMaterials; ++m) {
    const char* name = p.m_Materials[size_t(m)].textureName;
    if (name && std::string(name).find(GetParam().texture) != std::string::npos) found = true;
  }
  EXPECT_TRUE(found) << GetParam().texture;
}

INSTANTIATE_TEST_SUITE_P(
    Osgconv, FLTOsgFiles,
    ::testing::Values(tOsgFile{"textured box", "box.flt", 12, "brick.ppm"},
                      tOsgFile{"level of detail pair keeps the near quad", "lod.flt", 2, ""},
                      tOsgFile{"transformed quad", "transform.flt", 2, ""}),
    orvtest::NameFromWhat());

// The vertices the reader used: those named by its triangles.
std::vector<std::vector<double>> UsedVertices(const CFLTParser& p) {
  std::vector<uint16_t> used(p.m_Indices.begin(), p.m_Indices.end());
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  std::vector<std::vector<double>> out;
  for (uint16_t k : used) out.push_back({p.m_Vertices[3 * k], p.m_Vertices[3 * k + 1], p.m_Vertices[3 * k + 2]});
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FLTOsgFile, BoxHasTheSourceVerticesAndTheTransformMovesTheQuad) {
  CFLTParser box(ORV_FLT_DATA, "box.flt", nullptr);
  ASSERT_EQ(box.LoadPath(1), 0) << box.LoadError();
  EXPECT_EQ(UsedVertices(box).size(), 24u);

  CFLTParser lod(ORV_FLT_DATA, "lod.flt", nullptr);
  ASSERT_EQ(lod.LoadPath(1), 0) << lod.LoadError();
  // The near quad (0 .. 4 in x and the file's y, the engine's z).
  EXPECT_EQ(UsedVertices(lod), (std::vector<std::vector<double>>{{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {4, 0, 4}}));

  CFLTParser moved(ORV_FLT_DATA, "transform.flt", nullptr);
  ASSERT_EQ(moved.LoadPath(1), 0) << moved.LoadError();
  // (x, y, z) + (10, 20, 30) in the file is (x + 10, z + 30, y + 20) here.
  EXPECT_EQ(UsedVertices(moved),
            (std::vector<std::vector<double>>{{10, 30, 20}, {10, 30, 21}, {11, 30, 20}, {11, 30, 21}}));
}

}  // namespace
