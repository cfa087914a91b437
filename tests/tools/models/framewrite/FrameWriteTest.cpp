// framewrite's frame images read back by the label border type's own marker
// analysis: one frame, every corner as wide as asked, every edge two
// stretched pixels; and the tool's refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/models/types/BorderType.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/models/framewrite/FrameWriter.h"

namespace {

// Each corner width makes a full round trip: the image is generated, saved as PNG, loaded again
// and analysed, so an error in any of these steps shows up in the sizes.
TEST(FrameWrite, TheBorderTypeReadsTheFrameBack) {
  orvtest::TempDir dir;
  for (const int corner : {1, 3, 9}) {
    // Names the corner width in each failure message of this pass.
    SCOPED_TRACE("corner " + std::to_string(corner));
    const std::string path = dir.file("frame" + std::to_string(corner) + ".png");
    std::string error;
    ASSERT_TRUE(mpt::SavePngRgb(path, framewrite::FrameImage(corner, 0x203040), &error)) << error;
    mpt::CRgbImage image;
    ASSERT_TRUE(mpt::LoadImageFile(path, &image, &error)) << error;
    // Presents the row-major RGB bytes as 0xRRGGBB values: in an image 8 wide, pixel (2, 1) starts
    // at byte (8 + 2) * 3 = 30. The lambda holds image by reference, so image must outlive pixels.
    const tBorderPixels pixels{image.width, image.height, [&](int x, int y) {
                                 const uint8_t* p = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
                                 return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                               }};
    std::vector<tBorderFrame> frames;
    ASSERT_TRUE(FindBorderFrames(pixels, &frames));
    // Must be an ASSERT, as frames[0] is read next.
    ASSERT_EQ(frames.size(), 1u);
    const tBorderFrame& f = frames[0];
    for (int size : {f.topLeftWidth, f.topLeftHeight, f.topRightWidth, f.topRightHeight, f.bottomLeftWidth,
                     f.bottomLeftHeight, f.bottomRightWidth, f.bottomRightHeight})
      EXPECT_EQ(size, corner);
    for (int length : {f.topLength, f.leftLength, f.bottomLength, f.rightLength}) EXPECT_EQ(length, 2);
    for (int stretched : {f.topStretched, f.leftStretched, f.bottomStretched, f.rightStretched})
      EXPECT_EQ(stretched, 1);
  }
}

// Bad arguments exit with 2, while an output in a folder that does not exist exits with 1. The
// quotes keep a shell from reading # as the start of a comment. The last row is accepted, which
// shows that the two options work together when valid.
TEST(FrameWrite, ToolRefusesBadArguments) {
  orvtest::TempDir dir;
  const std::string out = dir.file("f.png");
  orvtest::ExpectToolCases(FRAMEWRITE, {
                                           {"", 2, "an output OUT.png is needed"},
                                           {out + " --corner 0", 2, "--corner needs a number from 1 to 64"},
                                           {out + " --colour red", 2, "--colour needs #rrggbb"},
                                           {out + " --colour '#f800f8'", 2, "may not be the marker colour"},
                                           {dir.file("no/such/f.png"), 1, "framewrite: "},
                                           {out + " --corner 4 --colour '#ffffff'", 0, "4-pixel corners"},
                                       });
}

}  // namespace
