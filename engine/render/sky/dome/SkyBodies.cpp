// The sun and moon pictures at their places, the sun's visibility and the
// lens flare.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/math/Constants.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/sky/dome/SkyObj.h"

namespace {

constexpr double kSunDistance = 149597870691.0;
constexpr double kMoonDistance = 384403000.0;
constexpr double kMoonDiameter = 3474000.0;
constexpr double kSunAngularDiameter = 0.00930481158301502;  // radians
constexpr double kBodyDepth = 0.9999991;
constexpr double kOcclusionDepthLow = 0.99999899;  // below 500 km
constexpr double kOcclusionDepthHigh = 1.0;
constexpr double kFlareDepth = 0.9999991;
constexpr double kFlareHalfSize = 125;
constexpr double kFlareReach = 1.75;  // the flare fades from height / 1.75 off centre
constexpr float kMinVisibility = 0.01f;

}  // namespace

// Pixels per unit of tangent at the screen centre, as TransformVertex
// scales a point at unit depth.
double CSkyObj::ProjectionScale() const {
  const CGraphicsManager& m = *m_pManager;
  const double width = m.m_ProjectionWidth > 0 ? m.m_ProjectionWidth : m.m_ViewportWidth;
  return width / m.m_Field;
}

// The body's world position from its zenith point. On a globe the manager
// turns it into earth-centred metres. A flat map stands at 0 E 0 N of the
// earth: there the body is placed as seen from that point of the surface,
// east along x, up along y and north along z (up the map, whichever way the
// map's y runs), so that it stands at the azimuth and elevation the
// astronomy gives for that place.
void CSkyObj::PlaceBody(int body, double world[3]) const {
  double longitude = 0, latitude = 0;
  const long seconds = static_cast<int32_t>(m_Times[body]);
  if (body == kSkySun) {
    CalculateSunPosition(seconds, &longitude, &latitude);
  } else {
    CalculateMoonPosition(seconds, &longitude, &latitude);
  }
  const double distance = body == kSkySun ? kSunDistance : kMoonDistance;
  if (m_pManager->IsGlobe()) {
    world[0] = longitude;
    world[1] = distance;
    world[2] = latitude;
    m_pManager->LatLongToMeters(world);
    return;
  }
  const double lon = longitude * kDegToRad, lat = latitude * kDegToRad;
  const double r = kEarthRadius + distance;
  world[0] = r * std::cos(lat) * std::sin(lon);
  world[1] = r * std::cos(lat) * std::cos(lon) - kEarthRadius;
  world[2] = r * std::sin(lat);
}

void CSkyObj::BodyDirection(int body, double out[3]) const {
  double world[3];
  PlaceBody(body == kSkySun ? kSkySun : kSkyMoon, world);
  const double length = std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]);
  for (int i = 0; i < 3; ++i) out[i] = world[i] / length;
}

void CSkyObj::DrawPlanets() {
  if (!m_pManager->m_pRenderDevice) return;
  DrawBody(kSkySun);
  DrawBody(kSkyMoon);
}

void CSkyObj::DrawBody(int body) {
  CSkyImage* image = m_Images[body];
  if (!image) return;
  double world[3];
  PlaceBody(body, world);
  double x = 0, y = 0, depth = 0, scale = 0;
  m_pManager->TransformVertex(world[0], world[1], world[2], &x, &y, &depth, &scale);
  double radius = 0;
  if (body == kSkySun) {
    m_SunScreen[0] = static_cast<float>(x);
    m_SunScreen[1] = static_cast<float>(y);
    m_SunScreen[2] = static_cast<float>(depth);
    m_SunScale = scale;
    const double length = std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]);
    for (int i = 0; i < 3; ++i) m_pManager->m_SunDirection[i] = world[i] / length;
    radius = ProjectionScale() * kSunAngularDiameter * m_Scales[0] * 0.5;
    m_SunRadius = static_cast<float>(radius);
  } else {
    const double distance = m_pManager->DistVertex(world[0], world[1], world[2]);
    radius = kMoonDiameter / distance * ProjectionScale() * m_Scales[1] * 0.5;
  }
  if (depth > 0 && SquareOnScreen(x, y, radius)) DrawQuad(image, x, y, radius, kBodyDepth, 0xFFFFFFFFu);
}

// The share of the sun's square that passes the depth test, from an
// occlusion query over the sun's picture; 0 when the sun is off screen or
// the query cannot start.
double CSkyObj::CalcSunOcclusion() {
  const double x = m_SunScreen[0], y = m_SunScreen[1], r = m_SunRadius;
  CSkyImage* sun = m_Images[kSkySun];
  if (m_SunScreen[2] <= 0 || !sun || !m_pQuad || !SquareOnScreen(x, y, r)) return 0;
  if (m_pManager->StartOcclusionQuery() < 0) return 0;
  CRenderDevice* d = m_pManager->m_pRenderDevice;
  Device(d->EnableZTest());
  const double z = m_pManager->m_CameraHeight < kSpaceHeight ? kOcclusionDepthLow : kOcclusionDepthHigh;
  DrawQuad(sun, x, y, r, z, 0xFFFFFFFFu);
  Device(d->DisableZTest());
  int visible = 0;
  m_pManager->EndOcclusionQuery(&visible);
  const double share = m_pManager->IsGlobe() ? 2 : 4;
  // A sun of no size counts as unseen: 0 / 0 would leave the smoothed
  // visibility not-a-number for good.
  return r > 0 ? visible / (share * (2 * r) * (2 * r)) : 0;
}

tFlareAxis CSkyObj::FlareAxis(double sunX, double sunY, int width, int height) {
  tFlareAxis axis;
  axis.dy = static_cast<int>(height / 2 - sunY);
  axis.dx = static_cast<int>(width / 2 - sunX);
  const double d = std::abs(std::max(axis.dx, axis.dy));
  const double m = height / kFlareReach;
  if (d > 2 * m) return axis;
  axis.fade = d <= m ? 1 : 1 - (d - m) / m;
  axis.drawn = true;
  return axis;
}

void CSkyObj::DrawLensFlare() {
  if (InSpecialMode(kSkyModeUnderground) || InSpecialMode(kSkyModeSecondPass) ||
      InSpecialMode(kSkyModePoster) || !m_Images[kSkyFlareFirst] || !m_pManager->m_pRenderDevice) {
    return;
  }
  SetFlareStates();
  m_Visibility = static_cast<float>(0.1 * CalcSunOcclusion() + 0.9 * m_Visibility);
  const CGraphicsManager& m = *m_pManager;
  const tFlareAxis axis = FlareAxis(m_SunScreen[0], m_SunScreen[1], m.m_ViewportWidth, m.m_ViewportHeight);
  if (m_Visibility >= kMinVisibility && axis.drawn) {
    const double u = axis.fade * m_Visibility * m_Visibility;
    for (const tFlareElement& e : m_Flare) DrawFlareElement(e, axis, u);
  }
  RestoreStates();
}

// The element's square on the axis from the sun through the centre; the
// sun's own elements (kinds 2 and 3) fade with the visibility, the others
// also with the distance from the centre.
void CSkyObj::DrawFlareElement(const tFlareElement& e, const tFlareAxis& axis, double u) {
  CSkyImage* image = m_Images[e.kind];
  if (!image) return;
  const CGraphicsManager& m = *m_pManager;
  const int x = static_cast<int>(m.m_ViewportWidth / 2 - axis.dx * e.position);
  const int y = static_cast<int>(m.m_ViewportHeight / 2 - axis.dy * e.position);
  const int half = static_cast<int>(kFlareHalfSize * e.size);
  const double w = e.kind == 2 || e.kind == 3 ? m_Visibility : u;
  const uint32_t alpha = static_cast<uint32_t>(w * ((e.colour >> 24) / 255.0) * 255);
  DrawQuad(image, x, y, half, kFlareDepth, (e.colour & 0x00FFFFFFu) | alpha << 24);
}
