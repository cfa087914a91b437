// CPrimitive in 3D: transparency, the fade by camera distance and the level
// table of terrain-drawn primitives.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/render/gfx/GraphicsManager.h"

namespace {

constexpr float kNoDistance = -1.0f;
constexpr uint8_t kLevelDrawn = 8;
constexpr uint8_t kLevelTouched = 9;

// floor(log2(v)) of a distance in block sizes taken as an integer, by
// halving until zero: -1 for 0.
int BlockLevel(double blocks) {
  unsigned v = blocks >= static_cast<double>(INT_MAX) ? unsigned(INT_MAX)
               : blocks > 0                           ? static_cast<unsigned>(blocks)
                                                      : 0u;
  int level = -1;
  for (; v != 0; v >>= 1) ++level;
  return level;
}

void FogBand(double* start, double* end) {
  const CGraphicsManager* gm = g_pGraphicsManager;
  *start = gm ? gm->m_FogStart : 1e300;
  *end = gm ? gm->m_FogEnd : 1e300;
}

}  // namespace

int PrimitiveExtraDataLevels(double* pixelSize, int* levels) {
  const int n = static_cast<int>(g_MPTps[kMptParamMaxDepth]);
  if (n <= 0 || n > 64) return 0;
  *levels = n;
  *pixelSize = g_MPTps[kMptParamMetersPerPixel] * g_MPTps[kMptParamZoom] / std::ldexp(1.0, n);
  return *pixelSize > 0 ? 1 : 0;
}

int CPrimitive::HaveTransparency() {
  return (m_dwFillColor >> 24) != 0xFF || (m_dwOutlineColor >> 24) != 0xFF ? 1 : 0;
}

int CPrimitive::IsSolid() { return (m_dwFillColor >> 24) == 0xFF ? 1 : 0; }

int CPrimitive::CalculateStartEndFog(double dist, double* start, double* end, double* factor) {
  double fogStart, fogEnd;
  FogBand(&fogStart, &fogEnd);
  double s = fogStart, e = fogEnd;
  int result = 1;
  if (m_fMaxVisibleDist != kNoDistance) {
    const double d = m_fMaxVisibleDist;
    s = std::min(fogStart, 0.85 * d);
    e = std::min(std::max(1.05 * s, d), fogEnd);
    if (dist > e) result = 0;
  }
  double f = e > s ? 1 - (dist - s) / (e - s) : 1;
  const double dMin = m_fMinVisibleDist;
  if (result && dMin > 0 && dist > dMin) {
    const double t = dMin * 1.05 * 1.05;
    if (dist < t) {
      f = 1 - (t - dist) / (t - dMin);
      s = dMin;
      e = t;
    }
  }
  if (start) *start = s;
  if (end) *end = e;
  if (factor) *factor = f;
  return result;
}

int CPrimitive::SetFade(double minDist, double maxDist) {
  // A missing maximum (-1) is no distance to order the minimum against.
  if (maxDist != kNoDistance && minDist > maxDist) std::swap(minDist, maxDist);
  m_fMinVisibleDist = static_cast<float>(minDist);
  m_fMaxVisibleDist = static_cast<float>(maxDist);
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm && gm->m_FogEnd < m_fMaxVisibleDist && !IsLatLongWorld())
    m_fMaxVisibleDist = static_cast<float>(gm->m_FogEnd);

  const bool surface = gm && !gm->m_PolygonalEngine;
  if (!(m_nDrawingMode == 1 || (m_nDrawingMode == 2 && surface))) return 0;
  double p = 0;
  int levels = 0;
  if (!PrimitiveExtraDataLevels(&p, &levels)) return 0;
  // The table has one byte per level of the database open now: a database
  // with another level count gets a table of its own size.
  if (m_nLevelTableSize != levels) {
    delete[] m_pLevelTable;
    m_pLevelTable = new uint8_t[levels];
    m_nLevelTableSize = levels;
  }
  std::memset(m_pLevelTable, 0, levels);
  int i = BlockLevel(m_fMinVisibleDist / p / 256);
  const int j = BlockLevel(m_fMaxVisibleDist / p / 256);
  if (i < 0) i = 0;
  const int top = j == 0 ? 0 : j - 1;
  for (int level = 0; level < levels; ++level) {
    if (level == i - 1) m_pLevelTable[level] = kLevelTouched;
    else if (level >= i && level <= top) m_pLevelTable[level] = kLevelDrawn;
    else if (level > top && level >= i) m_pLevelTable[level] = kLevelTouched;
  }
  m_fMaxVisibleDist = static_cast<float>(std::ldexp(256 * p, std::min(top + 2, levels - 1)));
  m_fMinVisibleDist = static_cast<float>(std::ldexp(256 * p, std::min(i, levels - 1)));
  return 0;
}
