#include "engine/api/primitives/LomixPrimitiveSetters.h"

#include <initializer_list>
#include <numbers>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/api/primitives/LomixPrimitiveHandle.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Saturate.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "engine/render/visual/UvisObj.h"

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Which terrain redraws a setter asks for around its operation.
enum class tRedraw { kNone, kAfter, kBeforeAndAfter };

bool TerrainDrawn(const CPrimitive* p) { return p->m_nDrawingMode != kDrawIn3D; }

// The setter pattern: the handle checked, the area redrawn before the change
// when the change moves what the primitive covers, the operation, and the
// area redrawn after it. The drawing mode is read again after the operation,
// which may have changed it.
template <typename Operation>
int Set(void* handle, tRedraw redraw, Operation&& operation) {
  CPrimitive* p = LomixPrimitiveFromHandle(handle);
  if (p == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (redraw == tRedraw::kBeforeAndAfter && TerrainDrawn(p)) p->ClipRefresh(kRefreshBeforeChange);
  operation(p);
  if (redraw != tRedraw::kNone && TerrainDrawn(p)) p->ClipRefresh(kRefreshAfterChange);
  return 0;
}

// The same for a setter of numbers: NaN and infinities are refused with
// LOMIX_OUT_OF_RANGE, not answered 0, and the primitive is left as it was:
// such a value would reach the drawing and the area redrawn.
template <typename Operation>
int Set(void* handle, tRedraw redraw, std::initializer_list<double> numbers, Operation&& operation) {
  if (LomixPrimitiveFromHandle(handle) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite(numbers)) return LOMIX_OUT_OF_RANGE;
  return Set(handle, redraw, operation);
}

// The setter pattern for an operation that moves, turns or scales the
// primitive: the texture's mapping from terrain pixels to texels is computed
// for the outline where it now lies (a draped texture set before the pivot
// would otherwise stay where the outline was).
template <typename Operation>
int Place(void* handle, std::initializer_list<double> numbers, Operation&& operation) {
  return Set(handle, tRedraw::kBeforeAndAfter, numbers, [&](CPrimitive* p) {
    operation(p);
    p->CalcAllWeNeedForDualTexture();
  });
}

// A negative distance is no limit.
double Distance(double d) { return d < 0 ? -1.0 : d; }

}  // namespace

int LomixPrimitiveSetFillColor(void* handle, double red, double green, double blue, double opacity) {
  return Set(handle, tRedraw::kAfter, [&](CPrimitive* p) { p->SetFillColor(red, green, blue, opacity); });
}

int LomixPrimitiveSetOutlineColor(void* handle, double red, double green, double blue, double opacity) {
  return Set(handle, tRedraw::kAfter, [&](CPrimitive* p) { p->SetOutlineColor(red, green, blue, opacity); });
}

int LomixPrimitiveSetLineBackColor(void* handle, double red, double green, double blue, double opacity) {
  return Set(handle, tRedraw::kAfter, [&](CPrimitive* p) { p->SetLineBackColor(red, green, blue, opacity); });
}

int LomixPrimitiveSetFillMode(void* handle, int mode) {
  return Set(handle, tRedraw::kAfter, [&](CPrimitive* p) { p->SetFillMode(mode); });
}

int LomixPrimitiveSetPivotMode(void* handle, int mode) {
  // The terrain area stays; the texture's mapping follows the new mode.
  return Set(handle, tRedraw::kAfter, [&](CPrimitive* p) {
    p->SetPivotMode(mode);
    p->CalcAllWeNeedForDualTexture();
  });
}

int LomixPrimitiveSetLinePattern(void* handle, unsigned int pattern) {
  return Set(handle, tRedraw::kAfter, [&](CPrimitive* p) { p->SetLinePattern(pattern); });
}

int LomixPrimitiveSetOrder(void* handle, double order) {
  return Set(handle, tRedraw::kAfter, {order}, [&](CPrimitive* p) { p->m_fOrder = static_cast<float>(order); });
}

int LomixPrimitiveSetPivot(void* handle, double x, double height, double y) {
  return Place(handle, {x, height, y}, [&](CPrimitive* p) { p->SetPivot(x, height, y); });
}

int LomixPrimitiveSetPosition(void* handle, double x, double height, double y) {
  return Place(handle, {x, height, y}, [&](CPrimitive* p) { p->SetPosition(x, height, y); });
}

int LomixPrimitiveMovePosition(void* handle, double dx, double dheight, double dy) {
  return Place(handle, {dx, dheight, dy}, [&](CPrimitive* p) { p->MovePosition(dx, dheight, dy); });
}

int LomixPrimitiveScale(void* handle, double sx, double sheight, double sy) {
  return Place(handle, {sx, sheight, sy}, [&](CPrimitive* p) { p->Scale(sx, sheight, sy); });
}

int LomixPrimitiveRotateMat(void* handle, double* matrix) {
  // No matrix to read: refused with LOMIX_OBJECT_IS_NULL rather than followed.
  if (matrix == nullptr) return handle == nullptr ? LOMIX_INSTANCE_IS_NULL : LOMIX_OBJECT_IS_NULL;
  if (handle != nullptr && !AllFinite(matrix, 9)) return LOMIX_OUT_OF_RANGE;
  double m[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = matrix[3 * r + c];
  return Place(handle, {}, [&](CPrimitive* p) { p->RotateMat(m); });
}

int LomixPrimitiveSetOrientation(void* handle, double pitch, double yaw, double roll) {
  return Place(handle, {pitch, yaw, roll}, [&](CPrimitive* p) {
    p->SetOrientation(pitch * kRadiansPerDegree, yaw * kRadiansPerDegree, roll * kRadiansPerDegree);
  });
}

int LomixPrimitiveRotate(void* handle, double pitch, double yaw, double roll) {
  return Place(handle, {pitch, yaw, roll}, [&](CPrimitive* p) {
    p->Rotate(pitch * kRadiansPerDegree, yaw * kRadiansPerDegree, roll * kRadiansPerDegree);
  });
}

int LomixPrimitiveRotateAngle(void* handle, double pitch, double yaw, double roll) {
  return Place(handle, {pitch, yaw, roll}, [&](CPrimitive* p) { p->RotateAngle(-pitch, yaw, roll); });
}

int LomixPrimitiveSetLineWidth(void* handle, double width) {
  return Set(handle, tRedraw::kBeforeAndAfter, {width}, [&](CPrimitive* p) { p->SetLineWidth(width); });
}

int LomixPrimitiveSetMinMaxVisibilityDistance(void* handle, double minimum, double maximum) {
  return Set(handle, tRedraw::kNone, {minimum, maximum}, [&](CPrimitive* p) { p->SetFade(Distance(minimum), Distance(maximum)); });
}

int LomixPrimitiveSetTexture(void* handle, LomixFaceMaterial* material) {
  return Set(handle, tRedraw::kNone, [&](CPrimitive* p) { p->SetTexture(material); });
}

int LomixPrimitiveSetTextureGeoInfo(void* handle, double left, double top, double right, double bottom) {
  return Set(handle, tRedraw::kAfter, {left, top, right, bottom}, [&](CPrimitive* p) { p->SetTextureGeoInfo(left, top, right, bottom); });
}

int LomixPrimitiveSetGeoTextureScaleAndOffset(void* handle, double scale, double offset) {
  return Set(handle, tRedraw::kNone, {scale, offset}, [&](CPrimitive* p) { p->SetGeoTextureScaleAndOffset(scale, offset); });
}

int LomixPrimitiveSetTextureImageKeyColor(void* handle, int flag, unsigned int colour) {
  return Set(handle, tRedraw::kNone, [&](CPrimitive* p) { p->SetTextureImageKeyColor(flag, colour); });
}

int LomixPrimitiveSetTextureElevationNullValue(void* handle, int flag, float value) {
  return Set(handle, tRedraw::kNone, [&](CPrimitive* p) { p->SetTextureElevationNullValue(flag, value); });
}

int LomixPrimitiveSetVisible(void* handle, int visible) {
  CPrimitive* p = LomixPrimitiveFromHandle(handle);
  if (p == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (visible == p->m_bShow) return 0;
  p->Show(visible);
  if (TerrainDrawn(p)) p->ClipRefresh(visible ? kRefreshAfterChange : kRefreshBeforeChange);
  if (p->m_nDrawingMode == kDrawBuildingPainted) g_Refresh2 = 1;
  return 0;
}

int LomixPrimitiveGetVisible(void* handle, int* visible) {
  CPrimitive* p = LomixPrimitiveFromHandle(handle);
  if (p == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (visible != nullptr) *visible = p->GetVisible();
  return 0;
}

int LomixPrimitiveRemoveDuplicateEdges(void* handle, int* count) {
  CPrimitive* p = LomixPrimitiveFromHandle(handle);
  if (p == nullptr) return LOMIX_INSTANCE_IS_NULL;
  const int removed = p->RemoveDuplicateEdges();
  if (count != nullptr) *count = removed;
  return 0;
}

// The calls below are documented as taking a valid handle; a null one is
// answered with LOMIX_INSTANCE_IS_NULL rather than followed.
int LomixPrimitiveSendToBack(void* handle, int /*unused*/) {
  CPrimitive* p = LomixPrimitiveFromHandle(handle);
  if (p == nullptr) return LOMIX_INSTANCE_IS_NULL;
  UvisObj* manager = p->GetObjManager();
  return manager != nullptr ? manager->SendToBack(handle, 0) : 0;
}

int LomixPrimitiveSetUserData(void* handle, void* data) {
  CPrimitive* p = LomixPrimitiveFromHandle(handle);
  if (p == nullptr) return LOMIX_INSTANCE_IS_NULL;
  p->SetUserData(data);
  return 0;
}

int LomixPrimitiveGetUserData(void* handle, void** data) {
  CPrimitive* p = LomixPrimitiveFromHandle(handle);
  if (p == nullptr) return LOMIX_INSTANCE_IS_NULL;
  p->GetUserData(data);
  return 0;
}

int LomixPrimitiveAttachLabel(void* handle, void* label) {
  CPrimitive* p = LomixPrimitiveFromHandle(handle);
  if (p == nullptr) return LOMIX_INSTANCE_IS_NULL;
  // The label is drawn through later: only a live primitive (or none) is kept.
  CPrimitive* attached = LomixPrimitiveFromHandle(label);
  if (label != nullptr && attached == nullptr) return LOMIX_INSTANCE_IS_NULL;
  p->m_pLabel = attached;
  return 0;
}

namespace {

// The building-only calls answer whether the primitive is a building.
int BuildingOnly(void* handle) {
  CPrimitive* p = LomixPrimitiveFromHandle(handle);
  if (p == nullptr) return LOMIX_INSTANCE_IS_NULL;
  return p->m_nKind == kPrimBuilding ? 0 : LOMIX_ERR_NOT_A_BUILDING;
}

}  // namespace

int LomixBuildingSetWallTexture(void* handle, int /*wall*/, void* /*texture*/) { return BuildingOnly(handle); }

int LomixBuildingSetShadedWalls(void* handle, int /*shaded*/) { return BuildingOnly(handle); }

int LomixBuildingSetWallColor(void* handle, int /*wall*/, double /*red*/, double /*green*/, double /*blue*/,
                              double /*opacity*/) {
  return BuildingOnly(handle);
}
