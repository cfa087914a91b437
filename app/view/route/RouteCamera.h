// IRouteCamera: what the route manager asks of the camera it flies: the
// terrain and the object store the camera sees, its stop and modes, its
// realignment and saved position, jumps, its view and flight-model limits,
// and the tree item it plays. The camera hands one to its route.
// Threads: the browser's thread only.
#pragma once

class CArmy2;
class CRender;
class CTreeData;

class IRouteCamera {
 public:
  // The camera modes the routes set.
  static constexpr int kModeFree = 0;
  static constexpr int kModeRoute = 1;

  virtual ~IRouteCamera() = default;
  virtual CRender* GetRender() const = 0;
  virtual CArmy2* GetArmy() const = 0;
  // Camera delta yaw and pitch folded into the view.
  virtual void AlignPlane(int alignYaw, int alignPitch) = 0;
  virtual void AlignPlaneToCamera(int keepPitch) = 0;
  virtual int PushPopPosition(int push) = 0;
  virtual void Stop() = 0;
  // The camera mode with a motion kind (no object, no window point).
  virtual int SetMode(int mode, int kind) = 0;
  virtual int JumpToPosition(double x, double y, double height, double yaw, double pitch, double roll) = 0;
  virtual void SetCameraDeltas(double yaw, double pitch) = 0;
  // The camera's speed scale (its height over 10 km, at least 0.001).
  virtual double GetSpeedScale() = 0;
  // The view yaw: the yaw plus the camera delta yaw.
  virtual double GetViewYaw() const = 0;
  // The camera's place (x, height, y); false when it has none to give.
  virtual bool GetPosition(double* /*place*/) const { return false; }
  // The flight model's "Max Speed" and "Min Altitude".
  virtual double GetMaxSpeed() const = 0;
  virtual double GetMinAltitude() const = 0;
  virtual void SetCurrentPlay(CTreeData* item) = 0;
  virtual CTreeData* GetCurrentPlay() const = 0;
};
