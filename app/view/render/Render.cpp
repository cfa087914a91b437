#include "app/view/render/Render.h"

#include <cstring>
#include <initializer_list>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/services/AppServices.h"
#include "app/base/units/Units.h"
#include "wximpl/base/Win32Types.h"

namespace {

constexpr int kEngineOk = 0;

bool UnitsAre(const _MPTGEOCOORD& extent, const char* units) {
  return std::strncmp(extent.units, units, sizeof(extent.units)) == 0;
}

}  // namespace

void CRender::UnLoad() {
  m_Extent = _MPTGEOCOORD{};
  m_bGeographic = 0;
  m_bGlobe = 0;
}

int CRender::Init(int first, CLomixGeneral* general) {
  if (!first || !general) return 1;
  m_Extent = _MPTGEOCOORD{};
  general->GetTerrainCoords(&m_Extent);
  // The units text is the engine's; it is cut at its last byte so that a
  // record without a terminator reads as unknown units.
  m_Extent.units[sizeof(m_Extent.units) - 1] = '\0';
  m_bGlobe = UnitsAre(m_Extent, "LatLongGlobe");
  // A terrain in "LatLong" or "LatLongGlobe" units is geographic.
  m_bGeographic = UnitsAre(m_Extent, "LatLong") || m_bGlobe;
  CUnits units;
  units.SetOVHLocationUnits(m_bGlobe ? kLocationGlobe : (m_bGeographic ? kLocationFlatLatLong : kLocationMetric));
  return 1;
}

double CRender::GetGroundHeight(double x, double y, double resolution, int mode, double fallback, int objectKinds,
                                void** object, int /*drawn*/) {
  if (object && objectKinds == 0) *object = nullptr;
  CLomixGeneral* general = AppServices().GetLomixGeneral();
  if (!general) return fallback;
  _MPTVIEWPOINT at{x, 0, y, 0, 0, 0};
  double height = 0;
  for (int attempt : {mode, mode == 0 ? 1 : 0}) {
    if (general->GetTerrainHeight(&at, &height, attempt, resolution, nullptr, objectKinds, object) == kEngineOk)
      return height;
  }
  return fallback;
}

int CRender::Screen2World(int x, int y, double* worldX, double* worldY, double* height, int* type,
                          unsigned& objectId, void** engineObject) {
  IViewServices& view = ViewServices();
  RECT client{};
  if (!view.HasRenderWindow() || !view.GetClientRect(&client)) return 0;
  if (x < 0 || y < 0 || x >= client.right - client.left || y >= client.bottom - client.top) return 0;
  CLomixGeneral* general = AppServices().GetLomixGeneral();
  if (!general) return 0;
  objectId = static_cast<unsigned>(-1);
  _LomixVec point{};
  int kind = type ? *type : 0;
  void* hit = nullptr;
  if (general->ScreenToWorld(x, y, &point, &kind, &hit) != kEngineOk) return 0;
  if (type) *type = kind;
  if (hit) {
    // The scene objects that own engine objects are not kept here yet.
    if (engineObject) *engineObject = hit;
  } else {
    if (engineObject) *engineObject = nullptr;
    point.y = GetGroundHeight(point.x, point.z, 0, 0, point.y, 0, nullptr, 0);
  }
  if (worldX) *worldX = point.x;
  if (worldY) *worldY = point.z;
  if (height) *height = point.y;
  return 1;
}
