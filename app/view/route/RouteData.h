// CRouteData: one camera route as an item of the object tree: a waypoint
// route (its waypoints) or a pattern route (one stored motion pattern). It
// carries the route's flags, its identity and its tree part; the route
// manager (CRoute) owns the items and runs their commands.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "app/view/route/RoutePoint.h"
#include "wximpl/string/String.h"

class CMenu;
class CRoute;

class CRouteData : public CTreeData, public CSerialNum {
 public:
  static constexpr int kTypeWaypoints = 1;
  static constexpr int kTypePattern = 2;

  explicit CRouteData(int entry);
  ~CRouteData() override;

  // A pattern route of kind 5, or any other route without a waypoint.
  int IsEmpty() const;
  int CanRecord() override { return IsEmpty(); }
  int CanEdit();
  int CanPlay() override;
  int CanAddWaypoint();
  int GetType() const { return m_nRouteType; }
  void SetType(int type) { m_nRouteType = type; }
  CRoutePoints& GetRoutePoints() { return m_Points; }

  // With parse, value is a "ROUTES" value: its first marked string.
  void SetRouteDescription(const CString& value, int parse);
  CString GetRouteDescription() const { return m_strDescription; }
  // With parse, the second marked string of the value.
  void SetRouteFileName(const CString& value, int parse);
  CString GetRouteFileName() const { return m_strFileName; }

  // The identity part and the tree part; an item without a serial number
  // gets the next one. 1.
  int Load(const CString& record) override;
  // The identity part, then the tree part.
  CString GetStringToSave() override;
  // An empty item ignores the play command; otherwise the tree part, the
  // identity part and then the route manager run the command.
  void OnCommand(unsigned command) override;
  // The route manager's menu for this item; when it loaded, the tree part
  // and the identity part set their items too. 1 when loaded, else 0.
  int LoadMenu(CMenu* menu) override;
  int GetIconIndex() override { return 1; }
  // Deletes the project messages of the waypoints that have one; the number
  // of waypoints.
  int DeleteMessages();
  // Appends a waypoint; its height is taken above the sea level unless the
  // route's heights are relative. strMsg is a unique id "%u_%u" (its serial
  // after the underscore) or empty.
  void AddWaypoint(double x, double height, double y, double yaw, double pitch, double roll, double speed,
                   double cameraYaw, double cameraPitch, const CString& strMsg);
  // The route manager that runs this item's commands and knows the sea level.
  void SetManager(CRoute* route) { m_pManager = route; }

  CRoutePoints m_Points;
  double m_dRefX = 0, m_dRefY = 0, m_dStartX = 0, m_dStartY = 0, m_dElevation = 0, m_dSpeed = 0;
  int m_nRounds = 3;
  int m_nKind = 5;
  int m_nLastPoint = -1;
  int m_bUseRouteElevation = 1, m_bUseRouteSpeed = 1, m_bUseRouteCameraOffset = 1, m_bChangeFlightPitch = 1;
  int m_bRoundTrip = 0, m_bRelativeHeight = 0, m_bShowRouteOnMap = 0;
  CString m_strFileName;
  int m_nRouteType = -1;
  int m_nListIndex = -1;

 private:
  CRoute* m_pManager = nullptr;
};
