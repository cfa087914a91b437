// The raster pool across plug-in loads in one process: each unload, with the
// toolkit's GUI (the application object's exit hook) and headless (the
// platform layer's headless exit hook), stops the pool's update threads and
// unloads its sources' libraries, the second time as the first.
#include <dirent.h>
#include <dlfcn.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "tests/engine/objects/rasterpool/TilePoolFixture.h"
#include "wximpl/util/LayerInit.h"

namespace {

using pooltest::PoolTest;
using pooltest::Tile;

// The threads of this process.
int ThreadCount() {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) n += entry->d_name[0] != '.';
    closedir(dir);
  }
  return n;
}

// Hides the display for the test's lifetime, so that the toolkit starts
// headless.
class NoDisplay {
 public:
  NoDisplay() : x11_(Take("DISPLAY")), wayland_(Take("WAYLAND_DISPLAY")) {}
  ~NoDisplay() {
    if (x11_) setenv("DISPLAY", x11_->c_str(), 1);
    if (wayland_) setenv("WAYLAND_DISPLAY", wayland_->c_str(), 1);
  }

 private:
  static std::optional<std::string> Take(const char* name) {
    const char* v = std::getenv(name);
    std::optional<std::string> kept = v ? std::optional<std::string>(v) : std::nullopt;
    unsetenv(name);
    return kept;
  }
  std::optional<std::string> x11_, wayland_;
};

class PoolUnload : public PoolTest {
 protected:
  // Load, fetch tiles through the pool's threads, unload; twice, without
  // resetting the pool in between.
  void LoadFetchUnloadTwice(bool gui) {
    const std::string library = std::string(pooltest::Folder()) + "testplug.so";
    // A first thread of the process may bring helpers of its own (a
    // sanitizer's): they come now, before the counts.
    std::thread([] {}).join();
    for (int cycle = 0; cycle < 2; ++cycle) {
      SCOPED_TRACE(::testing::Message() << "cycle " << cycle);
      ASSERT_EQ(WxImplInitialize(), 1);
      ASSERT_EQ(WxImplHasGui(), gui);
      const int before = ThreadCount();
      pool().SetSize(60);
      CMyPlug* plug = Open("a.tst", "testplug.so");
      ASSERT_TRUE(Fetch({0, 0, 0, 1}, plug));
      ASSERT_TRUE(Fetch({256, 0, 0, 1}, plug));
      EXPECT_GT(ThreadCount(), before) << "the update threads run";
      WxImplUninitialize();
      EXPECT_EQ(GlobalPoolFreeCount(), cycle + 1);
      for (int i = 0; i < CPool::kThreads; ++i) EXPECT_FALSE(pool().IsThreadRunning(i)) << i;
      EXPECT_TRUE(orvtest::PollUntil([&] { return ThreadCount() <= before; }, std::chrono::seconds(5)))
          << ThreadCount() << " threads, " << before << " before the pool was used";
      void* still = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
      EXPECT_EQ(still, nullptr) << "the source's library is unloaded";
      if (still) dlclose(still);
    }
  }
};

TEST_F(PoolUnload, EachGuiUnloadFreesThePool) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display";
  LoadFetchUnloadTwice(true);
}

TEST_F(PoolUnload, EachHeadlessUnloadFreesThePool) {
  NoDisplay headless;
  LoadFetchUnloadTwice(false);
}

}  // namespace
