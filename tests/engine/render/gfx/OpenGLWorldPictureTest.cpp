// Frames drawn by the OpenGL world and read back: the clear colour, a resize
// keeping textures, the GL projection against the CPU projection, depth
// values, depth bias, poster tiles against one large frame and the colour
// buffer read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/render/world/OpenGLWorld.h"
#include "engine/render/terrain/mesh/GlbBox.h"
#include "engine/render/terrain/mesh/GlbDevice.h"
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"

namespace open_gl_world_picture_test {
namespace {

using orvtest::OpenGLWorldFixture;

constexpr uint32_t kBlackSky = 0xFF000000u;
const Rgba kBlack{0, 0, 0, 0xFF};

// A camera away from the origin, turned about every axis.
_MPTVIEWPOINT TurnedCamera() {
  _MPTVIEWPOINT vp{};
  vp.x = 120;
  vp.height = 35;
  vp.y = -80;
  vp.pitch = 12;
  vp.yaw = 33;
  vp.roll = 7;
  return vp;
}

TEST(OpenGLWorldFrame, TheClearColourReadsBackExactly) {
  OpenGLWorldFixture gl(100, 50);
  ASSERT_EQ(gl.Start(), 0);
  gl.world.SetSkyColor(0x80336699u);
  gl.Begin();
  const SwappedFrame frame = gl.End();
  EXPECT_EQ(frame.FrameCount(), 1u);
  EXPECT_TRUE(frame.RectNear(0, 0, 100, 50, Rgba{0x33, 0x66, 0x99, 0x80}));
  frame.SaveIfTestFailed();
}

// The context survives a resize: a texture made before it still draws.
TEST(OpenGLWorldFrame, AResizeKeepsTheTextures) {
  OpenGLWorldFixture gl(100, 50);
  ASSERT_EQ(gl.Start(), 0);
  gl.world.SetSkyColor(kBlackSky);
  const uint8_t texels[2 * 2 * 3] = {0x20, 0xC0, 0x40, 0x20, 0xC0, 0x40, 0x20, 0xC0, 0x40, 0x20, 0xC0, 0x40};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);  // no mipmaps
  gl.Begin();
  EXPECT_EQ(gl.End().Width(), 100);

  gl.window.Resize(200, 150);
  EXPECT_EQ(gl.world.ResizeStart(), 0);
  EXPECT_EQ(gl.world.ResizeEnd(&gl.init), 0);
  EXPECT_EQ(gl.world.m_ViewportWidth, 200);
  EXPECT_EQ(gl.world.m_ViewportHeight, 150);
  gl.Begin();
  std::unique_ptr<C3DObject> quad(gl.world.m_pRenderDevice->Create3DObject(4));
  const float corners[4][2] = {{20, 20}, {180, 20}, {180, 130}, {20, 130}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    quad->SetCoord(i, corners[i][0], corners[i][1], 0);
    quad->SetUV(i, uv[i][0], uv[i][1]);
  }
  quad->SetColorAll(4, 0xFFFFFFFFu);
  ASSERT_TRUE(glIsTexture(texture));
  glBindTexture(GL_TEXTURE_2D, texture);
  glEnable(GL_TEXTURE_2D);
  quad->DrawPrimitive(6, 0, 4);
  glDisable(GL_TEXTURE_2D);
  gl.world.RestoreMatrices();
  const SwappedFrame frame = gl.End();
  EXPECT_EQ(frame.Width(), 200);
  EXPECT_EQ(frame.Height(), 150);
  EXPECT_TRUE(frame.RectNear(22, 22, 178, 128, Rgba{0x20, 0xC0, 0x40, 0xFF}, 1));
  EXPECT_TRUE(frame.PixelNear(5, 5, kBlack));
  frame.SaveIfTestFailed();
  glDeleteTextures(1, &texture);
}

struct ViewCase {
  const char* name;
  int width, height;
  double field;
};

// Quads facing a turned camera land where TransformVertex puts their centres.
TEST(OpenGLWorldFrame, GLAndCPUProjectionsAgree) {
  const ViewCase views[] = {{"wide", 240, 120, 1}, {"tall", 120, 240, 1}, {"field 1.6", 200, 160, 1.6}};
  const double points[][2] = {{0, 0}, {-0.18, 0.12}, {0.2, -0.15}, {0.1, 0.2}, {-0.2, -0.2}};
  for (const ViewCase& v : views) {
    SCOPED_TRACE(v.name);
    OpenGLWorldFixture gl(v.width, v.height);
    ASSERT_EQ(gl.Start(), 0);
    COpenGLWorld& w = gl.world;
    w.SetSkyColor(kBlackSky);
    w.SetField(v.field);
    const _MPTVIEWPOINT vp = TurnedCamera();
    w.MoveInWorld(&vp, nullptr);
    w.SetProjection();
    for (const auto& p : points) {
      const double depth = 60;
      const double camera[3] = {p[0] * depth, p[1] * depth, depth};  // right, up, forward
      double relative[3];
      for (int k = 0; k < 3; ++k)
        relative[k] = camera[0] * w.m_Rot[0][k] + camera[1] * w.m_Rot[1][k] + camera[2] * w.m_Rot[2][k];
      double sx = 0, sy = 0, d = 0, scale = 0;
      w.TransformVertex(w.m_CamPos[0] + relative[0], w.m_CamPos[1] + relative[1], w.m_CamPos[2] + relative[2], &sx,
                        &sy, &d, &scale);
      ASSERT_NEAR(d, depth, 1e-9);
      gl.Begin();
      gl.DrawFacingQuad(relative, 3 / scale, 0xFFFFFFFFu);
      const SwappedFrame frame = gl.End();
      double cx = 0, cy = 0;
      ASSERT_TRUE(orvtest::LitCentroid(frame, &cx, &cy)) << p[0] << ", " << p[1];
      EXPECT_NEAR(cx, sx, 1.0) << p[0] << ", " << p[1];
      EXPECT_NEAR(cy, sy, 1.0) << p[0] << ", " << p[1];
      frame.SaveIfTestFailed();
    }
  }
}

// The depth buffer holds GetZBufferVal(d) under a quad at distance d.
TEST(OpenGLWorldFrame, DepthReadsMatchGetZBufferVal) {
  OpenGLWorldFixture gl(160, 120);
  ASSERT_EQ(gl.Start(), 0);
  COpenGLWorld& w = gl.world;
  ASSERT_TRUE(w.m_ClipDepthZeroToOne) << "the driver cannot keep clip-space depth from 0 to 1";
  const _MPTVIEWPOINT vp = TurnedCamera();
  w.MoveInWorld(&vp, nullptr);
  for (double d : {9.0, 40.0, 700.0, 12000.0, 19900.0}) {
    const double centre[3] = {w.m_Rot[2][0] * d, w.m_Rot[2][1] * d, w.m_Rot[2][2] * d};
    gl.Begin();
    gl.DrawFacingQuad(centre, d / 4, 0xFFFFFFFFu);
    float depth = -1;
    EXPECT_EQ(w.GetFloatZbufferValue(80, 60, &depth), 0);
    EXPECT_NEAR(depth, w.GetZBufferVal(d), 2.0 / (1 << 24)) << d;
    gl.End();
  }
}

// Depth reads count rows from the window's top: the first and last rows are
// read, never the row past the last. Screen vertices keep their z as depth.
TEST(OpenGLWorldFrame, DepthReadsCountRowsFromTheTop) {
  OpenGLWorldFixture gl(140, 130);
  ASSERT_EQ(gl.Start(), 0);
  gl.Begin();
  std::unique_ptr<C3DObject> strip(gl.world.m_pRenderDevice->Create3DObject(8));
  const float rows[2][2] = {{0, 1}, {129, 130}};  // the first and the last row
  const float z[2] = {0.25f, 0.75f};
  for (int r = 0; r < 2; ++r) {
    strip->SetCoord(4 * r + 0, 0, rows[r][0], z[r]);
    strip->SetCoord(4 * r + 1, 140, rows[r][0], z[r]);
    strip->SetCoord(4 * r + 2, 140, rows[r][1], z[r]);
    strip->SetCoord(4 * r + 3, 0, rows[r][1], z[r]);
  }
  strip->SetColorAll(8, 0xFFFFFFFFu);
  strip->DrawPrimitive(6, 0, 4);
  strip->DrawPrimitive(6, 4, 4);
  gl.world.RestoreMatrices();
  const struct {
    int y;
    float depth;
  } cases[] = {{0, 0.25f}, {1, 1.0f}, {128, 1.0f}, {129, 0.75f}};
  for (const auto& c : cases) {
    float depth = -1;
    EXPECT_EQ(gl.world.GetFloatZbufferValue(70, c.y, &depth), 0);
    EXPECT_NEAR(depth, c.depth, 1e-6) << c.y;
  }
  gl.End();
}

// A quad drawn with a depth bias above 1 wins against a coplanar one drawn after it;
// without the bias the later one wins (equal depths pass).
TEST(OpenGLWorldFrame, DepthBiasWinsTheDepthTest) {
  OpenGLWorldFixture gl(128, 128);
  ASSERT_EQ(gl.Start(), 0);
  COpenGLWorld& w = gl.world;
  w.SetSkyColor(kBlackSky);
  const _MPTVIEWPOINT vp = TurnedCamera();
  w.MoveInWorld(&vp, nullptr);
  const double centre[3] = {w.m_Rot[2][0] * 200, w.m_Rot[2][1] * 200, w.m_Rot[2][2] * 200};
  for (bool bias : {true, false}) {
    SCOPED_TRACE(bias ? "biased" : "plain");
    gl.Begin();
    if (bias) w.SetDepthBias(1.01);
    gl.DrawFacingQuad(centre, 50, 0xFFFF0000u);
    if (bias) w.RemoveDepthBias(1.01);
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_EQ(std::memcmp(projection, w.m_Perspective, sizeof projection), 0);
    gl.DrawFacingQuad(centre, 50, 0xFF00FF00u);
    const SwappedFrame frame = gl.End();
    EXPECT_TRUE(frame.RectNear(54, 54, 74, 74, bias ? Rgba{0xFF, 0, 0, 0xFF} : Rgba{0, 0xFF, 0, 0xFF}));
    frame.SaveIfTestFailed();
  }
}

// The plain vertex device draws a box's mesh (inner and side triangles) from
// its 24-byte vertices, in the current colour.
TEST(OpenGLWorldFrame, TheVertexDeviceDrawsABoxMesh) {
  OpenGLWorldFixture gl(128, 128);
  ASSERT_EQ(gl.Start(), 0);
  gl.world.SetSkyColor(kBlackSky);
  GlbDevice* device = gl.world.GetGlbVertexDevice();
  CRectMesh::m_Device = device;
  // A 3 x 3 grid in camera space, 40 wide at depth 100: the centre vertex is
  // inside, the others on the sides.
  GlbFullVertex grid[9];
  for (int i = 0; i < 9; ++i) {
    const float u = (i % 3) / 2.0f, v = (i / 3) / 2.0f;
    grid[i] = GlbFullVertex{-20 + 40 * u, 20 - 40 * v, 100, kGlbVertexColour, u, v, u, v};
  }
  unsigned short indices[8 * 3];
  int n = 0;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      const unsigned short a = static_cast<unsigned short>(3 * r + c);
      const unsigned short tri[6] = {a, static_cast<unsigned short>(a + 1), static_cast<unsigned short>(a + 4),
                                     a, static_cast<unsigned short>(a + 4), static_cast<unsigned short>(a + 3)};
      for (unsigned short k : tri) indices[n++] = k;
    }
  GlbBox box;
  ASSERT_EQ(box.mesh.SetData(grid, grid, 9, indices, 8), 0);
  gl.Begin();
  glDisableClientState(GL_COLOR_ARRAY);  // as the globe drawer draws boxes
  device->SetRenderState(nullptr);
  EXPECT_EQ(device->DrawPrim(nullptr, 0, nullptr, &box), 0);
  glEnableClientState(GL_COLOR_ARRAY);
  const SwappedFrame frame = gl.End();
  // 40 units at depth 100 over 128 pixels: 51.2 pixels around the centre.
  EXPECT_TRUE(frame.RectNear(40, 40, 88, 88, Rgba{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(frame.PixelNear(30, 64, kBlack));
  frame.SaveIfTestFailed();
  CRectMesh::m_Device = nullptr;
}

// Coloured quads across the view, in camera space.
void DrawScene(OpenGLWorldFixture& gl) {
  const struct {
    float x, y, z, half;
    uint32_t colour;
  } quads[] = {
      {0, 0, 100, 12, 0xFFC02010u},     {-30, 20, 120, 15, 0xFF10C020u}, {25, -28, 90, 10, 0xFF2010C0u},
      {-20, -25, 80, 9, 0xFFC0C010u},   {30, 30, 150, 20, 0xFF10C0C0u},  {3, -3, 60, 2, 0xFFFFFFFFu},
  };
  for (const auto& q : quads) {
    const float corners[4][3] = {{q.x - q.half, q.y - q.half, q.z},
                                 {q.x + q.half, q.y - q.half, q.z},
                                 {q.x + q.half, q.y + q.half, q.z},
                                 {q.x - q.half, q.y + q.half, q.z}};
    gl.DrawQuad(corners, q.colour);
  }
}

// Four 128 x 128 tiles stitched give the 256 x 256 picture drawn at once.
TEST(OpenGLWorldFrame, PosterTilesStitchIntoTheLargePicture) {
  constexpr int kPoster = 256, kTile = 128;
  std::vector<Rgba> whole(kPoster * kPoster), stitched(kPoster * kPoster);
  {
    OpenGLWorldFixture gl(kPoster, kPoster);
    ASSERT_EQ(gl.Start(), 0);
    gl.world.SetSkyColor(kBlackSky);
    gl.Begin();
    DrawScene(gl);
    const SwappedFrame frame = gl.End();
    for (int y = 0; y < kPoster; ++y)
      for (int x = 0; x < kPoster; ++x) whole[y * kPoster + x] = frame.At(x, y);
  }
  OpenGLWorldFixture gl(kTile, kTile);
  ASSERT_EQ(gl.Start(), 0);
  gl.world.SetSkyColor(kBlackSky);
  gl.world.SetPosterRenderSize(kPoster, kPoster);
  for (int ty = 0; ty < kPoster; ty += kTile)
    for (int tx = 0; tx < kPoster; tx += kTile) {
      gl.world.SetPosterRenderMatrix(kTile, kTile, tx, ty);
      gl.Begin();
      gl.world.SetProjection();
      DrawScene(gl);
      const SwappedFrame frame = gl.End();
      ASSERT_EQ(frame.Width(), kTile);
      for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) stitched[(ty + y) * kPoster + tx + x] = frame.At(x, y);
    }
  gl.world.SetPosterRenderSize(0, 0);
  int worst = 0, lit = 0;
  for (int i = 0; i < kPoster * kPoster; ++i) {
    const Rgba a = whole[i], b = stitched[i];
    worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    lit += a.r + a.g + a.b > 0;
  }
  EXPECT_LE(worst, 1);
  EXPECT_GT(lit, kPoster * kPoster / 20);  // the scene is in the picture
}

// Rows land pitch bytes apart, bottom row first, blue green red, and nothing
// is written past height x pitch.
TEST(OpenGLWorldFrame, RenderBufferRowsHonourThePitch) {
  OpenGLWorldFixture gl(130, 128);
  ASSERT_EQ(gl.Start(), 0);
  gl.world.SetSkyColor(0xFF102030u);
  gl.Begin();
  std::unique_ptr<C3DObject> quad(gl.world.m_pRenderDevice->Create3DObject(4));
  const float corners[4][2] = {{0, 64}, {130, 64}, {130, 128}, {0, 128}};  // the lower half
  for (int i = 0; i < 4; ++i) quad->SetCoord(i, corners[i][0], corners[i][1], 0);
  quad->SetColorAll(4, 0xFFA0B0C0u);
  quad->DrawPrimitive(6, 0, 4);
  gl.world.RestoreMatrices();
  const int width = 5, height = 128;
  for (int pitch : {0, 15, 17, 40}) {
    SCOPED_TRACE(pitch);
    const int stride = pitch ? pitch : 3 * width;
    std::vector<uint8_t> buffer(static_cast<size_t>(stride) * height + 8, 0xEE);
    ASSERT_EQ(gl.world.GetRenderBuffer(0, width, height, buffer.data(), pitch), 0);
    const uint8_t* bottom = buffer.data();
    const uint8_t* top = buffer.data() + static_cast<size_t>(stride) * (height - 1);
    EXPECT_EQ(bottom[3 * 4 + 0], 0xC0);
    EXPECT_EQ(bottom[3 * 4 + 1], 0xB0);
    EXPECT_EQ(bottom[3 * 4 + 2], 0xA0);
    EXPECT_EQ(top[0], 0x30);
    EXPECT_EQ(top[1], 0x20);
    EXPECT_EQ(top[2], 0x10);
    if (stride > 3 * width) {
      EXPECT_EQ(buffer[3 * width], 0xEE);  // the gap between rows stays
    }
    for (size_t i = static_cast<size_t>(stride) * (height - 1) + 3 * width; i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], 0xEE) << i;
  }
  std::vector<uint8_t> small(64);
  EXPECT_EQ(gl.world.GetRenderBuffer(0, width, 2, small.data(), 14), -1);  // shorter than a row
  gl.End();
}

}  // namespace
}  // namespace open_gl_world_picture_test
