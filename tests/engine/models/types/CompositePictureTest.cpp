// A composite drawn through the OpenGL world offscreen: the frames of a
// four-quadrant picture file, made into the composite's texture, show each
// quadrant's colour at its place.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/FrameType.h"
#include "engine/models/types/ImageTypeMakers.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/engine/models/texture/TextureDrawing.h"
#include "tests/support/TempDir.h"
#include "tests/support/image/PngImage.h"

namespace {

// Colours that the composites' 5-5-5 pixels and the 16-bit textures keep
// exactly: every channel full or off.
constexpr int kSide = 64;
const uint8_t kQuadrants[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

std::string QuadrantPng() {
  orvtest::PngSpec spec;
  spec.width = spec.height = kSide, spec.colourType = PNG_COLOR_TYPE_RGB;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const uint8_t* c = kQuadrants[(y >= kSide / 2) * 2 + (x >= kSide / 2)];
      spec.rows.insert(spec.rows.end(), c, c + 3);
    }
  const std::vector<uint8_t> png = orvtest::EncodePng(spec);
  return std::string(png.begin(), png.end());
}

class CompositePicture : public ToolkitFixture {};

TEST_F(CompositePicture, AFrameImagesQuadrantsShowAtTheirPlaces) {
  orvtest::TempDir dir;
  ASSERT_TRUE(orvtest::WriteFile(dir.file("quadrants.png"), QuadrantPng()));
  orvtest::PublishedWorld gl(2 * kSide, 2 * kSide);
  ASSERT_EQ(gl.Publish(), 0);
  CLomixTypesManager registry;
  InstallImageTypeMakers(&registry);
  CLomixLoadable* frame = registry.CreateType(dir.path().c_str(), "quadrants.png", LOADABLE_FRAME, 1);
  ASSERT_NE(frame, nullptr);
  CLomixList members;
  members.AddElement(frame);
  auto* composite = static_cast<Anim3DType*>(registry.CreateComplexType(&members, LOADABLE_COMPOSITE));
  ASSERT_NE(composite, nullptr);
  ASSERT_EQ(composite->GetLoadState(), LOAD_STATE_READY);
  ASSERT_EQ(composite->FrameWidth(), kSide);
  ASSERT_NE(composite->Texture(0), nullptr);
  ASSERT_NE(composite->Texture(0)->Surface(0), 0u);

  gl.Begin();
  orvtest::DrawTexture(gl.world, *composite->Texture(0), 2.0);
  const SwappedFrame picture = gl.End();
  for (int q = 0; q < 4; ++q) {
    const uint8_t* c = kQuadrants[q];
    const int x0 = (q % 2) * kSide, y0 = (q / 2) * kSide;
    // Away from the quadrants' edges, where the texture's filter blends them.
    EXPECT_TRUE(picture.RectNear(x0 + 4, y0 + 4, x0 + kSide - 4, y0 + kSide - 4, Rgba{c[0], c[1], c[2], 0xFF}, 2))
        << "quadrant " << q;
  }
  if (const char* keep = std::getenv("ORV_KEEP_PICTURES")) picture.WritePng(std::string(keep) + "/composite.png");
  picture.SaveIfTestFailed();
  registry.Release(composite);
}

}  // namespace
