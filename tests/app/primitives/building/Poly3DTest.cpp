// The 3D polygon: the prism handed to the engine, the outline shown while
// it is placed, its record, its box, the outlines it refuses, the scripting
// constructor and the angle conversion.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/primitives/poly3d/Poly3D.h"
#include "tests/app/primitives/building/BuildingFixture.h"

namespace poly3_d_test {
namespace {

using orvtest::kNoDraw;
using orvtest::tBuildingEngine;
using orvtest::Text;

// The common part of a 3D polygon record: height type 0.
const std::string kCommon = "6 1 255 0 0 0 255 0 0 ";

// Builds polygons whose corners and pivot share the height 5. Corners are added with kNoDraw, so
// nothing reaches the engine until a test calls Draw.
class Poly3DTest : public orvtest::BuildingTest {
 protected:
  std::unique_ptr<CPrimitive2Poly3D> Make(const std::vector<std::pair<double, double>>& corners, double extrusion) {
    auto p = std::make_unique<CPrimitive2Poly3D>(0);
    p->m_dExtrusionHeight = extrusion;
    p->m_dHeight = 5;
    for (const auto& [x, z] : corners) p->AddVertex(x, 5, z, kNoDraw);
    return p;
  }
};

// The sign of the extrusion only moves the second ring: the layout and the index counts are the
// same upwards, flat and downwards.
TEST_F(Poly3DTest, ATrianglePrismIsHandedAsSixVerticesAroundThePivot) {
  struct tRow {
    const char* name;
    double extrusion;
  } rows[] = {{"upwards", 10}, {"flat", 0}, {"downwards", -10}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The recorded meshes are static and outlive a row, so they are cleared for meshes[0] to be
    // this row's.
    tBuildingEngine::Reset();
    auto p = Make({{0, 0}, {0, 30}, {30, 0}}, row.extrusion);
    EXPECT_EQ(p->Draw(), 1);
    ASSERT_EQ(tBuildingEngine::meshes.size(), 1u);
    const auto& mesh = tBuildingEngine::meshes[0];
    ASSERT_EQ(mesh.vertices.size(), 18u);
    // Two end caps and two triangles for each of three sides make 8 triangles, 24 indices. The 9
    // edges, three per ring and three between the rings, make 18 line indices.
    EXPECT_EQ(mesh.triangleIndices, 24);
    EXPECT_EQ(mesh.lineIndices, 18);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(mesh.vertices[3 * j + 1], 0);
      EXPECT_EQ(mesh.vertices[3 * (3 + j) + 1], row.extrusion);
      EXPECT_NEAR(mesh.vertices[3 * (3 + j)], mesh.vertices[3 * j], 1e-9);
      // The pivot is the mean of the corners: (0 + 0 + 30) / 3 = 10, so the engine gets x values
      // 10 below the stored ones.
      EXPECT_NEAR(mesh.vertices[3 * j], p->m_Vertices[3 * j] - 10, 1e-6) << "east of the pivot";
      EXPECT_EQ(p->m_Vertices[3 * j + 1], 5) << "corners at the pivot height";
      EXPECT_EQ(p->m_Vertices[3 * (3 + j) + 1], 5 + row.extrusion);
    }
  }
}

TEST_F(Poly3DTest, WhilePlacedItShowsItsOutline) {
  auto p = Make({{0, 0}, {0, 30}}, 10);
  p->SetCreateState(CMoveable2::kCreationCreating);
  EXPECT_EQ(p->Draw(), 1);
  ASSERT_EQ(entries.Count("PrimitiveAddVector"), 1);
  EXPECT_EQ(Last("PrimitiveAddVector").args[1], 2);
  EXPECT_EQ(Last("PrimitiveAddVector").args[3], 0) << "two corners: an open line";
  // The final 0 lets the polygon redraw at once, which is why the count rises to 2 without a call
  // to Draw.
  p->AddVertex(30, 5, 0, 0);
  ASSERT_EQ(entries.Count("PrimitiveAddVector"), 2);
  EXPECT_EQ(Last("PrimitiveAddVector").args[1], 3);
  EXPECT_EQ(Last("PrimitiveAddVector").args[3], 1) << "three corners: closed";
  EXPECT_TRUE(tBuildingEngine::meshes.empty());
}

TEST_F(Poly3DTest, TheRecordTakesThePivotFromTheSecondCornerAndWritesAllAtIt) {
  CPrimitive2Poly3D p(1);
  // After the corner count 3 come the corners with heights 4, 7 and 9, then the extrusion 12. The
  // 7 of the second corner becomes the pivot height, and saving writes it for all three.
  ASSERT_EQ(p.Load(CString((kCommon + "3 0 4 0 0 7 30 30 9 0 12 0 0 0 ").c_str())), 1);
  EXPECT_EQ(p.m_dHeight, 7);
  EXPECT_EQ(p.m_dExtrusionHeight, 12);
  const std::string text = Text(p.GetStringToSave());
  EXPECT_NE(text.find("3 0.000000 7.000000 0.000000 0.000000 7.000000 30.000000 30.000000 7.000000 0.000000  12.000000"),
            std::string::npos)
      << text;
  // Loading the saved text and saving again must give the same text, so one pass through the
  // record settles the heights.
  CPrimitive2Poly3D back(1);
  ASSERT_EQ(back.Load(CString(text.c_str())), 1);
  EXPECT_EQ(back.m_dHeight, 7);
  EXPECT_EQ(Text(back.GetStringToSave()), text);
}

// Load has to answer 0 for counts out of range, for records that end early and for coordinates
// that are not numbers.
TEST_F(Poly3DTest, MalformedRecordsAnswerZeroWithoutDrawing) {
  struct tRow {
    const char* name;
    std::string record;
  } rows[] = {
      {"one corner (mended)", kCommon + "1 0 4 0 12 0 0 0 "},
      {"a count of -4 (mended)", kCommon + "-4 12 0 0 0 "},
      {"a count of 10^9 and no corners", kCommon + "1000000000 "},
      {"no extrusion height", kCommon + "2 0 4 0 0 7 30 "},
      {"a corner that is not a number", kCommon + "2 0 nan 0 0 7 30 12 0 0 0 "},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    tBuildingEngine::Reset();
    CPrimitive2Poly3D p(1);
    EXPECT_EQ(p.Load(CString(row.record.c_str())), 0);
    EXPECT_TRUE(tBuildingEngine::meshes.empty());
  }
}

TEST_F(Poly3DTest, TheBoxSpansFromThePivotToTheTopOfThePrism) {
  auto p = Make({{0, 0}, {0, 30}, {30, 0}}, 20);
  _LomixVec min{}, max{};
  p->GetMinMaxBox(min, max);
  EXPECT_EQ(min.y, 5);
  // The pivot height 5 plus the extrusion 20.
  EXPECT_EQ(max.y, 25);
}

TEST_F(Poly3DTest, ASelfCrossingOutlineKeepsThePreviousEngineObject) {
  auto p = Make({{0, 0}, {0, 30}, {30, 30}, {30, 0}}, 10);
  ASSERT_EQ(p->Draw(), 1);
  void* before = p->m_pVectors->GetInstance();
  ASSERT_NE(before, nullptr);
  // Corners 2 and 3 swapped: a bow tie.
  p->ModifyVertex(2, 30, 5, 0, kNoDraw);
  // The ring now runs (0,0), (0,30), (30,0), (30,30), and its second and fourth edges cross at
  // (15,15). Draw refuses it with 0, hands over no second mesh and leaves the earlier engine
  // object in place.
  p->ModifyVertex(3, 30, 5, 30, kNoDraw);
  EXPECT_EQ(p->Draw(), 0);
  EXPECT_EQ(p->m_pVectors->GetInstance(), before);
  EXPECT_EQ(tBuildingEngine::meshes.size(), 1u);
}

TEST_F(Poly3DTest, TheScriptingConstructorHandsOutAShapeWithoutCorners) {
  // A zeroed VARIANT is VT_EMPTY, so no corners are passed; the call still succeeds with 0 and
  // returns a shape that has its extrusion.
  VARIANT corners{};
  CPrimitive2Poly3D* made = nullptr;
  ASSERT_EQ(CPrimitive2Poly3D::ComCreatePoly3D(corners, 15, 0xFF, 0.5, 0xFF00, 0, 0, CString(), &made), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_nNumOfVertices, 0);
  EXPECT_EQ(made->m_dExtrusionHeight, 15);
  EXPECT_EQ(Text(made->GetType()), "3D Polygon");
}

TEST_F(Poly3DTest, TheExtrusionHeightIsAPropertyField) {
  auto p = Make({{0, 0}, {0, 30}, {30, 0}}, 12);
  CFieldValueMap query(CFieldValueMap::kQuery | CFieldValueMap::kOpen);
  p->PropFieldUpdateData(&query);
  const OldAndNewVar* reported = query.Lookup(CPrimitive2Poly3D::kFieldExtrusionHeight);
  ASSERT_NE(reported, nullptr);
  // Comparing with a double also checks the kind, since an int variant of 12 would not be equal.
  EXPECT_TRUE(reported->m_NewValue == 12.0);
  CFieldValueMap change(CFieldValueMap::kOpen);
  change.SetAt(CPrimitive2Poly3D::kFieldExtrusionHeight, CFieldVariant::Double(40));
  p->PropFieldUpdateData(&change);
  EXPECT_EQ(p->m_dExtrusionHeight, 40);
}

// Turns about a single axis show the signs: yaw and pitch flip, roll stays. Combined angles are
// not just negated: for yaw 30 and pitch 30 the new yaw is -atan(tan 30 / cos 30) = -33.69.
TEST(Poly3DAngles, RotateAngleConvertsThroughTheMatrix) {
  struct tRow {
    double in[3];
    double out[3];
  } rows[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{90, 0, 0}, {-90, 0, 0}},
      {{0, 30, 0}, {0, -30, 0}},
      {{0, 0, 30}, {0, 0, 30}},
      {{30, 30, 0}, {-33.690067525979785, -30, 0}},
      {{10, 20, 30}, {-10.628, -20, 30.275}},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.in[0] << " " << row.in[1] << " " << row.in[2]);
    double yaw = row.in[0], pitch = row.in[1], roll = row.in[2];
    CPrimitive2Poly3D::RotateAngle(yaw, pitch, roll);
    // The row starting with 10 lists its results to three decimals only, so it gets a wider
    // tolerance.
    const double tolerance = row.in[0] == 10 ? 1e-3 : 1e-6;
    EXPECT_NEAR(yaw, row.out[0], tolerance);
    EXPECT_NEAR(pitch, row.out[1], tolerance);
    EXPECT_NEAR(roll, row.out[2], tolerance);
  }
}

}  // namespace
}  // namespace poly3_d_test
