// The test raster plug-in: deterministic tiles, behaviour set by its argument
// text (TestPlugTiles.h), and a latch that holds LoadRect until a test opens
// it. Built three times: the full plug-in, one without "PlugDelete"
// (TESTPLUG_NO_DELETE) and one whose "PlugCreate" makes nothing
// (TESTPLUG_NULL_CREATE).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <png.h>

#include "engine/objects/rasterpool/Buffer.h"
#include "engine/objects/rasterpool/RasterPlug.h"
#include "tests/support/rasterplug/TestPlugTiles.h"

namespace {

// Marks the start of a description. Load strips it so that a copy has the same source text as its
// original, which matters because FillTile mixes that text into each pixel.
constexpr const char* kDescribed = "described:";
std::mutex g_latchLock;
std::condition_variable g_latchChanged;
bool g_latchClosed = false;
// The counters belong to the library, not to one instance. They are atomic because InstanceCommand
// reads them without a lock while LoadRect may be held on another thread.
std::atomic<int> g_waiting{0};
std::atomic<int> g_instances{0};
std::atomic<int> g_loads{0};
std::atomic<int> g_guiCalls{0};
std::atomic<void*> g_proxy{nullptr};
std::atomic<intptr_t> g_threaded{0};
std::mutex g_sourceLock;
std::string g_lastSource;

// Returns at once while the latch is open. The count rises under the mutex that the wait gives up,
// so a test that sees a waiter and then opens the latch cannot slip in before the wait: SetLatch
// needs the same mutex.
void WaitAtLatch() {
  std::unique_lock<std::mutex> hold(g_latchLock);
  if (!g_latchClosed) return;
  ++g_waiting;
  // The condition is tested again after each wake-up, so a latch that closes again before this
  // thread gets the mutex keeps it waiting.
  g_latchChanged.wait(hold, [] { return !g_latchClosed; });
  --g_waiting;
}

void SetLatch(bool closed) {
  std::lock_guard<std::mutex> hold(g_latchLock);
  g_latchClosed = closed;
  // Several calls may be held, so all are woken. After closing, the wake-up has no effect, because
  // the waiters test the flag and go on waiting.
  g_latchChanged.notify_all();
}

// Spins instead of sleeping, so the time counts as processor load. The clock is read once per 200
// steps, so the call can run a little over us.
void BusyMicroseconds(int us) {
  if (us <= 0) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
  // volatile keeps the compiler from removing a loop whose result nobody uses.
  volatile uint32_t sink = 0;
  while (std::chrono::steady_clock::now() < end)
    for (int i = 0; i < 200; ++i) sink = sink * 1664525u + 1013904223u;
}

class Gui final : public IPlugGui {
 public:
  int ShowGui(void*) override { return 0; }
  int SetGuiAllowed(int showDialogs, int showProgress) override {
    if (showDialogs == 0 && showProgress == 1) ++g_guiCalls;
    return 0;
  }
};
// One static object serves every instance, so the pointer from PlugQueryInterface does not depend
// on the instance that gave it and must not be deleted.
Gui g_gui;

class TestPlug final : public IRasterPlug {
 public:
  explicit TestPlug(int kind) : m_kind(kind) { ++g_instances; }
  ~TestPlug() { --g_instances; }

  int SetFlags(int flags) override { return m_flags = flags; }
  int GetFlags() override { return m_flags; }
  // A null argument counts as empty text. Parse assigns only the keys it finds, so a second call
  // leaves settings it doesn't name at their earlier values.
  int SetFilterID(char* argument) override {
    m_argument = argument ? argument : "";
    Parse();
    return 0;
  }
  // Points into m_argument, so the next SetFilterID call may invalidate it.
  char* GetFilterID(int) override { return m_argument.data(); }
  int GetMaxFilters() override { return 1; }
  char* GetFilters() override { return m_filters; }
  int GetWidth() override { return m_width; }
  int GetHeight() override { return m_height; }
  int GetType() override { return m_kind; }
  int GetMonochrom() override { return 0; }
  int HaveGeo() override { return m_geo; }
  tPlugGeoCoords* GetGeoCoords() override { return &m_coords; }
  int HaveMulti() override { return 1; }
  int GetLevel() override { return m_levels; }
  int SetLevel(int level) override { return m_level = level; }
  int HavePrefetch() override { return 0; }
  int CheckRect(int, int, int, int) override { return 0; }
  int GetVersion() override { return m_version; }
  char* GetStatus() override { return m_status; }
  int Load(CBuffer* source) override {
    ++g_loads;
    // The configured result does not cut the load short: with load=5 the source is still read and
    // recorded, and then 5 is returned. Only a state that cannot be read turns it into -1.
    int result = m_loadResult;
    if (source->LoadChunk(testplug::kStateTag) == 0) {
      // A saved state (Save below), taken back in reverse order.
      result = LoadState(source) == 0 ? m_loadResult : -1;
    } else {
      char* text = nullptr;
      const long length = source->LoadText(&text);
      // The copy is bounded by the returned length; zero or a negative length gives an empty
      // source and leaves text unread.
      m_source = length > 0 ? std::string(text, static_cast<size_t>(length)) : "";
      // A copy is opened from the description this plug-in gave: the same source.
      if (m_source.rfind(kDescribed, 0) == 0) m_source.erase(0, std::strlen(kDescribed));
    }
    {
      std::lock_guard<std::mutex> hold(g_sourceLock);
      // After a failed LoadState this is the source the instance held before, since LoadState
      // changes members only on success.
      g_lastSource = m_source;
    }
    std::snprintf(m_status, sizeof m_status, "testplug: Load gave %d", result);
    return result;
  }
  // The description as a string item first, so that a text reader finds it
  // at the front; then the state: the source, the level, the flags and the
  // state tag.
  int Save(CBuffer* description) override {
    // Returns before any item is written, so this buffer carries neither a source nor the state
    // tag.
    if (m_fillDescription) {
      std::memset(description->GetData(), 'd', description->GetSize());
      return 0;
    }
    const std::string text = Description();
    // LoadState depends on this order and takes the items back from the last to the first. The
    // chain stops at the first failed write, so items written before it stay in the buffer when -1
    // is returned.
    if (description->SaveString(text.c_str()) != 0 || description->SaveString(m_source.c_str()) != 0 ||
        description->SaveUINT(static_cast<unsigned int>(m_level)) != 0 ||
        description->SaveDWORD(static_cast<unsigned long>(m_flags)) != 0 ||
        description->SaveChunk(testplug::kStateTag) != 0)
      return -1;
    return 0;
  }
  // Has one term for each item Save writes, so the two must change together. The size follows the
  // current source and level count; ask again after either changes.
  int GetSaveSize() override {
    return CBuffer::SizeOfString(Description().c_str()) + CBuffer::SizeOfString(m_source.c_str()) +
           CBuffer::SizeOfUINT() + CBuffer::SizeOfDWORD() + CBuffer::SizeOfChunk();
  }
  int PlugQueryInterface(int id, void** result) override {
    if (id != 1) return -1;
    *result = static_cast<IPlugGui*>(&g_gui);
    return 0;
  }
  int Check(int, int) override { return 0; }
  int LoadRect(void* pixels, int x, int y) override {
    // Comes before the configured error, so calls that are going to fail are held at the latch
    // too.
    WaitAtLatch();
    if (m_rectResult != 0) return m_rectResult;
    // The tile's column and row decide who is slow: the tile at (256, 512) has 1 + 2 = 3 and gets
    // the extra time, the one at (256, 0) has 1 and does not.
    BusyMicroseconds(m_work + ((x / testplug::kTileSide + y / testplug::kTileSide) % 3 == 0 ? m_slow : 0));
    // A loaded picture wins over the smooth pattern. Height tiles (kind 4) skip both, because
    // those fill three bytes a pixel and a height pixel is a four-byte float.
    if (!m_png.empty() && m_kind != 4)
      FillPngTile(static_cast<unsigned char*>(pixels), x, y);
    else if (m_smooth && m_kind != 4)
      testplug::FillSmoothTile(static_cast<unsigned char*>(pixels), x, y, m_level);
    else
      testplug::FillTile(static_cast<unsigned char*>(pixels), m_kind, x, y, m_level, m_source.c_str());
    return 0;
  }
  int Prefetch(int, int) override { return 0; }
  int SetPrefetchSize(int, int) override { return 0; }
  int InstanceSetParam(int id, void* value) override {
    // Both values go into library-wide variables, so the instance set last wins. Other ids are
    // accepted and ignored.
    if (id == kPlugParamProxyResolver) g_proxy = value;
    if (id == kPlugParamThreaded) g_threaded = reinterpret_cast<intptr_t>(value);
    return 0;
  }
  int InstanceGetParam(int id, void** value) override {
    if (id != kPlugParamTileFlags) return -1;
    // Any value from 0 up overrides the default, so tileflags=0 is a real setting. The number
    // itself is returned in the pointer, not the address of one.
    const int flags = m_tileFlags >= 0 ? m_tileFlags : (m_level == 0 ? 1 : 0xF01);
    *value = reinterpret_cast<void*>(static_cast<intptr_t>(flags));
    return 0;
  }
  int InstanceCommand(int command, void*, void** out) override;
  int Reserved1() override { return 0; }
  int Reserved2() override { return 0; }
  int Reserved3() override { return 0; }
  int Reserved4() override { return 0; }
  int LoadRectExt(void*, double, double, double, double) override { return -1; }
  double GetGeoWidth() override { return m_coords.x2 - m_coords.x1; }
  // y1 is the upper edge: y1=50 and y2=40 give a height of 10.
  double GetGeoHeight() override { return m_coords.y1 - m_coords.y2; }
  void* GetLayerManager() override { return nullptr; }
  int Convert(char*, void*) override { return -1; }

 private:
  void Parse();
  std::string Description() const {
    char tail[32];
    // The number is the level count, not the selected level, which is saved separately. The text
    // needs at most 16 characters, 11 for the number and the closing zero, so 32 bytes suffice.
    std::snprintf(tail, sizeof tail, "]testplug level %d", m_levels);
    return kDescribed + m_source + tail;
  }
  // The items after the state tag; 0, or -1 when one is missing.
  int LoadState(CBuffer* source) {
    unsigned long flags = 0;
    unsigned int level = 0;
    char* text = nullptr;
    char* description = nullptr;
    // Reads into locals first, so a missing item leaves the instance unchanged. The description
    // comes last and is read but not used.
    if (source->LoadDWORD(&flags) != 0 || source->LoadUINT(&level) != 0 || source->LoadString(&text) != 0 ||
        source->LoadString(&description) != 0)
      return -1;
    m_flags = static_cast<int>(flags);
    m_level = static_cast<int>(level);
    m_source = text;
    return 0;
  }
  void Set(const std::string& key, const std::string& value);
  // Reads the PNG file at path as RGB; on failure the status says why and
  // no picture is served.
  void ReadPng(const std::string& path);
  // The colour tile at (x, y) of the selected level from the PNG: level-0
  // pixel (x, y) is the file's pixel (x, y), nearest pixel at coarser
  // levels, black outside the file.
  void FillPngTile(unsigned char* out, int x, int y) const {
    for (int row = 0; row < testplug::kTileSide; ++row)
      for (int col = 0; col < testplug::kTileSide; ++col) {
        // Each level halves the resolution: at level 2, tile pixel 100 shows file pixel 400. The
        // value is widened before the shift.
        const long px = static_cast<long>(x + col) << m_level, py = static_cast<long>(y + row) << m_level;
        unsigned char* o = out + (row * testplug::kTileSide + col) * 3;
        if (px >= m_pngWidth || py >= m_pngHeight) {
          o[0] = o[1] = o[2] = 0;
          continue;
        }
        // Tiles hold blue, green, red (the byte order of PutPixel).
        const unsigned char* p =
            &m_png[(static_cast<size_t>(py) * static_cast<size_t>(m_pngWidth) + static_cast<size_t>(px)) * 3];
        o[0] = p[2], o[1] = p[1], o[2] = p[0];
      }
  }

  int m_kind;
  int m_flags = 0;
  std::string m_argument;
  std::string m_source;
  char m_filters[32] = "Test (*.tst)|*.tst";
  char m_status[64] = "testplug: ok";
  int m_version = 18;
  bool m_smooth = false;
  int m_tileFlags = -1;  // the content flags of every tile; -1: 1 at level 0, else 0xF01
  int m_geo = 0;
  int m_width = 1024;
  int m_height = 1024;
  int m_levels = 3;
  int m_level = 0;
  int m_loadResult = 0;
  int m_rectResult = 0;
  int m_work = 0;
  int m_slow = 0;
  bool m_fillDescription = false;
  std::vector<unsigned char> m_png;  // RGB rows of the picture served, or empty
  int m_pngWidth = 0;
  int m_pngHeight = 0;
  tPlugGeoCoords m_coords = {0, 0, 0, 0, 1, 1};
};

int TestPlug::InstanceCommand(int command, void*, void** out) {
  switch (command) {
    case testplug::kCloseLatch: SetLatch(true); return 0;
    case testplug::kOpenLatch: SetLatch(false); return 0;
    case testplug::kWaiting: *out = reinterpret_cast<void*>(static_cast<intptr_t>(g_waiting.load())); return 0;
    case testplug::kInstances: *out = reinterpret_cast<void*>(static_cast<intptr_t>(g_instances.load())); return 0;
    case testplug::kLoads: *out = reinterpret_cast<void*>(static_cast<intptr_t>(g_loads.load())); return 0;
    case testplug::kGuiCalls: *out = reinterpret_cast<void*>(static_cast<intptr_t>(g_guiCalls.load())); return 0;
    case testplug::kProxy: *out = g_proxy.load(); return 0;
    case testplug::kThreaded: *out = reinterpret_cast<void*>(g_threaded.load()); return 0;
    case testplug::kLastSource: {
      // Static, so the returned pointer outlives the call and the instance; the next kLastSource
      // command overwrites it, so read the text before then.
      static std::string copy;
      std::lock_guard<std::mutex> hold(g_sourceLock);
      copy = g_lastSource;
      *out = copy.data();
      return 0;
    }
    default: return -1;
  }
}

// Cuts the argument at each semicolon and each pair at its first equals sign, so a value may
// contain '=' but not ';'. For "v=18;geo=1" the pairs start at 0 and 5, and the start then moves
// to 11, past the size of 10, which ends the loop. Pairs without '=' are skipped, and a repeated
// key takes its last value.
void TestPlug::Parse() {
  size_t start = 0;
  while (start <= m_argument.size()) {
    const size_t end = std::min(m_argument.find(';', start), m_argument.size());
    const std::string pair = m_argument.substr(start, end - start);
    const size_t eq = pair.find('=');
    if (eq != std::string::npos) Set(pair.substr(0, eq), pair.substr(eq + 1));
    start = end + 1;
  }
}

void TestPlug::Set(const std::string& key, const std::string& value) {
  // Both conversions run for every value, text ones included; text that is not a number gives 0.
  // Unknown keys are ignored.
  const int n = std::atoi(value.c_str());
  const double d = std::atof(value.c_str());
  if (key == "v") m_version = n;
  else if (key == "geo") m_geo = n;
  else if (key == "w") m_width = n;
  else if (key == "h") m_height = n;
  else if (key == "levels") m_levels = n;
  else if (key == "load") m_loadResult = n;
  else if (key == "rect") m_rectResult = n;
  else if (key == "tileflags") m_tileFlags = n;
  else if (key == "smooth") m_smooth = n != 0;
  else if (key == "work") m_work = n;
  else if (key == "slow") m_slow = n;
  else if (key == "desc") m_fillDescription = value == "fill";
  else if (key == "png") ReadPng(value);
  else if (key == "x1") m_coords.x1 = d;
  else if (key == "y1") m_coords.y1 = d;
  else if (key == "x2") m_coords.x2 = d;
  else if (key == "y2") m_coords.y2 = d;
  else if (key == "pw") m_coords.pixelWidth = d;
  else if (key == "ph") m_coords.pixelHeight = d;
}

void TestPlug::ReadPng(const std::string& path) {
  // Cleared first, so after a failed read LoadRect falls back to a generated pattern instead of
  // showing the previous picture.
  m_png.clear();
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    std::snprintf(m_status, sizeof m_status, "testplug: cannot read the PNG");
    return;
  }
  // Must be set before PNG_IMAGE_SIZE, which computes the byte count from the format.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows, which the index in FillPngTile relies on.
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    std::snprintf(m_status, sizeof m_status, "testplug: cannot decode the PNG");
    return;
  }
  // Pixels and dimensions change together and only after a full decode, so the bounds test in
  // FillPngTile matches the buffer.
  m_png = std::move(rgb);
  m_pngWidth = static_cast<int>(image.width);
  m_pngHeight = static_cast<int>(image.height);
}

}  // namespace

// C linkage and default visibility keep the plain name available for lookup in the loaded library.
extern "C" __attribute__((visibility("default"))) IRasterPlug* PlugCreate(int kind) {
#ifdef TESTPLUG_NULL_CREATE
  (void)kind;
  return nullptr;
#else
  return new TestPlug(kind);
#endif
}

#ifndef TESTPLUG_NO_DELETE
extern "C" __attribute__((visibility("default"))) void PlugDelete(IRasterPlug* plug) {
  // The cast names the full type, so ~TestPlug runs and lowers g_instances whatever destructor the
  // interface has. The pointer must come from this library's PlugCreate.
  delete static_cast<TestPlug*>(plug);
}
#endif
