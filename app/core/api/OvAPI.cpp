// COvAPI: the settings, project and tree-item methods of the page
// interface. The camera and view methods are in OvAPICamera.cpp.
#include "app/core/api/OvAPI.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/base/services/AppServices.h"
#include "app/base/shared/ComMethodCall.h"
#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/layers/tree/InfoTree.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/objects/tree/TreeData.h"
#include "app/objects/Vehicle3.h"
#include "app/primitives/base/Primitive2.h"
#include "app/view/Hud.h"
#include "wximpl/resource/Resource.h"

int COvAPI::CacheSize = 0;

namespace {

// The message the asynchronous load posts to the main window; the platform
// delivers no posted message, so the next idle call opens the stored path.
constexpr unsigned kMsgPendingLoad = 17;

CInfoTree* Tree() { return OvGetSafeControl<CInfoTree*>(CONTROL_INFO_TREE); }

// A page's tree item (a 32-bit value) as the tree's handle.
unsigned long TreeHandle(long item) { return static_cast<unsigned long>(static_cast<uint32_t>(item)); }

// The tree data of an item; null without a tree or data.
CTreeData* TreeData(long item) {
  CInfoTree* tree = Tree();
  return tree ? tree->GetTreeData(TreeHandle(item)) : nullptr;
}

// The cache file the page names, kept inside the user's cache folder: only
// the file name of its path counts, so a page can never choose which of the
// user's files is opened and filled as the cache. Empty when it names none.
CString CacheFileInCacheFolder(const CString& pagePath) {
  std::string name(static_cast<const char*>(pagePath));
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const CString folder = GetCacheDataPath();
  if (name.empty() || folder.IsEmpty()) return CString();
  std::string path(static_cast<const char*>(folder));
  if (path.back() != '/') path += '/';
  return CString((path + name).c_str());
}

}  // namespace

COvAPI* OVGetAPI() {
  COrvandelXApp* app = OvGetApp();
  return app ? app->m_pAPI : nullptr;
}

OvResult COvAPI::SetParam(long id, const CString& value) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  switch (id) {
    case kParamCacheSize:
      CacheSize = std::atoi(value);
      break;
    case kParamCachePath:
      if (CacheSize != 0)
        if (CMain* main = OVGetMain()) {
          const CString path = CacheFileInCacheFolder(value);
          if (!path.IsEmpty()) main->SetTerrainCacheSize(CacheSize, path);
        }
      break;
    case kParamHudLayers:
      if (CHud* hud = OVGetHud()) hud->SetHudLayers(std::atoi(value));
      break;
    default:
      break;
  }
  return kOvOk;
}

OvResult COvAPI::GetDisplayErrorMessages(int* display) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  if (display) *display = m_bDisplayErrors;
  return kOvOk;
}

OvResult COvAPI::SetDisplayErrorMessages(int display) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  m_bDisplayErrors = display;
  return kOvOk;
}

OvResult COvAPI::LoadEx(const CString& path, const CString&, const CString&, int asynchronous) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  CMain* main = OVGetMain();
  if (!main) return kOvOk;
  // Layers asked for while an older asynchronous load was pending were
  // meant for that project, which this request replaces.
  main->ForgetLayersForPendingLoad();
  if (asynchronous) {
    COrvandelXApp* app = OvGetApp();
    if (app && app->m_pMainWnd) {
      app->m_strPendingLoadPath = path;
      app->m_pMainWnd->PostMessage(kMsgPendingLoad, 0, 0);
      return kOvOk;
    }
  } else {
    // The newest request wins: an asynchronous load asked for before this
    // one, still pending or downloading, is stopped and forgotten. Left to
    // run, its project would replace this one when its download arrived.
    if (COrvandelXApp* app = OvGetApp()) {
      app->m_strPendingLoadPath.Empty();
      app->StopPendingDownload();
    }
    main->OnFileOpen(path);
  }
  return CComMethodCall::CallResult();
}

OvResult COvAPI::LoadFlyLayer(const CString& path, long parentItem) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  if (CMain* main = OVGetMain()) {
    CString layer = path;
    const unsigned long parent = TreeHandle(parentItem == 0 ? kTreeRoot : parentItem);
    // While an asynchronous load is pending (not opened yet, or still
    // downloading) the layer waits for that project: imported now, it
    // would be closed with the open project a moment later.
    COrvandelXApp* app = OvGetApp();
    if (app && (!app->m_strPendingLoadPath.IsEmpty() || app->m_pPendingDownload))
      main->DeferLayerForPendingLoad(parent, layer);
    else
      main->ImportFlyPlugIn(parent, layer);
  }
  return CComMethodCall::CallResult();
}

OvResult COvAPI::FindItem(const CString& path, long* item) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  if (CInfoTree* tree = Tree())
    if (item) *item = static_cast<long>(static_cast<int32_t>(tree->FindItem(path)));
  return CComMethodCall::CallResult();
}

OvResult COvAPI::DeleteItem(long item) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  CInfoTree* tree = Tree();
  if (!tree || (item != 0 && !tree->IsTreeItem(TreeHandle(item)))) return kOvCallError;
  tree->m_TreeCtrl.SelectItem(0);
  if (item == 0) return CComMethodCall::CallResult();
  // Deleted from an event of a running load, a group would come back with
  // the objects read after it: the load keeps it deleted. Once the load has
  // read its objects (its last messages), a deletion is as any other.
  CMain* main = OVGetMain();
  if (main && main->m_bLoading && tree->IsGroupItem(TreeHandle(item)))
    main->DeleteGroupDuringLoad(*tree, TreeHandle(item));
  else
    tree->DeleteBranch(TreeHandle(item), 1, 0);
  return CComMethodCall::CallResult();
}

OvResult COvAPI::SetVisibility(long item, int visible) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  if (CTreeData* data = TreeData(item)) data->Show(visible);
  return CComMethodCall::CallResult();
}

OvResult COvAPI::SetBgAlpha(long item, double opacity) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  // A value that is not a number would reach the engine's colours.
  if (!std::isfinite(opacity)) return kOvRefused;
  CTreeData* data = TreeData(item);
  if (auto* shape = dynamic_cast<CPrimitive2*>(data))
    shape->SetFillOpacity(opacity, 0);
  else if (auto* label = dynamic_cast<CTextLabel2*>(data))
    label->SetFillOpacity(opacity, 0);
  else if (auto* vehicle = dynamic_cast<CVehicle3*>(data))
    vehicle->SetBgOpacity(opacity);
  return CComMethodCall::CallResult();
}

OvResult COvAPI::GetBgAlpha(long item, double* opacity) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  if (!Tree() || !opacity) return CComMethodCall::CallResult();
  *opacity = 1.0;
  CTreeData* data = TreeData(item);
  if (auto* shape = dynamic_cast<CPrimitive2*>(data))
    *opacity = shape->m_FillOpacity;
  else if (auto* label = dynamic_cast<CTextLabel2*>(data))
    *opacity = label->GetFillOpacity();
  else if (auto* vehicle = dynamic_cast<CVehicle3*>(data))
    *opacity = vehicle->GetBgOpacity();
  return CComMethodCall::CallResult();
}

OvResult COvAPI::SetImageryOrder(long item, double order) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  // A drawing order that is not a number cannot be sorted.
  if (!std::isfinite(order)) return kOvRefused;
  if (auto* shape = dynamic_cast<CPrimitive2*>(TreeData(item))) {
    shape->SetOrder(order);
  }
  return CComMethodCall::CallResult();
}

OvResult COvAPI::GetImageryOrder(long item, double* order) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  if (auto* shape = dynamic_cast<CPrimitive2*>(TreeData(item)))
    if (order) *order = std::trunc(shape->m_Order);
  return CComMethodCall::CallResult();
}

OvResult COvAPI::GetLomixObjectID(long item, char** text) {
  CComMethodCall call(m_bDisplayErrors, m_nUnitConversion, m_nSourceCS);
  CInfoTree* tree = Tree();
  if (item == 0 || !tree || !tree->IsTreeItem(TreeHandle(item))) return kOvCallError;
  if (auto* identity = dynamic_cast<CSerialNum*>(tree->GetTreeData(TreeHandle(item)))) {
    const CString serial = identity->GetUniqSerial();
    const std::size_t length = static_cast<std::size_t>(serial.GetLength());
    // The page frees the copy with the browser's allocator.
    char* copy = text ? static_cast<char*>(AppServices().AllocPageText(length + 1)) : nullptr;
    if (copy) {
      std::memcpy(copy, static_cast<const char*>(serial), length + 1);
      *text = copy;
    }
  }
  return CComMethodCall::CallResult();
}

void COvAPI::SetSite(nsIBVOrvandelEvents* sink) { _Module.SetSite(sink); }
