// The plug-in file loaded into the test process as a browser loads it: the
// browser's table, the library, a browser window with the plug-in area at
// (30, 40) of its port, and message boxes recorded instead of shown. The
// user's folders (the URL disk cache among them) lie in a home of the test's
// own; the resources are the source tree's.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/browser/Browser.h"
#include "host/browser/PageObject.h"
#include "host/browser/PluginInstance.h"
#include "host/browser/PluginLibrary.h"
#include "host/input/HostWindow.h"
#include "platform/carbon/CarbonState.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"

namespace shelltest {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kPluginX = 30, kPluginY = 40;

// Keeps every library now in the process but the plug-in file for the
// process's life, as a browser, which holds the GUI toolkit itself, keeps
// it. This process links no toolkit: unloading the plug-in would unload the
// toolkit it brought in, and the toolkit cannot be loaded twice into one
// process (its types stay registered with the type system, which never
// unloads), so every case after the first that started the plug-in crashed
// or hung. The plug-in file itself still comes and goes with each case.
inline void KeepLibrariesButThePlugin(const char* plugin) {
  char wanted[PATH_MAX];
  if (!realpath(plugin, wanted)) return;
  std::vector<std::string> names;
  // Collected first: loading inside the walk would take the loader's lock
  // the walk holds.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && info->dlpi_name[0])
          static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &names);
  for (const std::string& name : names) {
    char real[PATH_MAX];
    if (realpath(name.c_str(), real) && std::string(real) == wanted) continue;
    if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
  }
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCarbonState();
    ASSERT_TRUE(orvtest::UseTempHome(home.file("home")));
    setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text ? text : "");
      return 1;
    });
    ASSERT_TRUE(library.Open(PLUGIN_PATH)) << library.Error();
    window.PlaceWindow(10, 20, kWidth + 60, kHeight + 80);
    window.PlacePlugin(kPluginX, kPluginY, kWidth, kHeight);
  }
  void TearDown() override {
    KeepLibrariesButThePlugin(PLUGIN_PATH);
    library.Unload();
    SetMessageBoxPresenter(nullptr);
  }

  void Start() { ASSERT_TRUE(library.Start()) << library.Error(); }

  // A started plug-in with one instance on the window; its scripting object
  // is held (and released at the end).
  void StartInstance() {
    Start();
    ASSERT_EQ(instance.New(), NPERR_NO_ERROR);
    ASSERT_EQ(instance.SetWindow(&window), NPERR_NO_ERROR);
    object = instance.ScriptableObject();
    ASSERT_NE(object, nullptr);
  }
  void EndInstance() {
    if (object) browser.Release(object);
    object = nullptr;
    instance.Destroy();
  }

  // A page call; the result's value is released unless kept.
  bool Call(const char* method, const std::vector<NPVariant>& args, NPVariant* kept = nullptr) {
    NPVariant result;
    const bool ok = browser.Invoke(object, method, args, &result);
    if (kept)
      *kept = result;
    else
      browser.ReleaseVariant(&result);
    return ok;
  }

  orvtest::TempDir home;
  orvtest::SavedEnvironment environment;
  CBrowser browser;
  CPluginLibrary library{&browser};
  CHostWindow window;
  CPluginInstance instance{&library};
  NPObject* object = nullptr;
  std::vector<std::string> shown;
};

}  // namespace shelltest
