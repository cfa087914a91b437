/*
 * Shows frames in an X11 window and turns what the user does there into events for the caller.
 * Show converts a frame to the visual's pixel layout and keeps the result, so that Put can draw it
 * again after an exposure without a new frame. Pump empties the event queue without blocking, and
 * Wait sleeps until there may be something to pump. Once m_closed is set the window no longer
 * exists on the server, and drawing, resizing, pumping and waiting return at once.
 */
#include "host/window/X11Window.h"

#include <poll.h>

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/carbon/Events.h"

// The handles start empty so the destructor can tell how far Open came and frees just what was
// made.
struct CX11Window::tDisplay {
  Display* display = nullptr;
  Visual* visual = nullptr;
  Colormap colormap = 0;
  GC gc = nullptr;
  Atom deleteWindow = 0;
  unsigned long redMask = 0, greenMask = 0, blueMask = 0;
};

namespace {

// The position of the mask's lowest set bit: 0xFF0000 gives 16. The test for zero keeps an empty
// mask from looping forever.
int Shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// The shift and option bits of the event modifiers, beside the platform's
// command and control.
constexpr uint16_t kShiftKey = 0x0200;
constexpr uint16_t kOptionKey = 0x0800;

uint16_t ModifiersOf(unsigned int state) {
  uint16_t modifiers = 0;
  if (state & ShiftMask) modifiers |= kShiftKey;
  if (state & ControlMask) modifiers |= controlKey;
  if (state & Mod1Mask) modifiers |= kOptionKey;
  if (state & Mod4Mask) modifiers |= cmdKey;
  return modifiers;
}

}  // namespace

std::unique_ptr<CX11Window> CX11Window::Open(int width, int height, std::string* error) {
  std::unique_ptr<CX11Window> w(new CX11Window);
  w->m_x = std::make_unique<tDisplay>();
  tDisplay& x = *w->m_x;
  x.display = XOpenDisplay(nullptr);
  if (!x.display) {
    *error = "cannot open the X display (is DISPLAY set?)";
    return nullptr;
  }
  const int screen = DefaultScreen(x.display);
  XVisualInfo info;
  // Show builds pixels directly from the colour masks, which needs TrueColor; the depth of 24 is
  // repeated in the window and in Put's image.
  if (!XMatchVisualInfo(x.display, screen, 24, TrueColor, &info)) {
    *error = "the X display has no 24-bit true-colour visual";
    return nullptr;
  }
  x.visual = info.visual;
  x.redMask = info.red_mask;
  x.greenMask = info.green_mask;
  x.blueMask = info.blue_mask;
  const Window root = RootWindow(x.display, screen);
  // A window whose visual differs from the root's needs a colormap and a border pixel of its own,
  // or the server answers BadMatch.
  x.colormap = XCreateColormap(x.display, root, x.visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = x.colormap;
  attributes.background_pixel = 0;
  attributes.border_pixel = 0;
  attributes.event_mask = ExposureMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask |
                          StructureNotifyMask;
  w->m_window = XCreateWindow(x.display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                              24, InputOutput, x.visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask,
                              &attributes);
  w->m_width = width;
  w->m_height = height;
  XStoreName(x.display, w->m_window, "orvandel-host");
  XSizeHints hints{};
  hints.flags = PMinSize | PMaxSize;
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  XSetWMNormalHints(x.display, w->m_window, &hints);
  // With this protocol set, the window manager's close button arrives in Pump as a ClientMessage
  // instead of cutting the connection.
  x.deleteWindow = XInternAtom(x.display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(x.display, w->m_window, &x.deleteWindow, 1);
  x.gc = XCreateGC(x.display, w->m_window, 0, nullptr);
  XMapWindow(x.display, w->m_window);
  XSync(x.display, False);
  return w;
}

CX11Window::~CX11Window() {
  if (!m_x || !m_x->display) return;
  if (m_x->gc) XFreeGC(m_x->display, m_x->gc);
  if (m_window && !m_closed) XDestroyWindow(m_x->display, m_window);
  if (m_x->colormap) XFreeColormap(m_x->display, m_x->colormap);
  XCloseDisplay(m_x->display);
}

// A closed window counts as success, so a page that resizes goes on. The hints change before the
// size, because the old equal minimum and maximum could make the window manager refuse it.
bool CX11Window::Resize(int width, int height, std::string*) {
  if (m_closed) return true;
  XSizeHints hints{};
  hints.flags = PMinSize | PMaxSize;
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  XSetWMNormalHints(m_x->display, m_window, &hints);
  XResizeWindow(m_x->display, m_window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  m_width = width;
  m_height = height;
  XFlush(m_x->display);
  return true;
}

void CX11Window::Show(const PortFrame& frame) {
  if (m_closed || frame.width <= 0 || frame.height <= 0) return;
  const int rs = Shift(m_x->redMask), gs = Shift(m_x->greenMask), bs = Shift(m_x->blueMask);
  m_pixelWidth = frame.width;
  m_pixelHeight = frame.height;
  m_pixels.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
  // With masks 0xFF0000, 0x00FF00 and 0x0000FF, the bytes 12 34 56 (hex) become 0x123456. Alpha is
  // dropped, and rgba must hold four bytes for each pixel.
  for (size_t i = 0; i < m_pixels.size(); ++i) {
    const uint8_t* p = &frame.rgba[4 * i];
    m_pixels[i] = static_cast<uint32_t>(p[0]) << rs | static_cast<uint32_t>(p[1]) << gs |
                  static_cast<uint32_t>(p[2]) << bs;
  }
  Put();
}

void CX11Window::Put() {
  if (m_closed || m_pixels.empty()) return;
  XImage* image = XCreateImage(m_x->display, m_x->visual, 24, ZPixmap, 0, reinterpret_cast<char*>(m_pixels.data()),
                               static_cast<unsigned>(m_pixelWidth), static_cast<unsigned>(m_pixelHeight), 32, 0);
  if (!image) return;
  // After a Resize the kept frame may still have the old size, so the smaller side counts: a frame
  // 800 wide in a window of 640 sends 640 columns.
  XPutImage(m_x->display, m_window, m_x->gc, image, 0, 0, 0, 0, static_cast<unsigned>(std::min(m_pixelWidth, m_width)),
            static_cast<unsigned>(std::min(m_pixelHeight, m_height)));
  // XDestroyImage would otherwise free the vector's own buffer.
  image->data = nullptr;  // the pixels are the window's, not the image's
  XDestroyImage(image);
  XFlush(m_x->display);
}

void CX11Window::Pump(const std::function<void(const tEvent&)>& deliver) {
  if (m_closed) return;
  Display* d = m_x->display;
  while (!m_closed && XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    tEvent event;
    switch (e.type) {
      case Expose:
        // The count tells how many exposures still follow; drawing at the last one repaints the
        // whole picture once.
        if (e.xexpose.count == 0) Put();
        break;
      case MotionNotify:
        event.kind = tEvent::kMotion;
        event.x = e.xmotion.x;
        event.y = e.xmotion.y;
        event.modifiers = ModifiersOf(e.xmotion.state);
        deliver(event);
        break;
      case ButtonPress:
      case ButtonRelease:
        if (e.xbutton.button < Button1 || e.xbutton.button > Button3) break;  // wheels are not played
        event.kind = tEvent::kButton;
        event.x = e.xbutton.x;
        event.y = e.xbutton.y;
        event.down = e.type == ButtonPress;
        // X numbers left, middle, right as 1, 2, 3; the host's order is left 0, right 1, middle 2.
        event.button = e.xbutton.button == Button1 ? 0 : e.xbutton.button == Button3 ? 1 : 2;
        event.modifiers = ModifiersOf(e.xbutton.state);
        deliver(event);
        break;
      case KeyPress: {
        char text[8] = {};
        KeySym sym = 0;
        const int length = XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
        event.kind = tEvent::kKey;
        // The cast through uint8_t keeps a Latin-1 byte such as 0xE9 at 233 instead of
        // sign-extending it.
        event.code = length > 0 ? static_cast<uint8_t>(text[0]) : static_cast<uint32_t>(sym & 0xFF);
        deliver(event);
        break;
      }
      case ClientMessage:
        if (static_cast<Atom>(e.xclient.data.l[0]) == m_x->deleteWindow) {
          XDestroyWindow(d, m_window);
          // Ends the loop and keeps the destructor from destroying the window a second time.
          m_closed = true;
        }
        break;
      case DestroyNotify:
        if (e.xdestroywindow.window == m_window) m_closed = true;
        break;
      default:
        break;
    }
  }
}

bool CX11Window::Wait(int ms) {
  if (m_closed) return false;
  Display* d = m_x->display;
  // Events Xlib has already read no longer make the socket readable, so poll alone would sleep
  // past them.
  if (XPending(d) > 0) return true;
  pollfd fd = {ConnectionNumber(d), POLLIN, 0};
  // A negative time would make poll wait forever, hence the 0. A signal interrupts poll, which
  // gives false early; so do bytes that bring no event.
  return ::poll(&fd, 1, std::max(ms, 0)) > 0 && XPending(d) > 0;
}
