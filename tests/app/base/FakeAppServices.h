// Fakes of the application's seams for the tests of app/base: the
// controller's project state, a main window, a settings store and a render
// window, all set by the test. Each installs itself while it lives.
#pragma once

#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"

namespace orvtest {

class FakeAppServices : public IAppServices {
 public:
  FakeAppServices() { InstallAppServices(this); }
  ~FakeAppServices() override { InstallAppServices(nullptr); }
  FakeAppServices(const FakeAppServices&) = delete;
  FakeAppServices& operator=(const FakeAppServices&) = delete;

  CString GetProjectPath() override { return projectPath; }
  bool IsLoading() override { return loading; }
  void* GetMainWindow() override { return mainWindow; }
  CRegistry* GetRegistry() override { return registry; }
  void ResetConversionKey() override { ++conversionResets; }

  CString projectPath;
  bool loading = false;
  void* mainWindow = nullptr;
  CRegistry* registry = nullptr;
  int conversionResets = 0;
};

class FakeViewServices : public IViewServices {
 public:
  FakeViewServices() { InstallViewServices(this); }
  ~FakeViewServices() override { InstallViewServices(nullptr); }
  FakeViewServices(const FakeViewServices&) = delete;
  FakeViewServices& operator=(const FakeViewServices&) = delete;

  bool HasRenderWindow() override { return renderWindow; }
  unsigned long GetFrameCounter() override { return frames; }

  bool renderWindow = true;
  unsigned long frames = 0;
};

}  // namespace orvtest
