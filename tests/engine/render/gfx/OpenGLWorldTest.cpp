// The OpenGL world's set-up and its state: initialisation and its failures,
// the viewport and projection scales, the near and far planes, extensions,
// fog, poster values, the vertex device and the fixed answers.
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/render/world/OpenGLWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/media/image/ImageLoader.h"
#include "engine/render/gfx/TextureManager.h"
#include "engine/render/world/GlbDeviceOpenGL.h"
#include "engine/render/terrain/globegl/GlbDeviceOpenGLMorph.h"
#include "engine/render/terrain/mesh/GlbBox.h"
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"

namespace open_gl_world_test {
namespace {

using orvtest::OpenGLWorldFixture;

std::set<std::string> ReportedExtensions() {
  std::set<std::string> tokens;
  std::istringstream in(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
  for (std::string token; in >> token;) tokens.insert(token);
  return tokens;
}

TEST(OpenGLWorld, ASmallWindowGetsTheSmallestViewport) {
  OpenGLWorldFixture gl(100, 50);
  ASSERT_EQ(gl.Start(), 0);
  EXPECT_EQ(gl.world.m_ViewportWidth, 128);
  EXPECT_EQ(gl.world.m_ViewportHeight, 128);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 128);
  EXPECT_EQ(viewport[3], 128);
  // The viewport's top left stays at the window's top left.
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1] + viewport[3], 50);
  gl.Begin();
  const SwappedFrame frame = gl.End();
  EXPECT_EQ(frame.Width(), 100);
  EXPECT_EQ(frame.Height(), 50);
}

struct ScaleCase {
  int width, height;
  float scaleX, scaleY;
};

TEST(OpenGLWorld, TheFieldSpreadsOverTheLargerSide) {
  const ScaleCase cases[] = {{300, 150, 1, 2}, {150, 300, 2, 1}, {200, 200, 1, 1}};
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    OpenGLWorldFixture gl(c.width, c.height);
    ASSERT_EQ(gl.Start(), 0);
    EXPECT_FLOAT_EQ(gl.world.m_ScaleX, c.scaleX);
    EXPECT_FLOAT_EQ(gl.world.m_ScaleY, c.scaleY);
    EXPECT_EQ(gl.world.m_ProjectionWidth, std::max(c.width, c.height));
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[0], 2 * c.scaleX);
    EXPECT_FLOAT_EQ(projection[5], 2 * c.scaleY);
    EXPECT_FLOAT_EQ(projection[11], 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST(OpenGLWorld, InitialisationSetsTheEngineUp) {
  OpenGLWorldFixture gl(160, 120);
  ASSERT_EQ(gl.Start(), 0);
  COpenGLWorld& w = gl.world;
  ASSERT_NE(w.m_pRenderDevice, nullptr);
  EXPECT_EQ(w.m_InvField, 1.0);
  EXPECT_EQ(w.m_TexMinWidth, 16);
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  EXPECT_EQ(w.m_MaxTexWidth, maxTexture);
  EXPECT_EQ(w.m_MaxTexHeight, maxTexture);
  EXPECT_GT(w.m_VoxelScale, 0);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LEQUAL);
  GLint alignment = 0;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 1);
  // Linear filters on the textures the device sets up.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  w.m_pRenderDevice->ApplyTextureFilter();
  GLint minFilter = 0, magFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  EXPECT_EQ(minFilter, GL_LINEAR);
  EXPECT_EQ(magFilter, GL_LINEAR);
  glDeleteTextures(1, &texture);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Pictures read after start-up lift near-black pixels for this device's
// colour depth, not for whatever depth was set before.
TEST(OpenGLWorld, InitialisationHandsTheColourMasksToTheImageLoader) {
  CImageLoader::SetDeviceColorMasks(0x3, 0x3, 0x3);
  OpenGLWorldFixture gl(160, 120);
  ASSERT_EQ(gl.Start(), 0);
  const unsigned long want = gl.world.m_TextureDepth == 16 ? 0x1F : 0xFF;
  for (int c = 0; c < 3; ++c) EXPECT_EQ(CImageLoader::DeviceColorMask(c), want) << "channel " << c;
  CImageLoader::ResetDeviceColorMasks();
}

// A second initialisation makes a new context; the render device kept from
// the first makes that one current to upload, not the destroyed one.
TEST(OpenGLWorld, ASecondInitialisationRepointsTheTextureManager) {
  OpenGLWorldFixture gl(64, 64);
  ASSERT_EQ(gl.Start(), 0);
  CRenderDevice* device = gl.world.m_pRenderDevice;
  ASSERT_EQ(gl.Start(), 0);
  EXPECT_EQ(gl.world.m_pRenderDevice, device) << "the device is kept";
  aglSetCurrentContext(nullptr);
  const uint8_t pixels[4 * 4 * 3] = {200, 100, 50};
  CTextureManager* textures = device->GetTextureManager();
  const TextureName name = textures->CreateTexture(4, 4, pixels);
  EXPECT_EQ(aglGetCurrentContext(), gl.world.m_Context);
  ASSERT_NE(name, 0u);
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  textures->ReleaseTexture(name);
  gl.Begin();
  gl.End();
}

// The texture formats follow the extensions the driver actually reports.
TEST(OpenGLWorld, TextureFormatsFollowTheReportedExtensions) {
  OpenGLWorldFixture gl(128, 128);
  ASSERT_EQ(gl.Start(), 0);
  const std::set<std::string> reported = ReportedExtensions();
  const bool packed = reported.count("GL_APPLE_packed_pixels") > 0;
  EXPECT_EQ(gl.world.m_TextureDepth, packed ? 16 : 32);
  EXPECT_EQ(gl.world.m_SquareTextures, reported.count("GL_ARB_texture_rectangle") ? 0 : 1);
  const int maxColour = packed ? 31 : 255;
  for (int c : gl.world.m_MaxColor) EXPECT_EQ(c, maxColour);
  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  EXPECT_EQ(gl.world.IsMorphAvailable(), units > 1 && reported.count("GL_ARB_multitexture") ? 1 : 0);
}

struct ExtensionCase {
  const char* name;
  const char* list;
  int found;
};

TEST(OpenGLWorld, AnExtensionMustBeAWholeToken) {
  const ExtensionCase cases[] = {
      {"GL_A", "GL_A GL_B", 1},
      {"GL_B", "GL_A GL_B", 1},           // last token
      {"GL_A", "GL_AB GL_C", 0},          // only a prefix of a listed name
      {"GL_AB", "GL_A GL_B", 0},          // longer than a listed name
      {"GL_B", "XGL_B", 0},               // a suffix of a listed name
      {"GL_C", "  GL_A   GL_C  ", 1},     // runs of blanks
      {"GL_A", "", 0},
      {"GL_A", nullptr, 0},               // no list
  };
  for (const ExtensionCase& c : cases)
    EXPECT_EQ(COpenGLWorld::CheckExtension(c.name, c.list), c.found) << c.name << " in " << (c.list ? c.list : "null");
}

TEST(OpenGLWorld, APixelFormatThatCannotBeChosenGives40301) {
  OpenGLWorldFixture gl(128, 128);
  AglFailNextForTest(AglFailure::kPixelFormat);
  EXPECT_EQ(gl.Start(), LOMIX_ERR_NO_PIXEL_FORMAT);
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_NO_ERROR));
}

// The layer's code is returned and its text reported once.
TEST(OpenGLWorld, ADrawableThatCannotBeAttachedReturnsTheLayersError) {
  OpenGLWorldFixture gl(128, 128);
  AglFailNextForTest(AglFailure::kDrawable);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(gl.Start(), static_cast<int>(AGL_SURFACE_FAILED));
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::string text = std::string("AGL: ") + reinterpret_cast<const char*>(aglErrorString(AGL_SURFACE_FAILED));
  EXPECT_NE(log.find(text), std::string::npos) << log;
  EXPECT_EQ(log.find("AGL:"), log.rfind("AGL:")) << log;
  EXPECT_EQ(aglGetError(), static_cast<GLenum>(AGL_NO_ERROR));
  // A second attempt on a sound drawable succeeds.
  EXPECT_EQ(gl.Start(), 0);
}

TEST(OpenGLWorld, AMissingRecordOrWindowIsRefused) {
  COpenGLWorld world;
  EXPECT_EQ(world.Initialize(nullptr, 0, 0, 0, 0, 0), LOMIX_INSTANCE_IS_NULL);
  _LomixInit init;
  EXPECT_EQ(world.Initialize(&init, 0, 0, 0, 0, 0), LOMIX_INSTANCE_IS_NULL);
}

struct ClipCase {
  const char* name;
  double height;       // camera height
  double floor;        // the near-plane floor of the frame
  double nearest, farthest;
  double presetNear, presetFar;  // planes before the call
  bool poster;
  double wantNear, wantFar;
  bool frustumRebuilt;
};

// The near and far planes from the visual objects' distances.
TEST(OpenGLWorld, NearAndFarPlanesFollowTheVisibleDistances) {
  const ClipCase cases[] = {
      {"high camera: floor min(30000 / 8, 655360 / 65536)", 30000, 0.5, 4, 655360, 8, 20000, false, 10, 655360, true},
      {"high camera, far nearest", 30000, 0.5, 400, 655360, 8, 20000, false, 200, 655360, true},
      {"near 1.5 limits far to 98304", 100, 0, 3, 1e6, 8, 20000, false, 1.5, 98304, true},
      {"low floor raises the near plane", 100, 4, 3, 1e6, 8, 20000, false, 4, 1e6, true},
      {"a nearest behind the camera keeps the floor", 200, 2, -25, 5000, 8, 20000, false, 2, 5000, true},
      {"unchanged pair only reloads the projection", 100, 0, 50, 5000, 50, 5000, false, 50, 5000, false},
      {"poster mode keeps the tile's frustum", 100, 0, 40, 5000, 8, 20000, true, 20, 5000, false},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenGLWorldFixture gl(160, 120);
    ASSERT_EQ(gl.Start(), 0);
    COpenGLWorld& w = gl.world;
    _MPTVIEWPOINT vp{};
    vp.height = c.height;
    w.MoveInWorld(&vp, nullptr);
    if (c.poster) {
      w.SetPosterRenderSize(320, 240);
      w.SetPosterRenderMatrix(160, 120, 160, 0);
    }
    w.m_MinNear = c.floor;
    w.m_NearestDist = c.nearest;
    w.m_FarthestDist = c.farthest;
    w.m_NearPlane = c.presetNear;
    w.m_FarPlane = c.presetFar;
    const float sentinel = 12345;
    w.m_ViewPlanes[kPlaneFar][3] = sentinel;
    w.m_ViewPlanes[kPlaneLeft][3] = sentinel;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(w.SetFrontBackClip(), 0);
    EXPECT_DOUBLE_EQ(w.m_NearPlane, c.wantNear);
    EXPECT_DOUBLE_EQ(w.m_FarPlane, c.wantFar);
    EXPECT_EQ(w.m_ViewPlanes[kPlaneFar][3] != sentinel, c.frustumRebuilt);
    EXPECT_EQ(w.m_ViewPlanes[kPlaneLeft][3] != sentinel, c.frustumRebuilt);
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const double q = c.wantFar / (c.wantFar - c.wantNear);
    EXPECT_NEAR(projection[10], q, 1e-6 * q);
    EXPECT_NEAR(projection[14], -q * c.wantNear, 1e-6 * q * c.wantNear);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST(OpenGLWorld, ZBufferValuesAndTheFarPlaneScale) {
  OpenGLWorldFixture gl(128, 128);
  ASSERT_EQ(gl.Start(), 0);
  COpenGLWorld& w = gl.world;
  EXPECT_EQ(w.SetMptZbufferScale(1000, 0, 0), 0);
  EXPECT_DOUBLE_EQ(w.m_FarPlane, 1100);
  EXPECT_DOUBLE_EQ(w.GetZBufferVal(w.m_NearPlane), 0);
  EXPECT_DOUBLE_EQ(w.GetZBufferVal(1100), 1);
  EXPECT_EQ(w.SetField(2), 0);
  EXPECT_DOUBLE_EQ(w.m_InvField, 0.5);
}

// Entry 26 is the sky colour 0xAARRGGBB: the clear colour takes it as red,
// green, blue; the fog colour takes its bytes from the lowest up.
TEST(OpenGLWorld, SceneFogSetsSkyAndFogColours) {
  OpenGLWorldFixture gl(128, 128);
  ASSERT_EQ(gl.Start(), 0);
  _MPTPARAMSTRUCT parameters{};
  parameters.param[kMptParamSkyFront] = 300;
  parameters.param[kMptParamHorizonDist] = 3000;
  parameters.param[kMptParamFogColor] = static_cast<double>(0xFF102030u);
  EXPECT_EQ(gl.world.SetSceneFog(&parameters), 0);
  EXPECT_EQ(gl.world.m_SkyColor, 0xFF102030u);
  EXPECT_EQ(gl.world.m_FogColor, 0xFF102030u);
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  GLint mode = 0;
  glGetIntegerv(GL_FOG_MODE, &mode);
  EXPECT_EQ(mode, GL_LINEAR);
  float fog[4], start = 0, end = 0;
  glGetFloatv(GL_FOG_COLOR, fog);
  EXPECT_FLOAT_EQ(fog[0], 0x30 / 255.0f);
  EXPECT_FLOAT_EQ(fog[1], 0x20 / 255.0f);
  EXPECT_FLOAT_EQ(fog[2], 0x10 / 255.0f);
  EXPECT_FLOAT_EQ(fog[3], 1.0f);
  glGetFloatv(GL_FOG_START, &start);
  glGetFloatv(GL_FOG_END, &end);
  EXPECT_FLOAT_EQ(start, 300);
  EXPECT_FLOAT_EQ(end, 3000);
  gl.Begin();
  EXPECT_TRUE(gl.End().PixelNear(64, 64, Rgba{0x10, 0x20, 0x30, 0xFF}));
}

TEST(OpenGLWorld, WithFogOffTheFogStartEqualsItsEnd) {
  OpenGLWorldFixture gl(128, 128);
  ASSERT_EQ(gl.Start(), 0);
  gl.world.m_FogStart = 10;
  gl.world.m_FogEnd = 500;
  gl.world.m_FogEnabled = 0;
  _MPTPARAMSTRUCT parameters{};
  parameters.param[kMptParamSkyFront] = 100;
  parameters.param[kMptParamHorizonDist] = 900;
  parameters.param[kMptParamFogColor] = 1e12;  // clamped to 0xFFFFFFFF
  EXPECT_EQ(gl.world.SetSceneFog(&parameters), 0);
  EXPECT_EQ(gl.world.m_FogStart, gl.world.m_FogEnd);
  EXPECT_EQ(gl.world.m_FogEnd, 500);
  EXPECT_EQ(gl.world.m_SkyColor, 0xFFFFFFFFu);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
}

// An entry 26 that is no colour (NaN, negative, below 1) gives black: a
// clear to 0 with no alpha, not an undefined conversion.
TEST(OpenGLWorld, ASkyColourThatIsNoColourGivesZero) {
  OpenGLWorldFixture gl(64, 64);
  ASSERT_EQ(gl.Start(), 0);
  for (const double sky : {std::nan(""), -1.0, -4294967295.0, -0.5}) {
    gl.world.m_SkyColor = gl.world.m_FogColor = 0x12345678u;
    _MPTPARAMSTRUCT parameters{};
    parameters.param[kMptParamSkyFront] = 300;
    parameters.param[kMptParamHorizonDist] = 3000;
    parameters.param[kMptParamFogColor] = sky;
    EXPECT_EQ(gl.world.SetSceneFog(&parameters), 0) << sky;
    EXPECT_EQ(gl.world.m_SkyColor, 0u) << sky;
    EXPECT_EQ(gl.world.m_FogColor, 0u) << sky;
  }
}

// Texture morphing takes the morphing device where the driver has more than
// one texture unit and multitexturing, the plain device otherwise.
TEST(OpenGLWorld, TextureMorphChoosesTheMorphingDeviceWhereItCanRun) {
  OpenGLWorldFixture gl(64, 64);
  ASSERT_EQ(gl.Start(), 0);
  ASSERT_EQ(gl.world.IsMorphAvailable(), 1);  // the software driver has both
  EXPECT_EQ(gl.world.SetTerrainTextureMorph(1), 0);
  EXPECT_EQ(gl.world.GetGlbVertexDevice()->GetID(), GlbDevice_OpenGLMorph::kID);
  EXPECT_EQ(gl.world.SetTerrainTextureMorph(0), 0);
  EXPECT_EQ(gl.world.GetGlbVertexDevice()->GetID(), GlbDevice_OpenGL::kID);
  gl.world.m_Extensions = "GL_EXT_texture_env_add";
  EXPECT_EQ(gl.world.SetTerrainTextureMorph(1), 0);
  EXPECT_EQ(gl.world.GetGlbVertexDevice()->GetID(), GlbDevice_OpenGL::kID);
}

// Screen drawing loads the pixel projection and an identity model-view; a
// projection rebuilt after it (a new far plane) brings the camera's
// model-view back, so that the terrain drawn next is seen from the camera.
TEST(OpenGLWorld, AProjectionRebuiltAfterScreenDrawingRestoresTheCamera) {
  OpenGLWorldFixture gl(64, 64);
  ASSERT_EQ(gl.Start(), 0);
  const _MPTVIEWPOINT vp = {10, 20, 300, 15, -30, 40};
  gl.world.MoveInWorld(&vp, nullptr);
  const auto modelView = [] {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    return std::vector<float>(m, m + 16);
  };
  const std::vector<float> camera = modelView();
  ASSERT_EQ(camera, std::vector<float>(gl.world.m_ModelView, gl.world.m_ModelView + 16));
  ASSERT_NE(camera[1], 0.0f);  // a turned view, not the identity
  gl.world.SetOrthoProjection();
  EXPECT_NE(modelView(), camera);
  EXPECT_EQ(gl.world.SetMptZbufferScale(5000, 0, 0), 0);
  EXPECT_EQ(modelView(), camera);
  EXPECT_EQ(gl.world.m_PerspectiveActive, 1);
  float projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  EXPECT_FLOAT_EQ(projection[11], 1.0f);  // the perspective, not the pixels
}

struct RatioCase {
  int posterW, posterH, tileW, tileH;
  double ratio;
};

TEST(OpenGLWorld, PosterRatioIsTheLargerTileCount) {
  OpenGLWorldFixture gl(128, 128);
  ASSERT_EQ(gl.Start(), 0);
  COpenGLWorld& w = gl.world;
  EXPECT_EQ(w.GetPosterRenderRatio(), 1.0);
  const RatioCase cases[] = {{512, 256, 128, 128, 4}, {256, 512, 128, 256, 2}, {300, 200, 100, 40, 5}};
  for (const RatioCase& c : cases) {
    w.SetPosterRenderSize(c.posterW, c.posterH);
    w.SetPosterRenderMatrix(c.tileW, c.tileH, 0, 0);
    EXPECT_DOUBLE_EQ(w.GetPosterRenderRatio(), c.ratio) << c.posterW << " x " << c.posterH;
  }
  w.SetPosterRenderSize(0, 0);
  EXPECT_EQ(w.GetPosterRenderRatio(), 1.0);
  EXPECT_EQ(w.m_ViewportWidth, 128);
  EXPECT_EQ(w.m_ViewportX, 0);
  EXPECT_EQ(w.m_ViewportY, 0);
}

// The side planes of a tile, at field 1: l is the projection width (the
// larger poster side), o and a the tile's distances from the centre lines.
TEST(OpenGLWorld, PosterTilePlanes) {
  OpenGLWorldFixture gl(128, 128);
  ASSERT_EQ(gl.Start(), 0);
  COpenGLWorld& w = gl.world;
  w.SetPosterRenderSize(400, 300);
  w.SetPosterRenderMatrix(100, 60, 250, 30);
  EXPECT_EQ(w.m_ViewportX, -250);
  EXPECT_EQ(w.m_ViewportY, -30);
  const double l = 400, o = 200 - 250, a = 150 - 30, tw = 100, th = 60;
  const double want[4][3] = {{-l, 0, -(o - tw)}, {l, 0, o}, {0, -l, a}, {0, l, -(a - th)}};
  const int planes[4] = {kPlaneLeft, kPlaneRight, kPlaneBottom, kPlaneTop};
  for (int i = 0; i < 4; ++i) {
    const double n = std::sqrt(want[i][0] * want[i][0] + want[i][1] * want[i][1] + want[i][2] * want[i][2]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(w.m_ViewPlanes[planes[i]][k], want[i][k] / n, 1e-6) << i << "," << k;
    EXPECT_EQ(w.m_ViewPlanes[planes[i]][3], 0);
  }
}

// Whatever the field, the tile's side planes pass through the points that
// TransformVertex puts on the tile's edges (the planes are named after the
// side their normals point away from).
TEST(OpenGLWorld, PosterTilePlanesFollowTheField) {
  OpenGLWorldFixture gl(128, 128);
  ASSERT_EQ(gl.Start(), 0);
  COpenGLWorld& w = gl.world;
  for (double field : {1.0, 2.0, 0.7}) {
    SCOPED_TRACE(field);
    w.SetField(field);
    w.SetPosterRenderSize(400, 300);
    w.SetPosterRenderMatrix(100, 60, 250, 30);
    // Camera-space directions (x, y up, 1) of the tile's edges, from
    // TransformVertex's pixel = centre + offset + width / field x c / depth.
    double sx = 0, sy = 0, depth = 0, scale = 0;
    w.TransformVertex(1, 0, 1, &sx, &sy, &depth, &scale);  // scale: pixels per unit at depth 1
    const double left = (0 - (200 - 250)) / scale, right = (100 - (200 - 250)) / scale;
    const double top = -(0 - (150 - 30)) / scale, bottom = -(60 - (150 - 30)) / scale;
    const struct {
      int plane;
      double x, y;
    } onPlane[] = {{kPlaneRight, left, 0}, {kPlaneLeft, right, 0}, {kPlaneBottom, 0, top}, {kPlaneTop, 0, bottom}};
    for (const auto& p : onPlane) {
      const float* n = w.m_ViewPlanes[p.plane];
      EXPECT_NEAR(n[0] * p.x + n[1] * p.y + n[2], 0, 1e-6) << p.plane;
      // The tile's centre is inside every side plane.
      const double cx = (left + right) / 2, cy = (top + bottom) / 2;
      EXPECT_GT(n[0] * cx + n[1] * cy + n[2], 0) << p.plane;
    }
  }
}

TEST(OpenGLWorld, OcclusionQueriesAndFixedAnswers) {
  OpenGLWorldFixture gl(128, 128);
  ASSERT_EQ(gl.Start(), 0);
  COpenGLWorld& w = gl.world;
  int count = 7;
  EXPECT_EQ(w.StartOcclusionQuery(), -1);
  EXPECT_EQ(w.EndOcclusionQuery(&count), -1);
  EXPECT_EQ(count, 0);
  int visible = 0;
  EXPECT_EQ(w.IsRenderVisible(&visible), -1);
  EXPECT_EQ(visible, 1);
  EXPECT_EQ(w.GetSupportedEngineTypes(), 2);
  EXPECT_EQ(w.IsUsingUvis(), 0);
  EXPECT_EQ(w.AddView(nullptr, nullptr), LOMIX_ERR_NO_VIEWS);
  EXPECT_EQ(w.SetVSyncInterval(1), LOMIX_ERR_NO_VSYNC);
  EXPECT_EQ(w.GetRenderDC(nullptr), -1);
  EXPECT_EQ(w.ReleaseRenderDC(nullptr), -1);
  EXPECT_EQ(w.IsWorkingWithHW(nullptr, nullptr), -1);
  EXPECT_EQ(w.GetTextureScreenBias(), 0.0);
  EXPECT_EQ(w.MoveTransVZ(), w.m_Rot[2]);
  EXPECT_EQ(w.SetCurrentView(3), 0);
  EXPECT_EQ(w.m_CurrentView, 3);
  EXPECT_EQ(w.RemoveAllNotVisible(), 1);
  EXPECT_EQ(w.CreateTerrainGM(1), 0);
  ASSERT_NE(w.m_pTerrainGM, nullptr);
  EXPECT_EQ(w.m_pTerrainGM->m_Type, 2);
  EXPECT_EQ(w.m_pTerrainGM->GetLomixGMDevice(), &w);
}

TEST(OpenGLWorld, NewAndDeleteGraphicsManager) {
  CGraphicsManager* manager = NewGraphicsManager(0);
  ASSERT_NE(dynamic_cast<COpenGLWorld*>(manager), nullptr);
  EXPECT_EQ(manager->m_EngineKind, 2);
  ASSERT_NE(manager->GetGlbVertexDevice(), nullptr);
  EXPECT_EQ(manager->GetGlbVertexDevice()->GetID(), GlbDevice_OpenGL::kID);
  EXPECT_EQ(DeleteGraphicsManager(manager), 0);
}

TEST(GlbDeviceOpenGL, LayoutAndMorph) {
  GlbDevice_OpenGL device;
  EXPECT_EQ(device.GetVertexSize(), 24);
  EXPECT_EQ(device.GetUVOffset(), 16);
  EXPECT_EQ(device.GetID(), 3);
  EXPECT_EQ(device.IsMorph(), 0);
  EXPECT_EQ(device.GetFVF(), 0);
  EXPECT_EQ(device.SetTexture(nullptr, nullptr, nullptr), 0);
  GlbFullVertex full{1, 2, 3, 0xFF00FF00u, 0.25f, 0.75f, 9, 9};
  unsigned char drawable[28];
  std::memset(drawable, 0xAB, sizeof drawable);
  device.SetData(drawable, &full);
  EXPECT_EQ(std::memcmp(drawable, &full, 24), 0);
  EXPECT_EQ(drawable[24], 0xAB);  // the parent coordinates are not copied
  GlbSmallVertex from{0, 10, -4, 0, 0}, to{2, 20, 4, 1, 1};
  device.Morph(drawable, &from, &to, 0.25f);
  float position[3];
  std::memcpy(position, drawable, sizeof position);
  EXPECT_FLOAT_EQ(position[0], 0.5f);
  EXPECT_FLOAT_EQ(position[1], 12.5f);
  EXPECT_FLOAT_EQ(position[2], -2);
  float uv[2];
  std::memcpy(uv, drawable + 16, sizeof uv);
  EXPECT_FLOAT_EQ(uv[0], 0.25f);  // a morph moves the position only
}

TEST(GlbDeviceOpenGL, RenderStates) {
  OpenGLWorldFixture gl(128, 128);
  ASSERT_EQ(gl.Start(), 0);
  GlbDevice* device = gl.world.GetGlbVertexDevice();
  device->SetRenderStateTransparent(nullptr, 51);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLboolean depthWrites = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_FALSE(depthWrites);
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[3], 0.2f);
  device->SetRestoreRenderStateTransparent(nullptr);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_TRUE(depthWrites);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[3], 1.0f);
  EXPECT_EQ(gl.world.SetTerrainTextureMorph(0), 0);
  EXPECT_EQ(gl.world.GetGlbVertexDevice()->GetID(), GlbDevice_OpenGL::kID);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace open_gl_world_test
