// CPlane: the camera. It holds where the camera is and where it looks (the
// body's orientation plus the camera's own turn), the project's home
// position, and the engine viewpoint record that each frame hands to the
// engine. In this form it reads the home position, goes home when a project
// has loaded, and places the camera directly; the flight model, the modes and
// the movements are not here yet.
// Threads: the browser's thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/locations/LocationData.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/string/String.h"

class COVProfile;
class CRender;
class CLomixGeneral;

class CPlane {
 public:
  // The speed argument of JumpToPosition that leaves the speed unchanged.
  static constexpr double kKeepSpeed = -99999;
  // A record field of -1 means "not given".
  static constexpr double kNotGiven = -1;
  // The engine's "no change" result, which applying a viewpoint may give.
  static constexpr int kEngineNoChange = 14;
  // The pitch limits that keep the view off the vertical.
  static constexpr double kPitchUp = 89.9;
  static constexpr double kPitchDown = 270.1;

  CPlane() = default;
  ~CPlane() = default;
  CPlane(const CPlane&) = delete;
  CPlane& operator=(const CPlane&) = delete;

  // The render settings (terrain extent, geographic flag) and the engine the
  // camera places itself through; either may be null.
  void Attach(CRender* render, CLomixGeneral* general) {
    m_pRender = render;
    m_pGeneral = general;
  }

  // Reads the mouse settings (both missing on this platform).
  void Init();
  // Reads "START_POSITION" into the home position unless flightModelOnly;
  // creates the viewpoint record. 1.
  int Load(COVProfile& profile, int flightModelOnly, int autoStartFlags);
  void UnLoad();
  // Goes home unless onlyWithStartMode is set and the project has no start
  // mode.
  void RunAutoStart(int onlyWithStartMode);
  void Home();
  // One frame of the camera: rebuilds the viewpoint record.
  void MainLoop();

  int MovePosition(double x, double y, double height, double yaw, double pitch, double roll, double cameraDeltaYaw,
                   double cameraDeltaPitch);
  // Applies a record whose -1 fields are taken from the terrain: the centre
  // of its extent, 1000 m, level.
  int JumpToPosition(const _MPTVIEWPOINT* viewpoint, double speed);
  // Builds the engine record from the body and the camera deltas.
  void SetCameraViewpoint();
  // SetCameraViewpoint; with apply set, hands the record to the engine: 1 on
  // success (or the engine's "no change"), 0 otherwise (logged).
  int SetPosition(int apply);

  // Brings a finite angle into [0, 360); a value that is not a number
  // becomes 0.
  static void CutAngle(double* angle);

  // --- Least-form movements of the page interface and the saved locations
  // (PlaneMoves.cpp): each records its call in m_Moves and places the camera
  // at once where a movement would end; the flight model and the movements
  // replace them. ---
  struct tMoveCall {
    std::string name;
    std::vector<double> args;
  };
  std::vector<tMoveCall> m_Moves;
  // The scratch location of the page's fly-to, and the item played.
  CLocationData m_Location{1};
  CTreeData* m_pCurrentPlay = nullptr;
  // The page's fly-to (x and y in terrain coordinates, yaw in the user's
  // sense): every known kind puts the camera at the end of its flight; an
  // unknown kind does nothing. 0 for a point off the terrain (warning) or
  // an unknown kind, else 1.
  int FlyTo(double x, double y, double heightAboveGround, double distance, double yaw, double pitch,
            const CString& kind);
  int Zoom(double distance, unsigned long flags, double rate);
  int Zoom(double distance, double x, double y, double height, unsigned flags, int fromPoint);
  void SetSpeed(double speed);
  void Stop();
  void OnStop();
  void SetMode(int mode, int kind, int object, int, int);
  void SetCurrentPlay(CTreeData* item) { m_pCurrentPlay = item; }
  int FlyAround(const double* centre, const double* start, double angularSpeed, int stopAtHeading, double heading);
  int Aspire(double x, double height, double y, double yaw, double pitch, unsigned long milliseconds);
  void AlignPlane(int pitch, int roll);
  // The height above the ground under the camera.
  double GetHeightAboveGround();
  // The signed shortest turn from one angle to another, in [-180, 180].
  static double GetShortArcDirection(double from, double to);
  // Whether the point lies on the terrain (always on a geographic one).
  bool CheckLocation(double x, double y) const;

  const _MPTVIEWPOINT* GetViewPoint() const { return m_pViewPoint.get(); }
  _MPTVIEWPOINT* GetViewPoint() { return m_pViewPoint.get(); }

  double m_dX = 0, m_dY = 0, m_dHeight = 0;
  double m_dYaw = 0, m_dPitch = 0, m_dRoll = 0;
  double m_dCameraDeltaYaw = 0, m_dCameraDeltaPitch = 0;
  double m_dViewYaw = 0, m_dViewPitch = 0;
  double m_dSpeed = 0;
  double m_dGroundHeight = 0;
  double m_dHoldHeightAboveGround = -1;
  double m_dMaxAltitude = 30000;
  int m_PlaneMode = 0;

  _MPTVIEWPOINT m_HomeViewPoint{};
  double m_dHomeCameraDeltaYaw = 0, m_dHomeCameraDeltaPitch = 0;
  int m_bHomeHeightAboveGround = 0;
  double m_dWaitSeconds = 0, m_dWaitRemaining = 0;
  int m_bStartModePending = 0;
  int m_bMouseYaw = 1, m_bMousePitch = 0;

 private:
  // On a terrain that is not geographic, x and y are kept inside the extent.
  void ClampToExtent(double* x, double* y) const;

  std::unique_ptr<_MPTVIEWPOINT> m_pViewPoint;
  CRender* m_pRender = nullptr;
  CLomixGeneral* m_pGeneral = nullptr;
};
