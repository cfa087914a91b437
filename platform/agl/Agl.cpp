// The OpenGL context layer over EGL on Mesa's surfaceless platform.
#include "platform/agl/Agl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

struct AglPixelFormatRecord {
  EGLConfig config = nullptr;
};

struct AglContextRecord {
  EGLConfig config = nullptr;
  EGLContext egl = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  CGrafPtr port = nullptr;
  int surfaceWidth = 0;
  int surfaceHeight = 0;
  bool bufferRectEnabled = false;
  bool clipRegionEnabled = false;
  bool bufferRectSet = false;
  GLint bufferRect[4] = {0, 0, 0, 0};
  RgnHandle clipRegion = nullptr; // kept; nothing is clipped offscreen
  bool alignmentSet = false;
};

namespace {

thread_local GLenum tLastError = AGL_NO_ERROR;
thread_local AGLContext tCurrent = nullptr;

std::atomic<bool> gFailPixelFormat{false};
std::atomic<bool> gFailDrawable{false};

// The one EGL display, opened by the first pixel format or context and kept
// for the life of the process: ending it unloads Mesa's driver, whose own
// allocations then show as leaks from an unknown module.
std::once_flag gDisplayOnce;
EGLDisplay gDisplay = EGL_NO_DISPLAY;

GLboolean Fail(GLenum code) {
  tLastError = code;
  return GL_FALSE;
}

EGLDisplay OpenDisplay() {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    return EGL_NO_DISPLAY;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    return EGL_NO_DISPLAY;
  }
  return display;
}

EGLDisplay Display() {
  std::call_once(gDisplayOnce, [] { gDisplay = OpenDisplay(); });
  return gDisplay;
}

struct Attributes {
  bool rgba = false;
  int depth = 0;
  bool valid = true;
};

Attributes ReadAttributes(const GLint* list) {
  Attributes a;
  for (; *list != AGL_NONE; ++list) {
    if (*list == AGL_RGBA || *list == AGL_DOUBLEBUFFER) {
      a.rgba = a.rgba || *list == AGL_RGBA;
    } else if (*list == AGL_DEPTH_SIZE && list[1] >= 0 && list[1] <= 32) {
      a.depth = *++list;
    } else {
      a.valid = false;
      break;
    }
  }
  return a;
}

bool HasChannels(EGLDisplay display, EGLConfig config) {
  static const EGLint kChannels[] = {EGL_RED_SIZE, EGL_GREEN_SIZE, EGL_BLUE_SIZE, EGL_ALPHA_SIZE};
  for (EGLint channel : kChannels) {
    EGLint bits = 0;
    if (!eglGetConfigAttrib(display, config, channel, &bits) || bits != 8) {
      return false;
    }
  }
  return true;
}

// The first configuration with 8 bits per channel, a pbuffer and desktop GL.
EGLConfig PickConfig(EGLDisplay display, int depth) {
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                           EGL_DEPTH_SIZE, depth, EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count <= 0) {
    return nullptr;
  }
  std::vector<EGLConfig> configs(static_cast<size_t>(count));
  eglChooseConfig(display, wanted, configs.data(), count, &count);
  for (EGLint i = 0; i < count; ++i) {
    if (HasChannels(display, configs[i])) {
      return configs[i];
    }
  }
  return nullptr;
}

// The drawable's size: the buffer rectangle's when one is enabled and set,
// else the port's bounds; never below one pixel.
void WantedSize(const AglContextRecord& c, int* width, int* height) {
  if (c.bufferRectEnabled && c.bufferRectSet) {
    *width = c.bufferRect[2];
    *height = c.bufferRect[3];
  } else {
    *width = c.port->portBounds.right - c.port->portBounds.left;
    *height = c.port->portBounds.bottom - c.port->portBounds.top;
  }
  *width = std::max(*width, 1);
  *height = std::max(*height, 1);
}

bool BindCurrent(EGLSurface surface, EGLContext context) {
  eglBindAPI(EGL_OPENGL_API);
  return eglMakeCurrent(Display(), surface, surface, context) == EGL_TRUE;
}

// Puts a pbuffer of the given size under the context; a context current on
// this thread moves onto it at once. The context itself is untouched.
GLboolean ReplaceSurface(AglContextRecord& c, int width, int height) {
  const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(Display(), c.config, size);
  if (surface == EGL_NO_SURFACE) {
    return Fail(AGL_SURFACE_FAILED);
  }
  if (tCurrent == &c && !BindCurrent(surface, c.egl)) {
    eglDestroySurface(Display(), surface);
    return Fail(AGL_CURRENT_FAILED);
  }
  if (c.surface != EGL_NO_SURFACE) {
    eglDestroySurface(Display(), c.surface);
  }
  c.surface = surface;
  c.surfaceWidth = width;
  c.surfaceHeight = height;
  return GL_TRUE;
}

GLboolean Refit(AglContextRecord& c) {
  if (!c.port) {
    return GL_TRUE;
  }
  int width = 0;
  int height = 0;
  WantedSize(c, &width, &height);
  if (c.surface != EGL_NO_SURFACE && width == c.surfaceWidth && height == c.surfaceHeight) {
    return GL_TRUE;
  }
  return ReplaceSurface(c, width, height);
}

void DropSurface(AglContextRecord& c) {
  if (tCurrent == &c) {
    BindCurrent(EGL_NO_SURFACE, c.egl);
  }
  if (c.surface != EGL_NO_SURFACE) {
    eglDestroySurface(Display(), c.surface);
  }
  c.surface = EGL_NO_SURFACE;
  c.surfaceWidth = 0;
  c.surfaceHeight = 0;
  c.port = nullptr;
}

// Reads the colour buffer (bottom row first in OpenGL) into the port's frame
// with the top row first. The rows are read into the frame's own buffer and
// turned over there: the host and the tests swap every frame they draw, and
// a buffer of the frame's size made afresh each time (zeroed, then copied)
// cost as much as the read.
void CopyFrame(const AglContextRecord& c, PortFrame& frame) {
  const int width = c.surfaceWidth;
  const int height = c.surfaceHeight;
  const size_t row = static_cast<size_t>(width) * 4;
  frame.rgba.resize(row * static_cast<size_t>(height));
  GLint packAlignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  // Each pair of rows changes places through a row of scratch, by whole-row
  // copies: a swap byte by byte cost a twentieth of the host's processor
  // time in the sanitizer builds, which check every byte it touches.
  uint8_t* const rows = frame.rgba.data();
  std::vector<uint8_t> scratch(row);
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* const top = rows + row * static_cast<size_t>(y);
    uint8_t* const bottom = rows + row * static_cast<size_t>(height - 1 - y);
    std::memcpy(scratch.data(), top, row);
    std::memcpy(top, bottom, row);
    std::memcpy(bottom, scratch.data(), row);
  }
  frame.width = width;
  frame.height = height;
  ++frame.frameCount;
}

} // namespace

AGLPixelFormat aglChoosePixelFormat(const void* devices, GLint deviceCount, const GLint* attributes) {
  if (gFailPixelFormat.exchange(false)) {
    Fail(AGL_NO_CONFIG);
    return nullptr;
  }
  if (devices || deviceCount != 0) {
    Fail(AGL_BAD_VALUE);
    return nullptr;
  }
  const Attributes wanted = attributes ? ReadAttributes(attributes) : Attributes{false, 0, false};
  if (!wanted.valid) {
    Fail(AGL_BAD_ATTRIBUTE);
    return nullptr;
  }
  if (!wanted.rgba) { // only RGBA formats exist here
    Fail(AGL_NO_CONFIG);
    return nullptr;
  }
  EGLDisplay display = Display();
  if (display == EGL_NO_DISPLAY) {
    Fail(AGL_NO_DISPLAY);
    return nullptr;
  }
  EGLConfig config = PickConfig(display, wanted.depth);
  if (!config) {
    Fail(AGL_NO_CONFIG);
    return nullptr;
  }
  return new AglPixelFormatRecord{config};
}

void aglDestroyPixelFormat(AGLPixelFormat format) {
  if (!format) {
    Fail(AGL_BAD_PIXEL_FORMAT);
    return;
  }
  delete format;
}

AGLContext aglCreateContext(AGLPixelFormat format, AGLContext share) {
  if (!format) {
    Fail(AGL_BAD_PIXEL_FORMAT);
    return nullptr;
  }
  if (share) { // contexts here share nothing
    Fail(AGL_BAD_CONTEXT);
    return nullptr;
  }
  EGLDisplay display = Display();
  eglBindAPI(EGL_OPENGL_API);
  const EGLint profile[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                            EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  EGLContext egl = eglCreateContext(display, format->config, EGL_NO_CONTEXT, profile);
  if (egl == EGL_NO_CONTEXT) {
    Fail(AGL_CONTEXT_FAILED);
    return nullptr;
  }
  AGLContext context = new AglContextRecord;
  context->config = format->config;
  context->egl = egl;
  return context;
}

GLboolean aglDestroyContext(AGLContext context) {
  if (!context) {
    return Fail(AGL_BAD_CONTEXT);
  }
  if (tCurrent == context) {
    BindCurrent(EGL_NO_SURFACE, EGL_NO_CONTEXT);
    tCurrent = nullptr;
  }
  DropSurface(*context);
  eglDestroyContext(Display(), context->egl);
  delete context;
  return GL_TRUE;
}

GLboolean aglSetDrawable(AGLContext context, AGLDrawable port) {
  if (!context) {
    return Fail(AGL_BAD_CONTEXT);
  }
  if (!port) {
    DropSurface(*context);
    return GL_TRUE;
  }
  if (gFailDrawable.exchange(false)) {
    return Fail(AGL_SURFACE_FAILED);
  }
  // A new pbuffer is made before the old one goes, so a failure leaves the
  // context as it was.
  CGrafPtr previous = context->port;
  context->port = port;
  int width = 0;
  int height = 0;
  WantedSize(*context, &width, &height);
  if (previous == port && context->surface != EGL_NO_SURFACE && width == context->surfaceWidth &&
      height == context->surfaceHeight) {
    return GL_TRUE;
  }
  if (!ReplaceSurface(*context, width, height)) {
    context->port = previous;
    return GL_FALSE;
  }
  return GL_TRUE;
}

AGLDrawable aglGetDrawable(AGLContext context) {
  if (!context) {
    Fail(AGL_BAD_CONTEXT);
    return nullptr;
  }
  return context->port;
}

GLboolean aglEnable(AGLContext context, GLenum option) {
  if (!context) {
    return Fail(AGL_BAD_CONTEXT);
  }
  if (option == AGL_BUFFER_RECT) {
    context->bufferRectEnabled = true;
    return Refit(*context);
  }
  if (option == AGL_CLIP_REGION) {
    context->clipRegionEnabled = true;
    return GL_TRUE;
  }
  return Fail(AGL_BAD_OPTION);
}

GLboolean aglSetInteger(AGLContext context, GLenum option, const GLint* parameters) {
  if (!context) {
    return Fail(AGL_BAD_CONTEXT);
  }
  if (option == AGL_CLIP_REGION) {
    // The parameter is the region handle itself; a null handle clips nothing.
    context->clipRegion = reinterpret_cast<RgnHandle>(const_cast<GLint*>(parameters));
    return GL_TRUE;
  }
  if (option != AGL_BUFFER_RECT) {
    return Fail(AGL_BAD_OPTION);
  }
  if (!parameters || parameters[2] <= 0 || parameters[3] <= 0) {
    return Fail(AGL_BAD_VALUE);
  }
  std::copy_n(parameters, 4, context->bufferRect);
  context->bufferRectSet = true;
  return context->bufferRectEnabled ? Refit(*context) : GL_TRUE;
}

GLboolean aglSetCurrentContext(AGLContext context) {
  if (!context) {
    if (tCurrent) {
      BindCurrent(EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    tCurrent = nullptr;
    return GL_TRUE;
  }
  if (!BindCurrent(context->surface, context->egl)) {
    return Fail(AGL_CURRENT_FAILED);
  }
  tCurrent = context;
  if (!context->alignmentSet) {
    // Rows of any width are read and uploaded tightly packed.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    context->alignmentSet = true;
  }
  return GL_TRUE;
}

AGLContext aglGetCurrentContext() {
  return tCurrent;
}

GLboolean aglUpdateContext(AGLContext context) {
  if (!context) {
    return Fail(AGL_BAD_CONTEXT);
  }
  return Refit(*context);
}

void aglSwapBuffers(AGLContext context) {
  if (!context) {
    Fail(AGL_BAD_CONTEXT);
    return;
  }
  if (!context->port || context->surface == EGL_NO_SURFACE) {
    Fail(AGL_BAD_DRAWABLE);
    return;
  }
  AGLContext previous = tCurrent;
  if (previous != context && !aglSetCurrentContext(context)) {
    return;
  }
  CopyFrame(*context, context->port->frame);
  if (previous != context) {
    aglSetCurrentContext(previous);
  }
}

GLenum aglGetError() {
  const GLenum code = tLastError;
  tLastError = AGL_NO_ERROR;
  return code;
}

const GLubyte* aglErrorString(GLenum code) {
  struct Text {
    GLenum code;
    const char* text;
  };
  static const Text kTexts[] = {
      {AGL_NO_ERROR, "no error"},
      {AGL_BAD_ATTRIBUTE, "invalid pixel format attribute"},
      {AGL_BAD_PIXEL_FORMAT, "invalid pixel format"},
      {AGL_BAD_CONTEXT, "invalid context"},
      {AGL_BAD_DRAWABLE, "invalid drawable"},
      {AGL_BAD_OPTION, "invalid context option"},
      {AGL_BAD_VALUE, "invalid parameter value"},
      {AGL_NO_DISPLAY, "the offscreen display could not be opened"},
      {AGL_NO_CONFIG, "no pixel format matches the attributes"},
      {AGL_CONTEXT_FAILED, "the context could not be created"},
      {AGL_SURFACE_FAILED, "the drawable could not be attached"},
      {AGL_CURRENT_FAILED, "the context could not be made current"},
  };
  for (const Text& t : kTexts) {
    if (t.code == code) {
      return reinterpret_cast<const GLubyte*>(t.text);
    }
  }
  return reinterpret_cast<const GLubyte*>("unknown error");
}

void AglFailNextForTest(AglFailure which) {
  (which == AglFailure::kPixelFormat ? gFailPixelFormat : gFailDrawable).store(true);
}
