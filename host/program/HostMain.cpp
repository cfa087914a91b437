// orvandel-host: loads the plug-in file, gives it a window, runs a page
// script (or the built-in page of a project) against it and saves its view.
#include <limits.h>
#include <unistd.h>

#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  tHostOptions options;
  std::string error;
  if (!ParseHostOptions(argc, argv, &options, &error)) {
    if (!error.empty()) std::fprintf(stderr, "orvandel-host: %s\n", error.c_str());
    std::fputs(HostUsage(), stderr);
    return kHostUsage;
  }
  if (options.plugin.empty()) options.plugin = PluginBesideProgram();
  CHostSession session(options);
  return session.Run();
}
