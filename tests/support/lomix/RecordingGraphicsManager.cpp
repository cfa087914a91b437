/*
 * Puts a recording graphics manager behind the engine interface by way of the start-up factory.
 * Install stores the wanted failure code and sets the factory; each start-up then runs
 * MakeRecording, which copies the code into a new manager and notes it in g_last for Last(). Every
 * override goes through Record first, then gives a fixed answer or hands on to
 * CNullGraphicsManager.
 */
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
  // The code is read when a manager is made, so a manager that already exists keeps its own
  // failCode.
  g_failCode = failCode;
  SetLomixGraphicsFactory(&MakeRecording);
}

void CRecordingGraphicsManager::Uninstall() {
  // g_last is left alone, so a test can still read the calls of a manager that is alive.
  SetLomixGraphicsFactory(nullptr);
  g_failCode = 0;
}

CRecordingGraphicsManager::~CRecordingGraphicsManager() {
  // An older manager destroyed after a newer one was made must not clear the pointer to the newer
  // one.
  if (g_last == this) g_last = nullptr;
}

void CRecordingGraphicsManager::Record(const char* name) {
  calls.push_back(name);
  // Runs after the name is stored but before the override does its work, so the observer sees the
  // state ahead of that step. It receives a reference into calls and must not change that list
  // while using it.
  if (observer) observer(calls.back());
}

int CRecordingGraphicsManager::Initialize(void*, int, int, int, int, int) {
  Record("Initialize");
  return failCode;
}

int CRecordingGraphicsManager::GetSupportedEngineTypes() {
  Record("GetSupportedEngineTypes");
  return 2;
}

int CRecordingGraphicsManager::CreateTerrainGM(int blocks) {
  Record("CreateTerrainGM");
  return CNullGraphicsManager::CreateTerrainGM(blocks);
}

int CRecordingGraphicsManager::MoveInWorld(const _MPTVIEWPOINT* viewpoint, const double* matrix) {
  Record("MoveInWorld");
  // A null viewpoint is recorded in calls but not in moves, so the two cannot be matched by index
  // without care.
  if (viewpoint != nullptr) moves.push_back(*viewpoint);
  const int rc = CNullGraphicsManager::MoveInWorld(viewpoint, matrix);
  return moveFailCode != 0 ? moveFailCode : rc;
}

int CRecordingGraphicsManager::ResizeStart() {
  Record("ResizeStart");
  return 0;
}

int CRecordingGraphicsManager::ResizeEnd(void*) {
  Record("ResizeEnd");
  return 0;
}

int CRecordingGraphicsManager::ResizeMptSurfaces(double, double, int*) {
  // The out parameter is left unwritten.
  Record("ResizeMptSurfaces");
  return 0;
}

int CRecordingGraphicsManager::SetSceneFog(_MPTPARAMSTRUCT* parameters) {
  Record("SetSceneFog");
  return CNullGraphicsManager::SetSceneFog(parameters);
}

int CRecordingGraphicsManager::SetMptZbufferScale(double horizon, double imagine, double pixel) {
  Record("SetMptZbufferScale");
  return CNullGraphicsManager::SetMptZbufferScale(horizon, imagine, pixel);
}

void CRecordingGraphicsManager::SetLatLongEngine(int flag) {
  Record("SetLatLongEngine");
  CNullGraphicsManager::SetLatLongEngine(flag);
}

int CRecordingGraphicsManager::ViewRender() {
  Record("ViewRender");
  return 0;
}

int CRecordingGraphicsManager::BeforeRender(void* context, int flag) {
  Record("BeforeRender");
  return CNullGraphicsManager::BeforeRender(context, flag);
}

int CRecordingGraphicsManager::AfterRender() {
  Record("AfterRender");
  return 0;
}

void CRecordingGraphicsManager::GetErrorMessage(int code, char* out) {
  Record("GetErrorMessage");
  CNullGraphicsManager::GetErrorMessage(code, out);
}

}  // namespace orvtest
