// CVehicle3: a ground or aerial vehicle that follows a list of waypoints,
// shown as a 3D model, a text label, a picture label or nothing. Its record
// is a line of the DYNAMIC_OBJECTS or COMM_OBJECTS section, or an object
// stream with code 6000; the look's resource is an entry of the store's
// model, text or image list.
//
// Heights: a height below -1,000,000 handed to the engine means metres
// above the ground minus 8,000,000.
// Threads: the browser's thread only.
#pragma once

#include <vector>

#include "app/base/bridge/LomixLabel.h"
#include "app/base/bridge/LomixModel.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/objects/store/OrvandelLabel2.h"
#include "wximpl/string/String.h"

class CArmy2;

enum DynamicMotionStyle { kMotionGround = 0, kMotionAirplane = 1, kMotionHelicopter = 2, kMotionHover = 3 };
enum DynamicObjectType { kLookModel = 0, kLookText = 1, kLookPicture = 2, kLookNone = 3 };

class CVehicle3 : public CAttachmentMoveable {
 public:
  static constexpr double kRelativeMarker = 8000000.0;
  static constexpr double kNewDestinationDistance = -9999999.0;
  static constexpr unsigned kMsgBadInlineSource = 20072;
  // The flags word of every vehicle: among others, its record carries no
  // ground-object item.
  static constexpr unsigned long kFlags = 0x8810F;

  CVehicle3(int kind, int comm);
  ~CVehicle3() override;

  // --- The store entry and the placeable object ---
  void Show(int show) override;
  int GetDefaultList() override { return 0; }
  unsigned GetValidHeightTypes() override { return m_nMotionStyle == kMotionGround ? 1u : 9u; }
  int SetHeightType(int type, int keep, int accuracy) override;
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override;
  int Move() override;
  int IsValid() override;
  CString GetStringToSave() override;
  int Load(const CString& record) override;
  CString GetType() override;
  int GetIconIndex() override { return 4; }
  int Draw() override;
  void* GetNextInstance(int& cursor) const override;
  CMoveable2* CreateCopy(int kind) override;
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override;
  // The engine's exposure time of the model when it has an instance, else
  // of the label.
  int GetExposureQuality(double* seconds) override;
  int ResetExposureQuality() override;

  // --- Waypoints ---
  // Inserts before index (-1 or the count append); 0 for another index
  // outside the list. The largest double as speed takes the default.
  int AddTargetPoint(double x, double y, double height, double speed, int index);
  void DeleteWaypoint(int index);
  // Back to following at waypoint index (outside the list: 0); does nothing
  // with fewer than two waypoints.
  void Restart(int index);
  // The next point of a comma-separated list: the new position, the list's
  // length at its end, or -1 when nothing more can be read.
  static int GetNextCoord(int& pos, const CString& list, double& x, double& y, double& h);

  // --- Appearance (each redraws) ---
  void SetFileName(const CString& path);
  void SetScale(double scale);
  void SetText(const CString& text);
  CString GetText() const { return m_TextDesc.GetText(); }
  void SetFgColor(unsigned long color);
  unsigned long GetFgColor() const;
  void SetBgColor(unsigned long color);
  unsigned long GetBgColor() const;
  void SetFontName(const CString& name);
  void SetFontSize(int size);
  int GetFontSize() const { return 24; }
  void SetFontStyle(unsigned long style);
  unsigned long GetFontStyle() const;
  virtual void SetBgOpacity(double opacity);
  virtual double GetBgOpacity() { return m_TextDesc.m_dBackOpacity; }
  void SetMotionStyle(int style);
  void SetObjectType(int look);
  void InitParameters(int all);

  // --- Pose, destination and factory (nothing in the viewer calls them) ---
  // Store the pose (the height in the vehicle's own type) without moving the
  // engine object.
  void JumpToPosition(double x, double y, double height, double yaw, double pitch, double roll);
  void JumpToPosition(double x, double y, double yaw);
  // The destination: position, height in the vehicle's type, speed.
  void SetDestination(double x, double y, double height, double speed);
  int GetFileObjectData() { return 1; }
  void AutoScaleObject() {}
  // The instance that shows the vehicle selected: none.
  virtual void* GetSelectionInstance() { return nullptr; }
  // The page's factory: a vehicle of the style and look showing source (a
  // model or picture file, or the text), outside the tree when parent is
  // -1, registered with the store. 0, with *out the vehicle.
  static int ComCreateVehicle(int style, int type, CString source, double scale, int heightType, long parent,
                              CString name, CVehicle3** out);

  int m_nObjectType = kLookModel;
  int m_nMotionStyle = kMotionGround;
  double m_dSpeed = 0;
  int m_nTurnState = 0;
  double m_dDestX = 0, m_dDestY = 0, m_dDestHeight = 0;
  double m_dDestSpeed = 0;
  double m_dDestYaw = 0;
  int m_bApproaching = 0;
  double m_dScale = -1.0;
  int m_nResourceIndex = -1;
  double m_dPrevDistance = -99999999.0;
  double m_dMaxRoll = 0;
  int m_nPointCount = 0;
  int m_nTargetPoint = -1;
  double m_dDefaultSpeed = 0;
  double m_dRollRate = 0;
  double m_dTurnRate = 0;
  double m_dAcceleration = 0;
  int m_nFileObjectIndex = -1;
  int m_bRoundTrip = 1;
  std::vector<double> m_arrX, m_arrY, m_arrHeight, m_arrTime, m_arrSpeed;
  int m_bPathEnded = 0;
  CLomix3D m_Model;
  CLomixLabel m_Label;
  COrvandelLabel2 m_TextDesc;
  CString m_strSource;
  CString m_strLoadedSource;
  int m_bCommObject = 0;
  CString m_strFileObject;
  int m_bFlipTexture = 1;
  int m_bCreatedFlipTexture = 1;
  double m_dLastPointDistance = 0;
  int m_nLastPointIndex = -1;
  CString m_strModelSource;
  CString m_strPictureSource;

 protected:
  // --- Motion (one frame; dt is the last frame's duration) ---
  static double FrameDuration();
  // Returns false when the frame ends without placing the look.
  bool FollowWaypoints();
  void SetSpeed(double dt);
  void SetDirection(double dt);
  // Moves from the vehicle's absolute height, own.
  void SetLocation(double dt, double own);
  // toDestination: a ground vehicle's distance on the ground to its
  // destination (unused in the air).
  void SetAirHeight(double toDestination);
  int InTargetPoint(double dt);
  // The same with a ground vehicle's distance to its destination known.
  int InTargetPoint(double dt, double toDestination);
  void SetAirPitch(double dt);
  void SetAirRoll(double dt);
  void SetGroundPitch(double distance, double dt);
  void SetGroundRoll(double distance, double dt);
  void SetNextFileObjectPoint();
  // Tells the page the destination was reached.
  virtual void OnArrival();
  // The slope under the vehicle between probes moved sideways and forward
  // by the distances and back, in degrees (0 below 0.1 m of difference).
  double SlopeAngle(double sideways, double forward) const;
  double AbsolutePointHeight(int i) const;
  double AbsoluteHeight() const;
  double DestinationAbsoluteHeight() const;
  void SetDestination(int i);

 private:
  int LoadRecord(const CString& record);
  void LoadInline(const CString& record);
  bool MakeTextLabel(double x, double height, double y);
  void MakeFont();
  static CArmy2* Store();
};
