// CPlane: the camera. It holds where the camera is and where it looks (the
// body's orientation plus the camera's own turn), the flight model that
// limits how it may move, the project's home position with its start wait
// and auto start, the mode with its played item, and the engine viewpoint
// record that each frame hands to the engine. It reads and writes the
// project sections "FLIGHT_MODEL", "START_POSITION" and "START_MODE".
// Once per frame MainLoop reads the keys and the mouse, runs the flight
// model, keeps the camera inside the terrain and its altitude limits, stops
// it at surfaces and builds the viewpoint.
//
// Sources: Plane.cpp (positioning, angles, home), PlaneFlight.cpp (the
// frame step and the flight model), PlaneView.cpp (direct positioning,
// rotation, panning and the direct zoom), PlaneSections.cpp (the flight
// model and the project sections), PlaneMoves.cpp (the mode machine, the
// stops and the starters of the movements), PlaneCommands.cpp (the object
// tree's play commands), Movements.cpp (the movements of movements/).
// Threads: the browser's thread only.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/locations/LocationData.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/string/String.h"

class CArmy2;
class CGroupData;
class CMoveable2;
class CMovement;
class CZoom;
class COVProfile;
class CRender;
class CRoute;
class IRouteCamera;
class CViewInput;
class CLomixGeneral;
class CTreeData;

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
  // A height below this stands for h + 8,000,000 metres above the ground.
  static constexpr double kEncodedAboveGround = -4000000;
  static constexpr double kEncodingOffset = 8000000;
  // Share of the horizon distance the tiled engine lets the camera climb to.
  static constexpr double kHorizonShare = 0.7;

  // The number of zoom levels, and the largest zoom distance (metres).
  static constexpr int kZoomLevelCount = 5;
  static constexpr double kMaxZoomDistance = 15000000;
  // The camera modes: free flight, following the route manager, flying to
  // or following an object or a saved location. No other value is used.
  enum PLANE_MODE : int { kModeFree = 0, kModeRoute = 1, kModeAttached = 3 };
  // The sub-modes of mode 3: where the camera sees the object from (behind,
  // above, below, one side, the other side, behind and above, riding in it,
  // from a fixed ground point with the optical zoom, along its approach),
  // and the flight to the played saved location.
  enum ATTACH_MODE : int {
    kAttachBehind = 0,
    kAttachAbove = 1,
    kAttachBelow = 2,
    kAttachSide = 3,
    kAttachOtherSide = 4,
    kAttachFollow = 5,
    kAttachRide = 6,
    kAttachGround = 7,
    kAttachApproach = 8,
    kAttachPlayedLocation = 9
  };

  // Zeroes the state and sets the flight model's defaults.
  CPlane();
  ~CPlane();
  CPlane(const CPlane&) = delete;
  CPlane& operator=(const CPlane&) = delete;

  // The render settings (terrain extent, geographic flag) and the engine the
  // camera places itself through; either may be null.
  void Attach(CRender* render, CLomixGeneral* general) {
    m_pRender = render;
    m_pGeneral = general;
  }

  // The render window's inputs and the route manager the frame step reads;
  // either may be null.
  // The route learns its camera here.
  void AttachView(CViewInput* input, CRoute* route);
  // The object store the camera follows objects in; may be null.
  void AttachObjects(CArmy2* army) { m_pArmy = army; }
  CRender* GetRender() const { return m_pRender; }
  CViewInput* GetInput() const { return m_pInput; }
  CRoute* GetRoute() const { return m_pRoute; }
  CArmy2* GetArmy() const { return m_pArmy; }

  // The input kinds of SetYaw and SetPitch: a held key accelerates, a mouse
  // deflection is absolute; kind 2 changes nothing for yaw.
  enum { kInputAccel = 0, kInputAbsolute = 1, kInputNone = 2 };
  // Where an input acts: on the flight rates, on the camera deltas, or as
  // the mouse settings say.
  enum { kOnRates = 0, kOnCamera = 1, kAsSettings = 2 };

  // --- The frame step and the flight model (PlaneFlight.cpp) ---
  // One frame: keys, mouse, the motion and the viewpoint record. 1.
  int MainLoop();
  // The motion of one frame with the limits; 0 without the 3D view.
  int Move();
  int HandleKeys();
  int HandleMouse();
  void SetYaw(double v, int kind, int target);
  void SetPitch(double v, int kind, int target);
  // The speed factor that grows with the height above ground (1 when the
  // flight model does not adjust it).
  double GetSpeedScale(double& scale);
  void SetSlider(double b, int unused);
  void SetSlider45(double b);
  void ChangeElevation(double e);
  void SetElevation(double e);
  int HandleJoyStick() { return 1; }
  // 1 when the camera was stopped at a surface this frame.
  int CollisionDetection(double prevSurface, double oldX, double oldHeight, double oldY);

  // --- The flight model and the project sections ---
  // The flight model's constructor values, the zoom levels; clears the
  // ground height.
  void SetFlightModelDefaults();
  // Values for a view of the whole globe (speeds, greatest altitude, home
  // high above the equator looking down).
  void SetGlobeDefaults();
  // Reads the mouse settings (both missing on this platform).
  void Init();
  // Reads "FLIGHT_MODEL" and, unless flightModelOnly, "START_POSITION" and
  // "START_MODE"; ends in free flight with a viewpoint record. A number that
  // is not finite counts as a missing key. 1.
  int Load(COVProfile& profile, int flightModelOnly, int autoStartFlags);
  // Hands "START_MODE" to the auto start and marks it pending. 1.
  int LoadStartMode(COVProfile& profile, int autoStartFlags);
  // Writers of "START_POSITION" and "FLIGHT_MODEL", and of "START_MODE",
  // into an open writer. 1.
  int Save(COVProfile& profile);
  int SaveStartMode(COVProfile& profile);
  // The project closed: no auto-start object, no played item, the flight
  // model's defaults.
  void UnLoad();
  // --- Home and auto start ---
  // Unless onlyWithStartMode is set and the project has no start mode, runs
  // the auto start (home, then the auto-start object). Clears the pending
  // start mode.
  void RunAutoStart(int onlyWithStartMode);
  // Ends a start wait that runs, to free flight.
  void StopAutoStart();
  // Jumps to the home position with the home's camera deltas; before the
  // render window's first frame the view is rendered at once.
  void Home();
  // The current position and orientation become the home.
  void SetPositionAsHome();

  // --- Queries ---
  double GetHeightAboveGroundObjectExluded() const { return m_dHeight - m_dGroundHeight; }
  // The height plus the render settings' delta to sea level.
  double GetHeightAboveSeaLevel() const;
  // Zoom level i (0..4); 0 for any other index.
  double GetZoomLevel(int i) const;
  // -1 outside mode 3.
  int GetModeIndex() const { return m_PlaneMode == kModeAttached ? m_AttachMode : -1; }
  void ForceFlyToEndPosition() { m_bKeepAttachMode = 1; }
  void OnHorizonDistanceChanged(double) {}
  // Places the camera; a value that is not finite leaves it as it was (0).
  int MovePosition(double x, double y, double height, double yaw, double pitch, double roll, double cameraDeltaYaw,
                   double cameraDeltaPitch);
  // Applies a record whose -1 fields are taken from the terrain: the centre
  // of its extent, 1000 m, level.
  int JumpToPosition(const _MPTVIEWPOINT* viewpoint, double speed);
  // Free flight at the place (speed 0): warning 20088 and 0 for a place off
  // the terrain or a value that is not finite.
  int JumpToPosition(double x, double y, double height, double yaw, double pitch, double roll);
  // Looks at the point from a quarter of its distance (at most half the
  // height): warning 20050 and 0 when the point is refused.
  int JumpToTerrainPoint(double x, double y, double height);
  // push: saves the position into the one slot; 0: jumps back to it.
  int PushPopPosition(int push);
  // Only in free flight: the pitch into the camera delta pitch, the camera
  // delta yaw into the yaw.
  void AlignPlane(int alignYaw, int alignPitch);
  // The camera deltas into the body (the pitch kept when asked).
  void AlignPlaneToCamera(int keepPitch);
  // The pitch and yaw from one point to another (roll 0).
  _MPTVIEWPOINT GetViewAngle(_MPTVIEWPOINT from, _MPTVIEWPOINT to);
  // Rotates around the render window's point of interest.
  void SetPositionForPOI(double u, double v);
  // Moves over the ground with the mouse.
  void SetPositionForPanning(double u, double v);
  // The distance the zoom works on: the running zoom movement's own
  // distance, else the height above ground or the distance to the zoom point.
  double GetCurrentZoomDistance();
  // Forgets what the zoom movement kept from its last run (its mode, its
  // distance and its target), so that the next zoom measures afresh.
  void ResetZoom();
  void SetZoomIndex(int i);
  // Builds the engine record from the body and the camera deltas.
  void SetCameraViewpoint();
  // SetCameraViewpoint; with apply set, hands the record to the engine: 1 on
  // success (or the engine's "no change"), 0 otherwise (logged).
  int SetPosition(int apply);

  // Brings any finite angle into [0, 360); an angle that is not finite
  // becomes 0 (logged).
  static void CutAngle(double* angle);

  // --- Modes, stops and movements (PlaneMoves.cpp). Each starter and stop
  // records its call in m_Moves (the latest kMoveRecordLimit calls). ---
  struct tMoveCall {
    std::string name;
    std::vector<double> args;
  };
  static constexpr std::size_t kMoveRecordLimit = 64;
  std::vector<tMoveCall> m_Moves;
  // The scratch location of the page's fly-to, and the item played.
  CLocationData m_Location{1};
  CTreeData* m_pCurrentPlay = nullptr;
  // The page's fly-to (x and y in terrain coordinates, yaw in the user's
  // sense): the kind (any case) starts a fly-to, a jump or a motion pattern
  // through the scratch location; an unknown kind does nothing. 0 for a
  // point off the terrain or a value that is not finite (warning 20050, the
  // camera unchanged) or an unknown kind, else 1.
  int FlyTo(double x, double y, double heightAboveGround, double distance, double yaw, double pitch,
            const CString& kind);
  // A zoom movement towards the distance at the rate; flag bit 0 continues
  // the running zoom. 0 when it does not start (a value not finite).
  int Zoom(double distance, unsigned long flags, double rate);
  // Moves the camera d metres straight towards the point (away when d is
  // negative, or from the point with fromPoint); during a fly-around only its
  // radius shrinks by d (to at least 1 m). 0 for values that are not finite.
  int Zoom(double distance, double x, double y, double height, unsigned flags, int fromPoint);
  // In free flight within the flight model's bounds; in mode 1 through the
  // route manager. A speed that is not finite changes nothing.
  void SetSpeed(double speed);
  // Ends what the camera does: the item played ends (unless a route is
  // recorded), a route flight stops, an attached camera returns to free
  // flight, free flight folds its pitch and turn into the camera deltas as
  // the mouse settings say and halts; the mouse pauses until its next
  // action and the zoom point is forgotten.
  void Stop();
  // The page's and the window's stop: also ends a start wait and a route
  // recording.
  void OnStop();
  // The mode machine: 0 free flight, 1 the route manager (kind: the motion
  // pattern; x, y a window point), 3 flying to and following an object (kind:
  // the attach sub-mode; x, y the ground point of sub-mode 7) or the played
  // saved location (kind 9). 1, or 0 when refused. Throws "Object was
  // deleted by client" when the page deleted the object while it was told
  // of the new input mode (the camera is free then).
  int SetMode(PLANE_MODE mode, int kind, unsigned id, double x, double y);
  int CloseCurrentPlaneMode(PLANE_MODE mode);
  // An object's command attaching the camera: the sub-mode is kept as asked.
  void SetPlaneAttach(ATTACH_MODE attachMode, unsigned id);
  // 0 for an object that moves (attached, a vehicle, a moving video).
  static int IsStatic(CMoveable2* object);
  // Deletes the active movement (the zoom movement is kept).
  void ClearMovement();
  // Stops when the active movement's kind has its bit in kinds (1 fly-to,
  // only with force or without an object; 2 zoom, 4 aspire, 8 drift, 16
  // fly-around).
  void StopMovement(unsigned long kinds, int force);
  CMovement* GetMovement() const { return m_pMovement; }
  CZoom* GetZoomMovement() const { return m_pZoom.get(); }
  void SetCurrentPlay(CTreeData* item) { m_pCurrentPlay = item; }
  // Flies around the centre from the start (see CFlyAround); 0 when it does
  // not start (values not finite, radius 0).
  int FlyAround(const double* centre, const double* start, double angularSpeed, int stopAtHeading, double heading);
  // Reaches the place and view in the time; 0 for values not finite.
  int Aspire(double x, double height, double y, double yaw, double pitch, unsigned long milliseconds);
  // Drifts along the yaw at the speed; 0 for values not finite.
  int Drift(double yaw, double speed);
  // Jumps to the object's view at once and returns to free flight; 0 for
  // id -1.
  int JumpToID(unsigned id);
  // The render window's fly in and out at a window point (a third or three
  // times the distance), fast fly or jump. 0.
  int FlyInOut(CSerialNum* object, int pointX, int pointY, int in, int jump);

  // --- The object tree's play commands (PlaneCommands.cpp): whether each is
  // available for the selected item, and the commands. ---
  int UpdatePlay();
  int UpdateRotatePlay();
  // Pause and stop are offered while a route plays that is not a pattern
  // route; stop also while an item is played.
  int UpdatePause();
  int UpdateStop();
  bool PlaysWaypointRoute() const;
  int UpdateRewind();
  int UpdateFastForward();
  void OnPlay();
  void OnRotatePlay();
  void OnPause();
  void OnRecord();
  // The height above the ground under the camera.
  double GetHeightAboveGround();
  // The signed shortest turn from one angle to another, in [-180, 180].
  static double GetShortArcDirection(double from, double to);
  // Whether the point lies on the terrain, by the render settings' test
  // (on a globe a latitude within the poles); any without render settings.
  bool CheckLocation(double x, double y) const;

  const _MPTVIEWPOINT* GetViewPoint() const { return m_pViewPoint.get(); }
  _MPTVIEWPOINT* GetViewPoint() { return m_pViewPoint.get(); }

  // Position and orientation.
  double m_dX = 0, m_dY = 0, m_dHeight = 0;
  double m_dYaw = 0, m_dPitch = 0, m_dRoll = 0;
  double m_dCameraDeltaYaw = 0, m_dCameraDeltaPitch = 0;
  double m_dViewYaw = 0, m_dViewPitch = 0;

  // Motion.
  double m_dSpeed = 0;
  double m_dPitchRate = 0, m_dYawRate = 0, m_dRollRate = 0;
  double m_dPrevPitchRate = 0, m_dPrevYawRate = 0;
  double m_dSlideSpeed = 0;
  double m_dSlideStep = 0, m_dElevationStep = 0;
  double m_dHoldHeightAboveGround = -1;
  double m_dGroundHeight = 0;
  double m_dSurfaceHeight = 0;
  double m_dPrevHeightAboveGround = 0;
  double m_dPanRamp = 0.01;

  // The flight model ("FLIGHT_MODEL"; values of SetFlightModelDefaults).
  double m_dMaxSpeed = 0, m_dMinSpeed = 0, m_dSpeedAccel = 0, m_dSpeedDeAccel = 0;
  double m_dMinAltitude = 0, m_dMaxAltitude = 0, m_dAltitudeSpeed = 0;
  double m_dTurnMaxSpeed = 0, m_dTurnAccel = 0, m_dTurnDeAccel = 0;
  double m_dPitchMaxSpeed = 0, m_dPitchAccel = 0, m_dPitchDeAccel = 0;
  double m_dRollMaxSpeed = 0, m_dRollAccel = 0, m_dRollDeAccel = 0;
  double m_dRollEffectPitch = 0, m_dRollEffectYaw = 0, m_dPitchEffectYaw = 0, m_dPitchEffectSpeed = 0;
  int m_bAdjustSpeedToAltitude = 0;
  int m_nFlightModelVersion = 0;
  double m_dZoomLevel[kZoomLevelCount] = {};
  double m_dMaxZoomDistance = kMaxZoomDistance;

  // Home ("START_POSITION").
  _MPTVIEWPOINT m_HomeViewPoint{};
  double m_dHomeCameraDeltaYaw = 0, m_dHomeCameraDeltaPitch = 0;
  int m_bHomeHeightAboveGround = 0;
  double m_dWaitSeconds = 0, m_dWaitRemaining = 0;
  // Set by the first frame of a start wait, from which the wait counts.
  int m_bWaitStarted = 0;

  // Mode and movement.
  PLANE_MODE m_PlaneMode = kModeFree;
  // One of ATTACH_MODE.
  int m_AttachMode = kAttachFollow;
  double m_dFollowDistance = 300;
  unsigned m_nAttachedObject = static_cast<unsigned>(-1);
  int m_nSavedZoomIndex = 2;
  int m_bKeepAttachMode = 0;
  int m_bStartModePending = 0;
  // Set by the movements and the direct zoom: the render window keeps its
  // zoom centre through the frame's move, and clears it after every frame.
  int m_bMovedByProgram = 0;
  int m_bMouseYaw = 1, m_bMousePitch = 0;
  // A left release folds the camera deltas into the body (AlignPlaneToCamera)
  // instead of levelling the pitch (AlignPlane).
  int m_bAlignToCamera = 0;

  // The frame step's inputs and state.
  int m_bPitchInput = 0, m_bYawInput = 0;
  int m_nMouseCode = 0;
  double m_dOldX = 0, m_dOldY = 0, m_dOldZ = 0;
  double m_dLastAbsY = 0;

 private:
  // Clears the speed, the rates, the steps and the ground heights, and
  // takes the slide speed from the flight model.
  void ClearMotion();
  void LoadFlightModel(COVProfile& profile);
  void LoadStartPosition(COVProfile& profile);
  void RecordMove(const char* name, std::initializer_list<double> args);
  // Tells the item played that it stopped and forgets it.
  void EndPlay();
  // On a terrain that is not geographic, x and y are kept inside the extent.
  void ClampToExtent(double* x, double* y) const;

  bool MovementActive() const { return m_pMovement != nullptr; }
  // Makes the movement the active one (owned; the zoom movement is kept
  // apart).
  void SetMovement(std::unique_ptr<CMovement> movement);
  // Tells the page the input mode.
  static void NotifyInputMode(int mode);
  // The tree data of the item selected in the object tree, and the selected
  // group when it is locked; null without.
  CTreeData* SelectedTreeData() const;
  CGroupData* SelectedLockedGroup() const;
  // Free flight's motion of one frame.
  void FlyFree(double dt);
  // The route manager's motion of one frame; false ends the step at once.
  bool FollowRoute(double dt);
  // Leaves the route for free flight with the camera deltas folded.
  void LeaveRoute();
  // The optical zoom factor that slows turns in a magnified view.
  double ZoomFactor() const;
  // The ground under (x, y): of the terrain data, or of the displayed mesh.
  double Ground(double x, double y, int drawn, double fallback) const;
  // The surface with objects at the camera; false when it is not known.
  bool SurfaceHeight(double* height) const;
  // The camera's placement, kept across a refused viewpoint.
  struct tPose {
    double x, y, height, yaw, pitch, roll, deltaYaw, deltaPitch, viewYaw, viewPitch, speed;
    _MPTVIEWPOINT record;
    PLANE_MODE mode;
  };
  tPose SavePose() const;
  void RestorePose(const tPose& pose);

  std::unique_ptr<_MPTVIEWPOINT> m_pViewPoint;
  CViewInput* m_pInput = nullptr;
  CRoute* m_pRoute = nullptr;
  // What the route asks of this camera.
  std::shared_ptr<IRouteCamera> m_pRouteCamera;
  CRender* m_pRender = nullptr;
  CLomixGeneral* m_pGeneral = nullptr;
  CArmy2* m_pArmy = nullptr;
  // How deep Stop calls itself (through the return to free flight).
  int m_nStopDepth = 0;
  // The active movement (owned, or the zoom movement) and the zoom
  // movement, made on first use and kept.
  CMovement* m_pMovement = nullptr;
  std::unique_ptr<CMovement> m_pOwnedMovement;
  std::unique_ptr<CZoom> m_pZoom;
};
