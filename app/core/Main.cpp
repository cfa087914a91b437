#include "app/core/Main.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"
#include "app/base/shared/Download.h"
#include "app/base/shared/Messages.h"
#include "app/base/stubs/UrlCache.h"
#include "app/base/units/Units.h"
#include "app/core/Accessors.h"
#include "app/core/OrvandelXModule.h"
#include "app/objects/control/ControlData.h"
#include "app/objects/identity/SerialNum.h"
#include "app/layers/featurelayer/GroupLayerData.h"
#include "app/layers/groups/GroupsInstall.h"
#include "app/layers/tree/InfoTree.h"
#include "app/layers/tree/LockOnTerrainRefresh.h"
#include "app/layers/messages/MessageCenter.h"
#include "app/locations/Locations.h"
#include "app/objects/store/Army2.h"
#include "app/view/Hud.h"
#include "app/view/camera/Plane.h"
#include "app/view/render/Render.h"
#include "app/view/measure/Measurement.h"
#include "app/view/window/RenderWnd.h"
#include "app/view/panels/PanelContainerWnd.h"
#include "app/view/route/Route.h"
#include "engine/api/startup/LomixErrors.h"
#include "engine/api/stubs/LomixStubs.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "wximpl/window/Wnd.h"

namespace {

bool EndsWithDat(const char* path) {
  std::string text(path ? path : "");
  if (text.size() < 4) return false;
  std::string tail = text.substr(text.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".dat";
}

bool FileExists(const char* path) {
  std::error_code error;
  return path && *path && std::filesystem::is_regular_file(path, error);
}

// A failed disk-cache call shows the engine's text for its code.
void WarnEngineCode(int code) {
  const char* text = LomixGetErrorString(code);
  OvWarningMessage(text ? text : "", 32);
}

}  // namespace

CMain::CMain() : m_strFlyFileVersion(g_OrvandelVersion) {}

CMain::~CMain() = default;

int CMain::Init() {
  CRegistry* registry = OVGetRegistry();
  CLomixGeneral* general = OVGetLomixGeneral();
  // The point-cloud rendering method goes to the engine's switch for it.
  if (int method = 0; registry && registry->Read(REGISTRY_GLOBAL, "CPTRenderingMethod", method))
    Lx().CPTSetATIBug(method);
  // The cache size under its current name, or migrated from its older one.
  if (registry) m_nTerrainCacheSize = ReadTerrainCacheSize(*registry, m_nTerrainCacheSize);
  CString quality("Normal");
  if (registry) registry->Read(REGISTRY_GLOBAL, "TerrainModelQuality", quality);
  if (general) general->SetTerrainQuality(quality == "High" ? 50.0 : (quality == "Best" ? 100.0 : 0.0));
  CWnd* mainWindow = OvGetMainWnd();
  // The render window is the main view of its panel container, which
  // takes the main window's client area (making the two windows does
  // nothing on this platform).
  RECT client{0, 0, 0, 0};
  if (mainWindow) mainWindow->GetClientRect(&client);
  m_pRenderPanel = std::make_unique<CPanelContainerWnd>();
  m_pRenderPanel->Create(nullptr, "RenderPanelWindow", 0, client, mainWindow, 99);
  auto* render = new CRenderWnd();
  render->Create(nullptr, "RenderWindow", 0, client, m_pRenderPanel.get(), 100);
  m_pRenderPanel->SetClientRect(client);
  m_pRenderPanel->SetMainView(render);
  m_pRenderPanel->RefreshPanels();
  SetControl(CONTROL_RENDER_WINDOW, render);
  // The render window is the window the platform finds under a screen
  // point and measures client points from, before any input reaches it.
  if (mainWindow) render->Attach(mainWindow->GetSafeHwnd());
  CWnd::__set_main_ref_wnd(render);
  InstallGroups();
  CGroupLayerData::Install();
  SetControl(CONTROL_INFO_TREE, new CInfoTree());
  render->SetCamera(OVGetPlane());
  render->SetScene(OVGetRender(), OVGetArmy(), OVGetHud());
  render->SetMeasurementFactory(MeasurementFactory());
  if (CPlane* plane = OVGetPlane()) plane->AttachView(render, OVGetRoute());
  if (!render->Init()) return 0;
  CUnits units;
  units.Init();
  if (!general) return 0;
  return general->Init(mainWindow ? mainWindow->GetSafeHwnd() : nullptr);
}

int CMain::CloseAll(int) {
  if (m_bClosing) return 1;
  m_bClosing = 1;
  // One batch over the whole close: the shapes painted into the terrain go
  // together, so the terrain is redrawn once, not once a shape.
  CLockOnTerrainRefresh batch;
  batch.Lock(4, 8, nullptr);
  if (CHud* hud = OVGetHud()) hud->Unload();
  if (CRoute* route = OVGetRoute()) route->UnLoad();
  if (CLomixGeneral* general = OVGetLomixGeneral()) general->ResetExposureTime();
  if (CRender* render = OVGetRender()) render->UnLoad();
  if (CPlane* plane = OVGetPlane()) plane->UnLoad();
  if (CLocations* locations = OVGetLocations()) locations->UnLoad();
  if (CArmy2* army = OVGetArmy()) army->UnLoad();
  if (CUrlCache* cache = OVGetUrlCache()) cache->UnLoad();
  if (CMessageCenter* messages = OVGetMessageCenter()) messages->Unload();
  UnLoad();
  CSerialNum::m_nSerialAdjust = 0;
  batch.Release();
  m_bClosing = 0;
  return 1;
}

void CMain::UnLoad() {
  m_nStartMessage = -1;
  m_strDescription = CString();
  if (CControlData* render = GetControl(CONTROL_RENDER_WINDOW)) render->UnLoad();
  if (!m_strTerrainPath.IsEmpty() && m_bUnloadTerrain) {
    SetMessageText(CString("Please Wait... Unloading Data"));
    if (CLomixGeneral* general = OVGetLomixGeneral()) general->UnLoadTerrainFile();
    m_strTerrainPath = CString();
    m_strDataCopyright = CString();
    auto* render = dynamic_cast<CWnd*>(GetControl(CONTROL_RENDER_WINDOW));
    if (render && IsWindow(render->GetSafeHwnd())) render->Invalidate();  // nothing on this platform
  }
  if (CControlData* tree = GetControl(CONTROL_INFO_TREE)) tree->UnLoad();
  // A drag cut short by the close leaves no capture behind.
  if (CWnd* render = dynamic_cast<CWnd*>(GetControl(CONTROL_RENDER_WINDOW)); render && CWnd::GetCapture() == render)
    ReleaseCapture();
  m_bLoading = 0;
}

int CMain::OnCloseApp() {
  m_bAppClosing = 1;
  // A layer still downloading for an asynchronous load stops at once.
  ForgetLayersForPendingLoad();
  CloseAll(0);
  if (m_pRenderPanel) m_pRenderPanel->SetMainView(nullptr);
  if (CRenderWnd* render = dynamic_cast<CRenderWnd*>(GetControl(CONTROL_RENDER_WINDOW))) render->CleanUp();
  for (auto& [id, control] : m_Controls) delete control;
  m_Controls.clear();
  m_pRenderPanel.reset();
  return 1;
}

void CMain::MainLoop() {
  auto* render = dynamic_cast<CRenderWnd*>(GetControl(CONTROL_RENDER_WINDOW));
  if (!render || !render->GetSafeHwnd()) return;
  // Nothing thrown by the frame leaves it; an abandoned load also tells the
  // main window (posted messages are not delivered on this platform).
  try {
    render->Draw();
  } catch (const char* text) {
    if (text && std::strcmp(text, "Abort Load") == 0)
      if (CWnd* main = OvGetMainWnd()) main->PostMessage(0);
  } catch (...) {
  }
}

void CMain::SetMessageText(const CString& text, int, int) {
  _Module.NotifyOrvandelEventMessageCenter(text, "MessageBarText");
}

void CMain::SetTerrainQualityAndStream(int quality, int) {
  if (quality == -1) return;
  _Module.NotifyOrvandelEventRenderQuality(quality / 10 * 10);
}

void CMain::SetTerrainCacheSize(int sizeMB, CString path) {
  if (sizeMB >= 1)
    m_nTerrainCacheSize = sizeMB > kMaxTerrainCacheMB ? kMaxTerrainCacheMB : sizeMB;
  else if (sizeMB == -1)
    m_nTerrainCacheSize = 0;
  char location[1024 + 1] = {};
  int code = LomixDiskCacheGetLocation(location);
  if (code != 0) WarnEngineCode(code);
  CString target = path.IsEmpty() ? CString(location) : path;
  if (!EndsWithDat(target)) return;
  code = LomixDiskCacheOpen(target, m_nTerrainCacheSize * 1048576);
  if (code != 0) WarnEngineCode(code);
}

int CMain::CheckFile(CString path, CString& found, int kind) {
  CUrlCache* cache = OVGetUrlCache();
  if (cache && cache->IsOvhFromInternet()) {
    found = cache->GetLocal(path, kind);
    return found.IsEmpty() ? kFileMissingReported : kFileFound;
  }
  if (FileExists(path)) {
    found = path;
    return kFileFound;
  }
  if (m_bMissingFileReported) return kFileMissingReported;
  if (found.IsEmpty()) return kFileMissing;
  m_bMissingFileReported = 1;
  return kFileMissingReported;
}

CControlData* CMain::GetControl(CONTROL_ID id) const {
  auto it = m_Controls.find(id);
  return it == m_Controls.end() ? nullptr : it->second;
}

void CMain::SetControl(CONTROL_ID id, CControlData* control) {
  CControlData*& slot = m_Controls[id];
  // The controller owns its controls (OnCloseApp deletes them): one replaced
  // here is registered nowhere else, and kept it would never be deleted.
  if (slot && slot != control) delete slot;
  slot = control;
}
