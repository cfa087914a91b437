// Textures of primitives painted into the terrain, through the interface
// only and drawn by the real OpenGL path over the flat cell database, camera
// straight down: a four-quadrant image stretched over a draped square shows
// its quadrants in place, and a label's picture made into a texture shows
// the label. Also the measuring form of the label call, which keeps nothing.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/api/primitives/LomixPrimitiveMesh.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/api/primitives/LomixPrimitiveTextures.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/TextType.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/world/OpenGLWorld.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/TempDir.h"
#include "tests/support/image/PngImage.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"
#include "wximpl/util/LayerInit.h"

namespace lomix_primitive_texture_picture_test {
namespace {

// The texture is held at 5 bits a channel on its way into the terrain: one
// step of it.
constexpr int kTolerance = 8;
constexpr double kHalf = 20;  // metres: half the square's side
const lomixdb::tCell kCell{4, 4};

// The square's centre: the cell's centre on the ground.
constexpr double kCentreX = (4 + 0.5) * viewdbs::kCell, kCentreZ = -(4 + 0.5) * viewdbs::kCell;

// The ground's height under x (it rises from west to east).
double Ground(double x) {
  return viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * (x - 0.5) / (viewdbs::kFlatSide - 1);
}

// Four one-colour quadrants, red and green above blue and yellow: colours
// the terrain's 5-6-5 pixels keep exactly.
constexpr int kSide = 64;
const Rgba kQuadrants[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}}, {{0, 0, 255, 255}, {255, 255, 0, 255}}};

std::string QuadrantPng() {
  orvtest::PngSpec spec;
  spec.width = spec.height = kSide, spec.colourType = PNG_COLOR_TYPE_RGB;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const Rgba& c = kQuadrants[y >= kSide / 2][x >= kSide / 2];
      spec.rows.insert(spec.rows.end(), {c.r, c.g, c.b});
    }
  const std::vector<uint8_t> png = orvtest::EncodePng(spec);
  return std::string(png.begin(), png.end());
}

class LomixPrimitiveTexturePicture : public testing::Test {
 protected:
  void SetUp() override {
    // Label texts are measured and drawn with the toolkit's fonts.
    ASSERT_EQ(WxImplInitialize(), 1);
    ASSERT_TRUE(WxImplHasGui()) << "needs an X display";
    ASSERT_EQ(session.Start(), 0) << session.Error();
    ResetLomixPrimitiveBatch();
  }
  void TearDown() override {
    ResetLomixPrimitiveBatch();
    session.Unload();
    session.Stop();
    WxImplUninitialize();
  }

  // The pixel (from the top left) where a ground point lands, by the
  // matrices OpenGL draws with.
  static Rgba At(const SwappedFrame& frame, double x, double z) {
    const auto* w = static_cast<const COpenGLWorld*>(g_pGraphicsManager);
    const double d[4] = {x - w->m_CamPos[0], Ground(x) - w->m_CamPos[1], z - w->m_CamPos[2], 1};
    double eye[4] = {}, clip[4] = {};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) eye[r] += w->m_ModelView[4 * c + r] * d[c];
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) clip[r] += w->m_Perspective[4 * c + r] * eye[c];
    const int px = static_cast<int>((clip[0] / clip[3] + 1) / 2 * w->m_ViewportWidth);
    const int py = static_cast<int>((1 - clip[1] / clip[3]) / 2 * w->m_ViewportHeight);
    return frame.At(px, py);
  }
  static bool Near(Rgba a, Rgba b) {
    return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance && std::abs(a.b - b.b) <= kTolerance;
  }

  // A square over the cell's centre with its corners in the order given
  // (0 north-west, 1 north-east, 2 south-east, 3 south-west, the outline
  // going round clockwise from the first), painted into the terrain after
  // its texture was set (as a geo-referenced source when geo is set).
  void* DrapedSquare(int first, LomixFaceMaterial* material, bool geo = false) {
    const double corners[4][2] = {{-kHalf, kHalf}, {kHalf, kHalf}, {kHalf, -kHalf}, {-kHalf, -kHalf}};
    double points[12];
    for (int i = 0; i < 4; ++i) {
      const double* c = corners[(first + i) % 4];
      points[3 * i] = kCentreX + c[0], points[3 * i + 1] = 0, points[3 * i + 2] = kCentreZ + c[1];
    }
    void* square = nullptr;
    EXPECT_EQ(LomixPrimitiveAddVector(&square, 4, points, 1), 0);
    EXPECT_EQ(LomixPrimitiveSetFillColor(square, 1, 1, 1, 1), 0);
    EXPECT_EQ(LomixPrimitiveSetFillMode(square, 1), 0);
    material->red = material->green = material->blue = material->alpha = 1;
    if (material->texture != nullptr && geo) {
      EXPECT_EQ(LomixPrimitiveSetGeoTexture(square, material, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, 0, nullptr, nullptr),
                0);
    } else if (material->texture != nullptr) {
      EXPECT_EQ(LomixPrimitiveSetTexture(square, material), 0);
    }
    return square;
  }

  // The view complete after the square's blocks were painted again.
  SwappedFrame Draw(const std::string& name) {
    const _MPTVIEWPOINT camera = lomixdb::FlatNadir(kCell);
    EXPECT_EQ(session.DrawComplete(camera), 0) << session.Error();
    EXPECT_EQ(session.DrawComplete(camera), 0) << session.Error();
    SwappedFrame frame = session.Frame();
    if (const char* keep = std::getenv("ORV_KEEP_PICTURES")) frame.WritePng(std::string(keep) + "/" + name + ".png");
    return frame;
  }

  orvtest::LomixSession session{[] {
    orvtest::tLomixOptions o;
    o.width = lomixdb::kWidth, o.height = lomixdb::kHeight;
    return o;
  }()};
};

// The image is stretched once over the square and turned with its first
// edge: along an edge running west it stands upright, along one running east
// it is turned half round. A picture set as a geo-referenced source that no
// raster plug-in reads lies north up whichever way the first edge runs.
struct tQuadrantCase {
  const char* name;
  int firstCorner;
  bool halfTurned;
  bool geoReferenced;
};
const tQuadrantCase kQuadrantCases[] = {{"FirstEdgeRunningWestUpright", 2, false, false},
                                        {"FirstEdgeRunningEastHalfTurned", 0, true, false},
                                        {"GeoReferencedFirstEdgeRunningEastUpright", 0, false, true},
                                        {"GeoReferencedFirstEdgeRunningWestUpright", 2, false, true}};

class LomixPrimitiveQuadrants : public LomixPrimitiveTexturePicture,
                                public testing::WithParamInterface<tQuadrantCase> {};

TEST_P(LomixPrimitiveQuadrants, ImageShowsItsQuadrantsInPlace) {
  orvtest::TempDir dir;
  const std::string file = dir.file("quadrants.png");
  ASSERT_TRUE(orvtest::WriteFile(file, QuadrantPng()));
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
  ASSERT_EQ(session.DrawComplete(lomixdb::FlatNadir(kCell)), 0) << session.Error();
  LomixFaceMaterial material;
  material.texture = const_cast<char*>(file.c_str());
  void* square = DrapedSquare(GetParam().firstCorner, &material, GetParam().geoReferenced);
  ASSERT_NE(square, nullptr);
  ASSERT_EQ(LomixPrimitiveSetDrawingMode(square, 1), 0);
  const SwappedFrame frame = Draw(std::string("texture-quadrants-") + GetParam().name);
  // Each quadrant's middle and points 5 m towards its corners; north is up.
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col) {
      const double qx = kCentreX + (col ? 1 : -1) * kHalf / 2, qz = kCentreZ + (row ? -1 : 1) * kHalf / 2;
      const Rgba want = GetParam().halfTurned ? kQuadrants[1 - row][1 - col] : kQuadrants[row][col];
      for (double dx : {-5.0, 0.0, 5.0})
        for (double dz : {-5.0, 0.0, 5.0}) {
          const Rgba got = At(frame, qx + dx, qz + dz);
          EXPECT_TRUE(Near(got, want)) << "quadrant " << row << "," << col << " at " << dx << "," << dz << ": "
                                       << int(got.r) << "," << int(got.g) << "," << int(got.b);
        }
    }
  // Beyond the square, the terrain's own cell colour.
  uint8_t cell[3];
  orvtest::CellColour(int((kCell.i + 0.5) * viewdbs::kCell), int((kCell.j + 0.5) * viewdbs::kCell), viewdbs::kCell,
                      cell);
  for (const auto& [dx, dz] : {std::pair{0.0, kHalf + 6}, {kHalf + 6, 0.0}, {0.0, -kHalf - 6}, {-kHalf - 6, 0.0}})
    EXPECT_TRUE(Near(At(frame, kCentreX + dx, kCentreZ + dz), Rgba{cell[0], cell[1], cell[2], 255}))
        << "outside at " << dx << "," << dz;
  frame.SaveIfTestFailed();
  EXPECT_EQ(LomixPrimitiveRemove(square), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, LomixPrimitiveQuadrants, testing::ValuesIn(kQuadrantCases),
                         [](const testing::TestParamInfo<tQuadrantCase>& info) { return info.param.name; });

// A label of one line on an opaque blue background.
_LomixLabel BlueLabel(char* text) {
  _LomixLabel label;
  label.text = text;
  label.textRed = label.textGreen = label.textBlue = 1;
  label.backRed = 0, label.backGreen = 0, label.backBlue = 1, label.backOpacity = 1;
  return label;
}

TEST_F(LomixPrimitiveTexturePicture, LabelPictureBecomesTheTexture) {
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
  ASSERT_EQ(session.DrawComplete(lomixdb::FlatNadir(kCell)), 0) << session.Error();
  char text[] = "WWWW";
  _LomixLabel label = BlueLabel(text);
  LomixFaceMaterial material;
  void* square = DrapedSquare(2, &material);
  ASSERT_NE(square, nullptr);
  int width = 0, height = 0;
  ASSERT_EQ(LomixPrimitiveSetTextureFromLabel(square, &material, &label, nullptr, &width, &height), 0);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  ASSERT_EQ(LomixPrimitiveSetDrawingMode(square, 1), 0);
  const SwappedFrame frame = Draw("texture-label");
  // The background's blue fills the square; the white text shows in it.
  const Rgba blue{0, 0, 255, 255};
  int blues = 0, whites = 0, samples = 0;
  for (double dx = -kHalf + 2; dx <= kHalf - 2; dx += 1)
    for (double dz = -kHalf + 2; dz <= kHalf - 2; dz += 1) {
      const Rgba got = At(frame, kCentreX + dx, kCentreZ + dz);
      ++samples;
      if (Near(got, blue)) ++blues;
      if (got.r > 200 && got.g > 200 && got.b > 200) ++whites;
    }
  EXPECT_GT(blues, samples / 2) << blues << " of " << samples;
  EXPECT_GT(whites, 0);
  frame.SaveIfTestFailed();
  EXPECT_EQ(LomixPrimitiveRemove(square), 0);
}

TEST_F(LomixPrimitiveTexturePicture, LabelMeasuredWithoutAPrimitiveKeepsNothing) {
  CLomixTypesManager* registry = LomixPrimitiveMeshTypes();
  ASSERT_NE(registry, nullptr);
  char text[] = "Two\r\nlines";
  _LomixLabel label = BlueLabel(text);
  ASSERT_EQ(registry->DoesExist(&label, LOADABLE_TEXT), nullptr);
  LomixFaceMaterial material;
  int width = -1, height = -1;
  ASSERT_EQ(LomixPrimitiveSetTextureFromLabel(nullptr, &material, &label, nullptr, &width, &height), 0);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  // Neither the text nor the picture made of it stays listed.
  EXPECT_EQ(registry->DoesExist(&label, LOADABLE_TEXT), nullptr);
  // The same size a second time, measured alone.
  int width2 = 0, height2 = 0;
  ASSERT_EQ(LomixPrimitiveSetTextureFromLabel(nullptr, &material, &label, nullptr, &width2, &height2), 0);
  EXPECT_EQ(width2, width);
  EXPECT_EQ(height2, height);
  EXPECT_EQ(LomixPrimitiveSetTextureFromLabel(nullptr, &material, nullptr, nullptr, &width, &height),
            LOMIX_INSTANCE_IS_NULL);
  // A handle that is not a live primitive is refused like in every other
  // call of the family, not taken for a measuring call, and builds nothing.
  int notAPrimitive = 0;
  width = height = -1;
  EXPECT_EQ(LomixPrimitiveSetTextureFromLabel(&notAPrimitive, &material, &label, nullptr, &width, &height),
            LOMIX_INSTANCE_IS_NULL);
  EXPECT_EQ(width, -1);
  EXPECT_EQ(height, -1);
}

}  // namespace
}  // namespace lomix_primitive_texture_picture_test
