// The page's methods of nsPluginInstance: each hands its call to the
// application programming interface and wraps the outputs for the page.
#include <cstddef>

#include "app/plugin/PluginInstance.h"
#include "app/plugin/ValueObjects.h"

namespace {

// Until the application programming interface answers, every call fails
// and the outputs hold zeros.
constexpr int kFailed = -1;

}  // namespace

int nsPluginInstance::SetParam(int, const char*) { return kFailed; }
int nsPluginInstance::LoadEx(const char*, const char*, const char*, bool) { return kFailed; }
int nsPluginInstance::Invoke(int) { return kFailed; }
int nsPluginInstance::FlyTo(double, double, double, double, double, double, const char*) { return kFailed; }
int nsPluginInstance::MovePosition(double, double, double, double, double, double, double, double, int) {
  return kFailed;
}
int nsPluginInstance::Zoom(double, int) { return kFailed; }
int nsPluginInstance::FlyToObject(const char*, int) { return kFailed; }
int nsPluginInstance::SetSpeed(double) { return kFailed; }
int nsPluginInstance::GetPositionEx(int, NPObject** out) {
  nsBVPlanePosition* position = nullptr;
  NS_NewBVPlanePosition(&position, m_npp);
  *out = position;
  return kFailed;
}
int nsPluginInstance::GetRenderRect(NPObject** out) {
  nsBVRect* rect = nullptr;
  NS_NewBVRect(&rect, m_npp);
  *out = rect;
  return kFailed;
}
int nsPluginInstance::ScreenToWorld(int, int, int, NPObject** out) {
  nsBVHitInfo* hit = nullptr;
  NS_NewBVHitInfo(&hit, m_npp);
  *out = hit;
  return kFailed;
}
int nsPluginInstance::SetBgAlpha(int, double) { return kFailed; }
int nsPluginInstance::GetBgAlpha(int, double*) { return kFailed; }
int nsPluginInstance::SetImageryOrder(int, double) { return kFailed; }
int nsPluginInstance::GetImageryOrder(int, double*) { return kFailed; }
int nsPluginInstance::LoadFlyLayer(const char*, int) { return kFailed; }
int nsPluginInstance::FindItem(const char*, int*) { return kFailed; }
int nsPluginInstance::DeleteItem(int) { return kFailed; }
int nsPluginInstance::SetVisibility(int, bool) { return kFailed; }
int nsPluginInstance::GetLomixObjectID(int, char** out) {
  *out = nullptr;
  return kFailed;
}
int nsPluginInstance::GetDisplayErrorMessages() const { return m_bDisplayErrors; }
void nsPluginInstance::SetDisplayErrorMessages(bool display) { m_bDisplayErrors = display; }
