// The sphere: its three measures kept tied through the setters and the
// dimension requests, its record (the vertex count's low 16 bits, x,
// height, y in that order) with the counts that cannot give four meridians
// refused, and its creation entry's densities.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/primitives/solids/Sphere.h"
#include "tests/app/primitives/solids/SolidFixture.h"

namespace {

using SphereTest = orvtest::SolidTest;

void ExpectMeasures(const CPrimitive2Sphere& s, double r, double h) {
  EXPECT_EQ(s.m_dRadiusX, r);
  EXPECT_EQ(s.m_dRadiusZ, r);
  EXPECT_EQ(s.m_dHeight, h);
}

TEST_F(SphereTest, RadiusAndDimensionRequestsKeepTheMeasuresTied) {
  {
    CPrimitive2Sphere s;
    s.SetRadiusX(5);
    ExpectMeasures(s, 5, 10);
  }
  struct tRow {
    const char* name;
    double width, depth, height;
    unsigned long flags;
    double radius, diameter;  // expected, from radius 1 and height 0
  };
  const tRow rows[] = {
      {"width and depth: their mean", 4, 8, 99, 3, 3, 6},
      {"height first", 4, 8, 12, 7, 6, 12},
      {"width alone", 4, 8, 12, 1, 2, 4},
      {"depth alone", 4, 8, 12, 2, 4, 8},
      {"width with another flag", 4, 8, 12, 9, 2, 4},
      {"no flags: no change", 4, 8, 12, 0, 1, 0},
      {"only other flags: diameter 0", 4, 8, 12, 8, 0, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CPrimitive2Sphere s;
    unsigned long flags = row.flags;
    s.SetDimensions(row.width, row.depth, row.height, flags);
    EXPECT_EQ(flags, row.flags);
    ExpectMeasures(s, row.radius, row.diameter);
  }
}

// A record as the writer writes it, with the vertex count and the radius
// put in.
std::string SphereRecord(int style, const std::string& count, const std::string& radius) {
  return "3 0.500000 0 0 255 0 255 0 0 " + std::to_string(style) + " 0 " + count + " 1200.500000 35.000000 " +
         "-340.250000 " + radius + " 30.000000 0.000000 0.000000 (SHW) 1 (Msg) -1";
}

// Counts below 8 give fewer than four meridians (none at all for 0 and 1)
// and fail; the count's low 16 bits count, so 65536 + 8 loads as 8, and
// the largest, 65535, gives 65524 vertices.
TEST_F(SphereTest, RecordsLoadTheirStyleCountAndRadiusAndRefuseTooFewMeridians) {
  struct tRow {
    const char* name;
    int style;
    const char* count;
    int answer;
    int meridians, rings, vertices;
  };
  const tRow rows[] = {
      {"bowl of 50: 10 meridians, 3 rings", 2, "50", 1, 10, 3, 31},
      {"count 0", 0, "0", 0, 0, 0, 0},
      {"count 7", 0, "7", 0, 0, 0, 0},
      {"count 8: four meridians", 0, "8", 1, 4, 2, 10},
      {"count 65535", 0, "65535", 1, 362, 181, 65524},
      {"count 65544 keeps its low bits: 8", 0, "65544", 1, 4, 2, 10},
      {"count 65536 is 0", 0, "65536", 0, 0, 0, 0},
      {"count -1 is 65535", 0, "-1", 1, 362, 181, 65524},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    entries.calls.clear();
    CPrimitive2Sphere s;
    ASSERT_EQ(s.Load(CString(SphereRecord(row.style, row.count, "3.000000").c_str())), row.answer);
    if (!row.answer) continue;
    EXPECT_EQ(int(s.m_nStyle), row.style);
    ExpectMeasures(s, 3, 6);
    EXPECT_EQ(s.m_dX, 1200.5);
    EXPECT_EQ(s.m_dY, -340.25);
    EXPECT_EQ(s.CMoveable2::m_dHeight, 35);
    EXPECT_EQ(s.m_dYaw, 30);
    const tEllipsoidSizes sizes = EllipsoidSizes(s.m_nNumOfSegments, row.style);
    EXPECT_EQ(sizes.meridians, row.meridians);
    EXPECT_EQ(sizes.rings, row.rings);
    EXPECT_EQ(LastMesh().vertices, row.vertices);
    EXPECT_EQ(LastMesh().triangleIndices, sizes.triangleIndices);
    EXPECT_LT(orvtest::LargestIndex(LastMesh()), row.vertices);
  }
}

TEST_F(SphereTest, RecordWrittenAndReadBackGivesTheSameSphere) {
  CPrimitive2Sphere s;
  s.SetRedraw(0);
  s.m_nHeightType = CMoveable2::kHeightAbsolute;
  s.m_dX = 1200.5;
  s.m_dY = -340.25;
  s.m_dAbsHeight = 77.5;
  s.m_dYaw = 12;
  s.SetStyle(4);
  s.SetSegmentDensity(5);
  s.SetRadiusX(2.25);
  const CString record = s.GetStringToSave();
  // x, then the height, then y.
  EXPECT_NE(std::string(record).find(" 4 0 98 1200.500000 77.500000 -340.250000 2.250000 12.000000"),
            std::string::npos)
      << static_cast<const char*>(record);
  CPrimitive2Sphere back;
  ASSERT_EQ(back.Load(record), 1) << static_cast<const char*>(record);
  // The shape's own items read back as written (the tree part after them
  // is the store's).
  const std::string again = static_cast<const char*>(back.GetStringToSave());
  const std::string first = static_cast<const char*>(record);
  EXPECT_EQ(again.substr(0, again.find("(TlTp)")), first.substr(0, first.find("(TlTp)")));
  EXPECT_EQ(int(back.m_nStyle), 4);
  EXPECT_EQ(back.m_nNumOfSegments, 98);
  EXPECT_EQ(back.m_dAbsHeight, 77.5);
  ExpectMeasures(back, 2.25, 4.5);
}

// Densities are held to 1..10 by the creation entry; the sphere is placed
// with its base at the given height and joins the store.
TEST_F(SphereTest, CreationEntryHoldsTheDensityTo1Through10) {
  struct tRow {
    int density, made, count;
  };
  for (const tRow& row : {tRow{25, 10, 288}, tRow{-3, 1, 18}, tRow{0, 1, 18}, tRow{3, 3, 50}}) {
    SCOPED_TRACE(row.density);
    CPrimitive2Sphere* s = nullptr;
    ASSERT_EQ(CPrimitive2Sphere::ComCreateSphere(10, 20, 30, 4, kSphereClosedDome, row.density, 0xFF, 0.5, 0xFF00,
                                                 CMoveable2::kHeightAbsolute, 0, CString(), &s),
              0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_nSegmentDensity, row.made);
    EXPECT_EQ(s->m_nNumOfSegments, row.count);
    EXPECT_EQ(s->m_nStyle, kSphereClosedDome);
    ExpectMeasures(*s, 4, 8);
    EXPECT_EQ(s->m_dAbsHeight, 30);
    EXPECT_EQ(LastPivotHeight(), 34);
    EXPECT_NE(s->m_nObjectID, CMoveable2::kNoObject);
    EXPECT_EQ(s->GetRedraw(), 1);
  }
}

// The measurement tools' marker: made and initialised as the tools do, then
// placed, sized and shown.
TEST_F(SphereTest, AMarkerInitialisedAsTheToolsDoIsDrawnAtItsCentre) {
  CPrimitive2Sphere marker;
  marker.SetRedraw(0);
  ASSERT_NE(marker.Init(1.0, 0x00FFFF, 0x00FFFF, CMoveable2::kHeightAbsolute, CString("m"), 10, 0, CString(), 500.0, -1),
            0);
  marker.SetStyle(0);
  marker.SetSegmentDensity(3);
  marker.SetRadiusX(2);
  marker.SetPosition(5, 6, 40, 0, 0, 0);
  marker.SetRedraw(1);
  marker.Show(1);
  ASSERT_TRUE(marker.IsValid());
  EXPECT_EQ(LastMesh().vertices, 52);
  EXPECT_EQ(LastPivotHeight(), 42);
}

}  // namespace
