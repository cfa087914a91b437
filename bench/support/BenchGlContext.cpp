/*
 * Makes an offscreen OpenGL context current on a port of the requested size, or ends the process
 * with the layer's error.
 */
#include "bench/support/BenchGlContext.h"

#include <cstdio>
#include <cstdlib>

namespace orvbench {

BenchGlContext::BenchGlContext(const char* bench, int width, int height) {
  static const GLint attributes[] = {AGL_RGBA, AGL_DOUBLEBUFFER, AGL_DEPTH_SIZE, 24, AGL_NONE};
  // Height comes before width here, and both must fit in a short.
  port.portBounds = QDRect{0, 0, static_cast<short>(height), static_cast<short>(width)};
  format = aglChoosePixelFormat(nullptr, 0, attributes);
  context = format ? aglCreateContext(format, nullptr) : nullptr;
  // A missing format leaves the context null, so that failure ends here too.
  if (!context || !aglSetDrawable(context, &port) || !aglSetCurrentContext(context)) {
    std::fprintf(stderr, "%s: no OpenGL context: %s\n", bench,
                 reinterpret_cast<const char*>(aglErrorString(aglGetError())));
    std::exit(1);
  }
}

}  // namespace orvbench
