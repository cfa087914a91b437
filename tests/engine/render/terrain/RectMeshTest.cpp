// Building a box mesh (side lists, layout, triangles, morph arrays), morphing
// it, and its point and distance queries, on every grid and through both
// vertex layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/terrain/mesh/GlbIndicesGrid.h"
#include "engine/render/terrain/mesh/RectMesh.h"
#include "tests/support/terrain/CpuGlbDevices.h"

using orvtest::CCpuGlbDevice;
using orvtest::CCpuGlbDevice24;
using orvtest::CCpuGlbDevice32;

namespace rect_mesh_test {
namespace {

constexpr double kSide = 1600.0;  // a box of 1.6 km

// The slope term 0.01 * x keeps x and -x from being exact mirrors, since the sine term alone only
// changes sign across x = 0.
double Height(double x, double z) { return 120.0 * std::sin(x / 300.0) * std::cos(z / 410.0) + 0.01 * x; }

// Grid t's vertices with heights (target) and the same points 7 m lower and
// differently shaped (source).
struct GridVertices {
  // Exponent 0 is the five-vertex grid, four corners and a centre; any other t gives (2^t + 1)
  // squared vertices row by row, so t = 3 gives 81. The order must match the numbering
  // GlbGridIndices(t) uses.
  explicit GridVertices(int t) {
    std::vector<std::pair<float, float>> uv;
    if (t == 0) {
      uv = {{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.5f}, {0.f, 1.f}, {1.f, 1.f}};
    } else {
      const int n = 1 << t;
      for (int r = 0; r <= n; ++r) {
        // n is a power of two, so c / n and r / n are exact floats. Find and the side tests can
        // therefore compare with ==.
        for (int c = 0; c <= n; ++c) uv.emplace_back(float(c) / n, float(r) / n);
      }
    }
    for (auto [u, v] : uv) {
      // Positions are centred on the box: u = 0 gives x = -800 and u = 1 gives x = 800.
      const float x = static_cast<float>((u - 0.5) * kSide), z = static_cast<float>((v - 0.5) * kSide);
      target.push_back({x, static_cast<float>(Height(x, z)), z, kGlbVertexColour, u, v, u / 2, v / 2});
      GlbFullVertex s = target.back();
      // Only y differs between source and target, so a morph moves vertices vertically. At the
      // centre the target height is 0 and the source height is 0.5 * Height(100, 0) - 7, about
      // 13.1.
      s.y = static_cast<float>(0.5 * Height(x + 100, z) - 7.0);
      source.push_back(s);
    }
    indices.assign(GlbGridIndices(t), GlbGridIndices(t) + 3 * GlbGridTriangles(t));
    triangles = GlbGridTriangles(t);
  }
  // Returns the input index of the vertex with exactly this texture position, or -1. Each grid
  // position occurs once, so (u, v) works as a key after the mesh has reordered its vertices.
  int Find(float u, float v) const {
    for (size_t i = 0; i < target.size(); ++i) {
      if (target[i].u == u && target[i].v == v) return static_cast<int>(i);
    }
    return -1;
  }
  std::vector<GlbFullVertex> target, source;
  std::vector<unsigned short> indices;
  int triangles = 0;
};

std::unique_ptr<CCpuGlbDevice> MakeDevice(int size) {
  if (size == 24) return std::make_unique<CCpuGlbDevice24>();
  return std::make_unique<CCpuGlbDevice32>();
}

int Build(CRectMesh& mesh, GridVertices& g) {
  return mesh.SetData(g.target.data(), g.source.data(), static_cast<int>(g.target.size()), g.indices.data(),
                      g.triangles);
}

// Parameters are the grid exponent and the device's vertex size in bytes. The mesh reaches its
// device through the static m_Device, so SetUp must set it before Build, and TearDown clears it
// before the fixture's own device is destroyed.
class RectMeshGrid : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  void SetUp() override {
    t = std::get<0>(GetParam());
    device = MakeDevice(std::get<1>(GetParam()));
    CRectMesh::m_Device = device.get();
    grid = std::make_unique<GridVertices>(t);
    // A fatal failure here makes gtest skip the test body, so no test runs on a mesh that was not
    // built.
    ASSERT_EQ(Build(mesh, *grid), 0);
  }
  void TearDown() override { CRectMesh::m_Device = nullptr; }

  // The input vertex at the mesh's vertex i, found by its texture position.
  int Input(int i) const {
    const GlbSmallVertex& m = mesh.MorphTarget()[i];
    return grid->Find(m.u, m.v);
  }

  int t = 0;
  std::unique_ptr<CCpuGlbDevice> device;
  std::unique_ptr<GridVertices> grid;
  CRectMesh mesh;
};

TEST_P(RectMeshGrid, SideListsRunInIncreasingCoordinateWithTheirClosingCorners) {
  // A side has n segments and n + 1 entries; the five-vertex grid has one segment a side.
  const int n = t == 0 ? 1 : 1 << t;
  // The corner at each list's end (sides 0, 1) or start (sides 2, 3).
  const std::array<std::pair<float, float>, 4> closing = {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}};
  for (int s = 0; s < 4; ++s) {
    ASSERT_EQ(mesh.m_SideCount[s], n) << "side " << s;
    const CRectMesh::tSideEntry* e = mesh.Side(s);
    for (int j = 0; j < n; ++j) EXPECT_LT(e[j].coord, e[j + 1].coord) << "side " << s << " entry " << j;
    // Going round the box as sides 0, 1, 2, 3 runs against the coordinate on sides 2 and 3, so
    // their closing corner is entry 0. Each of the four corners closes exactly one side.
    const int at = (s < 2) ? n : 0;
    const GlbSmallVertex& c = mesh.MorphTarget()[e[at].vertex];
    EXPECT_EQ(c.u, closing[s].first) << "side " << s;
    EXPECT_EQ(c.v, closing[s].second) << "side " << s;
    for (int j = 0; j <= n; ++j) {
      const GlbSmallVertex& v = mesh.MorphTarget()[e[j].vertex];
      // Odd sides run along v and even sides along u.
      EXPECT_EQ(e[j].coord, (s & 1) ? v.v : v.u);
      const bool onSide = s == 0 ? v.v == 0 : s == 1 ? v.u == 1 : s == 2 ? v.v == 1 : v.u == 0;
      EXPECT_TRUE(onSide) << "side " << s << " entry " << j;
    }
  }
}

// The expected order is plain interior vertices, then apexes from m_FirstApex, then side vertices
// from m_InnerVertices. For t = 3, 7 * 7 = 49 of the 81 vertices are interior, so the side
// vertices are 49 to 80.
TEST_P(RectMeshGrid, SideVerticesFormTheTailAndApexesComeJustBefore) {
  const int count = static_cast<int>(grid->target.size());
  ASSERT_EQ(mesh.m_VertexCount, count);
  std::set<int> apexes;
  for (int s = 0; s < 4; ++s) {
    // An apex belongs to the segment from entry j to j + 1, so the loop stops before the last
    // entry, which starts no segment.
    for (int j = 0; j < mesh.m_SideCount[s]; ++j) apexes.insert(mesh.Side(s)[j].apex);
  }
  for (int i = 0; i < count; ++i) {
    const GlbSmallVertex& v = mesh.MorphTarget()[i];
    const bool side = v.u <= 0 || v.u >= 1 || v.v <= 0 || v.v >= 1;
    EXPECT_EQ(side, i >= mesh.m_InnerVertices) << "vertex " << i;
    if (i < mesh.m_InnerVertices) {
      EXPECT_EQ(apexes.count(i) == 1, i >= mesh.m_FirstApex) << "vertex " << i;
    }
  }
  EXPECT_LE(mesh.m_FirstApex, mesh.m_InnerVertices);
}

// Mesh triangles are mapped back to input numbering and compared as sorted triples. Sorting drops
// the winding, which is why that is checked separately by the sign of the area; the multiset keeps
// repeats, so a triangle written twice shows up.
TEST_P(RectMeshGrid, EveryInputTriangleAppearsOnceWithTheCommonWinding) {
  std::multiset<std::array<int, 3>> in, out;
  for (int i = 0; i < grid->triangles; ++i) {
    std::array<int, 3> tri = {grid->indices[3 * i], grid->indices[3 * i + 1], grid->indices[3 * i + 2]};
    std::sort(tri.begin(), tri.end());
    in.insert(tri);
  }
  const int total = mesh.m_InnerTriangles + mesh.m_SideTriangleCount;
  ASSERT_EQ(total, grid->triangles);
  for (int i = 0; i < total; ++i) {
    const unsigned short* tri = mesh.Indices() + 3 * i;
    const GlbSmallVertex* v = mesh.MorphTarget();
    const GlbSmallVertex &a = v[tri[0]], &b = v[tri[1]], &c = v[tri[2]];
    // Reversed input winding: negative in (u, v).
    EXPECT_LT((b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u), 0) << "triangle " << i;
    std::array<int, 3> key = {Input(tri[0]), Input(tri[1]), Input(tri[2])};
    std::sort(key.begin(), key.end());
    out.insert(key);
  }
  EXPECT_EQ(in, out);
  // Inner and side triangles share one index array, the side ones directly after the inner ones.
  EXPECT_EQ(mesh.SideTriangles(), mesh.Indices() + 3 * mesh.m_InnerTriangles);
}

TEST_P(RectMeshGrid, MorphArraysAndBufferCarryTheInputVertices) {
  for (int i = 0; i < mesh.m_VertexCount; ++i) {
    const int k = Input(i);
    ASSERT_GE(k, 0);
    const GlbFullVertex &s = grid->source[k], &tv = grid->target[k];
    const GlbSmallVertex &ms = mesh.MorphSource()[i], &mt = mesh.MorphTarget()[i];
    EXPECT_EQ(std::make_tuple(ms.x, ms.y, ms.z, ms.u, ms.v), std::make_tuple(s.x, s.y, s.z, s.u, s.v));
    EXPECT_EQ(std::make_tuple(mt.x, mt.y, mt.z, mt.u, mt.v), std::make_tuple(tv.x, tv.y, tv.z, tv.u, tv.v));
    // Right after building, the drawable buffer holds the target positions, not the source ones.
    const float* p = mesh.VertexPosition(i);
    EXPECT_EQ(std::make_tuple(p[0], p[1], p[2]), std::make_tuple(tv.x, tv.y, tv.z));
    EXPECT_EQ(mesh.VertexUV(i)[0], tv.u);
    EXPECT_EQ(mesh.VertexUV(i)[1], tv.v);
  }
  EXPECT_EQ(mesh.m_VertexSize, device->GetVertexSize());
  EXPECT_EQ(device->setDataCalls, mesh.m_VertexCount);
}

// Every vertex gets the blend when the value changed; with the same value
// only the side vertices, which stitching moved, are written again.
TEST_P(RectMeshGrid, MorphWritesEveryVertexOnAChangeAndTheSideVerticesEachTime) {
  // A value unlike any blend used here makes the next Morph see a change and write all vertices,
  // whatever SetData left in m_AppliedMorph.
  mesh.m_AppliedMorph = 123.456f;
  mesh.m_Morph = 0.37f;
  mesh.Morph(0);
  for (int i = 0; i < mesh.m_VertexCount; ++i) {
    const GlbSmallVertex &s = mesh.MorphSource()[i], &e = mesh.MorphTarget()[i];
    const float* p = mesh.VertexPosition(i);
    // Exact equality holds only while the device blends in this form, s + (e - s) * m, in float;
    // an algebraically equal form could round differently.
    EXPECT_EQ(p[0], s.x + (e.x - s.x) * 0.37f);
    EXPECT_EQ(p[1], s.y + (e.y - s.y) * 0.37f);
    EXPECT_EQ(p[2], s.z + (e.z - s.z) * 0.37f);
  }
  EXPECT_EQ(mesh.m_AppliedMorph, 0.37f);
  const long calls = device->morphCalls;
  // The last vertex is a side vertex and vertex 0 an interior one on every grid, the five-vertex
  // one included. Spoiling both shows which the second Morph rewrites.
  const int side = mesh.m_VertexCount - 1;
  const float sideY = mesh.VertexPosition(side)[1];
  mesh.VertexPosition(0)[1] = -1234.5f;
  mesh.VertexPosition(side)[1] = -1234.5f;
  mesh.Morph(0);
  // For t = 5 that is 1089 - 961 = 128 calls.
  EXPECT_EQ(device->morphCalls, calls + (mesh.m_VertexCount - mesh.m_InnerVertices));
  EXPECT_EQ(mesh.VertexPosition(0)[1], -1234.5f);
  EXPECT_EQ(mesh.VertexPosition(side)[1], sideY);
}

// Brute force over the input triangles in double precision: the point at
// (u, v) of the first triangle containing it, from the given positions.
bool BruteForcePoint(const GridVertices& g, const std::vector<std::array<double, 3>>& pos, double u, double v,
                     std::array<double, 3>& out) {
  for (int i = 0; i < g.triangles; ++i) {
    const int a = g.indices[3 * i], b = g.indices[3 * i + 1], c = g.indices[3 * i + 2];
    const double ax = g.target[a].u, ay = g.target[a].v, bx = g.target[b].u, by = g.target[b].v;
    const double cx = g.target[c].u, cy = g.target[c].v;
    const double d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    const double t = ((bx - ax) * (v - ay) - (by - ay) * (u - ax)) / d;
    const double s = ((cy - ay) * (u - ax) - (cx - ax) * (v - ay)) / d;
    if (s < -1e-9 || t < -1e-9 || s + t > 1 + 1e-9) continue;
    for (int k = 0; k < 3; ++k) out[k] = pos[a][k] + (pos[b][k] - pos[a][k]) * s + (pos[c][k] - pos[a][k]) * t;
    return true;
  }
  return false;
}

TEST_P(RectMeshGrid, GetPointMatchesTheVerticesAndABruteForceSearch) {
  mesh.m_Morph = 0.5f;
  mesh.Morph(0);
  // Indexed as GetPoint's third argument: 0 the morphed positions in the buffer, 1 the source, 2
  // the target.
  std::vector<std::array<double, 3>> kind[3];
  for (const GlbFullVertex& tv : grid->target) kind[2].push_back({tv.x, tv.y, tv.z});
  for (const GlbFullVertex& s : grid->source) kind[1].push_back({s.x, s.y, s.z});
  for (size_t i = 0; i < grid->target.size(); ++i) {
    std::array<double, 3> m;
    for (int k = 0; k < 3; ++k) m[k] = static_cast<float>(kind[1][i][k] + (kind[2][i][k] - kind[1][i][k]) * 0.5f);
    kind[0].push_back(m);
  }
  for (int k = 0; k <= 2; ++k) {
    for (size_t i = 0; i < grid->target.size(); ++i) {
      const float* p = mesh.GetPoint(grid->target[i].u, grid->target[i].v, k);
      ASSERT_NE(p, nullptr) << "kind " << k << " vertex " << i;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], kind[k][i][c], 1e-3) << "kind " << k << " vertex " << i;
    }
  }
  // Seeding from t gives each grid its own positions, the same on every run.
  std::mt19937 rng(t * 31 + 5);
  std::uniform_real_distribution<double> any(0.0, 1.0);
  for (int trial = 0; trial < 200; ++trial) {
    const float u = static_cast<float>(any(rng)), v = static_cast<float>(any(rng));
    const int k = trial % 3;
    std::array<double, 3> want;
    ASSERT_TRUE(BruteForcePoint(*grid, kind[k], u, v, want));
    const float* p = mesh.GetPoint(u, v, k);
    ASSERT_NE(p, nullptr) << u << ", " << v;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], want[c], 2e-3) << "kind " << k << " at " << u << ", " << v;
  }
  for (auto [u, v] : {std::pair{-0.01f, 0.5f}, {1.01f, 0.5f}, {0.5f, -0.01f}, {0.5f, 1.5f}}) {
    EXPECT_EQ(mesh.GetPoint(u, v, 0), nullptr) << u << ", " << v;
  }
  // Kind 3 names no position set, so even a point inside the mesh gives null.
  EXPECT_EQ(mesh.GetPoint(0.5f, 0.5f, 3), nullptr);
}

// GetPoints gives, bit for bit, what GetPoint gives at each position: at
// the vertices and the middles of the grid's edges (where two or more
// triangles contain the position and the first must win), at random
// positions, just outside the mesh and at positions that are not numbers.
TEST_P(RectMeshGrid, GetPointsGivesWhatGetPointGivesAtEachPosition) {
  mesh.m_Morph = 0.5f;
  mesh.Morph(0);
  std::vector<float> uv;
  // Stepping by half a cell puts even i and j on vertices and odd ones on middles; t = 3 gives 17
  // * 17 = 289 positions. The five-vertex grid is stepped as if t were 1, which includes its
  // centre.
  const int n = 1 << std::max(t, 1);
  for (int j = 0; j <= 2 * n; ++j)
    for (int i = 0; i <= 2 * n; ++i) uv.insert(uv.end(), {static_cast<float>(i) / (2 * n), static_cast<float>(j) / (2 * n)});
  std::mt19937 rng(t * 7 + 3);
  std::uniform_real_distribution<float> any(-0.05f, 1.05f);
  for (int k = 0; k < 300; ++k) uv.insert(uv.end(), {any(rng), any(rng)});
  uv.insert(uv.end(), {-1e-7f, 0.5f, 1.0000001f, 0.5f, 0.5f, std::nanf(""), std::nanf(""), 0.25f, 1e30f, -1e30f});
  const int count = static_cast<int>(uv.size() / 2);
  for (int kind = -1; kind <= 3; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    std::vector<float> xyz(3 * static_cast<size_t>(count), -7.0f);
    // A plain bool array, because std::vector<bool> packs its elements and cannot hand out a bool
    // pointer.
    std::unique_ptr<bool[]> found(new bool[count]);
    mesh.GetPoints(uv.data(), count, kind, xyz.data(), found.get());
    int hits = 0;
    for (int i = 0; i < count; ++i) {
      const float* p = mesh.GetPoint(uv[2 * i], uv[2 * i + 1], kind);
      ASSERT_EQ(found[i], p != nullptr) << uv[2 * i] << ", " << uv[2 * i + 1];
      if (!p) continue;
      ++hits;
      for (int c = 0; c < 3; ++c) EXPECT_EQ(xyz[3 * i + c], p[c]) << uv[2 * i] << ", " << uv[2 * i + 1];
    }
    // Keeps the comparison from passing with nothing found: kinds -1 to 2 must find points, and
    // kind 3 must find none.
    EXPECT_EQ(hits > 0, kind <= 2);
  }
}

// Vertex positions are relative to m_Centre while the query is in world coordinates. The sums are
// done in double because a float near 250000 only resolves 1/64 m.
TEST_P(RectMeshGrid, GetFrontClipIsTheNearestVertexDistance) {
  mesh.m_Centre[0] = 250000.0;
  mesh.m_Centre[1] = 310.5;
  mesh.m_Centre[2] = -98000.0;
  std::mt19937 rng(t + 11);
  std::uniform_real_distribution<double> around(-3000.0, 3000.0);
  for (int trial = 0; trial < 50; ++trial) {
    const double x = mesh.m_Centre[0] + around(rng), y = around(rng), z = mesh.m_Centre[2] + around(rng);
    double best = 3.4028234663852886e38;
    for (int i = 0; i < mesh.m_VertexCount; ++i) {
      const float* p = mesh.VertexPosition(i);
      best = std::min(best, std::hypot(p[0] + mesh.m_Centre[0] - x, p[1] + mesh.m_Centre[1] - y,
                                       p[2] + mesh.m_Centre[2] - z));
    }
    // The tolerance is relative: 2 mm at a distance of 2 km.
    EXPECT_NEAR(mesh.GetFrontClip(x, y, z), best, 1e-6 * best);
  }
}

// Range(0, 6) excludes 6, so exponents 0 to 5 with two layouts give 12 instances, named like
// Exponent3Vertex24Bytes. gtest allows only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(EveryGridBothLayouts, RectMeshGrid,
                         ::testing::Combine(::testing::Range(0, 6), ::testing::Values(24, 32)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return "Exponent" + std::to_string(std::get<0>(info.param)) + "Vertex" +
                                  std::to_string(std::get<1>(info.param)) + "Bytes";
                         });

// Each of the four triangles has one box side as its base, so none is an inner triangle, and the
// centre, the only interior vertex, is the apex of all four.
TEST(RectMesh, FiveVertexMeshHasFourSideTrianglesAroundTheCentre) {
  CCpuGlbDevice24 device;
  CRectMesh::m_Device = &device;
  GridVertices g(0);
  CRectMesh mesh;
  ASSERT_EQ(Build(mesh, g), 0);
  EXPECT_EQ(mesh.m_InnerTriangles, 0);
  EXPECT_EQ(mesh.m_SideTriangleCount, 4);
  EXPECT_EQ(mesh.m_InnerVertices, 1);
  EXPECT_EQ(mesh.m_FirstApex, 0);
  for (int s = 0; s < 4; ++s) {
    ASSERT_EQ(mesh.m_SideCount[s], 1);
    const GlbSmallVertex& apex = mesh.MorphTarget()[mesh.Side(s)[0].apex];
    EXPECT_EQ(std::make_pair(apex.u, apex.v), std::make_pair(0.5f, 0.5f)) << "side " << s;
  }
  CRectMesh::m_Device = nullptr;
}

// Four interior triangles: the second shares the first's edge (0.4,0.4) to
// (0.6,0.4) but through its own vertices, 10 m higher; the third and fourth
// are degenerate (no area).
TEST(RectMesh, GetPointTakesTheFirstTriangleOnASharedEdgeAndSkipsDegenerateOnes) {
  CCpuGlbDevice32 device;
  CRectMesh::m_Device = &device;
  auto vx = [](float u, float v, float y) {
    return GlbFullVertex{u * 100, y, v * 100, kGlbVertexColour, u, v, u, v};
  };
  std::vector<GlbFullVertex> target = {vx(0.4f, 0.4f, 0), vx(0.6f, 0.4f, 0), vx(0.5f, 0.2f, 0),
                                       vx(0.4f, 0.4f, 10), vx(0.6f, 0.4f, 10), vx(0.5f, 0.6f, 10),
                                       vx(0.7f, 0.7f, 0), vx(0.8f, 0.8f, 0), vx(0.9f, 0.9f, 0)};
  std::vector<unsigned short> idx = {0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 6, 8};
  CRectMesh mesh;
  // Source and target are the same array, so the morph value has no effect. No vertex has u or v
  // at 0 or 1, so all four triangles count as inner.
  ASSERT_EQ(mesh.SetData(target.data(), target.data(), 9, idx.data(), 4), 0);
  EXPECT_EQ(mesh.m_InnerTriangles, 4);
  // This point lies on the edge of both triangles; height 0 means the first one answered, 10 would
  // mean the second.
  const float* p = mesh.GetPoint(0.5f, 0.4f, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(p[1], 0.0f, 1e-5);
  p = mesh.GetPoint(0.5f, 0.5f, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(p[1], 10.0f, 1e-5);
  // (0.8, 0.8) is exactly vertex 7, which only the zero-area third triangle uses, so no triangle
  // can answer.
  EXPECT_EQ(mesh.GetPoint(0.8f, 0.8f, 2), nullptr);
  CRectMesh::m_Device = nullptr;
}

TEST(RectMesh, WithoutADeviceOrWithTooManyVerticesTheMeshStaysEmpty) {
  GridVertices g(2);
  CRectMesh mesh;
  CRectMesh::m_Device = nullptr;
  EXPECT_EQ(Build(mesh, g), -1);
  EXPECT_EQ(mesh.m_VertexCount, 0);
  EXPECT_EQ(mesh.GetPoint(0.5f, 0.5f, 0), nullptr);
  // An empty mesh reports the largest float as its distance, so it never wins a minimum against a
  // real one.
  EXPECT_EQ(mesh.GetFrontClip(0, 0, 0), 3.4028234663852886e38);
  CCpuGlbDevice24 device;
  CRectMesh::m_Device = &device;
  // 70000 vertices are more than an unsigned short index can address. The arrays hold only 25, so
  // the count must be refused before any vertex is read.
  EXPECT_EQ(mesh.SetData(g.target.data(), g.source.data(), 70000, g.indices.data(), g.triangles), -1);
  EXPECT_EQ(mesh.m_VertexCount, 0);
  CRectMesh::m_Device = nullptr;
}

// A mesh built through the 24-byte device keeps reading its buffer with 24
// bytes a vertex after the 32-byte device replaced (and deleted) it.
TEST(RectMesh, QueriesAfterADeviceChangeReadTheBufferAsItWasBuilt) {
  auto old = std::make_unique<CCpuGlbDevice24>();
  CRectMesh::m_Device = old.get();
  GridVertices g(5);
  CRectMesh mesh;
  ASSERT_EQ(Build(mesh, g), 0);
  mesh.m_Morph = 1.0f;
  // Differs from m_Morph, so the later Morph(0) has a change to apply to all vertices.
  mesh.m_AppliedMorph = 0.0f;
  // m_Device still points at the deleted device until it is set below, so no mesh call may come in
  // between.
  old.reset();
  CCpuGlbDevice32 replacement;
  CRectMesh::m_Device = &replacement;
  for (const GlbFullVertex& v : g.target) {
    // Vertex 1 starts at byte 24 of this buffer; stepping by the new device's 32 bytes would read
    // the wrong positions from there on.
    const float* p = mesh.GetPoint(v.u, v.v, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p[1], v.y, 1e-3);
  }
  const GlbFullVertex& last = g.target.back();
  EXPECT_NEAR(mesh.GetFrontClip(last.x, last.y, last.z), 0.0, 1e-3);
  mesh.Morph(0);
  // Morph must not pass the 24-byte buffer to the 32-byte device; the positions checked next must
  // still be the target's.
  EXPECT_EQ(replacement.morphCalls, 0);
  for (int i = 0; i < mesh.m_VertexCount; ++i) EXPECT_NEAR(mesh.VertexPosition(i)[1], mesh.MorphTarget()[i].y, 1e-3);
  CRectMesh::m_Device = nullptr;
}

}  // namespace
}  // namespace rect_mesh_test
