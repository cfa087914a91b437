#include "tests/support/lomix/RecordingGraphicsManager.h"

#include "engine/api/startup/LomixStartup.h"

namespace orvtest {

namespace {

CRecordingGraphicsManager* g_last = nullptr;
int g_failCode = 0;

CGraphicsManager* MakeRecording(int) {
  auto* manager = new CRecordingGraphicsManager;
  manager->failCode = g_failCode;
  g_last = manager;
  return manager;
}

}  // namespace

CRecordingGraphicsManager* CRecordingGraphicsManager::Last() { return g_last; }

void CRecordingGraphicsManager::Install(int failCode) {
  g_failCode = failCode;
  SetLomixGraphicsFactory(&MakeRecording);
}

void CRecordingGraphicsManager::Uninstall() {
  SetLomixGraphicsFactory(nullptr);
  g_failCode = 0;
}

CRecordingGraphicsManager::~CRecordingGraphicsManager() {
  if (g_last == this) g_last = nullptr;
}

int CRecordingGraphicsManager::Initialize(void*, int, int, int, int, int) {
  calls.push_back("Initialize");
  return failCode;
}

int CRecordingGraphicsManager::GetSupportedEngineTypes() {
  calls.push_back("GetSupportedEngineTypes");
  return 2;
}

int CRecordingGraphicsManager::CreateTerrainGM(int blocks) {
  calls.push_back("CreateTerrainGM");
  return CNullGraphicsManager::CreateTerrainGM(blocks);
}

int CRecordingGraphicsManager::MoveInWorld(const _MPTVIEWPOINT* viewpoint, const double* matrix) {
  calls.push_back("MoveInWorld");
  if (viewpoint != nullptr) moves.push_back(*viewpoint);
  return CNullGraphicsManager::MoveInWorld(viewpoint, matrix);
}

int CRecordingGraphicsManager::ResizeStart() {
  calls.push_back("ResizeStart");
  return 0;
}

int CRecordingGraphicsManager::ResizeEnd(void*) {
  calls.push_back("ResizeEnd");
  return 0;
}

int CRecordingGraphicsManager::ResizeMptSurfaces(int, int, void*) {
  calls.push_back("ResizeMptSurfaces");
  return 0;
}

int CRecordingGraphicsManager::SetSceneFog(_MPTPARAMSTRUCT* parameters) {
  calls.push_back("SetSceneFog");
  return CNullGraphicsManager::SetSceneFog(parameters);
}

int CRecordingGraphicsManager::SetMptZbufferScale(double horizon, double imagine, double pixel) {
  calls.push_back("SetMptZbufferScale");
  return CNullGraphicsManager::SetMptZbufferScale(horizon, imagine, pixel);
}

void CRecordingGraphicsManager::SetLatLongEngine(int flag) {
  calls.push_back("SetLatLongEngine");
  CNullGraphicsManager::SetLatLongEngine(flag);
}

int CRecordingGraphicsManager::ViewRender() {
  calls.push_back("ViewRender");
  return 0;
}

int CRecordingGraphicsManager::BeforeRender(void* context, int flag) {
  calls.push_back("BeforeRender");
  return CNullGraphicsManager::BeforeRender(context, flag);
}

int CRecordingGraphicsManager::AfterRender() {
  calls.push_back("AfterRender");
  return 0;
}

void CRecordingGraphicsManager::GetErrorMessage(int code, char* out) {
  calls.push_back("GetErrorMessage");
  CNullGraphicsManager::GetErrorMessage(code, out);
}

}  // namespace orvtest
