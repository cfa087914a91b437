// mptserve DIR [--port P] [--delay MS] [--drop N] [--header-error CODE]
//
// Serves the terrain databases in DIR to the streaming client over HTTP on
// 127.0.0.1, in the streaming server protocol, until interrupted (SIGINT or
// SIGTERM). Port 0 (the default) picks a free port. Prints
// "listening on 127.0.0.1:P" once it accepts connections.
//   --delay MS          stall MS milliseconds before each reply
//   --drop N            cut every Nth reply short
//   --header-error CODE answer every header request with server error CODE
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/mpt/mptserve/MptServer.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: mptserve DIR [--port P] [--delay MS] [--drop N] [--header-error CODE]\n");
  return 2;
}

bool ParseInt(const char* text, int low, int high, int* value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  MptServeOptions options;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    int* target = nullptr;
    int low = 0;
    int high = 0;
    if (std::strcmp(a, "--port") == 0) {
      target = &options.port;
      high = 65535;
    } else if (std::strcmp(a, "--delay") == 0) {
      target = &options.delayMs;
      high = 3600 * 1000;
    } else if (std::strcmp(a, "--drop") == 0) {
      target = &options.dropEvery;
      high = 1000000;
    } else if (std::strcmp(a, "--header-error") == 0) {
      target = &options.headerError;
      low = 1;
      high = 0x7FFFFFFF;
    } else if (a[0] == '-' && a[1] != 0) {
      std::fprintf(stderr, "mptserve: unknown option %s\n", a);
      return Usage();
    } else if (options.dir.empty()) {
      options.dir = a;
      continue;
    } else {
      return Usage();
    }
    if (i + 1 >= argc || !ParseInt(argv[i + 1], low, high, target)) {
      std::fprintf(stderr, "mptserve: %s needs a number from %d to %d\n", a, low, high);
      return Usage();
    }
    ++i;
  }
  if (options.dir.empty()) return Usage();

  // The signals are taken by sigwait below, never by a handler; every thread
  // the server starts inherits the mask.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  CMptServer server;
  std::string error;
  if (!server.Start(options, &error)) {
    std::fprintf(stderr, "mptserve: %s\n", error.c_str());
    return 1;
  }
  std::printf("listening on %s\n", server.HostPort().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  server.Stop();
  return 0;
}
