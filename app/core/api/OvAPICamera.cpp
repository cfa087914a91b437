// COvAPI: the camera and view methods of the page interface. Page numbers
// are checked where they enter: a call with a number that is not finite, or
// beyond kOvPlaceNumberLimit, is refused before anything moves. So are
// numbers that no page can mean: a negative distance to fly to or zoom to.
// A fly-to point beyond the terrain (on a globe: beyond a pole) is the
// call's error; a globe's longitude outside -180 .. 180 is brought into it,
// and a zoom distance into the range a zoom can reach, so that every
// movement the page starts ends.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/base/geometry/Geometry.h"
#include "app/base/shared/ComMethodCall.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Numbers.h"
#include "app/base/units/Units.h"
#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/api/OvAPI.h"
#include "app/locations/LocationData.h"
#include "app/locations/Locations.h"
#include "app/objects/store/Army2.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "app/objects/Vehicle3.h"
#include "app/view/window/RenderWnd.h"
#include "app/view/camera/Plane.h"
#include "app/view/camera/movements/Movement.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "wximpl/base/Win32Types.h"

namespace {

// The rate of the page's zoom movement.
constexpr double kZoomRate = 0.05;
// The kind of a pick that hit nothing (the sky).
constexpr int kSky = 32;
// The render window's modes the page sets.
constexpr int kNavigationPan = 2;
constexpr int kNavigationOrbit = 3;
constexpr int kInputNormal = 0;
constexpr int kInputMeasure = 5;
// The face-north turn: degrees per second of the view's turn, and the
// bounds of its duration (ms); the orbit's degrees per second of its time
// factor and that factor's bounds.
constexpr double kAspireDegreesPerSecond = 60;
constexpr double kAspireMinMs = 400, kAspireMaxMs = 2000;
constexpr double kOrbitDegreesPerUnit = 30;
constexpr double kOrbitMinFactor = 0.4, kOrbitMaxFactor = 2;
// The warning of a fly-to point off the terrain.
constexpr unsigned kMsgOffTerrain = 20050;
// A globe's longitudes run once round, from -180 to 180.
constexpr double kFullTurn = 360, kHalfTurn = 180;

bool NoTerrain() {
  CMain* main = OVGetMain();
  return !main || main->m_strTerrainPath.IsEmpty();
}

// Whether every number the page gave can be used.
bool Usable(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), OvUsablePlaceNumber);
}

CRenderWnd* RenderWindow() { return OvGetSafeControl<CRenderWnd*>(CONTROL_RENDER_WINDOW); }

// A page's window coordinate as an int.
int WindowCoord(long v) { return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX)); }

// The centre of the render window's client area.
CPoint ClientCentre(CRenderWnd* window) {
  RECT client{};
  window->CWnd::GetClientRect(&client);
  return CPoint((client.right - client.left) / 2, (client.bottom - client.top) / 2);
}

// Turns the view to face north; orbiting, flies round the zoom point taken
// before the camera was stopped (the stop forgets it). Without a zoom point
// the view turns where it is.
void FaceNorth(CRenderWnd* window, CPlane* plane, const double* centre) {
  const bool hasCentre = !(centre[0] == -1 && centre[1] == -1 && centre[2] == -1);
  if (window->m_nNavMode == kNavigationOrbit && hasCentre) {
    const double position[3] = {plane->m_dX, plane->m_dHeight, plane->m_dY};
    double pitch = 0, heading = 0;
    OvLomixGeoAim(centre[0], centre[1], centre[2], position[0], position[1], position[2], &pitch, &heading, nullptr);
    double north = 0;
    CUnits::CallbackConvertYaw(&north, 1);
    const double arc = CPlane::GetShortArcDirection(heading, 180 + north);
    const double factor = std::clamp(std::fabs(arc) / kOrbitDegreesPerUnit, kOrbitMinFactor, kOrbitMaxFactor);
    plane->FlyAround(centre, position, arc / factor, 1, north);
    return;
  }
  const double arc = CPlane::GetShortArcDirection(plane->m_dViewYaw, 0);
  const double ms = std::clamp(std::fabs(arc) / kAspireDegreesPerSecond * 1000, kAspireMinMs, kAspireMaxMs);
  plane->Aspire(plane->m_dX, plane->m_dHeight, plane->m_dY, 0, plane->m_dViewPitch, static_cast<unsigned long>(ms));
}

// The tree command a kind of FlyToObject sends the entry.
unsigned FlyToObjectCommand(long kind, CTreeData* entry) {
  switch (kind) {
    case 0: return CTreeData::kCmdFlyToObject;
    case 1: return CTreeData::kCmdCircle;
    case 2: return CTreeData::kCmdOval;
    case 3: return CTreeData::kCmdLine;
    case 4: return CTreeData::kCmdArc;
    case 5: case 6: case 7: case 8: case 9: case 10:
      return 34200 + static_cast<unsigned>(kind - 5);
    case 11: return dynamic_cast<CVehicle3*>(entry) ? 34206 : CTreeData::kCmdFly;
    case 14: return dynamic_cast<CLocationData*>(entry) ? CTreeData::kCmdJump : 34310;
    default: return CTreeData::kCmdFly;
  }
}

// "%u_%u" (instance part first): the text split at its first underscore,
// each part read as a number from its start (what follows the digits is
// not read); false when a part holds no number or one past 32 bits.
bool ParseSerial(const char* text, unsigned long& serial, unsigned long& instance) {
  auto number = [](const char* p, unsigned long& out) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return false;
    const unsigned long long v = std::strtoull(p, nullptr, 10);
    if (v > UINT32_MAX) return false;
    out = static_cast<unsigned long>(v);
    return true;
  };
  const char* underscore = text ? std::strchr(text, '_') : nullptr;
  if (!underscore) return false;
  const std::string first(text, static_cast<std::size_t>(underscore - text));
  return number(first.c_str(), instance) && number(underscore + 1, serial);
}

// The entry of an identity: the object store's, a saved location's or a
// route's; null when none has it.
CSerialNum* FindEntry(unsigned long serial, unsigned long instance) {
  CSerialNum* found = nullptr;
  if (CArmy2* army = OVGetArmy()) found = army->FindSerial(serial, instance);
  if (!found)
    if (CLocations* locations = OVGetLocations()) found = locations->FindSerial(serial, instance);
  if (!found)
    if (CRoute* route = OVGetRoute()) found = route->FindSerial(serial, instance);
  return found;
}

}  // namespace

OvResult COvAPI::Invoke(long command) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  CRenderWnd* window = RenderWindow();
  if (!window) return kOvRefused;
  CPlane* plane = OVGetPlane();
  switch (command) {
    case kCmdStopMotion:
      if (plane) plane->OnStop();
      window->TakeFocus();
      break;
    case kCmdNavigatePan:
    case kCmdNavigateOrbit:
      window->m_nNavMode = command == kCmdNavigatePan ? kNavigationPan : kNavigationOrbit;
      window->TakeFocus();
      break;
    case kCmdFaceNorth: {
      double centre[3];
      window->GetTerrainCenterForZoom(centre);
      if (plane) plane->Stop();
      window->TakeFocus();
      if (plane) FaceNorth(window, plane, centre);
      break;
    }
    case kCmdMeasureLocation:
    case kCmdMeasureDistance:
    case kCmdMeasureArea:
      if (window->m_bMeasuring && window->m_nMeasurementMode == static_cast<unsigned>(command)) {
        window->SetInputMode(kInputNormal);
        window->SetMeasurementMode(static_cast<unsigned>(-1));
      } else {
        window->SetInputMode(kInputMeasure);
        window->SetMeasurementMode(static_cast<unsigned>(command));
      }
      break;
    case kCmdCircleViewCentre:
      window->EmulatePopupClick(ClientCentre(window));
      window->OnRoutePopupPatternCircle();
      break;
    default:
      break;
  }
  return CComMethodCall::CallResult();
}

OvResult COvAPI::FlyTo(double x, double y, double height, double distance, double yaw, double pitch,
                       const CString& kind) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  // A negative distance would put the camera behind the point, looking away
  // from it into the sky.
  if (NoTerrain() || !Usable({x, y, height, distance, yaw, pitch}) || distance < 0) return kOvRefused;
  CUnits::ConvertCoord(x, y, 1);
  if (CRender* render = OVGetRender()) {
    // Beyond a pole the flight would cross it and end on the far meridian.
    if (!render->CheckLocation(x, y)) {
      OvWarningMessage(kMsgOffTerrain);
      return CComMethodCall::CallResult();
    }
    if (render->m_bGlobe && std::fabs(x) > kHalfTurn) x = std::remainder(x, kFullTurn);
  }
  if (CPlane* plane = OVGetPlane()) plane->FlyTo(x, y, height, distance, yaw, pitch, kind);
  return CComMethodCall::CallResult();
}

OvResult COvAPI::MovePosition(double x, double y, double height, double yaw, double pitch, double roll,
                              double deltaYaw, double deltaPitch, unsigned long flags) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  if (NoTerrain() || !Usable({x, y, height, yaw, pitch, roll, deltaYaw, deltaPitch})) return kOvRefused;
  if (!(flags & kOffsetsInMetres)) CUnits::ConvertCoord(x, y, 1);
  MovePositionHelper(0, x, y, height, yaw, pitch, roll, deltaYaw, deltaPitch, flags);
  return CComMethodCall::CallResult();
}

OvResult COvAPI::Zoom(double distance, unsigned long flags) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  // No distance below 0 can be reached.
  if (NoTerrain() || !Usable({distance}) || distance < 0) return kOvRefused;
  if (CPlane* plane = OVGetPlane()) {
    // A zoom ends when its distance reaches the target: the distance never
    // grows past the largest zoom distance, and shrinks by a share a frame,
    // so that a target of 0 would take thousands of frames.
    distance = std::min({distance, plane->m_dMaxZoomDistance, CPlane::kMaxZoomDistance});
    distance = std::max(distance, CZoom::kLeastDistance);
    plane->Zoom(distance, flags, kZoomRate);
  }
  return CComMethodCall::CallResult();
}

OvResult COvAPI::SetSpeed(double speed) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  if (NoTerrain() || !Usable({speed})) return kOvRefused;
  if (CPlane* plane = OVGetPlane()) plane->SetSpeed(speed);
  return CComMethodCall::CallResult();
}

OvResult COvAPI::FlyToObject(const CString& serialText, long kind) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  if (NoTerrain()) return kOvRefused;
  unsigned long serial = 0, instance = 0;
  if (!ParseSerial(serialText, serial, instance)) return kOvRefused;
  auto* entry = dynamic_cast<CTreeData*>(FindEntry(serial, instance));
  if (!entry) return kOvRefused;
  entry->OnCommand(FlyToObjectCommand(kind, entry));
  return CComMethodCall::CallResult();
}

OvResult COvAPI::GetPositionEx(double* x, double* y, double* height, double* yaw, double* pitch, double* roll,
                               double* deltaYaw, double* deltaPitch, unsigned long flags) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  CPlane* plane = OVGetPlane();
  if (NoTerrain() || !plane) return kOvRefused;
  if ((flags & kAboveGround) && (flags & kAbsoluteHeight)) flags &= ~kAbsoluteHeight;
  double px = plane->m_dX, py = plane->m_dY;
  CUnits::ConvertCoord(px, py, 0);
  double h = (flags & kAbsoluteHeight) ? plane->m_dHeight : plane->GetHeightAboveGround();
  double pageYaw = plane->m_dYaw, pageRoll = plane->m_dRoll, pageDeltaYaw = plane->m_dCameraDeltaYaw;
  CUnits::CallbackConvertYaw(&pageYaw, 0);
  CUnits::CallbackConvertRoll(&pageRoll, 0);
  CUnits::CallbackConvertYaw(&pageDeltaYaw, 0);
  const struct {
    double* out;
    double value;
  } outputs[] = {{x, px},           {y, py},         {height, h},
                 {yaw, pageYaw},    {pitch, plane->m_dPitch}, {roll, pageRoll},
                 {deltaYaw, pageDeltaYaw}, {deltaPitch, plane->m_dCameraDeltaPitch}};
  for (const auto& o : outputs)
    if (o.out) *o.out = o.value;
  return CComMethodCall::CallResult();
}

OvResult COvAPI::GetRenderRect(long* left, long* top, long* width, long* height) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  CRenderWnd* window = RenderWindow();
  if (!window) return kOvRefused;
  RECT client{};
  window->CWnd::GetClientRect(&client);
  if (left) *left = client.left;
  if (top) *top = client.top;
  if (width) *width = client.right - client.left;
  if (height) *height = client.bottom - client.top;
  return CComMethodCall::CallResult();
}

OvResult COvAPI::ScreenToWorld(long x, long y, long* type, double* worldX, double* worldHeight, double* worldY,
                               CString& idText) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  CRender* render = OVGetRender();
  if (NoTerrain() || !render) return kOvRefused;
  int kind = type ? static_cast<int>(*type) : 0;
  unsigned objectId = static_cast<unsigned>(-1);
  void* engineObject = nullptr;
  double wx = 0, wy = 0, wh = 0;
  const bool picked =
      render->Screen2World(WindowCoord(x), WindowCoord(y), &wx, &wy, &wh, &kind, objectId, &engineObject) != 0;
  // A failed pick (a point outside the view) hit nothing: the page is told
  // so, not handed back its own mask as the kind hit.
  if (!picked) kind = kSky;
  if (picked && kind != kSky) {
    CUnits::ConvertCoord(wx, wy, 0);
  } else {
    wx = wy = wh = 0;
  }
  if (type) *type = kind;
  if (worldX) *worldX = wx;
  if (worldY) *worldY = wy;
  if (worldHeight) *worldHeight = wh;
  if (picked && objectId != static_cast<unsigned>(-1))
    if (CArmy2* army = OVGetArmy())
      if (CSerialNum* object = army->GetObject(objectId)) idText = object->GetUniqSerial();
  return CComMethodCall::CallResult();
}

namespace {

// The view centre to zoom towards: the distance and whether the camera is
// put at the centre first; false when there is nothing to zoom towards.
bool ZoomTowardsViewCentre(unsigned long flags, double height, const double* centre, double* distance,
                           int* fromPoint) {
  if (centre[0] == -1 && centre[1] == -1 && centre[2] == -1) return false;
  if (flags & COvAPI::kRelativeHeight) {
    *distance = -height;
    *fromPoint = 0;
    return true;
  }
  CRenderWnd* window = RenderWindow();
  CRender* render = OVGetRender();
  if (!window || !render) return false;
  const CPoint middle = ClientCentre(window);
  int kind = 0;  // the terrain alone
  unsigned objectId = 0;
  double wx = 0, wy = 0, wh = 0;
  if (!render->Screen2World(middle.x, middle.y, &wx, &wy, &wh, &kind, objectId, nullptr) || kind == kSky) return false;
  *distance = height;
  *fromPoint = 1;
  return true;
}

}  // namespace

void COvAPI::MovePositionHelper(int jump, double x, double y, double height, double yaw, double pitch, double roll,
                                double deltaYaw, double deltaPitch, unsigned long flags) {
  CPlane* plane = OVGetPlane();
  if (!plane) return;
  yaw = 360 - yaw;
  deltaYaw = 360 - deltaYaw;

  if (flags & kZoomToViewCentre) {
    double centre[3] = {-1, -1, -1};
    if (CRenderWnd* window = RenderWindow()) window->GetTerrainCenterForZoom(centre);
    double distance = 0;
    int fromPoint = 0;
    if (ZoomTowardsViewCentre(flags, height, centre, &distance, &fromPoint))
      plane->Zoom(distance, centre[0], centre[2], centre[1], 0xFFFFFFFFu, fromPoint);
    return;
  }

  const unsigned long heightReference = kAboveGround | kAbsoluteHeight;
  if (flags & kKeepX) x = plane->m_dX;
  if (flags & kKeepHeight) {
    height = plane->m_dHeight;
    flags &= ~heightReference;
  }
  if (flags & kKeepY) y = plane->m_dY;
  if (flags & kKeepYaw) yaw = plane->m_dYaw;
  if (flags & kKeepPitch) pitch = plane->m_dPitch;
  if (flags & kKeepRoll) roll = plane->m_dRoll;
  if (flags & kKeepDeltaYaw) deltaYaw = plane->m_dCameraDeltaYaw;
  if (flags & kKeepDeltaPitch) deltaPitch = plane->m_dCameraDeltaPitch;

  if (flags & kRelativeHeight) {
    height = plane->m_dHeight + height;
    flags &= ~heightReference;
  }
  if (flags & kOffsetsInMetres) {
    const double east = (flags & kKeepX) ? 0 : x;
    const double north = (flags & kKeepY) ? 0 : y;
    double mx = plane->m_dX, mh = height, my = plane->m_dY, level = 0;
    OvLomixGeoMove(&mx, &mh, &my, 0, &level, 0, east, 0, north, 0);
    x = mx;
    y = my;
  }
  if (flags & kRelativeAngles) {
    if (flags & kKeepYaw) yaw = 0;
    if (flags & kKeepPitch) pitch = 0;
    if (flags & kKeepRoll) roll = 0;
    yaw += plane->m_dYaw;
    pitch += plane->m_dPitch;
    roll += plane->m_dRoll;
  }
  if ((flags & kAboveGround) && (flags & kAbsoluteHeight)) flags &= ~kAbsoluteHeight;
  if (!(flags & (kRelativeHeight | kKeepHeight | kAbsoluteHeight)))
    if (CRender* render = OVGetRender()) height += render->GetGroundHeight(x, y, 0, jump ? 1 : 0, 0, 1, nullptr, 0);

  if (jump) {
    const _MPTVIEWPOINT at{x, height, y, pitch, yaw, roll};
    plane->JumpToPosition(&at, CPlane::kKeepSpeed);
    plane->m_dCameraDeltaYaw = deltaYaw;
    plane->m_dCameraDeltaPitch = deltaPitch;
  } else {
    plane->MovePosition(x, y, height, yaw, pitch, roll, deltaYaw, deltaPitch);
  }
}
