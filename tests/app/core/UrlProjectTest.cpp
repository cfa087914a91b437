// A project opened by its URL: the controller downloads it from a loopback
// server and opens it as it opens a local file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/base/shared/Download.h"
#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/net/CurlDQNet.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "platform/carbon/PluginWindowInfo.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/support/TempDir.h"
#include "tests/support/net/LoopbackHttpServer.h"
#include "tools/project/flypack/FlyPack.h"

namespace url_project_test {
namespace {

// Puts the folders' environment back when a test ends, so the next test of
// the process finds its temporary folder.
class ScopedFolderEnv {
 public:
  // Each value is copied into a string because a later setenv may invalidate the pointer getenv
  // returned. The flag is kept apart from the value, since an unset variable and one set to an
  // empty text must come back differently.
  ScopedFolderEnv() {
    for (int i = 0; i < 2; ++i) {
      const char* value = std::getenv(kNames[i]);
      m_set[i] = value != nullptr;
      if (value) m_values[i] = value;
    }
  }
  ~ScopedFolderEnv() {
    for (int i = 0; i < 2; ++i) {
      // A variable that was unset at the start is removed again; writing back its empty string
      // would leave it defined.
      if (m_set[i])
        ::setenv(kNames[i], m_values[i].c_str(), 1);
      else
        ::unsetenv(kNames[i]);
    }
  }

 private:
  static constexpr const char* kNames[2] = {"XDG_CACHE_HOME", "TMPDIR"};
  bool m_set[2] = {};
  std::string m_values[2];
};

TEST(UrlProject, DownloadsAndOpensAPackedProject) {
  // Declared before the temporary folder, so it is destroyed after it: the variables return to
  // their old values even when an ASSERT leaves the test early.
  ScopedFolderEnv env;
  orvtest::TempDir dir;
  ::setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
  ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
  ::mkdir(dir.file("cache").c_str(), 0700);
  ::mkdir(dir.file("tmp").c_str(), 0700);
  // Runs once both variables name existing folders, so the download folder is chosen under this
  // test's own directory.
  ResetDownloadFolderForTests();
  IDQNet* net = DQNetCurlInstanceCreate();
  ASSERT_NE(net, nullptr);
  CHttpNetFile::SetNetInterface(net);

  std::string packed;
  ASSERT_TRUE(flypack::Pack("[MPT]\nFileName=flat.mpt\n", flypack::tOptions{}, packed));
  orvtest::LoopbackHttpServer server;
  server.ServeFile("/p.fly", packed);

  orvtest::RecordingEntries entries;
  // No flat.mpt exists on disk. The recorded MPTOpen answers 0, which the controller takes as
  // success, so the test depends on the download and the project's text alone.
  entries.Answer({"Initialize", "UnInit", "GetActiveGraphicLib", "IsWorkingWithHW", "SetParam", "GetParam", "MPTOpen",
                  "MPTSetEngineType", "MPTGetGeoCoords", "MPTUnload", "ProjectOpen", "ProjectClose"},
                 0);
  std::vector<std::string> boxes;
  // The presenter holds a reference to the local list of boxes, so it has to be removed before the
  // test returns.
  SetMessageBoxPresenter([&](const char* text, const char*, long) {
    boxes.push_back(text ? text : "");
    return 1;
  });
  PluginWindowInfo window{};
  {
    // The inner block destroys the application while the server, the presenter and the network
    // interface still exist.
    COrvandelXApp app;
    ASSERT_EQ(app.InitInstance(&window, net), 1);
    EXPECT_EQ(OVGetMain()->OnFileOpen(CString(server.Url("/p.fly").c_str())), 1);
    EXPECT_STREQ(OVGetMain()->m_strTerrainPath, "flat.mpt");
    EXPECT_TRUE(boxes.empty());
    EXPECT_GE(server.RequestCount(), 1u);
    app.ExitInstance();
  }
  SetMessageBoxPresenter(nullptr);
  server.Stop();
  // The shared pointer is cleared before the interface is deleted, so that it never points to a
  // destroyed object.
  CHttpNetFile::SetNetInterface(nullptr);
  DQNetCurlInstanceDelete(net);
  ResetDownloadFolderForTests();
}

// The plug-in hands the application its network interface and nothing
// else: the application gives it to the files it fetches by URL, so a
// project named by its address is downloaded without any other set-up.
TEST(UrlProject, TheApplicationGivesItsDownloadsTheNetwork) {
  ScopedFolderEnv env;
  orvtest::TempDir dir;
  ::setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
  ::mkdir(dir.file("cache").c_str(), 0700);
  ResetDownloadFolderForTests();
  // Starting from null makes the later comparison meaningful: only InitInstance can have put the
  // interface there.
  CHttpNetFile::SetNetInterface(nullptr);
  IDQNet* net = DQNetCurlInstanceCreate();
  ASSERT_NE(net, nullptr);
  orvtest::LoopbackHttpServer server;
  server.ServeFile("/site/p.ovh", "[MPT]\nFileName=flat.mpt\n");

  orvtest::RecordingEntries entries;
  entries.Answer({"Initialize", "UnInit", "GetActiveGraphicLib", "IsWorkingWithHW", "SetParam", "GetParam", "MPTOpen",
                  "MPTSetEngineType", "MPTGetGeoCoords", "MPTUnload", "ProjectOpen", "ProjectClose"},
                 0);
  std::vector<std::string> boxes;
  SetMessageBoxPresenter([&](const char* text, const char*, long) {
    boxes.push_back(text ? text : "");
    return 1;
  });
  PluginWindowInfo window{};
  {
    COrvandelXApp app;
    ASSERT_EQ(app.InitInstance(&window, net), 1);
    EXPECT_EQ(CHttpNetFile::GetNetInterface(), net);
    EXPECT_EQ(OVGetMain()->OnFileOpen(CString(server.Url("/site/p.ovh").c_str())), 1);
    EXPECT_STREQ(OVGetMain()->m_strTerrainPath, "flat.mpt");
    // The streamed boxes.front() is evaluated only when the expectation fails, which means the
    // list has an entry to show.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_GE(server.RequestCount(), 1u);
    app.ExitInstance();
  }
  SetMessageBoxPresenter(nullptr);
  server.Stop();
  CHttpNetFile::SetNetInterface(nullptr);
  DQNetCurlInstanceDelete(net);
  ResetDownloadFolderForTests();
}

}  // namespace
}  // namespace url_project_test
