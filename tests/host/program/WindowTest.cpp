// The host's X11 window, on the display the test runs under (xvfb-run): it
// shows exactly the frame the page saves, a button sent to it reaches the
// page at the window's point, and closing it ends the run with exit code 0.
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/host/program/Background.h"
#include "tests/host/program/HostFixture.h"
#include "tests/support/mpt/ViewDbs.h"

// After the test headers: Xlib's macros (None among them) would clash with
// their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace window_test {
namespace {

constexpr int kW = 320, kH = 240;
using hosttest::Background;
using hosttest::Eventually;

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
// A left button pressed and released at (x, y) of the window, as the user's
// click reaches it.
void Click(Display* d, Window w, int x, int y) {
  for (const int type : {ButtonPress, ButtonRelease}) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = d;
    e.xbutton.window = w;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(d, w, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
  }
  XFlush(d);
}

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
  Click(d, w, 100, 120);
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

// The times the host's log says the view went still.
size_t StillCount(const std::string& log) {
  size_t count = 0;
  for (size_t at = log.find(hosttest::kStillLine); at != std::string::npos; at = log.find(hosttest::kStillLine, at + 1))
    ++count;
  return count;
}

// A page over the flat map that ends once the view is finished (complete,
// and its fade over on the fixed frame clock); the window stays open.
std::string FinishedPage(const std::string& project) {
  return "var frames = 0, complete = -1;\n"
         "plugin.setEventSite({\n"
         "  OnRenderQualityChanged: function (q) { if (q == 100 && complete < 0) complete = frames; },\n"
         "  OnFrame: function () { ++frames; },\n"
         "  OnLButtonDown: function (flags, x, y) { host.log('down ' + x + ' ' + y); }\n"
         "});\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "host.runUntil(function () { return complete >= 0 && frames >= complete + 20; });\n"
         "host.log('finished');\n";
}

// After its page the window keeps the run's deadline; a still view draws
// nothing until the window plays an event into the plug-in, which draws
// again until the view is still once more.
TEST_F(HostWindow, AStillWindowDrawsNothingAndKeepsTheDeadline) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "no X display: run under xvfb-run";
  const std::string project = dir.file("flat.ovh");
  std::ofstream(project) << "[MPT]\nFileName=" << viewdbs::Folder() << "/" << viewdbs::kFlatName
                         << "\n[START_POSITION]\nX=512\nY=-512\nHeight=1100\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n";
  const std::string log = dir.file("host.txt");
  Background host("HOME=" + dir.file("home") + " ORVANDEL_FRAME_SECONDS=0.1 ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR
                  " " HOST_PATH " --window x11 --timeout 40 --size " + std::to_string(kW) + "x" + std::to_string(kH) +
                      " --page " + Page("finished.js", FinishedPage(project)),
                  log);
  ASSERT_TRUE(Eventually([&] { return StillCount(hosttest::ReadText(log)) == 1; })) << hosttest::ReadText(log);
  Window w = 0;
  ASSERT_TRUE(Eventually([&] { return (w = FindWindow(d, DefaultRootWindow(d), "orvandel-host")) != 0; }));
  Click(d, w, 60, 70);
  EXPECT_TRUE(Eventually([&] { return hosttest::ReadText(log).find("down 60 70") != std::string::npos; }))
      << hosttest::ReadText(log);
  EXPECT_TRUE(Eventually([&] { return StillCount(hosttest::ReadText(log)) == 2; })) << hosttest::ReadText(log);
  // Nobody closes the window: the deadline ends the run.
  EXPECT_EQ(host.Wait(), 4) << hosttest::ReadText(log);
  const std::string text = hosttest::ReadText(log);
  EXPECT_NE(text.find("the window was still open when the --timeout of 40 s passed"), std::string::npos) << text;
  EXPECT_NE(text.find(hosttest::kNothingLeft), std::string::npos) << text;
  // Drawn after the page: the frames until the view was still, twice (the
  // click's press and release draw one each); a window that idled on would
  // draw some 60 a second until the deadline.
  const size_t at = text.find("the window drew ");
  ASSERT_NE(at, std::string::npos) << text;
  const long drawn = std::strtol(text.c_str() + at + std::strlen("the window drew "), nullptr, 10);
  EXPECT_LE(drawn, 4 * hosttest::kStillFrames) << text;
  XCloseDisplay(d);
}

// A signal ends a window that stays open as closing it does: the plug-in
// ends in order, nothing is left and the URL cache's summary is written.
TEST_F(HostWindow, ASignalEndsTheWindowAsClosingItDoes) {
  const std::string project = dir.file("flat.ovh");
  std::ofstream(project) << "[MPT]\nFileName=" << viewdbs::Folder() << "/" << viewdbs::kFlatName
                         << "\n[START_POSITION]\nX=512\nY=-512\nHeight=1100\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n";
  const std::string log = dir.file("host.txt");
  Background host("HOME=" + dir.file("home") + " ORVANDEL_FRAME_SECONDS=0.1 ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR
                  " " HOST_PATH " --window x11 --timeout 300 --size " + std::to_string(kW) + "x" + std::to_string(kH) +
                      " --page " + Page("finished.js", FinishedPage(project)),
                  log);
  ASSERT_TRUE(Eventually([&] { return StillCount(hosttest::ReadText(log)) == 1; })) << hosttest::ReadText(log);
  host.Signal(SIGTERM);
  EXPECT_EQ(host.Wait(), 128 + SIGTERM) << hosttest::ReadText(log);
  const std::string text = hosttest::ReadText(log);
  EXPECT_NE(text.find("SIGTERM ended the run"), std::string::npos) << text;
  EXPECT_NE(text.find(hosttest::kNothingLeft), std::string::npos) << text;
  EXPECT_TRUE(hosttest::HasFileNamed(dir.file("home"), "CacheSum.bin")) << "the URL cache's summary was not written";
}

}  // namespace
}  // namespace window_test
