// The questions across kinds: the object under a screen point, the highest
// object under a ground point, the closest loadable still to download, and
// the objects of the tiles out of view longest.
#include <algorithm>
#include <utility>

#include "engine/models/building/BuildObj.h"
#include "engine/models/label/LabelObj.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/LomixObjectsManager.h"

namespace {

// Starting distance in GetClosestObj; the graphics manager's answer counts only when it comes in
// below this.
constexpr double kNoClosest = 1e39;
// The distance reported when nothing is hit, larger than a real view depth so that the first hit
// can replace it.
constexpr double kNoHit = 1e300;
// A caller passes exactly this in *distance to switch off the terrain test in
// GetObjectAtScreenCoord.
constexpr double kNoOcclusionTest = -1.0;
constexpr double kTerrainMargin = 1.02;  // the terrain must be this much nearer to hide a hit
constexpr int kFlagNoOcclusion = 0x4;
// Used by GetObjectsInTile when the caller's count lies outside 1 to kMaxTileLimit.
constexpr int kDefaultTileLimit = 20;
constexpr int kMaxTileLimit = 100;

// A hit replaces the best when there is none yet or it is near enough.
bool Wins(void* found, double d, const void* best, double bestDistance, bool orEqual) {
  // With nothing found the distance is not looked at, as it may be left over from the previous
  // query.
  if (!found) return false;
  // The first hit is taken whatever its distance. With orEqual, a later query also takes over at
  // exactly the same distance.
  return !best || d < bestDistance || (orEqual && d == bestDistance);
}

// The view depth of the terrain point under the cursor.
double TerrainDepth(CGraphicsManager* gm, const double* point) {
  // Works on a copy, because the conversion to metres writes in place and the caller still needs
  // its point.
  double p[3] = {point[0], point[1], point[2]};
  if (gm->IsGlobe()) gm->LatLongToMeters(p);
  // The offset goes off before the sign flip: height 5 with offset 2 gives 3, then -3. Flipping
  // first would give -7.
  p[2] -= gm->m_WorldOffsetZ;
  if (!gm->m_LeftHanded) p[2] = -p[2];
  double sx = 0, sy = 0, depth = 0, scale = 0;
  gm->TransformVertex(p[0], p[1], p[2], &sx, &sy, &depth, &scale);
  return depth;
}

}  // namespace

// Passes the best distance so far to each manager in turn and takes its object only if the
// distance became strictly smaller, so on a tie the earlier answer stays.
CLomixLoadable* CLomixObjectsManager::GetClosestObj(double* distance) {
  double d = kNoClosest;
  CLomixLoadable* best = nullptr;
  if (g_pGraphicsManager) {
    void* found = g_pGraphicsManager->GetClosestObj(&d);
    if (found && d < kNoClosest) best = static_cast<CLomixLoadable*>(found);
  }
  for (tVisualType type = 1; type < kVisualSlots; ++type) {
    if (!m_pObjects[type]) continue;
    // Kept because the call below overwrites d.
    const double before = d;
    CLomixLoadable* found = m_pObjects[type]->GetClosestObj(&d);
    if (found && d < before) best = found;
  }
  if (distance) *distance = d;
  return best;
}

// Lets each manager in turn improve the same height and hit object. The result is 0 whether or not
// something was hit; a caller tells by *object, which is null, and *kind, which is 0, when nothing
// was.
int CLomixObjectsManager::GetHeight(double x, double cameraHeight, double y, double terrainHeight, int flags,
                                    double* height, int* kind, void** object) {
  void* hit = nullptr;
  int k = 0;
  auto ask = [&](int kindIfHit, auto&& query) {
    // The kind follows the object pointer: it changes only when the query put a different object
    // into hit.
    void* before = hit;
    query();
    if (hit != before) k = kindIfHit;
  };
  const unsigned long f = static_cast<unsigned long>(flags);
  for (auto [type, kindIfHit] : {std::pair{kVisualPrimitives, kPickPrimitives},
                                 std::pair{kVisualBuildingMeshes, kPickBuildings},
                                 std::pair{kVisualMeshes, kPickModels}}) {
    if (PrimObj* prims = Prims(type, 0))
      ask(kindIfHit, [&] { prims->GetHeight(x, cameraHeight, y, terrainHeight, f, height, &hit); });
  }
  if (BuildObj* buildings = Buildings(kVisualBuildings, 0))
    ask(kPickBuildings, [&] { buildings->GetHeight(x, y, terrainHeight, height, &hit); });
  if (g_pGraphicsManager)
    ask(kPickModels, [&] { g_pGraphicsManager->GetHeight(x, cameraHeight, y, terrainHeight, flags, height, &hit); });
  if (kind) *kind = k;
  if (object) *object = hit;
  return 0;
}

// Appends one tile's objects to m_pResult, kind by kind. The caller must have made m_pResult and
// checked that there is a graphics manager, since neither is tested here.
void CLomixObjectsManager::CollectTile(tTile* tile, void* filter, int flags, int* limit) {
  struct tRow {
    int bit;
    tVisualType type;
  };
  // The row order decides which kinds get in before the limit is reached. Primitives and buildings
  // have two rows each, as their objects are spread over two visual types.
  static constexpr tRow kRows[] = {{kPickLabels, kVisualLabels},
                                   {kPickPrimitives, kVisualPrimitives},
                                   {kPickBuildings, kVisualBuildingMeshes},
                                   {kPickModels, kVisualMeshes},
                                   {kPickBuildings, kVisualBuildings},
                                   {kPickPrimitives, kVisualPaintedPrimitives}};
  tWorldObjectArray* out = m_pResult.get();
  for (const tRow& row : kRows) {
    PrimObj* manager = (flags & row.bit) ? Prims(row.type, 0) : nullptr;
    if (manager) manager->GetObjectsInTile(tile, filter, flags, limit, out);
  }
  // Past this test there is room for at least one more object, so the number asked for below is
  // positive.
  if (!(flags & kPickModels) || out->GetCount() >= *limit) return;
  // The graphics manager's own objects of the tile.
  int found = 0;
  // With a limit of 20 and 15 objects gathered, it is asked for 5 at most.
  g_pGraphicsManager->GetObjectsInTile(tile, flags, *limit - out->GetCount(), &found);
  CWorldObject** own = static_cast<CWorldObject**>(g_pGraphicsManager->GetTilesArray());
  for (int i = 0; own && i < found && out->GetCount() < *limit; ++i) out->Add(own[i]);
}

// On entry *count is the limit, on return the number found. The objects' array belongs to
// m_pResult, so *objects lasts only until the next call replaces it. The tile argument is ignored;
// the walk starts at the graphics manager's free head tile.
int CLomixObjectsManager::GetObjectsInTile(tTile*, void* filter, int flags, CWorldObject*** objects, int* count) {
  // A count of 50 is kept; 0 or 101 becomes 20.
  int limit = *count >= 1 && *count <= kMaxTileLimit ? *count : kDefaultTileLimit;
  m_pResult = std::make_unique<tWorldObjectArray>();
  // Set before the early return, so that the caller never keeps a pointer into the previous
  // result.
  if (objects) *objects = m_pResult->GetData();
  *count = 0;
  CGraphicsManager* gm = g_pGraphicsManager;
  tTile* tile = gm ? gm->GetFreeHeadTile() : nullptr;
  if (!tile || gm->IsTileVisible(tile)) return 0;
  // Stops at the first visible tile, even if tiles out of view follow it in the list.
  while (tile && !gm->IsTileVisible(tile)) {
    CollectTile(tile, filter, flags, &limit);
    if (m_pResult->GetCount() >= limit) break;
    tile = tile->next;
  }
  // Taken again after the last Add, so that it does not matter whether the array moved while
  // growing.
  if (objects) *objects = m_pResult->GetData();
  *count = std::min(m_pResult->GetCount(), limit);
  // 1 means that tiles out of view were searched, even if they held no matching object.
  return 1;
}

// Steps 2 to 5: models and meshes, labels, 3D primitives, building meshes
// and buildings, each against the best so far.
void CLomixObjectsManager::Pick(int x, int y, int mask, int flag, stVertex* vertex, double* best, int* kind,
                                void** object) {
  double d = 0;
  // Replaces object, distance and kind together, so that the three always describe the same hit.
  auto offer = [&](void* found, int k, bool orEqual) {
    if (!Wins(found, d, *object, *best, orEqual)) return;
    *object = found;
    *best = d;
    *kind = k;
  };
  // The graphics manager's model comes first and so is taken without a comparison.
  if (mask & kPickModels) {
    tPickResult model = {nullptr, 0};
    if (g_pGraphicsManager->PickObjects(x, y, &model, flag) && model.object) {
      *object = model.object;
      *best = model.distance;
      *kind = kPickModels;
    }
    if (PrimObj* meshes = Prims(kVisualMeshes, 0)) {
      CPrimitive* p = meshes->PointOnPrimitive2(x, y, &d, flag, mask, vertex);
      // A mesh at the same distance as that model replaces it, and the primitive's own kind
      // decides which of two kinds is reported.
      offer(p, p && p->m_nKind == kPrimModelMesh ? kPickModelMesh : kPickModels, true);
    }
  }
  LabelObj* labels = (mask & kPickLabels) ? Labels(0) : nullptr;
  // A label must be strictly nearer: at 50 it does not replace a model at 50, while a primitive at
  // 50 would replace the label.
  if (labels) offer(labels->PointOnLabel(x, y, &d, flag), kPickLabels, false);
  PrimObj* prims = (mask & kPickPrimitives) ? Prims(kVisualPrimitives, 0) : nullptr;
  if (prims) offer(prims->PointOnPrimitive(x, y, &d, flag, vertex), kPickPrimitives, true);
  if (mask & kPickBuildings) {
    if (PrimObj* meshes = Prims(kVisualBuildingMeshes, 0))
      offer(meshes->PointOnPrimitive(x, y, &d, flag, vertex), kPickBuildings, true);
    if (BuildObj* buildings = Buildings(kVisualBuildings, 0))
      offer(buildings->PointOnBuilding(x, y, &d, flag), kPickBuildings, true);
  }
}

// *kindMask and *distance are inputs first and results afterwards, so a caller must set both again
// before each call. They and object must not be null; point may be.
int CLomixObjectsManager::GetObjectAtScreenCoord(int x, int y, double* point, int* kindMask, void** object,
                                                 double* distance, int flags) {
  CGraphicsManager* gm = g_pGraphicsManager;
  int mask = *kindMask;
  // A mask of 0, or of the vertex bit alone, asks for the four kinds; the vertex bit stays set.
  if ((mask & ~kPickWantVertex) == 0) mask |= kPickModels | kPickLabels | kPickPrimitives | kPickBuildings;
  // z carries the request: -1 asks for the vertex, 0 does not. Either value still there after the
  // pick means that no vertex was written.
  stVertex vertex = {0, 0, (mask & kPickWantVertex) ? -1.0f : 0.0f};
  double best = kNoHit;
  int kind = 0;
  void* found = nullptr;
  if (gm) Pick(x, y, mask, flags & 1, &vertex, &best, &kind, &found);
  // *distance is read here, before the result overwrites it. Requiring a hit also ensures that gm
  // is not null below, since only Pick sets one.
  const bool occlusion = *distance != kNoOcclusionTest && !(flags & kFlagNoOcclusion) && found;
  // Terrain at depth 100 counts as 102: a hit at 101 stays, one at 103 is hidden.
  if (occlusion && point && TerrainDepth(gm, point) * kTerrainMargin < best) {
    // The terrain hides it: no hit at all. Its kind and distance are not
    // reported either, or a hidden primitive's vertex would be written over
    // the caller's terrain point below.
    found = nullptr;
    best = kNoHit;
    kind = 0;
  }
  *kindMask = kind;
  *distance = best;
  *object = found;
  if (kind == kPickPrimitives && vertex.z != -1.0f && vertex.z != 0.0f && point) {
    point[0] = vertex.x;
    point[1] = vertex.y;
    // The third value is the hit's view distance, not the vertex's z, which served as the request
    // mark.
    point[2] = best;
  }
  return 0;
}
