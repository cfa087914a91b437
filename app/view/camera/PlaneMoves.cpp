// CPlane: the least form of the movements the page interface and the saved
// locations start. Each records its call; the fly-to puts the camera where
// the flight would end. The rest of the camera is in Plane.cpp.
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <strings.h>

#include "app/base/geometry/Geometry.h"
#include "app/base/shared/Messages.h"
#include "app/base/units/Units.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "platform/log/Log.h"

namespace {

constexpr unsigned kMsgOffTerrain = 20050;
constexpr double kFlyToPitch = -50;

// The kinds of the page's fly-to and the command each sends its location.
struct tFlyKind {
  const char* name;
  unsigned command;
  bool givenYaw, givenPitch;
};
constexpr tFlyKind kFlyKinds[] = {
    {"FlyToTerrain", CTreeData::kCmdFly, false, false}, {"FlyToLocation", CTreeData::kCmdFly, true, true},
    {"JumpToLocation", CTreeData::kCmdJump, true, true}, {"Circle", CTreeData::kCmdCircle, false, true},
    {"CircleGlobe", CTreeData::kCmdCircle, false, true}, {"Oval", CTreeData::kCmdOval, false, true},
    {"Line", CTreeData::kCmdLine, false, true},         {"Arc", CTreeData::kCmdArc, false, true},
};

}  // namespace

bool CPlane::CheckLocation(double x, double y) const {
  if (!m_pRender || m_pRender->m_bGeographic) return true;
  const _MPTGEOCOORD& e = m_pRender->m_Extent;
  return x >= std::fmin(e.x1, e.x2) && x <= std::fmax(e.x1, e.x2) && y >= std::fmin(e.y1, e.y2) &&
         y <= std::fmax(e.y1, e.y2);
}

int CPlane::FlyTo(double x, double y, double height, double distance, double yaw, double pitch, const CString& kind) {
  RecordMove("FlyTo", {x, y, height, distance, yaw, pitch});
  const tFlyKind* found = nullptr;
  for (const tFlyKind& k : kFlyKinds)
    if (strcasecmp(kind, k.name) == 0) found = &k;
  if (!CheckLocation(x, y)) {
    OvWarningMessage(kMsgOffTerrain);
    return 0;
  }
  if (!found) return 0;
  CutAngle(&yaw);
  CUnits::CallbackConvertYaw(&yaw, 1);
  if (height < kEncodedAboveGround) height += kEncodingOffset;

  CSpot& spot = m_Location.m_Spot;
  spot = CSpot{};
  spot.m_dX = x;
  spot.m_dY = y;
  spot.m_dHeightAboveGround = height;
  spot.m_nHeightType = CSpot::kAboveGround;
  spot.m_dDistance = distance;
  spot.m_dPitch = found->givenPitch ? pitch : kFlyToPitch;
  spot.m_dYaw = found->givenYaw ? yaw : 0;
  if (found->command == CTreeData::kCmdFly && !found->givenYaw) {
    // From the camera's present side: 180 plus the yaw from the target to
    // the camera.
    double ground = height;
    OvConvertHeight(1, x, y, &ground, 0);
    double aimPitch = 0, aimYaw = 0;
    OvLomixGeoAim(x, ground, y, m_dX, m_dHeight, m_dY, &aimPitch, &aimYaw, 0);
    spot.m_dYaw = aimYaw + 180;
    CutAngle(&spot.m_dYaw);
  }
  m_Location.m_bHasSpot = 1;
  if (found->command == CTreeData::kCmdFly || found->command == CTreeData::kCmdJump) {
    SetMode(0, 0, -1, 0, 0);
    SetCurrentPlay(&m_Location);
  }
  // Every flight ends looking at the spot from its distance.
  m_Location.JumpToSpot(&spot);
  return 1;
}

int CPlane::Zoom(double distance, unsigned long flags, double rate) {
  RecordMove("Zoom", {distance, double(flags), rate});
  return 1;
}

void CPlane::RecordMove(const char* name, std::initializer_list<double> args) {
  // Stops come once a frame while Space is held or the ceiling is pressed
  // against: the record keeps only the latest calls.
  if (m_Moves.size() >= kMoveRecordLimit) m_Moves.erase(m_Moves.begin());
  m_Moves.push_back({name, args});
}

void CPlane::Stop() {
  RecordMove("Stop", {});
  // Unless a route is being recorded, the item played ends.
  if (!(m_pRoute && m_pRoute->IsRecording())) EndPlay();
  if (m_PlaneMode == kModeRoute) {
    double speed = m_dSpeed;
    if (m_pRoute) m_pRoute->StopFlight(m_dRoll, m_dRollRate, speed);
    SetSpeed(speed);
    if (m_pRoute) m_pRoute->SetTemporaryRoute(0, 0);
  } else {
    // Following an object or a saved location ends in free flight.
    if (m_PlaneMode == kModeAttached) SetMode(kModeFree, 0, -1, 0, 0);
    if (m_PlaneMode == kModeFree) {
      AlignPlane(m_bMouseYaw, !m_bMousePitch);
      m_dSpeed = m_dRoll = m_dRollRate = 0;
    }
  }
  g_bMousePause = 1;
  if (m_pInput) m_pInput->ForgetZoomCentre();
}

void CPlane::EndPlay() {
  if (!m_pCurrentPlay) return;
  CTreeData* played = m_pCurrentPlay;
  m_pCurrentPlay = nullptr;
  // The item's handler may reach the page; what it throws must not leave
  // the camera stopped half way.
  try {
    played->OnCommand(CTreeData::kCmdStop);
  } catch (...) {
    OrvLog("the item played failed to stop; the camera stopped regardless\n");
  }
}

void CPlane::OnStop() {
  RecordMove("OnStop", {});
  StopAutoStart();
  EndPlay();
  if (m_pRoute && m_pRoute->IsRecording()) m_pRoute->Stop();
  Stop();
}

void CPlane::SetMode(int mode, int kind, int object, int, int) {
  RecordMove("SetMode", {double(mode), double(kind), double(object)});
  m_PlaneMode = mode;
}

int CPlane::FlyAround(const double* centre, const double* start, double angularSpeed, int stopAtHeading,
                      double heading) {
  RecordMove("FlyAround", {centre[0], centre[1], centre[2], start[0], start[1], start[2], angularSpeed,
                           double(stopAtHeading), heading});
  return 1;
}

int CPlane::Aspire(double x, double height, double y, double yaw, double pitch, unsigned long milliseconds) {
  RecordMove("Aspire", {x, height, y, yaw, pitch, double(milliseconds)});
  return 1;
}

double CPlane::GetHeightAboveGround() {
  if (m_pRender) m_dGroundHeight = m_pRender->GetGroundHeight(m_dX, m_dY, 0, 0, m_dGroundHeight, 0, nullptr, 0);
  return m_dHeight - m_dGroundHeight;
}

double CPlane::GetShortArcDirection(double from, double to) {
  CutAngle(&from);
  CutAngle(&to);
  double d = to - from;
  if (std::fabs(d) > 180) d = d < 0 ? d + 360 : -(360 - d);
  return d;
}
