// nsPluginInstance: one embedded plug-in on a page, and the page's scripting
// object (it begins with the NPObject header). On its first window it
// creates the application object with the window record as the native
// window; each event is bracketed by a save and restore of the drawing port,
// with the port's origin at the plug-in's top-left corner in between; null
// events run the application's idle handler (one frame), mouse events reach
// the render window as its messages (TranslateEvent).
//
// One application per process: an instance whose embed is refused while
// another instance's application lives stays uninitialised (its window call
// reports the error, its events are not handled, its scripting methods
// fail but for those that touch only the instance, such as the page's clip
// rectangle) until that application is gone; its next window then
// initialises it.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "app/core/OrvandelXModule.h"
#include "platform/carbon/PluginWindowInfo.h"
#include "platform/carbon/QuickDraw.h"
#include "platform/npapi/npapi.h"

class COrvandelXApp;
struct EventRecord;

// The mouse location of the last null event that became a move message,
// shared by all instances.
extern QDPoint lastMouseLoc;

class nsPluginInstance : public NPObject {
 public:
  explicit nsPluginInstance(NPP npp);
  ~nsPluginInstance();
  nsPluginInstance(const nsPluginInstance&) = delete;
  nsPluginInstance& operator=(const nsPluginInstance&) = delete;

  // 1 when the application started on the window; 0 for a null window or
  // port; -1 when the embed is refused (another application lives).
  int init(NPWindow* window);
  // -1 for a null window; else the copy and the record's port are
  // refreshed, 0.
  int SetWindow(NPWindow* window);
  void shut();
  bool isInitialized() const { return m_bInitialized; }
  // Whether this instance holds the process's live application.
  bool OwnsApplication() const;

  int StartDraw();
  void EndDraw();
  int16_t HandleEvent(EventRecord* event);
  int SetClipRect(int left, int top, int right, int bottom);
  // Holds the sink (one reference; the previous sink is released) and hands
  // it to the event fan-out.
  int SetEventSite(nsIBVOrvandelEvents* sink);
  // Releases the sink and makes the fan-out forget it; no event reaches the
  // page afterwards.
  void DropEventSite();

  // The page's methods over the application programming interface; each
  // answers 0 when the interface did, else -1. The outputs are written only
  // when the interface produced them; a value object is returned all the
  // same (holding zeros and no ID when the call failed).
  int SetParam(int id, const char* value);
  int LoadEx(const char* path, const char* second, const char* third, bool asynchronous);
  int Invoke(int command);
  int FlyTo(double x, double y, double height, double distance, double yaw, double pitch, const char* kind);
  int MovePosition(double x, double y, double height, double yaw, double pitch, double roll, double cameraDeltaYaw,
                   double cameraDeltaPitch, int flags);
  int Zoom(double distance, int flags);
  int FlyToObject(const char* serial, int kind);
  int SetSpeed(double speed);
  int GetPositionEx(int flags, NPObject** out);
  int GetRenderRect(NPObject** out);
  int ScreenToWorld(int x, int y, int mask, NPObject** out);
  int SetBgAlpha(int item, double opacity);
  int GetBgAlpha(int item, double* out);
  int SetImageryOrder(int item, double order);
  int GetImageryOrder(int item, double* out);
  int LoadFlyLayer(const char* path, int parent);
  int FindItem(const char* path, int* out);
  int DeleteItem(int item);
  int SetVisibility(int item, bool visible);
  // A text in a block of the browser's, or null when there is no serial.
  int GetLomixObjectID(int item, char** out);
  int GetDisplayErrorMessages() const;
  void SetDisplayErrorMessages(bool display);

  // The page's methods that do nothing.
  int SetPosition(double, double, double, double, double, double) { return 0; }
  int Load(const NPVariant&) { return 0; }
  int changeYawSpeed(double) { return 0; }

  NPP GetNPP() const { return m_npp; }
  PluginWindowInfo* WindowHandle() const { return m_pWindowHandle; }
  const NPWindow& WindowCopy() const { return m_Window; }
  RgnHandle VisibleRegion() { return &m_VisibleRgn; }
  nsIBVOrvandelEvents* EventSink() const { return m_pSink; }

 private:
  // The window record's place and size from the window copy and the port.
  void RefreshRecord(const QDRect& bounds);
  // Gives the sink to the event fan-out through the programming interface.
  static void HandSinkToApi(nsIBVOrvandelEvents* sink);

  NPP m_npp;
  bool m_bInitialized = false;
  PluginWindowInfo* m_pWindowHandle = nullptr;
  COrvandelXApp* m_pApp = nullptr;
  NPWindow m_Window;
  CGrafPtr m_SavedPort = nullptr;
  int16_t m_SavedTop = 0;
  int16_t m_SavedLeft = 0;
  bool m_bDrawing = false;
  QDRegion m_PageClipRgn;
  QDRect m_PageClipRect;
  QDRegion m_WindowClipRgn;
  QDRect m_LocalClipRect;
  nsIBVOrvandelEvents* m_pSink = nullptr;
  QDRegion m_VisibleRgn;
  PluginWindowInfo m_WindowInfo;
};
