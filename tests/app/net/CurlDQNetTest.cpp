#include "app/net/CurlDQNet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/app/net/NetTestUtil.h"
#include "tests/support/hostile/HostileHttpServer.h"
#include "tests/support/net/LoopbackHttpServer.h"

using nettest::Fetch;
using nettest::FetchOn;
using nettest::FetchResult;
using nettest::PollUntil;
using orvtest::HttpRequest;
using orvtest::HttpResponse;
using orvtest::LoopbackHttpServer;

namespace {

std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

class CurlDQNetTest : public ::testing::Test {
 protected:
  void SetUp() override { nettest::ClearProxyEnvironment(); }
  void TearDown() override {
    server.ReleaseStalls();
    DQNetCurlInstanceDelete(net);
  }

  void Recreate(const DQNetTimings& timings) {
    DQNetCurlInstanceDelete(net);
    net = DQNetCurlInstanceCreate(timings);
  }

  LoopbackHttpServer server;
  IDQNet* net = DQNetCurlInstanceCreate();
};

struct PieceCase {
  size_t bodySize;
  size_t length;
};

// Reads give exactly `length` bytes with 0 until the last piece, which comes
// with -1; after the end every read gives -1 and nothing.
TEST_F(CurlDQNetTest, ReadsDeliverTheBodyInPiecesOfTheAskedLength) {
  const PieceCase cases[] = {{0, 4096}, {1, 4096}, {100, 4096}, {4096, 4096}, {4097, 4096},
                             {10000, 4096}, {300000, 4096}, {70000, 1}, {5000, 65536}};
  for (const PieceCase& c : cases) {
    SCOPED_TRACE("body " + std::to_string(c.bodySize) + ", reads of " + std::to_string(c.length));
    std::string body = Pattern(c.bodySize);
    server.ServeFile("/piece", body);
    DQNET_HANDLE h = net->open();
    ASSERT_EQ(net->get_url(h, server.Url("/piece").c_str()), DQNET_OK);
    std::string got, buffer(c.length, '\0');
    int32_t code;
    for (;;) {
      size_t count = 12345;
      code = net->read(h, buffer.data(), c.length, &count);
      got.append(buffer.data(), count);
      if (code != DQNET_OK) break;
      ASSERT_EQ(count, c.length);
    }
    EXPECT_EQ(code, DQNET_END);
    EXPECT_EQ(got, body);
    size_t count = 99;
    EXPECT_EQ(net->read(h, buffer.data(), c.length, &count), DQNET_END);
    EXPECT_EQ(count, 0u);
    net->close(h);
  }
}

// Bytes received ahead of the reads stop at the buffer's bound (the
// transfer pauses), and a paused transfer loses nothing when it goes on.
TEST_F(CurlDQNetTest, TheReceiveBufferStaysBoundedAndLosesNothing) {
  DQNetTimings timings;
  timings.bufferMax = 4096;
  Recreate(timings);
  const std::string body = Pattern(300000);
  server.ServeFile("/big", body);
  for (size_t chunk : {size_t(1000), size_t(10000)}) {
    FetchResult r = Fetch(net, server.Url("/big"), chunk);
    EXPECT_EQ(r.code, DQNET_END);
    EXPECT_TRUE(r.body == body) << "chunk " << chunk;
  }
  // A transfer left paused does not leak into the next one on the handle.
  DQNET_HANDLE reused = net->open();
  ASSERT_EQ(net->get_url(reused, server.Url("/big").c_str()), DQNET_OK);
  char first[100];
  size_t got = 0;
  ASSERT_EQ(net->read(reused, first, sizeof first, &got), DQNET_OK);
  server.ServeFile("/small", "small body");
  FetchResult next = FetchOn(net, reused, server.Url("/small"));
  EXPECT_EQ(next.code, DQNET_END);
  EXPECT_EQ(next.body, "small body");
  net->close(reused);

  // Servers that never end: one without a length, one past its length.
  const std::string fill = Pattern(65536);
  for (const std::string& head : {orvtest::HostileHttpServer::Head(""),
                                  orvtest::HostileHttpServer::Head("Content-Length: 409600")}) {
    SCOPED_TRACE(head);
    orvtest::HostileHttpServer endless(orvtest::HostileHttpServer::Endless(head, fill));
    auto* curl = dynamic_cast<CurlDQNet*>(net);
    DQNET_HANDLE h = net->open();
    ASSERT_EQ(net->get_url(h, endless.Url("/").c_str()), DQNET_OK);
    char piece[6];
    size_t most = 0;
    for (int i = 0; i < 20000; ++i) {
      size_t count = 0;
      ASSERT_EQ(net->read(h, piece, sizeof piece, &count), DQNET_OK);
      ASSERT_EQ(count, sizeof piece);
      for (size_t k = 0; k < count; ++k) ASSERT_EQ(piece[k], fill[(i * sizeof piece + k) % fill.size()]);
      most = std::max(most, curl->buffered(h));
    }
    EXPECT_LE(most, timings.bufferMax + 65536);
    net->close(h);
  }
}

TEST_F(CurlDQNetTest, HandlesAreNumberedOnceAndDieWithClose) {
  DQNET_HANDLE a = net->open();
  DQNET_HANDLE b = net->open();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  char buffer[16];
  size_t count = 7;
  // A handle just opened is at the end of no data.
  EXPECT_EQ(net->read(a, buffer, sizeof buffer, &count), DQNET_END);
  EXPECT_EQ(count, 0u);

  EXPECT_EQ(net->get_url(a, nullptr), DQNET_NULL_ARGUMENT);
  count = 7;
  EXPECT_EQ(net->read(a, nullptr, 10, &count), DQNET_NULL_ARGUMENT);
  EXPECT_EQ(count, 0u);

  net->close(a);
  EXPECT_EQ(net->get_url(a, server.Url("/x").c_str()), DQNET_BAD_HANDLE);
  EXPECT_EQ(net->read(a, buffer, sizeof buffer, &count), DQNET_BAD_HANDLE);
  net->abort(a);
  net->close(a);
  for (DQNET_HANDLE never : {DQNET_HANDLE(0), DQNET_HANDLE(-5), DQNET_HANDLE(99)}) {
    EXPECT_EQ(net->get_url(never, server.Url("/x").c_str()), DQNET_BAD_HANDLE);
    EXPECT_EQ(net->read(never, buffer, sizeof buffer, &count), DQNET_BAD_HANDLE);
    net->abort(never);
    net->close(never);
  }
  EXPECT_EQ(net->open(), 3);
  net->close(b);
  DQNetCurlInstanceDelete(nullptr);
}

// destroy takes a closed handle's connection out of the map; an open one
// keeps working, and a destroyed number is never given again.
TEST_F(CurlDQNetTest, DestroyTakesOnlyClosedConnections) {
  auto* curl = static_cast<CurlDQNet*>(net);
  DQNET_HANDLE a = net->open();
  DQNET_HANDLE b = net->open();
  ASSERT_EQ(curl->connections(), 2u);
  curl->destroy(a);
  EXPECT_EQ(curl->connections(), 2u);
  server.Handle("/live", [](const HttpRequest&) { return HttpResponse::Text(200, "body"); });
  FetchResult live = FetchOn(net, a, server.Url("/live"), 64);
  EXPECT_EQ(live.code, DQNET_END);
  EXPECT_EQ(live.body, "body");
  net->close(a);
  curl->destroy(a);
  EXPECT_EQ(curl->connections(), 1u);
  for (DQNET_HANDLE never : {DQNET_HANDLE(0), DQNET_HANDLE(-1), DQNET_HANDLE(99), a}) curl->destroy(never);
  EXPECT_EQ(curl->connections(), 1u);
  char buffer[8];
  size_t count = 3;
  EXPECT_EQ(net->read(a, buffer, sizeof buffer, &count), DQNET_BAD_HANDLE);
  EXPECT_EQ(net->open(), 3);
  net->close(b);
  EasyCurl4HTCPlug();
}

TEST_F(CurlDQNetTest, OneHandleFetchesManyUrlsOverOneConnectionWithItsCookies) {
  server.Handle("/login", [](const HttpRequest&) {
    HttpResponse r = HttpResponse::Text(200, "welcome");
    r.headers.emplace_back("Set-Cookie", "session=abc123; Path=/");
    return r;
  });
  server.Handle("/who", [](const HttpRequest& request) { return HttpResponse::Text(200, request.Header("Cookie")); });
  DQNET_HANDLE h = net->open();
  FetchResult first = FetchOn(net, h, server.Url("/login"));
  EXPECT_EQ(first.code, DQNET_END);
  EXPECT_EQ(first.body, "welcome");
  FetchResult second = FetchOn(net, h, server.Url("/who"));
  EXPECT_EQ(second.code, DQNET_END);
  EXPECT_EQ(second.body, "session=abc123");
  net->close(h);
  EXPECT_EQ(server.ConnectionCount(), 1u);
  ASSERT_EQ(server.RequestCount(), 2u);
  EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "bv-mac/1.0");
}

struct FailureCase {
  const char* what;
  std::string url;
  int32_t code;
};

TEST_F(CurlDQNetTest, FailuresEndWithTheirCodesAndStay) {
  server.Handle("/missing", [](const HttpRequest&) { return HttpResponse::Text(404, "no such thing"); });
  server.Handle("/broken", [](const HttpRequest&) { return HttpResponse::Text(500, "oops"); });
  server.Handle("/to-file", [](const HttpRequest&) { return HttpResponse::Redirect("file:///etc/hostname"); });
  server.Handle("/to-ftp", [](const HttpRequest&) { return HttpResponse::Redirect("ftp://127.0.0.1/x"); });
  uint16_t closedPort;
  {
    LoopbackHttpServer gone;
    closedPort = gone.port();
  }
  const FailureCase cases[] = {
      {"HTTP 404", server.Url("/missing"), DQNET_UNREACHABLE},
      {"HTTP 500", server.Url("/broken"), DQNET_UNREACHABLE},
      {"connection refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/", DQNET_UNREACHABLE},
      {"file scheme", "file:///etc/hostname", DQNET_BAD_URL},
      {"ftp scheme", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/", DQNET_BAD_URL},
      {"dict scheme", "dict://127.0.0.1:" + std::to_string(server.port()) + "/", DQNET_BAD_URL},
      {"unknown scheme", "nosuch://127.0.0.1/", DQNET_BAD_URL},
      {"redirect to file", server.Url("/to-file"), DQNET_BAD_URL},
      {"redirect to ftp", server.Url("/to-ftp"), DQNET_BAD_URL},
      {"malformed", "http://", DQNET_BAD_URL},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    DQNET_HANDLE h = net->open();
    FetchResult r = FetchOn(net, h, c.url);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.body, "");
    // A failure is not turned into a clean end by asking again.
    char buffer[8];
    size_t count = 0;
    EXPECT_EQ(net->read(h, buffer, sizeof buffer, &count), c.code);
    // The handle recovers with the next URL.
    server.ServeFile("/fine", "fine");
    FetchResult next = FetchOn(net, h, server.Url("/fine"));
    EXPECT_EQ(next.code, DQNET_END);
    EXPECT_EQ(next.body, "fine");
    net->close(h);
  }
}

TEST_F(CurlDQNetTest, RedirectsAreFollowedUpToTheCap) {
  // "/hop/N" redirects to "/hop/N-1"; "/hop/0" answers.
  server.SetFallback([](const HttpRequest& request) {
    if (request.path.rfind("/hop/", 0) != 0) return HttpResponse::Text(404, "");
    int n = std::atoi(request.path.c_str() + 5);
    if (n == 0) return HttpResponse::Text(200, "arrived");
    return HttpResponse::Redirect("/hop/" + std::to_string(n - 1));
  });
  server.Handle("/loop", [](const HttpRequest&) { return HttpResponse::Redirect("/loop", 301); });

  FetchResult within = Fetch(net, server.Url("/hop/20"));
  EXPECT_EQ(within.code, DQNET_END);
  EXPECT_EQ(within.body, "arrived");
  EXPECT_EQ(Fetch(net, server.Url("/hop/21")).code, DQNET_UNREACHABLE);

  size_t before = server.RequestCount();
  EXPECT_EQ(Fetch(net, server.Url("/loop")).code, DQNET_UNREACHABLE);
  EXPECT_EQ(server.RequestCount() - before, 21u);  // the first request and 20 redirects
}

// A read waiting on a server that has stopped sending sees an abort from
// another thread at its next wait step and ends with 3.
TEST_F(CurlDQNetTest, AbortEndsAReadStalledOnTheServer) {
  server.Handle("/stall", [](const HttpRequest&) {
    HttpResponse r = HttpResponse::Text(200, Pattern(1000));
    r.stallAfter = 10;
    return r;
  });
  DQNET_HANDLE h = net->open();
  ASSERT_EQ(net->get_url(h, server.Url("/stall").c_str()), DQNET_OK);
  char first[10];
  size_t count = 0;
  ASSERT_EQ(net->read(h, first, sizeof first, &count), DQNET_OK);
  ASSERT_EQ(count, 10u);

  auto reader = std::async(std::launch::async, [&] {
    char buffer[4096];
    size_t n = 0;
    return net->read(h, buffer, sizeof buffer, &n);
  });
  // The server never sends more; only the abort can end the read.
  net->abort(h);
  if (reader.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    server.ReleaseStalls();
    FAIL() << "the aborted read did not return";
  }
  EXPECT_EQ(reader.get(), DQNET_ABORTED);
  char buffer[16];
  EXPECT_EQ(net->read(h, buffer, sizeof buffer, &count), DQNET_ABORTED);

  server.ServeFile("/after", "after");
  FetchResult next = FetchOn(net, h, server.Url("/after"));
  EXPECT_EQ(next.code, DQNET_END);
  EXPECT_EQ(next.body, "after");
  net->close(h);
}

TEST_F(CurlDQNetTest, CloseAndShutDownEndStalledReads) {
  server.Handle("/stall", [](const HttpRequest&) {
    HttpResponse r = HttpResponse::Text(200, Pattern(1000));
    r.stallAfter = 0;
    return r;
  });
  DQNET_HANDLE closed = net->open();
  DQNET_HANDLE kept = net->open();
  ASSERT_EQ(net->get_url(closed, server.Url("/stall").c_str()), DQNET_OK);
  ASSERT_EQ(net->get_url(kept, server.Url("/stall").c_str()), DQNET_OK);
  auto readOn = [this](DQNET_HANDLE h) {
    return std::async(std::launch::async, [this, h] {
      char buffer[4096];
      size_t n = 0;
      return net->read(h, buffer, sizeof buffer, &n);
    });
  };
  auto first = readOn(closed);
  auto second = readOn(kept);
  ASSERT_TRUE(PollUntil([&] { return server.RequestCount() == 2; }));

  net->close(closed);
  ASSERT_EQ(first.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(first.get(), DQNET_ABORTED);
  char buffer[8];
  size_t count = 0;
  EXPECT_EQ(net->read(closed, buffer, sizeof buffer, &count), DQNET_BAD_HANDLE);

  // Shut-down closes the other handle under its waiting read.
  DQNetCurlInstanceDelete(net);
  net = nullptr;
  ASSERT_EQ(second.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(second.get(), DQNET_ABORTED);
}

TEST_F(CurlDQNetTest, AStalledServerFailsAtTheLowSpeedLimit) {
  DQNetTimings timings;
  timings.lowSpeedLimit = 1000;
  timings.lowSpeedTimeSec = 1;
  timings.waitStepMs = 50;
  Recreate(timings);
  server.Handle("/stall", [](const HttpRequest&) {
    HttpResponse r = HttpResponse::Text(200, Pattern(1000));
    r.stallAfter = 100;
    return r;
  });
  auto fetch = std::async(std::launch::async, [&] { return Fetch(net, server.Url("/stall")); });
  ASSERT_EQ(fetch.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(fetch.get().code, DQNET_UNREACHABLE);
}

// Servers that trickle a reply at 2 bytes a second, or send a head and
// stall: with the default timings the transfer fails as a dead server does
// after a few seconds (it used to go on for as long as bytes came); with a
// deadline of the caller's it fails at that deadline, and one started after
// it fails too.
TEST_F(CurlDQNetTest, TricklingAndStallingServersEndAtTheRateRuleOrTheCallersDeadline) {
  const std::string body = Pattern(4000);
  const std::string head = orvtest::HostileHttpServer::Head("Content-Length: " + std::to_string(body.size()));
  const struct {
    const char* what;
    orvtest::HostileScript script;
  } servers[] = {
      {"trickles", orvtest::HostileHttpServer::Trickle(head + body, 2, 1000)},
      {"stalls after the head", orvtest::HostileHttpServer::Trickle(head + body.substr(0, 10), head.size() + 10,
                                                                     600000)},
  };
  for (const auto& s : servers) {
    SCOPED_TRACE(s.what);
    orvtest::HostileHttpServer hostile(s.script);
    for (const bool callerDeadline : {false, true}) {
      SCOPED_TRACE(callerDeadline ? "the caller's deadline" : "the rate rule");
      DQNetTimings timings;
      if (callerDeadline) timings.transfersEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      Recreate(timings);
      auto fetch = std::async(std::launch::async, [&] { return Fetch(net, hostile.Url("/x")); });
      // Far beyond the few seconds either rule gives.
      ASSERT_EQ(fetch.wait_for(std::chrono::seconds(60)), std::future_status::ready);
      EXPECT_EQ(fetch.get().code, DQNET_UNREACHABLE);
    }
    // Past the caller's deadline nothing is fetched any more.
    EXPECT_EQ(Fetch(net, hostile.Url("/y")).code, DQNET_UNREACHABLE);
  }
}

// What a failed transfer notes for its thread, so that a caller can say
// why: the HTTP status of a refusal; the overall time limit of a body that
// comes steadily and never ends (far above the low-speed rule, which alone
// let it run for ever); the low-speed rule of a server that says nothing;
// a body announced larger than the bound, refused before any of it comes.
// The next get_url on the thread forgets it.
TEST_F(CurlDQNetTest, AFailedTransferNotesWhyForItsThread) {
  // What this thread noted before (an earlier test of the same process may
  // have failed a transfer on it): the cases' threads must leave it alone.
  const int32_t before = DQNetLastFailure().code;
  using orvtest::HostileHttpServer;
  using orvtest::HostileWriter;
  HostileHttpServer endless([](HostileWriter& out, const std::string&) {
    if (!out.Send(HostileHttpServer::Head(""))) return;
    while (out.Send(std::string(2048, 'x')) && out.Pause(100)) {
    }
  });
  HostileHttpServer silent([](HostileWriter& out, const std::string&) {
    while (out.Pause(100)) {
    }
  });
  HostileHttpServer huge(HostileHttpServer::Endless(HostileHttpServer::Head("Content-Length: 4294967296"),
                                                    std::string(4096, 'x')));
  server.Handle("/refused", [](const HttpRequest&) { return HttpResponse::Text(403, "no"); });
  server.ServeFile("/fine", "fine");

  struct Case {
    const char* what;
    std::string url;
    long limitSec;
    int32_t code;
    long status;
    bool overLimit, tooSlow, tooLarge;
  };
  const Case cases[] = {
      {"refused", server.Url("/refused"), 0, DQNET_UNREACHABLE, 403, false, false, false},
      {"endless", endless.Url("/e"), 1, DQNET_UNREACHABLE, 0, true, false, false},
      {"silent", silent.Url("/s"), 0, DQNET_UNREACHABLE, 0, false, true, false},
      {"huge", huge.Url("/h"), 0, DQNET_FAILED, 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DQNetTimings timings;
    timings.transferLimitSec = c.limitSec;
    timings.lowSpeedLimit = 100;
    timings.lowSpeedTimeSec = 1;
    timings.maxBodyBytes = 1 << 20;
    timings.waitStepMs = 50;
    Recreate(timings);
    auto fetch = std::async(std::launch::async, [&] {
      const FetchResult failed = Fetch(net, c.url);
      const DQNetFailure noted = DQNetLastFailure();
      const FetchResult fine = Fetch(net, server.Url("/fine"));
      return std::make_tuple(failed, noted, fine, DQNetLastFailure());
    });
    // Far beyond the second either time rule gives.
    ASSERT_EQ(fetch.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const auto [failed, noted, fine, after] = fetch.get();
    EXPECT_EQ(failed.code, c.code);
    EXPECT_EQ(noted.code, c.code);
    EXPECT_EQ(noted.httpStatus, c.status);
    EXPECT_EQ(noted.overLimit, c.overLimit);
    EXPECT_EQ(noted.tooSlow, c.tooSlow);
    EXPECT_EQ(noted.tooLarge, c.tooLarge);
    if (c.overLimit) {
      EXPECT_EQ(noted.limitSec, 1);
    }
    if (c.tooSlow) {
      EXPECT_EQ(noted.lowSpeedLimit, 100);
    }
    if (c.tooLarge) {
      EXPECT_EQ(noted.maxBodyBytes, 1 << 20);
      EXPECT_TRUE(failed.body.empty());
    }
    EXPECT_EQ(fine.code, DQNET_END);
    EXPECT_EQ(after.code, 0);
  }
  // Another thread's failures are its own.
  EXPECT_EQ(DQNetLastFailure().code, before);
}

// The time limit from the environment: whole seconds from 1 to a day;
// anything else keeps the default.
TEST(DownloadSeconds, TheEnvironmentSetsTheTransferLimit) {
  const long fallback = DQNetTimings::kDefaultTransferLimitSec;
  const struct {
    const char* text;
    long seconds;
  } cases[] = {{nullptr, fallback}, {"", fallback},        {"2", 2},           {"86400", 86400},
               {"0", fallback},     {"-5", fallback},      {"2s", fallback},   {" 2", 2},
               {"86401", fallback}, {"99999999999999999999", fallback}, {"1.5", fallback}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(unset)");
    EXPECT_EQ(DownloadSecondsFor(c.text), c.seconds);
  }
  ::setenv(kDownloadSecondsVariable, "7", 1);
  EXPECT_EQ(DQNetTimingsFromEnvironment().transferLimitSec, 7);
  ::unsetenv(kDownloadSecondsVariable);
  EXPECT_EQ(DQNetTimingsFromEnvironment().transferLimitSec, fallback);
}

// Without a proxy callback the transfer goes direct, also when the
// environment names a proxy that libcurl would otherwise take.
TEST_F(CurlDQNetTest, WithoutACallbackTransfersGoDirectPastTheEnvironment) {
  LoopbackHttpServer proxy;
  proxy.EnableProxy();
  setenv("http_proxy", proxy.Url("/").c_str(), 1);
  setenv("ALL_PROXY", proxy.Url("/").c_str(), 1);
  server.ServeFile("/direct", "direct body");
  FetchResult r = Fetch(net, server.Url("/direct"));
  EXPECT_EQ(r.code, DQNET_END);
  EXPECT_EQ(r.body, "direct body");
  EXPECT_EQ(proxy.RequestCount(), 0u);
  EXPECT_EQ(server.RequestCount(), 1u);
}

proxy_settings g_answer;
int g_answerResult = 0;
std::atomic<int> g_callbackCalls{0};

int AnswerCallback(const char*, proxy_settings* out) {
  ++g_callbackCalls;
  *out = g_answer;
  return g_answerResult;
}

struct CallbackCase {
  const char* what;
  int result;
  int32_t type;
  bool port;  // the proxy's real port, else 0
  const char* auth;
  bool viaProxy;
};

TEST_F(CurlDQNetTest, TheProxyCallbackChoosesTheProxyPerTransfer) {
  LoopbackHttpServer proxy;
  proxy.EnableProxy();
  server.ServeFile("/data", "origin body");
  auto* curl = dynamic_cast<CurlDQNet*>(net);
  ASSERT_NE(curl, nullptr);
  curl->proxy_callback.store(&AnswerCallback);

  const CallbackCase cases[] = {
      {"http proxy", 0, PROXY_TYPE_HTTP, true, "", true},
      {"http proxy with credentials", 0, PROXY_TYPE_HTTP, true, "carol:pw", true},
      {"callback says direct", -1, PROXY_TYPE_HTTP, true, "", false},
      {"credentials are not kept from an earlier transfer", 0, PROXY_TYPE_HTTP, true, "", true},
      {"port 0", 0, PROXY_TYPE_HTTP, false, "", false},
      {"unknown type", 0, 1, true, "", false},
      {"no type", 0, PROXY_TYPE_NONE, true, "", false},
  };
  // One handle for all: nothing of one transfer's proxy options is left for the next.
  DQNET_HANDLE h = net->open();
  for (const CallbackCase& c : cases) {
    SCOPED_TRACE(c.what);
    g_answer.clear();
    std::snprintf(g_answer.host, sizeof g_answer.host, "127.0.0.1");
    g_answer.port = c.port ? proxy.port() : 0;
    g_answer.type = c.type;
    std::snprintf(g_answer.auth, sizeof g_answer.auth, "%s", c.auth);
    g_answerResult = c.result;
    size_t proxied = proxy.RequestCount();
    size_t direct = server.RequestCount();
    FetchResult r = FetchOn(net, h, server.Url("/data"));
    EXPECT_EQ(r.code, DQNET_END);
    EXPECT_EQ(r.body, "origin body");
    EXPECT_EQ(proxy.RequestCount() - proxied, c.viaProxy ? 1u : 0u);
    EXPECT_EQ(server.RequestCount() - direct, 1u);  // forwarded or direct, the origin answers
    if (c.viaProxy) {
      HttpRequest seen = proxy.Requests().back();
      EXPECT_TRUE(seen.absoluteForm);
      EXPECT_EQ(seen.target, server.Url("/data"));
      if (*c.auth) EXPECT_EQ(seen.Header("Proxy-Authorization"), orvtest::BasicAuthValue(c.auth));
      else EXPECT_FALSE(seen.HasHeader("Proxy-Authorization"));
    }
  }
  net->close(h);
  EXPECT_EQ(g_callbackCalls.load(), 7);
}

// Transfers on different handles run side by side; aborts and closes come
// from other threads while reads wait.
TEST_F(CurlDQNetTest, ManyThreadsShareTheInterface) {
  const std::string body = Pattern(200000);
  server.ServeFile("/big", body);
  server.Handle("/stall", [](const HttpRequest&) {
    HttpResponse r = HttpResponse::Text(200, "x");
    r.stallAfter = 0;
    return r;
  });
  constexpr int kFetchers = 6;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kFetchers; ++t) {
    threads.emplace_back([&, t] {
      DQNET_HANDLE h = net->open();
      for (int i = 0; i < 5; ++i) {
        FetchResult r = FetchOn(net, h, server.Url("/big"), 1000 + 777 * t);
        if (r.code != DQNET_END || r.body != body) ++wrong;
      }
      net->close(h);
    });
  }
  DQNET_HANDLE stalled = net->open();
  ASSERT_EQ(net->get_url(stalled, server.Url("/stall").c_str()), DQNET_OK);
  auto waiting = std::async(std::launch::async, [&] {
    char buffer[64];
    size_t n = 0;
    return net->read(stalled, buffer, sizeof buffer, &n);
  });
  std::thread aborter([&] { net->abort(stalled); });
  aborter.join();
  for (auto& t : threads) t.join();
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), DQNET_ABORTED);
  net->close(stalled);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
