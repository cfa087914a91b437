// The terrain bridge's parameters, height and view queries, depth buffer,
// drawing context, exposure and callbacks.
#include <algorithm>
#include <cmath>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/services/AppServices.h"

namespace {

// The terrain parameter of the database's greatest horizon distance, and
// what is answered while no database is named.
constexpr int kMaxHorizonDist = 27;
constexpr double kNoDatabaseHorizon = 1024.0;
// What the height query asks of objects: flags 1 become 5, and the kinds
// looked at when an object is wanted.
constexpr int kObjectFlagsAsked = 5;
constexpr int kObjectKinds = 95;
// The pick mask of the occlusion test.
constexpr int kOcclusionPickMask = int(0x8000015fu);
// What GetDeviceContext answers without a drawing context.
constexpr int kNoDeviceContext = int(0x80000000u);

// A screen coordinate truncated to an integer; false when it is not a
// number or lies beyond an int's range.
bool Truncate(double value, int* out) {
  if (!std::isfinite(value) || value <= -2147483648.0 || value >= 2147483648.0) return false;
  *out = int(value);
  return true;
}

// The engine's distance between two points (x, height, y) by the global
// coordinate system.
double GeoDistance(const double* a, const double* b) {
  double d = 0;
  Lx().GeoDist(&d, a, b, nullptr);
  return d;
}

}  // namespace

int CLomixGeneral::TerrainGetParam(int id, double* value) {
  CLomixSilence silence(*this);
  return TryLomix(Lx().GetParam(id, value));
}

int CLomixGeneral::TerrainSetParam(int id, double value) { return TryLomix(Lx().SetParam(id, value)); }

int CLomixGeneral::GetMPTMaxHorizonDist(double* value) {
  if (AppServices().GetTerrainPath().IsEmpty()) {
    if (value != nullptr) *value = kNoDatabaseHorizon;
    return -1;
  }
  return TerrainGetParam(kMaxHorizonDist, value);
}

int CLomixGeneral::GetTerrainHeight(_MPTVIEWPOINT* viewpoint, double* height, int depth, double value, double* extra,
                                    int objectFlags, void** object) {
  if (!OvSafeIsTerrainLoaded() || viewpoint == nullptr) {
    if (height != nullptr) *height = 0.0;
    return 0;
  }
  const _MPTGEOCOORD extent = ViewServices().GetTerrainExtent();
  // Written so that a coordinate that is not a number lies outside too.
  const bool insideX = viewpoint->x >= std::min(extent.x1, extent.x2) && viewpoint->x <= std::max(extent.x1, extent.x2);
  const bool insideY = viewpoint->y >= std::min(extent.y1, extent.y2) && viewpoint->y <= std::max(extent.y1, extent.y2);
  if (!insideX || !insideY) {
    if (object != nullptr && objectFlags == 0) *object = nullptr;
    if (height != nullptr) *height = 0.0;
    return 0;
  }
  int kinds = (objectFlags != 0 && object != nullptr) ? kObjectKinds : 0;
  int code = 0;
  {
    CLomixSilence silence(*this);
    code = TryLomix(Lx().MPTGetHeight(viewpoint, height, depth, value, extra,
                                      (unsigned long)(objectFlags == 1 ? kObjectFlagsAsked : objectFlags), &kinds,
                                      object));
  }
  if (object != nullptr && objectFlags == 0) *object = nullptr;
  return code;
}

int CLomixGeneral::GetTerrainType(_MPTVIEWPOINT* viewpoint, unsigned char* type) {
  return TryLomix(Lx().MPTGetType(viewpoint, type));
}

int CLomixGeneral::GetTerrainCoords(_MPTGEOCOORD* extent) { return TryLomix(Lx().MPTGetGeoCoords(extent)); }

int CLomixGeneral::ScreenToWorld(int x, int y, _LomixVec* point, int* type, void** object) {
  return TryLomix(Lx().ScreenToWorld(x, y, point, type, object, 1));
}

int CLomixGeneral::World2Screen(double x, double height, double y, double* screenX, double* screenY,
                                WORLD_TO_SCREE_MODE mode, int* inside) {
  _Vec4D in{x, height, y, 1.0};
  _Vec4D out{0, 0, 0, 0};
  TryLomix(Lx().World2Screen(&in, &out));
  if (screenX != nullptr) *screenX = out.x;
  if (screenY != nullptr) *screenY = out.y;
  const int front = out.z > 0 ? 1 : 0;
  if (inside == nullptr) return front;
  IViewServices& view = ViewServices();
  int sx = 0, sy = 0;
  RECT client{0, 0, 0, 0};
  *inside = Truncate(out.x, &sx) && Truncate(out.y, &sy) && view.GetClientRect(&client) && sx >= client.left &&
                    sx < client.right && sy >= client.top && sy < client.bottom
                ? 1
                : 0;
  if (mode == WORLD_TO_SCREEN_VISIBLE && *inside == 1) {
    double camera[3] = {0, 0, 0};
    view.GetCameraPosition(camera);
    const double point[3] = {x, height, y};
    const double d = GeoDistance(camera, point);
    double picked[3] = {0, 0, 0};
    int type = kOcclusionPickMask;
    void* object = nullptr;
    // A failed pick finds nothing in front of the point.
    if (view.Screen2World(sx, sy, picked, &type, &object)) {
      const double h = GeoDistance(camera, picked);
      if (d > h + std::log10(d)) *inside = 0;
    }
  }
  return front;
}

int CLomixGeneral::LockZBuffer() { return TryLomix(Lx().LockZbuffer()); }
int CLomixGeneral::UnlockZBuffer() { return TryLomix(Lx().UnLockZbuffer()); }
int CLomixGeneral::GetZBufferValue(int x, int y, int* value) { return TryLomix(Lx().GetZbufferValue(x, y, value)); }

int CLomixGeneral::GetZBufferScale(double* scale) {
  _LomixInit scratch;
  return Lx().GetZbuffer(&scratch, scale);
}

int CLomixGeneral::GetDeviceContext(void** dc) { return Lx().GetRenderDC(dc) == 0 ? 0 : kNoDeviceContext; }
int CLomixGeneral::ReleaseDeviceContext(void* dc) { return Lx().ReleaseRenderDC(dc); }

bool CLomixGeneral::IsClipperEmpty() {
  int visible = 1;
  if (Lx().IsRenderVisible(&visible) != 0) return false;
  return visible == 0;
}

int CLomixGeneral::SetExposureTimeParams(int count, int* thresholds, int flag) {
  return TryLomix(Lx().SetExposureTimeParams(count, thresholds, flag));
}
int CLomixGeneral::ResetExposureTime() { return TryLomix(Lx().ResetExposureTime()); }
int CLomixGeneral::SetLomixProgressCB(tLomixProgressCallback callback) { return Lx().SetProgressCB(callback); }
int CLomixGeneral::SetLomixSetAbortCB(MPTAbortCallback callback) { return Lx().SetAbortCB(callback); }
