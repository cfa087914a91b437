// The OpenGL context layer offscreen: formats, contexts on a window's port,
// swaps into the port's frame store, resizes that keep the context, and the
// errors with their test hooks.
#include "platform/agl/Agl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"

namespace {

// AGL_DEPTH_SIZE is followed by its value, the other attributes stand alone, and AGL_NONE ends the
// list. Leaving out AGL_RGBA makes the choice fail with AGL_NO_CONFIG.
const GLint kAttributes[] = {AGL_RGBA, AGL_DOUBLEBUFFER, AGL_DEPTH_SIZE, 24, AGL_NONE};

std::string Text(GLenum code) {
  return reinterpret_cast<const char*>(aglErrorString(code));
}

// A context attached to a window record and made current, as the OpenGL
// world sets it up; the frame is written as PNG when a test fails.
class AglContextTest : public ::testing::Test {
protected:
  // Each step needs the one before: the format makes the context, and the context gets its
  // drawable and rectangles before it becomes current. Both options are enabled because the
  // rectangle and the region are to override the port's own bounds.
  void SetUp() override {
    m_format = aglChoosePixelFormat(nullptr, 0, kAttributes);
    ASSERT_NE(m_format, nullptr) << Text(aglGetError());
    m_context = aglCreateContext(m_format, nullptr);
    ASSERT_NE(m_context, nullptr) << Text(aglGetError());
    ASSERT_TRUE(aglSetDrawable(m_context, m_window.Port()));
    ASSERT_TRUE(aglEnable(m_context, AGL_BUFFER_RECT));
    ASSERT_TRUE(aglEnable(m_context, AGL_CLIP_REGION));
    ApplyWindow();
    ASSERT_TRUE(aglSetCurrentContext(m_context));
  }

  // glGetError needs a current context, so a test that releases or detaches m_context must make it
  // current again before it ends. The frame is saved while the context still exists.
  void TearDown() override {
    if (m_context) {
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
      SwappedFrame(m_window.Port()).SaveIfTestFailed();
      EXPECT_TRUE(aglDestroyContext(m_context));
    }
    if (m_format) {
      aglDestroyPixelFormat(m_format);
    }
    // Reading an AGL error clears it, so a test that provokes one must read it or fail here.
    EXPECT_EQ(aglGetError(), AGL_NO_ERROR);
  }

  // The buffer rectangle and clip region from the window record, as each
  // frame sets them.
  void ApplyWindow() {
    // The ASSERTs return only from this function; the caller goes on, with the failure recorded.
    GLint rect[4];
    m_window.BufferRect(rect);
    ASSERT_TRUE(aglSetInteger(m_context, AGL_BUFFER_RECT, rect));
    // aglSetInteger takes every value as a GLint pointer, so the region is passed through a cast.
    ASSERT_TRUE(aglSetInteger(m_context, AGL_CLIP_REGION,
                              reinterpret_cast<const GLint*>(m_window.VisibleRegion())));
  }

  // The clear goes to whichever context is current, while the swap names m_context, so m_context
  // must be current here. Dividing a byte by 255 lets an 8-bit buffer give the same byte back.
  void ClearAndSwap(Rgba c) {
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    aglSwapBuffers(m_context);
  }

  // An odd width makes a row of 3-byte pixels 303 bytes, not a multiple of 4, which the alignment
  // test relies on.
  OffscreenWindow m_window{101, 47};
  AGLPixelFormat m_format = nullptr;
  AGLContext m_context = nullptr;
};

TEST_F(AglContextTest, ClearColourReadsBackExactlyFromTheSwappedFrame) {
  const Rgba colour{0x10, 0x80, 0xEF, 0xFF};
  ClearAndSwap(colour);
  SwappedFrame frame(m_window.Port());
  EXPECT_EQ(frame.FrameCount(), 1u);
  ASSERT_EQ(frame.Width(), 101);
  ASSERT_EQ(frame.Height(), 47);
  EXPECT_TRUE(frame.RectNear(0, 0, 101, 47, colour));
  ClearAndSwap(Rgba{0, 0, 0, 0xFF});
  // The frame object made before this swap sees the new count, so it reads the port's store
  // afresh.
  EXPECT_EQ(frame.FrameCount(), 2u);
}

TEST_F(AglContextTest, FrameRowsRunTopFirst) {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  // The scissor limits glClear too, so only this band turns blue.
  glScissor(0, 0, 101, 10); // OpenGL's bottom rows
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  aglSwapBuffers(m_context);
  SwappedFrame frame(m_window.Port());
  EXPECT_TRUE(frame.PixelNear(50, 0, Rgba{0, 0, 0, 0}));
  EXPECT_TRUE(frame.PixelNear(50, 46, Rgba{0, 0, 0xFF, 0xFF}));
  // OpenGL rows 0 to 9 become frame rows 46 to 37, as 46 - 9 = 37; row 36 is the first one outside
  // the band.
  EXPECT_TRUE(frame.PixelNear(50, 37, Rgba{0, 0, 0xFF, 0xFF}));
  EXPECT_TRUE(frame.PixelNear(50, 36, Rgba{0, 0, 0, 0}));
}

// Every row of the colour buffer lands on its mirror row of the frame, for
// an odd and an even height, and a later swap into the frame's buffer leaves
// nothing of the earlier frame: each row is cleared to its own colour, then
// the rows run the other way.
TEST_F(AglContextTest, EveryRowLandsOnItsMirrorRowSwapAfterSwap) {
  // With at most 90 rows, k runs from 0 to 89 forwards and from 255 down to 166 reversed. The
  // ranges never meet, so a row left over from the earlier frame has the wrong colour. The blue
  // part wraps at 256: k = 40 gives 280, stored as 24.
  const auto rowColour = [](int y, bool reversed) {
    const int k = reversed ? 255 - y : y;
    return Rgba{static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k), static_cast<uint8_t>(k * 7), 0xFF};
  };
  for (const int height : {47, 90}) {
    SCOPED_TRACE(height);
    // The rectangle and region must follow the new size before aglUpdateContext remakes the
    // drawable from them.
    m_window.Resize(101, height);
    ApplyWindow();
    ASSERT_TRUE(aglUpdateContext(m_context));
    for (const bool reversed : {false, true}) {
      glEnable(GL_SCISSOR_TEST);
      for (int y = 0; y < height; ++y) {
        const Rgba c = rowColour(y, reversed);
        // A scissor one row high makes each clear paint a single row.
        glScissor(0, y, 101, 1);
        glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      glDisable(GL_SCISSOR_TEST);
      aglSwapBuffers(m_context);
      SwappedFrame frame(m_window.Port());
      ASSERT_EQ(frame.Height(), height);
      // The right and bottom edges are exclusive: for height 47, OpenGL row 0 is checked as frame
      // rows 46 to 47, and row 46 as 0 to 1.
      for (int y = 0; y < height; ++y)
        ASSERT_TRUE(frame.RectNear(0, height - 1 - y, 101, height - y, rowColour(y, reversed)))
            << "OpenGL row " << y << (reversed ? ", reversed" : "");
    }
  }
}

// With OpenGL's default alignment of 4, a tightly sized buffer for 3-byte
// rows of an odd width is overrun by the padding of every row but the last.
TEST_F(AglContextTest, PackedRowsOfAnyWidthStayInsideATightBuffer) {
  GLint pack = 0;
  GLint unpack = 0;
  glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  // The test never sets the alignment, so 1 has to come from the context layer.
  EXPECT_EQ(pack, 1);
  EXPECT_EQ(unpack, 1);
  ClearAndSwap(Rgba{1, 2, 3, 0xFF});
  // 303 * 47 = 14241 bytes. At alignment 4 each row would take 304, and the last would start at
  // 13984 instead of 13938.
  const size_t tight = 101 * 3 * 47;
  std::vector<uint8_t> buffer(tight + 16, 0xAB);
  glReadPixels(0, 0, 101, 47, GL_RGB, GL_UNSIGNED_BYTE, buffer.data());
  // The last byte is the blue of the last pixel, so the data fills the buffer exactly, and the
  // marker after it is untouched.
  EXPECT_EQ(buffer[tight - 1], 3);
  EXPECT_EQ(buffer[tight], 0xAB);
}

TEST_F(AglContextTest, ResizeRemakesTheDrawableAndKeepsTextures) {
  GLuint texture = 0;
  const uint8_t texel[3] = {0x20, 0xC0, 0x60};
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter needs mipmaps, and without them a texture of one level is
  // incomplete and not applied.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
  ClearAndSwap(Rgba{0, 0, 0, 0xFF});

  m_window.Resize(64, 90);
  ApplyWindow();
  ASSERT_TRUE(aglUpdateContext(m_context));
  // Texture names belong to the context, so this shows that the resize kept the context and did
  // not make a new one.
  ASSERT_TRUE(glIsTexture(texture));
  // The viewport is context state and not tied to the drawable's size, so it is set for the new
  // one.
  glViewport(0, 0, 64, 90);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  // With the matrices at their identity defaults, -1 to 1 spans the whole viewport. The single
  // texture coordinate stays in force for all four corners.
  glBegin(GL_QUADS);
  glTexCoord2f(0.5f, 0.5f);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &texture);
  aglSwapBuffers(m_context);

  SwappedFrame frame(m_window.Port());
  ASSERT_EQ(frame.Width(), 64);
  ASSERT_EQ(frame.Height(), 90);
  EXPECT_TRUE(frame.RectNear(0, 0, 64, 90, Rgba{0x20, 0xC0, 0x60, 0xFF}));
}

TEST_F(AglContextTest, WithoutBufferRectangleTheUpdateFollowsThePortBounds) {
  // This context never enables AGL_BUFFER_RECT, so its size comes from the port.
  AGLContext second = aglCreateContext(m_format, nullptr);
  ASSERT_NE(second, nullptr);
  OffscreenWindow window(30, 20);
  ASSERT_TRUE(aglSetDrawable(second, window.Port()));
  window.Resize(40, 25);
  ASSERT_TRUE(aglUpdateContext(second));
  aglSwapBuffers(second);
  SwappedFrame frame(window.Port());
  EXPECT_EQ(frame.Width(), 40);
  EXPECT_EQ(frame.Height(), 25);
  EXPECT_EQ(aglGetCurrentContext(), m_context); // the swap left the current context alone
  EXPECT_TRUE(aglDestroyContext(second));
}

TEST_F(AglContextTest, DetachedContextStaysCurrentWithoutDrawable) {
  ASSERT_TRUE(aglSetDrawable(m_context, nullptr));
  EXPECT_EQ(aglGetDrawable(m_context), nullptr);
  EXPECT_EQ(aglGetCurrentContext(), m_context);
  // The swap returns nothing, so its refusal shows only in aglGetError.
  aglSwapBuffers(m_context);
  EXPECT_EQ(aglGetError(), AGL_BAD_DRAWABLE);
  ASSERT_TRUE(aglSetDrawable(m_context, m_window.Port()));
  ASSERT_TRUE(aglSetCurrentContext(m_context));
  ClearAndSwap(Rgba{9, 8, 7, 0xFF});
  EXPECT_TRUE(SwappedFrame(m_window.Port()).PixelNear(100, 46, Rgba{9, 8, 7, 0xFF}));
}

TEST_F(AglContextTest, FailedAttachmentKeepsThePreviousDrawable) {
  OffscreenWindow other(20, 20);
  // Only the next attachment fails; the hook does not touch later calls.
  AglFailNextForTest(AglFailure::kDrawable);
  EXPECT_FALSE(aglSetDrawable(m_context, other.Port()));
  // Kept in a variable because reading the error clears it, and both the code and its text are
  // checked.
  const GLenum code = aglGetError();
  EXPECT_EQ(code, AGL_SURFACE_FAILED);
  EXPECT_EQ(Text(code), "the drawable could not be attached");
  EXPECT_EQ(aglGetDrawable(m_context), m_window.Port());
  ClearAndSwap(Rgba{5, 6, 7, 0xFF});
  EXPECT_EQ(SwappedFrame(m_window.Port()).FrameCount(), 1u);
  EXPECT_EQ(SwappedFrame(other.Port()).FrameCount(), 0u);
}

TEST_F(AglContextTest, ContextMovesToAnotherThread) {
  // A context can be current in only one thread at a time, so this thread lets go before the other
  // takes it.
  ASSERT_TRUE(aglSetCurrentContext(nullptr));
  std::thread drawer([this] {
    ASSERT_TRUE(aglSetCurrentContext(m_context));
    ClearAndSwap(Rgba{0x40, 0x50, 0x60, 0xFF});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Released again so that the main thread can take the context back after the join.
    aglSetCurrentContext(nullptr);
  });
  drawer.join();
  EXPECT_EQ(aglGetCurrentContext(), nullptr);
  EXPECT_TRUE(SwappedFrame(m_window.Port()).PixelNear(3, 3, Rgba{0x40, 0x50, 0x60, 0xFF}));
  // TearDown calls glGetError in this thread and needs the context current.
  ASSERT_TRUE(aglSetCurrentContext(m_context));
}

TEST(AglPixelFormat, FailureHookMakesOnlyTheNextChoiceFail) {
  AglFailNextForTest(AglFailure::kPixelFormat);
  EXPECT_EQ(aglChoosePixelFormat(nullptr, 0, kAttributes), nullptr);
  const GLenum code = aglGetError();
  EXPECT_EQ(code, AGL_NO_CONFIG);
  EXPECT_EQ(Text(code), "no pixel format matches the attributes");
  EXPECT_EQ(aglGetError(), AGL_NO_ERROR); // read once, then cleared

  AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, kAttributes);
  ASSERT_NE(format, nullptr);
  aglDestroyPixelFormat(format);
}

// Calls that are refused, with the error each leaves.
TEST(AglErrors, RefusedCallsNameTheirFault) {
  const GLint unknownAttribute[] = {AGL_RGBA, 999, AGL_NONE};
  const GLint noRgba[] = {AGL_DOUBLEBUFFER, AGL_NONE};
  // The order is x, y, width, height; the zero width is what gets refused.
  const GLint badRect[] = {0, 0, 0, 10};
  int device = 0;
  struct Row {
    const char* what;
    // The calls return pointers or GLbooleans; each lambda reduces its result to true for
    // accepted.
    std::function<bool()> call;
    GLenum code;
  };
  const Row rows[] = {
      {"unknown attribute", [&] { return aglChoosePixelFormat(nullptr, 0, unknownAttribute) != nullptr; },
       AGL_BAD_ATTRIBUTE},
      {"null attributes", [&] { return aglChoosePixelFormat(nullptr, 0, nullptr) != nullptr; },
       AGL_BAD_ATTRIBUTE},
      {"colour index", [&] { return aglChoosePixelFormat(nullptr, 0, noRgba) != nullptr; }, AGL_NO_CONFIG},
      {"device list", [&] { return aglChoosePixelFormat(&device, 1, kAttributes) != nullptr; },
       AGL_BAD_VALUE},
      {"null format", [&] { return aglCreateContext(nullptr, nullptr) != nullptr; }, AGL_BAD_PIXEL_FORMAT},
      {"null context", [&] { return aglSetDrawable(nullptr, nullptr) != GL_FALSE; }, AGL_BAD_CONTEXT},
      {"update null", [&] { return aglUpdateContext(nullptr) != GL_FALSE; }, AGL_BAD_CONTEXT},
      {"enable null", [&] { return aglEnable(nullptr, AGL_BUFFER_RECT) != GL_FALSE; }, AGL_BAD_CONTEXT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_FALSE(row.call());
    // Read straight after its call, so no row can inherit the error of the one before.
    EXPECT_EQ(aglGetError(), row.code);
  }

  // The remaining refusals need a real format and context.
  AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, kAttributes);
  ASSERT_NE(format, nullptr);
  AGLContext context = aglCreateContext(format, nullptr);
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(aglEnable(context, 12345));
  EXPECT_EQ(aglGetError(), AGL_BAD_OPTION);
  EXPECT_FALSE(aglSetInteger(context, AGL_BUFFER_RECT, badRect));
  EXPECT_EQ(aglGetError(), AGL_BAD_VALUE);
  // The second argument is a context to share with; even a valid one is refused.
  EXPECT_EQ(aglCreateContext(format, context), nullptr);
  EXPECT_EQ(aglGetError(), AGL_BAD_CONTEXT);
  EXPECT_TRUE(aglDestroyContext(context));
  aglDestroyPixelFormat(format);
  // A code without a text of its own still gets a string, not null.
  EXPECT_EQ(Text(77), "unknown error");
}

} // namespace
