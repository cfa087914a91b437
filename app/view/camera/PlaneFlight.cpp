// CPlane: the frame step. Once per drawn frame the held keys and the mouse
// become inputs, the camera advances by one frame (the route manager or the
// free-flight model), stays inside the terrain and between its altitude
// limits, stops at surfaces, and its viewpoint record is built.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/units/Units.h"
#include "app/view/camera/Plane.h"
#include "app/view/camera/movements/Movement.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "wximpl/base/Assert.h"

namespace {

// Virtual-key codes of the keys the camera reads.
constexpr int kKeySpace = 32, kKeyPageUp = 33, kKeyPageDown = 34, kKeyEnd = 35, kKeyHome = 36;
constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40, kKeyShift = 16;
constexpr int kKeyA = 65, kKeyQ = 81, kKeyS = 83, kKeyW = 87, kKeyX = 88, kKeyY = 89, kKeyZ = 90;

// The camera keeps this far above the displayed mesh.
constexpr double kMeshClearance = 2.8;
// A surface this much higher than the last is an obstacle, not a slope.
constexpr double kObstacleStep = 8;
// Distance of the retreat after a hit, which CollisionDetection passes negated where FlyFree
// passes speed times time.
constexpr double kBackOff = 2;
// The height offset of the speed scale for the tiled engine's old model.
constexpr double kSpeedScaleOffset = 1000;
// Used with kHorizonShare: a horizon distance of 30000 allows 30000 / 1.5 * 0.7 = 14000 above the
// ground.
constexpr double kHorizonDivisor = 1.5;
// The follow distance's bounds in the object mode.
constexpr double kMaxFollowDistance = 1000000;
// The least pattern speed when the radius changes.
constexpr double kLeastPatternSpeed = 0.00001;
// The surface query's object mask: buildings and other objects.
constexpr int kSurfaceObjects = 2;

// Lets a rate fall towards 0 by decay per second, stopping at exactly 0.
void Decay(double* rate, double perSecond, double dt) {
  if (*rate == 0) return;
  const double before = *rate;
  *rate += (before > 0 ? -1 : 1) * perSecond * dt;
  // Crossing zero counts as arriving: a rate of 3 with a decay of 50 and a dt of 0.1 would reach
  // -2 and becomes 0, so it cannot swing around zero.
  if ((before > 0) != (*rate > 0) || *rate == 0) *rate = 0;
}

// Whether a rate decays this frame: always without input; with input only
// when it moved towards 0 since the previous frame.
bool Decays(double rate, double previous, int input) {
  if (!input) return rate != 0;
  // With input, a rate of 8 after 10 decays on top of the opposing input, while 12 after 10, or an
  // unchanged 10, is kept.
  return (rate > 0 && rate < previous) || (rate < 0 && rate > previous);
}

}  // namespace

// SetYaw and SetPitch divide by this, so a missing, zero, negative or non-finite zoom counts as 1.
double CPlane::ZoomFactor() const {
  const double z = m_pRender ? m_pRender->m_dZoom : 1.0;
  return z > 0 && std::isfinite(z) ? z : 1.0;
}

double CPlane::Ground(double x, double y, int drawn, double fallback) const {
  if (!m_pRender) return fallback;
  return m_pRender->GetGroundHeight(x, y, 0, 0, fallback, 0, nullptr, drawn);
}

// A height seam, when set, answers alone and the engine is not asked. On false the caller must
// ignore the height; Move then keeps the last surface.
bool CPlane::SurfaceHeight(double* height) const {
  if (m_pRender && m_pRender->m_HeightSeam) return m_pRender->m_HeightSeam(m_dX, m_dY, CRender::kHeightSurface, height);
  if (!m_pGeneral) return false;
  _MPTVIEWPOINT at{m_dX, m_dHeight, m_dY, 0, 0, 0};
  CLomixSilence quiet(*m_pGeneral);
  return m_pGeneral->GetTerrainHeight(&at, height, 0, 0, nullptr, kSurfaceObjects, nullptr) == 0 &&
         std::isfinite(*height);
}

int CPlane::MainLoop() {
  // Serves as the frame's duration in seconds: it is taken off the wait and multiplies the
  // per-second rates.
  const double dt = g_nCycleCount;
  // A start wait freezes the camera for its seconds after the first frame
  // after a load, which runs normally and starts the wait's clock.
  if (m_dWaitRemaining > 0) {
    // With a wait of 3 the first frame finds 3 == 3 and no flag, so it runs in full. Later frames
    // only count down, until the rest is 0 or less.
    if (m_bWaitStarted || m_dWaitRemaining != m_dWaitSeconds) {
      m_dWaitRemaining -= dt;
      return 1;
    }
    m_bWaitStarted = 1;
  }
  // Input comes before Move because it only fills the rates and steps that Move uses up and
  // clears.
  HandleKeys();
  // A code left from an earlier frame would keep CollisionDetection switched off.
  m_nMouseCode = 0;
  if (!g_bMousePause && !MovementActive()) HandleMouse();
  Move();
  SetPosition(0);
  return 1;
}

int CPlane::HandleKeys() {
  if (!m_pRender) return 0;
  double s = 1;
  // Besides giving the scale, this call adapts the current speed to a changed height, so it is not
  // a plain query.
  GetSpeedScale(s);
  const double dt = g_nCycleCount;
  const auto key = [this](int code) { return m_pInput && m_pInput->GetKeyboard(code); };

  if (m_PlaneMode == kModeFree) {
    // A running movement takes the keys, unless it lets them through.
    if (!MovementActive() || m_pMovement->HandleKeys() == 0) {
      if (key(kKeyShift)) s *= 4;
      if (key(kKeyUp)) SetPitch(+1, kInputAccel, kAsSettings);
      if (key(kKeyDown)) SetPitch(-1, kInputAccel, kAsSettings);
      if (key(kKeyLeft)) SetYaw(+1, kInputAccel, kAsSettings);
      if (key(kKeyRight)) SetYaw(-1, kInputAccel, kAsSettings);
      if (key(kKeyA)) SetSpeed(m_dSpeed + m_dSpeedAccel * dt * s);
      if (key(kKeyZ) || key(kKeyY)) SetSpeed(m_dSpeed - m_dSpeedDeAccel * dt * s);
      if (key(kKeyS)) ChangeElevation(m_dAltitudeSpeed * dt * s);
      if (key(kKeyX)) ChangeElevation(-m_dAltitudeSpeed * dt * s);
      if (key(kKeyW)) SetSlider(+s, 0);
      if (key(kKeyQ)) SetSlider(-s, 0);
      // Only the camera looks straight down. The body stays level, so forward flight, which
      // follows the body's pitch, does not dive.
      if (key(kKeyPageDown)) {
        m_dPitch = 0;
        m_dCameraDeltaPitch = -90;
      }
      if (key(kKeyPageUp)) m_dPitch = m_dCameraDeltaPitch = 0;
      if (key(kKeyHome)) m_dYaw = m_dCameraDeltaYaw = 0;
      if (key(kKeyEnd)) {
        m_dYaw = 180;
        m_dCameraDeltaYaw = 0;
      }
    }
  } else if (m_PlaneMode == kModeRoute) {
    if (key(kKeyShift)) s *= 2;
    if (key(kKeyA)) SetSpeed(m_dSpeed + m_dSpeedAccel * dt * s);
    if (key(kKeyZ) || key(kKeyY)) SetSpeed(m_dSpeed - m_dSpeedAccel * dt * s);
    if (key(kKeyS)) ChangeElevation(m_dAltitudeSpeed * dt * s);
    if (key(kKeyX)) ChangeElevation(-m_dAltitudeSpeed * dt * s);
    if (key(kKeyW)) SetSlider(+s, 0);
    if (key(kKeyQ)) SetSlider(-s, 0);
    if (key(kKeyUp)) SetPitch(+1, kInputAccel, kAsSettings);
    if (key(kKeyDown)) SetPitch(-1, kInputAccel, kAsSettings);
    if (key(kKeyLeft)) SetYaw(+1, kInputAccel, kAsSettings);
    if (key(kKeyRight)) SetYaw(-1, kInputAccel, kAsSettings);
  } else if (m_PlaneMode == kModeAttached) {
    // Only when riding in the object can the user look around, and then only through the camera
    // deltas.
    if (m_AttachMode == 6) {
      if (key(kKeyUp)) SetPitch(+1, kInputAccel, kOnCamera);
      if (key(kKeyDown)) SetPitch(-1, kInputAccel, kOnCamera);
      if (key(kKeyLeft)) SetYaw(+1, kInputAccel, kOnCamera);
      if (key(kKeyRight)) SetYaw(-1, kInputAccel, kOnCamera);
    }
    if (key(kKeyShift)) s *= 2;
    if (key(kKeyW)) SetSlider(+s, 0);
    if (key(kKeyQ)) SetSlider(-s, 0);
  }
  // Read outside the mode branches, so it also stops a movement that keeps the other keys for
  // itself.
  if (key(kKeySpace)) Stop();
  return 1;
}

int CPlane::HandleMouse() {
  if (!m_pRender) return 0;
  if (!m_pInput) return 1;
  double pitchInput = 0, yawInput = 0, third = 0;
  const int code = m_pInput->GetMouseInfo(&pitchInput, &yawInput, &third, 0);
  const int navigation = m_pInput->m_nNavMode;
  // This returns before the mouse code is stored, so a move by the pan bar does not switch off
  // CollisionDetection.
  if (code == CViewInput::kMousePanBar && m_PlaneMode == kModeFree) {
    SetPositionForPanning(pitchInput, yawInput);
    return 1;
  }
  m_nMouseCode = code;
  if (navigation == 3 || navigation == 4 || code == CViewInput::kMouseNone) return 1;
  // A zero axis is not passed on: SetYaw would overwrite the rate with 0 at once and mark an
  // input, where the rate should decay gradually.
  const auto steer = [&](int target) {
    if (pitchInput != 0) SetPitch(pitchInput, kInputAbsolute, target);
    if (yawInput != 0) SetYaw(yawInput, kInputAbsolute, target);
  };
  if (m_PlaneMode == kModeRoute) {
    steer(kAsSettings);
  } else if (m_PlaneMode == kModeAttached) {
    if (m_AttachMode == 6) steer(kOnCamera);
  } else if (m_PlaneMode == kModeFree) {
    if (navigation == CViewInput::kNavRotate)
      SetPositionForPOI(pitchInput, yawInput);
    else if (navigation == CViewInput::kNavPan)
      SetPositionForPanning(pitchInput, yawInput);
    else
      steer(kAsSettings);
  }
  return 1;
}

void CPlane::SetYaw(double v, int kind, int target) {
  if (!m_pRender) return;
  OV_ASSERT(kind >= kInputAccel && kind <= kInputNone);
  OV_ASSERT(target >= kOnRates && target <= kAsSettings);
  // On this platform the yaw of the mouse settings acts on the rates.
  const bool onRates = target == kOnRates || target == kAsSettings;
  const double t = m_dTurnMaxSpeed, z = ZoomFactor(), dt = g_nCycleCount;
  // A deflection sets the rate instead of adding to it: 0.5 at a maximum of 40 and a zoom of 2
  // gives 10 degrees per second.
  if (kind == kInputAbsolute) {
    if (onRates)
      m_dYawRate = v * t / z;
    else
      m_dCameraDeltaYaw += v * t * dt / z;
  } else if (kind == kInputAccel) {
    if (onRates) {
      // The size is taken because v carries the direction and std::clamp needs ordered bounds. A
      // rate of 39 that gains 5 with v = 1 and a maximum of 40 ends at 40.
      const double bound = std::fabs(v * t);
      m_dYawRate = std::clamp(m_dYawRate + v * m_dTurnAccel * dt / z, -bound, bound);
    } else {
      m_dCameraDeltaYaw += v * t * dt / z;
    }
  }
  // Set for kind 2 as well: an unchanged rate with this mark does not decay in the next Move,
  // which clears the mark.
  m_bYawInput = 1;
}

void CPlane::SetPitch(double v, int kind, int target) {
  if (!m_pRender) return;
  OV_ASSERT(kind >= kInputAccel && kind <= kInputNone);
  OV_ASSERT(target >= kOnRates && target <= kAsSettings);
  // On this platform the pitch of the mouse settings acts on the camera.
  const bool onRates = target == kOnRates;
  const double p = m_dPitchMaxSpeed, z = ZoomFactor(), dt = g_nCycleCount;
  // The camera's pitch turns directly, for keys and mouse alike. No rate is involved, so the turn
  // ends with the input and nothing decays afterwards.
  if (!onRates) {
    m_dCameraDeltaPitch += v * p * dt / z;
  } else if (kind == kInputAccel) {
    const double bound = std::fabs(v * p);
    m_dPitchRate = std::clamp(m_dPitchRate + v * m_dPitchAccel * dt / z, -bound, bound);
  } else {
    m_dPitchRate = v * p;
  }
  m_bPitchInput = 1;
}

double CPlane::GetSpeedScale(double& scale) {
  if (!m_bAdjustSpeedToAltitude) {
    scale = 1;
    return 1;
  }
  const bool oldModel = m_pGeneral && m_pGeneral->GetEngineType() == 1 && m_nFlightModelVersion <= 0;
  const double h = GetHeightAboveGroundObjectExluded() + (oldModel ? kSpeedScaleOffset : 0);
  // The speed follows the height: climbing flies faster, descending slower.
  if (m_dPrevHeightAboveGround != 0 && m_dHeight != m_dLastAbsY) {
    // Climbing from 1000 to 3000 gives 4000 / 2000 and doubles the speed. The added 1000 keeps the
    // ratio moderate near the ground. Ground that rises or falls under level flight changes
    // nothing, since the camera's own height must have changed.
    const double ratio = (h + 1000) / (m_dPrevHeightAboveGround + 1000);
    if (std::isfinite(ratio)) m_dSpeed *= ratio;
  }
  m_dPrevHeightAboveGround = h;
  m_dLastAbsY = m_dHeight;
  // 5000 gives 0.5. Below 10 the scale stays at 0.001, the value at 10, so it remains positive at
  // or under the ground.
  scale = h < 10 ? 0.001 : h / 10000;
  return scale;
}

// Free flight uses the size of b, which already carries the caller's shift factor. The other modes
// use only its sign and read shift here, through c.
void CPlane::SetSlider(double b, int) {
  if (!std::isfinite(b)) return;
  double c = b > 0 ? 0.5 : -0.5;
  if (m_pInput && m_pInput->GetKeyboard(kKeyShift)) c *= 4;
  const double dt = g_nCycleCount;
  if (m_PlaneMode == kModeFree) {
    m_dSlideStep -= b * m_dSlideSpeed * dt;
  } else if (m_PlaneMode == kModeRoute) {
    if (!m_pRoute) return;
    double r = m_pRoute->GetRadius();
    // The step is a share of the radius: 1000 becomes 950, or 800 with shift. The result stays
    // between 1 and the greatest altitude.
    r = std::max(1.0, std::min(m_dMaxAltitude, r - c * r / 10));
    const int kind = m_pRoute->GetModeIndex();
    if (kind != CRoute::kPatternRoute && kind != CRoute::kPatternNone)
      m_pRoute->SetSpeed(kLeastPatternSpeed, m_dMaxSpeed, m_pRoute->CalculatePatternNewSpeed(kind, r));
    m_pRoute->SetRadius(r);
  } else if (m_PlaneMode == kModeAttached) {
    if (m_AttachMode == 7) {
      if (m_pRender) m_pRender->SetZoom(m_pRender->m_nZoomIndex + (c >= 0 ? 1 : -1));
    } else {
      // 300 becomes 255, or 120 with shift. As the step is proportional, moving closer slows down
      // near the object.
      m_dFollowDistance = std::clamp(m_dFollowDistance - m_dFollowDistance / 10 * 3 * c, 0.0, kMaxFollowDistance);
    }
  }
}

void CPlane::SetSlider45(double b) {
  // With b = 1 the sideways step equals the forward step of the frame, which gives a diagonal of
  // 45 degrees; a standing camera does not slide.
  if (m_PlaneMode == kModeFree && std::isfinite(b)) m_dSlideStep -= b * m_dSpeed * g_nCycleCount;
}

void CPlane::ChangeElevation(double e) {
  if (!std::isfinite(e)) return;
  if (m_PlaneMode != kModeRoute) {
    m_dElevationStep += e;
    return;
  }
  // A temporary route, or one that uses its own elevation, sets the height itself, so the key has
  // no effect there.
  if (!m_pRoute || m_pRoute->IsTemporaryRoute() || m_pRoute->GetSettings().useRouteElevation) return;
  m_pRoute->SetPatternRouteElevation(m_dHeight + e);
  m_dHeight += e;
}

void CPlane::SetElevation(double e) {
  if (!std::isfinite(e)) return;
  if (m_PlaneMode == kModeRoute && m_pRoute &&
      (m_pRoute->IsTemporaryRoute() || !m_pRoute->GetSettings().useRouteElevation))
    m_pRoute->SetPatternRouteElevation(e);
  m_dHeight = e;
  // A running height hold is measured again from the new height, or the next Move would undo the
  // change. An e below the ground gives a negative value, which ends the hold.
  m_dHoldHeightAboveGround = m_dHoldHeightAboveGround >= 0 ? e - m_dGroundHeight : -1;
}

void CPlane::FlyFree(double dt) {
  m_dRoll += m_dRollRate * dt;
  // The roll is settled for the frame: its sine serves all three effects.
  const double sinRoll = CUnits::DSIN(m_dRoll);
  // The more the body rolls, the less the pitch rate lifts the nose: at a roll of 60 degrees half
  // of it remains.
  m_dPitch += m_dPitchRate * dt * CUnits::DCOS(m_dRoll);
  m_dYaw += m_dYawRate * dt;
  // The turn caused by the roll grows with speed: the factor is 1 at a fifth of the maximum and 5
  // at the maximum. The test avoids a division by zero.
  if (m_dMaxSpeed != 0) m_dYaw += m_dRollEffectYaw * sinRoll * dt * (std::fabs(m_dSpeed) / m_dMaxSpeed * 5);
  m_dYaw += m_dPitchRate * m_dPitchEffectYaw * sinRoll * dt;
  // Rolling to either side lowers the nose, because the size is subtracted.
  m_dPitch -= std::fabs(sinRoll * dt * m_dRollEffectPitch * CUnits::DCOS(m_dPitch));
  // The move works on copies, so a result that is not finite leaves the position and yaw as they
  // were.
  double x = m_dX, height = m_dHeight, y = m_dY, yaw = m_dYaw;
  OvLomixGeoMove(&x, &height, &y, m_dPitch, &yaw, m_dRoll, -m_dSlideStep, 0, m_dSpeed * dt, 0);
  if (std::isfinite(x) && std::isfinite(height) && std::isfinite(y) && std::isfinite(yaw)) {
    m_dX = x;
    m_dHeight = height;
    m_dY = y;
    m_dYaw = yaw;
  }
  m_dHeight += m_dElevationStep;
  // The hold must take the step too, because Move later sets the height from the hold. It stops at
  // 0, since a negative value means no hold.
  if (m_dElevationStep != 0 && m_dHoldHeightAboveGround >= 0)
    m_dHoldHeightAboveGround = std::max(0.0, m_dHoldHeightAboveGround + m_dElevationStep);
  m_dSlideStep = m_dElevationStep = 0;
}

void CPlane::LeaveRoute() {
  if (m_pRoute) m_pRoute->Stop();
  SetMode(kModeFree, 5, -1, 0, 0);
  AlignPlaneToCamera(0);
  // The body ends level with the whole pitch in the camera delta, while the camera's turn goes
  // into the body's yaw.
  if (m_PlaneMode == kModeFree) {
    m_dCameraDeltaPitch += m_dPitch;
    m_dPitch = 0;
    m_dYaw += m_dCameraDeltaYaw;
    m_dCameraDeltaYaw = 0;
  }
}

// True lets Move go on with its limits, even when no point was taken; false makes it return at
// once.
bool CPlane::FollowRoute(double dt) {
  if (!m_pRoute) return true;
  if (m_pRoute->IsPause(-1) && !m_pRoute->IsJump()) return true;
  _MPTVIEWPOINT vp{};
  // The route gets copies, so the camera's deltas stay unchanged when it throws.
  double deltaYaw = m_dCameraDeltaYaw, deltaPitch = m_dCameraDeltaPitch;
  int jump = 0;
  int got = 0;
  try {
    got = m_pRoute->PlayNextPoint(vp, deltaYaw, deltaPitch, jump);
  } catch (const char* text) {
    if (text && std::strcmp(text, "ImmediateTermination") == 0) return false;
    return true;
  }
  m_dCameraDeltaYaw = deltaYaw;
  m_dCameraDeltaPitch = deltaPitch;
  const tRouteSettings settings = m_pRoute->GetSettings();
  const bool pattern = m_pRoute->IsTemporaryRoute() != 0;
  if (got) {
    m_dX = vp.x;
    m_dY = vp.y;
    // Otherwise the camera keeps its own height, which the elevation keys change through
    // ChangeElevation.
    if (pattern || settings.useRouteElevation) m_dHeight = vp.height;
    if (pattern)
      m_dPitch = vp.pitch;
    else
      m_dPitch = settings.changeFlightPitch ? vp.pitch : 0;
    if (settings.useRouteCameraOffset || pattern) {
      m_dYaw = vp.yaw;
      m_dRoll = vp.roll;
    } else {
      m_dRoll = vp.roll;
      // FlyFree does not run in this mode, so the user's yaw rate is applied here.
      m_dYaw += m_dYawRate * dt;
    }
    if (jump) {
      m_pRoute->SetJump(0);
      // The jump takes no camera deltas, so the camera's pitch is added to the body's first.
      m_dPitch += m_dCameraDeltaPitch;
      JumpToPosition(m_dX, m_dY, m_dHeight, m_dYaw, m_dPitch, m_dRoll);
    }
  } else {
    const int current = m_pRoute->GetCurrentRoute();
    const bool round = m_pRoute->RoundTrip(current) != 0;
    // A one-way route ends at its last point, a round trip only when the route no longer plays.
    if ((m_pRoute->IsLastPoint(m_pRoute->GetCurrentPoint()) && !round) || (round && !m_pRoute->IsPlaying(-1)))
      LeaveRoute();
  }
  // The jump or LeaveRoute may have changed the mode, and then the route must not set the speed.
  if (m_PlaneMode != kModeRoute) return true;
  if (m_pRoute->IsPlaying(-1))
    m_dSpeed = m_pRoute->GetCurrentPointSpeed();
  else if (pattern)
    m_dSpeed = m_pRoute->GetSpeed();
  else {
    m_dSpeed = 0;
    LeaveRoute();
  }
  return true;
}

int CPlane::Move() {
  if (!m_pRender) return 0;
  const double dt = g_nCycleCount;

  if (Decays(m_dPitchRate, m_dPrevPitchRate, m_bPitchInput)) Decay(&m_dPitchRate, m_dPitchDeAccel, dt);
  m_dPrevPitchRate = m_dPitchRate;
  m_bPitchInput = 0;
  if (Decays(m_dYawRate, m_dPrevYawRate, m_bYawInput)) Decay(&m_dYawRate, m_dTurnDeAccel, dt);
  m_dPrevYawRate = m_dYawRate;
  m_bYawInput = 0;
  // A negative "Roll Max Speed" from a project would reverse the bounds,
  // which std::clamp does not allow: the bound is its size.
  m_dRollRate = std::clamp(m_dRollRate, -std::fabs(m_dRollMaxSpeed), std::fabs(m_dRollMaxSpeed));
  // Roll decays in every frame, with no test for input as for pitch and yaw.
  Decay(&m_dRollRate, m_dRollDeAccel, dt);

  if (MovementActive()) {
    // The movement may end the camera's mode while it moves: nothing of it
    // is touched after its Move.
    if (!m_pMovement->Move()) {
      NotifyInputMode(0);
      Stop();
    }
    // Steps gathered during a movement are dropped, or free flight would start with a leap.
    m_dSlideStep = m_dElevationStep = 0;
  } else if (m_PlaneMode == kModeRoute) {
    if (!FollowRoute(dt)) return 1;
  } else if (m_PlaneMode == kModeFree) {
    FlyFree(dt);
  }

  // A flat terrain keeps the camera within a unit of its extent.
  if (!m_pRender->m_bGeographic) {
    const _MPTGEOCOORD& e = m_pRender->m_Extent;
    // The extent may name its larger edge first; the flag picks the matching bounds, because
    // std::clamp needs the lower one first.
    const auto clampAxis = [](double v, double a, double b, int firstSmaller) {
      return firstSmaller ? std::clamp(v, a + 1, std::max(a + 1, b + 1)) : std::clamp(v, b - 1, std::max(b - 1, a - 1));
    };
    m_dX = clampAxis(m_dX, e.x1, e.x2, e.x1 <= e.x2);
    m_dY = clampAxis(m_dY, e.y1, e.y2, e.y1 <= e.y2);
  }

  // Kept before the query below replaces it: CollisionDetection tells an obstacle from a slope by
  // the difference.
  const double surfaceBefore = m_dSurfaceHeight;
  double surface = 0;
  if (SurfaceHeight(&surface)) m_dSurfaceHeight = surface;
  const double mesh = Ground(m_dX, m_dY, 1, m_dGroundHeight);
  m_dGroundHeight = Ground(m_dX, m_dY, 0, m_dGroundHeight);
  const double ground = m_dGroundHeight;

  if (m_PlaneMode != kModeAttached) {
    double ceiling = ground + m_dMaxAltitude;
    double horizon = 0;
    if (m_pGeneral && m_pGeneral->GetEngineType() == 1 && m_pGeneral->GetTerrainHorizonDist(&horizon) == 0 &&
        std::isfinite(horizon))
      ceiling = ground + std::min(m_dMaxAltitude, horizon / kHorizonDivisor * kHorizonShare);
    if (m_dHeight > ceiling) {
      m_dHeight = ceiling;
      Stop();
    }
  }

  // m_dOldY holds the old height and m_dOldZ the old map y, which explains the order of the
  // arguments.
  const int collided = CollisionDetection(surfaceBefore, m_dOldX, m_dOldY, m_dOldZ);

  // With a hold of 50, ground rising from 100 to 130 lifts the camera from 150 to 180. In other
  // modes, during a movement or after a hit, the hold is measured anew instead.
  if (m_dHoldHeightAboveGround >= 0) {
    if (m_PlaneMode == kModeFree && !MovementActive() && !collided)
      m_dHeight = ground + m_dHoldHeightAboveGround;
    else
      m_dHoldHeightAboveGround = m_dHeight - ground;
  }

  CutAngle(&m_dRoll);
  CutAngle(&m_dYaw);
  CutAngle(&m_dPitch);

  // A height of -7999950 over ground at 200 becomes 250, which is 50 above it. This must precede
  // the floor test, which would replace the encoded value with the floor.
  if (m_dHeight < kEncodedAboveGround && m_dHeight < ground) m_dHeight += kEncodingOffset + ground;

  const double floor = std::max(ground + m_dMinAltitude, mesh + kMeshClearance);
  if (m_dHeight < floor) {
    // After a hit the height chosen by CollisionDetection stands.
    if (!collided) m_dHeight = floor;
    SetPosition(0);
  }

  // Saved after the limits, as the place to return to when the next frame hits an obstacle.
  m_dOldX = m_dX;
  m_dOldY = m_dHeight;
  m_dOldZ = m_dY;
  return 1;
}

int CPlane::CollisionDetection(double prevSurface, double oldX, double oldHeight, double oldY) {
  if (!m_pRender || m_PlaneMode != kModeFree || m_nMouseCode != 0) return 0;
  // A surface equal to the ground means no object is here, and a camera at or above the surface
  // has not hit it.
  if (m_dSurfaceHeight == m_dGroundHeight || m_dSurfaceHeight <= m_dHeight) return 0;
  // A surface going from 100 to 120 sends the camera back; from 100 to 105 it is lifted onto the
  // surface.
  if (m_dSurfaceHeight - prevSurface > kObstacleStep) {
    // Ran into something: back to the last place, then a little behind it.
    m_dX = oldX;
    m_dHeight = oldHeight;
    m_dY = oldY;
    // A copy, so that the retreat does not turn the camera.
    double yaw = m_dYaw;
    OvLomixGeoMove(&m_dX, &m_dHeight, &m_dY, m_dPitch, &yaw, m_dRoll, 0, 0, -kBackOff, 0);
  } else {
    m_dHeight = m_dSurfaceHeight;
  }
  Stop();
  return 1;
}
