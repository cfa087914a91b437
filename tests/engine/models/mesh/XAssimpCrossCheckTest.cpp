// An independent check of the reader: assimp loads the files xwrite makes,
// and its triangles (positions and texture coordinates) agree with ours. Its
// DirectX importer flips v on import (1 - v) as ours does, so both are
// compared as stored.
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/models/readers/x/XParser.h"
#include "tests/support/ParamName.h"
#include "tests/support/TempDir.h"
#include "tools/models/xwrite/XWriter.h"

namespace {

// The model as the set of its distinct corners (x, y, z, u, v), rounded to
// 1e-5 (assimp keeps single precision, and may cut a quad along the other
// diagonal, so corners, not triangles, are compared), and its triangle
// count. assimp hands the model over right-handed: its z is negated back.
using tCorner = std::array<long, 5>;
struct tModel {
  std::set<tCorner> corners;
  size_t triangles = 0;
  bool operator==(const tModel& o) const { return corners == o.corners && triangles == o.triangles; }
};

tCorner Corner(double x, double y, double z, double u, double v) {
  auto q = [](double d) { return std::lround(d * 1e5); };
  return {q(x), q(y), q(z), q(u), q(v)};
}

tModel Ours(const CXParser& p) {
  tModel out;
  out.triangles = size_t(p.m_nIndices / 3);
  for (int i = 0; i < p.m_nIndices; ++i) {
    const int v = p.m_Indices[i];
    out.corners.insert(Corner(p.m_Vertices[3 * v], p.m_Vertices[3 * v + 1], p.m_Vertices[3 * v + 2],
                              p.m_Uvs[2 * v], p.m_Uvs[2 * v + 1]));
  }
  return out;
}

tModel Theirs(const aiScene* s) {
  tModel out;
  for (unsigned m = 0; m < s->mNumMeshes; ++m) {
    const aiMesh* mesh = s->mMeshes[m];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      if (face.mNumIndices == 3) ++out.triangles;
      for (unsigned c = 0; c < face.mNumIndices; ++c) {
        const unsigned v = face.mIndices[c];
        const aiVector3D& p = mesh->mVertices[v];
        const aiVector3D uv = mesh->HasTextureCoords(0) ? mesh->mTextureCoords[0][v] : aiVector3D();
        out.corners.insert(Corner(p.x, p.y, -p.z, uv.x, uv.y));
      }
    }
  }
  return out;
}

struct tCase {
  const char* what;
  tXScene scene;
};

tXScene Pentagon(int bits) {
  tXScene s;
  s.floatBits = bits;
  for (int i = 0; i < 5; ++i) {
    const double a = i * 2 * M_PI / 5;
    s.vertices.push_back({std::cos(a), 0.5, std::sin(a)});
    s.uvs.push_back({0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a)});
  }
  s.faces = {{0, 1, 2, 3, 4}};
  s.faceMaterials = {0};
  tXListEntry green;
  green.material.rgba[1] = 1;
  s.materialList = {green};
  return s;
}

std::vector<tCase> Cases() {
  std::vector<tCase> cases = {{"cube single floats", CubeScene(32)},
                              {"cube double floats", CubeScene(64)},
                              {"pentagon fan", Pentagon(32)},
                              {"pentagon double floats", Pentagon(64)}};
  tXScene unknown = CubeScene(32);
  unknown.unknownObjects = true;
  cases.push_back({"cube among unknown objects", unknown});
  tXScene named = CubeScene(32);
  tXMaterial brick;
  brick.name = "Brick";
  named.topMaterials = {brick};
  named.materialList[1].reference = true;
  named.materialList[1].ref = "Brick";
  cases.push_back({"cube with a named material", named});
  return cases;
}

class XAssimpCrossCheck : public ::testing::TestWithParam<tCase> {};

TEST_P(XAssimpCrossCheck, TrianglesAgree) {
  orvtest::TempDir dir;
  ASSERT_TRUE(WriteXFile(dir.file("model.x"), GetParam().scene));
  CXParser ours(dir.path().c_str(), "model.x", nullptr);
  ASSERT_EQ(ours.LoadPath(1), 0);
  const aiScene* theirs =
      aiImportFile(dir.file("model.x").c_str(), aiProcess_JoinIdenticalVertices | aiProcess_Triangulate);
  ASSERT_NE(theirs, nullptr) << aiGetErrorString();
  const tModel a = Ours(ours), b = Theirs(theirs);
  aiReleaseImport(theirs);
  EXPECT_EQ(a.triangles, b.triangles);
  EXPECT_EQ(a.corners, b.corners);
}

INSTANTIATE_TEST_SUITE_P(XWriteFiles, XAssimpCrossCheck, ::testing::ValuesIn(Cases()), orvtest::NameFromWhat());

}  // namespace
