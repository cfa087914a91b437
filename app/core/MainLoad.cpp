// The controller's project loads: a whole project, an import into the open
// one, the terrain part of a project and the end of a load.
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/project/OVProfile.h"
#include "app/base/settings/Registry.h"
#include "app/base/shared/ComMethodCall.h"
#include "app/base/shared/Download.h"
#include "app/base/shared/Messages.h"
#include "app/base/stubs/UrlCache.h"
#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXModule.h"
#include "app/core/RestoreOriginalParam.h"
#include "app/layers/groups/GroupData.h"
#include "app/layers/tree/InfoTree.h"
#include "app/layers/messages/MessageCenter.h"
#include "app/locations/Locations.h"
#include "app/objects/store/Army2.h"
#include "app/view/camera/Plane.h"
#include "app/view/panels/PanelContainerWnd.h"
#include "app/view/render/Render.h"
#include "app/objects/control/ControlData.h"
#include "app/objects/identity/SerialNum.h"
#include "wximpl/inert/System.h"
#include "wximpl/window/Wnd.h"

namespace {

// The string-table messages of failed loads.
constexpr unsigned kMsgNoProject = 20080;
constexpr unsigned kMsgLoadFailed = 20082;
constexpr unsigned kMsgTerrainSetFailed = 20094;
constexpr unsigned kMsgTerrainFailed = 20095;
constexpr unsigned kMsgUnreadableFile = 20138;
// The paint message a finished project open sends the render window.
constexpr UINT kMsgPaintRender = 15;
constexpr unsigned kMsgTerrainMissing = 57809;
constexpr unsigned kMsgTerrainDamaged = 57810;
// The style of the terrain open's message: OK with an error icon.
constexpr unsigned kTerrainBoxStyle = 0xA0;

// A path the URL cache downloads: it begins with "http://" or "https://",
// in any case.
bool IsUrlCacheAddress(const CString& path) {
  CString lower = path;
  lower.MakeLower();
  return lower.Find("http://") == 0 || lower.Find("https://") == 0;
}

// The name of the group that holds, until its load ends, the objects of the
// groups deleted during the load: a lone backslash, which no path names
// (backslashes join a path's names), yet not empty, which would put the
// objects at the top level.
constexpr const char* kDeletedHolderName = "\\";

// A step of the load failed; the message (if any) is decided by the report
// flag at the catch.
struct LoadFailed {};

CString ProgressText(const char* first, const char* second) {
  std::string text = "\r\n";
  text += first;
  if (second) {
    text += "\r\n";
    text += second;
  }
  return CString(text.c_str());
}

// The string-table message of a terrain database that did not open; 0 for
// the codes that show nothing.
unsigned TerrainFailureMessage(int code, const CString& path) {
  if (code == CLomixGeneral::kNoTerrain || code == 40054) return 0;
  if (code == -30) return kMsgTerrainDamaged;
  if (code == -27) return kMsgTerrainMissing;
  std::string text(path);
  bool set = text.find(".MPS") != std::string::npos || text.find(".mps") != std::string::npos;
  return set ? kMsgTerrainSetFailed : kMsgTerrainFailed;
}

// The warning of a project reader that could not open its file. A project
// named by a web address whose download failed says why after the message
// (the server's status, the time limit, the size), so that the user can
// tell a missing file from a slow or refusing server.
void WarnOpenFailure(int error, const CString& passed, const CString& translated, const CString& reason) {
  switch (error) {
    case COVProfile::kErrorNoName: {
      const CString& shown = translated.IsEmpty() ? passed : translated;
      if (shown.IsEmpty()) {
        OvWarningMessage(kMsgNoProject);
      } else {
        CString text;
        text.Format(kMsgUnreadableFile, static_cast<const char*>(shown));
        if (!reason.IsEmpty()) text += CString(" ") + reason;
        OvWarningMessage(text, 32);
      }
      break;
    }
    case COVProfile::kErrorUnknownKind: OvWarningMessage("Unknown File Type", 32); break;
    // A packed file of an unknown format is as unreadable as any other: the
    // general load failure is shown, so a page call does not report success.
    case COVProfile::kErrorFormat:
    default: OvWarningMessage(kMsgLoadFailed); break;
  }
}

}  // namespace

void CMain::SetCurrDir(const char* path) {
  std::string text(path ? path : "");
  // Paths on this platform separate folders with '/'; a backslash still cuts
  // as it does in a project's own paths.
  std::size_t cut = text.find_last_of("\\/");
  if (cut != std::string::npos) text.resize(cut + 1);
  m_strProjectDir = CString(text.c_str());
  SetCurrentDirectory(m_strProjectDir);
}

void CMain::SetCurrDir() {
  if (!m_strProjectDir.IsEmpty()) SetCurrentDirectory(m_strProjectDir);
}

int CMain::OnFileOpen(CString path, int) {
  if (path.IsEmpty()) return 0;
  // A page may ask for a project from inside an event that a running load or
  // layer import sends (its messages): opening it there would close and
  // free, under the running load, what that load still uses, and an import
  // would go on filling its group in the new project's tree. It is opened
  // as soon as the running load has ended instead; the latest such request
  // wins.
  m_strDeferredOpen = path;
  // Layers asked for before it were meant for the project it replaces.
  m_DeferredImports.clear();
  m_WaitingLayers.clear();
  m_pLayerDownload.reset();
  if (m_bOpening) return 1;
  m_bOpening = true;
  return OpenDeferred(0);
}

void CMain::DeferLayerForPendingLoad(unsigned long parentGroup, const CString& path) {
  m_PendingLoadLayers.push_back({parentGroup, path});
}

void CMain::ForgetLayersForPendingLoad() {
  m_PendingLoadLayers.clear();
  m_WaitingLayers.clear();
  m_pLayerDownload.reset();  // stops its transfer
}

bool CMain::HasLayersWaiting() const { return !m_WaitingLayers.empty(); }

int CMain::OpenPendingLoad(CString path) {
  if (path.IsEmpty()) return 0;
  m_strDeferredOpen = path;
  // The layers the page asked for while this load was pending go into the
  // project it opens, after it, each in an idle call once it has arrived
  // (ImportWaitingLayers): fetched here, the browser's thread would wait
  // for each layer's server, though the page chose the load that does not.
  m_DeferredImports.clear();
  m_pLayerDownload.reset();
  m_WaitingLayers = std::move(m_PendingLoadLayers);
  m_PendingLoadLayers.clear();
  if (m_bOpening) return 1;
  m_bOpening = true;
  return OpenDeferred(0);
}

int CMain::OpenDeferred(int result) {
  for (;;) {
    if (!m_strDeferredOpen.IsEmpty()) {
      const CString next = m_strDeferredOpen;
      m_strDeferredOpen = CString();
      if (CRegistry* registry = OVGetRegistry()) registry->Write(REGISTRY_GLOBAL, "New OVH Name", next);
      m_bUnloadTerrain = 0;
      if (next.CompareNoCase(m_strProjectPath) == 0) CloseAll(0);
      result = LoadFly(next, kLoadWhole, 0, nullptr, 0);
      DeleteGroupsDeletedDuringLoad();
      // The render window is painted and takes the focus (both do nothing
      // on this platform: painting runs from the idle frames).
      auto* render = dynamic_cast<CWnd*>(GetControl(CONTROL_RENDER_WINDOW));
      if (render && IsWindow(render->GetSafeHwnd())) {
        render->SendMessage(kMsgPaintRender);
        render->SetFocus();
      }
    } else if (!m_DeferredImports.empty() && HasLayersWaiting()) {
      // Behind the layers of an asynchronous load, in the order asked.
      for (const tDeferredImport& layer : m_DeferredImports) m_WaitingLayers.push_back(layer);
      m_DeferredImports.clear();
    } else if (!m_DeferredImports.empty()) {
      const tDeferredImport layer = m_DeferredImports.front();
      m_DeferredImports.pop_front();
      ImportNow(layer.parentGroup, layer.path);
    } else {
      break;
    }
  }
  m_bOpening = false;
  return result;
}

long CMain::ImportFlyPlugIn(unsigned long parentGroup, CString& path) {
  // A layer asked for while a load or another import runs (from an event it
  // sends the page) is imported once that has ended: imported under it, its
  // tree lines and serial numbers took the place of the running load's, and
  // that load's objects left their groups. A project asked for after it
  // still replaces it; one asked for before it is opened first.
  if (m_bOpening) {
    m_DeferredImports.push_back({parentGroup, path});
    return 0;
  }
  // Layers behind an asynchronous load still wait: this one goes after them.
  if (HasLayersWaiting()) {
    m_WaitingLayers.push_back({parentGroup, path});
    return 0;
  }
  m_bOpening = true;
  const long group = ImportNow(parentGroup, path);
  OpenDeferred(0);
  return group;
}

void CMain::ImportWaitingLayers() {
  if (m_bOpening || m_bLoading || m_WaitingLayers.empty()) return;
  const tDeferredImport layer = m_WaitingLayers.front();
  if (IsUrlCacheAddress(layer.path)) {
    if (!m_pLayerDownload) {
      m_pLayerDownload = std::make_unique<CUrlDownloadJob>(layer.path);
      return;
    }
    if (!m_pLayerDownload->Done()) return;
    // Arrived (or failed): the import takes the download's outcome instead
    // of fetching the address again, and reports a failure as any layer's.
    m_pLayerDownload->HandOver();
    m_pLayerDownload.reset();
  }
  m_WaitingLayers.pop_front();
  m_bOpening = true;
  ImportNow(layer.parentGroup, layer.path);
  OpenDeferred(0);
}

void CMain::DeleteGroupDuringLoad(CInfoTree& tree, HTREEITEM group) {
  if (!tree.IsTreeItem(group) || !tree.IsGroupItem(group)) return;
  // The group's own node and the groups below it.
  std::unordered_set<HTREEITEM> branch{group};
  std::vector<HTREEITEM> walk{group};
  while (!walk.empty()) {
    const HTREEITEM node = walk.back();
    walk.pop_back();
    for (HTREEITEM child = tree.m_TreeCtrl.GetChildItem(node); child; child = tree.m_TreeCtrl.GetNextSiblingItem(child))
      if (tree.IsGroupItem(child) && branch.insert(child).second) walk.push_back(child);
  }
  const CString path = tree.GetTheGroupOfAnItem(group);
  tree.DeleteBranch(group, 1, 0);
  m_GroupsDeletedDuringLoad.push_back({path, tree.FindItem(path)});
  // Each table entry of a deleted group now leads to the holding group. Led
  // by the entry's path, the objects read after this would make the group
  // again, or join the first group of that path: a sibling of the same name
  // that the page never deleted, which would then go with them.
  if (!tree.IsTreeItem(m_hDeletedHolder)) m_hDeletedHolder = tree.AddGroup(kDeletedHolderName, 0, 0, 0);
  for (std::vector<_CGroupHelper>& table : tree.m_GroupArrays)
    for (_CGroupHelper& entry : table)
      if (branch.count(entry.m_hNode)) entry.m_hNode = m_hDeletedHolder;
  // So does a record that names its group by the path, or a path below it.
  tree.SendPathAside(path, m_hDeletedHolder);
}

void CMain::DeleteGroupsDeletedDuringLoad() {
  std::vector<tDeletedGroup> deleted;
  deleted.swap(m_GroupsDeletedDuringLoad);
  const HTREEITEM holder = m_hDeletedHolder;
  m_hDeletedHolder = 0;
  auto* tree = dynamic_cast<CInfoTree*>(GetControl(CONTROL_INFO_TREE));
  if (!tree) return;
  tree->ForgetPathsSentAside();
  if (holder && tree->IsTreeItem(holder) && tree->IsGroupItem(holder)) tree->DeleteBranch(holder, 1, 0);
  // A group at a deleted group's path that was not there right after the
  // deletion was made again by a record naming that path; the group that
  // stood there then (a namesake the page kept) stays.
  for (const tDeletedGroup& group : deleted) {
    const HTREEITEM found = tree->FindItem(group.path);
    if (found && found != group.standing && tree->IsTreeItem(found) && tree->IsGroupItem(found))
      tree->DeleteBranch(found, 1, 0);
  }
}

long CMain::ImportNow(unsigned long parentGroup, const CString& path) {
  auto* tree = dynamic_cast<CInfoTree*>(GetControl(CONTROL_INFO_TREE));
  if (!tree) return -1;
  // A layer queued for a group the page has deleted since is not imported
  // (nor put at the top instead); the page hears it as any failed layer.
  if (parentGroup != kTopGroup && parentGroup != 0 && !tree->IsTreeItem(parentGroup)) {
    CString text;
    text.Format("The layer \"%s\" was not imported: the group it was asked for no longer exists.",
                static_cast<const char*>(path));
    OvWarningMessage(text, 32);
    return -1;
  }
  // A feature layer takes no imported groups.
  if (CGroupData* parent = tree->GetGroupData(parentGroup); parent && parent->IsLayer()) return -1;
  // The group is named after the file: its name after the last folder
  // separator, up to its last dot (paths here separate folders with '/',
  // and a project's own paths with a backslash).
  std::string name(static_cast<const char*>(path));
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  const HTREEITEM group = tree->AddGroup(name.c_str(), parentGroup, 0, 0);
  if (!group) return -1;
  if (tree->IsNameExistBetweenBrothers(group, name.c_str(), 0))
    tree->m_TreeCtrl.SetItemText(group, tree->MakeIndexedName(name.c_str()));
  if (CGroupData* data = tree->GetGroupData(group)) data->SetLockedGroupIconIndex(kImportedGroupIcon);

  m_bLayerImport = 1;
  tree->SetBaseGroupForImport(group);
  const int loaded = LoadFly(path, kLoadLayer, 0, nullptr, 0);
  tree->SetBaseGroupForImport(0);
  m_bLayerImport = 0;
  if (!loaded) tree->DeleteBranch(group, 1, 0);
  DeleteGroupsDeletedDuringLoad();

  // Clearing the message bar must not lose the load's error text of a
  // running page call.
  const CString error = CComMethodCall::m_LastError;
  SetMessageText(CString(" "));
  if (CComMethodCall::m_nCallInProgress > 0) CComMethodCall::m_LastError = error;
  return static_cast<long>(group);
}

CString CMain::GetProfileMPT(CProfile* profile) {
  if (!profile || !profile->SetSection("MPT")) return CString();
  CString value;
  if (!profile->GetNextString("FileName", value)) {
    CloseAll(1);
    return CString();
  }
  return value;
}

int CMain::Load(COVProfile& profile, int& report) {
  SetMessageText(ProgressText("Buffering (Terrain Data)", "Press ESC to abort the loading process"));
  if (!profile.SetSection("MPT")) return 1;
  CLomixGeneral* general = OVGetLomixGeneral();
  if (m_strTerrainPath.IsEmpty()) {
    char name[CProfile::kMaxBufferValue + 1] = {};
    if (!profile.GetNextString("FileName", name)) return 0;
    m_strTerrainPath = CString(name);
    int code = -1;
    if (general) {
      CLomixSilence silence(*general);
      code = general->LoadTerrainFile(m_strTerrainPath);
    }
    if (code != 0) {
      report = 0;
      // Shown through the application's message rule: during a page call it
      // becomes the call's last error instead of a modal box.
      if (unsigned id = TerrainFailureMessage(code, m_strTerrainPath))
        OvMessageBox(CString(id), "Orvandel", kTerrainBoxStyle);
      return 0;
    }
  }
  if (general) general->LomixOpenProject(m_strProjectPath);
  char copyright[CProfile::kMaxBufferValue + 1] = {};
  m_strDataCopyright =
      profile.GetNextString("DataCopyright", copyright) ? CProfile::ConverLineToMultiLine(CString(copyright)) : CString();
  return 1;
}

int CMain::LoadFly(CString path, unsigned flags, int quiet, void* data, unsigned length) {
  if (data || length) return 0;  // loading from memory is not supported
  CRestoreOriginalParamHelper restore(*this);
  m_bLoading = 1;
  m_bImporting = 0;
  int report = 1;
  m_bMissingFileReported = 0;
  auto profile = std::make_unique<COVProfile>();
  const bool whole = flags == kLoadWhole;
  try {
    CUrlCache* cache = OVGetUrlCache();
    CString local = cache ? cache->GetOvhPath(path) : path;
    const CString downloadFailure = OvTakeDownloadFailure(path);
    const int read = profile->SetFile(local);
    OvReleaseDownload(local);  // read whole: a download outside the URL cache goes now
    if (!read) {
      WarnOpenFailure(profile->GetLastError(), path, local, local.IsEmpty() ? downloadFailure : CString());
      profile->CloseFile();
      report = 0;
      if (!whole) {
        m_bLoading = 0;
        return 0;
      }
      throw LoadFailed{};
    }

    const bool import = (!whole && (flags & kLoadImport)) || profile->SetSection("EXTENSION");
    if (import) {
      m_bImporting = 1;
      profile->m_bImport = 1;
      CSerialNum::m_nSerialAdjust = CSerialNum::NextSerial();
    } else {
      m_bImporting = 0;
      m_bUnloadTerrain = 0;
      CloseAll(0);
    }

    m_bUnloadTerrain = 1;
    m_bLoading = 1;
    if (m_bImporting) restore.SetOriginalParameter(path, &m_strProjectPath);
    m_strProjectPath = path;
    SetCurrDir(path);

    CLomixGeneral* general = OVGetLomixGeneral();
    if ((flags & kLoadTerrain) && !m_bImporting && !m_strTerrainPath.IsEmpty()) {
      m_bUnloadTerrain = 1;
      CString named = GetProfileMPT(profile.get());
      // The same database only when the file system would open the same file:
      // names differing in case are different files here.
      if (named.Compare(m_strTerrainPath) != 0) {
        SetMessageText(CString("Unloading Terrain..."));
        if (general) general->UnLoadTerrainFile();
        m_strTerrainPath = CString();
      } else if (general) {
        general->LomixCloseProject();
      }
    }

    if ((flags & kLoadRender) && OVGetRender() && !OVGetRender()->Load(*profile)) {
      report = 0;
      throw LoadFailed{};
    }

    if (CControlData* render = GetControl(CONTROL_RENDER_WINDOW)) render->Load(*profile, 0);

    if ((flags & kLoadTerrain) && !m_bImporting) {
      if (!Load(*profile, report)) {
        if (report) OvWarningMessage(kMsgNoProject);
        report = 0;
        throw LoadFailed{};
      }
    }
    if ((flags & kLoadTerrain) && m_strTerrainPath.IsEmpty()) throw LoadFailed{};

    if (flags != 0 && !m_bImporting) {
      CString description;
      m_strDescription = profile->GetNextString("Description", description) ? description : CString();
      // The start message is read from the section "DESCRIPTION" when the
      // project has one, else from the section last found; also when the
      // description stood in "MPT": moving only when it was missing would
      // lose the start message of every project that has a description.
      profile->SetSection("DESCRIPTION");
      CString startMessage;
      if (profile->GetString("StartMessage", startMessage)) m_nStartMessage = atoi(startMessage);
    }

    if (!m_bImporting) {
      SetTerrainCacheSize(0, CString());
      if (CRender* render = OVGetRender()) render->Init(1);
    } else if (m_bLayerImport) {
      if (CRender* render = OVGetRender()) render->ReadMPTCoordinateSystem();
    }

    if (flags & kLoadCamera)
      if (CPlane* plane = OVGetPlane()) {
        plane->m_bStartModePending = 0;
        plane->Load(*profile, (flags & kLoadTerrain) ? 0 : 1, 0);
      }

    if (CControlData* tree = GetControl(CONTROL_INFO_TREE))
      tree->Load(*profile, 0);  // a project without its groups still loads

    if (flags & kLoadLocations)
      if (CLocations* locations = OVGetLocations()) locations->Load(*profile, 0);

    if (flags & kLoadObjects) {
      if (!quiet) SetMessageText(ProgressText("Buffering (3D Objects)", "Press ESC to abort the loading process"));
      if (CArmy2* army = OVGetArmy()) {
        army->m_bLoading = 1;
        army->m_bReady = 0;
        try {
          army->Load(*profile, 0);
        } catch (...) {
          army->m_bLoading = 0;
          army->m_bReady = 1;
          throw;
        }
        army->m_bLoading = 0;
        army->m_bReady = 1;
      }
    }
    if (!quiet) SetMessageText(ProgressText("Initializing...", nullptr));

    if (flags & kLoadAutoStart) m_bAutoStartPending = 1;
    m_bLoading = 0;
    if (m_bImporting) {
      ++CSerialNum::m_nSerialGenerator;
      CSerialNum::UpdateSerialGenerator(CSerialNum::m_nSerialGenerator + CSerialNum::m_nSerialAdjust);
    }
    LoadFinished();
    if (m_pRenderPanel) m_pRenderPanel->ShowWindow(0);  // nothing on this platform
    return 1;
  } catch (...) {
    if (report) OvWarningMessage(kMsgLoadFailed);
    profile.reset();
    m_bUnloadTerrain = 1;
    if (!m_bLayerImport) {
      CloseAll(1);
      m_strTerrainPath = CString();
    }
    m_bLoading = 0;
    return 0;
  }
}

void CMain::LoadFinished() {
  if (m_bAutoStartPending)
    if (CPlane* plane = OVGetPlane()) plane->RunAutoStart(m_bImporting);
  if (m_nStartMessage != -1)
    if (CMessageCenter* messages = OVGetMessageCenter())
      messages->DisplayMessage(0, static_cast<unsigned>(m_nStartMessage), "0_0");
  m_bAutoStartPending = 0;
  m_bImporting = 0;
}
