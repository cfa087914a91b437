// COvAPI: the object behind the page's scripting methods (one per
// application object). Every method opens the call guard (CComMethodCall)
// with the object's three values, so that messages raised during the call
// become the call's error, shown only when the page asked for that; tests
// its preconditions; does the work through the application's singletons;
// and answers by one convention:
//   0            the call raised no message
//   kOvCallError a message was raised during it (-1)
//   kOvRefused   a precondition failed (0x80000000): no terrain database,
//                no render window, no object, or a page number that is not
//                finite
// The result is computed before the guard closes.
//
// The class is declared here, beside the application object, which makes it
// from this header alone (its constructor and destructor are inline); its
// methods live in the library of api/: project, settings and tree methods in
// api/OvAPI.cpp, the camera and view methods in api/OvAPICamera.cpp, the
// guard's scope in api/ComMethodCall.cpp.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "wximpl/string/String.h"

class nsIBVOrvandelEvents;

// The 32-bit result of a page-interface method.
using OvResult = int32_t;
inline constexpr OvResult kOvOk = 0;
inline constexpr OvResult kOvCallError = -1;
inline constexpr OvResult kOvRefused = static_cast<OvResult>(0x80000000u);

class COvAPI {
 public:
  // --- Ids of SetParam ---
  static constexpr long kParamHudLayers = 1000;
  static constexpr long kParamCachePath = 3004;
  static constexpr long kParamCacheSize = 3005;

  // --- Commands of Invoke ---
  static constexpr long kCmdStopMotion = 1010;
  static constexpr long kCmdNavigatePan = 1021;
  static constexpr long kCmdNavigateOrbit = 1022;
  static constexpr long kCmdFaceNorth = 7008;
  static constexpr long kCmdMeasureLocation = 33325;
  static constexpr long kCmdMeasureDistance = 33327;
  static constexpr long kCmdMeasureArea = 33350;
  static constexpr long kCmdCircleViewCentre = 34026;

  // --- Flags of MovePosition and GetPositionEx ---
  static constexpr unsigned long kKeepX = 0x1;
  static constexpr unsigned long kKeepHeight = 0x2;
  static constexpr unsigned long kKeepY = 0x4;
  static constexpr unsigned long kKeepYaw = 0x8;
  static constexpr unsigned long kKeepPitch = 0x10;
  static constexpr unsigned long kKeepRoll = 0x20;
  static constexpr unsigned long kRelativeHeight = 0x40;
  static constexpr unsigned long kOffsetsInMetres = 0x80;
  static constexpr unsigned long kRelativeAngles = 0x100;
  static constexpr unsigned long kKeepDeltaYaw = 0x400;
  static constexpr unsigned long kKeepDeltaPitch = 0x800;
  static constexpr unsigned long kAboveGround = 0x1000;
  static constexpr unsigned long kAbsoluteHeight = 0x2000;
  static constexpr unsigned long kZoomToViewCentre = 0x4000;

  // The tree's root, under which LoadFlyLayer imports for item 0.
  static constexpr long kTreeRoot = -0x10000;

  COvAPI() = default;
  ~COvAPI() = default;
  COvAPI(const COvAPI&) = delete;
  COvAPI& operator=(const COvAPI&) = delete;

  // --- Settings and projects (OvAPI.cpp) ---
  // 3005 the terrain cache size for a later 3004; 3004 the cache file (only
  // its file name, inside the user's cache folder; nothing before a size);
  // 1000 the head-up display's layers; others nothing. Always 0.
  OvResult SetParam(long id, const CString& value);
  OvResult GetDisplayErrorMessages(int* display);
  OvResult SetDisplayErrorMessages(int display);
  // Opens a project now, or (asynchronous) at the next idle call. The
  // newest request wins: one made now forgets an asynchronous one pending
  // or downloading.
  OvResult LoadEx(const CString& path, const CString& unused1, const CString& unused2, int asynchronous);
  // Imports a project's tree as a layer under parentItem (0 the root). A
  // layer asked for while a project load is pending, synchronous (from an
  // event of the running load) or asynchronous (not opened yet or still
  // downloading), is imported into that project after it opens.
  OvResult LoadFlyLayer(const CString& path, long parentItem);

  // --- Tree items (OvAPI.cpp) ---
  OvResult FindItem(const CString& path, long* item);
  OvResult DeleteItem(long item);
  OvResult SetVisibility(long item, int visible);
  OvResult SetBgAlpha(long item, double opacity);
  OvResult GetBgAlpha(long item, double* opacity);
  OvResult SetImageryOrder(long item, double order);
  OvResult GetImageryOrder(long item, double* order);
  // The item's serial text in memory from the page's allocator (the page
  // frees it); -1 for item 0, no tree or no tree item.
  OvResult GetLomixObjectID(long item, char** text);
  // Gives the page's event sink to the event fan-out. No guard.
  void SetSite(nsIBVOrvandelEvents* sink);

  // --- Camera and view (OvAPICamera.cpp) ---
  OvResult Invoke(long command);
  OvResult FlyTo(double x, double y, double height, double distance, double yaw, double pitch, const CString& kind);
  OvResult MovePosition(double x, double y, double height, double yaw, double pitch, double roll, double deltaYaw,
                        double deltaPitch, unsigned long flags);
  OvResult Zoom(double distance, unsigned long flags);
  OvResult SetSpeed(double speed);
  OvResult FlyToObject(const CString& serial, long kind);
  OvResult GetPositionEx(double* x, double* y, double* height, double* yaw, double* pitch, double* roll,
                         double* deltaYaw, double* deltaPitch, unsigned long flags);
  OvResult GetRenderRect(long* left, long* top, long* width, long* height);
  OvResult ScreenToWorld(long x, long y, long* type, double* worldX, double* worldHeight, double* worldY,
                         CString& idText);
  // Places the camera by the flags (see the flag constants): jump 0 moves,
  // any other jumps.
  void MovePositionHelper(int jump, double x, double y, double height, double yaw, double pitch, double roll,
                          double deltaYaw, double deltaPitch, unsigned long flags);

  // The terrain cache size (MiB) SetParam(3005) keeps for a later 3004;
  // process-wide, 0 at start.
  static int CacheSize;

  int m_bDisplayErrors = 1;
  long m_nSourceCS = -1;
  int m_nUnitConversion = -1;
};

// The live application's page interface, made with its singletons
// (COrvandelXApp::InitGlobals); null when there are none.
COvAPI* OVGetAPI();
