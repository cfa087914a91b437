// COrvandelXApp: the application object of a plug-in instance. On the
// browser's window it sets up the settings store, creates the singletons in
// a fixed order, starts the controller and the engine, runs one frame per
// idle call, and closes everything again in a fixed order.
//
// One live application per process: the singletons and the event fan-out
// are process-wide, so a second embed while one application object exists
// is refused (InitInstance makes nothing and answers kRefused). g_OVApp is
// cleared when its object is deleted, so an instance created after the first
// one is gone works.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"
#include "wximpl/window/Wnd.h"

class CMain;
class CRegistry;
class CLomixGeneral;
class CUrlCache;
class CRender;
class CHud;
class CPlane;
class CRoute;
class CArmy2;
class CMessageCenter;
class CLocations;
class COvAPI;
class CWnd;
class CUrlDownloadJob;

// The layer manager: an object without state in this form.
class CLayerManager {};
class IDQNet;
struct PluginWindowInfo;

extern const char* const g_OrvandelGlobals;
extern const char* const g_OrvandelStats;
extern const char* const g_OrvandelViewer;

class COrvandelXApp {
 public:
  // The answer of InitInstance for an embed refused because another
  // application object is live.
  static constexpr int kRefused = -1;
  static constexpr const char* kRefusalLog = "only one Orvandel view per process: this embed is refused";

  COrvandelXApp();
  virtual ~COrvandelXApp();
  COrvandelXApp(const COrvandelXApp&) = delete;
  COrvandelXApp& operator=(const COrvandelXApp&) = delete;

  // Start-up on the browser's window record: the controller's Init result;
  // 0 for a null record; kRefused while another application object lives.
  int InitInstance(PluginWindowInfo* window, IDQNet* net);
  // 1 when the singletons were created (deleted) now, 0 when there was
  // nothing to do.
  int InitGlobals();
  int UninitGlobals();
  // Closes the project, lets go of the main window and deletes the
  // singletons, then the settings store. 1.
  int ExitInstance();
  int UninitMainWindow();
  // Opens the project an asynchronous LoadEx left pending (outside any
  // page call, so a failure is shown as any load failure is): a local file
  // at once; a web address once a download of its own thread has brought
  // it, frames going on meanwhile (a later request stops an earlier
  // download). Then, while a terrain database is open and nothing loads,
  // pauses one millisecond (IdlePause) and runs one frame. Returns at once
  // from inside a running frame.
  int OnIdle();
  // Stops the download of a pending project, if one runs, and forgets it.
  void StopPendingDownload();
  virtual int DoMessageBox(const char* text, unsigned type, unsigned helpId);

  // Offers a message to the render window; a consumed one is cleared. 1.
  int PreTranslateMessage(MSG* message);
  // Opens the document with the desktop's handler, or with the browser the
  // ".htm" files are registered to when fallBack is set; false when neither
  // starts it (always here: this platform has neither).
  bool ShellExecute(const char* document, bool fallBack, bool skipShell);
  // Makes the full-screen rectangle the union of the displays' rectangles
  // once; this platform reports no display, so it stays empty.
  static void InitFullScreenRect();

  bool CanInplaceRender() const { return true; }
  void SetCanInplaceRender(bool allow);
  // Steps of the desktop start-up that have nothing to do here: there are no
  // component libraries to unload or register, no view control to make.
  void FreeUnusedLibraries() {}
  void RegisterComponents() {}
  void BugFix6916() {}
  int CreateOV() { return 0; }
  int GetInplaceRefusals() const { return m_nInplaceRefusals; }
  // Whether this object is the process's live application (false for a
  // refused one).
  bool IsLive() const;

  // The re-entry counter of OnIdle.
  static int nKickIdleCounter;

  CString m_strAppName;
  // The module handle: null, the plug-in itself (its folder comes from the
  // library's own address, LibraryFolder).
  HINSTANCE m_hInstance = nullptr;
  CWnd* m_pMainWnd = nullptr;
  CMain* m_pMain = nullptr;
  CRegistry* m_pRegistry = nullptr;
  CLomixGeneral* m_pLomixGeneral = nullptr;
  CRender* m_pRender = nullptr;
  CHud* m_pHud = nullptr;
  CPlane* m_pPlane = nullptr;
  CUrlCache* m_pUrlCache = nullptr;
  CRoute* m_pRoute = nullptr;
  CArmy2* m_pArmy = nullptr;
  CMessageCenter* m_pMessageCenter = nullptr;
  CLocations* m_pLocations = nullptr;
  CLayerManager* m_pLayerManager = nullptr;
  // The page interface, the last singleton.
  COvAPI* m_pAPI = nullptr;
  CString m_strPendingLoadPath;
  // The download of a pending project named by a web address; null when none.
  CUrlDownloadJob* m_pPendingDownload = nullptr;
  int m_bPolygonalAccepted = 1;
  int m_bPolygonalRequested = 0;
  IDQNet* m_pNetInterface = nullptr;
  CString m_strCurrentDir;
  CString m_strAppFolder;
  bool m_bGlobalsCreated = false;

 private:
  int m_nInplaceRefusals = 0;
};

// The live application object; null when there is none.
extern COrvandelXApp* g_OVApp;
// SetCanInplaceRender on the live application object; nothing without one.
void OvSetCanInplaceRender(bool allow);
// The rectangle a full-screen view covers: empty until InitFullScreenRect
// finds the displays.
extern RECT g_FullScreenRect;
