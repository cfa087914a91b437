// The seams through which the lower layers of the application reach the
// layers above them. The application object (the top of the application)
// installs its implementations at start-up; until then, and in tests that
// install nothing, the defaults below answer as an application without a
// project, main window, render window or page would. Tests install fakes.
//
//   IAppServices   the controller's project state, the settings store, the
//                  main window, the browser's allocator for texts handed to
//                  the page, and the events to the page
//   IViewServices  the render window, the render settings, the camera, the
//                  head-up display and the tooltip
//
// Installing keeps the pointer, not the object: the installer keeps it alive
// until it installs null (which restores the default).
// Threads: the browser's thread only.
#pragma once

#include <cstddef>

#include "engine/core/lomix/Lomix.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"

class CControlData;
class CLomixGeneral;
class CRegistry;

// The project-file version this build writes and reads: the controller's
// project-file version text, which does not change while a project loads.
inline constexpr const char* g_OrvandelVersion = "5.00.002";

class IAppServices {
 public:
  virtual ~IAppServices() = default;

  // --- The controller ---
  // The path of the open project file (empty when none).
  virtual CString GetProjectPath() { return CString(); }
  // Whether a project is being loaded.
  virtual bool IsLoading() { return false; }
  // Whether the project being loaded is imported into the open one.
  virtual bool IsImporting() { return false; }
  // Locates a file a project names: 2 found under path, 5 found beside the
  // project (found takes the located name), 4 missing (the load goes on
  // without it), 3 give up. The default: 2 when path is a file, else 4.
  virtual int CheckFile(const CString& path, CString& found, int kind);
  // Whether the open project is being closed.
  virtual bool IsClosing() { return false; }
  // The page module's flag that asks for the empty view's texts; nothing
  // sets it on this platform.
  virtual bool ShowsEmptyViewTexts() { return false; }
  // The control registered under a number (0 the render window, 1 the
  // object tree); null without one or without the application core.
  virtual CControlData* GetControlData(int /*id*/) { return nullptr; }
  // Whether a layer file is being imported into the open project.
  virtual bool IsLayerImport() { return false; }
  // The project-file version text.
  virtual CString GetFlyFileVersion() { return CString(g_OrvandelVersion); }

  // --- The application object ---
  // The settings store; null when there is none (every setting then keeps
  // its reader's default).
  virtual CRegistry* GetRegistry() { return nullptr; }
  // The main window, owner of message boxes; null when there is none.
  virtual void* GetMainWindow() { return nullptr; }
  // A block of `size` bytes for a text handed to the page, which frees it
  // with the browser's allocator; null when it cannot be had. The default
  // asks the installed page-text allocator (below), null without one.
  virtual void* AllocPageText(std::size_t size);

  // --- Events to the page (best effort: the defaults send nothing) ---
  // A numbered event (0 loading finished, 2 a frame begins, 5 view drawn).
  virtual void NotifyEvent(int /*event*/) {}
  // The object tree's report of an action on a node (15 deleted, 23 a
  // group added).
  virtual void NotifyTreeAction(unsigned long /*node*/, int /*action*/) {}
  // A message for the page with its source; 0, the page cannot claim it.
  virtual int NotifyMessage(const char* /*text*/, const char* /*source*/) { return 0; }
  // A mouse event of the render window; 0, the window goes on handling it.
  virtual int NotifyMouse(int /*kind*/, unsigned /*flags*/, int /*x*/, int /*y*/, int /*wheel*/) { return 0; }
  // The coordinate conversion of the units changed.
  virtual void ResetConversionKey() {}
  // The render window's input mode as the camera sets it (0 navigation, 2
  // a movement runs); the page's handler may act on the objects.
  virtual void NotifyInputMode(int /*mode*/) {}
  // An action on an object, named by its serial text, with its code.
  virtual void NotifyObjectAction(const char* /*serial*/, int /*code*/) {}

  // --- The engine bridge and the application's engine wishes ---
  // The terrain bridge the application object made; null before.
  virtual CLomixGeneral* GetLomixGeneral() { return nullptr; }
  // The database path the controller names (empty when none).
  virtual CString GetTerrainPath() { return CString(); }
  // Whether the polygonal engine is accepted (set from the start) or
  // requested.
  virtual bool IsPolygonalEngineAccepted() { return true; }
  virtual bool IsPolygonalEngineRequested() { return false; }
  // Turns the polygonal-engine switch on (the user accepted it).
  virtual void AcceptPolygonalEngine() {}
  // The project path the application opens again at its next chance.
  virtual void SetPendingLoadPath(const CString& /*path*/) {}
  // The project's data copyright text.
  virtual CString GetDataCopyright() { return CString(); }
  // A text for the controller's message line.
  virtual void SetMessageText(const char* /*text*/, int /*a*/, int /*b*/) {}
  // The render window's quality report of a frame (resolution percent and
  // transfer rate); the controller passes it to the page.
  virtual void SetTerrainQualityAndStream(int /*quality*/, int /*rate*/) {}
};

class IViewServices {
 public:
  virtual ~IViewServices() = default;

  // Whether the render window exists.
  virtual bool HasRenderWindow() { return false; }
  // The render window's frame counter, raised once per drawn frame; 0
  // without a render window.
  virtual unsigned long GetFrameCounter() { return 0; }

  // --- The render window (defaults: there is none) ---
  // The browser's window record the engine draws into; null without one.
  virtual PluginWindowInfo* GetNativeWindow() { return nullptr; }
  // Whether the native window is still a valid window.
  virtual bool IsNativeWindowValid() { return false; }
  // The client rectangle (0, 0, width, height); false without a window.
  virtual bool GetClientRect(RECT* /*rect*/) { return false; }
  // A client point to screen coordinates (unchanged without a window).
  virtual void ClientToScreen(POINT* /*point*/) {}
  // The engine object recorded under the cursor in the current frame, and
  // clearing that record.
  virtual void* GetObjectUnderCursor() { return nullptr; }
  virtual void ClearObjectUnderCursor() {}
  // Whether the window still waits for its first frame.
  virtual bool WaitsForFirstFrame() { return false; }
  // The point of the horizon under a window point (x, height, y); false
  // when there is none.
  virtual bool GetHorizonPoint(int /*x*/, int /*y*/, double* /*point*/) { return false; }

  // --- The render settings ---
  // The terrain extent fetched when the terrain opened (zeros before).
  virtual _MPTGEOCOORD GetTerrainExtent() { return _MPTGEOCOORD{}; }
  // Whether the terrain is geographic (longitude and latitude).
  virtual bool IsGeographic() { return false; }
  // The four texts of the terrain's coordinate system (group, system,
  // datum and unit keys); empty without a terrain.
  virtual void GetCoordinateSystemKeys(CString& group, CString& system, CString& datum, CString& unit) {
    group = system = datum = unit = CString();
  }
  // The display method (2: the terrain is shown without the polygonal
  // engine).
  virtual int GetDisplayMethod() { return 0; }
  // The horizontal stretch.
  virtual double GetStretchX() { return 1.0; }
  virtual void SetStretchX(double /*stretch*/) {}
  // The zoom factor (1: the normal field of view).
  virtual double GetZoomFactor() { return 1.0; }
  // Picks under a window point with the kinds of *type as mask; the point
  // (x, height, y), the kind hit in *type and the object; false when the
  // pick fails.
  virtual bool Screen2World(int /*x*/, int /*y*/, double* /*point*/, int* /*type*/, void** /*object*/) {
    return false;
  }
  // The ground height under (x, y); false when there is none.
  virtual bool GetGroundHeight(double /*x*/, double /*y*/, double* /*height*/) { return false; }
  // The same sampled at the given resolution (GetGroundHeight's is 0).
  virtual bool GetGroundHeightAtResolution(double x, double y, double /*resolution*/, double* height) {
    return GetGroundHeight(x, y, height);
  }
  // The project's offset from the terrain's heights to sea level (its
  // "DeltaToSeaLevel"); 0 without one.
  virtual double GetSeaLevelOffset() { return 0; }
  // The height under (x, y) with the objects standing there (a building's
  // roof); 0 where there is none.
  virtual double GetGroundHeightWithObjects(double x, double y) {
    double height = 0;
    return GetGroundHeight(x, y, &height) ? height : 0;
  }
  // The duration of the last frame in seconds (0 before the first frame).
  virtual double GetFrameDuration() { return 0; }

  // --- The camera ---
  // The position (x, height, y); zeros without a camera.
  virtual void GetCameraPosition(double* position) { position[0] = position[1] = position[2] = 0; }
  virtual double GetViewYaw() { return 0; }
  virtual double GetViewPitch() { return 0; }
  virtual double GetHeightAboveGround() { return 0; }
  // The camera body's yaw in degrees (without the camera's own turn).
  virtual double GetCameraYaw() { return 0; }

  // --- The camera's commands and the routes, as the saved locations and
  // the tree items give them (defaults: no camera, no route) ---
  // A pose: x, y, height, yaw, pitch, roll, camera delta yaw, camera delta
  // pitch, in the camera's own (internal) values.
  virtual void StopCamera() {}
  // Sends the camera to the project's home position.
  virtual void HomeCamera() {}
  // The camera's mode and the kind of its movement (0, 0 free flight).
  virtual void SetCameraMode(int /*mode*/, int /*kind*/) {}
  // The item the camera plays (flies to or circles); null for none.
  virtual void SetCurrentPlay(void* /*item*/) {}
  virtual void* GetCurrentPlay() { return nullptr; }
  // Cancels the camera's pending auto start, when it has one.
  virtual void StopAutoStart() {}
  // Gives the render window the keyboard focus (nothing without one).
  virtual void FocusRenderWindow() {}
  // Moves the camera to the pose (all eight values).
  virtual void MoveCamera(const double* /*pose*/) {}
  // Sets the body's yaw and pitch and the camera's deltas.
  virtual void SetCameraAngles(double /*yaw*/, double /*pitch*/, double /*deltaYaw*/, double /*deltaPitch*/) {}
  // Sets the camera's deltas alone.
  virtual void SetCameraDeltas(double /*deltaYaw*/, double /*deltaPitch*/) {}
  // Jumps to the first six values of the pose, keeping the speed.
  virtual void JumpCamera(const double* /*pose*/) {}
  // Levels the body under the view (pitch, roll).
  virtual void AlignCamera(int /*pitch*/, int /*roll*/) {}
  virtual bool IsRoutePlaying() { return false; }
  virtual void StopRoute() {}
  // Switches the motion-pattern route on or off.
  virtual void SetTemporaryRoute(int /*on*/, int /*kind*/) {}
  // The reference of a motion pattern (0 circle, 1 oval, 2 line, 3 arc).
  virtual void SetRouteReference(int /*type*/, double /*x*/, double /*height*/, double /*y*/, double /*distance*/,
                                 double /*pitch*/) {}
  virtual void SetPatternRouteElevation(double /*elevation*/) {}

  // --- What is drawn over the view at the end of a frame ---
  virtual void DrawHud() {}
  virtual void DrawToolTip() {}

  // --- What scene objects ask of the render window, the camera and the
  // routes (defaults: none of them) ---
  // The render window's input mode (0 normal, 9 marking the camera position
  // on the ground).
  virtual void SetInputMode(int /*mode*/) {}
  // The object (a CMoveable2) that takes the mouse input, and releasing it
  // (-1: whichever holds it).
  virtual void RegisterInputMoveable(void* /*object*/) {}
  virtual void UnRegisterInputMoveable(int /*id*/) {}
  // The render window's cursor kind.
  virtual void SetCursor(int /*cursor*/) {}
  // An engine instance was replaced or removed: the window forgets it when
  // it is the instance under the cursor.
  virtual void InstanceChanged(void* instance) {
    if (HasRenderWindow() && GetObjectUnderCursor() == instance) ClearObjectUnderCursor();
  }
  // The object the window's camera-position mode places the camera for.
  virtual void SetCameraTargetObject(unsigned /*id*/) {}
  // The camera's mode with its sub-mode and object (-1: none).
  virtual int SetPlaneMode(int /*mode*/, int /*subMode*/, unsigned /*object*/) { return 0; }
  // Pushes (1) or pops (0) the camera's position.
  virtual int PushPopPosition(int /*push*/) { return 0; }
  // Jumps the camera to the object; 0 when it cannot.
  virtual int JumpToID(unsigned /*object*/) { return 0; }
  // Attaches the camera to the object in an attach mode.
  virtual int SetPlaneAttach(int /*mode*/, unsigned /*object*/) { return 0; }
  // The object as the reference of a motion pattern (0 circle, 1 race
  // track, 2 line, 3 arc).
  virtual void SetRouteReferenceObject(int /*pattern*/, unsigned /*object*/) {}
};

// The installed services, or the defaults; never null.
IAppServices& AppServices();
IViewServices& ViewServices();
// The browser's allocator of texts handed to the page (the plug-in shell
// installs it; tests install one that counts); null: none.
using PageTextAllocator = void* (*)(std::size_t size);
void InstallPageTextAllocator(PageTextAllocator allocator);
// Install an implementation; null restores the default.
void InstallAppServices(IAppServices* services);
void InstallViewServices(IViewServices* services);
