/*
 * Decides when the terrain covered by a changed primitive is redrawn, and hands the engine the
 * primitive's outline in pixels for it. Outside a batch, ClipRefresh does this at once; between
 * BeginClipRefreshBatch and EndClipRefreshBatch it queues the primitive once, and the end call
 * redraws what is still queued. Before-change and removal requests also draw during the batch,
 * because the old area could not be found later. A queue that grows too long is dropped and
 * g_Refresh is raised instead. Lock mode, queue, current index and old-area marks belong together
 * and must be changed together.
 */
#include "engine/objects/primitive/TerrainRefresh.h"

#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/geotexture/GeoTexture.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/engine/MPTEngine.h"

int g_nLockMode = kLockNone;
// Entries may be null: a primitive taken out leaves a hole, so that the indices keep matching
// g_oldAreaMarked.
CTemplateArray<CPrimitive*, 500> g_pClipRefreshPrimitives;
// Index of the entry last added or found, a shortcut for repeated requests by one primitive. It is
// only a hint and is checked against the count and the entry before use.
int g_nCurrentPrimitive = 0;

namespace {

// The outline handed to the engine, pairs of doubles.
CTemplateArray<double, 30> g_pRefreshPoints;

// Per queue entry: whether the area its primitive covered when it was first
// changed in the batch has been redrawn. The unlock redraws only where a
// primitive ends up, so the area it leaves is marked at its first
// before-change request, once per primitive and batch.
std::vector<unsigned char> g_oldAreaMarked;

int EngineParams(double* xOffset, double* xScale, double* zOffset, double* zScale) {
  CMPTEngine* engine = CMPTEngine::Current();
  if (engine == nullptr) return -24;
  return engine->GetExtraDataParams(xOffset, xScale, zOffset, zScale, nullptr, nullptr, nullptr);
}

int EngineRefreshPoly(double* points, int count, int filled, int flags, double width) {
  CMPTEngine* engine = CMPTEngine::Current();
  if (engine != nullptr) engine->RefreshPoly(points, count, filled, flags, width);
  return 0;
}

tTerrainRefreshSeam g_seam{EngineParams, EngineRefreshPoly};

void DropQueue() {
  g_pClipRefreshPrimitives.RemoveAll();
  g_oldAreaMarked.clear();
  g_nCurrentPrimitive = 0;
}

// The engine's deepest level, truncated; outside the 32-bit range INT_MIN.
int DeepestLevel() {
  // The test is written as a negation so that NaN fails it too; casting NaN or an out-of-range
  // value to int would be undefined.
  const double e = g_MPTps[8];
  if (!(e >= double(INT_MIN) && e < double(INT_MAX) + 1.0)) return INT_MIN;
  return static_cast<int>(e);
}

}  // namespace

void SetTerrainRefreshSeam(const tTerrainRefreshSeam& seam) { g_seam = seam; }
tTerrainRefreshSeam GetTerrainRefreshSeam() { return g_seam; }
void ResetTerrainRefreshSeam() { g_seam = tTerrainRefreshSeam{EngineParams, EngineRefreshPoly}; }

// Ends a batch without drawing: queued requests are thrown away, whereas EndClipRefreshBatch
// carries them out.
void ResetClipRefresh() {
  g_nLockMode = kLockNone;
  DropQueue();
}

void BeginClipRefreshBatch(int mode) {
  g_nLockMode = mode;
  if (mode == kLockOverflowed) DropQueue();
}

void EndClipRefreshBatch(int code) {
  // The mode must be reset before the loop, or ClipRefresh would queue the primitives again
  // instead of drawing them. The codes of the queued requests were not kept; the one code given
  // here serves for all entries.
  g_nLockMode = kLockNone;
  for (int i = g_pClipRefreshPrimitives.GetCount() - 1; i >= 0; --i)
    if (CPrimitive* p = g_pClipRefreshPrimitives[i]) p->ClipRefresh(code);
  DropQueue();
}

// Must run before a queued primitive is destroyed, since EndClipRefreshBatch calls through the
// stored pointers and skips only null ones.
void ForgetClipRefresh(const CPrimitive* primitive) {
  for (int i = 0; i < g_pClipRefreshPrimitives.GetCount(); ++i)
    if (g_pClipRefreshPrimitives[i] == primitive) g_pClipRefreshPrimitives[i] = nullptr;
}

int CPrimitive::GeoTextureIsElevation() const {
  return m_nFillMode >= kFillSolid && m_pGeoTexture != nullptr && m_pGeoTexture->m_pPlug != nullptr &&
         m_pGeoTexture->m_nSourceMode == kGeoSourceElevation;
}

// A before-change request of the queued primitive at index redraws its
// present area now, unless that was done already in this batch; other
// requests wait for the unlock.
static void MarkOldArea(CPrimitive* primitive, int index, int code) {
  if ((code & 0xFF) != kRefreshBeforeChange || index < 0) return;
  if (g_oldAreaMarked.size() <= size_t(index)) g_oldAreaMarked.resize(size_t(index) + 1, 0);
  if (g_oldAreaMarked[size_t(index)]) return;
  g_oldAreaMarked[size_t(index)] = 1;
  // With the batch still on, ClipRefresh would find the primitive in the queue, come back here and
  // stop at the mark without drawing.
  const int mode = g_nLockMode;
  g_nLockMode = kLockNone;  // outside the batch for this one redraw
  primitive->ClipRefresh(code);
  g_nLockMode = mode;
}

int CPrimitive::ClipRefresh(int code) {
  if (g_nLockMode != kLockNone) {
    auto& queue = g_pClipRefreshPrimitives;
    const bool removal = (code & 0xFF) == kRefreshRemoval;
    if (removal) {
      // A removed primitive leaves the queue and then falls through to the immediate refresh
      // below, as it may no longer exist at the end of the batch.
      for (int i = queue.GetCount() - 1; i >= 0; --i) {
        if (queue[i] != this) continue;
        queue[i] = nullptr;
        if (i == g_nCurrentPrimitive) g_nCurrentPrimitive = 0;
        break;
      }
    } else {
      if (g_nLockMode == kLockOverflowed) {
        g_Refresh = 1;
        return 0;
      }
      if (queue.GetCount() == 0) {
        queue.Add(this);
        g_nCurrentPrimitive = 0;
        MarkOldArea(this, 0, code);
        return 0;
      }
      if (g_nCurrentPrimitive < queue.GetCount() && queue[g_nCurrentPrimitive] == this) {
        MarkOldArea(this, g_nCurrentPrimitive, code);
        return 0;
      }
      for (int i = queue.GetCount() - 1; i >= 0; --i) {
        if (queue[i] == this) {
          g_nCurrentPrimitive = i;
          MarkOldArea(this, i, code);
          return 0;
        }
      }
    }
    // Tested before adding, so the queue can reach kMaxQueuedRefreshes + 1 entries, holes
    // included. After the overflow, requests other than removals only raise g_Refresh until the
    // mode is set anew.
    if (queue.GetCount() > kMaxQueuedRefreshes) {
      g_nLockMode = kLockOverflowed;
      DropQueue();
      g_Refresh = 1;
      return 0;
    }
    if (!removal) {
      g_nCurrentPrimitive = queue.Add(this);
      MarkOldArea(this, g_nCurrentPrimitive, code);
      return g_nCurrentPrimitive;
    }
  }

  // Refresh now.
  int n = m_nVertices;
  // A building hands over only the first half of its vertices, so 8 give an outline of 4.
  if (m_nKind == kPrimBuilding) n /= 2;
  if (m_nKind == kPrimTerrainModification && m_pGeoTexture != nullptr && m_pGeoTexture->m_nGroundVertices != 0)
    n = m_pGeoTexture->m_nGroundVertices;
  // The ground count comes from the texture record and may not fit the vertices: 12 ground
  // vertices with 8 stored ones are cut to 8, which keeps the reads below inside the array.
  n = std::max(0, std::min(n, m_nVertices));

  double xOffset = 0, xScale = 1, zOffset = 0, zScale = 1;
  if (g_seam.getParams != nullptr) g_seam.getParams(&xOffset, &xScale, &zOffset, &zScale);
  const bool pivot = m_nPivotMode == 1;
  double d = 1.0;
  const double* source = nullptr;  // pairs (stride 2) or triples (stride 3)
  int stride = 3, xi = 0, zi = 2;
  double addX = 0, addZ = 0;
  if (IsLatLongSurfaceWorld()) {
    g_Refresh = 1;
    return 0;
  }
  if (IsLatLongWorld()) {
    // The absolute pairs already include the position, so no pivot offset is added to them, unlike
    // in the other two cases.
    if (m_pGeoAbsVertices != nullptr) {
      source = m_pGeoAbsVertices;
      stride = 2;
      zi = 1;
    } else if (m_pGeoVertices != nullptr) {
      source = m_pGeoVertices;
      if (pivot) addX = m_dPosition[0], addZ = m_dPosition[2];
    } else {
      g_Refresh = 1;
      return 0;
    }
    // Longitude -180 to 180 becomes 0 to 360, and latitude is flipped so that 90 becomes 0. At
    // level 1, d is 360 / 1 / 256 = 1.40625 degrees per pixel, which puts longitude 0, latitude 0
    // at pixel 128, 64.
    xOffset = 180, xScale = 1, zOffset = 90, zScale = -1;
    // 2^(E - 1) as ldexp(0.5, E): the lowest level must not overflow E - 1.
    d = 360.0 / std::ldexp(0.5, DeepestLevel()) / 256.0;
  } else {
    source = m_pVertices;
    if (pivot) addX = m_dPosition[0], addZ = m_dPosition[2];
  }
  // The buffer is shared by all calls and refilled each time, so the pointer handed over below is
  // good only until the next refresh.
  g_pRefreshPoints.RemoveAll();
  for (int i = 0; i < n && source != nullptr; ++i) {
    const double x = source[stride * i + xi] + addX, z = source[stride * i + zi] + addZ;
    g_pRefreshPoints.Set(2 * i, (x * xScale + xOffset) / d);
    g_pRefreshPoints.Set(2 * i + 1, (z * zScale + zOffset) / d);
  }
  int flags = code | (IsElevationSourced() ? kRefreshElevation : kRefreshOrdinary);
  if (m_dwParam & kParamRefresh) flags |= kRefreshAddMark;
  // The width is brought to the same units as the points; in the flat world d is 1, and the x
  // scale is applied only with the polygonal engine.
  double width = std::fabs(m_dLineWidth) / d;
  if (!IsLatLongWorld() && g_pGraphicsManager != nullptr && g_pGraphicsManager->m_PolygonalEngine) width *= xScale;
  if (g_seam.refreshPoly == nullptr) return 0;
  return g_seam.refreshPoly(g_pRefreshPoints.GetData(), n, m_nFillMode != 0 ? 1 : 0, flags, width);
}
