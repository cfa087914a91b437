// A project opened through the application as the shell opens it, drawn by
// the real engine on an offscreen window: its home puts the camera over the
// flat cell database looking down, idle calls draw until the page hears
// quality 100, and every cell centre in view shows its source colour where
// the engine's projection of the camera puts it. The packed form of the
// project draws the same frame byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/view/camera/Plane.h"
#include "app/view/render/Render.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/Poll.h"
#include "tools/project/flypack/FlyPack.h"

namespace picture_test {
namespace {

using orvtest::QualitySink;
using orvtest::RampHeight;

constexpr int kWidth = 320, kHeight = 240;
constexpr int kIdleBound = 400;

enum class Form { Text, Packed };

// One frame's pixels, top row first.
struct tFrame {
  std::vector<Rgba> pixels;
  bool operator==(const tFrame& o) const {
    if (pixels.size() != o.pixels.size()) return false;
    for (size_t i = 0; i < pixels.size(); ++i)
      if (pixels[i].r != o.pixels[i].r || pixels[i].g != o.pixels[i].g || pixels[i].b != o.pixels[i].b ||
          pixels[i].a != o.pixels[i].a)
        return false;
    return true;
  }
};

class AppPictureTest : public orvtest::AppPictureFixture {
 protected:
  AppPictureTest() : AppPictureFixture(ORV_RESOURCES_DIR) {}
  std::string ProjectText() const {
    char text[512];
    std::snprintf(text, sizeof text,
                  "[MPT]\nFileName=%s/%s\n[START_POSITION]\nX=512\nY=-512\nHeight=%.3f\nYaw=0\nPitch=0\n"
                  "CameraDeltaPitch=-90\n",
                  viewdbs::Folder().c_str(), viewdbs::kFlatName, RampHeight(512) + 700);
    return text;
  }
  std::string Project(Form form) {
    const std::string text = ProjectText();
    if (form == Form::Text) {
      const std::string path = dir.file("cells.ovh");
      std::ofstream(path, std::ios::binary) << text;
      return path;
    }
    std::string packed;
    flypack::tOptions options;
    EXPECT_TRUE(flypack::Pack(text, options, packed));
    const std::string path = dir.file("cells.fly");
    std::ofstream(path, std::ios::binary) << packed;
    return path;
  }

  // Opens the project in a fresh application on the window, idles until the
  // page hears quality 100, checks the cells and returns the frame.
  tFrame DrawAndCheck(Form form) {
    tFrame out;
    OffscreenWindow window(kWidth, kHeight);
    QualitySink sink;
    _Module.SetSite(&sink);
    COrvandelXApp app;
    EXPECT_EQ(app.InitInstance(window.Info(), nullptr), 1);
    LomixMPTGetDataFromDisk(1);
    const std::string path = Project(form);
    EXPECT_EQ(OVGetMain()->OnFileOpen(CString(path.c_str())), 1);
    int idles = 0;
    while (sink.last != 100 && idles < kIdleBound) {
      app.OnIdle();
      ++idles;
    }
    EXPECT_EQ(sink.last, 100) << "after " << idles << " idle calls";
    orvtest::RunFor([&] { app.OnIdle(); });

    // The render settings know the flat terrain, and picking and heights
    // answer through them.
    CRender* render = OVGetRender();
    EXPECT_FALSE(render->m_bGeographic);
    EXPECT_NEAR(std::fabs(render->m_Extent.x2 - render->m_Extent.x1), viewdbs::kFlatSide, 1);
    EXPECT_NEAR(render->GetGroundHeight(400.5, -300, 0, 0, -1, 0, nullptr, 0), RampHeight(400.5), 0.5);
    double wx = 0, wy = 0, wh = 0;
    int type = 0;
    unsigned id = 0;
    EXPECT_EQ(render->Screen2World(kWidth / 2, kHeight / 2, &wx, &wy, &wh, &type, id, nullptr), 1);
    EXPECT_NEAR(wx, 512, 4);
    EXPECT_NEAR(wy, -512, 4);
    EXPECT_NEAR(wh, RampHeight(wx), 0.5);
    EXPECT_EQ(render->Screen2World(-1, 5, &wx, &wy, &wh, &type, id, nullptr), 0);

    // The map upright: north above south, east right of west.
    const orvtest::tScreenPixel north = orvtest::ProjectToPixel(512, RampHeight(512), -448);
    const orvtest::tScreenPixel south = orvtest::ProjectToPixel(512, RampHeight(512), -576);
    const orvtest::tScreenPixel west = orvtest::ProjectToPixel(448, RampHeight(448), -512);
    const orvtest::tScreenPixel east = orvtest::ProjectToPixel(576, RampHeight(576), -512);
    EXPECT_LT(north.y, south.y);
    EXPECT_NEAR(north.x, south.x, 2);
    EXPECT_LT(west.x, east.x);
    EXPECT_NEAR(west.y, east.y, 2);

    const SwappedFrame frame(window.Port());
    int probed = 0;
    for (int j = 0; j < viewdbs::kFlatSide / viewdbs::kCell; ++j)
      for (int i = 0; i < viewdbs::kFlatSide / viewdbs::kCell; ++i) {
        const double x = (i + 0.5) * viewdbs::kCell, y = -(j + 0.5) * viewdbs::kCell;
        const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, RampHeight(x), y);
        if (p.x < 4 || p.x >= kWidth - 4 || p.y < 4 || p.y >= kHeight - 4) continue;
        uint8_t want[3];
        orvtest::CellColour(int(x), int(-y), viewdbs::kCell, want);
        const int px = int(p.x), py = int(p.y);
        EXPECT_TRUE(frame.PixelNear(px, py, Rgba{want[0], want[1], want[2], frame.At(px, py).a}, 2))
            << "cell " << i << "," << j << " at " << px << "," << py;
        ++probed;
      }
    EXPECT_GE(probed, 4);
    frame.SaveIfTestFailed();
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x) out.pixels.push_back(frame.At(x, y));
    EXPECT_TRUE(shown.empty()) << shown.front();
    app.ExitInstance();
    _Module.SetSite(nullptr);
    return out;
  }

  orvtest::TempDir dir;
};

TEST_F(AppPictureTest, TheHomeOverTheCellsDrawsEveryCellAndBothFormsAgree) {
  const tFrame text = DrawAndCheck(Form::Text);
  const tFrame packed = DrawAndCheck(Form::Packed);
  ASSERT_FALSE(text.pixels.empty());
  EXPECT_TRUE(text == packed) << "the packed project drew another frame";
}

// The pixels of a square at the centre of the last swapped frame, rows top
// first.
std::vector<Rgba> CentreSquare(const SwappedFrame& frame, int side) {
  std::vector<Rgba> out;
  const int x0 = (frame.Width() - side) / 2, y0 = (frame.Height() - side) / 2;
  for (int y = y0; y < y0 + side; ++y)
    for (int x = x0; x < x0 + side; ++x) out.push_back(frame.At(x, y));
  return out;
}

// The first pixel where two squares differ in colour, or -1.
int FirstDifference(const std::vector<Rgba>& a, const std::vector<Rgba>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return static_cast<int>(i);
  return a.size() == b.size() ? -1 : 0;
}

// A complete view stays as it is while the camera stays put: idle calls
// well past the page's quality 100 keep drawing the same picture. Each
// frame sets its near and far planes from what it sees, so planes that
// drifted from one frame to the next would first cut into the terrain and
// then lose it, leaving only the sky.
struct tStillCase {
  const char* what;
  const char* db;
  double x, y, height;  // the home: database x and y (longitude and latitude on the globe)
  int side;             // the square at the centre of the view that shows only terrain
};

TEST_F(AppPictureTest, ACompleteViewStaysWhileTheCameraStaysPut) {
  // The frames right after quality 100 may still refine the mesh; the
  // picture has to settle within a few and then hold for many more.
  constexpr int kSettleBound = 10, kMoreIdles = 40;
  const tStillCase cases[] = {
      {"the flat map from 700 m", viewdbs::kFlatName, 512, -512, RampHeight(512) + 700, 200},
      {"the globe from 3000 km", viewdbs::kGlobeName, 9, 4, 3000000, 100},
  };
  for (const tStillCase& c : cases) {
    SCOPED_TRACE(c.what);
    char text[512];
    std::snprintf(text, sizeof text,
                  "[MPT]\nFileName=%s/%s\n[START_POSITION]\nX=%.3f\nY=%.3f\nHeight=%.3f\nYaw=0\nPitch=0\n"
                  "CameraDeltaPitch=-90\n[FLIGHT_MODEL]\nMax Altitude=100000000\n",
                  viewdbs::Folder().c_str(), c.db, c.x, c.y, c.height);
    const std::string path = dir.file("still.ovh");
    std::ofstream(path, std::ios::binary) << text;

    OffscreenWindow window(kWidth, kHeight);
    QualitySink sink;
    _Module.SetSite(&sink);
    COrvandelXApp app;
    ASSERT_EQ(app.InitInstance(window.Info(), nullptr), 1);
    LomixMPTGetDataFromDisk(1);
    ASSERT_EQ(OVGetMain()->OnFileOpen(CString(path.c_str())), 1);
    int idles = 0;
    while (sink.last != 100 && idles < kIdleBound) {
      app.OnIdle();
      ++idles;
    }
    ASSERT_EQ(sink.last, 100) << "after " << idles << " idle calls";
    orvtest::RunFor([&] { app.OnIdle(); });

    const SwappedFrame frame(window.Port());
    std::vector<Rgba> settled = CentreSquare(frame, c.side);
    int settling = 0;
    for (; settling < kSettleBound; ++settling) {
      app.OnIdle();
      std::vector<Rgba> next = CentreSquare(frame, c.side);
      const bool same = FirstDifference(settled, next) < 0;
      settled = std::move(next);
      if (same) break;
    }
    EXPECT_LT(settling, kSettleBound) << "the picture kept changing after quality 100";
    // The settled view shows the cells over the whole square: differing
    // colours, none of them the white or black of a frame without terrain.
    bool varied = false, blank = false;
    for (const Rgba& p : settled) {
      varied = varied || p.r != settled[0].r || p.g != settled[0].g || p.b != settled[0].b;
      blank = blank || (p.r == p.g && p.g == p.b && (p.r == 0 || p.r == 255));
    }
    EXPECT_TRUE(varied && !blank) << "the settled view shows no cells at its centre";

    const uint64_t settledFrame = frame.FrameCount();
    int calls = 0;
    for (int k = 1; k <= kMoreIdles; ++k) {
      app.OnIdle();
      ++calls;
      const int at = FirstDifference(settled, CentreSquare(frame, c.side));
      if (at < 0) continue;
      const Rgba p = CentreSquare(frame, c.side)[size_t(at)], want = settled[size_t(at)];
      ADD_FAILURE() << "idle call " << k << " after the view settled drew (" << int(p.r) << "," << int(p.g) << ","
                    << int(p.b) << ") at square pixel " << at % c.side << "," << at / c.side << " where it had ("
                    << int(want.r) << "," << int(want.g) << "," << int(want.b) << ")";
      break;
    }
    EXPECT_EQ(frame.FrameCount(), settledFrame + calls) << "every idle call draws a frame";
    EXPECT_EQ(sink.last, 100);
    frame.SaveIfTestFailed();
    EXPECT_TRUE(shown.empty()) << shown.front();
    app.ExitInstance();
    _Module.SetSite(nullptr);
  }
}

}  // namespace
}  // namespace picture_test
