// The sky band along the horizon, the ground disc below it and the sun's
// halo: a ring of 51 points around the horizon circle (the last closes it),
// each projected with its point further out, drawn in runs of points in
// front of the camera.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/core/math/Constants.h"
#include "engine/core/math/Vec3.h"
#include "engine/render/sky/dome/SkyObj.h"

namespace {

constexpr int kRingPoints = 51;
constexpr double kRingStep = 0.12566370614359174;  // 2 pi / 50
constexpr int kDiscCentre = 102;  // the band's vertex for the ground disc's centre
constexpr int kHaloVertices = 52;
constexpr double kFlatDiscDepth = 50000;  // the flat disc's centre, below the camera
constexpr double kHaloReach = 15000000000.0;
constexpr float kSkyDepth = 0.9999991f;
// The glow blends into the band near the sun's azimuth only: not on the
// steps of the far side.
constexpr int kFarSideFirst = 13;
constexpr int kFarSideLast = 36;

uint32_t Blend(uint32_t from, uint32_t to, double w) {
  uint32_t out = from & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double a = from >> shift & 0xFF, b = to >> shift & 0xFF;
    out |= static_cast<uint32_t>(std::clamp(a + (b - a) * w, 0.0, 255.0)) << shift;
  }
  return out;
}

uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
  return (colour & 0x00FFFFFFu) | alpha << 24;
}

struct tProjected {
  double x = 0, y = 0, depth = 0, scale = 0;
};

tProjected Project(CGraphicsManager& m, const double p[3]) {
  tProjected out;
  m.TransformVertex(p[0], p[1], p[2], &out.x, &out.y, &out.depth, &out.scale);
  return out;
}

// On a globe the circle's plane is at right angles to the camera's position:
// u runs east-west, v north-south.
void GlobeAxes(const double camera[3], double u[3], double v[3]) {
  double n[3] = {camera[0], camera[1], camera[2]};
  vec3::Normalise(n);
  double east[3] = {n[2], 0, -n[0]};
  if (vec3::Dot(east, east) < 1e-24) east[0] = 1;
  vec3::Normalise(east);
  std::copy_n(east, 3, u);
  v[0] = n[1] * u[2] - n[2] * u[1];
  v[1] = n[2] * u[0] - n[0] * u[2];
  v[2] = n[0] * u[1] - n[1] * u[0];
}

}  // namespace

CSkyObj::tRing CSkyObj::HorizonRing() const {
  const CGraphicsManager& m = *m_pManager;
  const double R = m_EarthRadius;
  const double h = m.m_CameraHeight;
  const bool globe = m.IsGlobe();
  tRing ring;
  double c[3] = {0, -(h + R), 0};
  if (globe) std::copy_n(m.m_CamPos, 3, c);
  const double c2 = vec3::Dot(c, c);
  // Below the earth's surface there is no horizon: r0 is 0 there.
  ring.r0 = c2 > 0 ? std::sqrt(std::max(0.0, R * R - R * R * R * R / c2)) : 0;
  if (globe) {
    for (int i = 0; i < 3; ++i) ring.centre[i] = c2 > 0 ? c[i] * R * R / c2 : 0;
    GlobeAxes(c, ring.u, ring.v);
    std::copy_n(c, 3, ring.up);
    vec3::Normalise(ring.up);
  } else {
    ring.centre[0] = m.m_CamPos[0];
    ring.centre[1] = R - kEarthRadius;
    ring.centre[2] = m.m_CamPos[2];
    std::copy_n(ring.centre, 3, ring.earth);
    ring.earth[1] -= R;
  }
  double f = 1.0;
  if (globe) {
    const double t = (h - kSpaceHeight) / (kSpaceHeight - kAirHeight);
    f = t <= -1 ? 0.98 : (t <= 1 ? 0.97 : 0.99);
  }
  ring.inner = m.m_HorizonOffset + f * ring.r0;
  if (h > kSpaceHeight) {
    ring.width = 0.04 * ring.r0;
  } else if (h < kAirHeight) {
    ring.width = R / 2 - ring.r0;
  } else {
    ring.width = 1.04 * ring.r0 + (R / 2 - 1.04 * ring.r0) * (kSpaceHeight - h) / (kSpaceHeight - kAirHeight) -
                 ring.r0;
  }
  return ring;
}

void CSkyObj::DrawPrimitives(const tFrameContext& /*frame*/) {
  if (!m_SkyMode || InSpecialMode(kSkyModeUnderground) || InSpecialMode(kSkyModeSecondPass) ||
      !m_pManager->m_pRenderDevice || !m_pBand) {
    return;
  }
  SetFlareStates();
  const tRing ring = HorizonRing();
  const double* light = m_pManager->m_LightDir;
  m_StartAngle = IsLightOn() ? std::atan2(vec3::Dot(light, ring.v), vec3::Dot(light, ring.u)) : 0;
  const double h = m_pManager->m_CameraHeight;
  if (h >= kSpaceHeight) DrawPlanets();
  PrepareDisc(ring);
  DrawBand(ring);
  if (IsLightOn() && m_SunScreen[2] > 0) DrawHalo(ring.r0);
  if (h < kSpaceHeight && !InSpecialMode(kSkyModeUnderground)) DrawPlanets();
  RestoreStates();
}

// The disc's centre: 50 km below the camera on a flat map, the horizon
// circle's centre on a globe; drawn only in front of the camera.
void CSkyObj::PrepareDisc(const tRing& ring) {
  const bool globe = m_pManager->IsGlobe();
  double p[3] = {ring.centre[0], ring.centre[1], ring.centre[2]};
  if (!globe) {
    std::copy_n(m_pManager->m_CamPos, 3, p);
    p[1] -= kFlatDiscDepth;
  }
  const tProjected s = Project(*m_pManager, p);
  m_DiscVisible = s.depth > 0;
  if (!m_DiscVisible) return;
  m_pBand->SetCoord(kDiscCentre, static_cast<float>(s.x), static_cast<float>(s.y), kSkyDepth);
  m_pBand->SetColor(kDiscCentre, globe ? kGlobeDiscColour : m_BandColour);
}

// The point of the ring at an angle, at a radius around the centre.
void CSkyObj::RingPoint(const tRing& ring, double angle, double radius, double out[3]) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < 3; ++i) out[i] = ring.centre[i] + radius * (c * ring.u[i] + s * ring.v[i]);
}

// The cosine between a point (from the earth's centre) and the light.
double CSkyObj::SunCosine(const tRing& ring, const double point[3]) const {
  double p[3] = {point[0] - ring.earth[0], point[1] - ring.earth[1], point[2] - ring.earth[2]};
  vec3::Normalise(p);
  return vec3::Dot(p, m_pManager->m_LightDir);
}

// The glow shows near the sun's azimuth: a white one, or a warm one when the
// sun stands at the horizon there.
void CSkyObj::ChooseGlow(const tRing& ring) {
  m_Glow = 0xFFFFFFFFu;
  if (!IsLightOn()) return;
  double first[3];
  RingPoint(ring, m_StartAngle, ring.inner, first);
  const double e = std::fabs(SunCosine(ring, first) + 0.02);
  if (e >= 0.1) return;
  const double k = 1 - e / 0.1;
  m_Glow = 0xFFFF0000u | static_cast<uint32_t>((0.2 * k + 1 - k) * 255) << 8 |
           static_cast<uint32_t>((1 - k) * 255);
}

void CSkyObj::DrawBand(const tRing& ring) {
  ChooseGlow(ring);
  int pairs = 0;
  for (int step = 0; step < kRingPoints; ++step) {
    if (BandPair(ring, step, pairs)) {
      ++pairs;
    } else {
      DrawRun(pairs);
      pairs = 0;
    }
  }
  DrawRun(pairs);
}

// The band's colour at a point of the ring: with the light off the band
// colour; with it on, blended towards the glow near the sun and lit by the
// ramp entry of the sun's height there.
uint32_t CSkyObj::BandColourAt(const tRing& ring, const double point[3], int step) const {
  if (!IsLightOn()) return m_BandColour;
  const double c = SunCosine(ring, point);
  const double e = std::fabs(c + 0.02);
  uint32_t colour = m_BandColour;
  if (e < 0.15 && (step < kFarSideFirst || step > kFarSideLast)) {
    const double turned = step * kRingStep;
    const double delta = step <= kFarSideLast ? turned : 2 * kPi - turned;
    colour = Blend(colour, m_Glow, (1 - delta / (kPi / 2)) * (1 - e / 0.15));
  }
  return Tint(colour, m_Ramp.ForCosine(c), 1);
}

bool CSkyObj::RiseOnScreen(const tRing& ring, double x, double y, double* dx, double* dy, double* limit,
                           double* downLimit) const {
  const CGraphicsManager& m = *m_pManager;
  const double ux = vec3::Dot(m.m_Rot[0], ring.up), uy = -vec3::Dot(m.m_Rot[1], ring.up), uz = vec3::Dot(m.m_Rot[2], ring.up);
  const double width = m.m_ProjectionWidth > 0 ? m.m_ProjectionWidth : m.m_ViewportWidth;
  const double f = width / m.m_Field;
  const double px = x - (m.m_ViewportWidth / 2.0 + m.m_ViewportX), py = y - (m.m_ViewportHeight / 2.0 + m.m_ViewportY);
  // The image of point + t up moves at t = 0 along f (ux, uy) - uz (px, py).
  *dx = f * ux - uz * px;
  *dy = f * uy - uz * py;
  const double length = std::hypot(*dx, *dy);
  if (!(length > 0)) return false;
  *dx /= length;
  *dy /= length;
  *limit = uz > 0 ? length / uz : std::numeric_limits<double>::infinity();
  *downLimit = uz < 0 ? length / -uz : std::numeric_limits<double>::infinity();
  return true;
}

// One pair of the band: the inner vertex at the projected inner point, the
// outer one the band's width away from it (seen at the inner point's
// distance), up the screen image of the vertical there and not past the
// zenith's image. All pairs lie on lines through that one point, so
// neighbouring pairs never cross: the strip's quads join without folds or
// gaps. False when the inner point is behind the camera. The outer vertex
// is placed on the screen from the inner one, so the ring's point at the
// earth's radius may lie behind the camera: looking nearly straight down,
// those on the far side of the tilt do, and dropping their pairs would
// leave a wedge of the ground disc undrawn.
bool CSkyObj::BandPair(const tRing& ring, int step, int pair) {
  const double angle = m_StartAngle + step * kRingStep;
  double inner[3];
  RingPoint(ring, angle, ring.inner, inner);
  const tProjected a = Project(*m_pManager, inner);
  if (a.depth <= 0) return false;
  double dx = 0, dy = 0, limit = 0, downLimit = 0;
  if (!RiseOnScreen(ring, a.x, a.y, &dx, &dy, &limit, &downLimit)) return false;
  const double reach = std::min(ring.width * a.scale, limit);
  // The skirt hangs from the inner vertex down the vertical, past the bottom
  // of the view but not past the nadir's image.
  const double down = std::min(2.0 * (m_pManager->m_ViewportWidth + m_pManager->m_ViewportHeight), downLimit);
  const uint32_t colour = BandColourAt(ring, inner, step);
  m_Skirt[pair] = tSkirtPoint{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.x - dx * down),
                              static_cast<float>(a.y - dy * down), colour};
  dx *= reach;
  dy *= reach;
  m_pBand->SetCoord(2 * pair, static_cast<float>(a.x), static_cast<float>(a.y), kSkyDepth);
  m_pBand->SetColor(2 * pair, colour);
  m_pBand->SetCoord(2 * pair + 1, static_cast<float>(a.x + dx), static_cast<float>(a.y + dy), kSkyDepth);
  m_pBand->SetColor(2 * pair + 1, WithAlpha(colour, 0));
  return true;
}

// A run of pairs becomes a strip (when it has more than 3 vertices) and the
// ground disc's fan from the disc centre over its inner vertices.
void CSkyObj::DrawRun(int pairs) {
  if (2 * pairs <= 3) return;
  Device(m_pBand->DrawPrimitive(kStrip, 0, 2 * pairs));
  if (!m_DiscVisible) {
    DrawSkirt(pairs);
    return;
  }
  uint16_t indices[3 * (kRingPoints - 1)];
  int count = 0;
  for (int k = 0; k + 1 < pairs; ++k) {
    indices[count++] = kDiscCentre;
    indices[count++] = static_cast<uint16_t>(2 * k);
    indices[count++] = static_cast<uint16_t>(2 * k + 2);
  }
  Device(m_pBand->DrawIndexedPrimitive(kTriangles, 0, kBandVertices, indices, count, 0, 0));
}

// Without the ground disc (its centre behind the camera) nothing would cover
// the view between the band's inner edge and the terrain's far edge, and the
// clear colour would show there as a ribbon: the skirt, opaque in the band's
// colour, hangs from the band's inner vertices down the vertical. It lies at
// the sky's depth, so the terrain drawn before it stays in front.
void CSkyObj::DrawSkirt(int pairs) {
  for (int k = 0; k < pairs; ++k) {
    const tSkirtPoint& p = m_Skirt[k];
    m_pBand->SetCoord(2 * k, p.downX, p.downY, kSkyDepth);
    m_pBand->SetColor(2 * k, WithAlpha(p.colour, 0xFF));
    m_pBand->SetCoord(2 * k + 1, p.x, p.y, kSkyDepth);
    m_pBand->SetColor(2 * k + 1, WithAlpha(p.colour, 0xFF));
  }
  Device(m_pBand->DrawPrimitive(kStrip, 0, 2 * pairs));
}

// The halo: a fan around the sun's screen position, the glow colour half
// transparent at the centre and fading to nothing at the rim. It shrinks as
// the horizon widens.
void CSkyObj::DrawHalo(double r0) {
  const double R = m_EarthRadius;
  const double radius = R * kHaloReach / std::max(r0, R / 8) * m_SunScale;
  const float x = m_SunScreen[0], y = m_SunScreen[1];
  m_pBand->SetCoord(0, x, y, kSkyDepth);
  m_pBand->SetColor(0, WithAlpha(m_Glow, 0x7F));
  for (int k = 1; k < kHaloVertices; ++k) {
    const double a = (k - 1) * kRingStep;
    m_pBand->SetCoord(k, static_cast<float>(x + radius * std::cos(a)),
                      static_cast<float>(y + radius * std::sin(a)), kSkyDepth);
    m_pBand->SetColor(k, WithAlpha(m_Glow, 0));
  }
  Device(m_pBand->DrawPrimitive(kFan, 0, kHaloVertices));
}
