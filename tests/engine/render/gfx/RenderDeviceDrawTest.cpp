// The OpenGL render device and vertex objects drawing into an offscreen
// frame: screen-space primitives, indexed draws, lines, points, texture
// filters, local transforms and the projection switch. Every frame must
// leave no OpenGL error pending.
#include "engine/render/gfx/OpenGLRenderDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/gfx/OpenGL3DObject.h"
#include "tests/support/gl/OffscreenContext.h"

namespace render_device_draw_test {
namespace {

constexpr int kSize = 64;
const Rgba kBlack{0, 0, 0, 0xFF};

// Pixel projection for screen vertices, as the OpenGL world loads it; the
// "camera" projection used for 3D vertices is the same here, so both kinds
// land on pixels.
class PixelProjection : public CScreenProjection {
public:
  void SetOrthoProjection() override {
    ++orthoCalls;
    Load();
  }
  int RestoreMatrices() override {
    ++restoreCalls;
    Load();
    return 0;
  }
  static void Load() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kSize, kSize, 0, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  int orthoCalls = 0;
  int restoreCalls = 0;
};

struct Corner {
  float x, y;
};

class RenderDeviceDraw : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_gl.Ready()) << m_gl.Error();
    m_gl.Clear(kBlack);
  }

  void TearDown() override {
    m_gl.Swap();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    m_gl.Frame().SaveIfTestFailed();
  }

  // A screen-space object with the corners, all of one colour.
  std::unique_ptr<C3DObject> Screen(const std::vector<Corner>& corners, uint32_t colour) {
    std::unique_ptr<C3DObject> object(m_device.Create3DObject(static_cast<int>(corners.size())));
    object->InitVertices(static_cast<int>(corners.size()));
    for (size_t i = 0; i < corners.size(); ++i) {
      object->SetCoord(static_cast<int>(i), corners[i].x, corners[i].y, 0);
    }
    object->SetColorAll(static_cast<int>(corners.size()), colour);
    return object;
  }

  SwappedFrame SwapAndRead() {
    m_gl.Swap();
    return m_gl.Frame();
  }

  OffscreenContext m_gl{kSize, kSize};
  PixelProjection m_projection;
  COpenGLRenderDevice m_device{&m_projection};
};

struct FillCase {
  const char* name;
  int type;
  std::vector<Corner> corners;
  int x0, y0, x1, y1; // the rectangle that must be filled
};

// Screen-space triangles, strips and fans fill their pixel rectangles, in the
// vertex colour 0xFF112233 read as bytes 11 22 33.
TEST_F(RenderDeviceDraw, ScreenPrimitivesFillTheirRectangles) {
  const FillCase cases[] = {
      {"triangles", 4, {{4, 4}, {20, 4}, {4, 14}, {20, 4}, {20, 14}, {4, 14}}, 4, 4, 20, 14},
      {"strip", 5, {{30, 4}, {60, 4}, {30, 20}, {60, 20}}, 30, 4, 60, 20},
      {"fan", 6, {{4, 30}, {24, 30}, {24, 60}, {4, 60}}, 4, 30, 24, 60},
  };
  for (const FillCase& c : cases) {
    EXPECT_EQ(Screen(c.corners, 0xFF112233u)->DrawPrimitive(c.type, 0, static_cast<int>(c.corners.size())), 0);
  }
  SwappedFrame frame = SwapAndRead();
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(frame.RectNear(c.x0, c.y0, c.x1, c.y1, Rgba{0x11, 0x22, 0x33, 0xFF}));
    EXPECT_TRUE(frame.PixelNear(c.x1 + 1, c.y1 + 1, kBlack));
  }
  EXPECT_EQ(m_projection.orthoCalls, 3);
  EXPECT_EQ(m_projection.restoreCalls, 0);
}

TEST_F(RenderDeviceDraw, DrawFromAStartVertexAndUnknownTypesDrawNothing) {
  auto object = Screen({{0, 0}, {0, 0}, {10, 10}, {30, 10}, {10, 30}}, 0xFFFFFFFFu);
  EXPECT_EQ(object->DrawPrimitive(7, 2, 3), 0);
  EXPECT_EQ(object->DrawPrimitive(0, 2, 3), 0);
  EXPECT_TRUE(SwapAndRead().RectNear(0, 0, kSize, kSize, kBlack));
  object->DrawPrimitive(4, 2, 3);
  SwappedFrame frame = SwapAndRead();
  EXPECT_TRUE(frame.PixelNear(12, 12, Rgba{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(RenderDeviceDraw, IndexedDrawsUseTheIndicesExceptForPoints) {
  auto object = Screen({{40, 40}, {60, 40}, {40, 60}, {60, 60}, {2.5f, 2.5f}}, 0xFF00FF00u);
  const uint16_t quad[6] = {0, 1, 2, 1, 3, 2};
  PixelProjection::Load(); // indexed draws switch no projection
  EXPECT_EQ(object->DrawIndexedPrimitive(4, 0, 4, quad, 6, 0, 0), 0);
  // Type 1 draws count vertices as points and never reads the indices.
  const uint16_t bogus[2] = {60000, 60000};
  object->SetColor(0, 0xFFFF0000u);
  object->SetCoord(0, 8.5f, 8.5f, 0);
  EXPECT_EQ(object->DrawIndexedPrimitive(1, 3, 1, bogus, 2, 0, 0), 0);
  EXPECT_EQ(object->DrawIndexedPrimitive(9, 0, 4, quad, 6, 0, 0), 0);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  SwappedFrame frame = SwapAndRead();
  EXPECT_TRUE(frame.RectNear(41, 41, 59, 59, Rgba{0, 0xFF, 0, 0xFF}));
  EXPECT_TRUE(frame.PixelNear(8, 8, Rgba{0xFF, 0, 0, 0xFF}));
  EXPECT_TRUE(frame.PixelNear(2, 2, kBlack));
}

// Lines hand OpenGL no width of 0 (it would refuse it and keep an error
// pending); they are drawn with the width last set.
TEST_F(RenderDeviceDraw, LinesKeepTheLastWidthAndLeaveNoError) {
  glLineWidth(3);
  auto object = Screen({{4, 32}, {60, 32}, {32, 4}, {32, 20}}, 0xFFFFFFFFu);
  object->SetLineWidth(9); // does nothing
  EXPECT_EQ(object->DrawPrimitive(2, 0, 2), 0);
  EXPECT_EQ(object->DrawPrimitive(3, 2, 2), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 3);
  SwappedFrame frame = SwapAndRead();
  const Rgba white{0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(frame.PixelNear(10, 31, white));
  EXPECT_TRUE(frame.PixelNear(10, 33, white));
  EXPECT_TRUE(frame.PixelNear(10, 36, kBlack));
  EXPECT_TRUE(frame.PixelNear(32, 10, white));
}

TEST_F(RenderDeviceDraw, PointBuffersDrawFifteenPixelsPerSizeUnit) {
  C3DObject* object = m_device.Create3DObject(1, 1);
  tRenderPoint* buffer = nullptr;
  object->CreatePointBuffer(1, &buffer);
  const tRenderPoint point{32, 32, 0, 0xFF102030u};
  object->FillPointBuffer(buffer, &point, 1);
  EXPECT_EQ(object->SetPointSize(1), 0);
  GLfloat size = 0;
  glGetFloatv(GL_POINT_SIZE, &size);
  EXPECT_EQ(size, 15);
  object->SetPointSize(0); // refused by OpenGL: the size stays
  PixelProjection::Load();
  EXPECT_EQ(object->DrawPointPrimitive(buffer, 1), 0);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  object->DeletePointBuffer(buffer);
  m_device.Remove3DObject(object);
  m_device.Remove3DObject(nullptr);
  SwappedFrame frame = SwapAndRead();
  EXPECT_TRUE(frame.RectNear(25, 25, 39, 39, Rgba{0x10, 0x20, 0x30, 0xFF}));
  EXPECT_TRUE(frame.PixelNear(23, 32, kBlack));
  EXPECT_TRUE(frame.PixelNear(41, 32, kBlack));
}

// L vertices draw under the camera's matrices; CopyTLtoLVertex brings colour
// and texture coordinates along but not the position.
TEST_F(RenderDeviceDraw, LVerticesDrawUnderTheCameraProjection) {
  auto object = Screen({{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0xFF0000FFu);
  object->AllocateLVertices(4);
  const Corner corners[4] = {{10, 10}, {30, 10}, {10, 30}, {30, 30}};
  for (int i = 0; i < 4; ++i) {
    object->SetLVertexCoord(i, corners[i].x, corners[i].y, 0);
    object->CopyTLtoLVertex(i);
  }
  object->SetLVertexType();
  EXPECT_EQ(object->DrawPrimitive(5, 0, 4), 0);
  EXPECT_EQ(m_projection.restoreCalls, 1);
  EXPECT_EQ(m_projection.orthoCalls, 0);
  object->FreeLVertices(); // nothing left to draw: no draw from freed memory
  EXPECT_EQ(object->DrawPrimitive(5, 0, 4), 0);
  SwappedFrame frame = SwapAndRead();
  EXPECT_TRUE(frame.RectNear(11, 11, 29, 29, Rgba{0, 0, 0xFF, 0xFF}));
  EXPECT_TRUE(frame.PixelNear(2, 2, kBlack));
}

TEST_F(RenderDeviceDraw, LocalTransformMovesAndRestores) {
  auto object = Screen({{4, 4}, {14, 4}, {4, 14}, {14, 14}}, 0xFFFFFFFFu);
  PixelProjection::Load();
  const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 40, 0, 0, 1};
  float saved[16];
  EXPECT_EQ(object->SetTranslation(shift, saved), 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  float now[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, now);
  EXPECT_EQ(now[12], 40);
  EXPECT_EQ(saved[12], 0);
  object->DrawIndexedPrimitive(5, 0, 4, std::vector<uint16_t>{0, 1, 2, 3}.data(), 4, 0, 0);
  EXPECT_EQ(object->RestoreTranslation(saved), 0);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  glGetFloatv(GL_MODELVIEW_MATRIX, now);
  EXPECT_EQ(now[12], 0);
  SwappedFrame frame = SwapAndRead();
  EXPECT_TRUE(frame.PixelNear(48, 8, Rgba{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(frame.PixelNear(8, 8, kBlack));
}

TEST_F(RenderDeviceDraw, TextureFilterQualitiesReadBack) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  EXPECT_EQ(m_device.SetTextureFilter(2, 1, 2), 0);
  GLint minFilter = 0;
  GLint magFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  EXPECT_EQ(minFilter, GL_LINEAR);
  EXPECT_EQ(magFilter, GL_NEAREST);
  m_device.SetTexAddressUVWrap();
  GLint wrap = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
  EXPECT_EQ(wrap, GL_REPEAT);
  glDeleteTextures(1, &texture);
}

// The switches set the OpenGL state the device promises.
TEST_F(RenderDeviceDraw, StateSwitchesSetOpenGLState) {
  m_device.EnableBlend();
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  GLint value = 0;
  glGetIntegerv(GL_BLEND_DST, &value);
  EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
  m_device.DisableBlend();
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  m_device.SetCullModeCW();
  glGetIntegerv(GL_FRONT_FACE, &value);
  EXPECT_EQ(value, GL_CW);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  m_device.DisableCullMode();
  m_device.SetShadeModeFlat();
  glGetIntegerv(GL_SHADE_MODEL, &value);
  EXPECT_EQ(value, GL_FLAT);
  m_device.DisableZWrite();
  GLboolean depthWrites = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(depthWrites, GL_FALSE);
  m_device.EnableZWrite();
  m_device.SetFogStart(10);
  m_device.SetFogEnd(500);
  GLfloat fog = 0;
  glGetFloatv(GL_FOG_END, &fog);
  EXPECT_EQ(fog, 500);
  m_device.SetTexBlendDecal();
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
  EXPECT_EQ(value, GL_MODULATE);
}

}  // namespace
}  // namespace render_device_draw_test
