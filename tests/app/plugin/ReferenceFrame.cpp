// plugin_reference_frame PROJECT OUT WIDTH HEIGHT: opens the project in the
// application core on an offscreen window of the size, as the plug-in's
// instance does, runs idle calls until the page would hear quality 100 and
// two more, and writes the last frame to OUT: the width and height as two
// 32-bit little-endian numbers, then the pixels, top row first, RGBA.
// The shell's picture test compares the plug-in's frame with it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/Poll.h"
#include "wximpl/resource/Resource.h"

namespace {

constexpr int kIdleBound = 2000;
constexpr int kSettleIdles = 2;

void PutWord(std::ofstream& out, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 24)};
  out.write(bytes, 4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "plugin_reference_frame: usage: PROJECT OUT WIDTH HEIGHT\n");
    return 2;
  }
  const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
    std::fprintf(stderr, "plugin_reference_frame: bad size\n");
    return 2;
  }
  // The resource index, as the plug-in reads it at start-up (the head-up
  // display's control comes from it).
  InitResource();
  OffscreenWindow window(width, height);
  orvtest::QualitySink sink;
  _Module.SetSite(&sink);
  int rc = 0;
  {
    COrvandelXApp app;
    if (app.InitInstance(window.Info(), nullptr) != 1 || OVGetMain()->OnFileOpen(CString(argv[1])) != 1) {
      std::fprintf(stderr, "plugin_reference_frame: the project did not open\n");
      rc = 1;
    }
    int idles = 0;
    while (rc == 0 && sink.last != 100 && idles < kIdleBound) {
      app.OnIdle();
      ++idles;
    }
    if (rc == 0 && sink.last != 100) {
      std::fprintf(stderr, "plugin_reference_frame: no quality 100 after %d idle calls\n", idles);
      rc = 1;
    }
    for (int i = 0; rc == 0 && i < kSettleIdles; ++i) app.OnIdle();
    if (rc == 0) orvtest::RunFor([&] { app.OnIdle(); });
    if (rc == 0) {
      const PortFrame& frame = window.Port()->frame;
      std::ofstream out(argv[2], std::ios::binary);
      PutWord(out, static_cast<uint32_t>(frame.width));
      PutWord(out, static_cast<uint32_t>(frame.height));
      out.write(reinterpret_cast<const char*>(frame.rgba.data()), static_cast<std::streamsize>(frame.rgba.size()));
      if (!out) {
        std::fprintf(stderr, "plugin_reference_frame: cannot write %s\n", argv[2]);
        rc = 1;
      }
    }
    app.ExitInstance();
  }
  _Module.SetSite(nullptr);
  return rc;
}
