// The OpenGL context layer on the browser's window: pixel formats, contexts,
// drawables (the window's drawing port), the buffer rectangle and clip
// region, making a context current, updating it to the window, swapping and
// the error codes with their texts.
//
// Contexts are desktop OpenGL compatibility contexts (the engine draws with
// fixed-function GL and client arrays) made over EGL on Mesa's surfaceless
// platform, so no display server is needed. A port's drawable is a pbuffer
// of the buffer rectangle's size (the port's bounds until a rectangle is
// set); aglUpdateContext makes it again when that size changes, and the
// context with its textures survives. The clip region is kept and not
// applied offscreen. aglSwapBuffers copies the colour buffer, rows top
// first, into the frame store the port carries (PortFrame), where the host
// and tests read it. Every context gets pack and unpack alignment 1 the first
// time it is made current, so tightly packed rows of any width are read and
// uploaded as they are.
//
// Threads: a context is used by one thread at a time; the current context and
// the last error are per thread. The EGL display is shared, opened once and
// kept until the process ends.
#pragma once

#include <GL/gl.h>

#include "platform/carbon/QuickDraw.h"

struct AglPixelFormatRecord;
struct AglContextRecord;
typedef AglPixelFormatRecord* AGLPixelFormat;
typedef AglContextRecord* AGLContext;
typedef CGrafPtr AGLDrawable;

// Pixel-format attributes: a list of words ended by AGL_NONE; AGL_DEPTH_SIZE
// is followed by the depth buffer's bit count.
constexpr GLint AGL_NONE = 0;
constexpr GLint AGL_RGBA = 1;
constexpr GLint AGL_DOUBLEBUFFER = 2;
constexpr GLint AGL_DEPTH_SIZE = 3;

// Context options for aglEnable and aglSetInteger. The buffer rectangle is
// four integers: x, y (from the port's bottom), width, height. The clip
// region's parameter is the region handle itself.
constexpr GLenum AGL_BUFFER_RECT = 202;
constexpr GLenum AGL_CLIP_REGION = 254;

// Error codes of this layer (aglGetError).
constexpr GLenum AGL_NO_ERROR = 0;
constexpr GLenum AGL_BAD_ATTRIBUTE = 26001;   // unknown or malformed attribute list
constexpr GLenum AGL_BAD_PIXEL_FORMAT = 26002; // null pixel format
constexpr GLenum AGL_BAD_CONTEXT = 26003;     // null or unknown context
constexpr GLenum AGL_BAD_DRAWABLE = 26004;    // the port cannot carry a drawable
constexpr GLenum AGL_BAD_OPTION = 26005;      // unknown option
constexpr GLenum AGL_BAD_VALUE = 26006;       // null or out-of-range parameter
constexpr GLenum AGL_NO_DISPLAY = 26007;      // the EGL display could not be set up
constexpr GLenum AGL_NO_CONFIG = 26008;       // no configuration has the attributes
constexpr GLenum AGL_CONTEXT_FAILED = 26009;  // EGL refused the context
constexpr GLenum AGL_SURFACE_FAILED = 26010;  // EGL refused the pbuffer
constexpr GLenum AGL_CURRENT_FAILED = 26011;  // the context could not be made current

// A pixel format for the attribute list; null with an error on failure.
// Device lists are not used offscreen: devices must be null and the count 0.
AGLPixelFormat aglChoosePixelFormat(const void* devices, GLint deviceCount, const GLint* attributes);
void aglDestroyPixelFormat(AGLPixelFormat format);

// A context for the pixel format; share must be null (contexts here share
// nothing). Null with an error on failure.
AGLContext aglCreateContext(AGLPixelFormat format, AGLContext share);
// Detaches and destroys; a context current on this thread stops being current.
GLboolean aglDestroyContext(AGLContext context);

// Attaches the context to a port (its drawable is made at once) or, with a
// null port, detaches it.
GLboolean aglSetDrawable(AGLContext context, AGLDrawable port);
AGLDrawable aglGetDrawable(AGLContext context);

GLboolean aglEnable(AGLContext context, GLenum option);
GLboolean aglSetInteger(AGLContext context, GLenum option, const GLint* parameters);

// Makes the context current on this thread (null: none current).
GLboolean aglSetCurrentContext(AGLContext context);
AGLContext aglGetCurrentContext();

// Brings the drawable to the buffer rectangle's (or port's) current size.
GLboolean aglUpdateContext(AGLContext context);

// Copies the colour buffer into the port's frame store and counts the frame.
void aglSwapBuffers(AGLContext context);

// The last error of this thread, cleared by reading it.
GLenum aglGetError();
// The text of an error code; unknown codes have a text too.
const GLubyte* aglErrorString(GLenum code);

// ---- Test hooks ----
enum class AglFailure { kPixelFormat, kDrawable };
// The next pixel-format choice or drawable attachment fails as if EGL had
// refused it (AGL_NO_CONFIG or AGL_SURFACE_FAILED); the hook is then spent.
void AglFailNextForTest(AglFailure which);
