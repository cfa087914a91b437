// Cylinders and cones: the meshes a new one and a sized one send, their
// dimension requests with the height, and their records, with the vertex
// counts that leave no outline or would wrap the 16-bit indices refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/primitives/solids/Rect3D.h"
#include "app/primitives/solids/RegSolids.h"
#include "app/primitives/solids/Sphere.h"
#include "tests/app/primitives/solids/SolidFixture.h"

namespace {

using RegSolidTest = orvtest::SolidTest;

// A new one has height 0: the cylinder a flat 12-sided disc whose caps
// coincide, the cone a flat disc with its apex at the centre. Sized, both
// are closed and wound inwards.
TEST_F(RegSolidTest, NewAndSizedCylindersAndConesSendClosedMeshes) {
  struct tRow {
    const char* name;
    bool cone;
    double height;
    int vertices, triangleIndices, lineIndices;
  };
  const tRow rows[] = {
      {"new cylinder", false, 0, 24, 132, 72},
      {"new cone", true, 0, 13, 66, 48},
      {"cylinder 10 high", false, 10, 24, 132, 72},
      {"cone 10 high", true, 10, 13, 66, 48},
      {"cone hanging 3 below", true, -3, 13, 66, 48},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CPrimitive2Cylinder cylinder;
    CPrimitive2Cone cone;
    CPrimitive2Reg3D& solid = row.cone ? static_cast<CPrimitive2Reg3D&>(cone) : cylinder;
    solid.SetRedraw(0);
    solid.m_dRadiusX = 2;
    solid.m_dRadiusZ = 5;  // copied from radius X when drawn
    solid.m_dHeight = row.height;
    solid.SetRedraw(1);
    const orvtest::tSentMesh& mesh = LastMesh();
    ASSERT_EQ(mesh.vertices, row.vertices);
    EXPECT_EQ(mesh.triangleIndices, row.triangleIndices);
    EXPECT_EQ(mesh.lineIndices, row.lineIndices);
    EXPECT_EQ(solid.m_dRadiusZ, 2);
    for (int i = 0; i < 12; ++i) {
      EXPECT_NEAR(std::hypot(mesh.points[3 * i], mesh.points[3 * i + 2]), 2, 1e-9) << i;
      EXPECT_EQ(mesh.points[3 * i + 1], 0) << i;
    }
    if (row.cone) {
      EXPECT_EQ(mesh.points[36], 0);
      EXPECT_EQ(mesh.points[37], row.height);
      EXPECT_EQ(mesh.points[38], 0);
    } else {
      for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(mesh.points[3 * (12 + i)], mesh.points[3 * i]) << i;
        EXPECT_EQ(mesh.points[3 * (12 + i) + 1], row.height) << i;
      }
    }
    if (row.height == 0) continue;
    EXPECT_EQ(orvtest::UnpairedEdges(mesh.triangles), 0);
    const double centre[3] = {0, row.height / 4, 0};
    EXPECT_EQ(orvtest::OutwardTriangles(mesh, centre), 0);
  }
}

TEST_F(RegSolidTest, DimensionRequestsTakeTheSmallerExtentAndTheHeight) {
  struct tRow {
    const char* name;
    double width, depth, height;
    unsigned long flags, report;
    double radius, wantHeight;
  };
  const tRow rows[] = {
      {"width smaller, with height", 4, 6, 10, 7, 5, 2, 10},
      {"width 0: height alone", 0, 6, 10, 7, 4, 1, 10},
      {"height only", 4, 6, 10, 4, 4, 1, 10},
      {"depth only", 4, 6, 10, 2, 2, 3, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CPrimitive2Cylinder cylinder;
    CPrimitive2Cone cone;
    for (CPrimitive2Reg3D* solid : {static_cast<CPrimitive2Reg3D*>(&cylinder), static_cast<CPrimitive2Reg3D*>(&cone)}) {
      unsigned long flags = row.flags;
      solid->SetDimensions(row.width, row.depth, row.height, flags);
      EXPECT_EQ(flags, row.report);
      EXPECT_EQ(solid->m_dRadiusX, row.radius);
      EXPECT_EQ(solid->m_dHeight, row.wantHeight);
      EXPECT_EQ(LastMesh().points[1 + 3 * 12], row.wantHeight) << "drawn with the new height";
    }
  }
  CPrimitive2Cone cone;
  cone.m_dHeight = -3;
  cone.SetRadiusX(2);  // the drawing makes radius Z the same
  double w = 0, d = 0, h = 0;
  cone.GetDimensions(w, d, h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(d, 4);
  EXPECT_EQ(h, -3);
}

// A cylinder whose outline cannot be cut into its caps (a self-crossing
// five-cornered outline that ear clipping gives up on) still gets its
// engine object and answers the base drawing's result; the mesh goes
// without the lists the failed expansion left partly unwritten.
TEST_F(RegSolidTest, ACylinderWhoseCapsCannotBeCutStillAnswersTheBaseDrawing) {
  class CrossedCylinder : public CPrimitive2Cylinder {
   public:
    void CalcBasePoints(double* out) override {
      const double corners[5][2] = {{10, 5}, {15, 5}, {15, 10}, {0, 5}, {5, 10}};
      for (int i = 0; i < 5; ++i) {
        out[3 * i] = corners[i][0];
        out[3 * i + 1] = 0;
        out[3 * i + 2] = corners[i][1];
      }
    }
  };
  CrossedCylinder crossed;
  crossed.SetRedraw(0);
  crossed.m_nNumOfSegments = 5;
  crossed.m_dHeight = 4;
  crossed.SetRedraw(1);
  EXPECT_EQ(crossed.Draw(), 1);
  EXPECT_NE(crossed.m_pVectors, nullptr);
  EXPECT_EQ(LastMesh().vertices, 10);
  EXPECT_EQ(LastMesh().triangleIndices, 0);
  EXPECT_EQ(LastMesh().lineIndices, 0);
}

// The creation entries make the solid with its radius, height and place,
// and the store holds it; a count the solid cannot mesh makes nothing.
TEST_F(RegSolidTest, CreationEntriesMakeStoredSolidsWithinTheMeshesLimits) {
  struct tRow {
    const char* name;
    bool cone;
    int segments;
    long answer;
    int vertices;
  };
  const long refused = static_cast<long>(0x80000000u);
  const tRow rows[] = {
      {"cylinder of 12", false, 12, 0, 24},  {"cone of 12", true, 12, 0, 13},
      {"cylinder of 3", false, 3, 0, 6},     {"cone of 3", true, 3, 0, 4},
      {"cylinder of 2", false, 2, refused, 0}, {"cone of 2", true, 2, refused, 0},
      {"cylinder of 5463", false, 5463, refused, 0}, {"cone of 10924", true, 10924, refused, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    const int before = army.GetCount();
    CPrimitive2Reg3D* solid = nullptr;
    long answer = 0;
    if (row.cone) {
      CPrimitive2Cone* cone = nullptr;
      answer = CPrimitive2Cone::ComCreateCone(10, 20, 30, 4, 7, row.segments, 0xFF, 0.5, 0xFF00,
                                              CMoveable2::kHeightAbsolute, 0, CString(), &cone);
      solid = cone;
    } else {
      CPrimitive2Cylinder* cylinder = nullptr;
      answer = CPrimitive2Cylinder::ComCreateCylinder(10, 20, 30, 4, 7, row.segments, 0xFF, 0.5, 0xFF00,
                                                      CMoveable2::kHeightAbsolute, 0, CString(), &cylinder);
      solid = cylinder;
    }
    ASSERT_EQ(answer, row.answer);
    if (row.answer != 0) {
      EXPECT_EQ(solid, nullptr);
      EXPECT_EQ(army.GetCount(), before);
      continue;
    }
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(army.GetCount(), before + 1);
    ASSERT_NE(solid->m_nObjectID, CMoveable2::kNoObject);
    EXPECT_EQ(army.GetObject(solid->m_nObjectID), solid);
    EXPECT_EQ(solid->m_nNumOfSegments, row.segments);
    EXPECT_EQ(solid->m_dRadiusX, 4);
    EXPECT_EQ(solid->m_dHeight, 7);
    EXPECT_EQ(solid->m_dX, 10);
    EXPECT_EQ(solid->m_dY, 20);
    EXPECT_EQ(solid->m_dAbsHeight, 30);
    EXPECT_EQ(solid->GetRedraw(), 1);
    EXPECT_EQ(LastMesh().vertices, row.vertices);
    EXPECT_EQ(LastPivotHeight(), 30);
  }
}

// A record of the 3D regular part with the vertex count and the height
// type put in.
std::string RegSolidRecord(int kind, const std::string& count, int heightType) {
  return std::to_string(kind) + " 0.500000 0 0 255 0 255 0 " + std::to_string(heightType) + " " + count +
         " 100.000000 200.000000 12.000000 2.000000 10.000000 30.000000 0.000000 0.000000 (SHW) 1 (Msg) -1";
}

// Below 3 vertices there is no outline; beyond 5462 (cylinder) or 10923
// (cone) the 16-bit indices would wrap into a wrong mesh.
TEST_F(RegSolidTest, RecordsLoadTheirCountsWithinTheMeshesLimits) {
  struct tRow {
    const char* name;
    int kind;
    const char* count;
    int answer, vertices;
  };
  const tRow rows[] = {
      {"cone of 6", 4, "6", 1, 7},
      {"cylinder of 2", 2, "2", 0, 0},
      {"cylinder of -1", 2, "-1", 0, 0},
      {"cylinder of 5463", 2, "5463", 0, 0},
      {"cylinder of 5462", 2, "5462", 1, 10924},
      {"cone of 10924", 4, "10924", 0, 0},
      {"cone of 10923", 4, "10923", 1, 10924},
      {"cone of 3", 4, "3", 1, 4},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<CMoveable2> made(CreateShape(2000, row.kind, 1));
    auto* solid = dynamic_cast<CPrimitive2Reg3D*>(made.get());
    ASSERT_NE(solid, nullptr);
    ASSERT_EQ(solid->Load(CString(RegSolidRecord(row.kind, row.count, 0).c_str())), row.answer);
    if (!row.answer) continue;
    EXPECT_EQ(solid->m_dX, 100);
    EXPECT_EQ(solid->m_dY, 200);
    EXPECT_EQ(solid->CMoveable2::m_dHeight, 12);
    EXPECT_EQ(solid->m_dRadiusX, 2);
    EXPECT_EQ(solid->m_dRadiusZ, 2);
    EXPECT_EQ(solid->m_dHeight, 10);
    EXPECT_EQ(solid->m_dYaw, 30);
    EXPECT_EQ(LastMesh().vertices, row.vertices);
    EXPECT_LT(orvtest::LargestIndex(LastMesh()), row.vertices);
    EXPECT_EQ(orvtest::UnpairedEdges(LastMesh().triangles), 0);
  }
}

TEST_F(RegSolidTest, PivotHeightOfOlderProjectsIsAlwaysAboveTheTerrain) {
  struct tRow {
    const char* name;
    const char* version;
    double relative, absolute;
  };
  for (const tRow& row : {tRow{"before 4.06.000", "4.05.000", 12, -1}, tRow{"current", nullptr, -1, 12}}) {
    SCOPED_TRACE(row.name);
    loading.loading = row.version != nullptr;
    loading.version = row.version ? row.version : "5.00.002";
    CPrimitive2Cylinder cylinder;
    cylinder.CMoveable2::m_dHeight = -1;
    cylinder.m_dAbsHeight = -1;
    ASSERT_EQ(cylinder.Load(CString(RegSolidRecord(2, "12", 3).c_str())), 1);
    loading.loading = false;
    EXPECT_EQ(cylinder.CMoveable2::m_dHeight, row.relative);
    EXPECT_EQ(cylinder.m_dAbsHeight, row.absolute);
  }
}

// The information texts: the regular solids add a height row to the
// radius row (a negative height stays negative), the sphere keeps the
// radius row alone, the box adds its height to the rectangle's rows. The
// boxes rise from the pivot's height above the terrain by the solid's
// height.
TEST_F(RegSolidTest, InformationTextsAndBoxesShowTheSolidsHeight) {
  CPrimitive2Cone cone;
  cone.m_dHeight = -3;
  cone.SetRadiusX(-2);
  const std::string coneText = static_cast<const char*>(cone.GetGeneralInfoString());
  EXPECT_NE(coneText.find("<p var=\"Radius\">2.00 "), std::string::npos) << coneText;
  EXPECT_NE(coneText.find("<p var=\"Height\">-3.00 "), std::string::npos) << coneText;
  CPrimitive2Sphere sphere;
  sphere.SetRadiusX(4);
  const std::string sphereText = static_cast<const char*>(sphere.GetGeneralInfoString());
  EXPECT_NE(sphereText.find("<p var=\"Radius\">4.00 "), std::string::npos) << sphereText;
  EXPECT_EQ(sphereText.find("Height"), std::string::npos) << sphereText;
  CPrimitive2Box box;
  box.SetRedraw(0);
  box.m_dWidth = 10;
  box.m_dLength = 4;
  box.m_dHeight = 3;
  box.CMoveable2::m_dHeight = 20;
  box.SetRedraw(1);
  const std::string boxText = static_cast<const char*>(box.GetGeneralInfoString());
  EXPECT_NE(boxText.find("<p var=\"Width\">10.00 "), std::string::npos) << boxText;
  EXPECT_NE(boxText.find("<p var=\"Height\">3.00 "), std::string::npos) << boxText;

  _LomixVec min{}, max{};
  box.GetMinMaxBox(min, max);
  EXPECT_EQ(min.y, 20);
  EXPECT_EQ(max.y, 23);
  cone.CMoveable2::m_dHeight = 20;
  cone.GetMinMaxBox(min, max);
  EXPECT_EQ(min.y, 20);
  EXPECT_EQ(max.y, 17);
}

}  // namespace
