// The host's X11 window, on the display the test runs under (xvfb-run): it
// shows exactly the frame the page saves, a button sent to it reaches the
// page at the window's point, and closing it ends the run with exit code 0.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "tests/host/program/HostFixture.h"
#include "tests/support/mpt/ViewDbs.h"

// After the test headers: Xlib's macros (None among them) would clash with
// their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace window_test {
namespace {

constexpr int kW = 320, kH = 240;
constexpr auto kBound = std::chrono::seconds(90);

// The host started in the background, its output into a file.
class Background {
 public:
  Background(const std::string& command, const std::string& output) {
    m_pid = ::fork();
    if (m_pid == 0) {
      const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl("/bin/sh", "sh", "-c", ("exec env " + command).c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Background() {
    if (m_pid > 0 && !m_done) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  // The exit code once the process ends within the bound; -1 otherwise.
  int Wait() {
    const auto end = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_done = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::yield();
    }
    return -1;
  }

 private:
  pid_t m_pid = -1;
  bool m_done = false;
};

// Polls the condition until it holds or the bound passes.
template <typename F>
bool Eventually(F condition) {
  const auto end = std::chrono::steady_clock::now() + kBound;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::yield();
  }
  return condition();
}

Window FindWindow(Display* d, Window under, const char* name) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(d, under, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* title = nullptr;
    if (XFetchName(d, children[i], &title) && title) {
      if (std::strcmp(title, name) == 0) found = children[i];
      XFree(title);
    }
    if (!found) found = FindWindow(d, children[i], name);
  }
  if (children) XFree(children);
  return found;
}

int Shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Whether the window's pixels are the picture's.
bool WindowShows(Display* d, Window w, const hosttest::tPicture& picture) {
  XImage* image = XGetImage(d, w, 0, 0, kW, kH, AllPlanes, ZPixmap);
  if (!image) return false;
  const int rs = Shift(image->red_mask), gs = Shift(image->green_mask), bs = Shift(image->blue_mask);
  bool same = picture.width == kW && picture.height == kH;
  for (int y = 0; same && y < kH; ++y) {
    for (int x = 0; same && x < kW; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const uint8_t* want = picture.At(x, y);
      same = ((p >> rs) & 0xFF) == want[0] && ((p >> gs) & 0xFF) == want[1] && ((p >> bs) & 0xFF) == want[2];
    }
  }
  XDestroyImage(image);
  return same;
}

class HostWindow : public hosttest::Host {};

TEST_F(HostWindow, ShowsTheSavedFrameTakesTheMouseAndClosesCleanly) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "no X display: run under xvfb-run";
  const std::string project = dir.file("flat.ovh");
  std::ofstream(project) << "[MPT]\nFileName=" << viewdbs::Folder() << "/" << viewdbs::kFlatName
                         << "\n[START_POSITION]\nX=512\nY=-512\nHeight=1100\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n";
  const std::string out = dir.file("view.png");
  const std::string page = Page("window.js",
                                "var complete = false;\n"
                                "plugin.setEventSite({\n"
                                "  OnRenderQualityChanged: function (q) { complete = q == 100; },\n"
                                "  OnLButtonDown: function (flags, x, y) { host.log('down ' + x + ' ' + y); }\n"
                                "});\n"
                                "plugin.LoadEx('" + project + "', '', '', false);\n"
                                "host.runUntil(function () { return complete; });\n"
                                // The newest blocks' textures still fade in
                                // (over a second): the window's later frames
                                // would differ from a picture saved before.
                                "var since = host.elapsedMs();\n"
                                "host.runUntil(function () { return host.elapsedMs() - since >= 1500; });\n"
                                "host.save('" + out + "');\nhost.log('saved');\n");
  const std::string log = dir.file("host.txt");
  Background host("HOME=" + dir.file("home") + " ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR " " HOST_PATH
                  " --window x11 --size " + std::to_string(kW) + "x" + std::to_string(kH) + " --page " + page,
                  log);
  ASSERT_TRUE(Eventually([&] { return hosttest::ReadText(log).find("saved") != std::string::npos; }))
      << hosttest::ReadText(log);
  Window w = 0;
  ASSERT_TRUE(Eventually([&] { return (w = FindWindow(d, DefaultRootWindow(d), "orvandel-host")) != 0; }));
  const hosttest::tPicture picture = hosttest::LoadPicture(out);
  ASSERT_EQ(picture.width, kW);
  EXPECT_TRUE(Eventually([&] { return WindowShows(d, w, picture); })) << "the window does not show the saved frame";

  // A button pressed and released at (100, 120) of the window.
  for (const int type : {ButtonPress, ButtonRelease}) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = d;
    e.xbutton.window = w;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.x = 100;
    e.xbutton.y = 120;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(d, w, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
  }
  XFlush(d);
  EXPECT_TRUE(Eventually([&] { return hosttest::ReadText(log).find("down 100 120") != std::string::npos; }))
      << hosttest::ReadText(log);

  // The window manager's close.
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = w;
  close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  XSendEvent(d, w, False, NoEventMask, &close);
  XFlush(d);
  EXPECT_EQ(host.Wait(), 0) << hosttest::ReadText(log);
  EXPECT_NE(hosttest::ReadText(log).find(hosttest::kNothingLeft), std::string::npos) << hosttest::ReadText(log);
  XCloseDisplay(d);
}

}  // namespace
}  // namespace window_test
