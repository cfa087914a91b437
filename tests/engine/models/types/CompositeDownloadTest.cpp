// Composites over the real download road: a frame image named by a URL that
// the URL disk cache lacks is queued once, served by a loopback server, and
// when the world manager's per-frame step hands it over, both composites
// built from it are rebuilt before the objects manager is told; a later
// request of the same URL is ready from the cache at once.
#include <gtest/gtest.h>
#include <png.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/BorderType.h"
#include "engine/models/types/FrameType.h"
#include "engine/models/types/ImageTypeMakers.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/world/WorldManager.h"
#include "tests/engine/models/DownloadWorldFixture.h"
#include "tests/engine/models/types/BorderPictures.h"
#include "tests/support/Poll.h"
#include "tests/support/net/LoopbackHttpServer.h"

namespace orvtest {
namespace {

// Records each loadable the objects manager is told of, with the states of
// the composites at that moment.
class RecordingObjects : public ILoadableRefreshSink {
 public:
  int Refresh(CLomixLoadable* loadable) override {
    std::string line = loadable->GetKind() == LOADABLE_FRAME ? "frame" : "composite";
    for (Anim3DType* c : watched) line += " " + std::to_string(c->GetLoadState());
    told.push_back(line);
    return 0;
  }
  std::vector<Anim3DType*> watched;
  std::vector<std::string> told;
};

std::string QuadPng(int width, int height) {
  PngSpec spec;
  spec.width = width, spec.height = height, spec.colourType = PNG_COLOR_TYPE_RGB;
  spec.rows.assign(size_t(width) * size_t(height) * 3, 0xC0);
  const std::vector<uint8_t> png = EncodePng(spec);
  return std::string(png.begin(), png.end());
}

class CompositeDownload : public DownloadWorldFixture {
 protected:
  void InstallMakers(CLomixTypesManager* registry) override { InstallImageTypeMakers(registry); }
  ILoadableRefreshSink* RefreshSink() override { return &objects_; }
  // A composite of the members, the caller's references handed over.
  Anim3DType* Composite(std::vector<CLomixLoadable*> members) {
    CLomixList list;
    for (CLomixLoadable* m : members) {
      m->AddRef();
      list.AddElement(m);
    }
    return static_cast<Anim3DType*>(registry_->CreateComplexType(&list, LOADABLE_COMPOSITE));
  }

  RecordingObjects objects_;
  TempDir dir_;
};

TEST_F(CompositeDownload, TheArrivingImageRebuildsBothCompositesBeforeTheObjectsAreTold) {
  // The reply is held until the test lets it go, so that the frame that moves
  // the request into work does not also find it finished.
  HttpResponse reply;
  reply.body = QuadPng(24, 16);
  reply.stallAfter = 0;
  server_.Handle("/img/quad.png", [reply](const HttpRequest&) { return reply; });
  const std::string folder = server_.Url("/img");
  MakeBorderGrid({{}}).WritePng(dir_, "border.png");

  CLomixLoadable* frame = registry_->CreateType(folder.c_str(), "quad.png", LOADABLE_FRAME, 1);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetLoadState(), LOAD_STATE_QUEUED);
  EXPECT_EQ(registry_->CreateType(folder.c_str(), "quad.png", LOADABLE_FRAME, 1), frame);
  EXPECT_EQ(pool_->RequestQueue().GetSize(), 1) << "one download for both requests";
  registry_->Release(frame);
  CLomixLoadable* border = registry_->CreateBorderType((dir_.path() + "/border.png").c_str(), 0, LOADABLE_BORDER);
  ASSERT_NE(border, nullptr);
  ASSERT_EQ(border->GetLoadState(), LOAD_STATE_READY);

  Anim3DType* plain = Composite({frame});
  Anim3DType* framed = Composite({frame, border});
  ASSERT_TRUE(plain && framed);
  for (Anim3DType* c : {plain, framed}) {
    EXPECT_EQ(c->GetLoadState(), LOAD_STATE_QUEUED);
    EXPECT_EQ(c->FrameCount(), 1);
    EXPECT_EQ(c->FrameWidth(), kPlaceholderSide);
    EXPECT_EQ(c->FrameHeight(), kPlaceholderSide);
    EXPECT_EQ(c->FindWaitingResourse(), frame);
  }
  objects_.watched = {plain, framed};

  world_->UpdateInetLoadables();  // into work
  EXPECT_EQ(frame->GetLoadState(), LOAD_STATE_DOWNLOADING);
  server_.ReleaseStalls();
  ASSERT_TRUE(PollUntil([&] { return pool_->DoneQueue().GetSize() == 1; }, std::chrono::seconds(30)))
      << LastError();
  world_->UpdateInetLoadables();  // handed over
  EXPECT_EQ(frame->GetLoadState(), LOAD_STATE_READY);
  // Each composite is told once rebuilt; the frame once both are.
  EXPECT_EQ(objects_.told, (std::vector<std::string>{"composite 2 1", "composite 2 2", "frame 2 2"}));
  EXPECT_EQ(plain->FrameWidth(), 24);
  EXPECT_EQ(plain->FrameHeight(), 16);
  EXPECT_EQ(framed->FrameWidth(), 24 + 8) << "with the border's corners";
  EXPECT_EQ(framed->FrameHeight(), 16 + 8);
  EXPECT_EQ(server_.RequestCount(), 1u);

  for (CLomixLoadable* l : {static_cast<CLomixLoadable*>(plain), static_cast<CLomixLoadable*>(framed),
                            frame, border})
    registry_->Release(l);

  // Asked for again, the image is in the URL disk cache: ready at once.
  CLomixLoadable* cached = registry_->CreateType(folder.c_str(), "quad.png", LOADABLE_FRAME, 1);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->GetLoadState(), LOAD_STATE_READY);
  EXPECT_EQ(std::string(cached->GetFolder()), folder_);
  EXPECT_STREQ(cached->GetRequestedFolder(), folder.c_str());
  EXPECT_TRUE(pool_->RequestQueue().IsEmpty());
  Anim3DType* again = Composite({cached});
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetLoadState(), LOAD_STATE_READY);
  EXPECT_EQ(again->FrameWidth(), 24);
  EXPECT_EQ(server_.RequestCount(), 1u);
  registry_->Release(again);
  registry_->Release(cached);
}

}  // namespace
}  // namespace orvtest
