/*
 * Keeps the camera's pose (place, body angles and the camera's own turn relative to the body) and
 * turns it into the viewpoint record handed to the engine. A jump or a move checks its input,
 * writes the pose fields, and goes through SetPosition, which has SetCameraViewpoint fold and
 * limit the angles and fill the record. A jump also sends the record to the engine and puts the
 * old pose back if that fails, while a move stops at the record. The route drives the same camera
 * through a small adapter that forwards its calls.
 */
#include "app/view/camera/Plane.h"
#include "app/view/camera/movements/Movement.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/project/OVProfile.h"
#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"
#include "app/objects/identity/SerialNum.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "platform/log/Log.h"

namespace {

// The height a home without one is placed at.
constexpr double kDefaultHomeHeight = 1000;

// A viewpoint field equal to kNotGiven counts as left out; JumpToPosition fills such fields with
// defaults.
bool Given(double value) { return value != CPlane::kNotGiven; }

}  // namespace

CPlane::CPlane() { SetFlightModelDefaults(); }

namespace {
// The camera as its route sees it.
class CPlaneRouteCamera : public IRouteCamera {
 public:
  // Holds only a reference, so the plane must outlive the adapter.
  explicit CPlaneRouteCamera(CPlane& plane) : m_Plane(plane) {}
  CRender* GetRender() const override { return m_Plane.GetRender(); }
  CArmy2* GetArmy() const override { return m_Plane.GetArmy(); }
  void AlignPlane(int alignYaw, int alignPitch) override { m_Plane.AlignPlane(alignYaw, alignPitch); }
  void AlignPlaneToCamera(int keepPitch) override { m_Plane.AlignPlaneToCamera(keepPitch); }
  int PushPopPosition(int push) override { return m_Plane.PushPopPosition(push); }
  void Stop() override { m_Plane.Stop(); }
  // The mode number is cast unchecked, so callers must pass a valid PLANE_MODE value.
  int SetMode(int mode, int kind) override {
    return m_Plane.SetMode(static_cast<CPlane::PLANE_MODE>(mode), kind, static_cast<unsigned>(-1), 0, 0);
  }
  int JumpToPosition(double x, double y, double height, double yaw, double pitch, double roll) override {
    return m_Plane.JumpToPosition(x, y, height, yaw, pitch, roll);
  }
  void SetCameraDeltas(double yaw, double pitch) override {
    m_Plane.m_dCameraDeltaYaw = yaw;
    m_Plane.m_dCameraDeltaPitch = pitch;
  }
  double GetSpeedScale() override {
    double scale = 1;
    m_Plane.GetSpeedScale(scale);
    return scale;
  }
  // Summed from the live fields, since m_dViewYaw is only as fresh as the last SetCameraViewpoint.
  // The sum is not folded: a yaw of 350 with a delta of 20 gives 370.
  double GetViewYaw() const override { return m_Plane.m_dYaw + m_Plane.m_dCameraDeltaYaw; }
  // The order is x, height, y, with the height in the middle.
  bool GetPosition(double* place) const override {
    place[0] = m_Plane.m_dX, place[1] = m_Plane.m_dHeight, place[2] = m_Plane.m_dY;
    return true;
  }
  double GetMaxSpeed() const override { return m_Plane.m_dMaxSpeed; }
  double GetMinAltitude() const override { return m_Plane.m_dMinAltitude; }
  void SetCurrentPlay(CTreeData* item) override { m_Plane.SetCurrentPlay(item); }
  CTreeData* GetCurrentPlay() const override { return m_Plane.m_pCurrentPlay; }

 private:
  CPlane& m_Plane;
};
}  // namespace

void CPlane::AttachView(CViewInput* input, CRoute* route) {
  m_pInput = input;
  m_pRoute = route;
  // The adapter is made once and reused by later calls. The route gets a bare pointer to it, and
  // m_pRouteCamera is what keeps it alive.
  if (!m_pRouteCamera) m_pRouteCamera = std::make_shared<CPlaneRouteCamera>(*this);
  if (route) route->AttachCamera(m_pRouteCamera.get());
}

// No fatal assertion for angles beyond +-10000: a page or a project can give
// such an angle (a FlyTo yaw of 20000), and ending the browser's process for
// it would be a crash on outside input; fmod folds any finite angle.
// Angles reach here from pages and project files: one beyond +-10000 or
// not finite is folded or taken as 0, not a fatal assertion ending the viewer.
void CPlane::CutAngle(double* angle) {
  if (!angle) return;
  if (!std::isfinite(*angle)) {
    OrvLog("an angle that is not finite was taken as 0\n");
    *angle = 0;
    return;
  }
  // fmod gives the loop's result for any finite angle, without a bound.
  double folded = std::fmod(*angle, 360.0);
  // fmod keeps the sign of its input, so -450 becomes -90 here and then 270.
  if (folded < 0) folded += 360.0;
  // A tiny negative angle folds to exactly 360 in double arithmetic.
  if (folded >= 360.0) folded = 0;
  *angle = folded;
}

double CPlane::GetZoomLevel(int i) const { return i >= 0 && i < kZoomLevelCount ? m_dZoomLevel[i] : 0; }

double CPlane::GetHeightAboveSeaLevel() const {
  return m_dHeight + (m_pRender ? m_pRender->m_dDeltaToSeaLevel : 0.0);
}

// The defaults are set first, so they stand when there is no registry.
void CPlane::Init() {
  m_bMouseYaw = 1;
  m_bMousePitch = 0;
  if (CRegistry* registry = AppServices().GetRegistry()) {
    registry->Read(REGISTRY_GLOBAL, "MouseYawForPlane", m_bMouseYaw);
    registry->Read(REGISTRY_GLOBAL, "MousePitchForPlane", m_bMousePitch);
  }
}

void CPlane::RunAutoStart(int onlyWithStartMode) {
  const bool run = !onlyWithStartMode || m_bStartModePending;
  // Cleared whether or not the start runs, so a pending start mode is used up by the first call;
  // run has to be worked out before this.
  m_bStartModePending = 0;
  if (run) CSerialNum::RunAutoStart();
}

void CPlane::StopAutoStart() {
  // Less than one whole unit of waiting counts as none: 0.9 truncates to 0 and the mode stays,
  // while 1.5 goes on to end the wait.
  if (std::trunc(m_dWaitRemaining) <= 0) return;
  m_dWaitRemaining = 0;
  SetMode(kModeFree, 0, -1, 0, 0);
}

void CPlane::SetPositionAsHome() {
  m_HomeViewPoint.x = m_dX;
  m_HomeViewPoint.y = m_dY;
  m_HomeViewPoint.height = m_dHeight;
  m_HomeViewPoint.yaw = m_dYaw;
  m_HomeViewPoint.pitch = m_dPitch;
  m_HomeViewPoint.roll = m_dRoll;
  // The deltas are kept beside the viewpoint because JumpToPosition restores only place and body
  // angles.
  m_dHomeCameraDeltaYaw = m_dCameraDeltaYaw;
  m_dHomeCameraDeltaPitch = m_dCameraDeltaPitch;
  m_bHomeHeightAboveGround = 0;
}

void CPlane::Home() {
  JumpToPosition(&m_HomeViewPoint, kKeepSpeed);
  m_dCameraDeltaYaw = m_dHomeCameraDeltaYaw;
  m_dCameraDeltaPitch = m_dHomeCameraDeltaPitch;
  // The jump built the record with the old deltas, so it must be rebuilt once the home deltas are
  // in place.
  SetCameraViewpoint();
  if (m_pGeneral && m_pViewPoint && ViewServices().WaitsForFirstFrame()) m_pGeneral->Render(m_pViewPoint.get(), nullptr);
}

void CPlane::ClampToExtent(double* x, double* y) const {
  if (!m_pRender || m_pRender->m_bGeographic) return;
  const _MPTGEOCOORD& e = m_pRender->m_Extent;
  // The extent's corners may come in either order, and std::clamp needs low before high: with x1 =
  // 500 and x2 = 100, an x of 700 becomes 500.
  const double loX = std::min(e.x1, e.x2), hiX = std::max(e.x1, e.x2);
  const double loY = std::min(e.y1, e.y2), hiY = std::max(e.y1, e.y2);
  *x = std::clamp(*x, loX, hiX);
  *y = std::clamp(*y, loY, hiY);
}

int CPlane::MovePosition(double x, double y, double height, double yaw, double pitch, double roll,
                         double cameraDeltaYaw, double cameraDeltaPitch) {
  if (!m_pRender) return 0;
  // Checked before the first field is written, so a bad value leaves the whole pose untouched.
  for (double v : {x, y, height, yaw, pitch, roll, cameraDeltaYaw, cameraDeltaPitch})
    if (!std::isfinite(v)) return 0;
  ClampToExtent(&x, &y);
  m_dX = x;
  m_dY = y;
  m_dHeight = height;
  m_dYaw = yaw;
  m_dPitch = pitch;
  m_dRoll = roll;
  m_dCameraDeltaYaw = cameraDeltaYaw;
  m_dCameraDeltaPitch = cameraDeltaPitch;
  CutAngle(&m_dYaw);
  CutAngle(&m_dPitch);
  CutAngle(&m_dRoll);
  CutAngle(&m_dCameraDeltaYaw);
  CutAngle(&m_dCameraDeltaPitch);
  // With 0 only the record is rebuilt; the engine is not called and the result is 0, the same as
  // for rejected input.
  return SetPosition(0);
}

int CPlane::JumpToPosition(const _MPTVIEWPOINT* viewpoint, double speed) {
  if (!viewpoint || !std::isfinite(speed)) return 0;
  _MPTVIEWPOINT vp = *viewpoint;
  for (double v : {vp.x, vp.y, vp.height, vp.pitch, vp.yaw, vp.roll})
    if (!std::isfinite(v)) return 0;
  // Taken before the speed changes, so a refused jump gives back the old speed too.
  const tPose before = SavePose();
  if (speed != kKeepSpeed) m_dSpeed = speed;
  if (!Given(vp.x) || !Given(vp.y)) {
    const _MPTGEOCOORD extent = m_pRender ? m_pRender->m_Extent : _MPTGEOCOORD{};
    // A missing coordinate becomes the middle of the extent: 0 to 2000 gives 1000. Without a
    // renderer the extent is all zeros and the result is 0.
    if (!Given(vp.x)) vp.x = (extent.x1 + extent.x2) / 2;
    if (!Given(vp.y)) vp.y = (extent.y1 + extent.y2) / 2;
  }
  if (!Given(vp.height)) vp.height = kDefaultHomeHeight;
  if (!Given(vp.pitch)) vp.pitch = 0;
  if (!Given(vp.yaw)) vp.yaw = 0;
  if (!Given(vp.roll)) vp.roll = 0;
  ClampToExtent(&vp.x, &vp.y);

  // After the first frame the terrain engine knows the ground: a jump of the
  // tiled engine goes no higher than it may fly.
  if (m_pGeneral && m_pGeneral->GetEngineType() == 1 && !ViewServices().WaitsForFirstFrame()) {
    double ground = 0;
    _MPTVIEWPOINT probe = vp;
    if (m_pGeneral->GetTerrainHeight(&probe, &ground, 0, 0, nullptr, 0, nullptr) == 0 && std::isfinite(ground)) {
      double horizon = 0;
      // The limit is measured from the ground at the target: ground 300 and a maximum altitude of
      // 5000 allow 5300, and a known horizon can only lower that. If the ground query fails, the
      // requested height stays.
      double limit = ground + m_dMaxAltitude;
      if (m_pGeneral->GetTerrainHorizonDist(&horizon) == 0 && horizon > 0)
        limit = std::min(limit, ground + kHorizonShare * horizon);
      vp.height = std::min(vp.height, limit);
    }
  }

  m_dX = vp.x;
  m_dY = vp.y;
  m_dHeight = vp.height;
  m_dPitch = vp.pitch;
  m_dYaw = vp.yaw;
  m_dRoll = vp.roll;
  CutAngle(&m_dPitch);
  CutAngle(&m_dYaw);
  CutAngle(&m_dRoll);
  const int applied = SetPosition(1);
  // A viewpoint the engine refused leaves the camera where it was.
  if (!applied) RestorePose(before);
  return applied;
}

CPlane::tPose CPlane::SavePose() const {
  // The values are matched by position, so their order must follow the members of tPose.
  tPose pose{m_dX,   m_dY,      m_dHeight,         m_dYaw,           m_dPitch,          m_dRoll,
             m_dCameraDeltaYaw, m_dCameraDeltaPitch, m_dViewYaw, m_dViewPitch, m_dSpeed, _MPTVIEWPOINT{}, m_PlaneMode};
  if (m_pViewPoint) pose.record = *m_pViewPoint;
  return pose;
}

void CPlane::RestorePose(const tPose& pose) {
  m_dX = pose.x;
  m_dY = pose.y;
  m_dHeight = pose.height;
  m_dYaw = pose.yaw;
  m_dPitch = pose.pitch;
  m_dRoll = pose.roll;
  m_dCameraDeltaYaw = pose.deltaYaw;
  m_dCameraDeltaPitch = pose.deltaPitch;
  m_dViewYaw = pose.viewYaw;
  m_dViewPitch = pose.viewPitch;
  m_dSpeed = pose.speed;
  if (m_pViewPoint) *m_pViewPoint = pose.record;
}

void CPlane::SetCameraViewpoint() {
  CutAngle(&m_dCameraDeltaYaw);
  CutAngle(&m_dCameraDeltaPitch);
  CutAngle(&m_dYaw);
  CutAngle(&m_dPitch);
  m_dViewYaw = m_dYaw + m_dCameraDeltaYaw;
  CutAngle(&m_dViewYaw);

  const bool limit = m_PlaneMode != kModeAttached;
  if (limit) {
    // Angles are folded to 0..360 here, so looking down by 10 is 350. Each limit therefore tests
    // its own side of 180. The attached mode is exempt.
    if (m_dPitch > kPitchUp && m_dPitch < 180) m_dPitch = kPitchUp;
    if (m_dPitch > 180 && m_dPitch < kPitchDown) m_dPitch = kPitchDown;
  }
  m_dViewPitch = m_dPitch + m_dCameraDeltaPitch;
  CutAngle(&m_dViewPitch);
  if (limit) {
    if (m_dViewPitch > kPitchUp && m_dViewPitch < 180) {
      m_dViewPitch = kPitchUp;
      // The delta is recomputed so that body pitch plus delta lands on the limit again. For a body
      // pitch of 350 it is 10 + kPitchUp, which folds back to kPitchUp when added.
      m_dCameraDeltaPitch = m_dPitch > 180 ? 360 - m_dPitch + kPitchUp : kPitchUp - m_dPitch;
    } else if (m_dViewPitch > 180 && m_dViewPitch < kPitchDown) {
      m_dViewPitch = kPitchDown;
      m_dCameraDeltaPitch = kPitchDown - m_dPitch;
      CutAngle(&m_dCameraDeltaPitch);
    }
    // The limited view pitch is left signed, 350 becoming -10; CZoom::Init compares it with
    // kFlatView and would take 350 for a view upwards.
    if (m_dViewPitch > 180) m_dViewPitch -= 360;
  }

  double roll = m_dRoll;
  CutAngle(&roll);
  // Roll must be signed before it is scaled: half of -10 is -5, but half of 350 would be 175.
  if (roll > 180) roll -= 360;
  if (!m_pViewPoint) m_pViewPoint = std::make_unique<_MPTVIEWPOINT>();
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  _MPTVIEWPOINT& vp = *m_pViewPoint;
  vp.x = m_dX;
  vp.height = m_dHeight;
  vp.y = m_dY;
  // The body's roll is shared out by how far the camera is turned sideways. At a delta yaw of 0 it
  // is all roll; at 90, a roll of 20 adds 20 to the pitch and leaves the roll about 0.
  vp.pitch = m_dViewPitch + std::sin(m_dCameraDeltaYaw * kRadians) * roll;
  vp.yaw = m_dViewYaw;
  vp.roll = roll * std::cos(m_dCameraDeltaYaw * kRadians);
}

int CPlane::SetPosition(int apply) {
  SetCameraViewpoint();
  if (!apply) return 0;
  if (m_pInput) m_pInput->m_bPaint = 0;
  if (!m_pGeneral) return 0;
  // The bridge's funnel records the code (or shows it outside a page call);
  // a refusal, such as a closing database, is no reason to end the viewer.
  const int code = m_pGeneral->SetCameraPosition(m_pViewPoint.get(), nullptr);
  // An engine that reports no change already stands at this viewpoint, so that counts as success;
  // otherwise JumpToPosition would undo the pose.
  if (code == 0 || code == kEngineNoChange) return 1;
  OrvLog("the engine refused the camera position (%d)\n", code);
  return 0;
}
