/*
 * Sets up an offscreen GL context in a fixed order: pixel format, context, drawable, buffer
 * rectangle and clip region, then making it current, because the gl calls at the end act on the
 * current context. Only a complete set-up stores m_context, which is what Ready() reports.
 */
#include "tests/support/gl/OffscreenContext.h"

namespace {

const GLint kAttributes[] = {AGL_RGBA, AGL_DOUBLEBUFFER, AGL_DEPTH_SIZE, 24, AGL_NONE};

} // namespace

OffscreenContext::OffscreenContext(int width, int height) : m_window(width, height) {
  m_format = aglChoosePixelFormat(nullptr, 0, kAttributes);
  AGLContext context = m_format ? aglCreateContext(m_format, nullptr) : nullptr;
  GLint rect[4];
  m_window.BufferRect(rect);
  if (!context || !aglSetDrawable(context, m_window.Port()) || !aglEnable(context, AGL_BUFFER_RECT) ||
      !aglEnable(context, AGL_CLIP_REGION) || !aglSetInteger(context, AGL_BUFFER_RECT, rect) ||
      !aglSetCurrentContext(context)) {
    // The error is fetched before the context goes, since a further call may replace it. m_context
    // stays null here, so the destructor frees only the format.
    m_error = reinterpret_cast<const char*>(aglErrorString(aglGetError()));
    if (context) {
      aglDestroyContext(context);
    }
    return;
  }
  m_context = context;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glViewport(0, 0, width, height);
}

OffscreenContext::~OffscreenContext() {
  if (m_context) {
    aglDestroyContext(m_context);
  }
  if (m_format) {
    aglDestroyPixelFormat(m_format);
  }
}

void OffscreenContext::Clear(Rgba c) {
  glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
