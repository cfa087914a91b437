// The sky's frame at 1024 x 768 on Mesa's software rasteriser: the band,
// ground disc, halo and sun drawn by CSkyObj::DrawPrimitives plus the lens
// flare (DrawLensFlare, with working occlusion queries so that it stays on),
// against a reference that draws the same band strips, disc triangles, halo
// fan and textured quads with raw client arrays and the same states, its
// points projected through the same manager. Both end in glFinish.
#include <benchmark/benchmark.h>

#include <malloc.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/support/BenchGlContext.h"
#include "bench/support/BenchRatio.h"
#include "engine/core/math/Constants.h"
#include "engine/core/math/Vec3.h"
#include "engine/render/gfx/RenderVertex.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/render/visual/FrameContext.h"
#include "platform/agl/Agl.h"
#include "tests/support/sky/SkyPictures.h"
#include "tests/support/sky/SkyTestWorld.h"
#include "tests/support/sky/SkyTimes.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kR = kEarthRadius;
constexpr double kHeightAboveGround = 2000;
constexpr int kRingPoints = 51;
// 50 steps make a full turn, so the 51st ring point falls on the first one and closes the band and
// the halo without a gap.
constexpr double kRingStep = 0.12566370614359174;
constexpr float kDepth = 0.9999991f;

// The client arrays are switched on once here, for the life of the context. RawSky only sets
// pointers, so its draw calls depend on these three staying enabled.
struct Context : orvbench::BenchGlContext {
  Context() : BenchGlContext("bench_sky", kWidth, kHeight) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
};

Context& Gl() {
  static Context context;
  return context;
}

// The scene both sides draw: a low oblique camera on a flat map looking
// towards the evening sun, the light on, the sun's and the flare's pictures.
struct Scene {
  Scene() {
    world.m_LeftHanded = 1;
    world.queries = true;
    sky.SetSky(1);
    sky.SetSkyColor(0x00C08040);
    sky.SetFogColor(0x005090D0);
    sky.SetLight(1, 0.9, 0.8, 0);
    sky.SetPlanetTime(orvtest::MidsummerEvening(), kSkySun);
    sky.SetPlanetImage(sun.get(), kSkySun);
    for (int kind = kSkyFlareFirst; kind <= kSkyFlareLast; ++kind) sky.SetPlanetImage(flare.get(), kind);
    // The same moment goes into SetPlanetTime and into this position, so the light and the camera
    // agree with where the sky puts its sun.
    const tZenithPoint p = CalculateSunPosition(BreakDownSkyTime(static_cast<int32_t>(orvtest::MidsummerEvening()), 0, 0));
    double e[3] = {p.longitude, 149597870691.0, p.latitude};
    world.LatLongToMeters(e);
    double dir[3] = {-e[0], -e[2], -(e[1] - kR)};
    vec3::Normalise(dir);
    world.SetLightPosition(dir[0], dir[1], dir[2]);
    LookTowards(dir);
  }

  // The sun 120 pixels above the centre.
  void LookTowards(const double dir[3]) {
    const double worldUp[3] = {0, 1, 0};
    double r0[3], u0[3], f[3], r[3], u[3];
    vec3::Cross(worldUp, dir, r0);
    vec3::Normalise(r0);
    vec3::Cross(dir, r0, u0);
    // Tilting the view down by 120/1024 of its length lifts the sun 120 pixels above the centre
    // when one unit of slope spans kWidth pixels.
    for (int i = 0; i < 3; ++i) f[i] = dir[i] - 120.0 / kWidth * u0[i];
    vec3::Normalise(f);
    // u0 is no longer at right angles to the tilted f, so the side and up axes are derived again
    // from f to keep the three perpendicular.
    vec3::Cross(u0, f, r);
    vec3::Normalise(r);
    vec3::Cross(f, r, u);
    const double axes[3][3] = {{r[0], r[1], r[2]}, {u[0], u[1], u[2]}, {f[0], f[1], f[2]}};
    world.FlatCamera(0, kHeightAboveGround, 0, axes);
  }

  Context& gl = Gl();  // first: the pictures' textures need the context
  orvtest::CSkyTestWorld world{kWidth, kHeight};
  std::unique_ptr<orvtest::CSkyPixelImage> sun =
      std::make_unique<orvtest::CSkyPixelImage>(orvtest::DiscPicture(64, orvtest::kSunRgb));
  std::unique_ptr<orvtest::CSkyPixelImage> flare =
      std::make_unique<orvtest::CSkyPixelImage>(orvtest::DiscPicture(32, orvtest::kFlareRgb));
  // Declared last, so it is destroyed first, while the world and the pictures it was given
  // pointers to still exist.
  CSkyObj sky{&world, 0};
};

void BeginFrame(Scene& scene) {
  scene.world.BeginFrame();
}

void BM_SkyObj(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.sky.CalculateBackgroundColor();
    BeginFrame(scene);
    scene.sky.DrawPrimitives(MakeFrameContext(&scene.world));
    scene.sky.DrawLensFlare();
    // Waits until the rasteriser is done, so the drawing itself is counted in the iteration and
    // not just the queuing of commands.
    glFinish();
  }
  // OpenGL keeps an error until it is read, so one check after the loop covers the whole run
  // without costing time inside it.
  if (glGetError() != GL_NO_ERROR) state.SkipWithError("OpenGL error");
}
BENCHMARK(BM_SkyObj)->Unit(benchmark::kMicrosecond);

// The reference: the same geometry through raw client arrays.
class RawSky {
 public:
  explicit RawSky(Scene& scene) : m_scene(scene), m_world(scene.world) {
    glGenQueries(1, &m_query);
  }
  ~RawSky() { glDeleteQueries(1, &m_query); }

  // The order matters: Halo fetches the sun's place and radius that Quad, Occlusion and Flare use,
  // and Occlusion updates the visibility that Flare reads.
  void Frame() {
    SetStates();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Pixel coordinates with y pointing down. With near 1 and far -1 a vertex's z passes through
    // unchanged, so kDepth lands just in front of the far plane.
    glOrtho(0, kWidth, kHeight, 0, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Band();
    Halo();
    Quad(m_scene.sun.get(), m_sunX, m_sunY, m_sunRadius, kDepth, 0xFFFFFFFFu);
    Occlusion();
    Flare();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }

 private:
  static void SetStates() {
    glShadeModel(GL_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }

  // OpenGL reads client arrays during the draw call, so a buffer must be filled before drawing and
  // can be overwritten right after it. Band, Halo and Quad rely on this to reuse their buffers.
  static void Pointers(const tRenderVertex* first) {
    glVertexPointer(3, GL_FLOAT, sizeof(tRenderVertex), &first->x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(tRenderVertex), first->colour);
    glTexCoordPointer(2, GL_FLOAT, sizeof(tRenderVertex), &first->u);
  }

  void Put(tRenderVertex& v, double x, double y, uint32_t colour) {
    v.x = static_cast<float>(x);
    v.y = static_cast<float>(y);
    v.z = kDepth;
    ColourToBytes(colour, v.colour);
  }

  // The horizon ring of the flat map: inner points at r0 below the camera's
  // ground point, outer ones the band's width further up the screen.
  void Band() {
    const double h = kHeightAboveGround;
    const double c = h + kR;
    // The radius of the horizon circle seen from height h above a sphere: kR * sqrt(1 - (kR /
    // c)^2). For 2000 m and a radius near 6,370 km that is about 160 km.
    const double r0 = std::sqrt(kR * kR - kR * kR * kR * kR / (c * c));
    const double width = kR / 2 - r0;
    const double* light = m_world.m_LightDir;
    const double a0 = std::atan2(light[2], light[0]);
    double sx, sy, depth, scale;
    m_world.TransformVertex(m_world.m_CamPos[0], m_world.m_CamPos[1] - 50000, m_world.m_CamPos[2], &sx, &sy,
                            &depth, &scale);
    // The disc's centre is a point 50 km straight below the camera; when it lies behind the view
    // the disc is left out. It sits in slot 102, just past the 51 pairs in slots 0 to 101.
    const bool disc = depth > 0;
    Put(m_band[102], sx, sy, 0xFFD09050u);
    int pairs = 0;
    for (int i = 0; i < kRingPoints; ++i) {
      const double a = a0 + i * kRingStep;
      double ix, iy, id, is, ox, oy, od, os;
      m_world.TransformVertex(r0 * std::cos(a), 0, r0 * std::sin(a), &ix, &iy, &id, &is);
      m_world.TransformVertex(kR * std::cos(a), 0, kR * std::sin(a), &ox, &oy, &od, &os);
      // A point behind the camera has no usable projection. The pairs gathered so far are drawn
      // and a new run starts at slot 0, so no strip bridges the gap.
      if (id <= 0 || od <= 0) {
        Run(pairs, disc);
        pairs = 0;
        continue;
      }
      const double length = std::hypot(ox - ix, oy - iy);
      // The outer point only gives a direction; the band's width in pixels is width * is. With 300
      // pixels wanted and the projected points 100 apart, reach is 3. Coinciding points give 0
      // instead of a division by zero.
      const double reach = length > 0 ? width * is / length : 0;
      Put(m_band[2 * pairs], ix, iy, 0xFFD09050u);
      // The same colour with zero alpha, so blending fades the band out towards its outer edge.
      Put(m_band[2 * pairs + 1], ix + (ox - ix) * reach, iy + (oy - iy) * reach, 0x00D09050u);
      ++pairs;
    }
    Run(pairs, disc);
  }

  void Run(int pairs, bool disc) {
    // A strip needs two pairs, that is four vertices, to span one segment of the ring.
    if (2 * pairs <= 3) return;
    Pointers(m_band);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 2 * pairs);
    if (!disc) return;
    // Room for exactly the longest run: 51 pairs give 50 triangles of three indices. Each joins
    // the centre to two neighbouring inner points, which are the even slots, such as 102, 0, 2.
    uint16_t indices[150];
    int count = 0;
    for (int k = 0; k + 1 < pairs; ++k) {
      indices[count++] = 102;
      indices[count++] = static_cast<uint16_t>(2 * k);
      indices[count++] = static_cast<uint16_t>(2 * k + 2);
    }
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indices);
  }

  void Halo() {
    // The sun's place and the halo follow the sky's own last frame.
    m_sunX = m_scene.sky.SunScreen()[0];
    m_sunY = m_scene.sky.SunScreen()[1];
    m_sunRadius = m_scene.sky.SunRadius();
    const double c = kHeightAboveGround + kR;
    const double r0 = std::sqrt(kR * kR - kR * kR * kR * kR / (c * c));
    // At this height r0 is about 160 km and kR / 8 about 800 km, so the lower limit applies and
    // the radius becomes 8 * 15000000000 * kWidth / SunScreen()[2].
    const double radius = kR * 15000000000.0 / std::max(r0, kR / 8) * kWidth / m_scene.sky.SunScreen()[2];
    Put(m_band[0], m_sunX, m_sunY, 0x7FFFFFFFu);
    for (int k = 1; k < 52; ++k) {
      const double a = (k - 1) * kRingStep;
      Put(m_band[k], m_sunX + radius * std::cos(a), m_sunY + radius * std::sin(a), 0x00FFFFFFu);
    }
    Pointers(m_band);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 52);
  }

  void Quad(orvtest::CSkyPixelImage* image, double x, double y, double r, float z, uint32_t colour) {
    const double corners[4][2] = {{x - r, y + r}, {x - r, y - r}, {x + r, y + r}, {x + r, y - r}};
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
      Put(m_quad[i], corners[i][0], corners[i][1], colour);
      // Replaces the kDepth that Put has just stored, because the occlusion quad is drawn nearer
      // than the rest.
      m_quad[i].z = z;
      m_quad[i].u = uv[i][0];
      m_quad[i].v = uv[i][1];
    }
    image->Bind();
    Pointers(m_quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_TEXTURE_2D);
  }

  // Draws the sun's quad again, depth-tested, and counts the samples that pass. SetStates turned
  // depth writes off, so the sky drawn earlier in the frame cannot hide it.
  void Occlusion() {
    glBeginQuery(GL_SAMPLES_PASSED, m_query);
    glEnable(GL_DEPTH_TEST);
    Quad(m_scene.sun.get(), m_sunX, m_sunY, m_sunRadius, 0.99999899f, 0xFFFFFFFFu);
    glDisable(GL_DEPTH_TEST);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    // Asking for the result waits for the query to finish, so this frame's count is used in this
    // frame.
    glGetQueryObjectuiv(m_query, GL_QUERY_RESULT, &samples);
    // A running average that takes a tenth of the new ratio each frame. With a radius of 10 the
    // divisor is 1600, so 1600 samples give 1 and move the visibility from 0.1 to 0.19.
    m_visibility = 0.1 * samples / (4 * 4 * m_sunRadius * m_sunRadius) + 0.9 * m_visibility;
  }

  void Flare() {
    const tFlareAxis axis = CSkyObj::FlareAxis(m_sunX, m_sunY, kWidth, kHeight);
    if (!axis.drawn) return;
    const double u = axis.fade * m_visibility * m_visibility;
    const tFlareElement* table = CSkyObj::FlareTable();
    for (int i = 0; i < CSkyObj::kFlareElements; ++i) {
      const tFlareElement& e = table[i];
      // Elements lie on a line through the screen's centre, cut to whole pixels: with dx 100 and
      // position 0.5, x is 512 - 50 = 462.
      const int x = static_cast<int>(kWidth / 2 - axis.dx * e.position);
      const int y = static_cast<int>(kHeight / 2 - axis.dy * e.position);
      const int half = static_cast<int>(125 * e.size);
      // Kinds 2 and 3 follow the visibility alone; the others use its square times the axis's
      // fade, so they dim faster as the sun is covered.
      const double w = e.kind == 2 || e.kind == 3 ? m_visibility : u;
      // Scales the table's own alpha and drops the fraction: a weight of 0.5 on alpha 129 gives
      // 64.
      const uint32_t alpha = static_cast<uint32_t>(w * ((e.colour >> 24) / 255.0) * 255);
      Quad(m_scene.flare.get(), x, y, half, kDepth, (e.colour & 0x00FFFFFFu) | alpha << 24);
    }
  }

  Scene& m_scene;
  orvtest::CSkyTestWorld& m_world;
  tRenderVertex m_band[106] = {};
  tRenderVertex m_quad[4] = {};
  GLuint m_query = 0;
  double m_sunX = 0, m_sunY = 0, m_sunRadius = 0;
  // Carried over from frame to frame, so the flare's brightness depends on how many frames this
  // object has drawn.
  double m_visibility = 0.1;
};

void BM_RawClientArraySky(benchmark::State& state) {
  Scene scene;
  // One frame of the sky places the sun; the reference draws from there.
  scene.sky.CalculateBackgroundColor();
  BeginFrame(scene);
  scene.sky.DrawPrimitives(MakeFrameContext(&scene.world));
  // Made after the scene, so its query is deleted before the scene it refers to goes away.
  RawSky raw(scene);
  for (auto _ : state) {
    BeginFrame(scene);
    raw.Frame();
    glFinish();
  }
  if (glGetError() != GL_NO_ERROR) state.SkipWithError("OpenGL error");
}
BENCHMARK(BM_RawClientArraySky)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // As in the other drawing benchmarks: Mesa's large per-frame blocks are not
  // given back to the system between frames on either side.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // The two BM_ strings must match the names registered with BENCHMARK above, since the ratio is
  // formed from those two results.
  return orvbench::RunWithRatios(argc, argv,
                                 {{"sky frame at 1024 x 768 (band, disc, halo, sun, lens flare)", "BM_SkyObj",
                                   "BM_RawClientArraySky", "raw client arrays"}});
}
