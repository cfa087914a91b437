/*
 * Runs the life of the one live application object and gives the lower layers their view of it.
 * InitInstance takes the host's window, opens the registry, installs the service adapters and has
 * InitGlobals build the singletons; UninitMainWindow and UninitGlobals take them down again. The
 * shared state is g_OVApp: the free accessors near the end read the singletons through it and give
 * null when there is none, which is why the adapters test before they call. Between start and end,
 * OnIdle does the work in small passes, first starting or finishing a pending load, then running
 * one turn of the main loop and requesting a paint.
 */
#include "app/core/OrvandelXApp.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"
#include "app/base/shared/Download.h"
#include "app/base/shared/Paths.h"
#include "app/base/stubs/UrlCache.h"
#include "app/core/Accessors.h"
#include "app/core/IdlePause.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXModule.h"
#include "app/core/OvAPI.h"
#include "app/core/ViewAnalysisDisplay.h"
#include "app/layers/messages/MessageCenter.h"
#include "app/locations/Locations.h"
#include "app/objects/labels/LabelFamilies.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/models/ModelFamilies.h"
#include "app/objects/vehicles/VehicleFamilies.h"
#include "app/objects/analysis/AnalysisDisplay.h"
#include "app/objects/analysis/AnalysisFamilies.h"
#include "app/objects/moveable/ArmyMan.h"
#include "app/objects/store/Army2.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/primitives/reg/RegShapes.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/primitives/arrow/Arrow.h"
#include "app/primitives/fields/ShapeFieldSetters.h"
#include "app/primitives/rect/Rect.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "app/primitives/poly/PolyShapeServices.h"
#include "app/primitives/solids/SolidShapes.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/poly3d/Poly3D.h"
#include "app/view/Hud.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/MyCursor.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/render/Render.h"
#include "app/view/window/RenderWnd.h"
#include "app/view/route/Route.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "platform/log/Log.h"
#include "wximpl/geometry/Rect.h"
#include "wximpl/inert/Registry.h"
#include "wximpl/inert/System.h"
#include "wximpl/inert/WindowHandles.h"
#include "wximpl/window/Wnd.h"

// Filled by the constructor, or by InitInstance when it is empty, and cleared only by the
// destructor of the object it names. ExitInstance leaves it set, so the object stays live and can
// be started again.
COrvandelXApp* g_OVApp = nullptr;
// Nonzero while a pass of OnIdle is running. It is static, so it holds back a nested pass on any
// instance.
int COrvandelXApp::nKickIdleCounter = 0;

// The viewer key must end in a backslash, because InitInstance appends g_OrvandelVersion straight
// to it to form the product path.
const char* const g_OrvandelGlobals = "SOFTWARE\\Brevant\\Orvandel Globals";
const char* const g_OrvandelStats = "SOFTWARE\\Brevant\\Stats\\";
const char* const g_OrvandelViewer = "SOFTWARE\\Brevant\\Orvandel Viewer\\";

namespace {
// The message number of a paint request.
constexpr UINT kPaintMessage = 15;
}  // namespace

namespace {

// A path the URL cache downloads: it begins with "http://" or "https://",
// in any case.
bool IsWebAddress(const CString& path) {
  CString lower = path;
  lower.MakeLower();
  return lower.Find("http://") == 0 || lower.Find("https://") == 0;
}

// The application's answers to the lower layers' seams, over the live
// application object's singletons.
class CAppServicesImpl : public IAppServices {
 public:
  // The main object can be null while this adapter is installed: InitInstance installs it before
  // InitGlobals makes CMain, and after ExitInstance it stays installed until the destructor runs.
  // The queries that need CMain therefore each have an answer for that time.
  CString GetProjectPath() override { return OVGetMain() ? OVGetMain()->m_strProjectPath : CString(); }
  bool IsLoading() override { return OVGetMain() && OVGetMain()->m_bLoading; }
  bool IsImporting() override { return OVGetMain() && OVGetMain()->m_bImporting; }
  bool IsClosing() override { return OVGetMain() && (OVGetMain()->m_bClosing || OVGetMain()->m_bAppClosing); }
  CControlData* GetControlData(int id) override { return __GetControlData(id); }
  bool IsLayerImport() override { return OVGetMain() && OVGetMain()->m_bLayerImport; }
  CString GetFlyFileVersion() override { return CString(g_OrvandelVersion); }
  int CheckFile(const CString& path, CString& found, int kind) override {
    // Without a main object the interface's own CheckFile answers instead of a fixed value.
    return OVGetMain() ? OVGetMain()->CheckFile(path, found, kind) : IAppServices::CheckFile(path, found, kind);
  }
  CRegistry* GetRegistry() override { return OVGetRegistry(); }
  void* GetMainWindow() override { return OvGetMainWnd(); }
  void NotifyEvent(int event) override { _Module.NotifyOrvandelEvent(event); }
  void NotifyTreeAction(unsigned long node, int action) override {
    _Module.NotifyOrvandelEventInfoTreeAction(node, action, 0);
  }
  int NotifyMessage(const char* text, const char* source) override {
    return _Module.NotifyOrvandelEventMessageCenter(text, source);
  }
  int NotifyMouse(int kind, unsigned flags, int x, int y, int wheel) override {
    return _Module.NotifyOrvandelEventMouse(kind, flags, x, y, wheel);
  }
  void NotifyInputMode(int mode) override { _Module.NotifyOrvandelEventInputMode(mode, nullptr); }
  void NotifyObjectAction(const char* serial, int code) override {
    _Module.NotifyOrvandelEventObjectAction(serial, code);
  }
  CLomixGeneral* GetLomixGeneral() override { return OVGetLomixGeneral(); }
  CString GetTerrainPath() override { return OVGetMain() ? OVGetMain()->m_strTerrainPath : CString(); }
  // The two polygonal flags belong to the application object and not to CMain, so they can be read
  // and set before InitGlobals has run.
  bool IsPolygonalEngineAccepted() override { return g_OVApp && g_OVApp->m_bPolygonalAccepted; }
  bool IsPolygonalEngineRequested() override { return g_OVApp && g_OVApp->m_bPolygonalRequested; }
  void AcceptPolygonalEngine() override {
    if (g_OVApp) g_OVApp->m_bPolygonalAccepted = 1;
  }
  void SetPendingLoadPath(const CString& path) override {
    // Nothing is loaded here. OnIdle takes the path in a later pass, once no load is running; a
    // second path set before then replaces the first.
    if (g_OVApp) g_OVApp->m_strPendingLoadPath = path;
  }
  CString GetDataCopyright() override { return OVGetMain() ? OVGetMain()->m_strDataCopyright : CString(); }
  void SetMessageText(const char* text, int a, int b) override {
    if (CMain* main = OVGetMain()) main->SetMessageText(CString(text), a, b);
  }
  void SetTerrainQualityAndStream(int quality, int rate) override {
    if (CMain* main = OVGetMain()) main->SetTerrainQualityAndStream(quality, rate);
  }
};

// The render window as the lower layers see it.
class CViewServicesImpl : public IViewServices {
 public:
  // Looked up afresh at each use instead of being kept, because the window is a control that goes
  // away before the singletons do.
  static CRenderWnd* Render() { return OvGetSafeControl<CRenderWnd*>(CONTROL_RENDER_WINDOW); }
  bool HasRenderWindow() override { return Render() != nullptr; }
  unsigned long GetFrameCounter() override { return Render() ? Render()->GetFrameCounter() : 0; }
  PluginWindowInfo* GetNativeWindow() override { return Render() ? Render()->GetSafeHwnd() : nullptr; }
  bool IsNativeWindowValid() override { return GetNativeWindow() != nullptr; }
  bool GetClientRect(RECT* rect) override {
    if (!Render() || !rect) return false;
    // The CWnd:: prefix binds the call to the base class, so an override in CRenderWnd would not
    // be used here.
    Render()->CWnd::GetClientRect(rect);
    return true;
  }
  void ClientToScreen(POINT* point) override {
    if (Render() && point) Render()->CWnd::ClientToScreen(point);
  }
  bool WaitsForFirstFrame() override { return Render() && Render()->WaitsForFirstFrame(); }
  bool GetHorizonPoint(int x, int y, double* point) override {
    if (!Render() || !point) return false;
    Point3 horizon;
    Render()->GetHorizonPoint(CPoint(x, y), horizon);
    point[0] = horizon.x;
    point[1] = horizon.y;
    point[2] = horizon.z;
    // True says only that a render window and a target array were there; the result of the query
    // itself is not examined.
    return true;
  }
  void DrawHud() override {
    if (CHud* hud = OVGetHud()) hud->DrawHud(0);
  }
  void DrawToolTip() override {
    if (CRenderWnd* window = Render()) window->m_ToolTip.Draw();
  }
  void* GetObjectUnderCursor() override { return Render() ? Render()->m_pInstanceUnderCursor : nullptr; }
  void ClearObjectUnderCursor() override {
    if (CRenderWnd* window = Render()) window->m_pInstanceUnderCursor = nullptr;
  }
  _MPTGEOCOORD GetTerrainExtent() override { return OVGetRender() ? OVGetRender()->m_Extent : _MPTGEOCOORD{}; }
  bool IsGeographic() override { return OVGetRender() && OVGetRender()->m_bGeographic; }
  void GetCoordinateSystemKeys(CString& group, CString& system, CString& datum, CString& unit) override {
    if (!OVGetRender()) return IViewServices::GetCoordinateSystemKeys(group, system, datum, unit);
    group = OVGetRender()->m_strGroupKey;
    system = OVGetRender()->m_strSystemKey;
    datum = OVGetRender()->m_strDatumKey;
    unit = OVGetRender()->m_strUnitKey;
  }
  int GetDisplayMethod() override { return OVGetRender() ? OVGetRender()->m_nDisplayMethod : 0; }
  // Stretch and zoom fall back to 1.0, the neutral factor, so that a caller multiplying or
  // dividing by them gets its own value back when there is no renderer.
  double GetStretchX() override { return OVGetRender() ? OVGetRender()->m_dStretch : 1.0; }
  void SetStretchX(double stretch) override {
    if (OVGetRender()) OVGetRender()->m_dStretch = stretch;
  }
  double GetZoomFactor() override { return OVGetRender() ? OVGetRender()->m_dZoom : 1.0; }
  bool Screen2World(int x, int y, double* point, int* type, void** object) override {
    CRender* render = OVGetRender();
    unsigned id = 0;
    // The renderer's second output goes to index 2 and its third to index 1, giving the order x,
    // height, y that GetCameraPosition also uses. Outputs of 10, 20 and 5 arrive as point = {10,
    // 5, 20}. The id is required by the call but not handed on.
    return render && point && render->Screen2World(x, y, &point[0], &point[2], &point[1], type, id, object);
  }
  double GetFrameDuration() override { return g_nCycleCount; }
  bool GetGroundHeight(double x, double y, double* height) override {
    CRender* render = OVGetRender();
    if (!render || !height) return false;
    // A height that is not a number marks a failed query.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    *height = render->GetGroundHeight(x, y, 0, 0, nan, 0, nullptr, 0);
    // The result is written to the target before this test, so after a false return the caller's
    // height holds NaN and must not be used.
    return !std::isnan(*height);
  }
  // Works as GetGroundHeight does, including the NaN left behind on failure, but passes the wanted
  // resolution where that one passes 0.
  bool GetGroundHeightAtResolution(double x, double y, double resolution, double* height) override {
    CRender* render = OVGetRender();
    if (!render || !height) return false;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    *height = render->GetGroundHeight(x, y, resolution, 0, nan, 0, nullptr, 0);
    return !std::isnan(*height);
  }
  double GetSeaLevelOffset() override { return OVGetRender() ? OVGetRender()->m_dDeltaToSeaLevel : 0; }
  double GetGroundHeightWithObjects(double x, double y) override {
    CRender* render = OVGetRender();
    // Passes 1 for the fourth and sixth arguments, where the two queries above pass 0, and returns
    // the height directly. A result of 0 can thus also mean that there is no renderer.
    return render ? render->GetGroundHeight(x, y, 0, 1, 0, 1, nullptr, 0) : 0;
  }
  void GetCameraPosition(double* position) override {
    CPlane* plane = OVGetPlane();
    // The order is x, height, y, so the height sits at index 1. The array must have room for three
    // values, which are set to zero when there is no plane.
    position[0] = plane ? plane->m_dX : 0;
    position[1] = plane ? plane->m_dHeight : 0;
    position[2] = plane ? plane->m_dY : 0;
  }
  void HomeCamera() override {
    if (CPlane* plane = OVGetPlane()) plane->Home();
  }
  double GetViewYaw() override { return OVGetPlane() ? OVGetPlane()->m_dViewYaw : 0; }
  double GetViewPitch() override { return OVGetPlane() ? OVGetPlane()->m_dViewPitch : 0; }
  double GetCameraYaw() override { return OVGetPlane() ? OVGetPlane()->m_dYaw : 0; }
  double GetHeightAboveGround() override {
    // Both values are read from the plane: a camera at 150 over ground at 40 gives 110.
    return OVGetPlane() ? OVGetPlane()->m_dHeight - OVGetPlane()->m_dGroundHeight : 0;
  }
  void StopCamera() override {
    if (CPlane* plane = OVGetPlane()) plane->Stop();
  }
  void SetCameraMode(int mode, int kind) override {
    // Passes -1 where SetPlaneMode passes an object's id, and drops the result that SetPlaneMode
    // returns.
    if (CPlane* plane = OVGetPlane()) plane->SetMode(static_cast<CPlane::PLANE_MODE>(mode), kind, -1, 0, 0);
  }
  void SetCurrentPlay(void* item) override {
    if (CPlane* plane = OVGetPlane()) plane->SetCurrentPlay(static_cast<CTreeData*>(item));
  }
  void* GetCurrentPlay() override { return OVGetPlane() ? OVGetPlane()->m_pCurrentPlay : nullptr; }
  void StopAutoStart() override {
    if (CPlane* plane = OVGetPlane()) plane->StopAutoStart();
  }
  void FocusRenderWindow() override {
    if (CRenderWnd* window = Render()) window->SetFocus();
  }
  void MoveCamera(const double* p) override {
    // The array must hold eight values, already in MovePosition's own order; unlike in JumpCamera,
    // nothing is rearranged.
    if (CPlane* plane = OVGetPlane()) plane->MovePosition(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
  }
  void SetCameraAngles(double yaw, double pitch, double deltaYaw, double deltaPitch) override {
    CPlane* plane = OVGetPlane();
    if (!plane) return;
    // All four angles are stored before SetCameraViewpoint is called, so that it works from the
    // new set and not from a mixture of old and new.
    plane->m_dYaw = yaw;
    plane->m_dPitch = pitch;
    plane->m_dCameraDeltaYaw = deltaYaw;
    plane->m_dCameraDeltaPitch = deltaPitch;
    plane->SetCameraViewpoint();
  }
  void SetCameraDeltas(double deltaYaw, double deltaPitch) override {
    CPlane* plane = OVGetPlane();
    if (!plane) return;
    // Yaw and pitch stay as they are; only the two offsets change before the viewpoint is set
    // again.
    plane->m_dCameraDeltaYaw = deltaYaw;
    plane->m_dCameraDeltaPitch = deltaPitch;
    plane->SetCameraViewpoint();
  }
  void JumpCamera(const double* p) override {
    // Swaps the second with the third value and the fourth with the fifth to fit the viewpoint's
    // field order: {1, 2, 3, 4, 5, 6} becomes {1, 3, 2, 5, 4, 6}. The six values are read even
    // when there is no plane, so the array must be valid in any case.
    const _MPTVIEWPOINT at{p[0], p[2], p[1], p[4], p[3], p[5]};
    if (CPlane* plane = OVGetPlane()) plane->JumpToPosition(&at, CPlane::kKeepSpeed);
  }
  void AlignCamera(int pitch, int roll) override {
    if (CPlane* plane = OVGetPlane()) plane->AlignPlane(pitch, roll);
  }
  bool IsRoutePlaying() override { return OVGetRoute() && OVGetRoute()->IsPlaying(-1); }
  void StopRoute() override {
    if (CRoute* route = OVGetRoute()) route->Stop();
  }
  void SetTemporaryRoute(int on, int kind) override {
    if (CRoute* route = OVGetRoute()) route->SetTemporaryRoute(on, kind);
  }
  void SetRouteReference(int type, double x, double height, double y, double distance, double pitch) override {
    if (CRoute* route = OVGetRoute()) route->SetReference(type, x, height, y, distance, pitch);
  }
  void SetPatternRouteElevation(double elevation) override {
    if (CRoute* route = OVGetRoute()) route->SetPatternRouteElevation(elevation);
  }
  void SetInputMode(int mode) override {
    if (CRenderWnd* window = Render()) window->SetInputMode(mode);
  }
  void RegisterInputMoveable(void* object) override {
    CRenderWnd* window = Render();
    // A cast from void* adjusts no address, so the caller must have passed a pointer that was a
    // CMoveable2* when it became void*. Only the object's id is given to the window.
    if (window && object) window->RegisterInputMoveable(static_cast<CMoveable2*>(object)->GetObjectID());
  }
  void UnRegisterInputMoveable(int id) override {
    if (CRenderWnd* window = Render()) window->UnRegisterInputMoveable(static_cast<unsigned>(id));
  }
  void SetCursor(int cursor) override {
    if (CRenderWnd* window = Render()) window->SetCursor(static_cast<CURSOR_TYPE>(cursor));
  }
  void SetCameraTargetObject(unsigned id) override {
    if (CRenderWnd* window = Render()) window->m_nCameraTargetObject = id;
  }
  void SetRouteReferenceObject(int pattern, unsigned object) override {
    if (CRoute* route = OVGetRoute()) route->SetReference(static_cast<unsigned>(pattern), object);
  }
  int SetPlaneMode(int mode, int subMode, unsigned object) override {
    return OVGetPlane() ? OVGetPlane()->SetMode(static_cast<CPlane::PLANE_MODE>(mode), subMode, object, 0, 0) : 0;
  }
  int PushPopPosition(int push) override { return OVGetPlane() ? OVGetPlane()->PushPopPosition(push) : 0; }
  int JumpToID(unsigned object) override { return OVGetPlane() ? OVGetPlane()->JumpToID(object) : 0; }
  int SetPlaneAttach(int mode, unsigned object) override {
    CPlane* plane = OVGetPlane();
    if (!plane) return 0;
    plane->SetPlaneAttach(static_cast<CPlane::ATTACH_MODE>(mode), object);
    // Means that there was a plane to ask; SetPlaneAttach reports nothing back here.
    return 1;
  }
};

// The message center as the routes' waypoints reach it. The center keeps
// no messages of its own yet: deleting and marking them has nothing to do.
class CRouteMessagesImpl : public IRouteMessages {
 public:
  void DisplayMessage(unsigned long instance, unsigned long serial, const CString& caller) override {
    if (CMessageCenter* center = OVGetMessageCenter()) center->DisplayMessage(instance, serial, caller);
  }
  void DeleteMessage(unsigned long instance, unsigned long serial) override {
    if (CMessageCenter* center = OVGetMessageCenter()) center->DeleteMessage(instance, serial);
  }
  void SetMessageInUse(unsigned long serial) override {
    if (CMessageCenter* center = OVGetMessageCenter()) center->SetMessageInUse(serial);
  }
};

// The object tree's seam beneath the tree's own (which the tree installs
// while it lives and which passes on what it does not answer): it finds
// identities in the routes and the store.
class CObjectTreeServicesImpl : public IObjectTreeServices {
 public:
  CSerialNum* FindRouteSerial(unsigned long serial, unsigned long instance) override {
    CRoute* route = OVGetRoute();
    return route ? route->FindSerial(serial, instance) : nullptr;
  }
  CSerialNum* FindStoreSerial(unsigned long serial, unsigned long instance) override {
    CArmy2* army = OVGetArmy();
    return army ? army->FindSerial(serial, instance) : nullptr;
  }
  CSerialNum* FindStoreSerialText(const CString& text) override {
    CArmy2* army = OVGetArmy();
    return army ? army->FindSerial(text) : nullptr;
  }
  void SetStoreEntryLinkedObjectID(const CString& text, const CString& id) override {
    // The cast yields null both for an unknown text and for an entry that is not an IArmyMan, so
    // either case is silently passed over.
    if (auto* entry = dynamic_cast<IArmyMan*>(FindStoreSerialText(text))) entry->SetLinkedObjectID(id);
  }
};

// The adapters hold no data of their own and fetch the singletons at each call. One static
// instance of each is therefore enough, and it stays valid across a shutdown and a new start.
CAppServicesImpl s_AppServices;
CViewServicesImpl s_ViewServices;
CObjectTreeServicesImpl s_ObjectTreeServices;

// The folder of the library this code lives in (the plug-in file).
CString LibraryFolder() {
  // Asks the loader which file contains this function's own address. That gives the plug-in's
  // library and not the host program that loaded it.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) && info.dli_fname) return OvGetPath(info.dli_fname);
  return OvGetPath("");
}

// Taking the pointer by reference lets the accessors see null afterwards. It is cleared only after
// the delete, so code reached from the object's destructor still gets the old pointer from them.
template <typename T> void DeleteAndClear(T*& pointer) {
  delete pointer;
  pointer = nullptr;
}

}  // namespace

COrvandelXApp::COrvandelXApp() {
  // The first object becomes the live application; later ones stay refused
  // while it lives.
  if (!g_OVApp) g_OVApp = this;
}

COrvandelXApp::~COrvandelXApp() {
  // An object that never became live was turned away by InitInstance and owns nothing made there.
  // It must leave the seams and g_OVApp to the live one.
  if (!IsLive()) return;
  // After ExitInstance nothing is left; without it the project closes here
  // as it would there: the store destroys its objects and the controls
  // (the object tree, the render window) go before the singletons.
  UninitMainWindow();
  DeleteAndClear(m_pRegistry);
  // The seams are withdrawn only after the teardown above, so objects destroyed there can still
  // put questions through them.
  InstallAppServices(nullptr);
  InstallViewServices(nullptr);
  InstallObjectTreeServices(nullptr);
  g_OVApp = nullptr;
}

bool COrvandelXApp::IsLive() const { return g_OVApp == this; }

int COrvandelXApp::InitInstance(PluginWindowInfo* window, IDQNet* net) {
  // The result is 0 for a missing window, kRefused when another object is live, and otherwise
  // whatever CMain::Init returns.
  if (!window) return 0;
  // An object made while another lived may take over once that one is gone.
  if (!g_OVApp) g_OVApp = this;
  if (!IsLive()) {
    OrvLog("%s\n", kRefusalLog);
    return kRefused;
  }
  // On a repeated call the window wrapper and the registry are made anew, while InitGlobals keeps
  // the singletons that already exist.
  delete m_pMainWnd;
  m_pMainWnd = new CWnd();
  m_pMainWnd->Attach(window);
  InitFullScreenRect();
  m_strAppName = CString("Orvandel");
  m_strAppFolder = LibraryFolder();
  delete m_pRegistry;
  m_pRegistry = new CRegistry();
  m_pRegistry->SetPath(REGISTRY_GLOBAL, CString(g_OrvandelGlobals));
  m_pRegistry->SetPath(REGISTRY_STATISTICS, CString(g_OrvandelStats));
  char cwd[PATH_MAX] = {};
  // When the folder cannot be read, or its name does not fit the buffer, "." stands in for it.
  m_strCurrentDir = getcwd(cwd, sizeof cwd) ? CString(cwd) : CString(".");
  CString product(g_OrvandelViewer);
  product += g_OrvandelVersion;
  m_pRegistry->SetPath(REGISTRY_PRODUCT, product);
  // Goes through the global path, which therefore has to be set first, as it is above.
  m_pRegistry->Write(REGISTRY_GLOBAL, "New OVH Name", m_strPendingLoadPath);
  InstallAppServices(&s_AppServices);
  InstallViewServices(&s_ViewServices);
  InstallObjectTreeServices(&s_ObjectTreeServices);
  // Comes after the registry and the seams, so that both are in place for the constructors that
  // run in it.
  InitGlobals();
  int result = m_pMain->Init();
  // Stored only now because InitGlobals sets m_pNetInterface to null when it builds the
  // singletons; an earlier assignment would be lost.
  m_pNetInterface = net;
  LomixSetNetInterface(net);
  // Files fetched by URL (a project or layer named by its web address) go
  // through the same interface; without it no connection is ever made.
  CHttpNetFile::SetNetInterface(net);
  return result;
}

int COrvandelXApp::InitGlobals() {
  // Returns 0 when the singletons already exist and 1 when this call made them. UninitGlobals
  // clears the flag, after which they can be built again.
  if (m_bGlobalsCreated) return 0;
  m_pNetInterface = nullptr;
  m_pMain = new CMain();
  m_pLomixGeneral = new CLomixGeneral();
  m_pRender = new CRender();
  m_pHud = new CHud();
  m_pPlane = new CPlane();
  // Needs the renderer and the general object, so both are made before this.
  m_pPlane->Attach(m_pRender, m_pLomixGeneral);
  // The analysis objects reach the view made here (the message bar, the
  // main window's focus, the frame time) through their display.
  static CViewAnalysisDisplay analysisDisplay;
  // The display is a function-local static: it is made on the first pass and outlives
  // UninitGlobals, which only uninstalls it, so a later start installs the same object.
  InstallAnalysisDisplay(&analysisDisplay);
  m_pUrlCache = new CUrlCache(16);
  m_pRoute = new CRoute();
  m_pArmy = new CArmy2();
  // The store has to exist by here, and also for the two attachments further down, where the
  // renderer and the plane are given it.
  InstallObjectStore(m_pArmy);
  RegisterLabelFamilies();
  RegisterModelFamilies();
  RegisterVehicleFamilies();
  RegisterAnalysisFamilies();
  RegisterRegularShapes();
  RegisterRectShapes();
  RegisterArrowShapes();
  RegisterPolyShapes();
  RegisterSolidShapes();
  RegisterBuildingShapes();
  RegisterPoly3DShapes();
  BindShapeFieldSetters();
  // The polygon's services extend the rectangle's.
  static CPolyShapeServices shapeServices;
  InstallShapeServices(&shapeServices);
  // Cannot move up beside the making of the renderer, since it takes the store that is made later.
  m_pRender->Attach(m_pLomixGeneral, m_pArmy);
  m_pPlane->AttachObjects(m_pArmy);
  m_pMessageCenter = new CMessageCenter();
  static CRouteMessagesImpl routeMessages;
  m_pRoute->AttachMessages(&routeMessages);
  m_pLocations = new CLocations();
  // The same pointer is now held in two places. UninitGlobals has to clear this one as well when
  // it deletes the locations.
  OVSetLocations(m_pLocations);
  m_pLayerManager = new CLayerManager();
  // Made from its declaration alone: its methods live in the library of api/.
  m_pAPI = new COvAPI();
  // Set last, so that the flag stands for a complete set of singletons.
  m_bGlobalsCreated = true;
  return 1;
}

int COrvandelXApp::UninitGlobals() {
  if (!m_bGlobalsCreated) return 0;
  m_pNetInterface = nullptr;
  InstallAnalysisDisplay(nullptr);  // the view it shows goes below
  // The main object goes first, while the renderer, the plane, the route and the store it was
  // working with still exist.
  DeleteAndClear(m_pMain);
  DeleteAndClear(m_pLomixGeneral);
  DeleteAndClear(m_pRender);
  DeleteAndClear(m_pHud);
  DeleteAndClear(m_pPlane);
  DeleteAndClear(m_pUrlCache);
  DeleteAndClear(m_pRoute);
  // The seam is emptied before the store is deleted, so that it does not point at a destroyed
  // object in between.
  InstallObjectStore(nullptr);
  DeleteAndClear(m_pArmy);
  InstallShapeServices(nullptr);
  DeleteAndClear(m_pMessageCenter);
  // Clears the separately held pointer before the object behind it goes.
  OVSetLocations(nullptr);
  DeleteAndClear(m_pLocations);
  DeleteAndClear(m_pLayerManager);
  DeleteAndClear(m_pAPI);
  m_bGlobalsCreated = false;
  return 1;
}

int COrvandelXApp::UninitMainWindow() {
  // Comes first because the job's outcome is meant for the main object, which is about to close.
  StopPendingDownload();
  if (m_pMain) m_pMain->OnCloseApp();
  // The native window was handed in by the caller of InitInstance, so the wrapper lets go of it
  // before it is deleted.
  if (m_pMainWnd) m_pMainWnd->Detach();
  DeleteAndClear(m_pMainWnd);
  // Refusals still open at shutdown must not count against the next start.
  m_nInplaceRefusals = 0;
  return UninitGlobals();
}

int COrvandelXApp::ExitInstance() {
  // The result is 1 with or without work done, so the caller cannot tell from it whether this
  // object was live.
  if (!IsLive()) return 1;
  UninitMainWindow();
  DeleteAndClear(m_pRegistry);
  return 1;
}

int COrvandelXApp::OnIdle() {
  // A load or the main loop may lead back into this method; such an inner call returns at once
  // instead of starting a second load or frame.
  if (nKickIdleCounter) return 0;
  nKickIdleCounter = 1;
  if (IsLive() && m_pMain && !m_pMain->m_bLoading) {
    if (!m_strPendingLoadPath.IsEmpty()) {
      // Copied and cleared before the load starts. A path set while OpenPendingLoad runs thus
      // survives for the next pass instead of being wiped afterwards.
      const CString path = m_strPendingLoadPath;
      m_strPendingLoadPath.Empty();
      // The latest request wins: an earlier download still running stops.
      StopPendingDownload();
      // A web address is downloaded on a thread of its own: the browser's
      // thread must not wait for a server (a slow one would stop the frames
      // and the page until the download's time limit).
      if (IsWebAddress(path))
        m_pPendingDownload = new CUrlDownloadJob(path);
      else
        m_pMain->OpenPendingLoad(path);
    } else if (m_pPendingDownload && m_pPendingDownload->Done()) {
      // Arrived (or failed): the load takes the download's outcome instead
      // of fetching the address again, and reports a failure as any load.
      const CString url = m_pPendingDownload->Url();
      // Must come before StopPendingDownload, which deletes the job. The address was copied out
      // above for the same reason, as it is still needed for the load.
      m_pPendingDownload->HandOver();
      StopPendingDownload();
      m_pMain->OpenPendingLoad(url);
    }
    // The layers asked for behind an asynchronous load, one at a time, each
    // downloaded off this thread first.
    m_pMain->ImportWaitingLayers();
  }
  // The loading flag is tested again because the block above may just have started a load; no
  // frame is run then. While a download is merely pending the flag is not set by it, so the
  // present project keeps running. Without a terrain path there is nothing to run yet.
  if (IsLive() && m_pMain && !m_pMain->m_strTerrainPath.IsEmpty() && !m_pMain->m_bLoading) {
    orvapp::IdlePause();
    m_pMain->MainLoop();
    // A paint message for the render window (the platform delivers none).
    if (CWnd* render = dynamic_cast<CWnd*>(__GetControlData(CONTROL_RENDER_WINDOW))) render->PostMessage(kPaintMessage);
  }
  --nKickIdleCounter;
  return 0;
}

void COrvandelXApp::StopPendingDownload() {
  // Serves both to break off a running job and to clear away a finished one. With no job it does
  // nothing, as deleting null is allowed.
  delete m_pPendingDownload;
  m_pPendingDownload = nullptr;
}

int COrvandelXApp::DoMessageBox(const char* text, unsigned type, unsigned) {
  // The third parameter is accepted but not used. A result of 0 matches none of the buttons, so it
  // tells the caller that no box was shown.
  return m_pMainWnd ? m_pMainWnd->MessageBox(text, m_strAppName, type) : 0;
}

void COrvandelXApp::SetCanInplaceRender(bool allow) {
  // Refusals are counted, so each one needs its own release: after two refusals and one release
  // the count is 1 and still refuses. A release at 0 is dropped, so it cannot cancel a later
  // refusal.
  if (!allow)
    ++m_nInplaceRefusals;
  else if (m_nInplaceRefusals > 0)
    --m_nInplaceRefusals;
}

void OvSetCanInplaceRender(bool allow) {
  if (g_OVApp) g_OVApp->SetCanInplaceRender(allow);
}

// Each accessor gives null without a live application, and those for the singletons also before
// InitGlobals and after UninitGlobals. Callers should ask again instead of keeping the pointer
// across a shutdown.
COrvandelXApp* OvGetApp() { return g_OVApp; }
CWnd* OvGetMainWnd() { return g_OVApp ? g_OVApp->m_pMainWnd : nullptr; }
CMain* OVGetMain() { return g_OVApp ? g_OVApp->m_pMain : nullptr; }
CRegistry* OVGetRegistry() { return g_OVApp ? g_OVApp->m_pRegistry : nullptr; }
CLomixGeneral* OVGetLomixGeneral() { return g_OVApp ? g_OVApp->m_pLomixGeneral : nullptr; }
CUrlCache* OVGetUrlCache() { return g_OVApp ? g_OVApp->m_pUrlCache : nullptr; }
CRender* OVGetRender() { return g_OVApp ? g_OVApp->m_pRender : nullptr; }
CHud* OVGetHud() { return g_OVApp ? g_OVApp->m_pHud : nullptr; }
CPlane* OVGetPlane() { return g_OVApp ? g_OVApp->m_pPlane : nullptr; }
CRoute* OVGetRoute() { return g_OVApp ? g_OVApp->m_pRoute : nullptr; }
CArmy2* OVGetArmy() { return g_OVApp ? g_OVApp->m_pArmy : nullptr; }
CMessageCenter* OVGetMessageCenter() { return g_OVApp ? g_OVApp->m_pMessageCenter : nullptr; }
CLayerManager* OVGetLayerManager() { return g_OVApp ? g_OVApp->m_pLayerManager : nullptr; }

CControlData* __GetControlData(int id) {
  CMain* main = OVGetMain();
  return main ? main->GetControl(static_cast<CONTROL_ID>(id)) : nullptr;
}

// Starts empty, with all sides at 0, which InitFullScreenRect takes as the sign that the displays
// have not been measured.
RECT g_FullScreenRect{};

namespace {

// Unites one display's rectangle into the rectangle the data points to.
BOOL UniteMonitor(void*, HDC, LPRECT monitor, LPARAM data) {
  RECT* all = reinterpret_cast<RECT*>(data);
  // An empty rectangle does not count in a union, so the first display replaces the zero start
  // value instead of being stretched to the origin. Displays of (0, 0, 1920, 1080) and (1920, 0,
  // 3840, 1080) end as (0, 0, 3840, 1080).
  if (monitor) UnionRect(all, all, monitor);
  // A nonzero result asks for the next display; 0 would end the enumeration early.
  return 1;
}

// A string value of the registry; empty when there is none.
std::string ReadClassesValue(const char* key) {
  HKEY handle = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::string();
  char value[1024] = {};
  // One byte less than the buffer is offered, so the zeroed last byte ends a value stored without
  // a terminator. A longer value makes the query fail and reads as empty.
  DWORD size = sizeof(value) - 1;
  // A null value name asks for the key's default value, which is where both the file class and the
  // open command are kept.
  const LONG rc = RegQueryValueEx(handle, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &size);
  RegCloseKey(handle);
  if (rc != ERROR_SUCCESS) return std::string();
  value[sizeof(value) - 1] = '\0';
  return value;
}

}  // namespace

int COrvandelXApp::PreTranslateMessage(MSG* message) {
  if (!message) return 1;
  CWnd* render = dynamic_cast<CWnd*>(__GetControlData(CONTROL_RENDER_WINDOW));
  if (render && render->GetSafeHwnd() && render->PreTranslateMessage(message)) {
    // The return value is 1 on every path, so it cannot show that the window consumed the message.
    // Blanking the fields does that: whoever passes the message on finds number 0, which means no
    // message.
    message->message = 0;
    message->wParam = 0;
    message->lParam = 0;
  }
  return 1;
}

bool COrvandelXApp::ShellExecute(const char* document, bool fallBack, bool skipShell) {
  if (!document) return false;
  // With skipShell set and fallBack not set, neither way is tried and the result is false.
  if (!skipShell) {
    HINSTANCE result = ::ShellExecute(nullptr, "open", document, nullptr, nullptr, 1);
    // By the Windows convention a value above 32 means success and lower ones are error codes; the
    // handle is not a real one.
    if (reinterpret_cast<uintptr_t>(result) > 32) return true;
  }
  if (!fallBack) return false;
  // The lookup takes two steps: the extension's key names a file class, say "htmlfile", and
  // "htmlfile\shell\open\command" then holds the command line of the program that opens it.
  const std::string fileClass = ReadClassesValue(".htm");
  if (fileClass.empty()) return false;
  std::string command = ReadClassesValue((fileClass + "\\shell\\open\\command").c_str());
  if (command.empty()) return false;
  // Raised to capitals so that one search finds ".exe" in any case. Windows ignores case in file
  // names, and the document is appended later with its own case kept.
  for (char& c : command) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // In "C:\B\V.EXE" with its quotes, followed by arguments, the match is at 7, so 12 characters
  // stay, closing quote included. An unquoted path keeps the blank after it instead. If the
  // command ends right at ".EXE", the limit below is needed, since erasing from beyond the end
  // throws.
  const std::size_t exe = command.find(".EXE");
  if (exe == std::string::npos) return false;
  // The program up to ".EXE" and the one character after it (its closing
  // quote, when the path is quoted).
  command.erase(std::min(command.size(), exe + 5));
  command += " \"";
  command += document;
  command += "\"";
  // WinExec reports success with a value above 31, one lower than the limit used for ShellExecute.
  return WinExec(command.c_str(), 1) > 31;
}

void COrvandelXApp::InitFullScreenRect() {
  // Measures only while the rectangle is empty, so a later InitInstance keeps the first result. If
  // the enumeration reported no display, the rectangle is still empty and the next call tries
  // again.
  if (g_FullScreenRect.right > g_FullScreenRect.left && g_FullScreenRect.bottom > g_FullScreenRect.top) return;
  EnumDisplayMonitors(nullptr, nullptr, UniteMonitor, reinterpret_cast<LPARAM>(&g_FullScreenRect));
}
