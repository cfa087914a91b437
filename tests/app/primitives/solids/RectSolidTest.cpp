// Boxes and pyramids on a flat metric database: the meshes they send (the
// base, the raised top or the apex, closed and wound inwards, reversed when
// they hang below the pivot), their dimension requests and the 3D record's
// corner angle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/primitives/rect/RectShapeServices.h"
#include "app/primitives/solids/Rect3D.h"
#include "tests/app/primitives/solids/SolidFixture.h"

namespace {

using RectSolidTest = orvtest::SolidTest;

template <typename Solid>
void MakeSized(Solid& solid, double width, double length, double height) {
  solid.SetRedraw(0);
  solid.m_nHeightType = CMoveable2::kHeightAbsolute;
  solid.m_dWidth = width;
  solid.m_dLength = length;
  solid.m_dHeight = height;
  solid.SetRedraw(1);
}

TEST_F(RectSolidTest, BoxesAndPyramidsSendTheirBaseAndTopOrApex) {
  struct tRow {
    const char* name;
    bool pyramid;
    double height;
    std::vector<double> points;
    int triangleIndices, lineIndices;
  };
  const std::vector<double> base = {-5, 0, -2, -5, 0, 2, 5, 0, 2, 5, 0, -2};
  auto raised = [&](double h) {
    std::vector<double> v = base;
    for (int i = 0; i < 4; ++i) v.insert(v.end(), {base[3 * i], h, base[3 * i + 2]});
    return v;
  };
  auto apex = [&](double h) {
    std::vector<double> v = base;
    v.insert(v.end(), {0, h, 0});
    return v;
  };
  const tRow rows[] = {
      {"box 10 x 4 x 3", false, 3, raised(3), 36, 24},
      {"box hanging 3 below", false, -3, raised(-3), 36, 24},
      {"pyramid 10 x 4 x 3", true, 3, apex(3), 18, 16},
      {"pyramid hanging 3 below", true, -3, apex(-3), 18, 16},
  };
  std::vector<unsigned short> upright[2];
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CPrimitive2Box box;
    CPrimitive2Pyramid pyramid;
    if (row.pyramid)
      MakeSized(pyramid, 10, 4, row.height);
    else
      MakeSized(box, 10, 4, row.height);
    const orvtest::tSentMesh& mesh = LastMesh();
    ASSERT_EQ(mesh.points.size(), row.points.size());
    for (size_t i = 0; i < row.points.size(); ++i) EXPECT_NEAR(mesh.points[i], row.points[i], 1e-9) << i;
    EXPECT_EQ(mesh.triangleIndices, row.triangleIndices);
    EXPECT_EQ(mesh.lineIndices, row.lineIndices);
    EXPECT_EQ(orvtest::UnpairedEdges(mesh.triangles), 0);
    // Inwards from inside the solid, whichever side of the pivot it is on.
    const double centre[3] = {0, row.height / 4, 0};
    EXPECT_EQ(orvtest::OutwardTriangles(mesh, centre), 0);
    // Hanging below, every triangle runs the other way round.
    std::vector<unsigned short>& up = upright[row.pyramid ? 1 : 0];
    if (row.height > 0) {
      up = mesh.triangles;
      continue;
    }
    ASSERT_EQ(up.size(), mesh.triangles.size());
    int same = 0;
    for (size_t t = 0; t < up.size(); t += 3) {
      const std::vector<unsigned short> a(up.begin() + long(t), up.begin() + long(t) + 3);
      for (size_t u = 0; u < up.size(); u += 3)
        for (int k = 0; k < 3; ++k)
          same += mesh.triangles[u] == a[size_t(k)] && mesh.triangles[u + 1] == a[size_t(k + 1) % 3] &&
                  mesh.triangles[u + 2] == a[size_t(k + 2) % 3];
    }
    EXPECT_EQ(same, 0) << "no triangle keeps its winding";
  }
}

TEST_F(RectSolidTest, DimensionRequestsApplyOnlyTheFlaggedMeasures) {
  struct tRow {
    unsigned long flags;
    double width, length, height;
  };
  for (const tRow& row : {tRow{4, 10, 4, 9}, tRow{1, 7, 4, 3}, tRow{2, 10, 8, 3}, tRow{7, 7, 8, 9}}) {
    SCOPED_TRACE(row.flags);
    CPrimitive2Box box;
    MakeSized(box, 10, 4, 3);
    unsigned long flags = row.flags;
    box.SetDimensions(7, 8, 9, flags);
    double w = 0, l = 0, h = 0;
    box.GetDimensions(w, l, h);
    EXPECT_EQ(w, row.width);
    EXPECT_EQ(l, row.length);
    EXPECT_EQ(h, row.height);
    EXPECT_EQ(LastMesh().points[3 * 4 + 1], row.height) << "drawn with the new height";
  }
}

// A box record: corners (-5, -2) and (5, 2) around the pivot (100, 200),
// the corner angle and the yaw given, the length and width part optional.
std::string BoxRecord(double cornerAngle, double yaw, bool withSizes) {
  std::string record = "0 0.500000 0 0 255 0 255 0 0 95 198 105 202 " + std::to_string(cornerAngle) +
                       " 12 3 " + std::to_string(yaw) + " 0 0 (XZ) 100 200 ";
  if (withSizes) record += "(LnWd) 4 10 ";
  return record + "(SHW) 1 (Msg) -1";
}

TEST_F(RectSolidTest, RecordsTurnOlderCornerAnglesIntoTheYawAndWriteNone) {
  struct tRow {
    const char* name;
    const char* version;  // null: the current version
    double cornerAngle, yaw;
    bool withSizes;
    double wantYaw;
  };
  const tRow rows[] = {
      {"before 4.06.003 the corner angle joins the yaw", "4.06.001", 30, 10, true, 40},
      {"current records keep the yaw", nullptr, 30, 10, true, 10},
      {"an older corner form without sizes", "4.06.001", 0, 10, false, 10},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    loading.loading = row.version != nullptr;
    loading.version = row.version ? row.version : "5.00.002";
    CPrimitive2Box box;
    ASSERT_EQ(box.Load(CString(BoxRecord(row.cornerAngle, row.yaw, row.withSizes).c_str())), 1);
    loading.loading = false;
    EXPECT_NEAR(box.m_dYaw, row.wantYaw, 1e-9);
    EXPECT_EQ(box.m_dCornerAngle, 0);
    EXPECT_EQ(box.m_dHeight, 3);
    EXPECT_EQ(box.CMoveable2::m_dHeight, 12);
    // The corner form gives the same 10 by 4 rectangle around the pivot.
    double w = 0, l = 0, h = 0;
    box.GetDimensions(w, l, h);
    EXPECT_NEAR(w, 10, 1e-6);
    EXPECT_NEAR(l, 4, 1e-6);
    EXPECT_NEAR(box.m_dX, 100, 1e-6);
    EXPECT_NEAR(box.m_dY, 200, 1e-6);
  }
}

TEST_F(RectSolidTest, WritingARecordClearsTheCornerAngle) {
  CPrimitive2Pyramid pyramid;
  MakeSized(pyramid, 10, 4, 3);
  pyramid.m_dCornerAngle = 25;
  pyramid.m_dYaw = 15;
  const std::string record = static_cast<const char*>(pyramid.GetStringToSave());
  EXPECT_EQ(pyramid.m_dCornerAngle, 0);
  EXPECT_NE(record.find(" 0.000000 0.000000 3.000000 15.000000 0.000000 0.000000 (XZ)"), std::string::npos)
      << record;
  EXPECT_NE(record.find("(LnWd) 4.000000 10.000000 "), std::string::npos) << record;
}

// The threat dome's selection box: made from the solid row 2000:0 and
// initialised through the shape seam, then sized and placed as any box.
TEST_F(RectSolidTest, TheShapeSeamInitialisesABoxMadeFromItsRow) {
  std::unique_ptr<CMoveable2> made(CreateShape(2000, 0, 0));
  auto* box = dynamic_cast<CPrimitive2Box*>(made.get());
  ASSERT_NE(box, nullptr);
  box->SetRedraw(0);
  CRectShapeServices services;
  EXPECT_EQ(services.InitShape(box, 0x0000FF, 0.0, 0, CMoveable2::kHeightAbsolute, -1, CString()), 0);
  EXPECT_EQ(box->m_nHeightType, CMoveable2::kHeightAbsolute);
  EXPECT_EQ(box->m_LineColor, 0x0000FFu);
  EXPECT_EQ(std::string(box->m_strDescription), "") << "the dome's box takes the empty name it is given";
  services.SetCornerAngle(box, 0);
  unsigned long flags = 7;
  box->SetDimensions(80, 80, 30, flags);
  box->SetRedraw(1);
  EXPECT_EQ(LastMesh().vertices, 8);
  EXPECT_EQ(LastMesh().points[3 * 4 + 1], 30);
  // Anything but a shape is refused.
  EXPECT_NE(services.InitShape(nullptr, 0, 0, 0, 0, -1, CString()), 0);
}

}  // namespace
