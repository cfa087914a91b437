// The plug-in's entry points and instance functions as a browser calls them
// through the loaded file: the entry table, the gate on the browser's
// version, the answers of each function, the process's locale, and what
// start-up leaves behind after shut-down.
#include <dirent.h>
#include <dlfcn.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/carbon/Events.h"
#include "tests/app/plugin/ShellFixture.h"
#include "tests/support/Poll.h"

namespace {

using shelltest::Shell;

int CountEntries(const char* folder) {
  DIR* dir = opendir(folder);
  if (!dir) return -1;
  int count = 0;
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  closedir(dir);
  return count;
}

TEST_F(Shell, TheEntryTableHoldsVersion11AndTheThirteenFunctions) {
  Start();
  const NPPluginFuncs& f = *library.Funcs();
  EXPECT_EQ(f.version, 11);
  EXPECT_EQ(f.size, sizeof(NPPluginFuncs));
  const void* entries[] = {reinterpret_cast<const void*>(f.newp),          reinterpret_cast<const void*>(f.destroy),
                           reinterpret_cast<const void*>(f.setwindow),     reinterpret_cast<const void*>(f.newstream),
                           reinterpret_cast<const void*>(f.destroystream), reinterpret_cast<const void*>(f.asfile),
                           reinterpret_cast<const void*>(f.writeready),    reinterpret_cast<const void*>(f.write),
                           reinterpret_cast<const void*>(f.print),         reinterpret_cast<const void*>(f.event),
                           reinterpret_cast<const void*>(f.urlnotify),     reinterpret_cast<const void*>(f.getvalue),
                           reinterpret_cast<const void*>(f.setvalue)};
  for (size_t i = 0; i < std::size(entries); ++i) EXPECT_NE(entries[i], nullptr) << "entry " << i;
  EXPECT_EQ(f.javaClass, nullptr);
  // The file exports the do-nothing OnDLStart beside the three entries.
  void* file = dlopen(PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(file, nullptr);
  auto* onDLStart = reinterpret_cast<void (*)()>(dlsym(file, "OnDLStart"));
  ASSERT_NE(onDLStart, nullptr);
  onDLStart();
  dlclose(file);
}

TEST_F(Shell, ABrowserWithoutScriptingGetsNoInstance) {
  browser.SetVersion(13);
  Start();
  EXPECT_EQ(instance.New(), NPERR_NO_ERROR);
  EXPECT_EQ(instance.Npp()->pdata, nullptr);
  EXPECT_EQ(instance.SetWindow(&window), NPERR_NO_ERROR);
  EventRecord idle;
  EXPECT_EQ(instance.HandleEvent(&idle), 0);
  NPObject* scriptable = reinterpret_cast<NPObject*>(&idle);
  EXPECT_EQ(instance.GetValue(15, &scriptable), NPERR_NO_ERROR);
  EXPECT_EQ(scriptable, nullptr);
  EXPECT_EQ(instance.DestroyStream(), NPERR_NO_ERROR);
  EXPECT_EQ(instance.Destroy(), NPERR_NO_ERROR);
  EXPECT_EQ(browser.LiveObjects(), 0u);
}

TEST_F(Shell, InstanceFunctionsAnswerAsTheBrowserExpects) {
  StartInstance();
  // The scripting object comes retained for the browser: the plug-in's own
  // reference and the one this test holds.
  EXPECT_EQ(object->referenceCount, 2u);
  int sentinel = 0;
  for (NPPVariable variable : {1, 2, 14, 16, 100}) {
    void* out = &sentinel;
    EXPECT_EQ(instance.GetValue(variable, &out), NPERR_GENERIC_ERROR) << variable;
    EXPECT_EQ(out, &sentinel) << variable;
  }
  EXPECT_EQ(library.Funcs()->setvalue(instance.Npp(), 15, nullptr), NPERR_GENERIC_ERROR);
  uint16_t streamType = 0;
  EXPECT_EQ(instance.NewStream(&streamType), NPERR_NO_ERROR);
  EXPECT_EQ(streamType, 4);

  // The stream's end shuts the application: events find no view until the
  // next window builds a new one.
  EventRecord idle;
  EXPECT_EQ(instance.HandleEvent(&idle), 1);
  EXPECT_EQ(instance.DestroyStream(), NPERR_NO_ERROR);
  EXPECT_EQ(instance.HandleEvent(&idle), 0);
  EXPECT_EQ(instance.SetWindow(&window), NPERR_NO_ERROR);
  EXPECT_EQ(instance.HandleEvent(&idle), 1);
  EXPECT_EQ(instance.DestroyStream(), NPERR_NO_ERROR);
  EndInstance();
  EXPECT_EQ(browser.LiveObjects(), 0u);
  EXPECT_EQ(browser.LiveBlocks(), 0u);
}

TEST_F(Shell, StartUpAndShutDownRestoreTheNumericLocale) {
  const char* wanted = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") ? "de_DE.UTF-8" : "C.UTF-8";
  ASSERT_NE(std::setlocale(LC_NUMERIC, wanted), nullptr);
  Start();
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  // A second start-up keeps the name the first one saved.
  ASSERT_EQ(library.Initialize()(browser.Funcs()), NPERR_NO_ERROR);
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  library.Stop();
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), wanted);
  // The second start-up's own shut-down finds nothing more to restore.
  library.Shutdown()();
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), wanted);
  std::setlocale(LC_NUMERIC, "C");
}

TEST_F(Shell, ShutDownLeavesNoThreadAndNoDescriptor) {
  // On a display the GUI toolkit keeps its connection to the display server
  // for the life of the process, which no shut-down of ours can close: the
  // count is taken without one.
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  const int threads = CountEntries("/proc/self/task");
  const int descriptors = CountEntries("/proc/self/fd");
  Start();
  library.Stop();
  // A thread the shut-down has told to end may still be on its way out of
  // the kernel's list on a loaded machine; one that was never told stays.
  EXPECT_TRUE(orvtest::PollUntil([&] { return CountEntries("/proc/self/task") == threads; }))
      << CountEntries("/proc/self/task") << " threads against " << threads;
  EXPECT_EQ(CountEntries("/proc/self/fd"), descriptors);
  if (display) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
