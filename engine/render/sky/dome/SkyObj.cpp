// The sky's state, its clear colour, its placement and the bodies' places.
// The band, ground disc and halo are in SkyBand.cpp; the pictures of the
// bodies, the sun's visibility and the lens flare in SkyBodies.cpp.
#include "engine/render/sky/dome/SkyObj.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/core/math/Constants.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderPass.h"

namespace {

constexpr int kQuadVertices = 4;
constexpr double kSpaceLevel = 0.125;    // space's grey, 0x1F
constexpr double kSkyDistanceInRadii = 10;

// 0..1 -> 0..255, truncated as the grey of space (0.125 -> 0x1F) wants; the
// small bias keeps a colour that went through / 255 and x 255 whole.
uint32_t Channel(double v) {
  return static_cast<uint32_t>(std::clamp(v * 255 + 1e-6, 0.0, 255.0));
}

uint32_t Opaque(const double rgb[3]) {
  return 0xFF000000u | Channel(rgb[0]) << 16 | Channel(rgb[1]) << 8 | Channel(rgb[2]);
}

void FromBgr(unsigned long colour, double rgb[3]) {
  rgb[0] = (colour & 0xFF) / 255.0;
  rgb[1] = (colour >> 8 & 0xFF) / 255.0;
  rgb[2] = (colour >> 16 & 0xFF) / 255.0;
}

const tFlareElement kFlareTable[CSkyObj::kFlareElements] = {
    {8, 1.2f, 0.55f, 0xFFAFAF14u},  {2, 1.0f, 0.6f, 0xFFFFFFFFu},   {5, 1.0f, 1.5f, 0xFFFFFF80u},
    {3, 1.0f, 1.7f, 0xC8FFFF64u},   {8, 0.5f, 0.12f, 0xB43C3C23u},  {8, 0.45f, 0.46f, 0xC864643Cu},
    {8, 0.4f, 0.17f, 0xDC787828u},  {6, 0.15f, 0.2f, 0xFF3C3C64u},  {4, -0.5f, 0.2f, 0x3C3CFF82u},
    {4, -0.15f, 0.15f, 0x3C3CFF5Au}, {7, -0.3f, 0.6f, 0xFF3C3CB4u},  {7, -0.4f, 0.2f, 0x5050DC62u},
    {8, -0.5f, 0.1f, 0x5050DC55u},  {7, -0.6f, 0.5f, 0xFF3C3C50u},  {6, -0.8f, 0.3f, 0xFF3C5A6Eu},
    {7, -0.95f, 0.5f, 0xFF3C3C78u}, {8, -1.0f, 0.15f, 0xFF3C3C55u},
};

}  // namespace

CSkyObj::CSkyObj(CGraphicsManager* manager, double heightOffset)
    : UvisObj(1), m_pManager(manager), m_EarthRadius(kEarthRadius + heightOffset) {
  std::copy(std::begin(kFlareTable), std::end(kFlareTable), m_Flare);
  dEARTH_RADIUS = m_EarthRadius;
  CRenderDevice* device = m_pManager ? m_pManager->m_pRenderDevice : nullptr;
  if (!device) return;
  m_pBand = device->Create3DObject(kBandVertices);
  m_pQuad = device->Create3DObject(kQuadVertices);
  if (m_pBand) {
    m_pBand->InitVertices(kBandVertices);
    m_pBand->SetTLVertexType();
  }
  if (m_pQuad) {
    m_pQuad->InitVertices(kQuadVertices);
    m_pQuad->SetTLVertexType();
    const float uv[kQuadVertices][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < kQuadVertices; ++i) m_pQuad->SetUV(i, uv[i][0], uv[i][1]);
  }
}

// Both vertex objects go back to the device: the quad is the sky's as much
// as the band is.
CSkyObj::~CSkyObj() {
  CRenderDevice* device = m_pManager ? m_pManager->m_pRenderDevice : nullptr;
  if (!device) return;
  if (m_pBand) device->Remove3DObject(m_pBand);
  if (m_pQuad) device->Remove3DObject(m_pQuad);
}

const tFlareElement* CSkyObj::FlareTable() {
  return kFlareTable;
}

int CSkyObj::SetSky(int mode) {
  const bool allowed = !m_pManager || m_pManager->m_SkyAllowed != 0;
  m_SkyMode = allowed ? mode : 0;
  return m_SkyMode;
}

void CSkyObj::SetLight(double r, double g, double b, int) {
  m_Ramp.Set(r, g, b);
}

void CSkyObj::SetPlanetImage(CSkyImage* image, int body) {
  if (body < 0 || body >= kSkyImageCount) return;
  m_Images[body] = image;
  if (m_OwnedImages[body].get() != image) m_OwnedImages[body].reset();
}

void CSkyObj::AdoptPlanetImage(CSkyImage* image, int body) {
  std::unique_ptr<CSkyImage> owned(image);
  if (body < 0 || body >= kSkyImageCount) return;
  if (image != nullptr && m_OwnedImages[body].get() == image) {
    owned.release();  // already the sky's
    return;
  }
  SetPlanetImage(image, body);
  m_OwnedImages[body] = std::move(owned);
}

CSkyImage* CSkyObj::GetPlanetImage(int body) const {
  return body >= 0 && body < kSkyImageCount ? m_Images[body] : nullptr;
}

void CSkyObj::SetPlanetTime(int64_t seconds, int body) {
  if (body >= 0 && body < kBodies) m_Times[body] = seconds;
}

void CSkyObj::SetPlanetScale(float scale, int body) {
  if (body >= 0 && body < 2) m_Scales[body] = scale;
}

void CSkyObj::SetSkyColor(unsigned long colour) {
  FromBgr(colour, m_Sky);
}

void CSkyObj::SetFogColor(unsigned long colour) {
  FromBgr(colour, m_Fog);
}

void CSkyObj::ClearTiles() {
  std::fill(std::begin(m_Images), std::end(m_Images), nullptr);
  for (auto& owned : m_OwnedImages) owned.reset();
  std::fill(std::begin(m_Times), std::end(m_Times), 0);
  m_Scales[0] = m_Scales[1] = 8.0f;
}

tSkyDate CSkyObj::DateOf(long seconds) const {
  return BreakDownSkyTime(static_cast<int32_t>(seconds), m_MapLong, std::time(nullptr));
}

void CSkyObj::CalculateSunPosition(long seconds, double* longitude, double* latitude) const {
  const tZenithPoint p = ::CalculateSunPosition(DateOf(seconds));
  *longitude = p.longitude;
  *latitude = p.latitude;
}

void CSkyObj::CalculateMoonPosition(long seconds, double* longitude, double* latitude) const {
  const tZenithPoint p = ::CalculateMoonPosition(DateOf(seconds));
  *longitude = p.longitude;
  *latitude = p.latitude;
}

// The clear colour darkens from the sky's colour at 150 km to the grey of
// space at 500 km. With the sky off it is that grey at every height.
void CSkyObj::CalculateBackgroundColor() {
  const double h = m_pManager->m_CameraHeight;
  m_BandColour = Opaque(m_Fog);
  double c = 1;
  if (!m_SkyMode || h > kSpaceHeight) {
    m_ClearColour = kSpaceColour;
    c = 0;
  } else if (h >= kAirHeight) {
    c = (kSpaceHeight - h) / (kSpaceHeight - kAirHeight);
    double rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = (m_Sky[i] - kSpaceLevel) * c + kSpaceLevel;
    m_ClearColour = Opaque(rgb);
  } else {
    m_ClearColour = Opaque(m_Sky);
  }
  if (m_Ramp.IsOn() && c > 0) m_ClearColour = Tint(m_ClearColour, SunAboveCamera(), c);
  m_pManager->SetSkyColor(m_ClearColour);
}

// The ramp entry of the sun's height above the camera's horizon: the cosine
// between the camera's position from the earth's centre and the light.
const tSkyRampEntry& CSkyObj::SunAboveCamera() const {
  double up[3] = {0, m_pManager->m_CameraHeight + m_EarthRadius, 0};
  if (m_pManager->IsGlobe()) std::copy_n(m_pManager->m_CamPos, 3, up);
  const double length = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
  const double* light = m_pManager->m_LightDir;
  const double cosine = length > 0 ? (up[0] * light[0] + up[1] * light[1] + up[2] * light[2]) / length : 0;
  return m_Ramp.ForCosine(cosine);
}

// Each channel v becomes v x entry / 256 x weight + v x (1 - weight), alpha
// opaque.
uint32_t CSkyObj::Tint(uint32_t colour, const tSkyRampEntry& entry, double weight) const {
  const uint32_t light[3] = {entry.r, entry.g, entry.b};
  uint32_t out = 0xFF000000u;
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i;
    const double v = colour >> shift & 0xFF;
    const double tinted = v * light[i] / 256.0 * weight + v * (1 - weight);
    out |= static_cast<uint32_t>(std::clamp(tinted, 0.0, 255.0)) << shift;
  }
  return out;
}

// The sky's visual object stands far out along the view, so that it sorts
// behind everything else.
int CSkyObj::CalculateScreenBox(const tFrameContext& /*frame*/) {
  if (!m_SkyMode) {
    m_ClearColour = kSpaceColour;
    return 0;
  }
  const double* forward = m_pManager->MoveTransVZ();
  if (!forward) return 0;
  const double d = kSkyDistanceInRadii * m_EarthRadius;
  m_Position[0] = forward[0] * d;
  m_Position[1] = forward[1] * d;
  m_Position[2] = (m_pManager->m_AxisFlag ? forward[2] : -forward[2]) * d;
  return 0;
}

bool CSkyObj::InSpecialMode(int mode) const {
  switch (mode) {
    case kSkyModeUnderground: return m_pManager->m_Underground != 0;
    case kSkyModeSecondPass: return m_pManager->m_RenderPass == tRenderPass::kObjectsLayer;
    case kSkyModePoster: return m_pManager->GetPosterRenderRatio() != 1.0;
    default: return false;
  }
}

// Smooth shading, no depth test or writes, no texture, alpha blending,
// dithering, no culling, no colour key.
void CSkyObj::SetFlareStates() {
  CRenderDevice* d = m_pManager->m_pRenderDevice;
  Device(d->SetShadeModeGouraud());
  Device(d->DisableZTest());
  Device(d->DisableZWrite());
  Device(d->SetNoTexture());
  Device(d->EnableBlend());
  Device(d->SetBlendModeAlpha());
  Device(d->EnableDither());
  Device(d->DisableCullMode());
  Device(d->DisableColorKey());
}

void CSkyObj::RestoreStates() {
  CRenderDevice* d = m_pManager->m_pRenderDevice;
  Device(d->SetNoTexture());
  Device(d->EnableZTest());
  Device(d->EnableZWrite());
  Device(d->SetCullModeCCW());
  m_pManager->RestoreMatrices();
}

bool CSkyObj::SquareOnScreen(double x, double y, double r) const {
  const CGraphicsManager& m = *m_pManager;
  return x + r >= m.m_ViewportX && x - r <= m.m_ViewportX + m.m_ViewportWidth &&
         y + r >= m.m_ViewportY && y - r <= m.m_ViewportY + m.m_ViewportHeight;
}

// Vertex 0 is the square's bottom-left corner (the picture's bottom-left),
// 1 its top-left, 2 its bottom-right and 3 its top-right; screen y grows
// downwards.
void CSkyObj::DrawQuad(CSkyImage* image, double x, double y, double r, double z, uint32_t colour) {
  if (!m_pQuad || !image) return;
  const float left = static_cast<float>(x - r), right = static_cast<float>(x + r);
  const float top = static_cast<float>(y - r), bottom = static_cast<float>(y + r);
  const float zf = static_cast<float>(z);
  m_pQuad->SetCoord(0, left, bottom, zf);
  m_pQuad->SetCoord(1, left, top, zf);
  m_pQuad->SetCoord(2, right, bottom, zf);
  m_pQuad->SetCoord(3, right, top, zf);
  m_pQuad->SetColorAll(kQuadVertices, colour);
  Device(image->Bind());
  Device(m_pQuad->DrawPrimitive(kStrip, 0, kQuadVertices));
  Device(m_pManager->m_pRenderDevice->SetNoTexture());
}
