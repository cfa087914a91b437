// Fakes of the application's seams for the tests of app/base: the
// controller's project state, a main window, a settings store and a render
// window, all set by the test. Each installs itself while it lives.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"

namespace orvtest {

// Both fakes answer queries straight from public fields, so a test changes what its callers see by
// assigning a field between calls. Calls in the other direction leave their trace in the same
// object, as a raised counter, a longer list or a changed field that a later query returns. A
// destructor installs null and not the instance that was there before, so two fakes of one kind
// must not overlap in life. Pointers kept in the fields are handed on as they are and never freed
// here.
class FakeAppServices : public IAppServices {
 public:
  FakeAppServices() { InstallAppServices(this); }
  ~FakeAppServices() override { InstallAppServices(nullptr); }
  // A copy would not install itself, yet its destructor would uninstall the original while that is
  // still in use.
  FakeAppServices(const FakeAppServices&) = delete;
  FakeAppServices& operator=(const FakeAppServices&) = delete;

  CString GetProjectPath() override { return projectPath; }
  bool IsLoading() override { return loading; }
  bool ShowsEmptyViewTexts() override { return emptyViewTexts; }
  bool IsImporting() override { return importing; }
  void* GetMainWindow() override { return mainWindow; }
  CRegistry* GetRegistry() override { return registry; }
  void ResetConversionKey() override { ++conversionResets; }
  CLomixGeneral* GetLomixGeneral() override { return lomixGeneral; }
  CString GetTerrainPath() override { return terrainPath; }
  bool IsPolygonalEngineAccepted() override { return polygonalAccepted; }
  bool IsPolygonalEngineRequested() override { return polygonalRequested; }
  // Acceptance starts out true, so a test must clear polygonalAccepted first to see this call take
  // effect.
  void AcceptPolygonalEngine() override { polygonalAccepted = true; }
  void SetPendingLoadPath(const CString& path) override { pendingLoadPath = path; }
  // The text is copied into a std::string and must therefore not be null; the two numbers are
  // dropped.
  void SetMessageText(const char* text, int, int) override { messageTexts.push_back(text); }
  // A null serial is recorded as an empty one, because a std::string cannot be built from null.
  void NotifyObjectAction(const char* serial, int code) override { objectActions.push_back({serial ? serial : "", code}); }

  CString projectPath;
  bool loading = false;
  bool emptyViewTexts = false;
  bool importing = false;
  CString pendingLoadPath;
  void* mainWindow = nullptr;
  CRegistry* registry = nullptr;
  int conversionResets = 0;
  CLomixGeneral* lomixGeneral = nullptr;
  CString terrainPath;
  bool polygonalAccepted = true;
  bool polygonalRequested = false;
  std::vector<std::string> messageTexts;
  // The page events of objects: serial and action code, in order.
  std::vector<std::pair<std::string, int>> objectActions;
};

// One flag, renderWindow, decides both HasRenderWindow and GetClientRect; the other answers do not
// depend on it.
class FakeViewServices : public IViewServices {
 public:
  FakeViewServices() { InstallViewServices(this); }
  ~FakeViewServices() override { InstallViewServices(nullptr); }
  FakeViewServices(const FakeViewServices&) = delete;
  FakeViewServices& operator=(const FakeViewServices&) = delete;

  bool HasRenderWindow() override { return renderWindow; }
  unsigned long GetFrameCounter() override { return frames; }
  PluginWindowInfo* GetNativeWindow() override { return nativeWindow; }
  bool IsNativeWindowValid() override { return nativeValid; }
  // Without a render window the caller's rectangle stays untouched. Otherwise it starts at 0, 0,
  // so right and bottom equal the width and height, 640 and 480 by default.
  bool GetClientRect(RECT* rect) override {
    if (!renderWindow) return false;
    *rect = RECT{0, 0, clientWidth, clientHeight};
    return true;
  }
  // Shifts the point in place: with screenLeft 100 and screenTop 50, the client point 10, 20
  // becomes 110, 70.
  void ClientToScreen(POINT* point) override {
    point->x += screenLeft;
    point->y += screenTop;
  }
  void* GetObjectUnderCursor() override { return objectUnderCursor; }
  // Only the pointer is forgotten; the object it named lives on with its owner.
  void ClearObjectUnderCursor() override { objectUnderCursor = nullptr; }
  bool WaitsForFirstFrame() override { return waitsForFirstFrame; }
  // The callback is tested before the call because an empty std::function throws when called.
  // Unset, it means no hit, and the point keeps its old contents.
  bool GetHorizonPoint(int x, int y, double* point) override { return horizon && horizon(x, y, point); }
  _MPTGEOCOORD GetTerrainExtent() override { return extent; }
  bool IsGeographic() override { return geographic; }
  int GetDisplayMethod() override { return displayMethod; }
  double GetStretchX() override { return stretchX; }
  void SetStretchX(double stretch) override { stretchX = stretch; }
  double GetZoomFactor() override { return zoom; }
  bool Screen2World(int x, int y, double* point, int* type, void** object) override {
    return pick && pick(x, y, point, type, object);
  }
  // Writes three doubles, so the caller's array must have room for them.
  void GetCameraPosition(double* position) override {
    for (int k = 0; k < 3; ++k) position[k] = camera[k];
  }
  double GetFrameDuration() override { return frameDuration; }
  double GetViewYaw() override { return viewYaw; }
  double GetViewPitch() override { return viewPitch; }
  double GetCameraYaw() override { return cameraYaw; }
  double GetHeightAboveGround() override { return heightAboveGround; }
  bool GetGroundHeight(double x, double y, double* height) override { return ground && ground(x, y, height); }
  double GetSeaLevelOffset() override { return seaLevelOffset; }
  // The count rises before the callback runs, so a callback that reads homes already finds the
  // current call included.
  void HomeCamera() override {
    ++homes;
    if (home) home();
  }
  void DrawHud() override { ++hudDraws; }
  void DrawToolTip() override { ++toolTipDraws; }

  bool renderWindow = true;
  unsigned long frames = 0;
  double frameDuration = 0;
  PluginWindowInfo* nativeWindow = nullptr;
  bool nativeValid = true;
  int clientWidth = 640, clientHeight = 480;
  int screenLeft = 0, screenTop = 0;  // the client area's corner on the screen
  void* objectUnderCursor = nullptr;
  bool waitsForFirstFrame = false;
  std::function<bool(int x, int y, double* point)> horizon;
  _MPTGEOCOORD extent{};
  bool geographic = false;
  int displayMethod = 0;
  double stretchX = 1.0;
  double zoom = 1.0;
  std::function<bool(int x, int y, double* point, int* type, void** object)> pick;
  double camera[3] = {0, 0, 0};
  double viewYaw = 0, viewPitch = 0, heightAboveGround = 0;
  double cameraYaw = 0;
  // The ground height under a point (none when unset) and the project's
  // offset to sea level.
  std::function<bool(double x, double y, double* height)> ground;
  double seaLevelOffset = 0;
  int hudDraws = 0, toolTipDraws = 0;
  // HomeCamera's count and what it runs.
  int homes = 0;
  std::function<void()> home;
};

}  // namespace orvtest
