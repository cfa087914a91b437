// A graphics manager for the engine interface's tests: draws nothing (over
// CNullGraphicsManager) and records, in order, the calls the interface makes
// on it, so a test can check the steps of a call and their order. Installed
// through SetLomixGraphicsFactory, as every start-up's graphics manager.
//
// Threads: the test's thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/render/NullGraphicsManager.h"

namespace orvtest {

class CRecordingGraphicsManager : public CNullGraphicsManager {
 public:
  // The manager the last start-up made (null before any); it belongs to the
  // engine.
  static CRecordingGraphicsManager* Last();
  // Every later start-up makes a recording manager; whose Initialize fails
  // with failCode when it is not 0.
  static void Install(int failCode = 0);
  // The engine's own graphics manager again.
  static void Uninstall();

  ~CRecordingGraphicsManager() override;

  int Initialize(void*, int, int, int, int, int) override;
  int GetSupportedEngineTypes() override;
  int CreateTerrainGM(int blocks) override;
  int MoveInWorld(const _MPTVIEWPOINT* viewpoint, const double* matrix) override;
  int ResizeStart() override;
  int ResizeEnd(void* init) override;
  int ResizeMptSurfaces(double stretchX, double stretchY, int* out) override;
  int SetSceneFog(_MPTPARAMSTRUCT* parameters) override;
  int SetMptZbufferScale(double horizon, double imagine, double pixel) override;
  void SetLatLongEngine(int flag) override;
  int ViewRender() override;
  int BeforeRender(void* context, int flag) override;
  int AfterRender() override;
  void GetErrorMessage(int code, char* out) override;

  std::vector<std::string> calls;  // the names of the calls, in order
  std::vector<_MPTVIEWPOINT> moves;  // the viewpoints of MoveInWorld
  int failCode = 0;                  // Initialize's answer
  int moveFailCode = 0;              // MoveInWorld's answer (it moves the camera all the same)
  // Called with each call's name as it is recorded (may be empty): a test
  // looks at the engine's state at that step.
  std::function<void(const std::string&)> observer;

 private:
  void Record(const char* name);
};

}  // namespace orvtest
