// mptserve DIR [--port P] [--max-age S] [--log FILE] [--delay MS] [--drop N] [--header-error CODE]
//
// Serves the terrain databases in DIR to the streaming client over HTTP on
// 127.0.0.1, in the streaming server protocol, until interrupted (SIGINT or
// SIGTERM). Port 0 (the default) picks a free port. Prints
// "listening on 127.0.0.1:P" once it accepts connections.
//   --max-age S         how long a cache may keep a block reply (seconds)
//   --log FILE          append a line per request answered to FILE
//   --delay MS          stall MS milliseconds before each reply
//   --drop N            cut every Nth reply short
//   --header-error CODE answer every header request with server error CODE
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/net/NetProtocol.h"
#include "tools/mpt/cli/ToolMessages.h"
#include "tools/mpt/mptserve/MptServer.h"

namespace {

const char* const kUsage =
    "usage: mptserve DIR [--port P] [--max-age S] [--log FILE] [--delay MS] [--drop N] [--header-error CODE]\n"
    "  DIR                 the folder whose terrain databases are served (names relative to it)\n"
    "  --port P            the port on 127.0.0.1 (default 0: a free one)\n"
    "  --max-age S         how long, in seconds, an HTTP cache may keep a block or header reply\n"
    "                      (default 86400, one day)\n"
    "  --log FILE          append one line per request answered to FILE: method, target, status, bytes\n"
    "  --delay MS          stall MS milliseconds before each reply\n"
    "  --drop N            cut every Nth reply short (N from 1)\n"
    "  --header-error CODE answer every header request with server error CODE (50001 to 50254)\n"
    "Prints \"listening on 127.0.0.1:P\" once it accepts connections; stops on SIGINT or SIGTERM.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return mpttool::kExitUsage;
}

// True when the folder (or a folder below it) holds a file whose header the
// engine reads, that is a database the server can serve.
bool HoldsADatabase(const std::string& dir) {
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    CHeader header;
    if (header.Init(it->path().c_str()) == 0) return true;
  }
  return false;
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
    } else if (std::strcmp(a, "--max-age") == 0) {
      target = &options.maxAgeSeconds;
      high = 0x7FFFFFFF;
    } else if (std::strcmp(a, "--log") == 0) {
      if (i + 1 >= argc || argv[i + 1][0] == 0) {
        std::fprintf(stderr, "mptserve: --log needs a file\n");
        return Usage();
      }
      options.logPath = argv[++i];
      continue;
    } else if (std::strcmp(a, "--delay") == 0) {
      target = &options.delayMs;
      high = 3600 * 1000;
    } else if (std::strcmp(a, "--drop") == 0) {
      target = &options.dropEvery;
      low = 1;  // every first reply cut short would serve nothing; leave --drop out for none
      high = 1000000;
    } else if (std::strcmp(a, "--header-error") == 0) {
      // The server errors of the streaming protocol: a client reads other
      // numbers as no error or as a failure of its own.
      target = &options.headerError;
      low = mptnet::kServerErrorFirst;
      high = mptnet::kServerErrorLast;
    } else if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) {
      std::fputs(kUsage, stdout);
      return mpttool::kExitSuccess;
    } else if (a[0] == '-' && a[1] != 0) {
      std::fprintf(stderr, "mptserve: unknown option %s\n", a);
      return Usage();
    } else if (options.dir.empty()) {
      options.dir = a;
      continue;
    } else {
      std::fprintf(stderr, "mptserve: more than one folder given (%s, %s)\n", options.dir.c_str(), a);
      return Usage();
    }
    if (i + 1 >= argc || !ParseInt(argv[i + 1], low, high, target)) {
      std::fprintf(stderr, "mptserve: %s needs a number from %d to %d\n", a, low, high);
      return Usage();
    }
    ++i;
  }
  if (options.dir.empty()) {
    std::fprintf(stderr, "mptserve: a folder DIR is needed\n");
    return Usage();
  }
  const std::string problem = mpttool::FolderProblem(options.dir);
  if (!problem.empty()) {
    std::fprintf(stderr, "mptserve: cannot serve %s: %s\n", options.dir.c_str(), problem.c_str());
    return mpttool::kExitFailure;
  }
  if (!HoldsADatabase(options.dir))
    std::fprintf(stderr,
                 "mptserve: %s holds no terrain database: every header request will be answered that the database "
                 "is not served here\n",
                 options.dir.c_str());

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
    return mpttool::kExitFailure;
  }
  std::printf("listening on %s\n", server.HostPort().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  server.Stop();
  return mpttool::kExitSuccess;
}
