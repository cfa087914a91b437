// A model named by a URL through the engine interface: the loading-completed
// callback is told once, on the browser's thread during a frame, when the
// file has arrived and been read; a file the server does not have gives the
// download's error code.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/net/CurlDQNet.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "engine/world/WorldManager.h"
#include "tests/engine/streaming/urlcache/UrlCacheFixture.h"
#include "tests/support/Poll.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/net/LoopbackHttpServer.h"
#include "tools/models/xwrite/XWriter.h"

namespace {

// One call of the loading callback. The name is copied into a string, so a report does not depend
// on the caller's buffer after the callback has returned.
struct tReport {
  void* type;
  int result;
  std::string name;
  std::thread::id thread;
};

// Guards g_reports, because a callback on a wrong thread is one of the things the tests must be
// able to notice.
std::mutex g_lock;
std::vector<tReport> g_reports;

// A plain function, as the engine takes a bare pointer with no context; that is why the reports
// are global. The thread is noted here, during the call, since it cannot be found out later.
void Record(void* type, int, int, int result, char* name) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_reports.push_back({type, result, name, std::this_thread::get_id()});
}

// Returns a copy made under the lock, so callers can look through it while further reports come
// in.
std::vector<tReport> Reports() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_reports;
}

class ModelDownload : public orvtest::UrlCacheFixture {
 protected:
  void SetUp() override {
    UrlCacheFixture::SetUp();
    // The list outlives each test, so reports of an earlier one are dropped before the session
    // starts.
    g_reports.clear();
    orvtest::tLomixOptions options;
    options.width = 64, options.height = 48;
    session = std::make_unique<orvtest::LomixSession>(options);
    // Files by URL reach the network through the interface the application
    // hands the file layer.
    net = DQNetCurlInstanceCreate();
    // A failed assertion here skips the test body but TearDown still runs, which is why it checks
    // net and type for null.
    ASSERT_NE(net, nullptr);
    CHttpNetFile::SetNetInterface(net);
    ASSERT_EQ(session->Start(), 0) << session->Error();
    // Must follow Start: the graphics manager keeps the callback, and without one the registration
    // is refused.
    ASSERT_EQ(LomixSetLoadingCompletedCallBack(&Record), 0);
  }
  void TearDown() override {
    // The order matters. The type is unloaded while the engine is still up, the session ends
    // before the server and the network interface it uses, and the file layer lets go of the
    // interface before that is deleted.
    if (type != nullptr) LomixD3DUnload(type);
    session.reset();
    server.Stop();
    CHttpNetFile::SetNetInterface(nullptr);
    if (net != nullptr) DQNetCurlInstanceDelete(net);
    ResetLomixModels();
    UrlCacheFixture::TearDown();
  }
  // Frames of the world until the callback has been told, within a bound.
  bool FramesUntilReported() {
    // Each poll runs one world update, which is what delivers the report. False means that nothing
    // was reported within 30 seconds.
    return orvtest::PollUntil([] {
      g_pWorldManager->UpdateInetLoadables();
      return !Reports().empty();
    }, std::chrono::seconds(30));
  }

  orvtest::LoopbackHttpServer server;
  std::unique_ptr<orvtest::LomixSession> session;
  IDQNet* net = nullptr;
  void* type = nullptr;
};

TEST_F(ModelDownload, TheCallbackIsToldOnceOnTheFramesThreadWithTheFolderAndFile) {
  // The model is built in memory and served from there, so the test needs no file on disk.
  const std::vector<unsigned char> file = BuildXFile(CubeScene(32));
  orvtest::HttpResponse reply;
  reply.body.assign(file.begin(), file.end());
  // The handler holds its own copy of the reply and does not depend on this local variable.
  server.Handle("/models/cube.x", [reply](const orvtest::HttpRequest&) { return reply; });
  const std::string folder = server.Url("/models");

  // Success here means only that the load was accepted; the outcome of the download comes through
  // the callback.
  ASSERT_EQ(LomixD3DLoad(&type, folder.c_str(), "cube.x", 0, 0), 0) << GetLomixD3DError();
  ASSERT_NE(type, nullptr) << "the reader's placeholder until the file arrives";
  void* object = nullptr;
  ASSERT_EQ(LomixD3DAdd(&object, type), 0);
  ASSERT_TRUE(FramesUntilReported());
  // Three more frames give a repeated report the chance to show up before the count is checked.
  for (int frame = 0; frame < 3; ++frame) g_pWorldManager->UpdateInetLoadables();
  const std::vector<tReport> reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].type, type);
  EXPECT_EQ(reports[0].result, 0) << GetLomixD3DError();
  EXPECT_EQ(reports[0].name, folder + "/cube.x");
  // The test's own thread runs the frames, so the callback must carry its id.
  EXPECT_EQ(reports[0].thread, std::this_thread::get_id());
  // The object goes before TearDown unloads the type it shows.
  EXPECT_EQ(LomixD3DRemove(object), 0);
}

TEST_F(ModelDownload, AFileTheServerLacksGivesTheDownloadsErrorCode) {
  // The fallback answers for any path without a handler, and this test registers none.
  server.SetFallback([](const orvtest::HttpRequest&) { return orvtest::HttpResponse::Text(404, "no such file"); });
  const std::string folder = server.Url("/models");
  // Still 0 for a missing file, because the server has not answered yet when the call returns.
  ASSERT_EQ(LomixD3DLoad(&type, folder.c_str(), "missing.x", 0, 0), 0) << GetLomixD3DError();
  // No object is added in this test: the type alone is enough for the download to be reported.
  ASSERT_TRUE(FramesUntilReported());
  for (int frame = 0; frame < 3; ++frame) g_pWorldManager->UpdateInetLoadables();
  const std::vector<tReport> reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].type, type);
  // The callback is told of a failure too, with the same type and full name as for a success, so a
  // caller need not watch for a missing report.
  EXPECT_EQ(reports[0].result, LOMIX_ERR_LOAD_FAILED);
  EXPECT_EQ(reports[0].name, folder + "/missing.x");
}

}  // namespace
