// The page's methods of nsPluginInstance: each hands its call to the
// application programming interface and wraps the outputs for the page. A
// value object is returned whatever the call answered; after a failed call
// it holds zeros (and no ID).
#include <climits>

#include "app/core/api/OvAPI.h"
#include "app/plugin/PluginInstance.h"
#include "app/plugin/ValueObjects.h"
#include "wximpl/string/String.h"

namespace {

// Folds every result other than kOvOk into -1, so the caller learns that a call failed but not
// why.
int Answer(OvResult result) { return result == kOvOk ? 0 : -1; }

// The interface of the live application; the dispatch calls only instances
// that hold it.
COvAPI* Api() { return OVGetAPI(); }

}  // namespace

// Without a live application the answer is -1, the same as for a call the interface refuses. The
// CString is a temporary that lasts until the interface call returns.
int nsPluginInstance::SetParam(int id, const char* value) {
  COvAPI* api = Api();
  return api ? Answer(api->SetParam(id, CString(value))) : -1;
}

int nsPluginInstance::LoadEx(const char* path, const char* second, const char* third, bool asynchronous) {
  COvAPI* api = Api();
  return api ? Answer(api->LoadEx(CString(path), CString(second), CString(third), asynchronous ? 1 : 0)) : -1;
}

int nsPluginInstance::Invoke(int command) {
  COvAPI* api = Api();
  return api ? Answer(api->Invoke(command)) : -1;
}

int nsPluginInstance::FlyTo(double x, double y, double height, double distance, double yaw, double pitch,
                            const char* kind) {
  COvAPI* api = Api();
  return api ? Answer(api->FlyTo(x, y, height, distance, yaw, pitch, CString(kind))) : -1;
}

int nsPluginInstance::MovePosition(double x, double y, double height, double yaw, double pitch, double roll,
                                   double cameraDeltaYaw, double cameraDeltaPitch, int flags) {
  // The flags pass through unsigned so that a negative value is not sign-extended where long has
  // 64 bits: -1 arrives as 0xFFFFFFFF, not as 64 set bits.
  COvAPI* api = Api();
  return api ? Answer(api->MovePosition(x, y, height, yaw, pitch, roll, cameraDeltaYaw, cameraDeltaPitch,
                                        static_cast<unsigned long>(static_cast<unsigned>(flags))))
             : -1;
}

int nsPluginInstance::Zoom(double distance, int flags) {
  COvAPI* api = Api();
  return api ? Answer(api->Zoom(distance, static_cast<unsigned long>(static_cast<unsigned>(flags)))) : -1;
}

int nsPluginInstance::FlyToObject(const char* serial, int kind) {
  COvAPI* api = Api();
  return api ? Answer(api->FlyToObject(CString(serial), kind)) : -1;
}

int nsPluginInstance::SetSpeed(double speed) {
  COvAPI* api = Api();
  return api ? Answer(api->SetSpeed(speed)) : -1;
}

// The eight values come in the order MovePosition takes its first eight arguments, so a position
// read here can be handed back there unchanged.
int nsPluginInstance::GetPositionEx(int flags, NPObject** out) {
  double v[8] = {};
  COvAPI* api = Api();
  const OvResult result =
      api ? api->GetPositionEx(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                               static_cast<unsigned long>(static_cast<unsigned>(flags)))
          : kOvRefused;
  nsBVPlanePosition* position = nullptr;
  NS_NewBVPlanePosition(&position, m_npp);
  if (position && result == kOvOk) {
    position->SetX(v[0]);
    position->SetY(v[1]);
    position->SetHeight(v[2]);
    position->SetYaw(v[3]);
    position->SetPitch(v[4]);
    position->SetRoll(v[5]);
    position->SetCameraDeltaYaw(v[6]);
    position->SetCameraDeltaPitch(v[7]);
  }
  *out = position;
  // 0 even after a refused call, unlike GetRenderRect and ScreenToWorld: here a failure shows only
  // as a position left unset, or as null when none could be created.
  return 0;
}

// The interface fills long values, which become doubles for the page's object. They are copied
// only on success, so a partly filled output never reaches the page.
int nsPluginInstance::GetRenderRect(NPObject** out) {
  long left = 0, top = 0, width = 0, height = 0;
  COvAPI* api = Api();
  const OvResult result = api ? api->GetRenderRect(&left, &top, &width, &height) : kOvRefused;
  nsBVRect* rect = nullptr;
  NS_NewBVRect(&rect, m_npp);
  if (rect && result == kOvOk) {
    rect->SetX(static_cast<double>(left));
    rect->SetY(static_cast<double>(top));
    rect->SetWidth(static_cast<double>(width));
    rect->SetHeight(static_cast<double>(height));
  }
  *out = rect;
  return Answer(result);
}

int nsPluginInstance::ScreenToWorld(int x, int y, int mask, NPObject** out) {
  // In: the kinds to pick; out: the kind hit.
  long type = mask;
  // The interface hands back the height between the two ground coordinates, so the order X, H, Y
  // must be kept in the call below.
  double worldX = 0, worldH = 0, worldY = 0;
  CString id;
  COvAPI* api = Api();
  const OvResult result = api ? api->ScreenToWorld(x, y, &type, &worldX, &worldH, &worldY, id) : kOvRefused;
  nsBVHitInfo* hit = nullptr;
  NS_NewBVHitInfo(&hit, m_npp);
  if (hit && result == kOvOk) {
    hit->SetWorldX(worldX);
    hit->SetWorldY(worldY);
    hit->SetWorldH(worldH);
    // Clamped rather than cut, since long may be wider than the page's 32-bit integer: 3000000000
    // becomes 2147483647, where a plain cast would typically give a negative code.
    hit->SetTypeCode(type < INT_MIN ? INT_MIN : (type > INT_MAX ? INT_MAX : static_cast<int32_t>(type)));
    hit->SetID(id);
  }
  *out = hit;
  return Answer(result);
}

int nsPluginInstance::SetBgAlpha(int item, double opacity) {
  COvAPI* api = Api();
  return api ? Answer(api->SetBgAlpha(item, opacity)) : -1;
}

// The interface writes straight into the caller's variable; without a live application it keeps
// the value it had, so the result must be checked before it is read.
int nsPluginInstance::GetBgAlpha(int item, double* out) {
  COvAPI* api = Api();
  return api ? Answer(api->GetBgAlpha(item, out)) : -1;
}

int nsPluginInstance::SetImageryOrder(int item, double order) {
  COvAPI* api = Api();
  return api ? Answer(api->SetImageryOrder(item, order)) : -1;
}

int nsPluginInstance::GetImageryOrder(int item, double* out) {
  COvAPI* api = Api();
  return api ? Answer(api->GetImageryOrder(item, out)) : -1;
}

int nsPluginInstance::LoadFlyLayer(const char* path, int parent) {
  COvAPI* api = Api();
  return api ? Answer(api->LoadFlyLayer(CString(path), parent)) : -1;
}

// The output is also an input: its value on entry is handed to the interface as the starting
// content of item, so the caller must set it beforehand. It is written back whatever the result;
// without a live application that is the same value again.
int nsPluginInstance::FindItem(const char* path, int* out) {
  long item = *out;
  COvAPI* api = Api();
  const OvResult result = api ? api->FindItem(CString(path), &item) : kOvRefused;
  // A tree item is a 32-bit value for the page.
  *out = static_cast<int>(item);
  return Answer(result);
}

int nsPluginInstance::DeleteItem(int item) {
  COvAPI* api = Api();
  return api ? Answer(api->DeleteItem(item)) : -1;
}

int nsPluginInstance::SetVisibility(int item, bool visible) {
  COvAPI* api = Api();
  return api ? Answer(api->SetVisibility(item, visible ? 1 : 0)) : -1;
}

// The output is cleared first, so without a live application the caller finds null and not a
// leftover pointer.
int nsPluginInstance::GetLomixObjectID(int item, char** out) {
  *out = nullptr;
  COvAPI* api = Api();
  return api ? Answer(api->GetLomixObjectID(item, out)) : -1;
}

// Returns the setting itself, not a success code: 0 means either that messages are off or that no
// application is live.
int nsPluginInstance::GetDisplayErrorMessages() const {
  int display = 0;
  if (COvAPI* api = Api()) api->GetDisplayErrorMessages(&display);
  return display;
}

// Has no effect without a live application; the value is not kept for a later one.
void nsPluginInstance::SetDisplayErrorMessages(bool display) {
  if (COvAPI* api = Api()) api->SetDisplayErrorMessages(display ? 1 : 0);
}

// Passes the pointer on without taking a reference here. Without a live application the sink is
// not registered, and the caller is not told.
void nsPluginInstance::HandSinkToApi(nsIBVOrvandelEvents* sink) {
  if (COvAPI* api = Api()) api->SetSite(sink);
}
