// Picking: the terrain ray first, then the objects drawn in 3D, then the
// objects draped on the terrain; a 3D hit moves the point onto the object.
#include "engine/api/picking/LomixPicking.h"

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/startup/LomixRenderSize.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/globe/GlbEarthModel.h"
#include "engine/scene/LomixObjectsManager.h"

namespace {

constexpr int kOutsideView = -32;
// The sky point is keyed on the earth model's answer for a ray that meets no
// terrain (-20, which the terrain engine passes on): keyed on -32, a sky
// pixel would keep the point at zero instead of far along the view.
constexpr int kTerrainMissed = kGlbNoHit;
constexpr int kPolygonalEngine = 2;
// The objects manager's starting distance: -1 skips its test against the
// terrain point (there is none under a sky pixel).
constexpr double kNoTerrainTest = -1.0;

// The point where the view ray through (px, py) is `depth` deep, in the
// database's coordinates: the inverse of the camera's projection, then of
// the objects manager's database-to-world mapping (the third axis turned
// unless the database is left-handed, the world offset, metres on a globe).
// The ray inverts the camera transform the frame was drawn with (in general,
// so a latitude stretch of its columns, when one is applied, is undone with
// it): no separate stretch factors are applied here, which would move the
// point off what the frame shows.
void PointOnRay(const CGraphicsManager& gm, double px, double py, double depth, double* point) {
  double ray[3];
  gm.PixelRay(px, py, ray);
  for (int k = 0; k < 3; ++k) point[k] = gm.m_CamPos[k] + ray[k] * depth;
  if (!gm.m_LeftHanded) point[2] = -point[2];
  point[2] += gm.m_WorldOffsetZ;
  if (gm.IsGlobe()) {
    gm.MetersToLatLong(point);
    if (point[0] < -180) point[0] += 360;
  }
}

// The terrain under the pixel, or the sky: false when the ray met no
// terrain. Engine type 2 asks the terrain engine; type 1 the graphics
// manager (*failure: its code, to be returned).
bool TerrainRay(CGraphicsManager& gm, int x, int y, const _MPTGEOCOORD& geo, double* point, int* failure) {
  *failure = 0;
  if (g_iEngineType != kPolygonalEngine) {
    int sky = 0;
    *failure = gm.ScreenTo3DFirst(x, y, point, &geo, nullptr, &sky);
    return !sky;
  }
  double pixel[2] = {double(x), double(y)};
  const int rc = MPTScreenToWorld(pixel, point);
  if (rc == 0) {
    void* video = nullptr;
    MPTGetVideoIntersect(point, &video);  // the video objects learn of the hit; nothing comes back
    return true;
  }
  if (rc == kTerrainMissed) {
    // Far along the view: the view direction in the world's axes, the third
    // turned back into the database's unless it is left-handed. A manager
    // that keeps no view vector of its own gives the camera's forward axis,
    // which is what the OpenGL world's view vector is.
    const double* forward = gm.MoveTransVZ();
    if (forward == nullptr) forward = gm.m_Rot[2];
    point[0] = forward[0] * kPickSkyDistance;
    point[1] = forward[1] * kPickSkyDistance;
    point[2] = forward[2] * (g_bLeftCoords ? kPickSkyDistance : -kPickSkyDistance);
  }
  return false;
}

}  // namespace

int LomixScreenToWorld(int x, int y, _LomixVec* point, int* type, void** object, unsigned long flags) {
  if (g_cLomixRenderSize.CheckResize()) {
    if (point) *point = _LomixVec{0, 0, 0};
    if (object) *object = nullptr;
    return 0;
  }
  CGraphicsManager* gm = g_pGraphicsManager;
  if (!gm) return LOMIX_WORLD_NOT_INITIALIZED;
  if (x < 0 || y < 0 || x >= gm->m_ViewportWidth || y >= gm->m_ViewportHeight) return kOutsideView;
  _LomixVec local{0, 0, 0};
  if (!point) point = &local;
  void* ignored = nullptr;
  if (!object) object = &ignored;
  bool wantPoint = false;
  if (type) {
    wantPoint = (*type & kPickPointOnObject) != 0;
    *type &= ~kPickPointOnObject;
  }
  *object = nullptr;

  _MPTGEOCOORD geo{};
  MPTGetGeoCoords(&geo);
  double* p = &point->x;
  int failure = 0;
  const bool terrain = TerrainRay(*gm, x, y, geo, p, &failure);
  if (failure) return failure;
  const bool sky = !terrain;
  // On a globe the point takes the terrain's height at its place; a sky
  // point is a far point along the view in metres, not a place.
  if (gm->IsGlobe() && terrain) {
    _MPTVIEWPOINT at{point->x, point->y, point->z, 0, 0, 0};
    double height = 0;
    if (LomixMPTGetHeight(&at, &height, 0, 0, nullptr, 0, nullptr, nullptr) == 0) point->y = height;
  }
  if (type && (*type == 0 || *type == kPickSky)) {
    *type = sky ? kPickSky : 0;
    return 0;
  }
  const int mask = (type ? *type : 0) | (wantPoint ? kPickPointOnObject : 0);

  // Objects drawn in 3D (a null type asks for no kinds: not looked for).
  CLomixObjectsManager* objects = LomixObjects();
  const double terrainPoint[3] = {point->x, point->y, point->z};
  double distance = 0;
  void* hit3D = nullptr;
  const auto pick3D = [&](double start) {
    int kinds = mask;
    void* found = nullptr;
    distance = start;
    const int rc = objects->GetObjectAtScreenCoord(x, y, p, &kinds, &found, &distance, int(flags));
    if (rc == 0 && found) {
      hit3D = *object = found;
      *type = kinds;
    }
    return rc;
  };
  if (type && objects) {
    if (const int rc = pick3D(sky ? kNoTerrainTest : 0.0)) return rc;
  }

  // Objects draped on the terrain.
  CExtraDataManager* draped = LomixExtraData();
  if (!(flags & kPickSkipDraped) && draped) {
    int kinds = mask;
    void* found = nullptr;
    double depth = 0;
    const int rc = draped->GetObjectAtScreenCoord(x, y, p, type ? &kinds : nullptr, &found, &depth);
    if (rc) return rc;
    if (found && !hit3D) {
      const bool hole = kinds == kPickPrimitives && static_cast<CPrimitive*>(found)->m_nKind == kPrimTerrainHole;
      if (hole && type && objects) {
        // A hole in the terrain: what lies below it is seen through it.
        *object = nullptr;
        if (const int rc3D = pick3D(kNoTerrainTest)) return rc3D;
      } else {
        *object = found;
        if (type) *type = kinds;
      }
    }
  }

  if (!*object) {
    if (type) *type = sky ? kPickSky : 0;
    return 0;
  }
  if (hit3D && *object == hit3D) {
    if (wantPoint) *type |= kPickPointOnObject;
    // The objects manager answers a hit on an object's edge by writing the
    // edge's screen point (and its depth) over the terrain point; the ray
    // then goes through that screen point. Keyed on any change, not on a
    // third coordinate of -1: that is where the depth goes, so -1 would never
    // match and the edge's point would be lost.
    double px = x, py = y;
    if (p[0] != terrainPoint[0] || p[1] != terrainPoint[1] || p[2] != terrainPoint[2]) {
      px = int(p[0]);
      py = int(p[1]);
    }
    PointOnRay(*gm, px, py, distance, p);
  }
  return 0;
}

int LomixGetObjectAtScreenCoord(int x, int y, int* type, void** object) {
  _LomixVec point{0, 0, 0};
  return LomixScreenToWorld(x, y, &point, type, object, 0);
}

int LomixScreenTo3DFirst(int x, int y, _LomixVec* point, void** object) {
  int mask = object ? kPickModels : 0;
  return LomixScreenToWorld(x, y, point, &mask, object, 0);
}

int LomixScreenTo3DNext(void** object) {
  if (!g_pGraphicsManager) return LOMIX_WORLD_NOT_INITIALIZED;
  return g_pGraphicsManager->ScreenTo3DNext(object);
}
