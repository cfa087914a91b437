// CPlane: the mode machine, the stops and the starters of the movements.
// The page's fly-to goes through the scratch location; following an object
// and flying to a saved location are mode 3; the route manager moves the
// camera in mode 1. Numbers from outside that are not usable start nothing
// and leave the camera as it was. The rest of the camera is in Plane.cpp.
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <strings.h>

#include "app/base/geometry/EPoint.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Numbers.h"
#include "app/base/units/Units.h"
#include "app/objects/store/Army2.h"
#include "app/objects/Vehicle3.h"
#include "app/objects/analysis/VideoOnTerrain.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/view/camera/Plane.h"
#include "app/view/camera/movements/Movement.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "engine/core/math/Point3.h"
#include "platform/log/Log.h"

namespace {

constexpr unsigned kNone = static_cast<unsigned>(-1);
constexpr unsigned kNoneToo = static_cast<unsigned>(-2);
constexpr unsigned kMsgOffTerrain = 20050;
constexpr unsigned kMsgTooHigh = 20086;
constexpr double kFlyToPitch = -50;
// The input modes the camera sets or tells: normal navigation, a movement
// runs, an editing mode.
constexpr int kInputNormal = 0;
constexpr int kInputMoving = 2;
constexpr int kInputEditing = 11;
// The view spot made for a location that has only a viewpoint.
constexpr double kViewpointSpotDistance = 1000;
// The distance factor of the render window's fly in and out.
constexpr double kFlyInOutFactor = 3;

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

bool Usable(std::initializer_list<double> values) {
  for (double v : values)
    if (!OvUsablePlaceNumber(v)) return false;
  return true;
}

}  // namespace

// The active movement goes with the camera (the unique_ptr frees it): left
// alone it would be lost, as nothing else holds it.
CPlane::~CPlane() = default;

bool CPlane::CheckLocation(double x, double y) const { return !m_pRender || m_pRender->CheckLocation(x, y); }

void CPlane::NotifyInputMode(int mode) { AppServices().NotifyInputMode(mode); }

void CPlane::SetMovement(std::unique_ptr<CMovement> movement) {
  ClearMovement();
  m_pOwnedMovement = std::move(movement);
  m_pMovement = m_pOwnedMovement.get();
}

void CPlane::ClearMovement() {
  if (m_pMovement != m_pZoom.get()) m_pOwnedMovement.reset();
  m_pMovement = nullptr;
}

int CPlane::FlyTo(double x, double y, double height, double distance, double yaw, double pitch, const CString& kind) {
  if (!Usable({x, y, height, distance, yaw, pitch}) || !CheckLocation(x, y)) {
    OvWarningMessage(kMsgOffTerrain);
    return 0;
  }
  const tFlyKind* found = nullptr;
  for (const tFlyKind& k : kFlyKinds)
    if (strcasecmp(kind, k.name) == 0) found = &k;
  if (!found) return 0;
  RecordMove("FlyTo", {x, y, height, distance, yaw, pitch});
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
    const _MPTVIEWPOINT target{x, ground, y, 0, 0, 0}, camera{m_dX, m_dHeight, m_dY, 0, 0, 0};
    spot.m_dYaw = GetViewAngle(target, camera).yaw + 180;
    CutAngle(&spot.m_dYaw);
  }
  m_Location.m_bHasSpot = 1;
  if (found->command == CTreeData::kCmdFly || found->command == CTreeData::kCmdJump) {
    SetMode(kModeFree, 0, kNone, 0, 0);
    SetCurrentPlay(&m_Location);
  }
  m_Location.OnCommand(found->command);
  return 1;
}

int CPlane::Zoom(double distance, unsigned long flags, double rate) {
  if (!Usable({distance, rate})) return 0;
  RecordMove("Zoom", {distance, double(flags), rate});
  if (!m_pZoom) m_pZoom = std::make_unique<CZoom>(this);
  if (!(flags & 1)) m_pZoom->ResetZoomParameters();
  ClearMovement();
  if (!m_pZoom->Init(distance, rate, flags & 1)) return 0;
  m_pMovement = m_pZoom.get();
  return 1;
}

void CPlane::ResetZoom() {
  if (m_pZoom) m_pZoom->ResetZoomParameters();
}

void CPlane::RecordMove(const char* name, std::initializer_list<double> args) {
  // Stops come once a frame while Space is held or the ceiling is pressed
  // against: the record keeps only the latest calls.
  if (m_Moves.size() >= kMoveRecordLimit) m_Moves.erase(m_Moves.begin());
  m_Moves.push_back({name, args});
}

void CPlane::Stop() {
  // The return to free flight stops again inside: one stop is recorded.
  if (m_nStopDepth == 0) RecordMove("Stop", {});
  struct tDepth {
    int& depth;
    explicit tDepth(int& d) : depth(d) { ++depth; }
    ~tDepth() { --depth; }
  } depth(m_nStopDepth);
  bool zooming = false;
  if (m_pMovement) {
    zooming = m_pMovement == m_pZoom.get();
    ClearMovement();
  }
  // Unless a route is being recorded, the item played ends.
  if (!(m_pRoute && m_pRoute->IsRecording())) EndPlay();
  if (m_PlaneMode == kModeRoute) {
    double speed = m_dSpeed;
    if (m_pRoute) m_pRoute->StopFlight(m_dRoll, m_dRollRate, speed);
    SetSpeed(speed);
    if (m_pRoute) m_pRoute->SetTemporaryRoute(0, 0);
  } else {
    // Following an object or a saved location ends in free flight.
    if (m_PlaneMode == kModeAttached) SetMode(kModeFree, 0, kNone, 0, 0);
    if (m_PlaneMode == kModeFree) {
      AlignPlane(m_bMouseYaw, !m_bMousePitch);
      m_dSpeed = m_dRoll = m_dRollRate = 0;
    }
  }
  g_bMousePause = 1;
  // A stopped zoom keeps its point for the next wheel step.
  if (!zooming && m_pInput) m_pInput->ForgetZoomCentre();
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

void CPlane::StopMovement(unsigned long kinds, int force) {
  if (!m_pMovement || !(kinds & m_pMovement->Kind())) return;
  // Following an object goes on unless forced.
  if (auto* fly = dynamic_cast<CFlyTo*>(m_pMovement); fly && !force && fly->GetObjectID() != kNone) return;
  Stop();
}

int CPlane::IsStatic(CMoveable2* object) {
  if (!object) return 1;
  if (auto* attachable = dynamic_cast<CAttachmentMoveable*>(object); attachable && attachable->m_bAttached) return 0;
  if (dynamic_cast<CVehicle3*>(object)) return 0;
  if (auto* video = dynamic_cast<CVideoOnTerrain*>(object); video && video->IsMoving()) return 0;
  return 1;
}

int CPlane::CloseCurrentPlaneMode(PLANE_MODE mode) {
  ClearMovement();
  if (mode == kModeRoute) {
    if (m_pRoute) m_pRoute->Stop();
    SetSpeed(0);
    m_dSpeed = 0;
  } else if (mode == kModeAttached) {
    CutAngle(&m_dCameraDeltaPitch);
    if (m_AttachMode == kAttachGround && m_pRender) m_pRender->SetZoom(m_nSavedZoomIndex);
    if ((m_AttachMode == kAttachRide || m_AttachMode == kAttachGround) && m_nAttachedObject != kNone) {
      CSerialNum* entry = m_pArmy ? m_pArmy->GetObject(m_nAttachedObject) : nullptr;
      if (auto* video = dynamic_cast<CVideoOnTerrain*>(entry)) video->ShowProjector(1);
      if (auto* object = dynamic_cast<CMoveable2*>(entry)) object->Show(1);
      m_AttachMode = kAttachFollow;
    }
  }
  return 1;
}

void CPlane::SetPlaneAttach(ATTACH_MODE attachMode, unsigned id) {
  m_bKeepAttachMode = 1;
  SetMode(kModeAttached, attachMode, id, 0, 0);
}

int CPlane::SetMode(PLANE_MODE mode, int kind, unsigned id, double x, double y) {
  RecordMove("SetMode", {double(mode), double(kind), id == kNone ? -1.0 : double(id)});
  if (mode == m_PlaneMode && m_pCurrentPlay) return 1;
  const PLANE_MODE previous = m_PlaneMode;
  CloseCurrentPlaneMode(previous);
  if (!m_pRender) return 0;

  if (mode == kModeRoute) {
    if (m_pRoute && m_pRoute->IsPlaying(-1)) m_pRoute->Stop();
    if (m_pInput && m_pInput->GetInputMode() != kInputNormal) m_pInput->SetInputMode(kInputNormal);
    // The terrain under the window point (the sky is none).
    double tx = 0, ty = 0, th = 0;
    int type = 0;
    unsigned hit = kNone;
    if (m_pRender->Screen2World(int(x), int(y), &tx, &ty, &th, &type, hit, nullptr) && type != CRender::kHitSky) {
      if (m_pRoute) {
        m_pRoute->SetMotionMode(tx, ty, m_dX, m_dY, m_dHeight, kind);
        double fx = 0, fy = 0, fh = 0, fyaw = 0;
        if (!m_pRoute->IsTemporaryRoute() && m_pRoute->GetFirstPoint(fx, fy, fh, fyaw)) {
          const double viewYaw = m_dViewYaw, viewPitch = m_dViewPitch;
          JumpToPosition(fx, fy, fh, fyaw, 0, 0);
          if (m_pRoute->GetCurrentRoute() < 0 || !m_pRoute->GetSettings().useRouteCameraOffset) {
            // The view keeps its direction across the jump.
            m_dCameraDeltaYaw = viewYaw - m_dYaw;
            m_dCameraDeltaPitch = viewPitch - m_dPitch;
          }
        }
      }
    } else if (x != 0 || y != 0) {
      return 0;
    }
    NotifyInputMode(kInputMoving);
  } else if (mode == kModeAttached) {
    CSerialNum* entry = id != kNone && id != kNoneToo && m_pArmy ? m_pArmy->GetObject(id) : nullptr;
    if (entry) {
      unsigned target = id;
      if (!m_pArmy->IsExistObject(id)) {
        if (m_nAttachedObject != kNone && m_pArmy->IsExistObject(m_nAttachedObject)) {
          target = m_nAttachedObject;
        } else {
          m_nAttachedObject = kNone;
          SetMode(kModeFree, 0, kNone, 0, 0);
          return 0;
        }
      }
      m_nAttachedObject = target;
      auto* object = dynamic_cast<CMoveable2*>(m_pArmy->GetObject(target));
      m_nSavedZoomIndex = m_pRender->m_nZoomIndex;
      int sub = kind;
      if (IsStatic(object) && sub != kAttachGround && !m_bKeepAttachMode)
        sub = sub == kAttachRide ? kAttachRide : kAttachApproach;
      m_bKeepAttachMode = 0;
      m_AttachMode = sub;
      if (object && object->GetHeight(CMoveable2::kHeightAboveTerrain, 0) > m_dMaxAltitude) {
        OvWarningMessage(kMsgTooHigh);
        SetMode(kModeFree, 0, kNone, 0, 0);
        return 0;
      }
      auto fly = std::make_unique<CFlyTo>(this);
      // A follow that cannot start ends in free flight: kept in mode 3
      // without a movement, the camera would stand still with its keys
      // dead until the next stop.
      if (!fly->Init(target, nullptr, CFlyTo::kFly, EPoint<double>(x, y))) {
        SetMode(kModeFree, 0, kNone, 0, 0);
        return 0;
      }
      SetMovement(std::move(fly));
      m_PlaneMode = kModeAttached;
      NotifyInputMode(kInputMoving);
      if (!m_pArmy->IsExistObject(target)) {
        // The page deleted the object while it heard of the flight.
        m_pCurrentPlay = nullptr;
        m_nAttachedObject = kNone;
        SetMode(kModeFree, 0, kNone, 0, 0);
        if (m_pInput && m_pInput->GetInputMode() != kInputNormal) m_pInput->SetInputMode(kInputNormal);
        throw "Object was deleted by client";
      }
      if (m_pInput && m_pInput->GetInputMode() == kInputEditing) m_pInput->SetInputMode(kInputNormal);
    } else if (kind == kAttachPlayedLocation) {
      if (auto* location = dynamic_cast<CLocationData*>(m_pCurrentPlay)) {
        if (!location->m_bHasSpot) {
          // A spot 1000 m ahead along the stored view, seen from the
          // stored position.
          const double* v = location->m_ViewPoint;
          double px = v[CLocationData::kVpX], ph = v[CLocationData::kVpHeight], py = v[CLocationData::kVpY];
          double yaw = 360 - v[CLocationData::kVpYaw];
          const double pitch = v[CLocationData::kVpPitch] + v[CLocationData::kVpCameraDeltaPitch];
          OvLomixGeoMove(&px, &ph, &py, pitch, &yaw, 0, 0, 0, kViewpointSpotDistance, 0);
          double aimPitch = 0, aimYaw = 0;
          OvLomixGeoAim(px, ph, py, v[CLocationData::kVpX], v[CLocationData::kVpHeight], v[CLocationData::kVpY],
                        &aimPitch, &aimYaw, nullptr);
          CSpot& spot = location->m_Spot;
          spot = CSpot{};
          spot.m_dX = px;
          spot.m_dY = py;
          spot.m_nHeightType = CSpot::kAbsolute;
          spot.m_dAbsoluteHeight = ph;
          spot.m_dDistance = kViewpointSpotDistance;
          spot.m_dPitch = -aimPitch;
          spot.m_dYaw = aimYaw + 180;
          CutAngle(&spot.m_dYaw);
          location->m_bHasSpot = 1;
        }
        auto fly = std::make_unique<CFlyTo>(this);
        if (!fly->Init(kNone, location, CFlyTo::kFly, EPoint<double>())) {
          // As for an object: a flight that cannot start ends the play in
          // free flight, not in mode 3 without a movement.
          EndPlay();
          SetMode(kModeFree, 0, kNone, 0, 0);
          return 0;
        }
        SetMovement(std::move(fly));
        NotifyInputMode(kInputMoving);
      }
    }
  } else if (mode == kModeFree) {
    if (previous != kModeFree) {
      if (m_bMousePitch) {
        AlignPlaneToCamera(0);
      } else {
        m_dCameraDeltaPitch += m_dPitch;
        m_dPitch = 0;
        m_dYaw += m_dCameraDeltaYaw;
        m_dCameraDeltaYaw = 0;
      }
    }
    EndPlay();
    if (!m_pInput || m_pInput->GetInputMode() == kInputNormal) NotifyInputMode(kInputNormal);
  }
  m_PlaneMode = mode;
  if (mode == kModeFree) Stop();
  return 1;
}

int CPlane::FlyAround(const double* centre, const double* start, double angularSpeed, int stopAtHeading,
                      double heading) {
  if (!centre || !start ||
      !Usable({centre[0], centre[1], centre[2], start[0], start[1], start[2], angularSpeed, heading}))
    return 0;
  RecordMove("FlyAround", {centre[0], centre[1], centre[2], start[0], start[1], start[2], angularSpeed,
                           double(stopAtHeading), heading});
  Stop();
  auto around = std::make_unique<CFlyAround>(this);
  if (!around->Init(Point3{centre[0], centre[1], centre[2]}, Point3{start[0], start[1], start[2]}, angularSpeed,
                    stopAtHeading, heading))
    return 0;
  SetMovement(std::move(around));
  return 1;
}

int CPlane::Aspire(double x, double height, double y, double yaw, double pitch, unsigned long milliseconds) {
  if (!Usable({x, height, y, yaw, pitch})) return 0;
  RecordMove("Aspire", {x, height, y, yaw, pitch, double(milliseconds)});
  Stop();
  auto aspire = std::make_unique<CAspire>(this);
  if (!aspire->Init(x, height, y, yaw, pitch, milliseconds)) return 0;
  SetMovement(std::move(aspire));
  return 1;
}

int CPlane::Drift(double yaw, double speed) {
  if (!Usable({yaw, speed})) return 0;
  RecordMove("Drift", {yaw, speed});
  Stop();
  SetMovement(std::make_unique<CDrift>(this, yaw, speed));
  return 1;
}

int CPlane::JumpToID(unsigned id) {
  if (id == kNone) return 0;
  RecordMove("JumpToID", {double(id)});
  CFlyTo jump(this);
  if (jump.Init(id, nullptr, CFlyTo::kJump, EPoint<double>())) jump.Move();
  SetMode(kModeFree, 0, kNone, 0, 0);
  return 1;
}

int CPlane::FlyInOut(CSerialNum* object, int pointX, int pointY, int in, int jump) {
  RecordMove("FlyInOut", {double(pointX), double(pointY), double(in), double(jump)});
  StopAutoStart();
  if (!m_pRender) return 0;
  int type = static_cast<int>(CFlyTo::kCentreMask);
  unsigned hit = kNone;
  double p[3] = {0, 0, 0};
  if (!m_pRender->Screen2World(pointX, pointY, &p[0], &p[2], &p[1], &type, hit, nullptr)) return 0;
  if (type == CRender::kHitSky) {
    int sky = static_cast<int>(CFlyTo::kCentreMask);
    const _LomixVec ideal = OvGetIdealWorldPointFromRenderWindow(pointX, pointY, &sky);
    p[0] = ideal.x, p[1] = ideal.y, p[2] = ideal.z;
  }
  if (hit != kNone && object) AppServices().NotifyObjectAction(object->StaticGetUniqSerial(), 0);
  const double distance = Distance3(m_dX, m_dHeight, m_dY, p[0], p[1], p[2], 0);
  double aimPitch = 0, aimYaw = 0;
  OvLomixGeoAim(p[0], p[1], p[2], m_dX, m_dHeight, m_dY, &aimPitch, &aimYaw, nullptr);
  CLocationData location(1);
  CSpot& spot = location.m_Spot;
  spot.m_dX = p[0];
  spot.m_dY = p[2];
  spot.m_nHeightType = CSpot::kAbsolute;
  spot.m_dAbsoluteHeight = p[1];
  spot.m_dDistance = in ? distance / kFlyInOutFactor : distance * kFlyInOutFactor;
  // The view's heading carried to the point along the line from the
  // camera: the spot's yaw belongs to the point's frame. On a globe the
  // camera's frame is turned against the point's by the arc between them,
  // and the flight would come to rest off to one side of the line the
  // camera looked along (kilometres from a few hundred kilometres away); on
  // a flat map the two frames agree.
  spot.m_dYaw = m_dViewYaw + OvHeadingTurnAlong(m_dX, m_dHeight, m_dY, p[0], p[1], p[2]);
  spot.m_dPitch = -aimPitch;
  location.m_bHasSpot = 1;
  auto fly = std::make_unique<CFlyTo>(this);
  if (!fly->Init(kNone, &location, jump ? CFlyTo::kJump : CFlyTo::kFastFly, EPoint<double>())) return 0;
  SetMovement(std::move(fly));
  NotifyInputMode(kInputMoving);
  return 0;
}

double CPlane::GetHeightAboveGround() {
  // The ground is asked again rather than taken from the last frame step: a
  // page or a tool that moved the camera (or a project just loaded, which
  // clears the stored ground) would otherwise get the height over the
  // ground of the old place. The frame step refreshes the same field.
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
