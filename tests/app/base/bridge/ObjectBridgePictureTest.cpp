// The primitive and model bridges drawing through the real OpenGL path over
// a flat database of one uniform 565-exact grey seen straight down: a red
// polygon made through the primitive bridge shows red inside its projected
// outline and grey just outside, and grey again once the bridge destroyed
// it; the cube written by xwrite, placed through the model bridge, covers
// its projected top in the top's red with grey around it. Expected places
// come from the frame's own matrices (ScreenProjection).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/base/bridge/LomixModel.h"
#include "app/base/bridge/LomixPrimitive.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/app/base/bridge/GreyDatabase.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tools/models/xwrite/XWriter.h"

namespace {

using orvtest::InsideBy;
using orvtest::Near;
using orvtest::tPixel;

using orvtest::kGrey;
using orvtest::kGreySide;
constexpr int kSide = kGreySide;
constexpr int kW = 200, kH = 150;
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreyRgba{kGrey[0], kGrey[1], kGrey[2], 255};

class ObjectBridgePicture : public testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
    ResetLomixPrimitiveBatch();
    orvtest::OpenGreySession(dir.path(), kW, kH, &session);
  }
  void TearDown() override { SetMessageBoxPresenter(nullptr); }

  // Frames until the view is complete again.
  void Draw() {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(session->DrawComplete(camera), 0) << session->Error();
  }
  void Save(const char* tag) {
    if (!std::getenv("ORV_SAVE_PICTURES") && !HasFailure()) return;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    session->Frame().WritePng(std::string(info->test_suite_name()) + "." + info->name() + "." + tag + ".png");
  }
  // Counts the pixels more than margin inside the outline that are not
  // inside, and those more than margin outside that are not outside.
  void ExpectOutline(const std::vector<tPixel>& outline, Rgba inside, double margin, int tolerance,
                     int* insideCount) {
    const SwappedFrame f = session->Frame();
    int wrongIn = 0, wrongOut = 0, in = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const double by = InsideBy(outline, tPixel{x + 0.5, y + 0.5});
        const Rgba got = f.At(x, y);
        if (by > margin) {
          ++in;
          wrongIn += !Near(got, inside, tolerance);
        } else if (by < -margin) {
          wrongOut += !Near(got, kGreyRgba, tolerance);
        }
      }
    EXPECT_EQ(wrongIn, 0) << "of " << in << " pixels inside";
    EXPECT_EQ(wrongOut, 0) << "pixels outside";
    *insideCount = in;
  }

  orvtest::TempDir dir;
  std::unique_ptr<orvtest::LomixSession> session;
  const _MPTVIEWPOINT camera = orvtest::GreyNadir();
  std::vector<std::string> shown;
};

TEST_F(ObjectBridgePicture, ARedPolygonShowsInsideItsOutlineAndGoesWithItsBridge) {
  // A 60 m square of map pixels around the view's centre, 1 m up.
  std::vector<double> points;
  std::vector<tPixel> outline;
  for (const auto& [u, w] : {std::pair{216.0, 216.0}, {276.0, 216.0}, {276.0, 276.0}, {216.0, 276.0}}) {
    double x = 0, y = 0;
    orvtest::GreyMapToWorld(u, w, &x, &y);
    points.insert(points.end(), {x, 1.0, y});
  }
  {
    CLomixPrimitiveVectors polygon(nullptr, 0, 0, 0);
    ASSERT_TRUE(polygon.AddVector(4, points.data(), 1, 0)) << polygon.GetLastResult();
    ASSERT_TRUE(polygon.SetFillColor(1, 0, 0, 1));
    Draw();
    for (int k = 0; k < 4; ++k) {
      const orvtest::tScreenPixel p = orvtest::ProjectToPixel(points[3 * k], points[3 * k + 1], points[3 * k + 2]);
      outline.push_back({p.x, p.y});
    }
    Save("red");
    int in = 0;
    ExpectOutline(outline, kRed, 2, 2, &in);
    EXPECT_GT(in, 1000);
    polygon.Destroy();
    EXPECT_EQ(polygon.GetInstance(), nullptr);
  }
  Draw();
  Save("destroyed");
  int in = 0;
  ExpectOutline(outline, kGreyRgba, 2, 2, &in);
  EXPECT_TRUE(shown.empty());
}

TEST_F(ObjectBridgePicture, TheCubePlacedThroughTheModelBridgeCoversItsProjectedTop) {
  ASSERT_TRUE(WriteXFile(dir.file("cube.x"), CubeScene(32)));
  double x = 0, y = 0;
  orvtest::GreyMapToWorld(kSide / 2.0, kSide / 2.0, &x, &y);
  CLomix3D cube(nullptr);
  ASSERT_TRUE(cube.Create(dir.file("cube.x").c_str(), 30, x, 2, y, 0, 0, 0, 0, 0)) << cube.GetLastResult();
  _LomixVec lo{}, hi{};
  ASSERT_TRUE(cube.GetWorldBox(&lo, &hi));
  EXPECT_NEAR(hi.x - lo.x, 30, 1e-6);
  Draw();
  Save("cube");
  std::vector<tPixel> top;
  for (const auto& [cx, cz] : {std::pair{lo.x, lo.z}, {hi.x, lo.z}, {hi.x, hi.z}, {lo.x, hi.z}}) {
    // The world box's z is the map's y.
    const orvtest::tScreenPixel p = orvtest::ProjectToPixel(cx, hi.y, cz);
    top.push_back({p.x, p.y});
  }
  int in = 0;
  ExpectOutline(top, kRed, 1, 2, &in);
  EXPECT_GT(in, 300);
  EXPECT_TRUE(cube.Destroy());
  EXPECT_TRUE(shown.empty());
}

}  // namespace
