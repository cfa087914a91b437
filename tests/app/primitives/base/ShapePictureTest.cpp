// Shapes drawn through the real OpenGL path over a flat grey database seen
// straight down: the test shape's filled square shows its fill colour
// inside its projected outline and grey outside; a box meshed by the prism
// expansion shows its top in the fill colour, and seen from the south its
// front wall shows the fill colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "app/primitives/mesh/ExpandFlat.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/GreyDatabase.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/primitives/base/ShapePictureFixture.h"
#include "tests/app/primitives/base/TestShape.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"

namespace {

using orvtest::InsideBy;
using orvtest::Near;
using orvtest::tPixel;


// The test shape's square raised into a 30 m box by the prism expansion.
class TestBox : public orvtest::CTestShape, private CPrimitive2ExpandFlat {
 public:
  int Draw() override {
    if (!m_bRedraw) return 1;
    double vertices[3 * 8];
    CalcBasePoints(vertices);
    int triangleCount = 0, lineCount = 0;
    unsigned short* triangles = nullptr;
    unsigned short* lines = nullptr;
    const int meshed = MakeExpand(4, vertices, triangleCount, triangles, lineCount, lines, 30);
    auto fresh = std::make_unique<CLomixPrimitiveVectors>(nullptr, 0, 0, 1);
    if (meshed) fresh->Create(8, vertices, triangleCount, triangles, lineCount, lines);
    delete[] triangles;
    delete[] lines;
    fresh->SetPivot(m_dX, GetHeight(kHeightOwn, 0), m_dY);
    std::swap(m_pVectors, fresh);
    return CPrimitive2::Draw();
  }
};

class ShapePicture : public orvtest::ShapePictureFixture {
 protected:
  // Places the shape absolute, height metres up, at the map's centre.
  static void Place(CPrimitive2& shape, double height) {
    double x = 0, y = 0;
    orvtest::GreyMapToWorld(orvtest::kGreySide / 2.0, orvtest::kGreySide / 2.0, &x, &y);
    shape.m_bRedraw = 0;
    shape.SetHeightType(CMoveable2::kHeightAbsolute, 0, 0);
    shape.SetPosition(x, y, height, 0, 0, 0);
    shape.m_bRedraw = 1;
  }
  // The projected outline of the shape's square at height above its pivot.
  static std::vector<tPixel> Outline(CPrimitive2& shape, double height) {
    std::vector<tPixel> outline;
    for (const auto& [dx, dy] : {std::pair{-50.0, -50.0}, {50.0, -50.0}, {50.0, 50.0}, {-50.0, 50.0}}) {
      const orvtest::tScreenPixel p = orvtest::ProjectToPixel(shape.m_dX + dx, height, shape.m_dY + dy);
      outline.push_back({p.x, p.y});
    }
    return outline;
  }
  void ExpectOutline(const std::vector<tPixel>& outline, Rgba inside, double margin, int tolerance) {
    ShapePictureFixture::ExpectOutline(outline, inside, margin, tolerance, 1000);
  }
};

TEST_F(ShapePicture, AFilledSquareShowsItsFillColourInsideItsOutline) {
  orvtest::CTestShape shape;
  Place(shape, 1);
  shape.m_bRedraw = 0;
  shape.SetFillOpacity(1, 0);
  shape.SetFillColor(0x0000FF);  // red
  shape.m_bRedraw = 1;
  shape.Draw();
  ASSERT_TRUE(shape.IsValid());
  Draw(orvtest::GreyNadir());
  Save("square");
  ExpectOutline(Outline(shape, 1), Rgba{255, 0, 0, 255}, 2, 2);
  EXPECT_TRUE(shown.empty());
}

TEST_F(ShapePicture, ABoxShowsItsTopAndItsWallsCloseIt) {
  TestBox box;
  Place(box, 1);
  box.m_bRedraw = 0;
  box.SetFillOpacity(1, 0);
  box.SetFillColor(0xFF0000);  // blue
  box.m_bRedraw = 1;
  box.Draw();
  ASSERT_TRUE(box.IsValid());
  Draw(orvtest::GreyNadir());
  Save("top");
  ExpectOutline(Outline(box, 31), Rgba{0, 0, 255, 255}, 2, 40);
  // From the south, low: the front wall stands in front of the ground.
  const _MPTVIEWPOINT side{box.m_dX, 60, box.m_dY - 150, -15, 0, 0};
  Draw(side);
  Save("side");
  const SwappedFrame f = session->Frame();
  const orvtest::tScreenPixel centre =  // the middle of the front wall
      orvtest::ProjectToPixel(box.m_dX, 16, box.m_dY - 50);
  ASSERT_GE(centre.x, 0);
  ASSERT_LT(centre.x, kW);
  ASSERT_GE(centre.y, 0);
  ASSERT_LT(centre.y, kH);
  EXPECT_TRUE(Near(f.At(int(centre.x), int(centre.y)), Rgba{0, 0, 255, 255}, 40)) << "the front wall";
  EXPECT_TRUE(shown.empty());
}

}  // namespace
