// The seams through which the lower layers of the application reach the
// layers above them. The application object (the top of the application)
// installs its implementations at start-up; until then, and in tests that
// install nothing, the defaults below answer as an application without a
// project, main window, render window or page would. Tests install fakes.
//
//   IAppServices   the controller's project state, the settings store, the
//                  main window, the browser's allocator for texts handed to
//                  the page, and the events to the page
//   IViewServices  the render window
//
// Installing keeps the pointer, not the object: the installer keeps it alive
// until it installs null (which restores the default).
// Threads: the browser's thread only.
#pragma once

#include <cstddef>

#include "wximpl/string/String.h"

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
  // The project-file version text.
  virtual CString GetFlyFileVersion() { return CString(g_OrvandelVersion); }

  // --- The application object ---
  // The settings store; null when there is none (every setting then keeps
  // its reader's default).
  virtual CRegistry* GetRegistry() { return nullptr; }
  // The main window, owner of message boxes; null when there is none.
  virtual void* GetMainWindow() { return nullptr; }
  // A block of `size` bytes for a text handed to the page, which frees it
  // with the browser's allocator; null when it cannot be had. The default has
  // no browser and gives null.
  virtual void* AllocPageText(std::size_t /*size*/) { return nullptr; }

  // --- Events to the page (best effort: the defaults send nothing) ---
  // A numbered event (0 loading finished, 2 a frame begins, 5 view drawn).
  virtual void NotifyEvent(int /*event*/) {}
  // A message for the page with its source; 0, the page cannot claim it.
  virtual int NotifyMessage(const char* /*text*/, const char* /*source*/) { return 0; }
  // A mouse event of the render window; 0, the window goes on handling it.
  virtual int NotifyMouse(int /*kind*/, unsigned /*flags*/, int /*x*/, int /*y*/, int /*wheel*/) { return 0; }
  // The coordinate conversion of the units changed.
  virtual void ResetConversionKey() {}
};

class IViewServices {
 public:
  virtual ~IViewServices() = default;

  // Whether the render window exists.
  virtual bool HasRenderWindow() { return false; }
  // The render window's frame counter, raised once per drawn frame; 0
  // without a render window.
  virtual unsigned long GetFrameCounter() { return 0; }
};

// The installed services, or the defaults; never null.
IAppServices& AppServices();
IViewServices& ViewServices();
// Install an implementation; null restores the default.
void InstallAppServices(IAppServices* services);
void InstallViewServices(IViewServices* services);
