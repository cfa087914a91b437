// The world manager's per-frame hand-over: requests into work nearest first,
// finished files (plain or packed) to their loadables, retries, failures and
// the loading-completed callback; and the order in which it deletes its
// managers. The objects and types managers are fakes; the download pool, its
// queues and the URL disk cache are real.
#include "engine/streaming/world/WorldManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/models/loadable/LomixLoadable.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "tests/engine/streaming/urlcache/UrlCacheFixture.h"
#include "tests/support/fakenet/FakeNet.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tools/models/package/PackageWriter.h"
#include "wximpl/file/Folders.h"
#include "wximpl/util/Win32Util.h"

namespace orvtest {
namespace {

class FakeLoadable : public CLomixLoadable {
 public:
  explicit FakeLoadable(tLoadableType kind = LOADABLE_MODEL) : CLomixLoadable(kind) {}
  int Refresh() override { return 0; }
};

// The fakes' destructors append here, so the order of deletion can be read once the objects are
// gone. The fixture's world is destroyed after TearDown and still adds entries, which is why a
// test must clear the log before relying on it.
std::vector<std::string> g_log;

// The closest queued loadable: the first of the list whose state is queued.
class FakeObjects : public IWorldObjects {
 public:
  ~FakeObjects() override { g_log.push_back("objects"); }
  // Ignores its argument and returns null when the list is empty or nothing in it is queued. A
  // loadable whose state has moved on is skipped, so repeated calls walk down the list.
  CLomixLoadable* GetClosestObj(double) override {
    for (CLomixLoadable* l : byDistance)
      if (l->GetLoadState() == LOAD_STATE_QUEUED) {
        // Only loadables actually handed out are recorded; calls answered with null leave no
        // trace.
        asked.push_back(l);
        return l;
      }
    return nullptr;
  }
  std::vector<CLomixLoadable*> byDistance;
  std::vector<CLomixLoadable*> asked;
};

class FakeTypes : public IWorldTypes {
 public:
  ~FakeTypes() override { g_log.push_back("types"); }
  // Records what the manager offered, then returns the next scripted answer, or 0 once the script
  // is used up. The folder is listed during the call because an unpacked package's folder is
  // removed before the test can look.
  int Refresh(CLomixLoadable* l) override {
    // Null names become empty strings, since a std::string must not be built from a null pointer.
    Seen s{l, l->GetFolder() ? l->GetFolder() : "", l->GetFileName() ? l->GetFileName() : "", {}};
    if (std::filesystem::is_directory(s.folder))
      for (const auto& e : std::filesystem::recursive_directory_iterator(s.folder))
        if (e.is_regular_file()) s.files.push_back(std::filesystem::relative(e.path(), s.folder).string());
    seen.push_back(s);
    if (answers.empty()) return 0;
    const int r = answers.front();
    answers.erase(answers.begin());
    return r;
  }
  struct Seen {
    CLomixLoadable* loadable;
    std::string folder, name;
    std::vector<std::string> files;
  };
  std::vector<Seen> seen;
  // Consumed from the front, one per Refresh: {kRetryLater, 0} asks for a retry first and succeeds
  // on the second call.
  std::vector<int> answers;
};

class FakeExtraData : public IWorldExtraData {
 public:
  ~FakeExtraData() override { g_log.push_back("extra data"); }
};

// The text is copied into a string, so it stays valid whatever happens to the callback's buffer;
// the loadable is kept only as an address.
struct Completion {
  void* loadable;
  int result;
  std::string text;
};
// Also called by the download threads, whose downloads fail here.
std::mutex g_reportLock;
std::vector<Completion> g_completions;
std::vector<std::pair<int, std::string>> g_errors;
void OnCompleted(void* loadable, int, int, int result, char* text) {
  std::lock_guard<std::mutex> hold(g_reportLock);
  g_completions.push_back({loadable, result, text});
}
void OnError(int code, const char* text) {
  std::lock_guard<std::mutex> hold(g_reportLock);
  g_errors.emplace_back(code, text);
}

class WorldManagerTest : public UrlCacheFixture {
 protected:
  void SetUp() override {
    UrlCacheFixture::SetUp();
    g_log.clear();
    g_completions.clear();
    g_errors.clear();
    CHttpNetFile::SetNetInterface(nullptr);  // downloads fail at once
    pool_ = std::make_unique<CInet3DPool>();
    pool_->SetLoadingCompletedCallBack(&OnCompleted);
    pool_->SetErrorReporter(&OnError);
    // The world is never handed the pool directly; this global is what makes it reachable, so it
    // must be set before a frame is run.
    g_Inet3DPool = pool_.get();
    // The world takes ownership of these raw pointers and deletes them in its destructor. The
    // fixture keeps its copies only to script and inspect the fakes and must not delete them.
    objects_ = new FakeObjects;
    types_ = new FakeTypes;
    world_.SetManagers(types_, objects_, new FakeExtraData);
  }
  // The global is cleared before the pool goes, so it never points at a destroyed pool. A test may
  // already have reset the pool itself; a second reset does nothing.
  void TearDown() override {
    loadables_.clear();
    g_Inet3DPool = nullptr;
    pool_.reset();
    UrlCacheFixture::TearDown();
  }

  // The vector holds owning pointers, so the address returned stays valid when later calls make
  // the vector grow. The loadables live until TearDown.
  FakeLoadable* Loadable(tLoadableType kind = LOADABLE_MODEL) {
    loadables_.push_back(std::make_unique<FakeLoadable>(kind));
    return loadables_.back().get();
  }
  void Queue(CQueue& queue, FakeLoadable* l, const char* folder, const char* file, int kind = OBJECT_LOADABLE) {
    CQueueItem item(folder, file, l, kind);
    queue.Push_back(&item, 1);
    // Only a request marks its loadable as queued, because FakeObjects offers nothing in another
    // state. The null check allows downloads that belong to no loadable.
    if (l && &queue == &pool_->RequestQueue()) l->SetLoadState(LOAD_STATE_QUEUED);
  }
  // Puts an item straight into the done queue, as if its download had ended. Whether the file is
  // really there depends on a separate call to Cached; without one the missing-file path is taken.
  void Done(FakeLoadable* l, const char* folder, const char* file, int kind = OBJECT_LOADABLE) {
    Queue(pool_->DoneQueue(), l, folder, file, kind);
  }
  std::string Cached(const std::string& url, const std::string& bytes) {
    EXPECT_EQ(Put(url, bytes), 0);
    return PathOf(url);
  }

  std::unique_ptr<CInet3DPool> pool_;
  std::vector<std::unique_ptr<FakeLoadable>> loadables_;
  FakeObjects* objects_ = nullptr;
  FakeTypes* types_ = nullptr;
  // Destroyed after TearDown, so its destructor runs when the pool is gone and g_Inet3DPool is
  // null.
  CWorldManager world_;
};

TEST_F(WorldManagerTest, FiveRequestsWithAnEmptyWorkQueueMoveFourInOneFrame) {
  // The four download threads are busy on held downloads, so that the work
  // queue keeps what the frame moves into it.
  FakeNet net;
  net.SetBusy(true);
  CHttpNetFile::SetNetInterface(&net);
  for (int i = 0; i < CInet3DPool::kThreads; ++i) {
    net.Serve("http://h/busy" + std::to_string(i), "x");
    Queue(pool_->WorkQueue(), nullptr, "http://h", ("busy" + std::to_string(i)).c_str());
  }
  pool_->ExecutePool();
  // Once all four threads are held inside a download, none of them can take the items that the
  // frame adds to the work queue.
  ASSERT_TRUE(net.WaitForWaiting(CInet3DPool::kThreads));
  ASSERT_TRUE(pool_->WorkQueue().IsEmpty());
  std::vector<FakeLoadable*> l;
  for (int i = 0; i < 5; ++i) {
    l.push_back(Loadable());
    Queue(pool_->RequestQueue(), l.back(), "http://h/m", ("f" + std::to_string(i) + ".x").c_str());
  }
  // The list of closest objects is empty here, so requests move in queue order: f0 to f3 go into
  // work and f4 stays behind.
  world_.UpdateInetLoadables();
  EXPECT_EQ(pool_->RequestQueue().GetSize(), 1);
  EXPECT_EQ(pool_->WorkQueue().GetSize(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(l[i]->GetLoadState(), LOAD_STATE_DOWNLOADING) << i;
  EXPECT_EQ(l[4]->GetLoadState(), LOAD_STATE_QUEUED);
  EXPECT_EQ(pool_->RunningThreads(), CInet3DPool::kThreads);
  // The pool must go before the local net does, because its threads are still inside net's
  // downloads. Leaving it to TearDown would be too late, as net is destroyed when the test body
  // ends.
  pool_.reset();  // aborts the held downloads
  g_Inet3DPool = nullptr;
  net.Release();
  CHttpNetFile::SetNetInterface(nullptr);
}

// The far request is queued first, so queue order alone would give the opposite result. Once near
// has moved it is no longer queued, and the second question yields far.
TEST_F(WorldManagerTest, TheClosestLoadablesRequestsMoveFirst) {
  FakeLoadable* far = Loadable();
  FakeLoadable* near = Loadable();
  Queue(pool_->RequestQueue(), far, "http://h/m", "far.x");
  Queue(pool_->RequestQueue(), near, "http://h/m", "near.x");
  objects_->byDistance = {near, far};
  world_.UpdateInetLoadables();
  ASSERT_EQ(objects_->asked.size(), 2u);
  EXPECT_EQ(objects_->asked[0], near);
  EXPECT_EQ(objects_->asked[1], far);
  EXPECT_TRUE(pool_->RequestQueue().IsEmpty());
}

// The closest loadable is marked as queued but has no item in the request queue. The frame then
// moves nothing, rather than passing on to the next loadable, whose request is there.
TEST_F(WorldManagerTest, NothingMovesWhenTheClosestLoadableHasNoRequest) {
  FakeLoadable* other = Loadable();
  FakeLoadable* closest = Loadable();
  closest->SetLoadState(LOAD_STATE_QUEUED);
  Queue(pool_->RequestQueue(), other, "http://h/m", "other.x");
  objects_->byDistance = {closest, other};
  world_.UpdateInetLoadables();
  EXPECT_EQ(pool_->RequestQueue().GetSize(), 1);
  EXPECT_EQ(other->GetLoadState(), LOAD_STATE_QUEUED);
}

TEST_F(WorldManagerTest, APackageIsUnpackedLoadedAndItsFolderRemoved) {
  const std::vector<tPackageEntry> entries = {{"tex/wall.jpg", {1, 2, 3, 4}, true}, {"house.x", {'x', 'o', 'f'}, false}};
  const std::vector<unsigned char> bytes = BuildModelPackage(entries);
  const std::string cached = Cached("http://h/m/house.xpc", std::string(bytes.begin(), bytes.end()));
  FakeLoadable* model = Loadable();
  Done(model, "http://h/m", "house.xpc");
  world_.UpdateInetLoadables();
  char temp[FOLDER_PATH_SIZE];
  ASSERT_GT(GetTempPath(sizeof temp, temp), 0);
  // The unpack folder is the temp path, the process id and the cached file's name run together
  // without separators: /tmp/ and process 42 give /tmp/42 followed by that name.
  const std::string expected =
      std::string(temp) + std::to_string(GetCurrentProcessId()) + std::filesystem::path(cached).filename().string();
  ASSERT_EQ(types_->seen.size(), 1u);
  EXPECT_EQ(types_->seen[0].folder, expected);
  EXPECT_EQ(types_->seen[0].name, "house.x");
  std::vector<std::string> files = types_->seen[0].files;
  // Directory iteration has no specified order, so the list is sorted before it is compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"house.x", "tex/wall.jpg"}));
  // The fake saw both files in this folder during Refresh, so its absence now shows that it is
  // removed after loading, within the same frame.
  EXPECT_FALSE(std::filesystem::exists(expected));
  EXPECT_EQ(model->GetLoadState(), LOAD_STATE_READY);
  ASSERT_EQ(g_completions.size(), 1u);
  EXPECT_EQ(g_completions[0].result, 0);
  EXPECT_EQ(g_completions[0].text, "http://h/m/house.xpc");
}

TEST_F(WorldManagerTest, APlainFileIsReadFromTheCache) {
  const std::string cached = Cached("http://h/m/tree.x", "xof 0303txt");
  FakeLoadable* model = Loadable();
  Done(model, "http://h/m", "tree.x");
  world_.UpdateInetLoadables();
  ASSERT_EQ(types_->seen.size(), 1u);
  // Nothing is unpacked for a plain file: the type gets the cached file's own path, split into
  // folder and name.
  EXPECT_EQ(types_->seen[0].folder + "/" + types_->seen[0].name, cached);
  EXPECT_EQ(model->GetLoadState(), LOAD_STATE_READY);
}

// The retry answer leaves the item in the done queue and reports nothing. The next frame offers
// the same loadable again, and only that final result reaches the callback.
TEST_F(WorldManagerTest, AReloadThatAsksForLaterIsTriedAgainNextFrame) {
  Cached("http://h/m/a.x", "xof");
  FakeLoadable* model = Loadable();
  Done(model, "http://h/m", "a.x");
  types_->answers = {CWorldManager::kRetryLater, 0};
  world_.UpdateInetLoadables();
  EXPECT_EQ(pool_->DoneQueue().GetSize(), 1);
  EXPECT_TRUE(g_completions.empty());
  world_.UpdateInetLoadables();
  ASSERT_EQ(types_->seen.size(), 2u);
  EXPECT_EQ(types_->seen[1].loadable, model);
  EXPECT_TRUE(pool_->DoneQueue().IsEmpty());
  ASSERT_EQ(g_completions.size(), 1u);
  EXPECT_EQ(g_completions[0].result, 0);
}

// All three downloads are ready from the start, yet each frame finishes just one, in the order
// they were queued: a.x, b.x, c.x.
TEST_F(WorldManagerTest, OneLoadableDownloadIsFinishedPerFrame) {
  std::vector<FakeLoadable*> l;
  for (const char* file : {"a.x", "b.x", "c.x"}) {
    Cached(std::string("http://h/m/") + file, "xof");
    l.push_back(Loadable());
    Done(l.back(), "http://h/m", file);
  }
  for (int frame = 1; frame <= 3; ++frame) {
    world_.UpdateInetLoadables();
    EXPECT_EQ(types_->seen.size(), static_cast<size_t>(frame));
    EXPECT_EQ(types_->seen.back().loadable, l[static_cast<size_t>(frame - 1)]);
  }
}

// The cache check comes first and does not use up the frame's single loadable download, so both
// files are refreshed in one call. Only b.x, the ordinary download, is reported.
TEST_F(WorldManagerTest, CacheChecksGoOnInTheSameFrameWithoutACallback) {
  Cached("http://h/m/a.x", "xof");
  Cached("http://h/m/b.x", "xof");
  Done(Loadable(), "http://h/m", "a.x", OBJECT_CHECK_CACHE);
  Done(Loadable(), "http://h/m", "b.x", OBJECT_LOADABLE);
  world_.UpdateInetLoadables();
  EXPECT_EQ(types_->seen.size(), 2u);
  ASSERT_EQ(g_completions.size(), 1u);
  EXPECT_EQ(g_completions[0].text, "http://h/m/b.x");
}

// Neither file was put into the cache. The plain one reports 40046 to both the error reporter and
// the callback, and no type is asked to load it.
TEST_F(WorldManagerTest, MissingFilesFail) {
  FakeLoadable* model = Loadable();
  Done(model, "http://h/m", "gone.x");
  world_.UpdateInetLoadables();
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].first, 40046);
  EXPECT_EQ(g_errors[0].second, "Failed to get file  : http://h/m/gone.x");
  ASSERT_EQ(g_completions.size(), 1u);
  EXPECT_EQ(g_completions[0].result, 40046);
  EXPECT_TRUE(types_->seen.empty());

  // For this name the callback gets -1 and the error reporter is not called, so the error count
  // stays at the 1 left by the first half.
  Done(Loadable(), "http://h/m", "cloud.cpt@3");
  world_.UpdateInetLoadables();
  EXPECT_EQ(g_errors.size(), 1u);  // no text
  ASSERT_EQ(g_completions.size(), 2u);
  EXPECT_EQ(g_completions[1].result, -1);
}

// With an empty folder no slash is put before the name. Nothing is cached, so this also shows that
// a failed download still carries its text.
TEST_F(WorldManagerTest, TheCallbackTextIsTheFileAloneWithoutAFolder) {
  Done(Loadable(), "", "alone.x");
  world_.UpdateInetLoadables();
  ASSERT_EQ(g_completions.size(), 1u);
  EXPECT_EQ(g_completions[0].text, "alone.x");
}

class LoggedGraphics : public CNullGraphicsManager {
 public:
  ~LoggedGraphics() override { g_log.push_back("graphics"); }
};

// Uses plain TEST under a suite name of its own, since googletest does not let TEST and TEST_F
// share a suite. No fixture world exists here to add to the log.
TEST(WorldManager, DeletesItsManagersInOrder) {
  g_log.clear();
  {
    CWorldManager world;
    world.SetManagers(new FakeTypes, new FakeObjects, new FakeExtraData);
    // The world deletes the graphics manager through this global, last of the four, and sets it
    // back to null. The inner scope makes that happen before the checks.
    g_pGraphicsManager = new LoggedGraphics;
  }
  EXPECT_EQ(g_log, (std::vector<std::string>{"types", "objects", "extra data", "graphics"}));
  EXPECT_EQ(g_pGraphicsManager, nullptr);
}

}  // namespace
}  // namespace orvtest
