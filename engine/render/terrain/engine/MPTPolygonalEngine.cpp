/*
 * Runs the polygonal terrain engine's frame and ties together the block cache, the earth model
 * built on it, the drawer and the block cache manager. RestartJPEGManager creates the cache and
 * then the model. Each Render publishes the viewpoint in level-0 pixels, updates the cache, builds
 * the model and reports disk errors. DrawPrimitive then draws that model with the camera Render
 * stored. Height queries read the cache's grids directly, and most setters pass their value on to
 * the model or the drawer when there is one.
 */
#include "engine/render/terrain/engine/MPTPolygonalEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/core/math/Saturate.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/engineiface/EngineGlobals.h"

namespace {
// A pixel position as an unsigned 32-bit value.
uint32_t ClampPixel(double v) {
  // The negated test also sends NaN to 0. Both limits are needed because converting a double
  // outside the 32-bit range is undefined; -5 gives 0.
  if (!(v > 0.0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(v);
}
}  // namespace

// Any of the parts may be empty, so each use below tests its part first.
CMPTPolygonalEngine::CMPTPolygonalEngine(int kind, tPolygonalParts parts) : m_Parts(std::move(parts)) {
  m_bPolygonal = 1;
  m_nKind = kind;
}

// The model was handed a pointer to the cache, so it goes first. Replacing the cache with null
// also withdraws the published pointer.
CMPTPolygonalEngine::~CMPTPolygonalEngine() {
  m_pModel.reset();
  ReplaceCache(nullptr);
}

// Drops the old cache before building its replacement. Without a manager, database levels or a
// cache maker, the engine is left with no cache and still returns 0.
int CMPTPolygonalEngine::RestartJPEGManager() {
  ReplaceCache(nullptr);
  CBlockCacheManager* m = GetBlockManager();
  if (m == nullptr) return 0;
  const int dbLevels = m->GetLevelCount();
  if (dbLevels > 0 && m_Parts.makeCache) {
    const tEngineCacheShape shape{static_cast<int>(m_E[kMptParamMemoryCache]), m_bGlobe ? dbLevels : 1000, dbLevels,
                                  m_nShift, 24576, static_cast<int>(m_E[kMptParamFading])};
    ReplaceCache(m_Parts.makeCache(shape));
    // Replays the light kept by SetLight and SetLightPosition after the new cache is in place.
    if (m_bLight) {
      SetLight(m_Light[0], m_Light[1], m_Light[2], 0);
      SetLightPosition(m_LightPos[0], m_LightPos[1], m_LightPos[2]);
    }
    TakeCacheShape();
    // An existing model is kept and bound to the new cache; only the first successful restart
    // makes one. A new model also needs the viewport and video list, which it has not yet been
    // given.
    if (m_pModel) {
      m_pModel->Init(GetCache());
    } else if (m_Parts.makeModel) {
      m_pModel = m_Parts.makeModel(GetCache(), m_bGlobe);
      if (m_pModel && m_Parts.drawer != nullptr) {
        m_Parts.drawer->GetViewportSize(&m_nViewWidth, &m_nViewHeight);
        m_pModel->SetViewport(static_cast<unsigned short>(m_nViewWidth), static_cast<unsigned short>(m_nViewHeight));
      }
      if (m_pModel) m_pModel->SetVideoObjectList(reinterpret_cast<void*>(static_cast<intptr_t>(m_nVideoList)));
    }
    // A cache rebuilt in data-from-disk mode stays in it: the update thread
    // is still paused, so a cache streaming normally would never fill.
    if (m_nDataFromDisk != 0 && GetCache() != nullptr) {
      GetCache()->SetDataFromDisk(m_nDataFromDisk);
      if (m_pModel) m_pModel->GetDataFromDisk(m_nDataFromDisk);
    }
  }
  m->SetCurrentMode(1);
  return 0;
}

int CMPTPolygonalEngine::RefreshEngine(int mode) {
  if (GetCache() == nullptr) return 0;
  if (m_pModel) m_pModel->SetRefreshFrame();
  GetCache()->Refresh(mode);
  if (CBlockCacheManager* m = GetBlockManager()) m->SetCurrentMode(1);
  return 0;
}

void CMPTPolygonalEngine::SetTriangleList(int flag) {
  if (m_Parts.drawer != nullptr) m_Parts.drawer->SetTriangleList(flag);
}

void CMPTPolygonalEngine::SetZoom(float zoom) {
  if (m_pModel) m_pModel->SetZoom(zoom);
}

void CMPTPolygonalEngine::ApplyQuality(double quality) {
  if (m_pModel) m_pModel->SetQuality(quality);
}

// The model goes before the base class tears down, since it works on the base's cache.
int CMPTPolygonalEngine::UnInit() {
  m_pModel.reset();
  return CMPTEngine::UnInit();
}

int CMPTPolygonalEngine::SetNewPosition(const _MPTVIEWPOINT* viewpoint) {
  SetViewpointXZ(viewpoint, nullptr, nullptr);
  return 0;
}

// Needs a valid viewpoint; a null surface keeps the last view size. Returns 0, or the manager's
// pending error code.
int CMPTPolygonalEngine::Render(_MPTVIEWPOINT* viewpoint, _MPTWORKSURFACE* surface) {
  CBlockCacheManager* m = GetBlockManager();
  if (m != nullptr) m->IncrementRequestFrame();
  if (surface != nullptr && (surface->width != m_nViewWidth || surface->height != m_nViewHeight)) {
    m_nViewWidth = surface->width;
    m_nViewHeight = surface->height;
    // The aspect is a caller's double (infinite for a stretch of 0): the
    // product is saturated as SetParam does, and the model's 16-bit width is
    // held within its range rather than wrapping to a small or zero width.
    const int scaled = SaturateCast<int>(surface->width * m_E[kMptParamAspect]);
    m_nViewLarger = std::max(m_nViewHeight, scaled);
    if (m_pModel)
      m_pModel->SetViewport(static_cast<unsigned short>(std::clamp(scaled, 0, 0xFFFF)),
                            static_cast<unsigned short>(m_nViewHeight));
  }
  if (m_bGlobe) {
    // Degrees become metres through D and pixels through P, counted east from -180 and south from
    // the north pole. With D = 100000 and P = 2, longitude -179 and latitude 89 both give 200000.
    udxpp.store((180.0 + viewpoint->x) * m_dD * m_dP);
    udzpp.store((90.0 - viewpoint->y) * m_dD * m_dP);
  } else {
    udxpp.store((viewpoint->x * m_dFlipX + m_dBaseX) * m_dP);
    udzpp.store((viewpoint->y * m_dFlipY + m_dBaseY) * m_dP);
  }
  IEngineBlockCache* cache = GetCache();
  if (cache != nullptr) {
    // Must precede the copy into m_Last, or every frame would compare equal. The comparison is
    // bytewise, so any differing bit counts as movement.
    cache->SetViewpointUnchanged(std::memcmp(viewpoint, &m_Last, sizeof m_Last) == 0 ? 1 : 0);
  }
  m_Last = *viewpoint;
  if (cache != nullptr) {
    cache->Update();
    // In data-from-disk mode the frame waits here until the view is complete or the time cap is
    // reached.
    if (cache->GetDataFromDisk() != 0) GetRenderDataReady(viewpoint);
  }
  if (m_pModel) {
    // Sent every frame, so a model created after the quality was set still receives it;
    // ApplyQuality does nothing while there is no model.
    m_pModel->SetQuality(m_E[kMptParamQuality]);
    m_pModel->CreateModel(&m_Last);
    m_pCamera = m_pModel->GetCameraPositionMeter();
  }
  if (m != nullptr) m->SetMinimumFrame(m->GetRequestFrame());
  CalculateThroughPut();
  if (m != nullptr && m->GetErrorCode() != 0) {
    // The code is read before the reset, so it can still be returned once the manager's error is
    // cleared.
    const int code = m->GetErrorCode();
    m->ResetDiskError();
    return code;
  }
  return 0;
}

// Alternates model building with data steps until the cache reports 100 percent. The early return
// comes before anything is changed, and every way out of the loop reaches the lines that restore
// the height budget.
void CMPTPolygonalEngine::GetRenderDataReady(_MPTVIEWPOINT* viewpoint) {
  IEngineBlockCache* cache = GetCache();
  CBlockCacheManager* m = GetBlockManager();
  if (cache == nullptr || m == nullptr || !m_pModel) return;
  const int flag = cache->GetDataFromDisk();
  const int budget = cache->GetHeightsLeft();
  cache->SetHeightsLeft(15000);
  m->SetRenderDataFlag(1);
  m->GetRequestList().RemoveList();
  const tRenderTimings& timings = GetRenderTimings();
  const long long cap = timings.dataFromDiskCapMs.load();
  const int sleepMs = m->IsNetwork() != 0 ? timings.networkStepSleepMs.load() : 0;
  // The passes' time is summed at the clock's own resolution: a pass that
  // finds nothing to read takes well under a millisecond, and whole
  // milliseconds per pass would add up to nothing, so a view that cannot
  // complete would hold the frame for ever.
  std::chrono::steady_clock::duration spent{0};
  for (;;) {
    const auto start = std::chrono::steady_clock::now();
    m_pModel->CreateModel(viewpoint);
    cache->CalculateResolution();
    if (cache->GetResolutionPercent() >= 100) break;
    // Each step runs under the render object's critical section, never
    // beside the update thread's own step.
    while (m_Parts.renderDataStep && m_Parts.renderDataStep() != 0) {
      if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
    spent += std::chrono::steady_clock::now() - start;
    // The cap is tested only after the inner loop has run dry, so one pass can overrun it. Sleeps
    // count towards the time. Without a step function a single pass is made, as nothing would load
    // more data.
    if (spent >= std::chrono::milliseconds(cap) || !m_Parts.renderDataStep) break;
  }
  m_pModel->GetDataFromDisk(flag);
  cache->SetHeightsLeft(budget);
}

// Searches from the level matching the spacing towards coarser ones and takes the first block with
// heights. Returns 7, leaving the outputs untouched, when none has any.
int CMPTPolygonalEngine::GetHeightWithDepth(_MPTVIEWPOINT* viewpoint, double* height, int kind, double spacing,
                                            int* level, double* cellSize) {
  if (kind != 0 && kind != 2) kind = 1;
  const double ps = spacing * m_dP;
  uint32_t x, y;
  if (m_bGlobe) {
    CBlockCacheManager* m = GetBlockManager();
    const double mpd = m != nullptr ? m->GetMeterPerDegree() : 1.0;
    double lon = std::fmod(viewpoint->x + 180.0, 360.0);
    double colat = std::fmod(90.0 - viewpoint->y, 180.0);
    // fmod keeps the sign: a longitude west of -180 (or a latitude beyond a
    // pole) wraps into 0..360 (0..180) too, not onto the first column.
    if (lon < 0) lon += 360.0;
    if (colat < 0) colat += 180.0;
    x = ClampPixel(lon * mpd * m_dP);
    y = ClampPixel(colat * mpd * m_dP);
  } else {
    x = ClampPixel((viewpoint->x * m_dFlipX + m_dBaseX) * m_dP);
    y = ClampPixel((viewpoint->y * m_dFlipY + m_dBaseY) * m_dP);
  }
  // The marker 1 in place of a cell-size output asks the model first (for
  // kind 0); it is never an output to write to, whatever the kind.
  if (reinterpret_cast<uintptr_t>(cellSize) == 1) {
    cellSize = nullptr;
    if (kind == 0 && m_pModel) {
      const double h = m_pModel->GetHeight(viewpoint->x, viewpoint->y);
      if (h != -99999.0) {
        *height = h;
        return 0;
      }
    }
  }
  IEngineBlockCache* cache = GetCache();
  if (cache == nullptr) return 7;
  const int levels = cache->GetLevelCount();
  int l = -1;
  // Saturated: an infinite spacing has an infinite logarithm.
  if (ps >= 1.0) l = std::max(-1, SaturateCast<int>(std::log2(ps)) - 1);
  l = std::min(l, levels);
  for (++l; l < levels; ++l) {
    const int bx = static_cast<int>(x >> l), by = static_cast<int>(y >> l);
    int index;
    if (kind == 0)
      index = cache->TryGetBlockHeightIdx(bx, by, l, 4);
    else
      index = cache->GetHeightsBlock(bx, by, l, 0, kind == 2 ? 0xFFFF0F00u : 0xFCFC0F00u);
    if (index < 0) continue;
    const float* grid = cache->GetHeights(index);
    if (grid == nullptr) continue;
    if (cellSize != nullptr) *cellSize = std::ldexp(1.0, l) / m_dP;
    // A block spans 64 pixels of its level but holds 32 samples a side, hence the extra shift. For
    // x = 1000 at level 3, (1000 >> 4) & 31 gives column 30.
    if (level != nullptr) *level = l;
    *height = grid[((y >> (l + 1)) & 31) * 32 + ((x >> (l + 1)) & 31)];
    return 0;
  }
  return 7;
}

int CMPTPolygonalEngine::GetFrontBackClip(double* nearDistance, double* farDistance) {
  if (m_pModel) m_pModel->GetFrontBackClip(nearDistance, farDistance);
  return 0;
}

int CMPTPolygonalEngine::SetFrontBackClip(double nearDistance, double farDistance) {
  if (m_pModel) m_pModel->SetFrontBackClip(nearDistance, farDistance);
  return 0;
}

// Uses the camera taken in the last Render that had a model, so it belongs after Render.
int CMPTPolygonalEngine::DrawPrimitive() {
  if (!m_pModel || m_Parts.drawer == nullptr) return 0;
  if (m_bGlobe) {
    float front = 0, back = 0;
    m_pModel->GetFrontBackFloat(&front, &back);
  }
  m_Parts.drawer->DrawModel(m_pCamera, m_pModel.get());
  return 0;
}

// The light counts as unset only when all three components are negative; (-1, -1, 0) still sets
// it. The values are kept so that a cache restart can apply them again.
int CMPTPolygonalEngine::SetLight(double r, double g, double b, int kind) {
  m_bLight = r < 0 && g < 0 && b < 0 ? 0 : 1;
  m_Light[0] = r;
  m_Light[1] = g;
  m_Light[2] = b;
  if (m_Parts.drawer != nullptr) m_Parts.drawer->SetLight(r, g, b, kind);
  return 0;
}

int CMPTPolygonalEngine::SetLightPosition(double x, double y, double z) {
  m_LightPos[0] = x;
  m_LightPos[1] = y;
  m_LightPos[2] = z;
  if (m_Parts.drawer != nullptr) m_Parts.drawer->SetLightPosition(x, y, z);
  return 0;
}

// Without a model this returns 0 and leaves world unwritten.
int CMPTPolygonalEngine::ScreenToWorld(double* pixel, double* world) {
  return m_pModel ? m_pModel->ScreenToWorld(pixel, world) : 0;
}

int CMPTPolygonalEngine::SetFrameRate(double rate) {
  if (m_pModel) m_pModel->SetFrameRate(rate);
  return 0;
}

int CMPTPolygonalEngine::SetCameraLookAt(float ex, float ey, float ez, float cx, float cy, float cz) {
  if (m_Parts.drawer == nullptr) return -1;
  m_Parts.drawer->SetCameraLookAt(ex, ey, ez, cx, cy, cz);
  return 0;
}

// The base class decides first; a nonzero result is returned and the model never sees the state.
int CMPTPolygonalEngine::SetRenderState(int mode, int value) {
  const int rc = CMPTEngine::SetRenderState(mode, value);
  if (rc != 0) return rc;
  if (m_pModel) m_pModel->SetRenderState(mode, value);
  return 0;
}

// The mode is remembered so that a rebuilt cache can re-enter it. The pause hook runs before the
// cache and model switch and receives just 0 or 1, while they receive the value as given.
int CMPTPolygonalEngine::GetDataFromDisk(int on) {
  m_nDataFromDisk = on;
  if (m_Parts.pause) m_Parts.pause(on != 0 ? 1 : 0);
  if (GetCache() != nullptr) GetCache()->SetDataFromDisk(on);
  if (m_pModel) m_pModel->GetDataFromDisk(on);
  return 0;
}

int CMPTPolygonalEngine::RefreshVertexDevice() { return m_pModel ? m_pModel->RefreshVertexDevice(0) : 0; }

int CMPTPolygonalEngine::SetTextureFadeIn(int on) { return m_pModel ? m_pModel->SetTextureFadeIn(on) : 0; }

int CMPTPolygonalEngine::SetVideoObjectList(void* list) {
  if (m_pModel) m_pModel->SetVideoObjectList(list);
  return 0;
}

int CMPTPolygonalEngine::GetVideoIntersect(double* point, void** out) {
  if (!m_pModel) return CMPTEngine::GetVideoIntersect(point, out);
  return m_pModel->GetVideoIntersect(point, out);
}
