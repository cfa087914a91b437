// A loadable's file downloaded through the download pool from a server whose
// reply the input shapes (refused, cut off part-way, or whole, with a body
// of the input's bytes), handed over by the world manager's per-frame step
// and reloaded by a registry whose answer the input picks. The end of every
// download, success or failure, must be reported once, on the thread that
// runs the frames, never from a download thread; and the report names a
// loadable, which the interface refuses as a primitive instead of calling
// through it, as the application's sink asks.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/streaming/loadable/LomixLoadable.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "engine/streaming/urlcache/UrlCache.h"
#include "engine/streaming/urlcache/UrlFileTimes.h"
#include "engine/world/WorldManager.h"
#include "fuzz/FuzzTemp.h"
#include "platform/net/IDQNet.h"
#include "tests/support/fakenet/FakeNet.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

std::thread::id g_frames;
int g_reports = 0;
int g_lastResult = 0;

void OnCompleted(void* loadable, int, int, int result, char*) {
  if (std::this_thread::get_id() != g_frames) __builtin_trap();  // reported off the frames' thread
  void* data = nullptr;
  if (LomixPrimitiveGetUserData(loadable, &data) != LOMIX_INSTANCE_IS_NULL) __builtin_trap();
  ++g_reports;
  g_lastResult = result;
}

// A model-kind loadable whose reload answers what the input picked.
class FuzzType : public CLomixLoadable {
 public:
  FuzzType(const char* folder, const char* name) : CLomixLoadable(folder, name, LOADABLE_MODEL) {}
  int Refresh() override { return 0; }
};

class FuzzTypes : public IWorldTypes {
 public:
  int answers[2] = {0, 0};
  int asked = 0;
  int Refresh(CLomixLoadable*) override { return answers[asked++ % 2]; }
};

class NoObjects : public IWorldObjects {
 public:
  CLomixLoadable* GetClosestObj(double) override { return nullptr; }
};

struct Setup {
  orvtest::FakeNet net;
  CInet3DPool pool;
  Setup() {
    if (BVInitCache(FuzzTempFolder().c_str(), 1 << 20) != 0) std::abort();
    UrlFileTimes().poolIdleWaitMs = 1;
    CHttpNetFile::SetNetInterface(&net);
    g_Inet3DPool = &pool;
    g_frames = std::this_thread::get_id();
  }
};

Setup& Once() {
  static Setup* setup = new Setup;  // lives to the end: its threads may still poll
  return *setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Setup& s = Once();
  static unsigned serial = 0;
  const unsigned shape = data[0] % 3;
  const size_t cut = data[1];
  static const char* const kNames[] = {"m.x", "m.xpc", "p.png", "c.cpt@1"};
  const char* name = kNames[data[2] % 4];
  static const int kAnswers[] = {0, LOMIX_WARN_RETRY_LATER, LOMIX_ERR_LOAD_FAILED, LOMIX_COULD_NOT_LOAD_MESH};
  const std::string body(reinterpret_cast<const char*>(data) + 4, size - 4);

  const std::string folder = "http://h/" + std::to_string(++serial);
  orvtest::FakeReply reply;
  reply.body = body;
  if (shape == 1) reply.getUrlResult = DQNET_UNREACHABLE;
  if (shape == 2) reply.failAfter = cut;
  s.net.SetReply(folder + "/" + name, reply);

  auto* types = new FuzzTypes;
  // The first reload may ask for later; the next one answers.
  types->answers[0] = kAnswers[data[3] % 4];
  types->answers[1] = kAnswers[(data[3] >> 2) % 4 == 1 ? 0 : (data[3] >> 2) % 4];
  // The callback is the graphics manager's, which the world deletes as it goes.
  g_pGraphicsManager = new orvtest::CNullGraphicsManager;
  g_pGraphicsManager->m_LoadCompleteCB = &OnCompleted;
  CWorldManager world;
  world.SetManagers(types, new NoObjects, new IWorldExtraData);
  g_reports = 0;
  {
    FuzzType type(folder.c_str(), name);
    // Frames until the download's end is reported (a reload that asks for
    // later is tried on the next frames), bounded.
    for (int frame = 0; frame < 20000 && g_reports == 0; ++frame) {
      world.UpdateInetLoadables();
      if (g_reports == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (g_reports == 0) __builtin_trap();  // never reported
    for (int frame = 0; frame < 3; ++frame) world.UpdateInetLoadables();
    if (g_reports > 1) __builtin_trap();  // reported twice
    const bool failed = shape == 1 || (shape == 2 && cut < body.size());
    if (failed && g_reports == 1 && g_lastResult == 0) __builtin_trap();  // a failure reported as success
  }
  s.pool.Destroy();
  s.net.Remove(folder + "/" + name);
  return 0;
}
