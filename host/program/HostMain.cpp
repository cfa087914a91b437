// orvandel-host: loads the plug-in file, gives it a window, runs a page
// script (or the built-in page of a project) against it and saves its view.
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/program/HostOptions.h"
#include "host/program/HostSession.h"

namespace {

// libnporvandel.so in the program's own folder.
std::string PluginBesideProgram() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "libnporvandel.so";
  std::string self(path, static_cast<size_t>(length));
  return self.substr(0, self.rfind('/') + 1) + "libnporvandel.so";
}

// A browser always has a display, and the plug-in starts its GUI toolkit on
// it: label texts are drawn through the toolkit's fonts. Without a display
// the plug-in runs on the toolkit's base alone and draws no label text, so
// an offscreen run says so rather than save pictures that lack them.
void NoteMissingDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0')) return;
  std::fputs(
      "orvandel-host: no display (DISPLAY is not set): the plug-in runs without its GUI toolkit and draws no "
      "label texts; run under a virtual display (xvfb-run -a orvandel-host ...)\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  tHostOptions options;
  std::string error;
  if (!ParseHostOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "orvandel-host: %s\n", error.c_str());
    std::fputs(HostUsage(), stderr);
    return kHostUsage;
  }
  if (options.help) {
    std::fputs(HostHelp(), stdout);
    std::fputs(HostUsage(), stdout);
    return std::fflush(stdout) == 0 ? kHostDone : kHostFailed;
  }
  if (options.plugin.empty()) options.plugin = PluginBesideProgram();
  if (!options.x11) {
    NoteMissingDisplay();
    // The offscreen view is on no screen: nobody would see a message box
    // on the display, so the plug-in answers its boxes itself.
    ::setenv("ORVANDEL_UNATTENDED", "1", 0);
  }
  CatchEndingSignals();
  CHostSession session(options);
  return session.Run();
}
