// A model named by a URL on a loopback server through the model bridge: the
// bridge adds the engine's placeholder at once, and the end of the download
// reaches the model-load sink once, on the browser's thread, from the
// frame's download step, naming the loaded model with code 0.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/base/bridge/LomixModel.h"
#include "app/base/services/ModelLoadSink.h"
#include "app/net/CurlDQNet.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "engine/world/WorldManager.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/engine/streaming/urlcache/UrlCacheFixture.h"
#include "tests/support/Poll.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/net/LoopbackHttpServer.h"
#include "tools/models/xwrite/XWriter.h"

namespace {

// Serves a generated cube file from an in-process server, creates a model from its URL, then calls
// UpdateInetLoadables until the installed sink holds a report. The sink only stores what it is
// told; the test compares instance, code and thread afterwards. The fixture hands the net
// interface to CHttpNetFile as a raw pointer and deletes it itself, so the order of steps in
// set-up and tear-down matters.
class RecordingSink : public IModelLoadSink {
 public:
  void ModelLoaded(void* instance, int code) override {
    // The thread id has to be taken inside the call, the one place where the reporting thread can
    // be seen.
    reports.push_back({instance, code, std::this_thread::get_id()});
  }
  struct tReport {
    void* instance;
    int code;
    std::thread::id thread;
  };
  std::vector<tReport> reports;
};

class ModelBridgeDownload : public orvtest::UrlCacheFixture {
 protected:
  void SetUp() override {
    UrlCacheFixture::SetUp();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
    orvtest::tLomixOptions options;
    options.width = 64, options.height = 48;
    session = std::make_unique<orvtest::LomixSession>(options);
    net = DQNetCurlInstanceCreate();
    ASSERT_NE(net, nullptr);
    CHttpNetFile::SetNetInterface(net);
    ASSERT_EQ(session->Start(), 0) << session->Error();
    InstallModelLoadSink(&sink);
  }
  void TearDown() override {
    InstallModelLoadSink(nullptr);
    // The model goes while the session is still up, and the interface is deleted only after
    // CHttpNetFile has been given null in its place.
    model.reset();
    session.reset();
    server.Stop();
    CHttpNetFile::SetNetInterface(nullptr);
    // Google Test runs TearDown even when an ASSERT in SetUp failed, so net may still be null
    // here.
    if (net != nullptr) DQNetCurlInstanceDelete(net);
    ResetLomixModels();
    SetMessageBoxPresenter(nullptr);
    UrlCacheFixture::TearDown();
  }

  orvtest::LoopbackHttpServer server;
  std::unique_ptr<orvtest::LomixSession> session;
  IDQNet* net = nullptr;
  RecordingSink sink;
  std::unique_ptr<CLomix3D> model;
  std::vector<std::string> shown;
};

TEST_F(ModelBridgeDownload, TheEndOfTheDownloadReachesTheSinkOnceOnTheFramesThread) {
  const std::vector<unsigned char> file = BuildXFile(CubeScene(32));
  orvtest::HttpResponse reply;
  reply.body.assign(file.begin(), file.end());
  // The handler captures its own copy of reply, so it does not depend on the test's local
  // variable.
  server.Handle("/models/cube.x", [reply](const orvtest::HttpRequest&) { return reply; });
  const std::string url = server.Url("/models/cube.x");

  model = std::make_unique<CLomix3D>(nullptr);
  ASSERT_TRUE(model->Create(url.c_str(), 2, 0, 0, 0, 0, 0, 0, 0, 0)) << model->GetLastResult();
  ASSERT_NE(model->GetInstance(), nullptr);
  void* type = nullptr;
  // The sink is expected to report this object handle, not the instance the bridge holds.
  ASSERT_EQ(LomixD3DGetObject(model->GetInstance(), &type), 0);
  EXPECT_TRUE(sink.reports.empty()) << "told before the download ended";
  ASSERT_TRUE(orvtest::PollUntil(
      [this] {
        g_pWorldManager->UpdateInetLoadables();
        return !sink.reports.empty();
      },
      std::chrono::seconds(30)));
  // Three more steps give a repeated report the chance to appear before the count is checked.
  for (int frame = 0; frame < 3; ++frame) g_pWorldManager->UpdateInetLoadables();
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_EQ(sink.reports[0].instance, type);
  EXPECT_EQ(sink.reports[0].code, 0);
  EXPECT_EQ(sink.reports[0].thread, std::this_thread::get_id());
  EXPECT_TRUE(model->Destroy());
  EXPECT_TRUE(shown.empty());
}

}  // namespace
