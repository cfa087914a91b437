/*
 * Checks what a loadable decides when it is constructed: local names are ready at once, a cached
 * URL takes on the names of its cached file, and other URLs go to the request queue of the pool in
 * g_Inet3DPool. ExecutePool is not called here, so requests stay queued where the tests can
 * inspect them. Destroying a loadable, directly or through its last Release, must withdraw its
 * request while it is in a download state. The conversion of file URLs to local paths is tested
 * without the pool, and the registry is tested for sharing one loadable between equal requests.
 */
#include "engine/streaming/loadable/LomixLoadable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "tests/engine/streaming/urlcache/UrlCacheFixture.h"
#include "tests/support/fakenet/FakeNet.h"

namespace orvtest {
namespace {

// Keeps the base's constructors and gives Refresh an empty body, so the tests exercise the base's
// own load handling.
class TestLoadable : public CLomixLoadable {
 public:
  using CLomixLoadable::CLomixLoadable;
  int Refresh() override { return 0; }
};

// The buffer is 8 bytes longer than the size passed on and filled with '#'; the last of them must
// still be there afterwards. Returning through c_str() cuts the result at the terminator and drops
// the filler.
std::string Local(const char* in, int size = 1024) {
  std::string out(size_t(size) + 8, '#');
  CLomixLoadable::FilePathToLocalPath(in, out.data(), size);
  EXPECT_EQ(out[size_t(size) + 7], '#');
  return out.c_str();
}

TEST(FilePathToLocalPath, FileUrlsBecomeLocalPaths) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"file:///Users/me/My%20Models/a.x", "/Users/me/My Models/a.x"},  // an absolute path keeps its '/'
      {"file:///home/u/a.x", "/home/u/a.x"},
      {"file://server/share", "server/share"},
      {"file:///C|/models", "/C:/models"},
      {"C|/plain|path", "C:/plain|path"},
      {"file:///a%2541", "/a%41"},  // each escape is decoded once
      {"file:///a%25%25", "/a%%"},
      {"file:///a%2", "/a%2"},      // an escape cut short by the end stays
      {"file:///a%zzb", "/a%zzb"},  // no hex digits: the '%' stays
      {"file:///a%4g%41", "/a%4gA"},
      {"file:///%", "/%"},
      {"http://h/dir", "http://h/dir"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Local(c.in), c.out) << c.in;
  // Only the caller's buffer limits the length.
  EXPECT_EQ(Local(("file:///" + std::string(400, 'p')).c_str()), "/" + std::string(400, 'p'));
  // The size includes the terminator: 4 leaves room for three characters, so /abcdef becomes /ab.
  EXPECT_EQ(Local("file:///abcdef", 4), "/ab");  // the caller's size holds
  EXPECT_EQ(Local("abcdef", 4), "abc");
}

class LoadableTest : public UrlCacheFixture {
 protected:
  // The global pointer is set once the pool exists; loadables built in the test bodies put their
  // requests into this pool.
  void SetUp() override {
    UrlCacheFixture::SetUp();
    CHttpNetFile::SetNetInterface(&net_);
    pool_ = std::make_unique<CInet3DPool>();
    g_Inet3DPool = pool_.get();
  }
  // The global pointer is cleared before the pool is destroyed, so it does not point to a dead
  // pool.
  void TearDown() override {
    g_Inet3DPool = nullptr;
    pool_.reset();
    CHttpNetFile::SetNetInterface(nullptr);
    UrlCacheFixture::TearDown();
  }
  FakeNet net_;
  std::unique_ptr<CInet3DPool> pool_;
};

TEST_F(LoadableTest, LocalNamesAreReadyAtOnce) {
  TestLoadable model("/models", "tank.x", LOADABLE_MODEL);
  EXPECT_EQ(model.GetLoadState(), LOAD_STATE_READY);
  EXPECT_STREQ(model.GetFolder(), "/models");
  EXPECT_STREQ(model.GetFileName(), "tank.x");
  EXPECT_EQ(model.Compare("/models", "tank.x"), 1);
  // Names are compared with their case: Tank.x is another file than tank.x.
  EXPECT_EQ(model.Compare("/models", "Tank.x"), 0);

  TestLoadable empty("/models", "", LOADABLE_MODEL);
  EXPECT_EQ(empty.GetLoadState(), LOAD_STATE_NOTHING);

  // The single-path form is split at the last separator, and a backslash counts as one: the '/' in
  // front of sub stays in the folder.
  TestLoadable split("/models/sub\\tank.x", LOADABLE_MODEL);
  EXPECT_STREQ(split.GetFolder(), "/models/sub");
  EXPECT_STREQ(split.GetFileName(), "tank.x");
  EXPECT_TRUE(pool_->RequestQueue().IsEmpty());
}

TEST_F(LoadableTest, UrlNotCachedIsQueuedAndWithdrawnWhenDestroyed) {
  {
    TestLoadable model("http://h/models", "tank.x", LOADABLE_MODEL);
    EXPECT_EQ(model.GetLoadState(), LOAD_STATE_QUEUED);
    EXPECT_STREQ(model.GetFolder(), "http://h/models");
    ASSERT_EQ(pool_->RequestQueue().GetSize(), 1);

    TestLoadable own("http://h/models", "own.x", 1);
    ASSERT_EQ(pool_->RequestQueue().GetSize(), 2);
    // Popping with 1 fills this local item, so there is nothing to delete afterwards.
    CQueueItem out;
    CQueueItem* p = &out;
    pool_->RequestQueue().Pop_front(&p, 1);
    EXPECT_STREQ(out.m_szFolderUrl, "http://h/models");
    EXPECT_STREQ(out.m_szFile, "tank.x");
    EXPECT_EQ(out.m_pLoadable, &model);
    EXPECT_EQ(out.m_nKind.load(), OBJECT_LOADABLE);
    // Puts the request for tank.x back so that the end of the scope has both to withdraw. The
    // loadable own is destroyed first, then model, and each must find its own entry.
    pool_->RequestQueue().Push_back(&out, 1);  // back, behind the other
    EXPECT_EQ(pool_->RequestQueue().GetSize(), 2);
  }
  EXPECT_TRUE(pool_->RequestQueue().IsEmpty());
}

// The state is forced after a real request has been queued, so what happens to that request
// depends on the state alone. In the states 0 and 2 it stays in the queue; in 1, 3 and 4 it must
// go.
TEST_F(LoadableTest, DestroyingWithdrawsTheDownloadOnlyInTheDownloadStates) {
  struct Case {
    int state;
    int value;  // the number the state stands for
    bool withdrawn;
  } cases[] = {
      {LOAD_STATE_NOTHING, 0, false},
      {LOAD_STATE_QUEUED, 1, true},
      {LOAD_STATE_READY, 2, false},
      {LOAD_STATE_DOWNLOADING, 3, true},
      {LOAD_STATE_DOWNLOADING_OTHER, 4, true},
  };
  for (const Case& c : cases) {
    // Pins the numbers behind the names, so renumbering the states fails here.
    EXPECT_EQ(c.state, c.value);
    {
      TestLoadable model("http://h/models", "tank.x", LOADABLE_MODEL);
      ASSERT_EQ(pool_->RequestQueue().GetSize(), 1) << c.value;
      model.SetLoadState(c.state);
    }
    EXPECT_EQ(pool_->RequestQueue().IsEmpty(), c.withdrawn) << c.value;
    pool_->RequestQueue().Clear();  // a request left behind names a loadable that is gone
  }
}

// A loadable of type 1 asks with OBJECT_CHECK_CACHE, where the model in the earlier test asks with
// OBJECT_LOADABLE.
TEST_F(LoadableTest, KindOfARequestFollowsTheLoadable) {
  TestLoadable own("http://h/models", "own.x", 1);
  CQueueItem out;
  CQueueItem* p = &out;
  pool_->RequestQueue().Pop_front(&p, 1);
  EXPECT_EQ(out.m_nKind.load(), OBJECT_CHECK_CACHE);
}

TEST_F(LoadableTest, CachedUrlIsReadyWithTheCachedNames) {
  const std::string url = "http://h/models/tank.x";
  net_.Serve(url, "model bytes");
  CHttpNetFile http;
  // Puts the file into the cache beforehand, so the constructor finds it there and has no reason
  // to queue a request.
  ASSERT_EQ(http.DownloadUrlToCache(url.c_str()), 0);

  TestLoadable model("http://h/models", "tank.x", LOADABLE_MODEL);
  EXPECT_EQ(model.GetLoadState(), LOAD_STATE_READY);
  EXPECT_EQ(std::string(model.GetFolder()), folder_);
  // The cached file is named by the digest of the whole URL and keeps the extension .x, while the
  // requested names below still give the URL's own parts.
  EXPECT_EQ(std::string(model.GetFileName()), DigestName(url) + ".x");
  EXPECT_STREQ(model.GetRequestedFolder(), "http://h/models");
  EXPECT_STREQ(model.GetRequestedName(), "tank.x");
  EXPECT_TRUE(pool_->RequestQueue().IsEmpty());
}

TEST_F(LoadableTest, TheRegistrySharesUrlsByTheirRequestedNames) {
  const std::string url = "http://h/models/tank.x";
  net_.Serve(url, "model bytes");
  CHttpNetFile http;
  ASSERT_EQ(http.DownloadUrlToCache(url.c_str()), 0);
  CLomixTypesManager registry;
  LoadableMakers models;
  // The registry calls this when it has no matching loadable yet; the third argument is not needed
  // here.
  models.byName = [](const char* folder, const char* name, int) {
    return new TestLoadable(folder, name, LOADABLE_MODEL);
  };
  registry.SetMakers(LOADABLE_MODEL, models);

  CLomixLoadable* cached = registry.CreateType("http://h/models", "tank.x", LOADABLE_MODEL, 1);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->GetLoadState(), LOAD_STATE_READY);
  EXPECT_EQ(std::string(cached->GetFolder()), folder_);
  EXPECT_EQ(std::string(cached->GetFileName()), DigestName(url) + ".x");
  // The loadable's folder and file name now point into the cache, so the registry can find it
  // again just by the names it was requested with.
  EXPECT_EQ(registry.CreateType("http://h/models", "tank.x", LOADABLE_MODEL, 1), cached);
  // Each CreateType call counts as one reference, also when it returns an existing loadable.
  EXPECT_EQ(cached->GetRefCount(), 2);

  CLomixLoadable* fetched = registry.CreateType("http://h/models", "ship.x", LOADABLE_MODEL, 1);
  ASSERT_NE(fetched, nullptr);
  EXPECT_EQ(fetched->GetLoadState(), LOAD_STATE_QUEUED);
  EXPECT_EQ(registry.CreateType("http://h/models", "ship.x", LOADABLE_MODEL, 1), fetched);
  EXPECT_EQ(pool_->RequestQueue().GetSize(), 1) << "one download for both requests";

  // One Release for each of the four CreateType calls. The second one on fetched deletes it, which
  // also withdraws its queued request.
  for (CLomixLoadable* l : {cached, cached, fetched, fetched}) registry.Release(l);
  EXPECT_TRUE(pool_->RequestQueue().IsEmpty());
}

TEST_F(LoadableTest, SomeUrlsAreTreatedAsLocalNames) {
  // This type is ready at once even though its folder is a URL.
  TestLoadable reserved("http://h/models", "a.x", LOADABLE_NEVER_DOWNLOADED);
  EXPECT_EQ(reserved.GetLoadState(), LOAD_STATE_READY);
  TestLoadable noPath("http://", "h", LOADABLE_MODEL);  // no '/' after the scheme
  EXPECT_EQ(noPath.GetLoadState(), LOAD_STATE_READY);
  EXPECT_TRUE(pool_->RequestQueue().IsEmpty());
}

TEST_F(LoadableTest, ReleaseDeletesAtTheLastReference) {
  // Allocated with new because the last Release deletes it. It starts with one reference, so
  // AddRef makes two and the releases return 1 and then 0.
  auto* model = new TestLoadable("http://h/models", "tank.x", LOADABLE_MODEL);
  model->AddRef();
  EXPECT_EQ(model->Release(), 1);
  EXPECT_EQ(pool_->RequestQueue().GetSize(), 1);
  EXPECT_EQ(model->Release(), 0);  // deleted, and its request withdrawn
  EXPECT_TRUE(pool_->RequestQueue().IsEmpty());
}

}  // namespace
}  // namespace orvtest
