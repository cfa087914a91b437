// An offscreen OpenGL context for the drawing benchmarks, made as the OpenGL
// world makes its own (RGBA, double buffer, 24-bit depth) on a port of the
// given size and made current. A benchmark cannot run without one, so a
// failure prints the layer's error under the benchmark's name and exits.
// Threads: the benchmark's thread only.
#pragma once

#include "platform/agl/Agl.h"

namespace orvbench {

struct BenchGlContext {
  BenchGlContext(const char* bench, int width, int height);

  GrafPort port;
  AGLPixelFormat format = nullptr;
  AGLContext context = nullptr;
};

}  // namespace orvbench
