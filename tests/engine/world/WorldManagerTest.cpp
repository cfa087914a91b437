// The world manager's per-frame hand-over over the real download pool, its
// four download threads and the URL disk cache, fetching from a loopback HTTP
// server: requests into work nearest first, finished files (plain or packed)
// to their loadables, retries, failures and the loading-completed callback;
// and the order in which it deletes its managers. The objects and types
// managers are fakes.
//
// The server holds every reply until the test releases it, so that a frame
// only moves requests into work and never also finds them finished.
//
// A package is unpacked on the world manager's unpacker thread; a test holds
// that thread inside an unpack by making the unpack folder beforehand with a
// FIFO where one of the package's entries goes: the entry's file cannot be
// opened for writing until the test opens the FIFO for reading.
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/world/WorldManager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/streaming/loadable/LomixLoadable.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "engine/streaming/urlcache/UrlFileTimes.h"
#include "tests/engine/streaming/urlcache/LoopbackNetFixture.h"
#include "tests/support/Poll.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"
#include "tests/support/net/LoopbackHttpServer.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tools/models/package/PackageWriter.h"
#include "wximpl/file/Folders.h"
#include "wximpl/util/Win32Util.h"

namespace orvtest {
namespace {

// A loadable that queues its file as a real one does: a URL not in the cache
// becomes a request in the download pool's request queue.
class FakeLoadable : public CLomixLoadable {
 public:
  explicit FakeLoadable(tLoadableType kind = LOADABLE_MODEL) : CLomixLoadable(kind) {}
  FakeLoadable(const std::string& folder, const std::string& file)
      : CLomixLoadable(folder.c_str(), file.c_str(), LOADABLE_MODEL) {}
  int Refresh() override { return 0; }
};

std::vector<std::string> g_log;

// The closest queued loadable: the first of the list whose state is queued.
class FakeObjects : public IWorldObjects {
 public:
  ~FakeObjects() override { g_log.push_back("objects"); }
  CLomixLoadable* GetClosestObj(double) override {
    for (CLomixLoadable* l : byDistance)
      if (l->GetLoadState() == LOAD_STATE_QUEUED) {
        asked.push_back(l);
        return l;
      }
    return nullptr;
  }
  std::vector<CLomixLoadable*> byDistance;
  std::vector<CLomixLoadable*> asked;
};

// Records what each reload sees: the loadable's folder and name, and the
// files in that folder at that moment.
class FakeTypes : public IWorldTypes {
 public:
  ~FakeTypes() override { g_log.push_back("types"); }
  int Refresh(CLomixLoadable* l) override {
    Seen s{l, l->GetFolder() ? l->GetFolder() : "", l->GetFileName() ? l->GetFileName() : "", {}};
    if (std::filesystem::is_directory(s.folder))
      for (const auto& e : std::filesystem::recursive_directory_iterator(s.folder))
        if (e.is_regular_file()) s.files.push_back(std::filesystem::relative(e.path(), s.folder).string());
    std::sort(s.files.begin(), s.files.end());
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
  std::vector<int> answers;
};

class FakeExtraData : public IWorldExtraData {
 public:
  ~FakeExtraData() override { g_log.push_back("extra data"); }
};

struct Completion {
  void* loadable;
  int result;
  std::string text;
  std::thread::id thread = std::this_thread::get_id();  // where it was reported
};
// Called by the world manager and by the download threads.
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
std::vector<Completion> Completions() {
  std::lock_guard<std::mutex> hold(g_reportLock);
  return g_completions;
}
std::vector<std::pair<int, std::string>> Errors() {
  std::lock_guard<std::mutex> hold(g_reportLock);
  return g_errors;
}

// Polls every 2 ms for up to 30 s: transfers over the loopback server.
bool WaitUntil(const std::function<bool()>& cond) {
  return PollUntil(cond, std::chrono::seconds(30), std::chrono::milliseconds(2));
}

class WorldManagerTest : public LoopbackNetFixture {
 protected:
  void SetUp() override {
    g_log.clear();
    g_completions.clear();
    g_errors.clear();
    LoopbackNetFixture::SetUp();
    if (HasFatalFailure()) return;
    pool_ = std::make_unique<CInet3DPool>();
    pool_->SetErrorReporter(&OnError);
    // The loading-completed callback is the graphics manager's; a world
    // manager deletes it as it goes.
    g_pGraphicsManager = new CNullGraphicsManager;
    g_pGraphicsManager->m_LoadCompleteCB = &OnCompleted;
    g_Inet3DPool = pool_.get();
    objects_ = new FakeObjects;
    types_ = new FakeTypes;
    world_.SetManagers(types_, objects_, new FakeExtraData);
  }
  void TearDown() override {
    loadables_.clear();
    g_Inet3DPool = nullptr;
    pool_.reset();  // aborts held transfers and stops the threads
    LoopbackNetFixture::TearDown();
  }

  std::string Folder() const { return server_.Url("/m"); }
  std::string UrlOf(const std::string& file) const { return Folder() + "/" + file; }

  // Serves the file under the folder, its reply held until Release.
  void Serve(const std::string& file, const std::string& body) {
    HttpResponse reply;
    reply.body = body;
    reply.stallAfter = 0;
    server_.Handle("/m/" + file, [reply](const HttpRequest&) { return reply; });
  }
  void Release() { server_.ReleaseStalls(); }

  // A loadable named by the file's URL: its request waits in the request queue.
  FakeLoadable* Request(const std::string& file) {
    loadables_.push_back(std::make_unique<FakeLoadable>(Folder(), file));
    EXPECT_EQ(loadables_.back()->GetLoadState(), LOAD_STATE_QUEUED) << file;
    return loadables_.back().get();
  }
  FakeLoadable* Loadable() {
    loadables_.push_back(std::make_unique<FakeLoadable>());
    return loadables_.back().get();
  }

  // Serves and requests the files, moves them into work in one frame, lets
  // the server answer and waits until the threads have put them all into the
  // done queue.
  std::vector<FakeLoadable*> Download(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<FakeLoadable*> out;
    for (const auto& [file, body] : files) {
      Serve(file, body);
      out.push_back(Request(file));
    }
    world_.UpdateInetLoadables();
    Release();
    const int n = static_cast<int>(files.size());
    EXPECT_TRUE(WaitUntil([&] { return pool_->DoneQueue().GetSize() == n; }));
    return out;
  }

  // Keeps all four download threads in held transfers, so that the work
  // queue keeps what a frame moves into it.
  void HoldAllThreads() {
    for (int i = 0; i < CInet3DPool::kThreads; ++i) {
      const std::string file = "busy" + std::to_string(i);
      Serve(file, "x");
      CQueueItem item(Folder().c_str(), file.c_str(), nullptr, OBJECT_LOADABLE);
      pool_->WorkQueue().Push_back(&item, 1);
    }
    pool_->ExecutePool();
    ASSERT_TRUE(WaitUntil([&] { return server_.RequestCount() == CInet3DPool::kThreads; }));
    ASSERT_TRUE(pool_->WorkQueue().IsEmpty());
  }

  // Frames until the condition holds: the unpacker works meanwhile.
  bool FramesUntil(const std::function<bool()>& cond) {
    return WaitUntil([&] {
      world_.UpdateInetLoadables();
      return cond();
    });
  }

  // The folder the package of that file is unpacked into.
  std::string UnpackFolder(const std::string& file) {
    char temp[FOLDER_PATH_SIZE];
    if (GetTempPath(sizeof temp, temp) <= 0) return std::string();
    const std::string cacheName = std::filesystem::path(PathOf(UrlOf(file))).filename().string();
    return std::string(temp) + std::to_string(GetCurrentProcessId()) + cacheName;
  }

  // Makes the unpack folder of the file's package ahead of the unpack, with a
  // FIFO where its entry "held" goes.
  std::string HoldAtEntry(const std::string& file) {
    const std::string folder = UnpackFolder(file);
    EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0) << folder;
    EXPECT_EQ(::mkfifo((folder + "/held").c_str(), 0600), 0);
    return folder;
  }

  // A package whose unpack stops at "held": "first.txt", "held", "house.x".
  static std::string HeldPackage() {
    const std::vector<unsigned char> bytes = BuildModelPackage(
        {{"first.txt", {'1'}, false}, {"held", {'h', 'e', 'l', 'd'}, true}, {"house.x", {'x', 'o', 'f'}, false}});
    return std::string(bytes.begin(), bytes.end());
  }

  // Lets the cache's clock pass the files' expiry: the cache no longer has them.
  void ExpireCache() { TestClock() += UrlFileTimes().cacheExpirySeconds + 1; }

  std::unique_ptr<CInet3DPool> pool_;
  std::vector<std::unique_ptr<FakeLoadable>> loadables_;
  FakeObjects* objects_ = nullptr;
  FakeTypes* types_ = nullptr;
  CWorldManager world_;
};

TEST_F(WorldManagerTest, FiveRequestsWithAnEmptyWorkQueueMoveFourInOneFrame) {
  HoldAllThreads();
  std::vector<FakeLoadable*> l;
  for (int i = 0; i < 5; ++i) {
    const std::string file = "f" + std::to_string(i) + ".x";
    Serve(file, "xof " + file);
    l.push_back(Request(file));
  }
  world_.UpdateInetLoadables();
  EXPECT_EQ(pool_->RequestQueue().GetSize(), 1);
  EXPECT_EQ(pool_->WorkQueue().GetSize(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(l[i]->GetLoadState(), LOAD_STATE_DOWNLOADING) << i;
  EXPECT_EQ(l[4]->GetLoadState(), LOAD_STATE_QUEUED);
  EXPECT_EQ(pool_->RunningThreads(), CInet3DPool::kThreads);

  // The threads fetch the four moved files once the server answers.
  Release();
  ASSERT_TRUE(WaitUntil([&] { return pool_->DoneQueue().GetSize() == CInet3DPool::kThreads + 4; }));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(BVIsFileInCache(UrlOf("f" + std::to_string(i) + ".x").c_str())) << i;
  EXPECT_FALSE(BVIsFileInCache(UrlOf("f4.x").c_str()));
}

TEST_F(WorldManagerTest, AFrameStartsTheDownloadThreads) {
  Serve("a.x", "xof");
  Request("a.x");
  ASSERT_EQ(pool_->RunningThreads(), 0);
  world_.UpdateInetLoadables();
  EXPECT_EQ(pool_->RunningThreads(), CInet3DPool::kThreads);
}

TEST_F(WorldManagerTest, TheClosestLoadablesRequestsMoveFirst) {
  HoldAllThreads();
  Serve("far.x", "far");
  Serve("near.x", "near");
  FakeLoadable* far = Request("far.x");
  FakeLoadable* near = Request("near.x");
  objects_->byDistance = {near, far};
  world_.UpdateInetLoadables();
  EXPECT_EQ(objects_->asked, (std::vector<CLomixLoadable*>{near, far}));
  EXPECT_TRUE(pool_->RequestQueue().IsEmpty());
  std::vector<CLomixLoadable*> work;
  while (!pool_->WorkQueue().IsEmpty()) {
    CQueueItem* item = nullptr;
    pool_->WorkQueue().Pop_front(&item, 0);
    work.push_back(item->m_pLoadable);
    CQueue::DeleteItem(item);
  }
  EXPECT_EQ(work, (std::vector<CLomixLoadable*>{near, far}));
}

TEST_F(WorldManagerTest, NothingMovesWhenTheClosestLoadableHasNoRequest) {
  Serve("other.x", "xof");
  FakeLoadable* other = Request("other.x");
  FakeLoadable* closest = Loadable();
  closest->SetLoadState(LOAD_STATE_QUEUED);
  objects_->byDistance = {closest, other};
  world_.UpdateInetLoadables();
  EXPECT_EQ(pool_->RequestQueue().GetSize(), 1);
  EXPECT_TRUE(pool_->WorkQueue().IsEmpty());
  EXPECT_EQ(other->GetLoadState(), LOAD_STATE_QUEUED);
  EXPECT_EQ(pool_->RunningThreads(), 0);
}

TEST_F(WorldManagerTest, APackageIsUnpackedLoadedAndItsFolderRemoved) {
  const std::vector<tPackageEntry> entries = {{"tex/wall.jpg", {1, 2, 3, 4}, true}, {"house.x", {'x', 'o', 'f'}, false}};
  const std::vector<unsigned char> bytes = BuildModelPackage(entries);
  FakeLoadable* model = Download({{"house.xpc", std::string(bytes.begin(), bytes.end())}})[0];
  ASSERT_TRUE(FramesUntil([&] { return world_.PendingPackages() == 0; }));

  const std::string expected = UnpackFolder("house.xpc");
  ASSERT_EQ(types_->seen.size(), 1u);
  EXPECT_EQ(types_->seen[0].folder, expected);
  EXPECT_EQ(types_->seen[0].name, "house.x");
  EXPECT_EQ(types_->seen[0].files, (std::vector<std::string>{"house.x", "tex/wall.jpg"}));
  EXPECT_FALSE(std::filesystem::exists(expected));
  EXPECT_EQ(model->GetLoadState(), LOAD_STATE_READY);
  const std::vector<Completion> done = Completions();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].loadable, model);
  EXPECT_EQ(done[0].result, 0);
  EXPECT_EQ(done[0].text, UrlOf("house.xpc"));
}

TEST_F(WorldManagerTest, APackageThatCannotBeUnpackedIsAFailedDownload) {
  const std::vector<tPackageEntry> entries = {{"house.x", {'x', 'o', 'f'}, false}, {"../evil", {1}, false}};
  const std::vector<unsigned char> bytes = BuildModelPackage(entries);
  FakeLoadable* model = Download({{"bad.xpc", std::string(bytes.begin(), bytes.end())}})[0];
  ASSERT_TRUE(FramesUntil([&] { return world_.PendingPackages() == 0; }));

  const std::string folder = UnpackFolder("bad.xpc");
  EXPECT_TRUE(types_->seen.empty());
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_NE(model->GetLoadState(), LOAD_STATE_READY);
  const std::vector<Completion> done = Completions();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_NE(done[0].result, 0);
}

// Without a private temporary folder (the user's and the fallback both
// refused) a package is refused with a report and nothing is written into
// the working folder. Before, it was unpacked into a folder named relative
// to the working folder and left there.
TEST_F(WorldManagerTest, APackageWithoutAPrivateTemporaryFolderIsRefused) {
  const std::vector<unsigned char> bytes = BuildModelPackage({{"house.x", {'x', 'o', 'f'}, false}});
  FakeLoadable* model = Download({{"house.xpc", std::string(bytes.begin(), bytes.end())}})[0];

  orvtest::SavedEnvironment saved;
  orvtest::TempDir scratch;
  const std::string tmp = scratch.file("tmp"), root = scratch.file("root"), work = scratch.file("work");
  for (const std::string& folder : {tmp, root, work}) ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  // A file where each private folder would be.
  ASSERT_TRUE(orvtest::WriteFile(tmp + "/Orvandel", "x"));
  ASSERT_TRUE(orvtest::WriteFile(root + "/Orvandel-" + posix_get_user_name(), "x"));
  ::setenv("TMPDIR", tmp.c_str(), 1);
  ::unsetenv("XDG_RUNTIME_DIR");
  SetPosixTempRoot(root.c_str());
  char probe[FOLDER_PATH_SIZE];
  const int usable = GetTempPath(sizeof probe, probe);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(work);
  const bool ended = FramesUntil([&] { return world_.PendingPackages() == 0 && !Completions().empty(); });
  std::filesystem::current_path(before);
  SetPosixTempRoot(nullptr);

  ASSERT_EQ(usable, 0) << "a private temporary folder was found: " << probe;
  ASSERT_TRUE(ended);
  EXPECT_TRUE(std::filesystem::is_empty(work));
  EXPECT_TRUE(types_->seen.empty());
  EXPECT_NE(model->GetLoadState(), LOAD_STATE_READY);
  const std::vector<Completion> done = Completions();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].result, LOMIX_ERR_LOAD_FAILED);
  const auto errors = Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().first, LOMIX_ERR_LOAD_FAILED);
  EXPECT_NE(errors.back().second.find("no private temporary folder"), std::string::npos) << errors.back().second;
}

TEST_F(WorldManagerTest, AnUnpackedFolderGoesAlsoWhenTheModelFailsToLoad) {
  const std::vector<tPackageEntry> entries = {{"house.x", {'x', 'o', 'f'}, false}};
  const std::vector<unsigned char> bytes = BuildModelPackage(entries);
  types_->answers = {40003};
  Download({{"house.xpc", std::string(bytes.begin(), bytes.end())}});
  ASSERT_TRUE(FramesUntil([&] { return world_.PendingPackages() == 0; }));
  ASSERT_EQ(types_->seen.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(types_->seen[0].folder));
  const std::vector<Completion> done = Completions();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].result, 40003);
}

TEST_F(WorldManagerTest, APlainFileIsReadFromTheCache) {
  FakeLoadable* model = Download({{"tree.x", "xof 0303txt"}})[0];
  world_.UpdateInetLoadables();
  const std::string cached = PathOf(UrlOf("tree.x"));
  ASSERT_EQ(types_->seen.size(), 1u);
  EXPECT_EQ(types_->seen[0].folder, std::filesystem::path(cached).parent_path().string());
  EXPECT_EQ(types_->seen[0].name, std::filesystem::path(cached).filename().string());
  EXPECT_EQ(ReadFile(types_->seen[0].folder + "/" + types_->seen[0].name), "xof 0303txt");
  EXPECT_EQ(model->GetLoadState(), LOAD_STATE_READY);
}

// A package already in the URL cache (a project opened a second time)
// takes the road of a downloaded one: not handed to the reader as it
// stands, but unpacked off this thread and given to its loadable unpacked,
// without being fetched again. Before, the archive itself was handed to the
// reader as the model, which failed.
TEST_F(WorldManagerTest, APackageAlreadyInTheCacheIsUnpackedAsADownloadedOne) {
  const std::vector<unsigned char> bytes = BuildModelPackage({{"house.x", {'x', 'o', 'f'}, false}});
  Download({{"house.xpc", std::string(bytes.begin(), bytes.end())}});
  ASSERT_TRUE(FramesUntil([&] { return world_.PendingPackages() == 0 && types_->seen.size() == 1; }));
  const int requests = server_.RequestCount();

  loadables_.push_back(std::make_unique<FakeLoadable>(Folder(), "house.xpc"));
  FakeLoadable* again = loadables_.back().get();
  EXPECT_EQ(again->GetLoadState(), LOAD_STATE_QUEUED);
  ASSERT_TRUE(FramesUntil([&] { return world_.PendingPackages() == 0 && types_->seen.size() == 2; }));
  EXPECT_EQ(types_->seen[1].loadable, again);
  EXPECT_EQ(types_->seen[1].folder, UnpackFolder("house.xpc"));
  EXPECT_EQ(types_->seen[1].name, "house.x");
  EXPECT_FALSE(std::filesystem::exists(UnpackFolder("house.xpc")));
  EXPECT_EQ(again->GetLoadState(), LOAD_STATE_READY);
  EXPECT_EQ(server_.RequestCount(), requests);
}

// A file at a server's root ("http://host:port" and "tree.x") is asked
// for like any other. Before, the address was taken for a local path.
TEST_F(WorldManagerTest, AFileAtTheServersRootIsDownloaded) {
  HttpResponse reply;
  reply.body = "xof root";
  server_.Handle("/tree.x", [reply](const HttpRequest&) { return reply; });
  loadables_.push_back(std::make_unique<FakeLoadable>(server_.Url(""), "tree.x"));
  FakeLoadable* model = loadables_.back().get();
  ASSERT_EQ(model->GetLoadState(), LOAD_STATE_QUEUED);
  ASSERT_TRUE(FramesUntil([&] { return types_->seen.size() == 1; }));
  EXPECT_EQ(ReadFile(types_->seen[0].folder + "/" + types_->seen[0].name), "xof root");
  EXPECT_EQ(model->GetLoadState(), LOAD_STATE_READY);
}

TEST_F(WorldManagerTest, AReloadThatAsksForLaterIsTriedAgainNextFrame) {
  FakeLoadable* model = Download({{"a.x", "xof"}})[0];
  types_->answers = {LOMIX_WARN_RETRY_LATER, 0};
  world_.UpdateInetLoadables();
  EXPECT_EQ(pool_->DoneQueue().GetSize(), 1);
  EXPECT_TRUE(Completions().empty());
  world_.UpdateInetLoadables();
  ASSERT_EQ(types_->seen.size(), 2u);
  EXPECT_EQ(types_->seen[0].loadable, model);
  EXPECT_EQ(types_->seen[1].loadable, model);
  EXPECT_TRUE(pool_->DoneQueue().IsEmpty());
  const std::vector<Completion> done = Completions();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].result, 0);
}

TEST_F(WorldManagerTest, ThreeFinishedDownloadsReachTheirLoadablesOverThreeFrames) {
  const std::vector<FakeLoadable*> l = Download({{"a.x", "a"}, {"b.x", "b"}, {"c.x", "c"}});
  std::vector<CLomixLoadable*> reached;
  for (int frame = 1; frame <= 3; ++frame) {
    world_.UpdateInetLoadables();
    ASSERT_EQ(types_->seen.size(), static_cast<size_t>(frame));
    reached.push_back(types_->seen.back().loadable);
  }
  std::sort(reached.begin(), reached.end());
  std::vector<CLomixLoadable*> expected(l.begin(), l.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(reached, expected);
  for (FakeLoadable* x : l) EXPECT_EQ(x->GetLoadState(), LOAD_STATE_READY);
  EXPECT_EQ(Completions().size(), 3u);
}

TEST_F(WorldManagerTest, CacheChecksGoOnInTheSameFrameWithoutACallback) {
  // A cache check first, then a download, each fetched before the frame.
  Serve("a.x", "xof a");
  Serve("b.x", "xof b");
  Release();
  CQueueItem check(Folder().c_str(), "a.x", Loadable(), OBJECT_CHECK_CACHE);
  pool_->WorkQueue().Push_back(&check, 1);
  pool_->ExecutePool();
  ASSERT_TRUE(WaitUntil([&] { return pool_->DoneQueue().GetSize() == 1; }));
  CQueueItem plain(Folder().c_str(), "b.x", Loadable(), OBJECT_LOADABLE);
  pool_->WorkQueue().Push_back(&plain, 1);
  ASSERT_TRUE(WaitUntil([&] { return pool_->DoneQueue().GetSize() == 2; }));
  world_.UpdateInetLoadables();
  EXPECT_EQ(types_->seen.size(), 2u);
  EXPECT_TRUE(pool_->DoneQueue().IsEmpty());
  const std::vector<Completion> done = Completions();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].text, UrlOf("b.x"));
}

TEST_F(WorldManagerTest, AFileGoneFromTheCacheFails) {
  FakeLoadable* model = Download({{"gone.x", "xof"}})[0];
  ExpireCache();
  world_.UpdateInetLoadables();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].first, 40046);
  EXPECT_EQ(Errors()[0].second, "Failed to get file  : " + UrlOf("gone.x"));
  std::string last;
  EXPECT_EQ(pool_->GetLastError(&last), 40046);
  EXPECT_EQ(last, Errors()[0].second);
  const std::vector<Completion> done = Completions();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].loadable, model);
  EXPECT_EQ(done[0].result, 40046);
  EXPECT_TRUE(types_->seen.empty());
  // Not retried: the loadable keeps its URL and stays downloading.
  EXPECT_EQ(model->GetLoadState(), LOAD_STATE_DOWNLOADING);
  EXPECT_STREQ(model->GetFileName(), "gone.x");
  EXPECT_TRUE(pool_->DoneQueue().IsEmpty());
}

// Downloads that fail (answers of 404 and 500) are handed over
// like finished ones: the frame, on this thread, reports each to the
// callback and the error reporter with its code and text, and nothing is
// reported by the download threads meanwhile. The loadables are not
// reloaded.
TEST_F(WorldManagerTest, FailedDownloadsAreReportedByTheFrameOnItsThread) {
  server_.Handle("/m/missing.png", [](const HttpRequest&) { return HttpResponse::Text(404, "no"); });
  server_.Handle("/m/cut.x", [](const HttpRequest&) { return HttpResponse::Text(500, "broken"); });
  // Put into work directly, so that no frame runs while they download.
  FakeLoadable* missing = Loadable();
  FakeLoadable* cut = Loadable();
  for (const auto& [file, loadable] : {std::pair{"missing.png", missing}, std::pair{"cut.x", cut}}) {
    CQueueItem item(Folder().c_str(), file, loadable, OBJECT_LOADABLE);
    pool_->WorkQueue().Push_back(&item, 1);
  }
  pool_->ExecutePool();
  ASSERT_TRUE(WaitUntil([&] { return pool_->DoneQueue().GetSize() == 2; }));
  EXPECT_TRUE(Completions().empty()) << "reported before the frame";
  EXPECT_TRUE(Errors().empty()) << "reported before the frame";
  for (int frame = 0; frame < 2; ++frame) world_.UpdateInetLoadables();
  EXPECT_TRUE(pool_->DoneQueue().IsEmpty());
  const std::vector<Completion> done = Completions();
  ASSERT_EQ(done.size(), 2u);
  std::vector<CLomixLoadable*> reached;
  for (const Completion& c : done) {
    reached.push_back(static_cast<CLomixLoadable*>(c.loadable));
    EXPECT_EQ(c.result, LOMIX_ERR_LOAD_FAILED);
    EXPECT_EQ(c.thread, std::this_thread::get_id());
    EXPECT_TRUE(c.text == UrlOf("missing.png") || c.text == UrlOf("cut.x")) << c.text;
  }
  std::sort(reached.begin(), reached.end());
  std::vector<CLomixLoadable*> expected{missing, cut};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(reached, expected);
  const std::vector<std::pair<int, std::string>> errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  for (const auto& [code, text] : errors) {
    EXPECT_EQ(code, LOMIX_ERR_LOAD_FAILED);
    EXPECT_NE(text.find("Could not"), std::string::npos) << text;
  }
  EXPECT_TRUE(types_->seen.empty());
  EXPECT_NE(missing->GetLoadState(), LOAD_STATE_READY);
  EXPECT_NE(cut->GetLoadState(), LOAD_STATE_READY);
}

TEST_F(WorldManagerTest, APointCloudPartGoneFromTheCacheFailsWithoutAText) {
  Download({{"cloud.cpt@3", "points"}});
  ExpireCache();
  world_.UpdateInetLoadables();
  EXPECT_TRUE(Errors().empty());
  const std::vector<Completion> done = Completions();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].result, -1);
  EXPECT_EQ(done[0].text, UrlOf("cloud.cpt@3"));
  EXPECT_TRUE(types_->seen.empty());
}

TEST_F(WorldManagerTest, TheCallbackTextIsTheFileAloneWithoutAFolder) {
  // No download gives a done request without a folder URL: the request is
  // put where the threads put theirs.
  CQueueItem item("", "alone.x", Loadable(), OBJECT_LOADABLE);
  pool_->DoneQueue().Push_back(&item, 1);
  world_.UpdateInetLoadables();
  const std::vector<Completion> done = Completions();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].text, "alone.x");
  EXPECT_EQ(done[0].result, 40046);
}

// Drains the FIFO at path on a thread of its own from Release on (or once a
// bound has passed, so that a test whose frame itself waits for the unpack
// goes on, and fails) until it is destroyed: a writer held there goes on
// whenever it comes.
class FifoRelease {
 public:
  explicit FifoRelease(const std::string& path)
      : thread_([this, path] {
          PollUntil([this] { return go_.load(); }, std::chrono::seconds(30));
          const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
          char bytes[64];
          ssize_t n = 0;
          while (!stop_.load()) {
            if (fd < 0 || (n = ::read(fd, bytes, sizeof bytes)) <= 0)
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
              drained_ += static_cast<int>(n);
          }
          if (fd >= 0) ::close(fd);
        }) {}
  ~FifoRelease() {
    go_ = true;
    stop_ = true;
    thread_.join();
  }
  void Release() { go_ = true; }
  int Drained() const { return drained_.load(); }

 private:
  std::atomic<bool> go_{false}, stop_{false};
  std::atomic<int> drained_{0};
  std::thread thread_;
};

// The frames go on while a package is unpacked: held inside its unpack, the
// package is not yet with its loadable, and the frames hand over what else
// finished. Once the unpack goes on, a later frame hands the files over on
// this thread and the folder goes.
TEST_F(WorldManagerTest, TheFramesGoOnWhileAPackageIsUnpacked) {
  const std::string folder = HoldAtEntry("house.xpc");
  FifoRelease held(folder + "/held");
  FakeLoadable* model = Download({{"house.xpc", HeldPackage()}})[0];
  world_.UpdateInetLoadables();  // hands the package to the unpacker
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(folder + "/first.txt"); }));
  FakeLoadable* plain = Download({{"tree.x", "xof tree"}})[0];
  for (int frame = 0; frame < 3; ++frame) world_.UpdateInetLoadables();
  ASSERT_EQ(types_->seen.size(), 1u) << "a frame waited for the unpack";
  EXPECT_EQ(types_->seen[0].loadable, plain);
  EXPECT_EQ(model->GetLoadState(), LOAD_STATE_DOWNLOADING);
  EXPECT_EQ(held.Drained(), 0);

  held.Release();
  ASSERT_TRUE(FramesUntil([&] { return world_.PendingPackages() == 0; }));
  ASSERT_EQ(types_->seen.size(), 2u);
  EXPECT_EQ(types_->seen[1].loadable, model);
  EXPECT_EQ(types_->seen[1].folder, folder);
  EXPECT_EQ(types_->seen[1].name, "house.x");
  EXPECT_EQ(types_->seen[1].files, (std::vector<std::string>{"first.txt", "house.x"}));
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(model->GetLoadState(), LOAD_STATE_READY);
  const std::vector<Completion> done = Completions();
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[1].loadable, model);
  EXPECT_EQ(done[1].result, 0);
  EXPECT_EQ(done[1].thread, std::this_thread::get_id());
}

// A model deleted while its package is unpacked: the unpack is given up and
// its folder deleted; the model is never reloaded nor reported.
TEST_F(WorldManagerTest, AModelDeletedWhileItsPackageIsUnpackedIsWithdrawn) {
  const std::string folder = HoldAtEntry("house.xpc");
  FifoRelease held(folder + "/held");
  Download({{"house.xpc", HeldPackage()}});
  world_.UpdateInetLoadables();
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(folder + "/first.txt"); }));
  loadables_.clear();  // the loadable's destructor withdraws it
  held.Release();
  ASSERT_TRUE(FramesUntil([&] { return world_.PendingPackages() == 0; }));
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(types_->seen.empty());
  EXPECT_TRUE(Completions().empty());
  EXPECT_TRUE(Errors().empty());
}

// A model whose reload asked for later, deleted before the next frame: its
// file or unpacked package is dropped (the package with its folder) and the
// model is never reloaded nor reported.
TEST_F(WorldManagerTest, AModelDeletedWhileItsReloadWaitsForARetryIsWithdrawn) {
  const std::vector<tPackageEntry> entries = {{"house.x", {'x', 'o', 'f'}, false}};
  const std::vector<unsigned char> bytes = BuildModelPackage(entries);
  for (const bool package : {true, false}) {
    SCOPED_TRACE(package ? "package" : "plain file");
    types_->seen.clear();
    types_->answers = {LOMIX_WARN_RETRY_LATER, 0};
    if (package)
      Download({{"house.xpc", std::string(bytes.begin(), bytes.end())}});
    else
      Download({{"tree.x", "xof"}});
    ASSERT_TRUE(FramesUntil([&] { return types_->seen.size() == 1; }));
    const std::string folder = types_->seen[0].folder;
    if (package) {
      EXPECT_TRUE(std::filesystem::exists(folder + "/house.x")) << "the files kept for the retry";
      EXPECT_EQ(world_.PendingPackages(), 1);
    }
    loadables_.clear();  // the loadable's destructor withdraws it
    ASSERT_TRUE(FramesUntil([&] { return world_.PendingPackages() == 0; }));
    for (int frame = 0; frame < 3; ++frame) world_.UpdateInetLoadables();
    EXPECT_EQ(types_->seen.size(), 1u) << "no reload of the deleted model";
    EXPECT_TRUE(pool_->DoneQueue().IsEmpty());
    if (package) {
      EXPECT_FALSE(std::filesystem::exists(folder));
    }
    EXPECT_TRUE(Completions().empty());
  }
}

// The world goes while a package is unpacked, or once it is unpacked and
// not yet handed over: the unpacker's thread gives up and ends, and the
// folder goes.
TEST_F(WorldManagerTest, TheWorldGoesWhileAPackageIsUnpacked) {
  for (const bool unpacked : {false, true}) {
    SCOPED_TRACE(unpacked ? "unpacked" : "being unpacked");
    auto world = std::make_unique<CWorldManager>();
    auto* types = new FakeTypes;
    world->SetManagers(types, new FakeObjects, new FakeExtraData);
    const std::string file = unpacked ? "done.xpc" : "house.xpc";
    const std::string folder = HoldAtEntry(file);
    FifoRelease held(folder + "/held");
    Serve(file, HeldPackage());
    Request(file);
    world->UpdateInetLoadables();
    Release();
    ASSERT_TRUE(WaitUntil([&] { return pool_->DoneQueue().GetSize() == 1; }));
    world->UpdateInetLoadables();
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(folder + "/first.txt"); }));
    if (unpacked) {
      held.Release();
      ASSERT_TRUE(WaitUntil([&] { return world->PendingPackages() == 1 && std::filesystem::exists(folder + "/house.x"); }));
    }
    EXPECT_TRUE(types->seen.empty());
    held.Release();
    world.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(Completions().empty());
    // The pool no longer tells the world that went of withdrawals.
    loadables_.clear();
  }
}

class LoggedGraphics : public CNullGraphicsManager {
 public:
  ~LoggedGraphics() override { g_log.push_back("graphics"); }
};

TEST(WorldManager, DeletesItsManagersInOrder) {
  g_log.clear();
  {
    CWorldManager world;
    world.SetManagers(new FakeTypes, new FakeObjects, new FakeExtraData);
    g_pGraphicsManager = new LoggedGraphics;
  }
  EXPECT_EQ(g_log, (std::vector<std::string>{"types", "objects", "extra data", "graphics"}));
  EXPECT_EQ(g_pGraphicsManager, nullptr);
}

}  // namespace
}  // namespace orvtest
