// CMain: the central controller. It registers the application's controls,
// starts the engine through the engine bridge, runs one frame per idle call,
// closes projects by unloading every part in a fixed order, passes status
// texts and the render quality to the page, and keeps the terrain disk
// cache's size.
// Threads: the browser's thread only.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "app/layers/tree/MyTreeCtrl.h"
#include "wximpl/string/String.h"

class CControlData;
class CInfoTree;
class CUrlDownloadJob;
class CPanelContainerWnd;
class CProfile;
class COVProfile;

// The numbers under which the controls are registered.
enum CONTROL_ID { CONTROL_RENDER_WINDOW = 0, CONTROL_INFO_TREE = 1 };

class CMain {
 public:
  // The answers of CheckFile.
  static constexpr int kFileFound = 2;
  static constexpr int kFileMissing = 3;
  static constexpr int kFileMissingReported = 4;
  static constexpr int kMaxTerrainCacheMB = 2000;

  // The defaults; the project-file version is this build's.
  CMain();
  ~CMain();
  CMain(const CMain&) = delete;
  CMain& operator=(const CMain&) = delete;

  // Settings, units and the engine on the main window's record: the engine
  // bridge's answer.
  int Init();

  // The flags of LoadFly: the steps a load runs.
  static constexpr unsigned kLoadRender = 0x1;
  static constexpr unsigned kLoadCamera = 0x2;
  static constexpr unsigned kLoadLocations = 0x4;
  static constexpr unsigned kLoadTerrain = 0x80;
  static constexpr unsigned kLoadObjects = 0x100;
  static constexpr unsigned kLoadAutoStart = 0x400;
  static constexpr unsigned kLoadImport = 0x8000;
  static constexpr unsigned kLoadWhole = 0xFFFFFFFFu;
  // The locked-group icon of a group made for an imported layer file.
  static constexpr int kImportedGroupIcon = 8;

  // Opens a whole project (the open one is closed first when it is the same
  // file); 1 on success. Asked for while a load or a layer import runs (from
  // an event it sends the page), it is opened once that has ended; the
  // latest such request wins.
  int OnFileOpen(CString path, int = 0);
  // Imports a project file as a layer group under parentGroup (kTopGroup:
  // the top level): the group's handle, or -1 without an object tree or
  // group. A failed load deletes the group again. A project asked for
  // during the import opens after it (OnFileOpen); a layer asked for during
  // a load or an import is imported after it (the answer then is 0).
  static constexpr unsigned long kTopGroup = 0xFFFF0000ul;
  static constexpr unsigned kLoadLayer = 0x9115;
  long ImportFlyPlugIn(unsigned long parentGroup, CString& path);
  // A layer asked for while an asynchronous project load is pending waits
  // for that project: OpenPendingLoad opens it; the layers then follow in
  // the order asked, each in an idle call of its own (ImportWaitingLayers),
  // a layer by web address once a download on a thread of its own has
  // brought it, so that the frames go on meanwhile as they do while the
  // project itself downloads. Layers asked for while some still wait (or
  // during the project's load) join the end of the queue. A newer project
  // request forgets them with the load and stops a layer's download.
  void DeferLayerForPendingLoad(unsigned long parentGroup, const CString& path);
  void ForgetLayersForPendingLoad();
  int OpenPendingLoad(CString path);
  // The idle step of the layers behind an asynchronous load: starts the
  // next layer's download, or imports the layer whose download has ended
  // (or a local one). Nothing while a load or an import runs.
  void ImportWaitingLayers();
  // Whether layers behind an asynchronous load still wait or download.
  bool HasLayersWaiting() const;
  // Deletes a group (with everything below it) from an event of a running
  // load (LoadFly, while m_bLoading): the objects read after the deletion
  // would make it again. The group table's entries of the deleted groups
  // lead to one holding group of the load's own, which no path finds, so
  // that their objects neither make the groups again nor join a namesake;
  // the holding group goes when the load ends
  // (DeleteGroupsDeletedDuringLoad). A group that a record names by its
  // path is made again by that path: when the load ends, a group standing
  // at a deleted group's path that did not stand there right after the
  // deletion goes too. What the page deleted stays deleted, and no other
  // group goes.
  void DeleteGroupDuringLoad(CInfoTree& tree, HTREEITEM group);
  // The load sequence; 1 on success. A file with a section "EXTENSION" is
  // imported into the open project. data and length must be null and 0.
  int LoadFly(CString path, unsigned flags, int quiet, void* data, unsigned length);
  // The terrain part of a project; 0 on failure, with report cleared when
  // the failure was shown already.
  int Load(COVProfile& profile, int& report);
  // The database path of the "MPT" section; a section without "FileName"
  // closes the open project.
  CString GetProfileMPT(CProfile* profile);
  // Whether a load must unload the terrain database whatever the project
  // names: never.
  int IsForceMPTUnload() const { return 0; }
  // The end of a load: auto start and the start message.
  void LoadFinished();
  // Keeps the folder of path and makes it current.
  void SetCurrDir(const char* path);
  // Makes the kept project folder current again (when there is one).
  void SetCurrDir();

  // Closes the project: every part unloads in a fixed order; a nested call
  // returns at once. Always 1.
  int CloseAll(int unused);
  // The controller's own part of closing.
  void UnLoad();
  // The final close: the project, then the controls. 1.
  int OnCloseApp();
  // One frame of the render window; nothing leaves it.
  void MainLoop();

  // A status text for the page, from the sender "MessageBarText".
  void SetMessageText(const CString& text, int = 0, int = 0);
  // Reports the render quality cut to a multiple of ten; -1 reports
  // nothing.
  void SetTerrainQualityAndStream(int quality, int rate);
  // 1..2000 stored (more as 2000), -1 stores 0, others keep the size; the
  // disk cache is then reopened at path, or at its current location when
  // path is empty, provided that ends in ".dat".
  void SetTerrainCacheSize(int sizeMB, CString path);
  // Locates a resource file of the project: 2 with found set, 3 for a
  // missing file when found came empty, else 4 (and 4 at once for every
  // later missing file of the same load).
  int CheckFile(CString path, CString& found, int kind);

  CControlData* GetControl(CONTROL_ID id) const;
  // Registers a control (replacing one of the same number); the controller
  // deletes it at OnCloseApp.
  void SetControl(CONTROL_ID id, CControlData* control);
  // The window that holds the render window and its sliding panels (null
  // before Init and after the application closed).
  CPanelContainerWnd* GetRenderPanel() const { return m_pRenderPanel.get(); }

  int m_bLoading = 0;
  int m_bMissingFileReported = 0;
  int m_bImporting = 0;
  int m_bUnloadTerrain = 0;
  int m_bClosing = 0;
  CString m_strProjectPath;
  CString m_strProjectDir;
  CString m_strTerrainPath;
  CString m_strDataCopyright;
  int m_nTerrainCacheSize = 30;
  int m_bLayerImport = 0;
  int m_bAppClosing = 0;
  CString m_strFlyFileVersion;
  CString m_strDescription;
  int m_nStartMessage = -1;
  int m_bAutoStartPending = 0;

 private:
  // Opens what was asked for during a load once the load has ended: the
  // latest project, then the layers asked for after it, in order, again
  // until nothing is left. The last project's result, else result.
  int OpenDeferred(int result);
  // The layer import itself (ImportFlyPlugIn).
  long ImportNow(unsigned long parentGroup, const CString& path);
  // Deletes what the running load made again of the groups deleted
  // during it (DeleteGroupDuringLoad) and forgets them: called as each
  // load ends, so that nothing noted in one load reaches another.
  void DeleteGroupsDeletedDuringLoad();

  // A standard map, not the store's smart map: that one asserts on a key set
  // twice, where a control set again takes the place of the one before.
  std::map<int, CControlData*> m_Controls;
  // A whole load (OnFileOpen) or a layer import runs: a project asked for
  // now waits in m_strDeferredOpen, a layer in m_DeferredImports.
  bool m_bOpening = false;
  CString m_strDeferredOpen;
  struct tDeferredImport {
    unsigned long parentGroup;
    CString path;
  };
  std::deque<tDeferredImport> m_DeferredImports;
  // A group deleted during the running load: its path and the group that
  // stood at that path right after the deletion (0: none).
  struct tDeletedGroup {
    CString path;
    HTREEITEM standing;
  };
  std::vector<tDeletedGroup> m_GroupsDeletedDuringLoad;
  // The running load's holding group of the deleted groups' objects; 0.
  HTREEITEM m_hDeletedHolder = 0;
  // The layers waiting for the pending asynchronous load.
  std::deque<tDeferredImport> m_PendingLoadLayers;
  // The layers behind an opened asynchronous load, in order; the first one's
  // download while it runs.
  std::deque<tDeferredImport> m_WaitingLayers;
  std::unique_ptr<CUrlDownloadJob> m_pLayerDownload;
  std::unique_ptr<CPanelContainerWnd> m_pRenderPanel;
};
