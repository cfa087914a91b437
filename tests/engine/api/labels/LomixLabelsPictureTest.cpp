// Labels made through the engine interface over a drawn flat terrain, read
// back from the frame. Where a label must show is predicted by projecting
// its position by hand with the matrices the world draws with, then laying
// out the box from LomixLabelGetSize and the alignment; outside the box the
// frame keeps the terrain of a frame drawn without the label. Each frame is
// written as PNG to the working directory, for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/labels/LomixLabels.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/engine/api/labels/LabelFiles.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/engine/models/types/BorderPictures.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
const Rgba kBlue{0, 0, 255, 255};

using tPixel = orvtest::tScreenPixel;

struct tBox {
  double left, top, right, bottom;
  bool Inside(double x, double y, double margin) const {
    return x > left + margin && x < right - margin && y > top + margin && y < bottom - margin;
  }
  bool Outside(double x, double y, double margin) const {
    return x < left - margin || x > right + margin || y < top - margin || y > bottom + margin;
  }
};

std::string Text(const Rgba& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

bool Near(const Rgba& got, const Rgba& want, int tolerance) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

// A colour of the border pictures (0x00BBGGRR) as the 16-bit composite
// holds it: five bits a channel.
Rgba Quantised(uint32_t c) {
  auto five = [](uint32_t v) { return uint8_t(((v >> 3) << 3) | (v >> 5)); };
  return {five(c & 0xFF), five((c >> 8) & 0xFF), five((c >> 16) & 0xFF), 255};
}

class LomixLabelPictures : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    orvtest::tLomixOptions options;
    options.width = kWidth, options.height = kHeight;
    session = std::make_unique<orvtest::LomixSession>(options);
    ASSERT_EQ(session->Start(), 0) << session->Error();
    ASSERT_EQ(session->Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session->Error();
    camera = lomixdb::FlatNadir({5, 5});
    ground = camera.height - 200;
    ASSERT_EQ(session->DrawComplete(camera), 0) << session->Error();
    const SwappedFrame drawn = Draw("LomixLabelPictures.Terrain");
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) terrain.push_back(drawn.At(x, y));
    labeltest::BlueText(&record, m_text);
  }
  void TearDown() override {
    if (session) {
      EXPECT_EQ(session->Unload(), 0);
      EXPECT_EQ(session->Stop(), 0);
    }
    session.reset();
    ToolkitFixture::TearDown();
  }

  Rgba TerrainAt(int x, int y) const { return terrain[size_t(y) * kWidth + size_t(x)]; }

  // Two frames as the engine's frame draws them (the first settles the
  // labels' screen boxes); the last, written as PNG.
  SwappedFrame Draw(const std::string& name) {
    for (int i = 0; i < 2; ++i) {
      _MPTVIEWPOINT vp = camera;
      EXPECT_EQ(g_pGraphicsManager->MoveInWorld(&vp, nullptr), 0);
      EXPECT_GE(LomixObjects()->RenderScene(nullptr), 0);
      g_pGraphicsManager->ViewRender();
    }
    SwappedFrame frame = session->Frame();
    frame.WritePng(name + ".png");
    return frame;
  }

  static tPixel Project(double x, double height, double y) { return orvtest::ProjectToPixel(x, height, y); }

  // Screen pixels per metre across at the depth of the point.
  double PixelsPerMetre(const double* p) const {
    return Project(p[0] + 1, p[1], p[2]).x - Project(p[0], p[1], p[2]).x;
  }

  // The box of a label at position with the alignments: 0 hangs right and
  // down from the anchor, 1 a full size back, 2 half of it. Its size is
  // LomixLabelGetSize's, taken to pixels by the factor: 1 for a label that
  // limits its growing and is seen from nearer than one picture pixel a
  // metre, else the pixels per metre at its depth.
  tBox BoxOf(void* label, const double* position, int alignV, int alignH, double factor = 1) const {
    double w = 0, h = 0;
    EXPECT_EQ(LomixLabelGetSize(label, &w, &h), 0);
    w *= factor, h *= factor;
    const tPixel a = Project(position[0], position[1], position[2]);
    const auto back = [](int align, double size) { return align == 1 ? size : align == 2 ? size / 2 : 0.0; };
    const double left = a.x - back(alignH, w), top = a.y - back(alignV, h);
    return {left, top, left + w, top + h};
  }

  // Outside the box (beyond a pixel) the frame shows the terrain.
  void ExpectTerrainOutside(const SwappedFrame& frame, const tBox& box) const {
    int differ = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (box.Outside(x + 0.5, y + 0.5, 1) && !Near(frame.At(x, y), TerrainAt(x, y), 2) && ++differ < 5)
          ADD_FAILURE() << "outside pixel (" << x << ", " << y << ") " << Text(frame.At(x, y)) << " for "
                        << Text(TerrainAt(x, y)) << " box " << box.left << " " << box.top << " " << box.right << " "
                        << box.bottom;
    EXPECT_EQ(differ, 0);
  }

  // Blue fills the box but for the glyphs, right up to its edges.
  void ExpectBlueBox(const SwappedFrame& frame, const tBox& box) const {
    int blue = 0, other = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (box.Inside(x + 0.5, y + 0.5, 1)) ++(Near(frame.At(x, y), kBlue, 2) ? blue : other);
    EXPECT_GT(other, 20) << "the glyphs differ from the background";
    EXPECT_GT(blue, other) << "most of the box is background";
    // The box's edge rows and columns, just inside, are the label's: blue,
    // or white text blended over it (a descender may reach the last row).
    const auto ofLabel = [&](double x, double y) {
      const Rgba c = frame.At(int(x), int(y));
      return c.b >= 253 && std::abs(c.r - c.g) <= 2;
    };
    for (double x = box.left + 1.5; x < box.right - 1; x += 1) {
      EXPECT_TRUE(ofLabel(x, box.top + 1.5)) << "top edge at x " << x;
      EXPECT_TRUE(ofLabel(x, box.bottom - 1.5)) << "bottom edge at x " << x << ": " << Text(frame.At(int(x), int(box.bottom - 1.5)));
    }
    for (double y = box.top + 1.5; y < box.bottom - 1; y += 1) {
      EXPECT_TRUE(ofLabel(box.left + 1.5, y)) << "left edge at y " << y;
      EXPECT_TRUE(ofLabel(box.right - 1.5, y)) << "right edge at y " << y;
    }
  }

  // A point 50 m above the ground, offset from the view's centre (metres):
  // high enough that the rising ground does not hide the label's box.
  void At(double* p, double dx, double dy) const {
    p[0] = camera.x + dx, p[1] = ground + 50, p[2] = camera.y + dy;
  }

  std::unique_ptr<orvtest::LomixSession> session;
  _MPTVIEWPOINT camera{};
  double ground = 0;
  std::vector<Rgba> terrain;  // the frame without labels, row by row
  orvtest::TempDir dir;
  // The last line's descenders reach the bottom of the box.
  char m_text[32] = "Harbour Gate\r\nNorth Quay";
  _LomixLabel record;
};

TEST_F(LomixLabelPictures, ATextLabelShowsItsBlueBoxAtItsAlignment) {
  struct Case {
    const char* name;
    int alignV, alignH;
  };
  for (const Case& c : {Case{"hanging", 0, 0}, Case{"centred", 2, 2}, Case{"back", 1, 1}}) {
    SCOPED_TRACE(c.name);
    double p[3];
    At(p, -20, 10);
    void* label = nullptr;
    ASSERT_EQ(LomixLabelAddText(&label, &record, p, c.alignV, c.alignH, 1, nullptr), 0);
    const SwappedFrame frame = Draw(std::string("LomixLabelPictures.Text.") + c.name);
    ASSERT_GT(PixelsPerMetre(p), 1) << "text labels show at their own size";
    const tBox box = BoxOf(label, p, c.alignV, c.alignH);
    EXPECT_GT(box.right - box.left, 40);
    ExpectBlueBox(frame, box);
    ExpectTerrainOutside(frame, box);
    if (c.alignV == 2) {
      const tPixel a = Project(p[0], p[1], p[2]);
      EXPECT_NEAR((box.left + box.right) / 2, a.x, 1e-9) << "centred across";
      EXPECT_NEAR((box.top + box.bottom) / 2, a.y, 1e-9) << "centred down";
    }

    // Hidden, the label leaves the terrain as it was.
    EXPECT_EQ(LomixLabelSetVisible(label, 0), 0);
    ExpectTerrainOutside(Draw(std::string("LomixLabelPictures.Hidden.") + c.name), tBox{0, 0, -10, -10});
    EXPECT_EQ(LomixLabelRemove(label), 0);
  }
}

// Descenders reach down to the text's full height (ascent and descent):
// the lowest rows the label changes, glyphs and their outline, lie inside
// its background box, and the glyphs' own lowest row sits near its bottom.
TEST_F(LomixLabelPictures, TextDescendersStayInsideTheBox) {
  char text[] = "jumpy gypsy";
  _LomixLabel low = record;
  low.text = text;
  double p[3];
  At(p, -20, 10);
  void* label = nullptr;
  ASSERT_EQ(LomixLabelAddText(&label, &low, p, 0, 0, 1, nullptr), 0);
  const SwappedFrame frame = Draw("LomixLabelPictures.Descenders");
  const tBox box = BoxOf(label, p, 0, 0);
  int changed = -1, glyph = -1;  // the lowest rows of each
  for (int y = std::max(0, int(box.top)); y < std::min(kHeight, int(box.bottom) + 8); ++y)
    for (int x = int(box.left) + 1; x < int(box.right) && x < kWidth; ++x) {
      const Rgba c = frame.At(x, y);
      if (Near(c, TerrainAt(x, y), 2)) continue;
      changed = y;
      if (c.r >= 128 && std::abs(c.r - c.g) <= 2) glyph = y;  // white text, not its blue outline
    }
  EXPECT_LT(changed + 0.5, box.bottom + 0.5) << "the label changes rows below its box, which ends at " << box.bottom;
  EXPECT_LT(glyph + 0.5, box.bottom) << "the glyphs' lowest row";
  EXPECT_GT(glyph + 0.5, box.bottom - 6) << "the descenders reach down near the box's bottom";
  ExpectBlueBox(frame, box);
  EXPECT_EQ(LomixLabelRemove(label), 0);
}

TEST_F(LomixLabelPictures, AnImageLabelShowsItsQuadrants) {
  const std::string png = labeltest::WriteQuadrantPng(dir, "quadrants.png");
  double p[3];
  At(p, 10, -10);
  // A picture grows with the view: scaled to one metre a picture pixel
  // over the pixels per metre, it shows one to one.
  const double ppm = PixelsPerMetre(p);
  void* label = nullptr;
  ASSERT_EQ(LomixLabelAddImage(&label, labeltest::FolderOf(png).c_str(), labeltest::NameOf(png).c_str(), p, 0, 0,
                               1 / ppm, nullptr),
            0);
  const SwappedFrame frame = Draw("LomixLabelPictures.Image");
  const tBox box = BoxOf(label, p, 0, 0, ppm);
  EXPECT_NEAR(box.right - box.left, labeltest::kQuadrantSide, 1e-6);
  const double q = (box.right - box.left) / 4;
  for (int k = 0; k < 4; ++k) {
    const double x = box.left + q * (k % 2 == 0 ? 1 : 3), y = box.top + q * (k / 2 == 0 ? 1 : 3);
    EXPECT_TRUE(frame.PixelNear(int(x), int(y), Rgba{labeltest::kQuadrants[k].r, labeltest::kQuadrants[k].g,
                                                     labeltest::kQuadrants[k].b, frame.At(int(x), int(y)).a},
                                2))
        << "quadrant " << k;
  }
  ExpectTerrainOutside(frame, box);
  EXPECT_EQ(LomixLabelRemove(label), 0);
}

TEST_F(LomixLabelPictures, AFramedLabelShowsTheBordersCorners) {
  const std::string border = labeltest::WriteBorder(dir, "border.png");
  LomixLabelFrame frame{const_cast<char*>(border.c_str()), 1};
  double p[3];
  At(p, -10, -10);
  void* label = nullptr;
  ASSERT_EQ(LomixLabelAddText(&label, &record, p, 0, 0, 1, &frame), 0);
  const SwappedFrame picture = Draw("LomixLabelPictures.Framed");
  const tBox box = BoxOf(label, p, 0, 0);
  // The corners are 4 pixels square: probe 2 pixels in from each corner.
  const tPixel corners[4] = {{box.left + 2, box.top + 2},
                             {box.right - 2, box.top + 2},
                             {box.left + 2, box.bottom - 2},
                             {box.right - 2, box.bottom - 2}};
  for (int k = 0; k < 4; ++k) {
    const Rgba want = Quantised(orvtest::kCornerColour[k]);
    const Rgba got = picture.At(int(corners[k].x), int(corners[k].y));
    EXPECT_TRUE(Near(got, want, 2)) << "corner " << k << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b);
  }
  // Inside the border, after the shorter last line, the text's blue
  // background.
  EXPECT_TRUE(Near(picture.At(int(box.right - 8), int(box.bottom - 8)), kBlue, 2));
  ExpectTerrainOutside(picture, box);
  EXPECT_EQ(LomixLabelRemove(label), 0);
}

// A label 150 m above the ground, off the view's centre, with a leader line
// to the ground below it: seen from straight above, the line runs from the
// label's anchor towards the centre.
TEST_F(LomixLabelPictures, ALeaderLineRunsDownToTheGround) {
  double p[3];
  At(p, 20, 0);
  p[1] = ground + 150;
  void* label = nullptr;
  ASSERT_EQ(LomixLabelAddText(&label, &record, p, 0, 0, 1, nullptr), 0);
  EXPECT_EQ(LomixLabelSetLine(label, 0xFFFF00FFul, nullptr, 0), 0);
  const SwappedFrame frame = Draw("LomixLabelPictures.Line");
  const tPixel top = Project(p[0], p[1], p[2]), foot = Project(p[0], ground, p[2]);
  ASSERT_GT(top.x - foot.x, 40) << "the line is long enough to probe";
  const Rgba magenta{255, 0, 255, 255};
  for (double t = 0.1; t < 0.9; t += 0.1) {
    const double x = foot.x + (top.x - foot.x) * t, y = foot.y + (top.y - foot.y) * t;
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
      for (int dx = -1; dx <= 1 && !found; ++dx) found = Near(frame.At(int(x) + dx, int(y) + dy), magenta, 2);
    EXPECT_TRUE(found) << "no line near (" << x << ", " << y << ")";
  }
  EXPECT_EQ(LomixLabelRemoveLine(label), 0);
  const SwappedFrame without = Draw("LomixLabelPictures.LineRemoved");
  const double x = (top.x + foot.x) / 2, y = (top.y + foot.y) / 2;
  EXPECT_TRUE(Near(without.At(int(x), int(y)), TerrainAt(int(x), int(y)), 2)) << "the line is gone";
  EXPECT_EQ(LomixLabelRemove(label), 0);
}

}  // namespace
