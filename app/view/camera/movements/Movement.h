// The camera's movements: objects that move the camera by themselves over
// several frames. The frame step runs the active movement's Move once per
// frame and stops the camera when it answers 0.
//
//   CFlyTo      to an object (then following it), a saved location or a
//               point, in a sine-bell of time; jump mode arrives at once
//   CFlyAround  circles a centre at a fixed straight distance, optionally
//               stopping at a heading
//   CDrift      drifts along a great circle at a speed; the keys still steer
//   CAspire     reaches a position and orientation in a given time
//   CZoom       changes the distance to the zoom point (or the height)
//               exponentially until a target distance
//
// Distances are metres, angles degrees, points (x, height, y); dt is the
// frame time g_nCycleCount.
// Threads: the browser's thread only.
#pragma once

#include <algorithm>

#include "app/base/geometry/EPoint.h"
#include "app/locations/Spot.h"
#include "engine/core/math/Point3.h"

class CPlane;
class CLocationData;
class CAttachmentMoveable;

class CMovement {
 public:
  // The kinds, as the bits of CPlane::StopMovement.
  static constexpr unsigned long kKindFlyTo = 1;
  static constexpr unsigned long kKindZoom = 2;
  static constexpr unsigned long kKindAspire = 4;
  static constexpr unsigned long kKindDrift = 8;
  static constexpr unsigned long kKindFlyAround = 16;

  explicit CMovement(CPlane* plane) : m_pPlane(plane) {}
  // Virtual: the camera deletes its movements through this base, which for
  // a derived movement is undefined behaviour without it.
  virtual ~CMovement() = default;
  CMovement(const CMovement&) = delete;
  CMovement& operator=(const CMovement&) = delete;

  // One frame: non-zero while the movement goes on, 0 when it ended.
  virtual int Move() = 0;
  // 1: the camera's free-flight keys are ignored while the movement runs.
  virtual int HandleKeys() { return 1; }
  virtual unsigned long Kind() const = 0;

 protected:
  CPlane* m_pPlane;
};

class CFlyTo : public CMovement {
 public:
  // Fly, jump (no duration), fast fly (shorter, no climb while travelling).
  enum FLYTO_MODE { kFly = 0, kJump = 1, kFastFly = 2 };
  // The picking mask of the view centre: terrain and the scene objects.
  static constexpr unsigned kCentreMask = 0x8000015fu;
  // The lag with which a moving object is trailed (seconds).
  static constexpr double kTrailLag = 0.2;

  explicit CFlyTo(CPlane* plane) : CMovement(plane) {}
  // Object id (-1 none) or a location; the ground point (x, y) serves
  // sub-mode 7. 1 when the fly-to can start.
  int Init(unsigned id, CLocationData* location, FLYTO_MODE mode, EPoint<double> point);
  int Move() override;
  unsigned long Kind() const override { return kKindFlyTo; }
  // Aims the target spot at the object as the camera's attach sub-mode
  // says; the object, or null when it is gone (or the sub-mode unknown).
  CAttachmentMoveable* CalculateViewPoint(unsigned id);

  unsigned GetObjectID() const { return m_nID; }
  FLYTO_MODE GetMode() const { return m_Mode; }
  // The duration parameter T and the largest distance.
  double GetDuration() const { return m_dTotalTime; }
  double GetMaxDistance() const { return m_dMaxDistance; }
  const CSpot& GetSpot() const { return m_Spot; }
  // The look-at point (x, height, y).
  const double* GetLookAt() const { return m_A; }

 private:
  unsigned m_nID = static_cast<unsigned>(-1);
  FLYTO_MODE m_Mode = kFly;
  EPoint<double> m_Point;
  // The target: S's pitch and yaw are the direction from S to the camera's
  // final place.
  CSpot m_Spot;
  double m_A[3] = {0, 0, 0};
  double m_dDistance = 0;
  double m_dTime = 0, m_dTotalTime = 0;
  double m_dMaxDistance = 0;
  int m_bTargetAtCentre = 0;
};

class CFlyAround : public CMovement {
 public:
  explicit CFlyAround(CPlane* plane) : CMovement(plane) {}
  // centre and start (x, height, y in x, y, z); (0, 0, 0) stands for the
  // picked point and the camera. 0 without a view or with radius 0.
  int Init(Point3 centre, Point3 start, double angularSpeed, int stopAtHeading, double heading);
  int Move() override;
  unsigned long Kind() const override { return kKindFlyAround; }
  double GetRadius() const { return m_dRadius; }
  const double* GetCentre() const { return m_C; }
  // The radius shrinks by d (grows for d below 0), to no less than the
  // least radius; the camera follows at the next Move.
  void ShrinkRadius(double d) { m_dRadius = std::max(m_dRadius - d, kLeastRadius); }
  static constexpr double kLeastRadius = 1;

 private:
  // Q := C moved by r along (pitch, yaw); the aim from Q back at C.
  void Place(double yaw, double* aimPitch, double* aimYaw);

  double m_C[3] = {0, 0, 0}, m_Q[3] = {0, 0, 0};
  double m_dRadius = 0, m_dSpeed = 0;
  double m_dPitch = 0, m_dYaw = 0;
  int m_bStopAtHeading = 0;
  double m_dHeading = 0;
  int m_bApproaching = 0;
};

class CDrift : public CMovement {
 public:
  CDrift(CPlane* plane, double yaw, double speed) : CMovement(plane), m_dYaw(yaw), m_dSpeed(speed) {}
  int Move() override;
  // The keys still steer during a drift.
  int HandleKeys() override { return 0; }
  unsigned long Kind() const override { return kKindDrift; }

 private:
  double m_dYaw, m_dSpeed;
};

class CAspire : public CMovement {
 public:
  explicit CAspire(CPlane* plane) : CMovement(plane) {}
  int Init(double x, double height, double y, double yaw, double pitch, unsigned long milliseconds);
  int Move() override;
  unsigned long Kind() const override { return kKindAspire; }

 private:
  double m_Target[3] = {0, 0, 0};
  double m_dYaw = 0, m_dPitch = 0;
  double m_dSpeed = 0, m_dYawRate = 0, m_dPitchRate = 0;
  double m_dViewYaw = 0, m_dViewPitch = 0;
  int m_bYawDone = 0, m_bPitchDone = 0;
};

class CZoom : public CMovement {
 public:
  static constexpr double kLeastRate = 0.001, kGreatestRate = 0.7;
  // The least distance a zoom works with: a zoom out from the ground starts
  // from it (a distance of 0 would never grow), and the page's zoom goes no
  // closer (the distance shrinks by a share a frame).
  static constexpr double kLeastDistance = 0.01;
  // Below this view pitch the zoom works on the distance to its point.
  static constexpr double kFlatView = -15;

  explicit CZoom(CPlane* plane) : CMovement(plane) { ResetZoomParameters(); }
  int Init(double targetDistance, double rate, int keepPrevious);
  int Move() override;
  unsigned long Kind() const override { return kKindZoom; }
  // d changed by the factor c per 1/30 s, for the frame time; at most the
  // largest zoom distance.
  double GetNewZoom(double d, double c) const;
  void ResetZoomParameters();
  double GetCurrentDistance() const { return m_dCurrent; }
  int IsHeightMode() const { return m_bHeightMode; }

 private:
  double m_dCurrent = 0;
  double m_dRate = 0.05;
  int m_bHeightMode = 0;
  double m_Target[3] = {0, 0, 0};
  double m_Zoom[3] = {0, 0, 0};
  int m_bIn = 1;
  double m_dTargetDistance = 0;
  int m_bFirstUse = 1;
};
