#include "engine/streaming/enginestandin/MinimalMPTEngine.h"

#include <cmath>
#include <cstring>

#include "engine/streaming/cachemanager/BlockCacheManager.h"

CMinimalMPTEngine::~CMinimalMPTEngine() { UnInit(); }

int CMinimalMPTEngine::Init(int blocks) {
  CBlockCacheManager* manager = GetBlockManager();
  if (manager == nullptr) return -23;
  // Frees the cache of an earlier Init. The manager check comes first, so an Init that returns -23
  // changes nothing.
  UnInit();
  m_nBlocks = blocks;
  m_nShift = 0;
  HDR_GEOCOORDSDATA geo;
  std::memset(&geo, 0, sizeof geo);
  manager->GetGeoCoords(&geo);
  m_bGlobe = std::strcmp(geo.szUnits, "LatLongGlobe") == 0 ? 1 : 0;
  m_dMPP = manager->GetMeterPerPixel();
  // The negated test catches NaN as well as zero and negative values, none of which may reach the
  // divisions below.
  if (!(m_dMPP > 0.0)) m_dMPP = 1.0;
  manager->GetEngineBaseAndFlip(m_bGlobe, &m_dBaseX, &m_dBaseY, &m_dFlipX, &m_dFlipY);
  m_dP = std::ldexp(1.0, m_nShift) / m_dMPP;
  // The picture width: the x extent in degrees times metres per degree over
  // metres per pixel, truncated; D is its width in metres per degree of
  // longitude.
  const double pictureWidth = std::trunc(std::fabs(geo.x2 - geo.x1) * manager->GetMeterPerDegree() / m_dMPP);
  const double widthMetres = std::trunc(pictureWidth * m_dMPP);
  m_dD = widthMetres / 360.0;
  m_pCache = std::make_unique<CDecodedBlockCacheStandIn>();
  SetDecodedBlockCache(m_pCache.get());
  manager->SetCurrentMode(1);
  return 0;
}

int CMinimalMPTEngine::UnInit() {
  if (m_pCache) {
    // Withdraws the published pointer only while it is still this engine's, so a cache published
    // later stays in place.
    if (GetDecodedBlockCache() == m_pCache.get()) SetDecodedBlockCache(nullptr);
    m_pCache.reset();
  }
  return 0;
}

int CMinimalMPTEngine::SetViewpointXZ(const _MPTVIEWPOINT* viewpoint, double* x, double* y) {
  if (viewpoint == nullptr) return 0;
  double px, py;
  if (m_bGlobe) {
    px = (180.0 + viewpoint->x) * m_dD * m_dP;
    py = (90.0 - viewpoint->y) * m_dD * m_dP;
  } else {
    px = (viewpoint->x * m_dFlipX + m_dBaseX) * m_dP;
    py = (viewpoint->y * m_dFlipY + m_dBaseY) * m_dP;
  }
  m_dX = px;
  m_dY = py;
  if (x != nullptr) *x = px;
  if (y != nullptr) *y = py;
  return 0;
}

int CMinimalMPTEngine::SetNewPosition(const _MPTVIEWPOINT* viewpoint) {
  return SetViewpointXZ(viewpoint, nullptr, nullptr);
}

int CMinimalMPTEngine::SetAbortCB(MPTAbortCallback callback) {
  m_pAbortCB.store(callback);
  if (CBlockCacheManager* manager = GetBlockManager()) manager->SetAbortCB(callback);
  return 0;
}
