// A project file fetched by URL, against a loopback server: from the URL disk
// cache when it keeps the file, else into the process's private download
// folder under the URL's own (made safe) name, never through a link planted
// in the shared temporary folder; and the URL cache object's choice of which
// names to download.
#include "app/base/shared/Download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/base/stubs/UrlCache.h"
#include "app/net/CurlDQNet.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "engine/streaming/urlcache/UrlCache.h"
#include "tests/support/Poll.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"
#include "tests/support/net/LoopbackHttpServer.h"
#include "wximpl/file/Folders.h"

namespace {

const std::string kBody = "[MPT]\nFileName=site.mpt\n";

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CACHE_HOME", dir_.file("cache").c_str(), 1);
    ::setenv("TMPDIR", dir_.file("tmp").c_str(), 1);
    ::mkdir(dir_.file("cache").c_str(), 0700);
    ::mkdir(dir_.file("tmp").c_str(), 0700);
    ResetDownloadFolderForTests();
    net_ = DQNetCurlInstanceCreate();
    ASSERT_NE(net_, nullptr);
    CHttpNetFile::SetNetInterface(net_);
    server_.SetFallback([](const orvtest::HttpRequest& request) {
      if (request.path.find("missing") != std::string::npos) return orvtest::HttpResponse::Text(404, "no");
      return orvtest::HttpResponse::Text(200, kBody);
    });
  }
  void TearDown() override {
    server_.Stop();
    if (BVIsCacheOpen()) BVUninitCache();
    CHttpNetFile::SetNetInterface(nullptr);
    DQNetCurlInstanceDelete(net_);
    ResetDownloadFolderForTests();
  }

  std::string CacheDataFolder() {
    std::vector<char> folder(FOLDER_PATH_SIZE);
    EXPECT_GT(GetCacheDataPath(static_cast<unsigned long>(folder.size()), folder.data()), 0);
    return folder.data();
  }

  std::string TempFolder() {
    std::vector<char> folder(FOLDER_PATH_SIZE);
    EXPECT_GT(GetTempPath(static_cast<unsigned long>(folder.size()), folder.data()), 0);
    return folder.data();
  }

  orvtest::TempDir dir_;
  orvtest::SavedEnvironment saved_;
  orvtest::LoopbackHttpServer server_;
  IDQNet* net_ = nullptr;
};

TEST_F(DownloadTest, CachedFileGivesItsCachePath) {
  ASSERT_EQ(::mkdir(dir_.file("urlcache").c_str(), 0700), 0);
  ASSERT_EQ(BVInitCache(dir_.file("urlcache").c_str(), int64_t(4) << 20), 0);
  const std::string url = server_.Url("/maps/site.fly");
  const std::string path(OvURLDownloadToCacheFile(url.c_str()));
  char cached[2048];
  ASSERT_EQ(BVGetCacheFileName(url.c_str(), cached, sizeof cached), 0);
  EXPECT_EQ(path, cached);
  EXPECT_EQ(orvtest::ReadFile(path), kBody);
}

TEST_F(DownloadTest, WithoutTheCacheTheFileLandsInThePrivateFolder) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/maps/site.fly", "site.fly"},
      {"/maps/site.fly?user=a&x=1", "site.fly_user_a_x_1"},
      {"/maps/..%2F..%2Fsite.fly", ".._2F.._2Fsite.fly"},
      {"/maps/", "download"},
  };
  std::string folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string path(OvURLDownloadToCacheFile(server_.Url(c.path).c_str()));
    ASSERT_FALSE(path.empty());
    const std::string here = path.substr(0, path.rfind('/') + 1);
    EXPECT_EQ(path.substr(here.size()), c.name);
    EXPECT_EQ(orvtest::ReadFile(path), kBody);
    // One folder per process, inside the user's cache folder, private.
    if (folder.empty()) folder = here;
    EXPECT_EQ(here, folder);
  }
  EXPECT_EQ(folder.rfind(CacheDataFolder() + "download-", 0), 0u) << folder;
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());

  // The same name again replaces the earlier download.
  const std::string again(OvURLDownloadToCacheFile(server_.Url("/maps/site.fly").c_str()));
  EXPECT_EQ(again, folder + "site.fly");
  EXPECT_EQ(orvtest::ReadFile(again), kBody);
}

TEST_F(DownloadTest, LinkPlantedAtTheSharedTemporaryNameIsLeftAlone) {
  const std::string victim = dir_.file("victim.txt");
  ASSERT_TRUE(orvtest::WriteFile(victim, "precious"));
  const std::string planted = TempFolder() + "site.fly";
  ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);

  const std::string path(OvURLDownloadToCacheFile(server_.Url("/maps/site.fly").c_str()));
  ASSERT_FALSE(path.empty());
  EXPECT_NE(path, planted);
  EXPECT_EQ(orvtest::ReadFile(path), kBody);
  EXPECT_EQ(orvtest::ReadFile(victim), "precious");
  struct stat st {};
  ASSERT_EQ(::lstat(planted.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A refused address gives the empty text and the reason, and is asked for
// once, with the URL disk cache open or not: a second fetch would fail the
// same way (against a silent server it doubled the wait).
TEST_F(DownloadTest, FailedDownloadIsFetchedOnceAndSaysWhy) {
  ASSERT_EQ(::mkdir(dir_.file("urlcache").c_str(), 0700), 0);
  for (const bool cacheOpen : {false, true}) {
    SCOPED_TRACE(cacheOpen ? "cache open" : "no cache");
    if (cacheOpen) {
      ASSERT_EQ(BVInitCache(dir_.file("urlcache").c_str(), int64_t(4) << 20), 0);
    }
    const std::string url = server_.Url(cacheOpen ? "/maps/missing-a.fly" : "/maps/missing-b.fly");
    const size_t before = server_.RequestCount();
    EXPECT_TRUE(OvURLDownloadToCacheFile(url.c_str()).IsEmpty());
    EXPECT_EQ(server_.RequestCount(), before + 1);
    EXPECT_EQ(std::string(OvTakeDownloadFailure("http://elsewhere/x.fly")), "");
    EXPECT_TRUE(OvURLDownloadToCacheFile(url.c_str()).IsEmpty());
    EXPECT_EQ(std::string(OvTakeDownloadFailure(url.c_str())), "The server answered with the HTTP status 404.");
    // Taken: forgotten.
    EXPECT_EQ(std::string(OvTakeDownloadFailure(url.c_str())), "");
    // A success leaves no reason behind.
    EXPECT_TRUE(OvURLDownloadToCacheFile(url.c_str()).IsEmpty());
    EXPECT_FALSE(OvURLDownloadToCacheFile(server_.Url("/maps/site.fly").c_str()).IsEmpty());
    EXPECT_EQ(std::string(OvTakeDownloadFailure(url.c_str())), "");
  }
}

// A file the URL disk cache still holds is served from there when its server
// answers with an error, or is gone: a project that opened once opens.
TEST_F(DownloadTest, TheCachedCopyServesWhileTheServerFailsOrIsGone) {
  ASSERT_EQ(::mkdir(dir_.file("urlcache").c_str(), 0700), 0);
  ASSERT_EQ(BVInitCache(dir_.file("urlcache").c_str(), int64_t(4) << 20), 0);
  std::atomic<bool> down{false};
  server_.Handle("/maps/flaky.fly", [&down](const orvtest::HttpRequest&) {
    return down.load() ? orvtest::HttpResponse::Text(503, "busy") : orvtest::HttpResponse::Text(200, kBody);
  });
  const std::string url = server_.Url("/maps/flaky.fly");
  const std::string first(OvURLDownloadToCacheFile(url.c_str()));
  ASSERT_FALSE(first.empty());
  down = true;
  const size_t before = server_.RequestCount();
  const std::string second(OvURLDownloadToCacheFile(url.c_str()));
  EXPECT_EQ(server_.RequestCount(), before + 1) << "the server was asked first";
  EXPECT_EQ(second, first);
  EXPECT_EQ(orvtest::ReadFile(second), kBody);
  EXPECT_EQ(std::string(OvTakeDownloadFailure(url.c_str())), "");
  server_.Stop();
  const std::string third(OvURLDownloadToCacheFile(url.c_str()));
  EXPECT_EQ(third, first);
  EXPECT_EQ(orvtest::ReadFile(third), kBody);
}

// A file larger than the URL disk cache may hold comes through the private
// folder, whole.
TEST_F(DownloadTest, AFileTooLargeForTheCacheGoesThroughThePrivateFolder) {
  ASSERT_EQ(::mkdir(dir_.file("urlcache").c_str(), 0700), 0);
  // The cache keeps 100000 bytes of files besides its summary.
  ASSERT_EQ(BVInitCache(dir_.file("urlcache").c_str(), kBVCacheSumBytes + 100000), 0);
  const std::string big(300000, 'x');
  server_.Handle("/maps/big.fly", [&big](const orvtest::HttpRequest&) { return orvtest::HttpResponse::Text(200, big); });
  const std::string url = server_.Url("/maps/big.fly");
  const std::string path(OvURLDownloadToCacheFile(url.c_str()));
  ASSERT_FALSE(path.empty()) << OvTakeDownloadFailure(url.c_str());
  EXPECT_EQ(path.rfind(CacheDataFolder() + "download-", 0), 0u) << path;
  EXPECT_EQ(orvtest::ReadFile(path), big);
}

// A file the cache holds, replaced on its server by one too large for the
// cache: the new one comes through the private folder. Before, the failed
// cache download fell back on the older cached copy, though the server had
// answered.
TEST_F(DownloadTest, ANewerFileTooLargeForTheCacheIsTakenOverTheCachedCopy) {
  ASSERT_EQ(::mkdir(dir_.file("urlcache").c_str(), 0700), 0);
  ASSERT_EQ(BVInitCache(dir_.file("urlcache").c_str(), kBVCacheSumBytes + 100000), 0);
  const std::string big(300000, 'x');
  std::atomic<int> asked{0};
  server_.Handle("/maps/grown.fly", [&](const orvtest::HttpRequest&) {
    return orvtest::HttpResponse::Text(200, asked++ == 0 ? kBody : big);
  });
  const std::string url = server_.Url("/maps/grown.fly");
  const std::string first(OvURLDownloadToCacheFile(url.c_str()));
  ASSERT_EQ(orvtest::ReadFile(first), kBody);
  const std::string second(OvURLDownloadToCacheFile(url.c_str()));
  EXPECT_EQ(second.rfind(CacheDataFolder() + "download-", 0), 0u) << second;
  EXPECT_EQ(orvtest::ReadFile(second), big);
  EXPECT_EQ(asked.load(), 3);
}

// A file of the private folder goes once its reader releases it, and the
// folder with it; a file of the URL cache stays. At a start, the private
// folders of ended viewers go (one named without a process id too); a
// running viewer's stays, and so does anything else of that name.
TEST_F(DownloadTest, PrivateFilesGoOnceReadAndEndedViewersFoldersAtTheStart) {
  const std::string path(OvURLDownloadToCacheFile(server_.Url("/maps/site.fly").c_str()));
  ASSERT_EQ(path.rfind(CacheDataFolder() + "download-" + std::to_string(::getpid()) + "-", 0), 0u) << path;
  const std::string folder = path.substr(0, path.rfind('/'));
  OvReleaseDownload(path.c_str());
  EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
  // The next download makes a folder anew.
  const std::string again(OvURLDownloadToCacheFile(server_.Url("/maps/site.fly").c_str()));
  EXPECT_EQ(orvtest::ReadFile(again), kBody);

  ASSERT_EQ(::mkdir(dir_.file("urlcache").c_str(), 0700), 0);
  ASSERT_EQ(BVInitCache(dir_.file("urlcache").c_str(), int64_t(4) << 20), 0);
  const std::string cached(OvURLDownloadToCacheFile(server_.Url("/maps/cached.fly").c_str()));
  ASSERT_EQ(cached.rfind(dir_.file("urlcache"), 0), 0u) << cached;
  OvReleaseDownload(cached.c_str());
  EXPECT_EQ(orvtest::ReadFile(cached), kBody);

  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string base = CacheDataFolder();
  const struct {
    std::string name;
    bool folder;
    bool stays;
  } cases[] = {
      {"download-" + std::to_string(ended) + "-Ab12Cd", true, false},
      {"download-Xy34Zw", true, false},
      {"download-" + std::to_string(::getppid()) + "-Qw56Er", true, true},
      {"download-" + std::to_string(ended) + "-Zz99Zz", false, true},
      {"downloads", true, true},
  };
  for (const auto& c : cases) {
    if (c.folder) {
      ASSERT_EQ(::mkdir((base + c.name).c_str(), 0700), 0);
      ASSERT_TRUE(orvtest::WriteFile(base + c.name + "/p.fly", "x"));
    } else {
      ASSERT_TRUE(orvtest::WriteFile(base + c.name, "x"));
    }
  }
  EXPECT_EQ(OvSweepDownloadFolders(), 2);
  for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(base + c.name), c.stays) << c.name;
  // This viewer's own folder stays.
  EXPECT_EQ(orvtest::ReadFile(again), kBody);
}

// A cache whose file cannot be written (the disk under it full, say) sends
// the download to the private folder: the project still opens.
TEST_F(DownloadTest, ACacheFileThatCannotBeWrittenGoesThroughThePrivateFolder) {
  // Writing into the cache fails, as on a full disk under it; a file
  // written elsewhere is written.
  class CacheWriteFails : public CHttpNetFile {
   public:
    int DownloadUrlToCache(const char*) override {
      m_failed = true;
      return -1;
    }
    int DownloadUrlToFile(const char* url, const char* path) override {
      m_failed = false;
      return CHttpNetFile::DownloadUrlToFile(url, path);
    }
    int GetErrorCode() override { return m_failed ? -1 : CHttpNetFile::GetErrorCode(); }

   private:
    bool m_failed = false;
  };
  ASSERT_EQ(::mkdir(dir_.file("urlcache").c_str(), 0700), 0);
  ASSERT_EQ(BVInitCache(dir_.file("urlcache").c_str(), int64_t(4) << 20), 0);
  CacheWriteFails file;
  const tUrlDownload result = OvDownloadUrl(server_.Url("/maps/site.fly").c_str(), file);
  ASSERT_FALSE(result.path.IsEmpty()) << static_cast<const char*>(result.reason);
  EXPECT_EQ(std::string(static_cast<const char*>(result.path)).rfind(CacheDataFolder() + "download-", 0), 0u);
  EXPECT_EQ(orvtest::ReadFile(std::string(static_cast<const char*>(result.path))), kBody);
}

// A job downloads on its own thread; once handed over, the next download of
// its address on the browser's thread takes the job's file (or its reason)
// instead of fetching the address again; the one after fetches anew.
TEST_F(DownloadTest, AJobHandsItsDownloadToTheNextCallForItsAddress) {
  const struct {
    const char* path;
    bool arrives;
  } cases[] = {{"/maps/site.fly", true}, {"/maps/missing.fly", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string url = server_.Url(c.path);
    const size_t before = server_.RequestCount();
    CString got;
    {
      CUrlDownloadJob job{CString(url.c_str())};
      ASSERT_TRUE(orvtest::PollUntil([&] { return job.Done(); }, std::chrono::seconds(60)));
      EXPECT_EQ(server_.RequestCount(), before + 1);
      job.HandOver();
    }
    got = OvURLDownloadToCacheFile(url.c_str());
    EXPECT_EQ(server_.RequestCount(), before + 1);
    EXPECT_EQ(got.IsEmpty(), !c.arrives);
    if (c.arrives) {
      EXPECT_EQ(orvtest::ReadFile(std::string(got)), kBody);
    } else {
      EXPECT_EQ(std::string(OvTakeDownloadFailure(url.c_str())), "The server answered with the HTTP status 404.");
    }
    // Handed over once only.
    EXPECT_EQ(OvURLDownloadToCacheFile(url.c_str()).IsEmpty(), !c.arrives);
    EXPECT_EQ(server_.RequestCount(), before + 2);
  }
}

// A job stopped while its server holds the reply back ends its transfer at
// once: its destruction returns, and nothing is handed over.
TEST_F(DownloadTest, StoppingAJobEndsItsStalledTransfer) {
  server_.Handle("/maps/stalled.fly", [](const orvtest::HttpRequest&) {
    orvtest::HttpResponse r = orvtest::HttpResponse::Text(200, kBody);
    r.stallAfter = 4;
    return r;
  });
  auto job = std::make_unique<CUrlDownloadJob>(CString(server_.Url("/maps/stalled.fly").c_str()));
  ASSERT_TRUE(orvtest::PollUntil([&] { return server_.RequestCount() == 1; }, std::chrono::seconds(60)));
  EXPECT_FALSE(job->Done());
  auto stop = std::async(std::launch::async, [&] { job.reset(); });
  // A hang guard only: the stop takes one wait step of the transfer.
  ASSERT_EQ(stop.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  server_.ReleaseStalls();
}

TEST(DownloadName, UrlNamesAreMadeSafe) {
  const struct {
    std::string url;
    std::string name;
  } cases[] = {
      {"http://h/a/site.fly", "site.fly"},
      {"http://h/a/../site.fly", "site.fly"},
      {"http://h/a/b?c=/../../etc/passwd", "passwd"},
      {"http://h/a/..", "download"},
      {"http://h/a/.", "download"},
      {"http://h/a/", "download"},
      {"http://h/a\\b c.fly", "b_c.fly"},
      {"http://h/a/\xe9t\xe9.fly", "_t_.fly"},
      {"http://h/a/" + std::string(300, 'n') + ".fly", std::string(196, 'n') + ".fly"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(OvDownloadFileName(c.url.c_str()), c.name);
  }
}

TEST_F(DownloadTest, UrlCacheDownloadsWebUrlsInAnyCase) {
  CUrlCache cache(16);
  const std::string url = "HtTp://" + server_.HostPort() + "/maps/site.fly";
  const std::string path(cache.GetOvhPath(url.c_str()));
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(orvtest::ReadFile(path), kBody);
  EXPECT_EQ(server_.RequestCount(), 1u);

  // A secure URL is fetched as well (the loopback server speaks no TLS, so
  // the download fails, but it was tried). The handshake that never ends is
  // given up after a short connection limit.
  DQNetTimings quick;
  quick.connectTimeoutSec = 1;
  IDQNet* net = DQNetCurlInstanceCreate(quick);
  ASSERT_NE(net, nullptr);
  CHttpNetFile::SetNetInterface(net);
  const size_t connections = server_.ConnectionCount();
  const std::string secure = "HTTPS://" + server_.HostPort() + "/maps/site.fly";
  EXPECT_TRUE(cache.GetOvhPath(secure.c_str()).IsEmpty());
  EXPECT_GT(server_.ConnectionCount(), connections);
  CHttpNetFile::SetNetInterface(net_);
  DQNetCurlInstanceDelete(net);
}

}  // namespace
