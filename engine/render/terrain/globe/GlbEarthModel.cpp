// The earth model's set-up and per-frame build. Box placement, corners and
// the vertex grid are in GlbBoxPlacement.cpp; the queries in
// EarthModelQueries.cpp.
#include "engine/render/terrain/globe/GlbEarthModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/math/Constants.h"
#include "engine/core/math/Saturate.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/blocks/CacheRecords.h"
#include "engine/render/terrain/globe/GlbBlockCache.h"
#include "engine/render/terrain/mesh/GlbConnectTheBox.h"
#include "engine/render/terrain/mesh/GlbDevice.h"
#include "engine/render/terrain/mesh/GlbIndicesGrid.h"
#include "engine/render/terrain/globe/GlbVideoObject.h"
#include "wximpl/sync/LomixList.h"

namespace {

// Below the float limit of about 3.4e38, so the cast to m_FrontClip in CreateModel stays finite.
constexpr double kNoNear = 1e38;
constexpr float kRefreshPeriod = 0.05f;

}  // namespace

CGlbEarthModel::CGlbEarthModel(IGlbBlockCache* cache, CGraphicsManager* manager, int sphere)
    : m_pManager(manager) {
  m_Zoom = 1.0f;
  // Set before Init, because ResetFactors and InitModel both branch on it.
  GlbModelState().sphere = sphere;
  Init(cache);
  GlbModelState().qOffset = 0;
  GlbModelState().fadeIn = 1;
  m_VideoList = nullptr;
  m_Quality = 0;
  // Must follow Init, since it writes to the cache through m_pCache. Passing 0 also turns texture
  // fade-in on.
  GetDataFromDisk(0);
  m_RefreshFrame = 0;
}

// The boxes are reached through the cache records, so they go first, while m_pCache is still set.
// After ReleaseCache the pointer is null, both cache steps are skipped and delete[] gets a null
// pointer, which does nothing.
CGlbEarthModel::~CGlbEarthModel() {
  tGlbModelState& s = GlbModelState();
  DeleteCacheBoxes();
  if (m_pCache) m_pCache->SetRemoveBlockCallBack(nullptr);
  delete[] s.baseBoxes;
  s.baseBoxes = nullptr;
  s.baseX = s.baseY = 0;
  s.cache = nullptr;
  s.hash.Clear();
  for (GlbBox*& head : s.renderList) head = nullptr;
}

void CGlbEarthModel::Init(IGlbBlockCache* cache) {
  tGlbModelState& s = GlbModelState();
  GlbIndicesGrid();
  s.hash.Clear();
  for (GlbBox*& head : s.renderList) head = nullptr;
  m_pCache = cache;
  s.cache = cache;
  // The callback is static and finds the cache through GlbModelState().cache, which is why that
  // field is filled just above.
  cache->SetRemoveBlockCallBack(&CGlbEarthModel::RemoveGlbBox);
  m_Radius = kEarthRadius;
  m_DecodeMode = kGlbDecodeMode;
  const int width = std::max(m_pManager->m_ViewportWidth, 512);
  // The floor of 512 on the width keeps the logarithm at zero or more, and the cast drops the
  // fraction. A 1500-pixel viewport gives log2(2.93) = 1.55, so 1; with a shift of 0 the low level
  // is -1 and the high level 2.
  const int picture = static_cast<int>(std::log2(width / 512.0)) + cache->GetShift();
  m_PictureLevelLow = static_cast<int16_t>(picture - 2);
  m_PictureLevelHigh = static_cast<int16_t>(picture + 1);
  m_Underground = m_pManager->m_UndergroundDepth;
  ResetFactors();
  m_FrontClip = m_BackClip = 0;
  InitModel();
}

// The cache's height offset and the underground surface fix the lowest
// sphere; the factor and offset map cache heights to the model's heights.
void CGlbEarthModel::ResetFactors() {
  tGlbModelState& s = GlbModelState();
  double factor = 1, offset = 0;
  m_pCache->GetHeightFactor(&factor, &offset);
  s.smallRadius = kEarthRadius + offset + m_Underground;
  // On a globe heights become ratios of the earth radius: 0 m maps to 1.0 and h metres to 1 + h /
  // kEarthRadius. A flat map keeps metres.
  m_HeightFactor = s.sphere ? 1.0 / kEarthRadius : 1.0;
  m_HeightOffset = s.sphere ? 1.0 : 0.0;
}

// Needs the cache, the sphere flag and the manager in place. It sizes the grid of base boxes,
// allocates it and ends by publishing the arrays in s.info, so it has to run again whenever the
// cache changes.
void CGlbEarthModel::InitModel() {
  tGlbModelState& s = GlbModelState();
  const int shift = m_pCache->GetShift();
  const double mpp = m_pCache->GetMeterPerPixel() / std::ldexp(1.0, shift);
  if (s.sphere) {
    s.baseX = 2;
    s.baseY = 1;
    // Turns metres per pixel into degrees per pixel, the unit of a globe's map axes.
    s.mpp = mpp / m_pCache->GetMeterPerDegree();
  } else {
    // A reference into the state: GetBaseAndFlip fills block256InMeters through it, and the lambda
    // below copies the value only after that call.
    double& b = s.block256InMeters;
    m_pCache->GetBaseAndFlip(&s.worldBaseX, &s.worldBaseY, &s.flipX, &s.flipY, &b);
    s.mpp = mpp;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    m_pCache->GetGeoExtent(&x1, &y1, &x2, &y2);
    // Widens the extent outward to whole blocks and counts them. With b = 100, f = 1 and an extent
    // of 50 to 250, the edges become 0 and 300, giving 3. A flip of -1 gives edges -300 and 0,
    // again 3. Adding 0.5 before the floor absorbs rounding in the division.
    auto count = [b](double f, double a1, double a2) -> int {
      const double lo = std::min(f * a1, f * a2), hi = std::max(f * a1, f * a2);
      const double n = std::floor((std::ceil(hi / b) * b - std::floor(lo / b) * b) / b + 0.5);
      // A count that twice would not fit the grid's int (a header's absurd
      // extent) makes no grid: nothing of the database is drawable.
      return n > 0 && b > 0 && FitsWhole<int>(2 * n) ? static_cast<int>(n) : 0;
    };
    s.baseX = 2 * count(s.flipX, x1, x2);
    s.baseY = 2 * count(s.flipY, y1, y2);
    m_LeftHanded = s.flipY < 0 ? 1 : 0;
  }
  // The index of the finest level: 10 levels give 9.
  s.maxLevels = m_pCache->GetLevelCount() - 1;
  // On a globe the columns go round: the boxes either side of the date line
  // are neighbours and are stitched like any others.
  s.hash.SetColumnPeriod(0);
  if (s.sphere) {
    // The columns wrap only if a whole number of boxes goes round the globe; a side of 90 degrees
    // would give 4. The 1e-6 tolerance absorbs division rounding, and otherwise the period stays
    // 0.
    const double columns = 360.0 / BoxSide(0);
    const double whole = std::round(columns);
    if (whole >= 1 && std::fabs(columns - whole) < 1e-6) s.hash.SetColumnPeriod(static_cast<int64_t>(whole));
  }
  // The height cache is keyed to buildCounter, which CreateModel advances before it builds, so a
  // key of 0 discards the height kept from an earlier set-up.
  s.hFrame = 0;
  s.optimize = 1;
  delete[] s.baseBoxes;
  // The cast makes the product size_t rather than int. A grid with no columns or rows yields an
  // empty array, and the loops below do nothing.
  s.baseBoxes = new GlbBox[static_cast<size_t>(s.baseX) * s.baseY];
  for (int j = 0; j < s.baseY; ++j) {
    for (int i = 0; i < s.baseX; ++i) {
      GlbBox& b = s.baseBoxes[j * s.baseX + i];
      b.mesh.m_Column = i;
      b.mesh.m_Row = j;
      // Level -1 marks a base box as a mere root: RunOverBlocks passes through it to its sons and
      // never stitches it.
      b.mesh.m_Level = -1;
      b.blockIndex = -1;
      b.visibility = 2;
      b.detail = s.maxLevels;
      b.min = b.max = s.sphere ? 1.0 : 0.0;
      b.minFactor = 1.0;
      b.maxFactor = s.sphere ? 1.0 / std::cos(45 * kDegToRad) : 1.0;
    }
  }
  // Built last because it stores the new baseBoxes pointer. It holds the address of m_VideoList,
  // not its value, so a later SetVideoObjectList is seen without rebuilding it.
  s.info = GlbInfo{s.baseX, s.baseY, s.baseBoxes, s.renderList, 0, reinterpret_cast<void**>(&m_VideoList),
                   s.videoHash};
}

void CGlbEarthModel::ReleaseCache() {
  tGlbModelState& s = GlbModelState();
  // Has to come before m_pCache is cleared, since the boxes can be found only through the cache's
  // records.
  DeleteCacheBoxes();
  if (m_pCache) m_pCache->SetRemoveBlockCallBack(nullptr);
  m_pCache = nullptr;
  s.cache = nullptr;
  s.hash.Clear();
  for (GlbBox*& head : s.renderList) head = nullptr;
  delete[] s.baseBoxes;
  s.baseBoxes = nullptr;
  s.baseX = s.baseY = 0;
  // Replaces the published description so that the drawer finds no base boxes instead of a pointer
  // to the deleted array.
  s.info = GlbInfo{0, 0, nullptr, s.renderList, 0, reinterpret_cast<void**>(&m_VideoList), s.videoHash};
}

GlbInfo* CGlbEarthModel::GetGlbInfo() { return &GlbModelState().info; }

// Only the record index matters. The box stays allocated in its record and is merely marked as
// having no block, which makes RandomRefresh pass over it.
void CGlbEarthModel::RemoveGlbBox(int, int, int, int index) {
  IGlbBlockCache* cache = GlbModelState().cache;
  if (!cache || index < 0) return;
  if (GlbBox* box = static_cast<GlbBox*>(cache->Box(index))) box->blockIndex = -1;
}

void CGlbEarthModel::SetViewport(unsigned short width, unsigned short height) {
  m_Width = width;
  m_Height = height;
  const int larger = std::max(width, height);
  // Grows only past 1400 pixels on the larger side: 2800 gives 2.0, while 1000 gives 1.0. SetZoom
  // is then called again because m_ZoomScale depends on the viewport size.
  GlbModelState().screenFactor = larger > 1400 ? larger / 1400.0 : 1.0;
  SetZoom(m_Zoom);
}

void CGlbEarthModel::SetZoom(float zoom) {
  m_Zoom = zoom;
  m_ZoomScale = static_cast<float>(std::max(m_Width, m_Height)) * zoom;
}

// The distances are kept negated, and they last only until the next CreateModel, which computes
// both afresh.
void CGlbEarthModel::SetFrontBackClip(double nearDistance, double farDistance) {
  m_FrontClip = static_cast<float>(-nearDistance);
  m_BackClip = static_cast<float>(-farDistance);
}

void CGlbEarthModel::GetFrontBackClip(double* nearDistance, double* farDistance) {
  *nearDistance = -static_cast<double>(m_FrontClip);
  *farDistance = -static_cast<double>(m_BackClip);
}

void CGlbEarthModel::GetFrontBackFloat(float* front, float* back) {
  *front = m_FrontClip;
  *back = m_BackClip;
}

void CGlbEarthModel::SetLeftHanded(int leftHanded) {
  // Reduces any non-zero value to 1, so that the comparison with the stored flag is exact.
  leftHanded = leftHanded ? 1 : 0;
  if (leftHanded == m_LeftHanded) return;
  m_LeftHanded = leftHanded;
  if (!GlbModelState().sphere) RefreshVertexDevice(1);
}

void CGlbEarthModel::SetQuality(double quality) {
  quality = std::clamp(quality, 0.0, 100.0);
  if (quality == m_Quality) return;
  m_Quality = quality;
  // Every box is deleted and, if there were some, the model is rebuilt, so an unchanged quality
  // returns early above.
  RefreshVertexDevice(1);
}

// A setter in spite of its name. Turning it on turns texture fade-in off and, through the cache's
// flag, stops RandomRefresh in CreateModel.
int CGlbEarthModel::GetDataFromDisk(int on) {
  SetTextureFadeIn(!on);
  m_RequestMode = kGlbRequestMode;
  m_pCache->SetDataFromDisk(on);
  return 0;
}

int CGlbEarthModel::SetTextureFadeIn(int on) {
  GlbModelState().fadeIn = on;
  return 0;
}

// Deletes every box the cache records hold and clears their box pointers.
void CGlbEarthModel::DeleteCacheBoxes() {
  if (!m_pCache) return;
  const int n = m_pCache->GetRecordCount();
  for (int i = 0; i < n; ++i) {
    // A reference to the record's own pointer, so setting it to null clears the record. Callers
    // must also drop the render lists, the hash and the base boxes' sons wherever these are used
    // again, as they point at the same boxes.
    void*& box = m_pCache->Box(i);
    delete static_cast<GlbBox*>(box);
    box = nullptr;
  }
}

// Without force it acts only when the device reports a change. The order matters: note whether
// boxes exist, delete them, clear everything that points at them, then rebuild.
int CGlbEarthModel::RefreshVertexDevice(int force) {
  tGlbModelState& s = GlbModelState();
  CRectMesh::m_Device = m_pManager->GetGlbVertexDevice();
  if (!force && !(CRectMesh::m_Device && CRectMesh::m_Device->m_Changed)) return 0;
  bool deleted = false;
  const int n = m_pCache->GetRecordCount();
  // Remembered before the deletion: if no record held a box, nothing had been built and there is
  // no last viewpoint worth rebuilding for.
  for (int i = 0; i < n; ++i) deleted |= m_pCache->Box(i) != nullptr;
  DeleteCacheBoxes();
  // The render lists and the index point at the deleted boxes.
  for (int level = 0; level < kGlbLevels; ++level) s.renderList[level] = nullptr;
  s.hash.Clear();
  for (int i = 0; i < s.baseX * s.baseY; ++i)
    for (GlbBox*& son : s.baseBoxes[i].sons) son = nullptr;
  if (deleted) CreateModel(&s.lastPosition);
  return 0;
}

// The steps depend on each other. StartFrame settles smallRadius, SetHorizon computes positionLen,
// and both feed the far distance; last frame's lists are emptied before boxes are linked, and
// stitching waits until all base boxes are built because it looks neighbours up in the hash.
int CGlbEarthModel::CreateModel(_MPTVIEWPOINT* viewpoint) {
  tGlbModelState& s = GlbModelState();
  // Copied because RefreshVertexDevice passes s.lastPosition itself, which StartFrame writes.
  const _MPTVIEWPOINT vp = *viewpoint;
  StartFrame(vp);
  PlaceCamera(vp);
  m_FrontClip = static_cast<float>(-kNoNear);
  s.countImagine = s.countNotImagine = 0;
  s.deltaAge = static_cast<float>(m_pManager->m_FrameTime);
  SetHorizon(vp);
  // The length of the tangent from the camera to the lowest sphere, positive during the build: a
  // camera at 5 and a radius of 3 give 4. The absolute value keeps the root real when the camera
  // is inside that sphere.
  if (s.sphere) m_BackClip = static_cast<float>(std::sqrt(std::fabs(s.positionLen * s.positionLen -
                                                                      s.smallRadius * s.smallRadius)));
  s.frame = 1;
  ++s.buildCounter;
  ClearLastFrame();
  for (int i = 0; i < s.baseX * s.baseY; ++i) {
    GlbBox* base = &s.baseBoxes[i];
    for (int k = 0; k < 4; ++k) BuildGlb(base, k);
    for (int k = 0; k < 4; ++k) BuildGlbHash(base->sons[k], k);
  }
  // Each pass covers the whole model before the next one begins; the skirts are hung after the
  // last pass.
  for (int flags : kGlbConnectPasses)
    for (int i = 0; i < s.baseX * s.baseY; ++i) RunOverBlocks(&s.baseBoxes[i], flags);
  for (GlbBox* list : s.renderList)
    for (GlbBox* box = list; box; box = box->next) box->mesh.HangSkirt();
  if (!m_pCache->GetDataFromDisk()) RandomRefresh();
  SetClipDistances();
  m_pManager->GlbVertexDeviceReset();
  m_RefreshFrame = 0;
  return 0;
}

void CGlbEarthModel::StartFrame(const _MPTVIEWPOINT& vp) {
  tGlbModelState& s = GlbModelState();
  // Checked at the start of the build because smallRadius, used for the horizon and the clip
  // distances, depends on this depth.
  if (m_pManager->m_UndergroundDepth != m_Underground) {
    m_Underground = m_pManager->m_UndergroundDepth;
    ResetFactors();
  }
  CRectMesh::m_Device = m_pManager->GetGlbVertexDevice();
  s.lastPosition = vp;
  if (m_VideoList)
    for (IGlbVideoObject*& v : s.videoHash) v = nullptr;
  m_FrontClip = 0;
  m_BackClip = s.sphere ? 0.0f : static_cast<float>(m_pManager->m_FogEndDistance);
  m_pCache->ResetDecodeTime();
}

void CGlbEarthModel::PlaceCamera(const _MPTVIEWPOINT& vp) {
  m_ViewRotation = CFloatMat();
  m_ViewRotation.Rotz(vp.roll * kDegToRad).Rotx((vp.pitch + 90) * kDegToRad).Rotz(vp.yaw * kDegToRad);
  if (!GlbModelState().sphere) {
    m_Camera[0] = -vp.x;
    m_Camera[1] = -vp.height;
    m_Camera[2] = -FlatZSign() * vp.y;
    return;
  }
  CMat m;
  m.Roty(-(vp.x + 180) * kDegToRad).Rotx(vp.y * kDegToRad);
  const double r = -(kEarthRadius + vp.height);
  for (int i = 0; i < 3; ++i) m_Camera[i] = m.m[3 * i + 2] * r;
  // The two turns that placed the camera, with opposite signs and in reverse order, so the view
  // rotation undoes them.
  m_ViewRotation.Rotx(-vp.y * kDegToRad).Roty((vp.x + 180) * kDegToRad);
}

void CGlbEarthModel::SetHorizon(const _MPTVIEWPOINT& vp) {
  tGlbModelState& s = GlbModelState();
  // The angle from the camera's foot point to its horizon. The cap of 0.997 keeps it at about 4.4
  // degrees or more near the ground. Each level then adds its own span: 90 degrees at level 0, 45
  // at level 1, 22.5 at level 2.
  const double a = std::acos(std::min(kEarthRadius / (kEarthRadius + vp.height), 0.997));
  for (int level = 0; level < kGlbLevels; ++level)
    s.cosTable[level] = std::cos(90.0 / std::ldexp(1.0, level) * kDegToRad + a);
  // Equal to the absolute cosine of the latitude: 60 degrees gives 0.5.
  s.latitudeCos = std::fabs(std::sin((90 - vp.y) * kDegToRad));
  for (int i = 0; i < 3; ++i) s.position[i] = m_pManager->m_CamPos[i];
  s.positionLen = std::sqrt(s.position[0] * s.position[0] + s.position[1] * s.position[1] +
                            s.position[2] * s.position[2]);
}

// Only the levels drawn in the last frame hold entries.
void CGlbEarthModel::ClearLastFrame() {
  tGlbModelState& s = GlbModelState();
  for (int level = 0; level < kGlbLevels; ++level) {
    // The list head tells whether the level has hash entries, so it is cleared only after the hash
    // level.
    if (!s.renderList[level]) continue;
    s.hash.ClearLevel(level);
    s.renderList[level] = nullptr;
  }
}

void CGlbEarthModel::RunOverBlocks(GlbBox* box, int flags) {
  if (!box) return;
  // Descent stops at the first drawn box, so sons kept below it from other frames are not
  // stitched.
  if (box->Level() >= 0 && box->drawMark) {
    GlbConnectTheBox(box, flags, GlbModelState().hash);
    return;
  }
  for (GlbBox* son : box->sons) RunOverBlocks(son, flags);
}

// Once in 0.05 s one random drawn box of the three finest drawn levels whose
// record has colour flags 1 and 2 is marked stale, so that its block is
// decoded again and its box re-examined. The mark says it is a re-check: the
// block brings the view nothing new, and the view's completeness stays.
void CGlbEarthModel::RandomRefresh() {
  tGlbModelState& s = GlbModelState();
  s.totalTimeForLabel += s.deltaAge;
  if (s.totalTimeForLabel <= kRefreshPeriod) return;
  // Reset to zero rather than reduced by the period, so one long frame does not cause a burst of
  // refreshes.
  s.totalTimeForLabel = 0;
  int finest = kGlbLevels - 1;
  while (finest >= 0 && !s.renderList[finest]) --finest;
  // With 7 as the finest drawn level this visits 7, 6 and 5. If nothing is drawn, finest is -1 and
  // the loop does not run.
  for (int level = finest; level >= 0 && level > finest - 3; --level) {
    for (GlbBox* box = s.renderList[level]; box; box = box->next) {
      // Each box with a block has a chance of about 1 in 100, so a short list often passes without
      // a pick and the next try waits for another period.
      if (box->blockIndex < 0 || std::rand() % 100 != 0) continue;
      int32_t& colour = m_pCache->ColourFlags(box->blockIndex);
      if ((colour & 3) != 3) continue;
      // A block already stale for a change keeps that mark alone.
      if (!(colour & kChannelStale)) colour |= kChannelStale | kChannelRecheck;
      return;
    }
  }
}

void CGlbEarthModel::SetClipDistances() {
  tGlbModelState& s = GlbModelState();
  const double horizon = std::sqrt(std::fabs(s.positionLen * s.positionLen - s.smallRadius * s.smallRadius));
  // Brings the near plane a fifth closer, and the globe's far plane is pushed a tenth further out,
  // as a margin round the built boxes.
  m_FrontClip *= 0.8f;
  if (s.sphere) m_BackClip = static_cast<float>(std::max(static_cast<double>(m_BackClip), horizon) * 1.1);
  double ground = 0, height = 0;
  if (s.sphere) {
    // The camera position is in the world's frame; the manager converts
    // points whose depth is negated unless the world is left-handed.
    double p[3] = {s.position[0], s.position[1], s.position[2]};
    if (!m_pManager->m_LeftHanded) p[2] = -p[2];
    m_pManager->MetersToLatLong(p);
    ground = GetHeight(p[0], p[2]);
    height = s.positionLen - kEarthRadius;
  } else {
    ground = GetHeight(s.position[0], FlatZSign() * s.position[2]);
    height = s.position[1];
  }
  const double above = height - ground;
  // Keeps the near plane within half the height above ground. At 100 m above ground a near
  // distance of 80 becomes 50, while one of 30 stays. Where no height is known the built value
  // stands.
  if (ground != kNoHeight && 0.5 * above <= -m_FrontClip) m_FrontClip = static_cast<float>(-0.5 * above);
  // The far distance was positive throughout the build; from here on it follows the negated
  // convention the getters expect.
  m_BackClip = -m_BackClip;
}

void* CGlbEarthModel::SetVideoObjectList(void* list) {
  // Only the pointer is stored; the model does not delete the list.
  m_VideoList = static_cast<CLomixList*>(list);
  return nullptr;
}
