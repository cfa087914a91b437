// Fuzz target of the tagged stack of CBuffer: the bytes are a saved state
// (all of them in use) and are loaded back three ways: as a plug-in item
// (LoadPlug, which may load the registered test plug-in from its folder and
// hand the rest to the instance's Load, and loads nothing else), by the test
// plug-in's own Load, and item by item with the kinds chosen by the bytes
// themselves. Loading never reads
// outside the buffer (the memory is exactly the input's size), never moves
// the position up, and every string handed out ends inside the buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/objects/rasterpool/Buffer.h"
#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "engine/objects/rasterpool/PlugShell.h"

namespace {

void Fail(const char* why) {
  std::fprintf(stderr, "cbuffer: %s\n", why);
  std::abort();
}

void CheckString(const CBuffer& buffer, const char* text) {
  const char* begin = buffer.GetData();
  if (text < begin || text >= begin + buffer.GetSize()) Fail("string outside the buffer");
  if (!std::memchr(text, 0, static_cast<size_t>(begin + buffer.GetSize() - text))) Fail("string without a zero");
}

void LoadItems(CBuffer& buffer, const uint8_t* data, size_t size) {
  for (size_t step = 0; buffer.GetPosition() > 0 && step < 4096; ++step) {
    const long before = buffer.GetPosition();
    int r = 0;
    switch (data[step % size] % 7) {
      case 0: { unsigned long v; r = buffer.LoadDWORD(&v); break; }
      case 1: { unsigned int v; r = buffer.LoadUINT(&v); break; }
      case 2: { unsigned char v; r = buffer.LoadBYTE(&v); break; }
      case 3: { double v; r = buffer.Loaddouble(&v); break; }
      case 4: {
        char* text = nullptr;
        r = buffer.LoadString(&text);
        if (r == 0) CheckString(buffer, text);
        else if (text) Fail("failed LoadString handed out a string");
        break;
      }
      case 5: r = buffer.LoadChunk(data[step % size]); break;
      default: {
        CPlugShell* shell = nullptr;
        r = buffer.LoadPlug(&shell);
        delete shell;
        break;
      }
    }
    if (buffer.GetPosition() > before || buffer.GetPosition() < 0) Fail("position moved up");
    if (r != 0 && r != -1 && r != -2) Fail("unexpected result");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Only the test plug-in is registered, for colour sources: a saved state
  // naming any other library, or this one as a height source, is refused.
  static const int init = [] {
    const int bits = PMCheckInit(3, ORV_TEST_RASTERPLUG_DIR) | PMCheckInit(4, ORV_TEST_RASTERPLUG_DIR);
    GetPlugFiltersManager(3)->AddEntry("testplug.so", "Test (*.tst)", "*.tst");
    return bits;
  }();
  (void)init;
  if (size == 0) return 0;
  std::vector<char> memory(data, data + size);
  CBuffer buffer(memory.data(), memory.size());

  if (buffer.Use(size) != 0) Fail("Use refused the whole capacity");
  CPlugShell* rebuilt = nullptr;
  buffer.LoadPlug(&rebuilt);
  if (rebuilt != nullptr && !IsRegisteredPlug(rebuilt->GetName(), rebuilt->GetType()))
    Fail("a plug-in that is not registered was loaded");
  delete rebuilt;

  static CPlugShell* plug = [] {
    auto* shell = new CPlugShell;
    if (shell->SetName("testplug.so", 3, ORV_TEST_RASTERPLUG_DIR) != 0) Fail("no test plug-in");
    return shell;
  }();
  std::memcpy(memory.data(), data, size);
  buffer.Reset();
  buffer.Use(size);
  plug->Load(&buffer);

  std::memcpy(memory.data(), data, size);
  buffer.Reset();
  buffer.Use(size);
  LoadItems(buffer, data, size);
  return 0;
}
