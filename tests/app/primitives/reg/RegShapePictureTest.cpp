// Regular shapes drawn through the real OpenGL path over the flat grey
// database seen straight down: a filled circle of many vertices shows its
// fill colour inside the true circle and grey outside it, and a filled
// half-ellipse arc is closed by its chord (its southern half stays grey).
// Over the cell database a filled circle of 300 m draped on the terrain
// covers the cells whose centres lie inside it and no other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "app/primitives/reg/Arc.h"
#include "app/primitives/reg/Circle.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/GreyDatabase.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/primitives/base/ShapeCellPictureFixture.h"
#include "tests/app/primitives/base/ShapePictureFixture.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"

namespace {

using orvtest::InsideBy;
using orvtest::Near;
using orvtest::tPixel;

constexpr double kPi = 3.14159265358979323846;
const Rgba kRed{255, 0, 0, 255};

class RegShapePicture : public orvtest::ShapePictureFixture {
 protected:
  void Draw() { ShapePictureFixture::Draw(orvtest::GreyNadir()); }
  // A red filled shape, absolute 1 m up at the map's centre.
  static void Dress(CPrimitive2Reg& shape, double radiusX, double radiusZ) {
    double x = 0, y = 0;
    orvtest::GreyMapToWorld(orvtest::kGreySide / 2.0, orvtest::kGreySide / 2.0, &x, &y);
    shape.SetRedraw(0);
    shape.SetHeightType(CMoveable2::kHeightAbsolute, 0, 0);
    shape.SetPosition(x, y, 1, 0, 0, 0);
    shape.SetFillOpacity(1, 0);
    shape.SetFillColor(0x0000FF);
    shape.m_dRadiusX = radiusX;
    shape.m_dRadiusZ = radiusZ;
    shape.m_nNumOfSegments = 128;
    shape.SetRedraw(1);
  }
  // The projected true ellipse from angle a0 to a1 (counter-clockwise from
  // east), in many steps.
  static std::vector<tPixel> Projected(const CPrimitive2Reg& shape, double a0, double a1) {
    std::vector<tPixel> outline;
    for (int i = 0; i <= 360; ++i) {
      const double a = a0 + (a1 - a0) * i / 360;
      const auto p = orvtest::ProjectToPixel(shape.m_dX + shape.m_dRadiusX * std::cos(a), 1,
                                             shape.m_dY + shape.m_dRadiusZ * std::sin(a));
      outline.push_back({p.x, p.y});
    }
    return outline;
  }
  void ExpectFilled(const std::vector<tPixel>& outline, double margin) { ExpectOutline(outline, kRed, margin, 2, 1000); }
};

TEST_F(RegShapePicture, AFilledCircleCoversTheTrueCircle) {
  CPrimitive2Circle circle;
  Dress(circle, 60, 60);
  circle.Draw();
  ASSERT_TRUE(circle.IsValid());
  Draw();
  Save("circle");
  ExpectFilled(Projected(circle, 0, 2 * kPi), 1.5);
  EXPECT_TRUE(shown.empty());
}

TEST_F(RegShapePicture, AFilledArcIsClosedByItsChord) {
  CPrimitive2Arc arc;
  Dress(arc, 80, 50);
  arc.SetRedraw(0);
  arc.SetStartAngle(270);  // bearings: the northern half
  arc.SetEndAngle(90);
  arc.SetRedraw(1);
  ASSERT_TRUE(arc.IsValid());
  Draw();
  Save("arc");
  ExpectFilled(Projected(arc, 0, kPi), 1.5);
  EXPECT_TRUE(shown.empty());
}

class RegShapeCellPicture : public orvtest::ShapeCellPictureFixture {};

TEST_F(RegShapeCellPicture, AFilledCircleOnTheTerrainCoversTheCellsWhoseCentresLieInside) {
  constexpr double kCx = 512, kCy = -512, kRadius = 300;
  CPrimitive2Circle circle;
  circle.SetRedraw(0);
  circle.SetHeightType(CMoveable2::kHeightOnTerrain, 0, 0);
  circle.SetPosition(kCx, kCy, 0, 0, 0, 0);
  circle.SetFillOpacity(1, 0);
  circle.SetFillColor(0x0000FF);
  circle.SetOutlineColor(0x0000FF);
  circle.SetNumOfSegments(64);
  circle.SetRadiusX(kRadius);
  circle.SetRedraw(1);
  ASSERT_TRUE(circle.IsValid());
  ShapePictureFixture::Draw(NadirOver(kCx, kCy, 1900));
  Save("cells");
  // A cell centre a few metres from the circle (a pixel is about 5 m) is
  // left out; every other one is red exactly when it lies inside.
  const auto [inside, outside] = ExpectCells(
      [&](double x, double y) {
        const double d = std::hypot(x - kCx, y - kCy) - kRadius;
        return std::fabs(d) < 8 ? -1 : d < 0 ? 1 : 0;
      },
      kRed);
  EXPECT_GE(inside, 60);
  EXPECT_GE(outside, 30);
  EXPECT_TRUE(shown.empty());
}

}  // namespace
