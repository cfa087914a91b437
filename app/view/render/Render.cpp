// CRender's settings and their push into the engine, and Init. The project
// sections are in RenderSections.cpp, heights and picking in
// RenderPick.cpp.
#include "app/view/render/Render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/base/units/Units.h"
#include "wximpl/base/Win32Types.h"

namespace {

// What a setter answers when there is no bridge or the value is refused.
constexpr int kNoBridge = -1;
// The horizon limit without a terrain, and the least horizon.
constexpr double kNoTerrainHorizon = 999999999.0;
constexpr double kLeastHorizon = 1024.0;
// The part of the greatest horizon a globe (or other units) may use.
constexpr double kHorizonShare = 0.8;
// The extent's multiple that bounds the horizon of a flat terrain.
constexpr double kExtentHorizonFactor = 10.0;
// The least fog start, and the largest sum of the depth settings.
constexpr double kLeastFogStart = 30.0;
constexpr double kDepthBudget = 25.0;
// The sky alpha's range, and the fog's reference of 128 pixels.
constexpr double kLeastSkyAlpha = 1, kMostSkyAlpha = 16;
constexpr double kFogPixels = 128.0;
constexpr double kMostHeightsScale = 9.0;
// The factor's reference angle and its bounds by engine type (the tiled
// engine, type 1, narrower).
constexpr double kZoomReferenceAngle = 53.0;
constexpr double kTiledZoomMin = 0.5888888888888889, kTiledZoomMax = 10.6;
constexpr double kOtherZoomMin = 0.29444444444444445, kOtherZoomMax = 53.0;
// The half stretch and the least width it needs.
constexpr double kHalfStretch = 0.5;
constexpr int kHalfStretchMinWidth = 256;
constexpr unsigned kMsgStretchTooNarrow = 57696;
// The terrain parameters Init sets besides the named setters.
constexpr double kAtmosphere = 1.0;
// The start of a globe's horizon when the project's is replaced.
constexpr double kGlobeHorizon = 100000.0;
constexpr double kFogShare = 0.8;

// r | g << 8 | b << 16 of components already within 0..255.
double PackColour(const double* rgb) {
  const unsigned long r = static_cast<unsigned long>(rgb[0]);
  const unsigned long g = static_cast<unsigned long>(rgb[1]);
  const unsigned long b = static_cast<unsigned long>(rgb[2]);
  return double(r | g << 8 | b << 16);
}

}  // namespace

double CRender::ColourComponent(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 255.0); }

bool CRender::UnitsAre(const char* units) const {
  return std::strncmp(m_Extent.units, units, sizeof(m_Extent.units)) == 0;
}

double CRender::HorizonLimit(double maxHorizon) const {
  if (UnitsAre("Meters") || UnitsAre("LatLong"))
    return std::min(maxHorizon,
                    kExtentHorizonFactor * std::max(std::fabs(m_Extent.x1 - m_Extent.x2), std::fabs(m_Extent.y1 - m_Extent.y2)));
  return kHorizonShare * maxHorizon;
}

double CRender::GetMPTMaxHorizonDist() {
  double value = 0;
  if (!m_pGeneral || m_pGeneral->GetMPTMaxHorizonDist(&value) != 0) return 0.0;
  return value;
}

int CRender::SetHorizonDist(double v) {
  if (!m_pGeneral || std::isnan(v)) return kNoBridge;
  const double limit = OvSafeIsTerrainLoaded() ? HorizonLimit(GetMPTMaxHorizonDist()) : kNoTerrainHorizon;
  const double h = std::max(std::min(limit, v), kLeastHorizon);
  double before = 0;
  const int had = m_pGeneral->GetTerrainHorizonDist(&before);
  m_dHorizonDist = h;
  const int code = m_pGeneral->SetTerrainHorizonDist(h);
  // A refused horizon puts back the one the engine had, so the engine and
  // the fog computed from it agree.
  if (code != 0 && had == 0) return m_pGeneral->SetTerrainHorizonDist(before);
  return code;
}

int CRender::FogStart(double v) {
  if (!m_pGeneral || std::isnan(v)) return kNoBridge;
  m_dFogStart = std::max(std::min(v, GetMPTMaxHorizonDist()), kLeastFogStart);
  return m_pGeneral->SetTerrainSkyFront(m_dFogStart);
}

int CRender::FogDensity() {
  const double exponent = std::log2((m_dHorizonDist - m_dFogStart) / (kFogPixels * m_dMetersPerPixel));
  // Clamped as a double: a horizon at the fog start gives minus infinity
  // (the least alpha), a result that is not a number the most.
  const double alpha = std::isnan(exponent) ? kMostSkyAlpha : std::clamp(std::trunc(exponent), kLeastSkyAlpha, kMostSkyAlpha);
  m_dSkyAlpha = alpha;
  return m_pGeneral ? m_pGeneral->SetTerrainSkyAlpha(alpha) : kNoBridge;
}

int CRender::CorrectClip(double v) {
  if (!m_pGeneral || std::isnan(v)) return kNoBridge;
  m_dCorrectClip = v;
  return m_pGeneral->SetTerrainCorrectClip(v);
}

int CRender::ImagineDepth(double v) {
  if (!m_pGeneral || !std::isfinite(v)) return kNoBridge;
  double maxDepth = 0, current = 0;
  m_pGeneral->GetTerrainMaxDepth(&maxDepth);
  const int code = m_pGeneral->GetTerrainImagineDepth(&current);
  if ((maxDepth - current) + v > kDepthBudget) return code;
  m_dImagineDepth = v;
  return m_pGeneral->SetTerrainImagineDepth(v);
}

int CRender::SetHeightsScale(double v) {
  m_dHeightsScale = std::isnan(v) ? kMostHeightsScale : std::clamp(v, -kMostHeightsScale, kMostHeightsScale);
  return m_pGeneral ? m_pGeneral->SetTerrainYDivision(m_dHeightsScale) : kNoBridge;
}

int CRender::SetSkyColor(double r, double g, double b) {
  m_dSkyColor[0] = ColourComponent(r);
  m_dSkyColor[1] = ColourComponent(g);
  m_dSkyColor[2] = ColourComponent(b);
  return m_pGeneral ? m_pGeneral->SetTerrainSkyColor(PackColour(m_dSkyColor)) : kNoBridge;
}

int CRender::SetFogColor(double r, double g, double b) {
  m_dFogColor[0] = ColourComponent(r);
  m_dFogColor[1] = ColourComponent(g);
  m_dFogColor[2] = ColourComponent(b);
  return m_pGeneral ? m_pGeneral->SetTerrainFogColor(PackColour(m_dFogColor)) : kNoBridge;
}

int CRender::SetZoom(int index) {
  m_nZoomIndex = std::clamp(index, 0, kZoomAngleCount - 1);
  m_dZoom = std::clamp(kZoomReferenceAngle / kZoomAngles[m_nZoomIndex], kTiledZoomMin, kTiledZoomMax);
  return m_pGeneral ? m_pGeneral->Zoom(m_dZoom) : kNoBridge;
}

int CRender::SetZoom(double angle) {
  // An angle that is not a number would leave the factor without a value.
  if (std::isnan(angle)) return kNoBridge;
  for (int i = 0; i < kZoomAngleCount; ++i)
    if (angle == kZoomAngles[i]) m_nZoomIndex = i;
  const bool tiled = m_pGeneral && m_pGeneral->GetEngineType() == 1;
  const double factor = kZoomReferenceAngle / angle;
  m_dZoom = tiled ? std::clamp(factor, kTiledZoomMin, kTiledZoomMax) : std::clamp(factor, kOtherZoomMin, kOtherZoomMax);
  return m_pGeneral ? m_pGeneral->Zoom(m_dZoom) : kNoBridge;
}

int CRender::SetStretchX(double stretch) {
  if (stretch == kHalfStretch && Width() < kHalfStretchMinWidth) {
    OvWarningMessage(kMsgStretchTooNarrow);
    return 0;
  }
  m_dStretch = stretch;
  return 1;
}

void CRender::SetDisplayMethod(int method) {
  if (method < 0 || method > 2) return;
  if (method != m_nDisplayMethod) m_bDisplayMethodChanged = 1;
  m_nDisplayMethod = method;
}

int CRender::Width() const {
  RECT client{};
  return ViewServices().GetClientRect(&client) ? int(client.right - client.left) : 0;
}

int CRender::Height() const {
  RECT client{};
  return ViewServices().GetClientRect(&client) ? int(client.bottom - client.top) : 0;
}

void CRender::ReadExtent() {
  m_Extent = _MPTGEOCOORD{};
  m_pGeneral->GetTerrainCoords(&m_Extent);
  // The units text is the engine's; it is cut at its last byte so that a
  // record without a terminator reads as unknown units.
  m_Extent.units[sizeof(m_Extent.units) - 1] = '\0';
  m_pGeneral->GetTerrainYDivision(&m_dHeightsScale);
  m_pGeneral->GetTerrainMetersPerPixel(&m_dMetersPerPixel);
}

void CRender::TakeExtent() {
  m_dX1 = m_Extent.x1;
  m_dX2 = m_Extent.x2;
  m_dY1 = m_Extent.y1;
  m_dY2 = m_Extent.y2;
  m_nXDirection = m_dX2 > m_dX1 ? 1 : -1;
  m_nYDirection = m_dY2 > m_dY1 ? 1 : -1;
  m_dXSize = m_dX2 - m_dX1;
  m_dYSize = m_dY2 - m_dY1;
}

void CRender::Init(int keepSettings) {
  if (!m_pGeneral) return;
  ReadExtent();
  const double maxHorizon = GetMPTMaxHorizonDist();
  m_bGlobe = 0;
  if (UnitsAre("Meters") || UnitsAre("LatLong")) {
    const double limit = HorizonLimit(maxHorizon);
    if (m_dHorizonDist > limit) {
      m_dHorizonDist = limit;
      if (m_pGeneral->SetTerrainHorizonDist(m_dHorizonDist) != 0) throw "Error";
    }
  } else if (UnitsAre("LatLongGlobe")) {
    m_bGlobe = 1;
    if (m_dHorizonDist >= maxHorizon) {
      m_dHorizonDist = kHorizonShare * maxHorizon;
      if (m_pGeneral->SetTerrainHorizonDist(m_dHorizonDist) != 0) throw "Error";
    }
  } else {
    if (m_dHorizonDist >= maxHorizon) m_dHorizonDist = kHorizonShare * maxHorizon;
    m_pGeneral->SetTerrainHorizonDist(m_dHorizonDist);
  }
  m_bGeographic = m_bGlobe || UnitsAre("LatLong");
  m_pGeneral->SetTerrainAtmosphere(kAtmosphere);
  CUnits units;
  units.SetOVHLocationUnits(m_bGlobe ? kLocationGlobe : (UnitsAre("LatLong") ? kLocationFlatLatLong : kLocationMetric));

  TakeExtent();
  m_pGeneral->GetZBufferScale(&m_dZBufferScale);
  SetZoom(kDefaultZoomIndex);

  if (!keepSettings) {
    const double horizon = m_bGlobe ? kGlobeHorizon : std::max({kLeastHorizon, std::fabs(m_dXSize), std::fabs(m_dYSize)});
    m_dImagineDepth = 2.0;
    m_dFogStart = kFogShare * horizon;
    SetHorizonDist(horizon);
  }
  FogStart(m_dFogStart);
  CorrectClip(m_dCorrectClip);
  SetSkyColor(m_dSkyColor[0], m_dSkyColor[1], m_dSkyColor[2]);
  SetFogColor(m_dFogColor[0], m_dFogColor[1], m_dFogColor[2]);
  FogDensity();
  ReadMPTCoordinateSystem();
}
