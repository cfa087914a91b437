// The primitive record: what each constructor builds (closing vertices, arcs
// and full circles, ellipse ends, indexed sets and their edges), the index
// lists it refuses (nothing built, the caller's arrays untouched), the size
// of an empty primitive and the world object's default answers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math/Constants.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/objects/primitive/WorldObject.h"
#include "tests/support/ParamName.h"

namespace {

// What a constructor is given; the test keeps a copy to prove it unchanged.
struct tInput {
  // Three doubles a vertex, x, height and z, so size() / 3 is the vertex count the helpers pass
  // on.
  std::vector<double> vertices;
  std::vector<uint16_t> indices;
};

// One row of the table: fill loads the input, make constructs from it, and kind and vertices are
// compared with m_nKind and m_nVertices. The vertex count is the one after construction, so a
// closing vertex is included. check looks at the rest and is null where those two numbers are
// enough.
struct tCase {
  const char* what;
  std::function<void(tInput&)> fill;
  std::function<CPrimitive*(tInput&)> make;
  int kind;
  int vertices;
  std::function<void(CPrimitive&, tInput&)> check;
};

constexpr double kDeg = kPi / 180.0;

// The angles are in radians and the centre is the origin. An arc of n segments has n + 1 vertices,
// so 4 segments give 5; a count of 0 leaves the number of segments to the constructor. The caller
// owns the result.
CPrimitive* Arc(double start, double end, int segments, double rx = 10, double ry = 10) {
  const double centre[3] = {0, 0, 0};
  return new CPrimitive(centre, rx, ry, start, end, 0, segments);
}

// Vertex i relative to the primitive's position, in (x, z).
void Relative(const CPrimitive& p, int i, double* x, double* z) {
  *x = p.m_pVertices[3 * i] - p.m_dPosition[0];
  *z = p.m_pVertices[3 * i + 2] - p.m_dPosition[2];
}

// Shared by the rows whose index list is refused. A constructor has no return value, so the
// refusal shows first as members left null and a size without arrays; the same data then goes
// through InitIndexedVector to read the code itself.
void ExpectNothingBuilt(CPrimitive& p, tInput& in) {
  EXPECT_EQ(p.m_pVertices, nullptr);
  EXPECT_EQ(p.m_pGroundOffsets, nullptr);
  EXPECT_EQ(p.m_pTriangles, nullptr);
  EXPECT_EQ(p.m_pEdges, nullptr);
  EXPECT_EQ(p.GetSizeOf(), int(sizeof(CPrimitive)));
  // Asked again, the set is refused with the code.
  EXPECT_EQ(p.InitIndexedVector(int(in.vertices.size() / 3), in.vertices.data(), int(in.indices.size()),
                                in.indices.data(), 0, nullptr),
            LOMIX_ERR_TOO_FEW_VERTICES);
  // The second refusal must not leave a count behind either, as a count without an array would
  // send later loops through a null pointer.
  EXPECT_EQ(p.m_nVertices, 0);
}

// Fills the input with n points at steps of 0.1 radian around a circle of radius 10, all at height
// 5, replacing what it held. The cases that use it depend on the count and the indices, not on the
// shape.
void Vertices(tInput& in, int n) {
  in.vertices.resize(3 * size_t(n));
  for (int i = 0; i < n; ++i) {
    in.vertices[3 * i] = std::cos(i * 0.1) * 10;
    in.vertices[3 * i + 1] = 5;
    in.vertices[3 * i + 2] = std::sin(i * 0.1) * 10;
  }
}

// Passes no edge list, so a set that is accepted derives its edges from the triangles.
CPrimitive* Indexed(tInput& in) {
  return new CPrimitive(int(in.vertices.size() / 3), in.vertices.data(), int(in.indices.size()), in.indices.data(),
                        0, nullptr);
}

// closed goes through unchanged: 0 is an open polyline, 1 a closed polygon and 2 a corridor.
CPrimitive* Polygon(tInput& in, int closed) { return new CPrimitive(int(in.vertices.size() / 3), in.vertices.data(), closed); }

const tCase kCases[] = {
    {"polygon repeating its first vertex gets no closing vertex",
     [](tInput& in) { in.vertices = {0, 0, 0, 4, 0, 0, 4, 0, 4, 0, 0, 0}; },
     [](tInput& in) { return Polygon(in, 1); }, kPrimVector, 4, nullptr},
    {"polygon ending elsewhere gets a closing vertex",
     [](tInput& in) { in.vertices = {0, 0, 0, 4, 0, 0, 4, 0, 4}; }, [](tInput& in) { return Polygon(in, 1); },
     kPrimVector, 4,
     [](CPrimitive& p, tInput&) {
       // Offset 9 is the fourth vertex, the one added; it must equal the first bit for bit.
       EXPECT_EQ(0, std::memcmp(p.m_pVertices + 9, p.m_pVertices, 3 * sizeof(double)));
       // (0 + 4 + 4) / 3 is 8 / 3; counting the closing vertex as well would give 8 / 4 = 2.
       EXPECT_DOUBLE_EQ(p.m_dPosition[0], 8.0 / 3);  // the mean of the given vertices only
     }},
    {"closed primitive of two vertices gets no closing vertex", [](tInput& in) { in.vertices = {0, 0, 0, 4, 0, 0}; },
     [](tInput& in) { return Polygon(in, 1); }, kPrimVector, 2, nullptr},
    {"open polyline keeps its vertices", [](tInput& in) { in.vertices = {0, 0, 0, 4, 0, 0, 4, 0, 4}; },
     [](tInput& in) { return Polygon(in, 0); }, kPrimVector, 3, nullptr},
    {"corridor zigzags between its sides",
     [](tInput& in) { in.vertices = {0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 0, 1, 1, 0, 1, 0, 0, 1}; },
     [](tInput& in) { return Polygon(in, 2); }, kPrimVector, 7,
     [](CPrimitive& p, tInput&) {
       // Six given vertices, three on each side, make two quads of two triangles each; the seventh
       // vertex is the closing one.
       ASSERT_EQ(p.m_nTriangles, 4);
       const std::vector<uint16_t> t(p.m_pTriangles, p.m_pTriangles + 12);
       // Vertices 0, 1, 2 run along z = 0 and 5, 4, 3 face them along z = 1. Each triangle shares
       // two indices with the one before it: 0 5 1, then 5 1 4, then 1 4 2, then 4 2 3.
       EXPECT_EQ(t, (std::vector<uint16_t>{0, 5, 1, 5, 1, 4, 1, 4, 2, 4, 2, 3}));
       // The closing vertex, index 6, belongs to no triangle.
       EXPECT_EQ(p.m_nMaxIndex, 5);
     }},
    {"arc from 350 to 10 degrees runs through 0", [](tInput&) {}, [](tInput&) { return Arc(350 * kDeg, 10 * kDeg, 4); },
     kPrimArc, 5,
     [](CPrimitive& p, tInput&) {
       // The span is 20 degrees, so four segments step by 5 and vertex 2 lies at 0 degrees, (10,
       // 0). Taking the long way back over 340 degrees would put it at 180, (-10, 0).
       double x, z;
       Relative(p, 2, &x, &z);
       EXPECT_NEAR(x, 10, 1e-12);
       EXPECT_NEAR(z, 0, 1e-12);
       Relative(p, 4, &x, &z);
       EXPECT_NEAR(std::atan2(z, x), 10 * kDeg, 1e-12);
     }},
    {"arc from 350 degrees four turns back to 10 degrees three turns on runs through 0", [](tInput&) {},
     [](tInput&) { return Arc(350 * kDeg - 8 * kPi, 10 * kDeg + 6 * kPi, 4); }, kPrimArc, 5,
     [](CPrimitive& p, tInput&) {
       // The angles are -1090 and 1090 degrees, 2180 apart. Six whole turns, 2160, drop out and
       // leave the same 20 degree arc as in the row above.
       double x, z;
       Relative(p, 2, &x, &z);
       EXPECT_NEAR(x, 10, 1e-9);
       EXPECT_NEAR(z, 0, 1e-9);
     }},
    {"arc whose angles lie 1e300 radians out is made at once", [](tInput&) {},
     [](tInput&) { return Arc(1e300, -1e300, 4); }, kPrimArc, 5,
     [](CPrimitive& p, tInput&) {
       // At 1e300 neighbouring doubles lie much further apart than a turn, so subtracting 2 pi
       // again and again would never change the angle. No direction is meaningful there, so only
       // the 15 coordinates of the five vertices are checked, and only for being finite.
       for (int i = 0; i < 15; ++i) EXPECT_TRUE(std::isfinite(p.m_pVertices[i]));
     }},
    {"ellipse with a radius of 1e300 keeps the polar angles and its automatic segments", [](tInput&) {},
     [](tInput&) { return Arc(0, kPi / 2, 0, 10, -1e300); }, kPrimArc, 5,
     [](CPrimitive& p, tInput&) {
       // At angle 0 the arc lies on the x radius whatever the z radius is. The square of 1e300
       // overflows a double, so a formula that squares the radii could spoil even this vertex.
       double x, z;
       Relative(p, 0, &x, &z);
       EXPECT_NEAR(x, 10, 1e-12);
       EXPECT_EQ(z, 0);
     }},
    {"full turn with 0 segments makes 13", [](tInput&) {}, [](tInput&) { return Arc(0, 2 * kPi, 0); }, kPrimCircle, 14,
     [](CPrimitive& p, tInput&) {
       // Offset 39 is vertex 13, the last of the 14, which comes back to vertex 0.
       for (int k = 0; k < 3; ++k) EXPECT_NEAR(p.m_pVertices[39 + k], p.m_pVertices[k], 1e-12);
     }},
    {"full turn with 1 segment makes 13", [](tInput&) {}, [](tInput&) { return Arc(0, 2 * kPi, 1); }, kPrimCircle, 14,
     nullptr},
    {"full turn with 2 segments makes 13", [](tInput&) {}, [](tInput&) { return Arc(0, 2 * kPi, 2); }, kPrimCircle, 14,
     nullptr},
    {"span of 2 pi minus 0.0005 is a full circle", [](tInput&) {},
     [](tInput&) { return Arc(0.1, 0.1 + 2 * kPi - 0.0005, 8); }, kPrimCircle, 9, nullptr},
    {"span of 2 pi minus 0.002 is an arc", [](tInput&) {}, [](tInput&) { return Arc(0.1, 0.1 + 2 * kPi - 0.002, 8); },
     kPrimArc, 9, nullptr},
    {"ellipse quarter runs from the x radius to the z radius", [](tInput&) {},
     [](tInput&) { return Arc(0, kPi / 2, 6, 2, 1); }, kPrimArc, 7,
     [](CPrimitive& p, tInput&) {
       // Six segments have seven vertices: vertex 0 is the end at (2, 0) and vertex 6 the end at
       // (0, 1).
       double x, z;
       Relative(p, 0, &x, &z);
       EXPECT_NEAR(x, 2, 1e-12);
       EXPECT_NEAR(z, 0, 1e-12);
       Relative(p, 6, &x, &z);
       EXPECT_NEAR(x, 0, 1e-12);
       EXPECT_NEAR(z, 1, 1e-12);
     }},
    {"ellipse arc starting in the fourth quadrant starts on its own ray", [](tInput&) {},
     [](tInput&) { return Arc(315 * kDeg, 350 * kDeg, 4, 2, 1); }, kPrimArc, 5,
     [](CPrimitive& p, tInput&) {
       // atan2 answers between -180 and 180 degrees, so 315 reads as -45 and 350 as -10. The
       // angles are polar ones: using 315 as the ellipse's parameter would give the point (1.41,
       // -0.71), whose ray lies at about -26.6 degrees.
       for (int i : {0, 4}) {
         double x, z;
         Relative(p, i, &x, &z);
         EXPECT_NEAR(std::atan2(z, x), (i == 0 ? -45 : -10) * kDeg, 1e-12);
         EXPECT_NEAR(x * x / 4 + z * z, 1, 1e-12);  // on the ellipse
       }
     }},
    {"point without cross is one vertex", [](tInput&) {},
     [](tInput&) {
       const double at[3] = {1, 2, 3};
       return new CPrimitive(at, 0);
     },
     kPrimPoint, 1, [](CPrimitive& p, tInput&) { EXPECT_EQ(p.m_nFillMode, kFillSinglePoint); }},
    {"point with cross is two unit segments", [](tInput&) {},
     [](tInput&) {
       const double at[3] = {1, 2, 3};
       return new CPrimitive(at, 1);
     },
     kPrimPoint, 4,
     [](CPrimitive& p, tInput&) {
       EXPECT_EQ(p.m_nFillMode, kFillCross);
       // Vertices 0 and 1 are the ends of the segment along x, and vertices 2 and 3 those of the
       // segment along z; offsets 8 and 11 are their z values.
       EXPECT_DOUBLE_EQ(p.m_pVertices[0] - p.m_pVertices[3], 1.0);
       EXPECT_DOUBLE_EQ(p.m_pVertices[8] - p.m_pVertices[11], 1.0);
     }},
    {"indexed set of 6 indices without edges gets 12 edge indices",
     [](tInput& in) {
       Vertices(in, 4);
       in.indices = {0, 1, 2, 0, 2, 3};
     },
     Indexed, kPrimVector, 4,
     [](CPrimitive& p, tInput&) {
       EXPECT_EQ(p.m_nTriangles, 2);
       EXPECT_EQ(p.m_nMaxIndex, 3);
       ASSERT_EQ(p.m_nEdgeIndices, 12);
       const std::vector<uint16_t> e(p.m_pEdges, p.m_pEdges + 12);
       // Each triangle gives its three sides as index pairs, 2 * 3 * 2 = 12 indices. The shared
       // diagonal is kept twice, as 2 0 and as 0 2, so duplicates are not merged.
       EXPECT_EQ(e, (std::vector<uint16_t>{0, 1, 1, 2, 2, 0, 0, 2, 2, 3, 3, 0}));
     }},
    {"indexed set naming the vertex count is refused",
     [](tInput& in) {
       Vertices(in, 4);
       // Four vertices are numbered 0 to 3, so 4 is the first index out of range.
       in.indices = {0, 1, 2, 0, 2, 4};
     },
     Indexed, kPrimVector, 0, ExpectNothingBuilt},
    {"indexed set of 65537 vertices is refused",
     [](tInput& in) {
       // A 16-bit index reaches 65535 and so at most 65536 vertices. The three indices below are
       // valid in themselves; the count alone causes the refusal.
       Vertices(in, 65537);
       in.indices = {0, 1, 2};
     },
     Indexed, kPrimVector, 0, ExpectNothingBuilt},
    {"indexed set of fewer than 3 indices is refused",
     [](tInput& in) {
       Vertices(in, 4);
       in.indices = {0, 1};
     },
     Indexed, kPrimVector, 0, ExpectNothingBuilt},
};

class PrimitiveConstructors : public testing::TestWithParam<tCase> {};

// The copy is taken after fill and before make, so any difference found afterwards was caused by
// the constructor.
TEST_P(PrimitiveConstructors, BuildWhatTheCallerAsked) {
  const tCase& c = GetParam();
  tInput in;
  c.fill(in);
  const tInput before = in;
  std::unique_ptr<CPrimitive> p(c.make(in));
  EXPECT_EQ(p->m_nKind, c.kind);
  EXPECT_EQ(p->m_nVertices, c.vertices);
  EXPECT_EQ(p->m_nObjectKind, kObjectPrimitive);  // every primitive, filed or not
  ASSERT_EQ(in.vertices.size(), before.vertices.size());
  // Arc and point rows have no input vertices; data() of an empty vector may be null, which memcmp
  // must not be given even for a length of 0.
  if (!in.vertices.empty()) {
    EXPECT_EQ(0, std::memcmp(in.vertices.data(), before.vertices.data(), in.vertices.size() * sizeof(double)));
  }
  EXPECT_EQ(in.indices, before.indices);
  if (c.check) c.check(*p, in);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrimitiveConstructors, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<tCase>& info) { return orvtest::ParamName(info.param.what); });

TEST(PrimitiveRecord, RefusedIndexListsKeepWhatThePrimitiveHad) {
  tInput in;
  Vertices(in, 4);
  in.indices = {0, 1, 2, 0, 2, 3};
  CPrimitive p(4, in.vertices.data(), 6, in.indices.data(), 0, nullptr);
  // The triangles are valid, so the refusal rests on the edge list alone: index 9 does not exist
  // among four vertices. The old 4 vertices and 12 derived edge indices must survive, which means
  // the lists have to be checked before anything is replaced.
  const uint16_t wrongEdges[2] = {0, 9};
  EXPECT_EQ(p.InitIndexedVector(4, in.vertices.data(), 6, in.indices.data(), 2, wrongEdges),
            LOMIX_ERR_TOO_FEW_VERTICES);
  EXPECT_EQ(p.m_nVertices, 4);
  EXPECT_EQ(p.m_nEdgeIndices, 12);
  // A corridor needs a triangle list at once, so it is bounded the same way.
  Vertices(in, 65537);
  CPrimitive corridor;
  EXPECT_EQ(corridor.InitVertices(65537, in.vertices.data(), 2), LOMIX_ERR_TOO_FEW_VERTICES);
  EXPECT_EQ(corridor.m_nVertices, 0);
  EXPECT_EQ(corridor.m_pVertices, nullptr);
}

TEST(PrimitiveRecord, SizeCountsTheRecordAndWhatItOwns) {
  CPrimitive empty;
  EXPECT_EQ(empty.GetSizeOf(), int(sizeof(CPrimitive)));
  EXPECT_EQ(empty.m_nTriangles, -1);
  EXPECT_EQ(empty.m_dDistFromCamera, 1e38);
  EXPECT_EQ(empty.m_dwFillColor, 0xFFFFFFFFu);
  const double v[9] = {0, 0, 0, 1, 0, 0, 1, 0, 1};
  CPrimitive polygon(3, v, 1);
  // 4 vertices (with the closing one) of 24 bytes and their ground offsets.
  EXPECT_EQ(polygon.GetSizeOf(), int(sizeof(CPrimitive)) + 4 * 24 + 4 * 8);
  EXPECT_EQ(polygon.m_nAlpha, 255);
  // An indexed set of 5 vertices: 24 + 8 bytes a vertex, 6 a vertex for the
  // triangle list, and 2 bytes for each edge index, given (4) or derived
  // from the two triangles (12).
  double square[15] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0.5, 0, 0.5};
  unsigned short triangles[6] = {0, 1, 4, 1, 2, 4};
  unsigned short edges[4] = {0, 1, 1, 2};
  // The sum without the record is 5 * 38 = 190 bytes for the vertices, plus 8 for the 4 given edge
  // indices or 24 for the 12 derived ones.
  for (const int given : {4, 0}) {
    CPrimitive indexed(5, square, 6, triangles, given, given ? edges : nullptr);
    const int edgeIndices = given ? 4 : 12;
    ASSERT_EQ(indexed.m_nEdgeIndices, edgeIndices);
    EXPECT_EQ(indexed.GetSizeOf(), int(sizeof(CPrimitive)) + 5 * (24 + 8 + 6) + 2 * edgeIndices) << given;
  }
}

TEST(PrimitiveRecord, WorldObjectDefaultsAnswerNothingDone) {
  CPrimitive p;
  // The calls go through the base class, the way code that knows only world objects makes them.
  CWorldObject& o = p;
  // Starts at 5 so that the 0 found afterwards must have been written by GetBestFitSize.
  double size = 5;
  EXPECT_EQ(o.GetBestFitSize(&size), 0);
  EXPECT_EQ(size, 0.0);
  EXPECT_EQ(o.GetBestFitSize(nullptr), 0);
  EXPECT_EQ(o.Highlight(1), LOMIX_NOT_INPLEMENTED);
  EXPECT_EQ(o.SetParam(0x41), 0);
  EXPECT_EQ(o.GetParam(), 0x41u);
  int data = 0;
  void* back = nullptr;
  o.SetUserData(&data);
  o.GetUserData(&back);
  EXPECT_EQ(back, &data);
  EXPECT_EQ(o.CanUnload(), 1);
  EXPECT_EQ(o.IsBlackAndWhiteObject(nullptr), 0);  // no translucent terrain
}

// The painting order compares the single-precision difference truncated:
// orders less than 1 apart are equal; an order beyond a float's range (an
// infinite float) saturates instead of converting an infinity or NaN.
TEST(PrimitiveRecord, OrderCompareTruncatesAndSaturates) {
  // inf - inf is NaN, which has to count as equal, and 3e9 - (-3e9) is 6e9, finite but beyond an
  // int. Converting either straight to int would be undefined.
  const float inf = INFINITY;
  const struct {
    float a, b;
    int expected;
  } rows[] = {{3, 1, 2}, {1, 3, -2}, {0.5f, 0.2f, 0}, {inf, 1, INT_MAX}, {-inf, 1, INT_MIN},
              {inf, inf, 0}, {3e9f, -3e9f, INT_MAX}};
  for (const auto& r : rows) {
    CPrimitive a, b;
    a.m_fOrder = r.a, b.m_fOrder = r.b;
    // OrderCompare takes pointers to primitive pointers, the form qsort passes for an array of
    // such pointers.
    const CPrimitive *pa = &a, *pb = &b;
    EXPECT_EQ(OrderCompare(&pa, &pb), r.expected) << r.a << " against " << r.b;
  }
}

}  // namespace
