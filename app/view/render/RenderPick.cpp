// CRender's ground heights, picking and the extent test.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/services/AppServices.h"
#include "app/objects/store/Army2.h"
#include "app/view/render/Render.h"
#include "wximpl/base/Win32Types.h"

namespace {

// Answers two questions about the terrain: how high the ground is at a world position, and what
// lies under a window pixel. Screen2World does the picking, and when the engine reports no object
// it asks GetGroundHeight for the height at the point found. Screen2Terrain and ScreenToMoveable
// pass on part of its answer. World positions are x and y on the ground plus a height, while the
// engine's points hold the height in their second field and the world y in the third.
constexpr int kEngineOk = 0;
// The height query of GetAccurateGroundHeight.
constexpr int kAccurateMode = 2;
// The engine's marker, in place of its cell-size output, that asks for the
// height of the terrain as drawn (never written through).
double* const kDrawnTerrain = reinterpret_cast<double*>(std::uintptr_t{1});

}  // namespace

// The corners may be stored in either order: with y1 = 50 and y2 = 10, a y of 30 lies inside. The
// edges belong to the extent.
bool CRender::InsideExtent(double x, double y) const {
  // Written so that a coordinate that is not a number lies outside.
  return x >= std::min(m_Extent.x1, m_Extent.x2) && x <= std::max(m_Extent.x1, m_Extent.x2) &&
         y >= std::min(m_Extent.y1, m_Extent.y2) && y <= std::max(m_Extent.y1, m_Extent.y2);
}

int CRender::CheckLocation(double x, double y) const {
  // Every comparison with NaN is false, so without this test it would slip through the range
  // checks below and be accepted.
  if (!std::isfinite(x) || !std::isfinite(y)) return 0;
  if (m_bGlobe) return y >= -90 && y <= 90 ? 1 : 0;
  // Truncated towards zero as a double: a coordinate beyond an int's range
  // stays a coordinate.
  x = std::trunc(x);
  y = std::trunc(y);
  // A direction of 1 means the axis grows from the first bound to the second, and -1 that it
  // falls, which swaps the comparisons; with another value the axis is not checked. With bounds 0
  // and 100, 100.9 was cut to 100 and passes, while 101 fails.
  if (m_nXDirection == 1 && (x < m_dX1 || x > m_dX2)) return 0;
  if (m_nXDirection == -1 && (x > m_dX1 || x < m_dX2)) return 0;
  if (m_nYDirection == 1 && (y < m_dY1 || y > m_dY2)) return 0;
  if (m_nYDirection == -1 && (y > m_dY1 || y < m_dY2)) return 0;
  return 1;
}

double CRender::GetGroundHeight(double x, double y, double resolution, int mode, double fallback, int objectKinds,
                                void** object, int drawn) {
  if (object && objectKinds == 0) *object = nullptr;
  if (m_HeightSeam) {
    double height = 0;
    return m_HeightSeam(x, y, drawn ? kHeightMesh : kHeightData, &height) ? height : fallback;
  }
  if (!m_pGeneral) return fallback;
  // Outside the open terrain there is no ground: the bridge would answer a
  // height of 0 as if there were.
  if (OvSafeIsTerrainLoaded() && !InsideExtent(x, y)) return fallback;
  _MPTVIEWPOINT at{x, 0, y, 0, 0, 0};
  double height = 0;
  double* selector = drawn ? kDrawnTerrain : nullptr;
  // If the requested mode fails, one other is tried: mode 0 falls back to 1, and a nonzero mode
  // falls back to 0.
  for (int attempt : {mode, mode == 0 ? 1 : 0}) {
    if (m_pGeneral->GetTerrainHeight(&at, &height, attempt, resolution, selector, objectKinds, object) == kEngineOk)
      return height;
  }
  return fallback;
}

// Unlike GetGroundHeight, this makes a single attempt and tests no extent. A failure returns 0,
// which a caller cannot tell from ground at height 0.
double CRender::GetAccurateGroundHeight(double x, double y, double, double resolution, int objectKinds,
                                        void** object) {
  if (object && objectKinds == 0) *object = nullptr;
  if (!m_pGeneral) return 0;
  _MPTVIEWPOINT at{x, 0, y, 0, 0, 0};
  double height = 0;
  return m_pGeneral->GetTerrainHeight(&at, &height, kAccurateMode, resolution, nullptr, objectKinds, object) ==
                 kEngineOk
             ? height
             : 0;
}

int CRender::Screen2World(int x, int y, double* worldX, double* worldY, double* height, int* type,
                          unsigned& objectId, void** engineObject) {
  RECT client{};
  if (!ViewServices().GetClientRect(&client)) return 0;
  if (x < 0 || y < 0 || x >= client.right - client.left || y >= client.bottom - client.top) return 0;
  if (m_PickSeam) {
    double point[3] = {0, 0, 0};
    unsigned id = CArmy2::kNoObject;
    // The type works both ways: the caller's value goes into the pick, and the kind found comes
    // back.
    int kind = type ? *type : 0;
    if (!m_PickSeam(x, y, &kind, point, &id)) return 0;
    if (type) *type = kind;
    objectId = id;
    if (engineObject) *engineObject = nullptr;
    if (worldX) *worldX = point[0];
    if (height) *height = point[1];
    if (worldY) *worldY = point[2];
    return 1;
  }
  if (!m_pGeneral) return 0;
  objectId = CArmy2::kNoObject;
  _LomixVec point{};
  int kind = type ? *type : 0;
  void* hit = nullptr;
  if (m_pGeneral->ScreenToWorld(x, y, &point, &kind, &hit) != kEngineOk) return 0;
  if (type) *type = kind;
  if (hit) {
    if (m_pArmy) objectId = m_pArmy->FindObject(hit, 0);
    if (engineObject) *engineObject = hit;
  } else {
    if (engineObject) *engineObject = nullptr;
    // No object was hit, so the ground height replaces the engine's own, which stays as the
    // fallback if the query fails.
    point.y = GetGroundHeight(point.x, point.z, 0, 0, point.y, 0, nullptr, 0);
  }
  if (worldX) *worldX = point.x;
  if (worldY) *worldY = point.z;
  if (height) *height = point.y;
  return 1;
}

int CRender::Screen2Terrain(int x, int y, double* worldX, double* worldY, double* height) {
  int type = 0;
  unsigned id = CArmy2::kNoObject;
  return Screen2World(x, y, worldX, worldY, height, &type, id, nullptr);
}

unsigned CRender::ScreenToMoveable(int x, int y, int type, void** engineObject) {
  double wx = 0, wy = 0, h = 0;
  unsigned id = CArmy2::kNoObject;
  if (!Screen2World(x, y, &wx, &wy, &h, &type, id, engineObject)) return CArmy2::kNoObject;
  return id;
}
