// The regular shapes: their outlines (even vertices on the ellipse, arcs
// between two bearings closed by their chord when filled or whole), the
// setters and dimension requests, and their records written and read back,
// with the records that must fail their load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/base/project/Profile.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/base/units/Units.h"
#include "app/primitives/reg/Arc.h"
#include "app/primitives/reg/Circle.h"
#include "app/primitives/reg/Ellipse.h"
#include "app/primitives/reg/RegShapes.h"
#include "app/primitives/reg/Regular.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/primitives/base/ShapeFixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class RegShapeTest : public orvtest::ShapeTest {
 protected:
  void TearDown() override {
    ResetShapeCreators();
    orvtest::ShapeTest::TearDown();
  }
};

std::vector<double> Outline(CPrimitive2Reg& shape) {
  std::vector<double> points(3 * size_t(shape.m_nNumOfSegments));
  shape.CalcBasePoints(points.data());
  return points;
}

TEST_F(RegShapeTest, OutlineSpacesItsVerticesEvenlyOnTheEllipse) {
  for (int n : {3, 5, 128}) {
    SCOPED_TRACE(n);
    CPrimitive2Ellipse ellipse;
    ellipse.m_nNumOfSegments = n;
    ellipse.m_dRadiusX = 100;
    ellipse.m_dRadiusZ = 50;
    const auto points = Outline(ellipse);
    for (int i = 0; i < n; ++i) {
      // The degree functions' factor is 0.01745329, not pi / 180.
      const double a = CUnits::kDegreeFactor * (360.0 / n) * i;
      EXPECT_NEAR(points[3 * i], 100 * std::cos(a), 1e-6) << i;
      EXPECT_EQ(points[3 * i + 1], 0) << i;
      EXPECT_NEAR(points[3 * i + 2], 50 * std::sin(a), 1e-6) << i;
    }
  }
}

// Every flat regular shape deletes its engine primitive before it makes the
// next one.
TEST_F(RegShapeTest, ARedrawRemovesTheOldPrimitiveBeforeAddingTheNew) {
  CPrimitive2Arc arc;
  CPrimitive2Ellipse ellipse;
  CPrimitive2Circle circle;
  for (CPrimitive2Reg* shape : {static_cast<CPrimitive2Reg*>(&arc), static_cast<CPrimitive2Reg*>(&ellipse),
                                static_cast<CPrimitive2Reg*>(&circle)}) {
    SCOPED_TRACE(static_cast<const char*>(shape->GetType()));
    ASSERT_EQ(shape->Draw(), 1);
    ASSERT_TRUE(shape->IsValid());
    entries.calls.clear();
    ASSERT_EQ(shape->Draw(), 1);
    std::vector<std::string> order;
    for (const auto& call : entries.calls)
      if (call.name == "PrimitiveRemove" || call.name == "PrimitiveAddVector") order.push_back(call.name);
    EXPECT_EQ(order, (std::vector<std::string>{"PrimitiveRemove", "PrimitiveAddVector"}));
  }
}

TEST_F(RegShapeTest, NewRegularPolygonIsAPentagonPointingEast) {
  CPrimitive2Regular polygon;
  ASSERT_EQ(polygon.m_nNumOfSegments, 5);
  const auto points = Outline(polygon);
  EXPECT_DOUBLE_EQ(points[0], 1.0);
  EXPECT_DOUBLE_EQ(points[2], 0.0);
  EXPECT_EQ(polygon.m_nKind, 4);
}

TEST_F(RegShapeTest, ArcRunsBetweenItsBearingsAndClosesByItsChord) {
  struct tRow {
    const char* name;
    double start, end;  // bearings
    double fill;
    int count;          // with 12 segments
    int closed;
    double firstDeg, lastDeg;  // counter-clockwise from east
  };
  const tRow rows[] = {
      {"north-east quarter, open", 0, 90, 0, 13, 0, 0, 90},
      {"north-east quarter, filled", 0, 90, 0.5, 13, 1, 0, 90},
      {"across north, 350 to 10", 350, 10, 0, 13, 0, 80, 100},
      {"across north, filled", 350, 10, 1, 13, 1, 80, 100},
      {"whole turn, open", 45, 45, 0, 12, 1, 45, 45 + 330},
      {"whole turn, filled", 45, 45, 1, 12, 1, 45, 45 + 330},
      {"default: northern half", 270, 90, 0, 13, 0, 0, 180},
      {"five degrees short of a turn, open", 45, 40, 0, 13, 0, 50, 405},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CPrimitive2Arc arc;
    arc.SetRedraw(0);
    arc.m_dRadiusX = 100;
    arc.m_dRadiusZ = 50;
    arc.m_FillOpacity = row.fill;
    arc.SetStartAngle(row.start);
    arc.SetEndAngle(row.end);
    std::vector<double> points;
    EXPECT_EQ(arc.ArcOutline(points), row.closed);
    ASSERT_EQ(int(points.size()), 3 * row.count);
    const double f = row.firstDeg * kPi / 180, l = row.lastDeg * kPi / 180;
    EXPECT_NEAR(points[0], 100 * std::cos(f), 1e-3);
    EXPECT_NEAR(points[2], 50 * std::sin(f), 1e-3);
    EXPECT_NEAR(points[points.size() - 3], 100 * std::cos(l), 1e-3);
    EXPECT_NEAR(points[points.size() - 1], 50 * std::sin(l), 1e-3);
  }
}

TEST_F(RegShapeTest, ArcSettersBringAnyFiniteAngleIntoOneTurnAndIgnoreOthers) {
  struct tRow {
    double bearing;
    double internal;  // NaN: unchanged
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const tRow rows[] = {{-90, 180}, {270, 180}, {0, 90}, {1e6, 170}, {-1e6, 10}, {1e300, nan},
                       {nan, nan}, {std::numeric_limits<double>::infinity(), nan}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bearing);
    CPrimitive2Arc arc;
    arc.m_dStartAngle = 33;
    arc.SetStartAngle(row.bearing);
    EXPECT_GE(arc.m_dStartAngle, 0);
    EXPECT_LT(arc.m_dStartAngle, 360);
    if (!std::isnan(row.internal)) {
      EXPECT_NEAR(arc.m_dStartAngle, row.internal, 1e-6);
    }
    if (!std::isfinite(row.bearing)) {
      EXPECT_EQ(arc.m_dStartAngle, 33);
    }
  }
}

TEST_F(RegShapeTest, CircleKeepsBothRadiiEqualThroughEverySetter) {
  CPrimitive2Circle circle;
  const auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(circle.m_dRadiusZ, circle.m_dRadiusX);
  };
  circle.SetRadiusX(40);
  check("radius x");
  EXPECT_EQ(circle.m_dRadiusX, 40);
  circle.SetRadiusZ(7);
  check("radius z");
  EXPECT_EQ(circle.m_dRadiusX, 40);
  unsigned long flags = 1;
  circle.SetDimensions(10, 0, 0, flags);
  check("width");
  EXPECT_EQ(circle.m_dRadiusX, 5);
  EXPECT_EQ(flags, 1u);
  flags = 2;
  circle.SetDimensions(0, 30, 0, flags);
  check("depth");
  EXPECT_EQ(circle.m_dRadiusX, 15);
  flags = 3;
  circle.SetDimensions(10, 0, 0, flags);
  check("depth 0 chosen");
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(circle.m_dRadiusX, 15);
  circle.SetNumOfSegments(64);
  check("segments");
}

TEST_F(RegShapeTest, VertexCountSetterKeepsTo3Through128) {
  struct tRow {
    int count, expected;
  };
  for (const auto& row : {tRow{2, 12}, tRow{129, 12}, tRow{3, 3}, tRow{128, 128}, tRow{-5, 12}, tRow{0, 12}}) {
    CPrimitive2Ellipse ellipse;
    ellipse.SetNumOfSegments(row.count);
    EXPECT_EQ(ellipse.m_nNumOfSegments, row.expected) << row.count;
  }
}

TEST_F(RegShapeTest, SymmetricDimensionRequests) {
  struct tRow {
    const char* name;
    double width, depth;
    unsigned long flags, report;
    double radius;  // expected radius (initial 1)
  };
  const tRow rows[] = {
      {"both, depth smaller", 10, 6, 3, 2, 3}, {"both, width smaller", 6, 10, 3, 1, 3},
      {"equal: depth", 8, 8, 3, 2, 4},        {"height only", 8, 8, 4, 0, 1},
      {"no flags", 8, 8, 0, 0, 1},            {"width 0", 0, 8, 1, 0, 1},
      {"depth 0", 8, 0, 2, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CPrimitive2Circle circle;
    unsigned long flags = row.flags;
    CPrimitive2Reg::SymetricSetDimensions(&circle, row.width, row.depth, 0, flags);
    EXPECT_EQ(flags, row.report);
    EXPECT_EQ(circle.m_dRadiusX, row.radius);
    EXPECT_EQ(circle.m_dRadiusZ, row.radius);
  }
}

TEST_F(RegShapeTest, UnconstrainedDimensionsSetBothRadiiAndNeverReportHeight) {
  CPrimitive2Ellipse ellipse;
  unsigned long flags = 7;
  ellipse.SetDimensions(20, 8, 5, flags);
  EXPECT_EQ(flags, 3u);
  EXPECT_EQ(ellipse.m_dRadiusX, 10);
  EXPECT_EQ(ellipse.m_dRadiusZ, 4);
  ellipse.m_dRadiusX = -2;
  double w = 0, d = 0, h = 1;
  ellipse.GetDimensions(w, d, h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(d, 8);
  EXPECT_EQ(h, 0);
}

// Each kind made through the creator table, configured, written, and read
// back into a fresh shape of the same kind.
TEST_F(RegShapeTest, RecordsWrittenAndReadBackGiveTheSameShapes) {
  RegisterRegularShapes();
  for (int kind : {4, 6, 7, 8}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<CMoveable2> made(CreateShape(1000, kind, 1));
    auto* shape = dynamic_cast<CPrimitive2Reg*>(made.get());
    ASSERT_NE(shape, nullptr);
    shape->m_nNumOfSegments = 200;  // records keep counts above the setter's range
    shape->m_dX = 1200.5;
    shape->m_dY = -340.25;
    shape->m_dHeight = 15;
    shape->m_dYaw = 30;
    shape->m_dRadiusX = 100;
    shape->m_dRadiusZ = kind == 4 || kind == 6 ? 100 : 50;
    auto* arc = dynamic_cast<CPrimitive2Arc*>(shape);
    if (kind == 8) {
      arc->SetStartAngle(350);
      arc->SetEndAngle(10);
    }
    const CString record = shape->GetStringToSave();
    std::unique_ptr<CMoveable2> back(CreateShape(1000, kind, 1));
    auto* read = dynamic_cast<CPrimitive2Reg*>(back.get());
    ASSERT_EQ(read->Load(record), 1) << static_cast<const char*>(record);
    EXPECT_EQ(read->m_nNumOfSegments, 200);
    EXPECT_NEAR(read->m_dX, 1200.5, 1e-6);
    EXPECT_NEAR(read->m_dY, -340.25, 1e-6);
    EXPECT_NEAR(read->m_dHeight, 15, 1e-6);
    EXPECT_NEAR(read->m_dYaw, 30, 1e-6);
    EXPECT_NEAR(read->m_dRadiusX, shape->m_dRadiusX, 1e-6);
    EXPECT_NEAR(read->m_dRadiusZ, shape->m_dRadiusZ, 1e-6);
    EXPECT_EQ(read->GetType(), shape->GetType());
    if (kind == 8) {
      auto* arcBack = dynamic_cast<CPrimitive2Arc*>(read);
      EXPECT_NEAR(arcBack->m_dStartAngle, arc->m_dStartAngle, 1e-6);
      EXPECT_NEAR(arcBack->m_dEndAngle, arc->m_dEndAngle, 1e-6);
    }
  }
}

// A record's vertex count sizes the outline: counts below 1 fail the load,
// as does an arc angle that is not a number; counts of 1 and 2 are kept by
// every kind; a huge finite angle loads. A number that cannot be read
// throws the record reader's error text (answer -1).
TEST_F(RegShapeTest, RecordsWithUnusableValuesFailTheirLoad) {
  RegisterRegularShapes();
  struct tRow {
    const char* name;
    int kind;
    std::string from, to;
    int answer;
    int count;  // the vertex count loaded (not looked at for the arc)
  };
  const tRow rows[] = {
      {"arc count 0", 8, " (Arc) 97 ", " (Arc) 0 ", 0, 0},
      {"arc count -5", 8, " (Arc) 97 ", " (Arc) -5 ", 0, 0},
      {"ellipse count 0", 7, " (Elp) 97 ", " (Elp) 0 ", 0, 0},
      {"ellipse count -5", 7, " (Elp) 97 ", " (Elp) -5 ", 0, 0},
      {"circle count 0", 6, " 97 ", " 0 ", 0, 0},
      {"circle count -5", 6, " 97 ", " -5 ", 0, 0},
      {"circle count 1 kept", 6, " 97 ", " 1 ", 1, 1},
      {"circle count 2 kept", 6, " 97 ", " 2 ", 1, 2},
      {"polygon count 1 kept", 4, " 97 ", " 1 ", 1, 1},
      {"polygon count 2 kept", 4, " 97 ", " 2 ", 1, 2},
      {"ellipse count 2 kept", 7, " (Elp) 97 ", " (Elp) 2 ", 1, 2},
      {"ellipse count 65536 kept", 7, " (Elp) 97 ", " (Elp) 65536 ", 1, 65536},
      // Finer outlines than a frame draws are bounded, with a warning.
      {"ellipse count 70000 bounded", 7, " (Elp) 97 ", " (Elp) 70000 ", 1, 65536},
      {"ellipse count beyond memory bounded", 7, " (Elp) 97 ", " (Elp) 2000000000 ", 1, 65536},
      {"circle count 1048576 bounded", 6, " 97 ", " 1048576 ", 1, 65536},
      {"arc start 1e6", 8, " 180.000000 (Ang)", " 1000000 (Ang)", 1, 0},
      {"arc start NaN", 8, " 180.000000 (Ang)", " nan (Ang)", 0, 0},
      {"circle Ang without number", 6, "(Ang) 0.000000", "(Ang) x", 0, 0},
      {"arc x a letter", 8, " (Arc) 97 ", " (Arc) 97 q ", -1, 0},
      {"arc start angle a letter", 8, " 180.000000 (Ang)", " q (Ang)", -1, 0},
      {"ellipse count a letter", 7, " (Elp) 97 ", " (Elp) z ", -1, 0},
      {"circle count a letter", 6, " 97 ", " z ", -1, 0},
      {"polygon radius a letter", 4, " 97 ", " 97 1 2 3 r ", -1, 0},
  };
  std::vector<std::string> warnings;
  SetMessageBoxPresenter([&warnings](const char* text, const char*, long) {
    warnings.push_back(text ? text : "");
    return 1;
  });
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    warnings.clear();
    std::unique_ptr<CMoveable2> made(CreateShape(1000, row.kind, 1));
    auto* shape = dynamic_cast<CPrimitive2Reg*>(made.get());
    shape->m_nNumOfSegments = 97;
    std::string record = static_cast<const char*>(shape->GetStringToSave());
    const auto at = record.find(row.from);
    ASSERT_NE(at, std::string::npos) << record;
    record.replace(at, row.from.size(), row.to);
    std::unique_ptr<CMoveable2> back(CreateShape(1000, row.kind, 1));
    auto* read = dynamic_cast<CPrimitive2Reg*>(back.get());
    if (row.answer < 0) {
      EXPECT_THROW(read->Load(CString(record.c_str())), CProfileError) << record;
      continue;
    }
    EXPECT_EQ(read->Load(CString(record.c_str())), row.answer) << record;
    if (row.answer && row.kind != 8) {
      const bool bounded = std::string(row.name).find("bounded") != std::string::npos;
      EXPECT_EQ(read->m_nNumOfSegments, row.count);
      ASSERT_EQ(warnings.size(), bounded ? 1u : 0u);
      if (bounded) {
        EXPECT_NE(warnings[0].find("drawn with 65536"), std::string::npos) << warnings[0];
      }
    } else if (row.answer) {
      auto* arc = dynamic_cast<CPrimitive2Arc*>(read);
      ASSERT_NE(arc, nullptr);
      std::vector<double> points;
      arc->ArcOutline(points);
      EXPECT_EQ(points.size() % 3, 0u);
      EXPECT_GE(arc->m_dStartAngle, -360);
      EXPECT_LT(arc->m_dStartAngle, 360);
    }
  }
  SetMessageBoxPresenter(nullptr);
}

// Records of the older form carry no tag: the centre, a point on the axes
// whose ground distances give the radii and, for the arc, two points whose
// directions give the end and start angles. The vertex count keeps its low
// 16 bits.
TEST_F(RegShapeTest, OlderUntaggedRecordsGiveRadiiAndAnglesFromPoints) {
  const std::string prefix = "0.000000 0 255 0 100 100 100 2 ";
  const std::string tail = " (SHW) 1 (Msg) -1";
  struct tRow {
    const char* name;
    int kind;
    std::string values;
    int answer;
    int count;
    double end, start;  // arc only
    double yaw;         // the record's shape yaw, the shape's yaw without an "Ang" part
  };
  const tRow rows[] = {
      {"ellipse", 7, "12 1000 2000 1100 2050 5 15", 1, 12, 0, 0, 15},
      {"ellipse count in low 16 bits", 7, "70000 1000 2000 1100 2050 5 0", 1, 4464, 0, 0, 0},
      {"ellipse count 65536 + 2", 7, "65538 1000 2000 1100 2050 5 0", 1, 2, 0, 0, 0},
      {"ellipse count 65536: none", 7, "65536 1000 2000 1100 2050 5 0", 0, 0, 0, 0, 0},
      {"arc of 1", 8, "1 1000 2000 1100 2050 5 1300 2000 700 2000 25", 1, 1, 0, 180.0000259887551, 25},
      {"arc east and west", 8, "12 1000 2000 1100 2050 5 1300 2000 700 2000 25", 1, 12, 0, 180.0000259887551, 25},
      // A record cut short throws the reader's error text (-1).
      {"arc missing a point", 8, "12 1000 2000 1100 2050 5 1300 2000", -1, 0, 0, 0, 0},
      {"ellipse with a letter for the centre", 7, "12 1000 y 1100 2050 5 0", -1, 0, 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CPrimitive2Arc arc;
    CPrimitive2Ellipse ellipse;
    CPrimitive2Reg& shape = row.kind == 8 ? static_cast<CPrimitive2Reg&>(arc) : ellipse;
    const std::string record = std::to_string(row.kind) + " " + prefix + row.values + tail;
    if (row.answer < 0) {
      EXPECT_THROW(shape.Load(CString(record.c_str())), CProfileError) << record;
      continue;
    }
    ASSERT_EQ(shape.Load(CString(record.c_str())), row.answer) << record;
    if (!row.answer) continue;
    EXPECT_EQ(shape.m_nNumOfSegments, row.count);
    EXPECT_EQ(shape.m_dX, 1000);
    EXPECT_EQ(shape.m_dY, 2000);
    EXPECT_NEAR(shape.m_dRadiusX, 100, 1e-9);
    EXPECT_NEAR(shape.m_dRadiusZ, 50, 1e-9);
    EXPECT_EQ(shape.m_dYaw, row.yaw);
    if (row.kind == 8) {
      EXPECT_NEAR(arc.m_dEndAngle, row.end, 1e-12);
      EXPECT_NEAR(arc.m_dStartAngle, row.start, 1e-12);
    }
  }
}

// For height type 1 the record carries the relative height after the tag
// "PvtRlt": the circle's right after its yaw, behind a blank.
TEST_F(RegShapeTest, PivotRelativeRecordsCarryTheRelativeHeight) {
  struct tRow {
    int kind;
    const char* expected;
  };
  RegisterRegularShapes();
  for (const auto& row : {tRow{6, "(Ang) 30.000000 (PvtRlt) 12.500000"}, tRow{7, "(Ang) 30.000000 (PvtRlt) 12.500000 "},
                          tRow{8, "(Ang) 30.000000 (PvtRlt) 12.500000 "}}) {
    SCOPED_TRACE(row.kind);
    std::unique_ptr<CMoveable2> made(CreateShape(1000, row.kind, 1));
    auto* shape = dynamic_cast<CPrimitive2Reg*>(made.get());
    shape->SetRedraw(0);
    shape->m_nHeightType = CMoveable2::kHeightFlat;
    shape->m_dHeight = 12.5;
    shape->m_dYaw = 30;
    const std::string record = static_cast<const char*>(shape->GetStringToSave());
    EXPECT_NE(record.find(row.expected), std::string::npos) << record;
  }
}

// The application as a record of a project older than 4.06.000 sees it.
class OlderProjectApp : public orvtest::FakeAppServices {
 public:
  OlderProjectApp() { loading = true; }
  CString GetFlyFileVersion() override { return CString("4.05.000"); }
};

// In a project older than 4.06.000 the tag "PvtRlt" carries the relative
// height and makes the height type 1; a tag whose number cannot be read
// fails the record of every regular shape rather than passing as a missing
// tag: the circle and the regular polygon answer 0 with the record's height
// as the relative height, the arc and the ellipse throw the reader's error
// text.
TEST_F(RegShapeTest, OlderPivotRelativeTagWithoutANumberFailsTheRecord) {
  RegisterRegularShapes();
  struct tRow {
    const char* name;
    const char* tag;
    int answer;
  };
  const tRow rows[] = {
      {"a number", " (PvtRlt) 12.5 ", 1},
      {"no tag: the record's height", "", 1},
      {"a word", " (PvtRlt) x ", 0},
      {"not a number", " (PvtRlt) nan ", 0},
      {"nothing after it", " (PvtRlt)", 0},
  };
  for (int kind : {4, 6, 7, 8}) {
    std::unique_ptr<CMoveable2> made(CreateShape(1000, kind, 1));
    auto* shape = dynamic_cast<CPrimitive2Reg*>(made.get());
    ASSERT_NE(shape, nullptr);
    shape->m_nHeightType = CMoveable2::kHeightAboveTerrain;
    shape->m_dHeight = 7;
    const std::string record = static_cast<const char*>(shape->GetStringToSave());
    for (const tRow& row : rows) {
      SCOPED_TRACE(std::to_string(kind) + ": " + row.name);
      OlderProjectApp older;
      std::unique_ptr<CMoveable2> back(CreateShape(1000, kind, 1));
      auto* read = dynamic_cast<CPrimitive2Reg*>(back.get());
      const std::string tagged = record + row.tag;
      read->m_dHeight = -1;
      if (!row.answer && (kind == 7 || kind == 8)) {
        EXPECT_THROW(read->Load(CString(tagged.c_str())), CProfileError) << tagged;
        continue;
      }
      EXPECT_EQ(read->Load(CString(tagged.c_str())), row.answer) << tagged;
      // A circle's or regular polygon's failed tag leaves the record's
      // height as the relative height.
      if (!row.answer && (kind == 4 || kind == 6)) {
        EXPECT_NEAR(read->m_dHeight, 7, 1e-9);
      }
      if (!row.answer) continue;
      const bool tag = row.tag[0] != 0;
      EXPECT_EQ(read->m_nHeightType, tag ? CMoveable2::kHeightFlat : CMoveable2::kHeightAboveTerrain);
      EXPECT_NEAR(read->m_dHeight, tag ? 12.5 : 7, 1e-9);
    }
    InstallAppServices(&app);
  }
}

// The creation entries place the shape, keep its values and add it to the
// store; a vertex count below 1 is refused before anything is made, 1 and 2
// are kept.
TEST_F(RegShapeTest, CreationEntriesMakeStoredShapesAndRefuseTooFewVertices) {
  CArmy2 army;
  InstallObjectStore(&army);
  struct tRow {
    const char* name;
    int segments;
    int answer;
  };
  for (const auto& row : {tRow{"12", 12, 0}, tRow{"3", 3, 0}, tRow{"2", 2, 0}, tRow{"1", 1, 0},
                          tRow{"0", 0, int(0x80000000u)}, tRow{"-5", -5, int(0x80000000u)}}) {
    SCOPED_TRACE(row.name);
    CPrimitive2Arc* arc = nullptr;
    EXPECT_EQ(CPrimitive2Arc::ComCreateArc(10, 20, 5, 100, 50, 0, 90, row.segments, 0xFF, 0, 0xFF00, 0, 0,
                                           CString(), &arc),
              row.answer);
    CPrimitive2Ellipse* ellipse = nullptr;
    EXPECT_EQ(CPrimitive2Ellipse::ComCreateEllipse(10, 20, 5, 100, 50, row.segments, 0xFF, 0, 0xFF00, 0, 0,
                                                   CString("e"), &ellipse),
              row.answer);
    CPrimitive2Circle* circle = nullptr;
    EXPECT_EQ(CPrimitive2Circle::ComCreateCircle(10, 20, 5, 30, row.segments, 0xFF, 0, 0xFF00, 0, 0, CString("c"),
                                                 &circle),
              row.answer);
    if (row.answer != 0) {
      EXPECT_EQ(arc, nullptr);
      EXPECT_EQ(ellipse, nullptr);
      EXPECT_EQ(circle, nullptr);
      continue;
    }
    ASSERT_TRUE(arc && ellipse && circle);
    EXPECT_EQ(arc->m_nNumOfSegments, row.segments);
    EXPECT_EQ(arc->m_dX, 10);
    EXPECT_EQ(arc->m_dY, 20);
    EXPECT_EQ(arc->m_dRadiusZ, 50);
    EXPECT_NEAR(arc->m_dStartAngle, 90, 1e-9);
    EXPECT_NEAR(arc->m_dEndAngle, 0, 1e-9);
    EXPECT_EQ(ellipse->m_dRadiusX, 100);
    EXPECT_EQ(ellipse->m_dRadiusZ, 50);
    EXPECT_EQ(circle->m_dRadiusZ, 30);
    EXPECT_EQ(circle->m_nNumOfSegments, row.segments);
    EXPECT_EQ(circle->GetRedraw(), 1);
  }
  // A finer outline than a frame draws is bounded, with a warning.
  std::vector<std::string> warnings;
  SetMessageBoxPresenter([&warnings](const char* text, const char*, long) {
    warnings.push_back(text ? text : "");
    return 1;
  });
  CPrimitive2Circle* fine = nullptr;
  EXPECT_EQ(CPrimitive2Circle::ComCreateCircle(10, 20, 5, 30, 1 << 20, 0xFF, 0, 0xFF00, 0, 0, CString("f"), &fine), 0);
  ASSERT_NE(fine, nullptr);
  EXPECT_EQ(fine->m_nNumOfSegments, CPrimitive2Reg::kMaxRecordSegments);
  EXPECT_EQ(warnings.size(), 1u);
  SetMessageBoxPresenter(nullptr);
  army.UnLoad();
  InstallObjectStore(nullptr);
}

// The information texts: the pivot's rows, then the radius rows in the
// user's altitude unit (a negative radius shown by its size); the circle
// and the regular polygon show one radius, the ellipse and the arc two.
TEST_F(RegShapeTest, InformationTextsShowTheRadiiInTheAltitudeUnit) {
  struct tRow {
    const char* name;
    std::unique_ptr<CPrimitive2Reg> shape;
    std::vector<std::string> metres, feet;  // rows that must appear
    std::vector<std::string> absent;
  };
  std::vector<tRow> rows;
  rows.push_back({"circle", std::make_unique<CPrimitive2Circle>(), {"<p var=\"Radius\">30.00 "},
                  {"<p var=\"Radius\">98.43 "}, {"Radius X", "Radius Y"}});
  rows.push_back({"regular polygon", std::make_unique<CPrimitive2Regular>(), {"<p var=\"Radius\">30.00 "},
                  {"<p var=\"Radius\">98.43 "}, {"Radius X", "Radius Y"}});
  rows.push_back({"ellipse",
                  std::make_unique<CPrimitive2Ellipse>(),
                  {"<p var=\"Radius X\">30.00 ", "<p var=\"Radius Y\">12.50 "},
                  {"<p var=\"Radius X\">98.43 ", "<p var=\"Radius Y\">41.01 "},
                  {"var=\"Radius\""}});
  rows.push_back({"arc",
                  std::make_unique<CPrimitive2Arc>(),
                  {"<p var=\"Radius X\">30.00 ", "<p var=\"Radius Y\">12.50 "},
                  {"<p var=\"Radius X\">98.43 ", "<p var=\"Radius Y\">41.01 "},
                  {"var=\"Radius\""}});
  for (tRow& row : rows) {
    SCOPED_TRACE(row.name);
    row.shape->SetRedraw(0);
    row.shape->m_dRadiusX = -30;
    row.shape->m_dRadiusZ = 12.5;
    const std::string metres = static_cast<const char*>(row.shape->GetGeneralInfoString());
    CUnits units;
    units.SetAltitudeUnit(kAltitudeFeet);
    const std::string feet = static_cast<const char*>(row.shape->GetGeneralInfoString());
    CUnits::ResetForTests();
    // The pivot's rows come first, the radius rows after them.
    const size_t pivot = metres.find("Pivot Altitude");
    ASSERT_NE(pivot, std::string::npos) << metres;
    for (const std::string& want : row.metres) EXPECT_GT(metres.find(want), pivot) << metres;
    for (const std::string& want : row.feet) EXPECT_NE(feet.find(want), std::string::npos) << feet;
    for (const std::string& not_there : row.absent) EXPECT_EQ(metres.find(not_there), std::string::npos) << metres;
  }
}

// The box spans the radii around the pivot on the ground and rises from
// the stored relative height by a fifth of the east-west radius, whatever
// the height type.
TEST_F(RegShapeTest, BoundingBoxSpansTheRadiiAndAFifthOfTheRadiusUp) {
  for (int type : {CMoveable2::kHeightAboveTerrain, CMoveable2::kHeightAbsolute}) {
    SCOPED_TRACE(type);
    CPrimitive2Ellipse ellipse;
    ellipse.SetRedraw(0);
    ellipse.m_nHeightType = type;
    ellipse.m_dX = 1000;
    ellipse.m_dY = -2000;
    ellipse.m_dHeight = 7;
    ellipse.m_dRadiusX = 100;
    ellipse.m_dRadiusZ = 40;
    _LomixVec min{}, max{};
    ellipse.GetMinMaxBox(min, max);
    EXPECT_NEAR(min.x, 900, 1e-6);
    EXPECT_NEAR(max.x, 1100, 1e-6);
    // The engine's offsets run north-south along its own z axis; the box
    // spans the radius either way.
    EXPECT_NEAR(std::min(min.z, max.z), -2040, 1e-6);
    EXPECT_NEAR(std::max(min.z, max.z), -1960, 1e-6);
    EXPECT_EQ(min.y, 7);
    EXPECT_EQ(max.y, 27);
  }
}

}  // namespace
