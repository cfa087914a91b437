// Border types: frames found from the markers of a border image, sides that
// disagree, and (with the GUI's surfaces) borders drawn around a
// composite's frames, stretched and tiled edges, and a frame number outside
// those found.
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/types/BorderType.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysBitmap.h"
#include "engine/models/types/Anim3DType.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/engine/models/types/BorderPictures.h"

namespace {

using namespace orvtest;

// A default frame takes 2 * 4 + 2 + 2 = 12 columns, so three start at 0, 12 and 24, and one
// background column follows them.
TEST(BorderMarkers, FramesAreCountedUpToOneClosedInTheLastColumn) {
  std::vector<tBorderFrame> frames;
  const BorderGrid three = MakeBorderGrid({{}, {}, {}});
  ASSERT_TRUE(FindBorderFrames(three.Pixels(), &frames));
  EXPECT_EQ(frames.size(), 3u);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].start, three.starts[i]) << i;

  // Without the extra column the fourth frame's right ruler is column 47, the last of the image,
  // and that frame is not counted.
  const BorderGrid fourth = MakeBorderGrid({{}, {}, {}, {}}, 0);  // its ruler is the last column
  ASSERT_TRUE(FindBorderFrames(fourth.Pixels(), &frames));
  EXPECT_EQ(frames.size(), 3u);

  const BorderGrid none = MakeBorderGrid({{}}, 0);
  // The vector still holds three frames from the call before, so an empty result also shows that
  // the finder clears it. Finding no frame is a success, even for an image of no size.
  ASSERT_TRUE(FindBorderFrames(none.Pixels(), &frames));
  EXPECT_TRUE(frames.empty());
  ASSERT_TRUE(FindBorderFrames(tBorderPixels{}, &frames));
  EXPECT_TRUE(frames.empty());
}

TEST(BorderMarkers, SizesAndStretchedEdgesAreReadFromTheMarkers) {
  FrameSpec spec;
  spec.corner = 3, spec.edge = 5, spec.side = 2;
  spec.stretchTop = spec.stretchBottom = true;
  std::vector<tBorderFrame> frames;
  // Pixels() keeps a pointer to its grid. The temporary grid lives until this whole expression
  // ends, which is long enough for the call; a stored result would outlive it.
  ASSERT_TRUE(FindBorderFrames(MakeBorderGrid({FrameSpec{}, spec}).Pixels(), &frames));
  ASSERT_EQ(frames.size(), 2u);
  const tBorderFrame& plain = frames[0];
  EXPECT_EQ(plain.topLeftWidth, 4);
  EXPECT_EQ(plain.topLeftHeight, 4);
  EXPECT_EQ(plain.topLength, 2);
  EXPECT_EQ(plain.leftLength, 2);
  EXPECT_EQ(plain.topStretched + plain.leftStretched + plain.bottomStretched + plain.rightStretched, 0);
  const tBorderFrame& wide = frames[1];
  // The plain frame fills columns 0 to 11.
  EXPECT_EQ(wide.start, 12);
  for (int size : {wide.topLeftWidth, wide.topLeftHeight, wide.topRightWidth, wide.topRightHeight,
                   wide.bottomLeftWidth, wide.bottomLeftHeight, wide.bottomRightWidth, wide.bottomRightHeight})
    EXPECT_EQ(size, 3);
  // The corner markers stand at columns 15 and 21, which leaves 21 - 15 - 1 = 5 columns of edge.
  // The stretch marker at column 16 is one of them.
  EXPECT_EQ(wide.topLength, 5) << "the stretch marker belongs to the edge";
  EXPECT_EQ(wide.bottomLength, 5);
  EXPECT_EQ(wide.rightLength, 2);
  EXPECT_EQ(wide.topStretched, 1);
  EXPECT_EQ(wide.bottomStretched, 1);
  EXPECT_EQ(wide.leftStretched, 0);
}

// The first frame is correct, yet it is dropped along with the crooked one: the caller gets either
// all frames or none.
TEST(BorderMarkers, SidesThatDisagreeFailTheWholeImage) {
  ResetLomixGlobals();
  FrameSpec crooked;
  crooked.leftSideLength = 3;  // the right side keeps 2
  std::vector<tBorderFrame> frames;
  int found = 0;
  EXPECT_FALSE(FindBorderFrames(MakeBorderGrid({{}, crooked}).Pixels(), &frames, &found));
  EXPECT_TRUE(frames.empty());
  // The count is returned apart from the list, so a caller cannot take it as the number of usable
  // frames.
  EXPECT_EQ(found, 2) << "the frames the markers define are still counted";
  EXPECT_EQ(g_LomixD3DErrorCode.load(), LOMIX_ERR_LOAD_FAILED);
  EXPECT_NE(GetLomixD3DError().find("Error in label's frame"), std::string::npos) << GetLomixD3DError();
  ResetLomixGlobals();
}

// Draws borders from a PNG in the test's own folder around bitmaps made in memory. Border() writes
// the file before constructing the type that reads it, and Combine() then changes the composite in
// place.
class BorderDrawing : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    // The error code and text are global, so they are cleared on both sides of a test; a message
    // left by an earlier one could otherwise satisfy a check.
    ResetLomixGlobals();
  }
  void TearDown() override {
    ResetLomixGlobals();
    ToolkitFixture::TearDown();
  }
  // A border type of frame n over the grid written as a PNG file.
  std::unique_ptr<CBorderType> Border(const BorderGrid& grid, int n) {
    // Every call writes to the same name. Tests that need a second frame number construct another
    // type over this file after calling Border().
    grid.WritePng(m_dir, "border.png");
    return std::make_unique<CBorderType>(m_dir.path().c_str(), "border.png", n);
  }
  // A composite holding one width x height bitmap of one colour.
  std::unique_ptr<Anim3DType> Composite(int width, int height, unsigned long colour) {
    auto composite = std::make_unique<Anim3DType>(nullptr, 24);
    auto* bitmap = new CLomixBitmap(width, height, 24);
    // An EXPECT because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_EQ(bitmap->CreateSurface(), 1);
    SysLomixFillRect(bitmap, -1, -1, width + 2, height + 2, colour);  // its outline off the bitmap
    composite->AddLomixBMP(bitmap);
    return composite;
  }
  TempDir m_dir;
};

TEST_F(BorderDrawing, ATenByTenImageGetsFourPixelCornersAround) {
  auto border = Border(MakeBorderGrid({{}}), 0);
  ASSERT_EQ(border->GetLoadState(), LOAD_STATE_READY) << "the folder and the name joined with '/'";
  ASSERT_EQ(border->FrameCount(), 1);
  constexpr unsigned long kImage = 0x30A050;
  // This colour occurs nowhere in the border, so any pixel showing it must come from the original
  // bitmap.
  auto composite = Composite(10, 10, kImage);
  ASSERT_EQ(border->Combine(composite.get()), 0);
  CLomixBitmap* framed = composite->GetBitmap(0);
  // 10 pixels of image plus a 4-pixel corner on each side make 18.
  ASSERT_EQ(framed->m_width, 18);
  ASSERT_EQ(framed->m_height, 18);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 18; ++x) {
      // The image is moved to columns and rows 4 to 13, and everything around it has to be border.
      const bool inside = x >= 4 && x < 14 && y >= 4 && y < 14;
      if (inside) EXPECT_EQ(SysLomixGetPixel(framed, x, y), kImage) << x << "," << y;
      else EXPECT_NE(SysLomixGetPixel(framed, x, y), kImage) << x << "," << y;
    }
  // In the order of kCornerColour: top left, top right, bottom left, bottom right.
  const int corners[4][2] = {{0, 0}, {17, 0}, {0, 17}, {17, 17}};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(SysLomixGetPixel(framed, corners[i][0], corners[i][1]), kCornerColour[i]) << "corner " << i;
  // Checked before the four values are read through the pointer.
  ASSERT_NE(composite->BorderInsets(), nullptr);
  EXPECT_EQ(std::vector<int32_t>(composite->BorderInsets(), composite->BorderInsets() + 4),
            (std::vector<int32_t>{4, 4, 4, 4}));
}

TEST_F(BorderDrawing, ADoubleMarkerStretchesTheEdgeASingleOneTilesIt) {
  FrameSpec stretched;
  stretched.stretchTop = stretched.stretchBottom = true;
  auto border = Border(MakeBorderGrid({{}, stretched}), 0);
  // Built after Border() has written the file, and set to the second frame, the stretched one.
  CBorderType other(m_dir.path().c_str(), "border.png", 1);
  ASSERT_EQ(border->FrameCount(), 2);
  auto tiled = Composite(10, 10, 0x30A050);
  auto scaled = Composite(10, 10, 0x30A050);
  ASSERT_EQ(border->Combine(tiled.get()), 0);
  ASSERT_EQ(other.Combine(scaled.get()), 0);
  // The top edge runs over columns 4 to 13 from a two-column piece.
  for (int k = 0; k < 10; ++k) {
    // Row 2 lies inside the 4-row top edge. Tiling repeats the two-column piece, so the colours
    // alternate at every pixel. Stretching widens each column to 10 / 2 = 5 pixels, so k = 0 to 4
    // show the first colour and 5 to 9 the second.
    EXPECT_EQ(SysLomixGetPixel(tiled->GetBitmap(0), 4 + k, 2), EdgeColour(k % 2)) << "tiled " << k;
    EXPECT_EQ(SysLomixGetPixel(scaled->GetBitmap(0), 4 + k, 2), EdgeColour(k / 5)) << "stretched " << k;
  }
  // The left edge is tiled in both, down rows 4 to 13.
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(SysLomixGetPixel(scaled->GetBitmap(0), 1, 4 + k), EdgeColour(k % 2)) << "left " << k;
}

TEST_F(BorderDrawing, AFrameNumberOutsideTheFramesFoundFailsAndReadsNothing) {
  auto border = Border(MakeBorderGrid({{}}), 0);
  // With one frame only number 0 is valid. The values cover the first number past the end, larger
  // ones and a negative one.
  for (int n : {1, 5, -1, 1000000}) {
    // Cleared for each number, so that every failure has to set the message anew.
    ResetLomixGlobals();
    CBorderType outside(m_dir.path().c_str(), "border.png", n);
    // The image itself loads and its frame is counted; the number is refused only when the border
    // is combined.
    ASSERT_EQ(outside.FrameCount(), 1);
    auto composite = Composite(10, 10, 0x30A050);
    CLomixBitmap* before = composite->GetBitmap(0);
    EXPECT_EQ(outside.Combine(composite.get()), LOMIX_ERR_LOAD_FAILED) << n;
    EXPECT_NE(GetLomixD3DError().find("Number of frame not in set range"), std::string::npos) << n;
    // The same pointer shows that no framed bitmap took its place, and the missing insets show
    // that the composite was not marked as framed.
    EXPECT_EQ(composite->GetBitmap(0), before) << "the bitmap is left as it was";
    EXPECT_EQ(before->m_width, 10);
    EXPECT_EQ(composite->BorderInsets(), nullptr);
    // The size a 10 x 10 image would have with this border, for calling DrawBorder directly with
    // the same number.
    CLomixBitmap target(18, 18, 24);
    ASSERT_EQ(target.CreateSurface(), 1);
    EXPECT_EQ(outside.DrawBorder(n, outside.BorderImage(), &target), 0) << n;
  }
  // A type made for frame 0 matches the number -1 as well as its own, but not another frame's
  // number.
  EXPECT_EQ(border->Compare(m_dir.path().c_str(), "border.png", -1), 1);
  EXPECT_EQ(border->Compare(m_dir.path().c_str(), "border.png", 0), 1);
  EXPECT_EQ(border->Compare(m_dir.path().c_str(), "border.png", 1), 0);
}

// The two failures differ in what remains: a missing file leaves a count of 0, while a crooked
// image keeps the count of its frames.
TEST_F(BorderDrawing, AMissingOrCrookedImageLeavesTheTypeUnready) {
  CBorderType missing(m_dir.path().c_str(), "none.png", 0);
  EXPECT_EQ(missing.GetLoadState(), LOAD_STATE_NOTHING);
  EXPECT_EQ(missing.FrameCount(), 0);
  FrameSpec crooked;
  crooked.leftSideLength = 3;
  auto border = Border(MakeBorderGrid({{}, crooked}), 0);
  EXPECT_EQ(border->Refresh(), LOMIX_ERR_LOAD_FAILED);
  // The count (what the frame count of the interface answers) holds the
  // frames found; none of them is drawn.
  EXPECT_EQ(border->FrameCount(), 2);
  // A count of 2 does not mean that a frame can be fetched, so code using Frame() has to check for
  // null.
  EXPECT_EQ(border->Frame(0), nullptr);
  auto composite = Composite(10, 10, 0x30A050);
  EXPECT_EQ(border->Combine(composite.get()), LOMIX_ERR_LOAD_FAILED);
}

}  // namespace
