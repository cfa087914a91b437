// CRoute: the route manager of the camera. It keeps the camera routes
// (CRouteData items: waypoint routes and stored patterns), the state of the
// route being played, and the temporary route through which the camera
// flies a motion pattern (circle, race track, line, arc) around a terrain
// point, a saved location or a scene object. The camera, in its route mode,
// asks PlayNextPoint for its pose once per frame.
//
// The render window starts the patterns through SetMotionMode (its input
// modes 1 to 4), SetReference (a point with radius and angle, or an object)
// and Play; the camera's slider and elevation keys reach SetRadius,
// CalculatePatternNewSpeed, SetSpeed and SetPatternRouteElevation.
//
// Waypoint flights follow a Catmull-Rom spline through the waypoints, with
// a midpoint lifted over long or buried segments. A second segment flight
// (a Hermite curve with a distance table, a play-speed factor and pauses at
// repeated waypoints) is kept beside it.
//
// Threads: the browser's thread only. The flight statics (the segment
// state, the playback copy, the round counters, the arc's speed factor and
// the last command) are process-wide; ResetStaticsForTests resets them.
#pragma once

#include <functional>
#include <vector>

#include "app/view/route/RouteCamera.h"
#include "app/view/route/RouteData.h"
#include "app/view/route/RoutePoint.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/string/String.h"

class CRender;
class COVProfile;
struct POS_TOKEN;
class CTreeData;

// The object tree's selected item, which tells the route selection.
class IRouteTree {
 public:
  virtual ~IRouteTree() = default;
  virtual CTreeData* GetSelectedTreeData() = 0;
};

// The project messages that waypoints show, and that a deleted or written
// route releases or marks as used (the message center behind them).
class IRouteMessages {
 public:
  virtual ~IRouteMessages() = default;
  virtual void DisplayMessage(unsigned long instance, unsigned long serial, const CString& caller) = 0;
  virtual void DeleteMessage(unsigned long instance, unsigned long serial) = 0;
  virtual void SetMessageInUse(unsigned long serial) = 0;
};
class CArmy2;
class CSerialNum;

// The motion kinds: 0 circle, 1 race track, 2 line, 3 arc, 4 waypoint
// route, 5 none.
enum MOTION_MODE { kMotionCircle = 0, kMotionRaceTrack = 1, kMotionLine = 2, kMotionArc = 3, kMotionRoute = 4,
                   kMotionNone = 5 };

// The flags of the current route that the camera reads.
struct tRouteSettings {
  int useRouteElevation = 0;
  int useRouteSpeed = 0;
  int useRouteCameraOffset = 0;
  int changeFlightPitch = 0;
  int roundTrip = 0;
};

class CRoute {
 public:
  static constexpr int kPatternRoute = kMotionRoute;
  static constexpr int kPatternNone = kMotionNone;
  // Warnings by string-table id.
  static constexpr unsigned kWarnBadRouteValue = 20113;
  static constexpr unsigned kWarnZeroSegment = 20115;
  static constexpr unsigned kWarnUnknownRoute = 20116;
  static constexpr unsigned kWarnNoRouteShown = 20119;
  // One eighth of the equator: longer segments get a lifted midpoint.
  static constexpr double kLongSegment = 5009377.085697311;
  static constexpr int kTableRows = 100;

  CRoute();
  ~CRoute();
  CRoute(const CRoute&) = delete;
  CRoute& operator=(const CRoute&) = delete;

  // The camera (its stop, modes, realignment and flight model), and
  // through it the terrain heights and the object store.
  void AttachCamera(IRouteCamera* camera) { m_pPlane = camera; }
  IRouteCamera* GetCamera() const { return m_pPlane; }
  void AttachMessages(IRouteMessages* messages) { m_pMessages = messages; }
  // The object tree's selection.
  void AttachTree(IRouteTree* tree) { m_pTree = tree; }
  // The render window's start of a pattern: it lets the user mark the
  // reference point of pattern kind (0-3). Empty: nobody marks.
  void SetMotionStartHandler(std::function<void(int)> handler) { m_OnMotionStart = std::move(handler); }
  IRouteMessages* GetMessages() const { return m_pMessages; }
  // The process-wide flight statics back to their start-up values.
  static void ResetStaticsForTests();

  // --- Project life ---
  void Init();
  void UnLoad();
  CSerialNum* FindSerial(unsigned long serial, unsigned long instance);
  // Gives route n a serial number when it has none; -1 outside the list.
  long SetSerial(int n);

  // The object enumeration's step over the routes (phase 5): the unique id
  // of the route at the token's index, the phase stepping on after the last
  // route (at once for an empty list); an index outside a list that has
  // routes throws the integer 1. Other phases give an empty text.
  CString GetNextObject(POS_TOKEN& token) const;
  static constexpr int kRoutesPhase = 5;

  // --- Accessors ---
  int GetRouteType(int n) const;
  CRouteData* GetRouteData(int n) const;
  int GetNumberOfRoutes() const { return static_cast<int>(m_Routes.size()); }
  CString GetRouteFileName(int n) const;
  CString GetRouteDescription(int n) const;
  CString GetRouteStringEx(int n) const { return GetRouteDescription(n); }
  void SetRouteDescription(const CString& text, int n);
  int EnableRootMenuItems() const { return !m_bNewRoute; }
  // The points a map shows while routes are shown: the played ones while
  // playing, else the selected waypoint route's.
  int GetNumPointsForMap() const;
  int GetRoutePointForMap(int i, CRoutePoint& point) const;
  // Forget the played points (ClearRoute also empties the current route).
  void ClearRoute();
  void RemoveAll() { ForgetPoints(); }
  int GetCurrentRoute() const { return m_nCurrentRoute; }
  void SetCurrentRoute(int a, int b) { m_nCurrentRoute = b == -1 ? a : b; }
  int GetSelectedRoute() const { return m_nSelectedRoute; }
  void SetSelectedRoute(int n) { m_nSelectedRoute = n; }
  int GetCurrentRouteType() const { return m_nCurrentRouteType; }
  int IsNewRoute() const { return m_bNewRoute; }
  int WithSpeed(int n) const;
  int RoundTrip(int n) const;
  int GetNumOfRounds() const;
  int GetRoutePoint(int i, CRoutePoint& point) const;
  int GetLastPoint() const { return m_nLastPoint; }
  const CRoutePoint* GetPoints() const { return m_pPoints; }
  // The current route's flags (all 0 without one).
  tRouteSettings GetSettings() const;
  // Stores a new waypoint route item at the current index (1), or only
  // clears the waiting flag (0).
  void SetNewRoute(int on);
  // Adds route item at the end of the list (as the reader and AddRoute do)
  // and makes it current with its waypoints; the item is owned from here.
  int AppendRoute(CRouteData* item);
  // Makes route n current (read 0): a pattern route starts its pattern, a
  // waypoint route lends its waypoints. 1.
  int LoadRoute(int read, int n);

  // --- Project-file sections ---
  // Reads "ROUTES" and the routes' sections: 1, or 0 after warning 20113
  // for a value that does not start with a number. A route that cannot be
  // read is skipped (warning 20116 for an unknown form or a missing points
  // section); a malformed waypoint number throws CProfileError.
  int Load(COVProfile& profile, int unused);
  // Reads (read 1) the route line m_strRouteLine into route n, or makes
  // route n current (read 0).
  int LoadRoute(int read, int n, COVProfile* profile);
  int LoadRouteInMemory(const CString& line, COVProfile& profile);
  // Writes "ROUTES" and the waypoint routes' sections into an open writer;
  // nothing without routes. 1.
  int Save(COVProfile& profile, const CString& unused);
  void SaveInternalRoutes(COVProfile& profile);
  // The route type in the route line's first character.
  int GetRouteTypeFromString() const;
  // The pattern numbers after "PATTERN<}> " in the route line; 0 when the
  // line has none or n exceeds the route count.
  int GetRouteString(int n, CString& out) const;
  // A new empty waypoint route from the page (no waypoints can be passed
  // on this platform); null with the reason in error.
  CRouteData* AddRoute(void* waypoints, int relativeHeight, const CString& name, void* parent, CString& error);
  // How AddRoute counts the dimensions of the page's waypoint array; null
  // asks the platform's safe array (which reports none here).
  using tArrayDimensions = unsigned (*)(void* array);
  void SetArrayDimensionQuery(tArrayDimensions query) { m_ArrayDimensions = query; }
  // Draws the selected or played route as a line on the terrain (view 1).
  void ViewOnTerrain(int view);
  void SetColors(unsigned long colour);
  // The object tree's selection changed.
  void NotifySelectionChanged(unsigned id);

  // --- Commands of route items ---
  void CommandID(unsigned command, unsigned n, const CString& text);
  void StartRoute(unsigned n);
  void GoToFirstPoint();
  void GoToLastPoint();
  int LoadMenu(void* menu, unsigned n) const;
  static unsigned GetLastCommand();

  // --- Playback ---
  // One frame: 1 with the new pose in viewpoint, 0 when the motion ended.
  // A waypoint message that stops the route throws "ImmediateTermination".
  int PlayNextPoint(_MPTVIEWPOINT& viewpoint, double& cameraDeltaYaw, double& cameraDeltaPitch, int& jump);
  int Play();
  void Stop();
  int Pause();
  int IsPlaying(int n) const { return n == -1 ? m_bPlaying : (n == m_nCurrentRoute && m_bPlaying); }
  int IsPause(int n) const { return n == -1 ? m_bPause : (n == m_nCurrentRoute && m_bPause); }
  int IsRecording(int n = -1) const { return n == -1 ? m_bRecording : (n == m_nCurrentRoute && m_bRecording); }
  int IsLastPoint(int i) const { return i == m_nLastPoint; }
  int IsFirstPoint(int i) const { return i == 1; }
  int IsJump() const { return m_bJump; }
  void SetJump(int jump) { m_bJump = jump; }
  int GetCurrentPoint() const { return m_nCurrentPoint; }
  int IsPlayRouteFinished();
  double SetSpeed(double minSpeed, double maxSpeed, double speed);
  void StopFlight(double& a, double& b, double& c);
  double GetCurrentPointSpeed() const;
  int GetFirstPoint(double& x, double& y, double& height, double& yaw);
  static double GetDeltaCircle(const double& a, const double& b);
  static void SetAngInRange(double ref, double& a);
  static void CalcCRSpline(double* out, double p0, double p1, double p2, double p3);
  // Brings an angle into [0, 360) as the camera's CutAngle does (an angle
  // that is not finite becomes 0).
  static void CutAngle(double* angle);
  void LatLong2XYZ(CRoutePoint* point) const;
  void XYZ2LatLong(CRoutePoint* point) const;
  void LatLong2XYZAngles(CRoutePoint* point) const { LatLong2XYZ(point); }
  void XYZ2LatLongAngles(CRoutePoint* point) const { XYZ2LatLong(point); }
  // The waypoint flight's frame: 1 while flying, 0 when finished.
  int CalculateMotionRoute();
  // Sets the segment from waypoint m_nCurrentPoint - 1 to m_nCurrentPoint
  // up (nine Catmull-Rom channels and 100 samples); its length.
  double CalcCoefficient();

  // --- Motion patterns ---
  int SetTemporaryRoute(int on, int followObject);
  int IsTemporaryRoute() const { return m_bTemporaryRoute; }
  int GetModeIndex() const { return m_nModeIndex; }
  int GetTempObjectID() const { return m_nTempObjectID; }
  int GetCurrentRound() const { return m_nCurrentRound; }
  unsigned SetMotionMode(double x, double y, double cameraX, double cameraY, double cameraHeight, int kind);
  void SetReference(unsigned kind, double x, double heightAboveGround, double y, double radius, double angle);
  int SetReference(unsigned kind, unsigned objectId);
  void SetRadius(double radius) { m_dRadius = radius; }
  double GetRadius() const { return m_dRadius; }
  double GetSpeed() const { return m_dSpeed; }
  void SetPatternRouteElevation(double elevation) { m_dHeight = elevation; }
  void CancelMotionSelection() { m_bMotionSelection = 0; }
  double CalculatePatternDefSpeed(int kind);
  double CalculatePatternNewSpeed(int kind, double newRadius) const;
  int CalculateMotionCircle();
  int CalculateMotionRaceTrack();
  int CalculateMotionLine();
  int CalculateMotionArc();
  static double& ArcSpeedFactor();

  // --- The segment with a distance table ---
  int CalcCoefficient(double* x, double* height, double* y, CRoutePoint& p0, CRoutePoint& p1, int samples);
  void BuildTable(const double* x, const double* height, const double* y);
  int ConvertDistanceToSplineParameter(double dist, double startT, double& t, double& speed) const;
  int CheckPauseTime(double& pause, int backward);
  void SetRouteSpeed();
  int SetPlaySpeedFactor(int limit);
  double SpeedAtHeight(double x, double height, double y) const;

  // --- Route list ---
  std::vector<CRouteData*> m_Routes;
  int m_nRouteCount = 0;
  int m_nCurrentRoute = -1;
  int m_nCurrentRouteType = -1;
  int m_nSelectedRoute = -1;
  int m_nPrevSelectedRoute = -1;
  int m_bRoutesShown = 0;
  int m_bNewRoute = 0;
  CString m_strRouteLine;
  // The reader's list size at its start and its route number after a
  // route that failed.
  int m_nLoadBase = 0, m_nLoadCounter = 0;
  int m_nLoadSection = -1;  // the "ROUTES" line being read: its sections' number

  // --- Played points ---
  CRoutePoint* m_pPoints = nullptr;
  int m_nLastPoint = -1;
  int m_nCurrentPoint = 0;

  // --- Play state ---
  int m_bPlaying = 0, m_bPause = 0, m_bRecording = 0, m_bBusy = 0, m_bJump = 0, m_bInterrupt = 0;
  int m_bSegmentStart = 0;
  double m_dPlayTime = 0;
  int m_nCurrentRound = 0;
  int m_bTemporaryRoute = 0, m_bFollowObject = 0;
  int m_nTempObjectID = -1;
  int m_bMotionSelection = 0;
  std::function<void(int)> m_OnMotionStart;
  tArrayDimensions m_ArrayDimensions = nullptr;
  int m_nModeIndex = kMotionNone;

  // --- Output of a frame ---
  double m_dX = 0, m_dY = 0, m_dHeight = 0, m_dYaw = 0, m_dPitch = 0, m_dRoll = 0;
  double m_dCameraDeltaYaw = 0, m_dCameraDeltaPitch = 0;
  double m_dSpeed = 0;

  // --- Pattern geometry ---
  double m_dRefX = 0, m_dRefY = 0, m_dRefHeight = 0, m_dRadius = 0;
  double m_dPatternAngle = 0, m_dPatternHeading = 0, m_dStartAngle = 0, m_dArcDirection = -1.0;

  // --- Samples and distance table ---
  std::vector<CMidPoint> m_MidPoints;
  double m_DistanceTable[kTableRows][2] = {};
  double m_dPlaySpeedFactor = 1.0;

  // --- Drawing ---
  unsigned long m_clrRoute = 0x8000FF;
  int m_bViewOnTerrain = 0;
  void* m_pRoutePrimitive = nullptr;
  const CRoutePoint* m_pLinePoints = nullptr;  // the waypoints the line was drawn from

 private:
  CRender* Render() const;
  CArmy2* Army() const;
  bool IsGlobe() const;
  double Ground(double x, double y, double value, int accurate, double fallback) const;
  CRouteData* Current() const;
  // Forgets the played points (and their drawn line): playing and pause off.
  void ForgetPoints();
  // Puts the item at the end of the list and makes it current with its
  // waypoints (the route count is the caller's).
  int StoreRoute(CRouteData* item);
  void RemoveLine();
  // Whether points are the playback copy that Play made of item's
  // waypoints (a played route's points and line are drawn from it).
  static bool IsPlaybackCopy(const CRoutePoint* points, const CRouteData* item);
  // Forgets the playback copy when it was made from item.
  static void DropPlaybackCopy(const CRouteData* item);
  // The common start of a pattern step: 0 when the pattern ended.
  int PatternStart(int kind);
  // Counts a round for counted patterns from the running angle c.
  void CountRound(double c, int kind);
  int LineOrRaceTrack(double width);
  void ShowWaypointMessage(int w, bool check);
  void PointToMetric(double* p) const;
  void PointToLatLong(double* p) const;

  IRouteCamera* m_pPlane = nullptr;
  IRouteMessages* m_pMessages = nullptr;
  IRouteTree* m_pTree = nullptr;
};
