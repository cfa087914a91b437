#include "app/net/DQProxy.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/net/CurlDQNet.h"
#include "app/net/DQProxyLog.h"
#include "engine/objects/plugproxy/PlugProxy.h"
#include "engine/objects/rasterpool/RasterSource.h"
#include "jse/JSE.h"
#include "platform/sysconfig/SystemProxySettings.h"
#include "tests/app/net/NetTestUtil.h"
#include "tests/support/TempDir.h"
#include "tests/support/hostile/HostileHttpServer.h"
#include "tests/support/net/LoopbackHttpServer.h"
#include "tests/support/rasterplug/TestPlugTiles.h"

using nettest::Fetch;
using nettest::FetchResult;
using orvtest::HttpRequest;
using orvtest::LoopbackHttpServer;

namespace {

const char kFixturePassword[] = "s3cr3t-Pa55";
const char kFixtureCredentials[] = "orvuser:s3cr3t-Pa55";

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A socket listening on a loopback port of its own (flags added to its
// type), its address "127.0.0.1:port" in address; -1 when none is made.
int ListenOnLoopback(int flags, std::string* address) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | flags, 0);
  if (fd < 0) return -1;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 8) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    ::close(fd);
    return -1;
  }
  *address = "127.0.0.1:" + std::to_string(ntohs(at.sin_port));
  return fd;
}

class DQProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nettest::ClearProxyEnvironment();
    setenv("HOME", tmp.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmp.path() + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (tmp.path() + "/cache").c_str(), 1);
    std::filesystem::create_directories(PrefsFolder());
    std::filesystem::permissions(tmp.path() + "/config", std::filesystem::perms::owner_all);
    std::filesystem::permissions(PrefsFolder(), std::filesystem::perms::owner_all);
    JSELimits limits;
    limits.timeoutMs = 200;
    JSE::SetLimits(limits);
    ASSERT_TRUE(JSE::Init());
    proxy.EnableProxy();
    origin.ServeFile("/data", "origin body");
  }

  void TearDown() override {
    DQNetCurlInstanceDelete(net);
    DQProxy::UnInit();
    SCSetProxySettingsSource({});
    JSE::Shut();
  }

  std::string PrefsFolder() const { return tmp.path() + "/config/Orvandel"; }
  std::string LogPath() const { return tmp.path() + "/cache/Orvandel/ov-proxy.log"; }

  void InstallAuthFixture() {
    std::string credentials = orvtest::ReadFile(std::string(ORV_NET_FIXTURES) + "/proxy_auth");
    ASSERT_FALSE(credentials.empty());
    ASSERT_TRUE(orvtest::WriteFile(PrefsFolder() + "/proxy_auth", credentials));
  }

  static void UsePac(const std::string& url) {
    SCSetProxySettingsSource([url](SCProxySettings* s) {
      s->ProxyAutoConfigEnable = 1;
      s->ProxyAutoConfigURLString = url;
      return true;
    });
  }

  // Serves `script` as the auto-configuration script and starts discovery.
  void StartWithPac(const std::string& script) {
    pac.ServeFile("/proxy.pac", script, "application/x-ns-proxy-autoconfig");
    UsePac(pac.Url("/proxy.pac"));
    ASSERT_TRUE(DQProxy::Init(net));
  }

  // Fetches the origin's "/data" (under `host`, 127.0.0.1 by default) and
  // tells whether it went through the proxy.
  bool FetchViaProxy(const std::string& host = "127.0.0.1") {
    size_t before = proxy.RequestCount();
    FetchResult r = Fetch(net, "http://" + host + ":" + std::to_string(origin.port()) + "/data");
    EXPECT_EQ(r.code, DQNET_END);
    EXPECT_EQ(r.body, "origin body");
    return proxy.RequestCount() > before;
  }

  std::string ProxyAnswer() const { return "PROXY " + proxy.HostPort(); }

  orvtest::TempDir tmp;
  LoopbackHttpServer origin;
  LoopbackHttpServer proxy;
  LoopbackHttpServer pac;
  IDQNet* net = DQNetCurlInstanceCreate();
};

struct UrlCase {
  const char* url;
  bool hasDomain;
  const char* domain;
  bool simple;
  const char* host;
  long port;  // -1: left as it was
};

// The text helpers of discovery: host and port of a URL, its domain, and the
// top-level-domain test behind it.
TEST(DQProxyText, HostPortAndDomainOfUrls) {
  const UrlCase cases[] = {
      {"http://a.example.co.uk/", true, "example.co.uk", false, "a.example.co.uk", -1},
      {"http://a.b.example.com/x", true, "example.com", false, "a.b.example.com", -1},
      {"http://a.b.example.com:8080/x", true, "example.com", false, "a.b.example.com", 8080},
      {"http://WWW.Example.COM/", true, "example.com", false, "WWW.Example.COM", -1},
      {"http://a.example.us/", true, "example.us", false, "a.example.us", -1},
      {"http://www.example.gov/", true, "example.gov", false, "www.example.gov", -1},
      {"http://www.example.tv?q=1", true, "example.tv", false, "www.example.tv", -1},
      {"http://shop.example.com.au/", true, "example.com.au", false, "shop.example.com.au", -1},
      {"http://x.y.z.example.edu.hk/", true, "example.edu.hk", false, "x.y.z.example.edu.hk", -1},
      {"http://example.com#top", true, "example.com", false, "example.com", -1},
      {"http://host.local/", false, nullptr, false, "host.local", -1},
      {"http://a.b.nosuchtld/", false, nullptr, false, "a.b.nosuchtld", -1},
      {"http://intranet:81/", true, "intranet", true, "intranet", 81},
      {"http://10.1.2.3/", true, "10.1.2.3", false, "10.1.2.3", -1},
      {"http://10.1.2/", false, nullptr, false, "10.1.2", -1},
      {"www.example.org/path", true, "example.org", false, "www.example.org", -1},
      {"p:8080; DIRECT", true, "p", true, "p", 8080},
      {"http://h:0/", true, "h", true, "h", -1},
      {"http://h:99999/", true, "h", true, "h", -1},
      {"http://h:12ab/", true, "h", true, "h", 12},
      {"http://user:secret@www.example.com:8080/x", true, "example.com", false, "www.example.com", 8080},
      {"http://user@intranet/", true, "intranet", true, "intranet", -1},
      {"http://a@b@www.example.org/x?q=c@d", true, "example.org", false, "www.example.org", -1},
      {"http://[::1]:8080/x", true, "[::1]", true, "[::1]", 8080},
      {"http://u:p@[2001:db8::7]/", true, "[2001:db8::7]", true, "[2001:db8::7]", -1},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.url);
    char domain[DQProxy::kTextMax + 1] = "unset";
    bool simple = !c.simple;
    EXPECT_EQ(DQProxy::ExtractDomainFromUrl(c.url, domain, &simple), c.hasDomain);
    if (c.hasDomain) {
      EXPECT_STREQ(domain, c.domain);
      EXPECT_EQ(simple, c.simple);
    }
    char host[DQProxy::kTextMax + 1] = "";
    long port = -1;
    EXPECT_TRUE(DQProxy::ExtractHostPortFromUrl(c.url, host, &port));
    EXPECT_STREQ(host, c.host);
    EXPECT_EQ(port, c.port);
  }
  EXPECT_FALSE(DQProxy::ExtractDomainFromUrl("", nullptr, nullptr));
  EXPECT_FALSE(DQProxy::ExtractDomainFromUrl(nullptr, nullptr, nullptr));
  EXPECT_FALSE(DQProxy::ExtractHostPortFromUrl("", nullptr, nullptr));

  // A URL longer than the working copy is cut, never overrun.
  std::string longUrl = "http://" + std::string(5000, 'a') + ".example.com/";
  char host[DQProxy::kTextMax + 1];
  EXPECT_TRUE(DQProxy::ExtractHostPortFromUrl(longUrl.c_str(), host, nullptr));
  EXPECT_EQ(std::strlen(host), size_t(DQProxy::kTextMax - 7));

  for (const char* tld : {"com", "co.uk", "us", "gov", "tv", "edu.hk", "turystyka.pl", "ac"})
    EXPECT_TRUE(DQProxy::isTLD(tld)) << tld;
  for (const char* no : {"", "uk", "om", "co", "com,net", ",com", "example.com", "local"})
    EXPECT_FALSE(DQProxy::isTLD(no)) << no;
  EXPECT_FALSE(DQProxy::isTLD(nullptr));
  char placeholderHost[DQProxy::kTextMax + 1];
  DQProxy::ExtractHostFromUrl(DQProxy::kPlaceholderUrl, placeholderHost);
  EXPECT_TRUE(DQProxy::isTLD(placeholderHost));
}

struct FixedCase {
  const char* url;
  bool proxied;
};

TEST_F(DQProxyTest, FixedProxyWithItsExceptions) {
  InstallAuthFixture();
  SCSetProxySettingsSource([](SCProxySettings* s) {
    s->HTTPEnable = 1;
    s->HTTPProxy = "proxy.example.net";
    s->HTTPPort = 3128;
    s->ExcludeSimpleHostnames = 1;
    s->ExceptionsList = std::vector<std::string>{"example.org", "10.1.2.3", "host.local"};
    return true;
  });
  ASSERT_TRUE(DQProxy::Init(net));
  EXPECT_EQ(DQProxy::_network_proxy_type, 1);
  EXPECT_EQ(DQProxy::_static_proxy_exceptions_list, "example.org, 10.1.2.3, host.local");

  const FixedCase cases[] = {
      {"file:///etc/hosts", false},
      {"http://intranet/", false},             // simple host name
      {"http://intranet:8080/x", false},
      {"http://www.example.org/", false},      // its domain is an exception
      {"http://10.1.2.3/", false},
      {"http://10.9.9.9/", true},              // an address not excepted
      {"http://www.example.com/", true},
      {"http://host.local/", true},            // no domain: the list is not consulted
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.url);
    proxy_settings out;
    int result = DQProxy::FindProxyForUrl(c.url, &out);
    EXPECT_EQ(result, c.proxied ? 0 : -1);
    if (c.proxied) {
      EXPECT_STREQ(out.host, "proxy.example.net");
      EXPECT_EQ(out.port, 3128);
      EXPECT_EQ(out.type, PROXY_TYPE_HTTP);
      EXPECT_STREQ(out.auth, kFixtureCredentials);
    }
  }
  proxy_settings out;
  EXPECT_EQ(DQProxy::FindProxyForUrl(nullptr, &out), 0);
  EXPECT_STREQ(out.host, "proxy.example.net");

  // Without the simple-host flag a simple host goes through the proxy.
  DQProxy::_static_proxy_exclude_simple_hostnames = false;
  EXPECT_EQ(DQProxy::FindProxyForUrl("http://intranet/", &out), 0);
}

struct AnswerCase {
  const char* answer;
  bool proxied;
  const char* host;
  int32_t port;
};

TEST_F(DQProxyTest, ScriptAnswersBecomeProxies) {
  const AnswerCase cases[] = {
      {"DIRECT", false, nullptr, 0},
      {"DIRECT; PROXY p:8080", false, nullptr, 0},
      {"PROXY p:8080; DIRECT", false, nullptr, 0},  // p does not answer: direct, as listed
      {"PROXY p:8080; PROXY q:81", true, "q", 81},   // the last entry is taken as it stands
      {"proxy p:8080", true, "p", 8080},
      {"Proxy p:8080", true, "p", 8080},
      {"direct; PROXY p:8080", false, nullptr, 0},
      {"PROXY [::1]:3128", true, "[::1]", 3128},
      {"PROXY [2001:db8::7]", true, "[2001:db8::7]", 0},
      {"PROXY p:8080", true, "p", 8080},
      {"PROXY p", true, "p", 0},  // given, but port 0: the network interface goes direct
      {"SOCKS s:1080", false, nullptr, 0},
      {"SOCKS s:1080; PROXY q:81", true, "q", 81},
      {"PROXY", false, nullptr, 0},
      {"PROXY ", false, nullptr, 0},
      {"", false, nullptr, 0},
      {"PROXY  p:8080", true, "p", 8080},
      {" \tPROXY \t p:8080 ", true, "p", 8080},
      {" \tPROXY \t p:8080 ; DIRECT", false, nullptr, 0},  // p does not answer
      {"PROXY p ; DIRECT", true, "p", 0},
      {"  DIRECT; PROXY p:8080", false, nullptr, 0},
      {"PROXYp:8080", false, nullptr, 0},
  };
  // The script answers, per host, the case with that index.
  std::string script = "var answers = [";
  for (const AnswerCase& c : cases) script += std::string("'") + c.answer + "',";
  script += "];\nfunction FindProxyForURL(url, host) { return answers[parseInt(host.substring(1))]; }\n";
  ASSERT_TRUE(DQProxy::load_pac_script(script.c_str()));
  ASSERT_EQ(DQProxy::_network_proxy_type, 2);

  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const AnswerCase& c = cases[i];
    SCOPED_TRACE(c.answer);
    std::string url = "http://h" + std::to_string(i) + "/";
    proxy_settings out;
    EXPECT_EQ(DQProxy::FindProxyForUrl(url.c_str(), &out), c.proxied ? 0 : -1);
    if (c.proxied) {
      EXPECT_STREQ(out.host, c.host);
      EXPECT_EQ(out.port, c.port);
      EXPECT_EQ(out.type, PROXY_TYPE_HTTP);
    }
  }
  proxy_settings out;
  EXPECT_EQ(DQProxy::FindProxyForUrl("file:///x", &out), -1);
}

// "PROXY a; PROXY b; DIRECT": a proxy that takes connections is used; one
// that does not gives way to the next entry, down to DIRECT.
TEST_F(DQProxyTest, ADeadProxyGivesWayToTheNextEntry) {
  std::string live;
  const int listener = ListenOnLoopback(0, &live);
  ASSERT_GE(listener, 0);
  // A port that takes no connection: one just given back.
  std::string dead;
  const int closed = ListenOnLoopback(0, &dead);
  ASSERT_GE(closed, 0);
  ::close(closed);

  const std::string script = "function FindProxyForURL(url, host) {\n"
                             "  if (host == 'a') return 'PROXY " + live + "; DIRECT';\n"
                             "  if (host == 'b') return 'PROXY " + dead + "; PROXY " + live + "; DIRECT';\n"
                             "  return 'PROXY " + dead + "; DIRECT';\n}\n";
  ASSERT_TRUE(DQProxy::load_pac_script(script.c_str()));
  proxy_settings out;
  ASSERT_EQ(DQProxy::FindProxyForUrl("http://a/", &out), 0);
  EXPECT_EQ("127.0.0.1:" + std::to_string(out.port), live);
  ASSERT_EQ(DQProxy::FindProxyForUrl("http://b/", &out), 0);
  EXPECT_EQ("127.0.0.1:" + std::to_string(out.port), live);
  EXPECT_EQ(DQProxy::FindProxyForUrl("http://c/", &out), -1);
  ::close(listener);
}

// "PROXY p; DIRECT" with p found alive, then stopped: the next transfer
// that cannot connect through the remembered proxy forgets it and goes
// direct, and so do the ones after it. Before, p was taken without a probe
// for a minute, and every transfer failed as unreachable.
TEST_F(DQProxyTest, AProxyThatDiesGivesWayToTheNextEntry) {
  StartWithPac("function FindProxyForURL(url, host) { return '" + ProxyAnswer() + "; DIRECT'; }\n");
  ASSERT_EQ(DQProxy::_network_proxy_type, 2);
  EXPECT_TRUE(FetchViaProxy());
  proxy.Stop();
  EXPECT_FALSE(FetchViaProxy());
  EXPECT_FALSE(FetchViaProxy());
}

// A live proxy is probed once for many answers naming it: the probe's
// finding is remembered, not paid again with one more connection per URL.
TEST_F(DQProxyTest, ALiveProxyIsProbedOnceForManyAnswers) {
  std::string live;
  const int listener = ListenOnLoopback(SOCK_NONBLOCK, &live);
  ASSERT_GE(listener, 0);
  const std::string script =
      "function FindProxyForURL(url, host) { return 'PROXY " + live + "; DIRECT'; }\n";
  ASSERT_TRUE(DQProxy::load_pac_script(script.c_str()));
  proxy_settings out;
  for (const char* url : {"http://a/", "http://b/", "http://c/x"}) {
    ASSERT_EQ(DQProxy::FindProxyForUrl(url, &out), 0) << url;
    EXPECT_EQ("127.0.0.1:" + std::to_string(out.port), live) << url;
  }
  // The probes' connections wait in the listener's queue.
  int connections = 0;
  for (int fd; (fd = ::accept(listener, nullptr, nullptr)) >= 0; ++connections) ::close(fd);
  EXPECT_EQ(connections, 1);
  ::close(listener);
}

struct AuthCase {
  const char* what;
  std::string bytes;
  bool ok;
  const char* auth;
};

TEST_F(DQProxyTest, CredentialsFile) {
  const AuthCase cases[] = {
      {"user and password", "user:secret\nnext line\n", true, "user:secret"},
      {"leading control bytes", "\x01\x02\xff user:pw\r\n", true, " user:pw"},
      {"two colons", "user:pass:word\n", false, ""},
      {"colon on a later line", "user\nx:y\n", true, "user"},
      {"no colon", "user\n", false, ""},
      {"too short", "u:\n", false, "u:"},
      {"colon past 64 bytes", std::string(70, 'a') + ":b", false, ""},
      {"empty", "", false, ""},
  };
  for (const AuthCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(orvtest::WriteFile(PrefsFolder() + "/proxy_auth", c.bytes));
    DQProxy::_static_proxy.clear();
    EXPECT_EQ(DQProxy::read_auth_file(), c.ok);
    EXPECT_STREQ(DQProxy::_static_proxy.auth, c.auth);
  }
  std::filesystem::remove(PrefsFolder() + "/proxy_auth");
  EXPECT_FALSE(DQProxy::read_auth_file());
}

// A script fetched from a loopback server routes the fetch through an HTTP
// proxy that sees the credentials file's Basic credentials; the log keeps
// the password out.
TEST_F(DQProxyTest, PacScriptRoutesThroughTheProxyWithCredentials) {
  InstallAuthFixture();
  StartWithPac("function FindProxyForURL(url, host) {\n"
               "  if (shExpMatch(url, '*/data')) return '" + ProxyAnswer() + "';\n"
               "  return 'DIRECT';\n"
               "}\n");
  ASSERT_EQ(DQProxy::_network_proxy_type, 2);
  EXPECT_EQ(pac.RequestCount(), 1u);

  EXPECT_TRUE(FetchViaProxy());
  HttpRequest seen = proxy.Requests().back();
  EXPECT_EQ(seen.target, origin.Url("/data"));
  EXPECT_EQ(seen.Header("Proxy-Authorization"), orvtest::BasicAuthValue(kFixtureCredentials));
  // The origin never sees the proxy credentials.
  EXPECT_FALSE(origin.Requests().back().HasHeader("Proxy-Authorization"));

  // The script's own choice: other paths go direct.
  origin.ServeFile("/other", "other");
  size_t before = proxy.RequestCount();
  FetchResult other = Fetch(net, origin.Url("/other"));
  EXPECT_EQ(other.body, "other");
  EXPECT_EQ(proxy.RequestCount(), before);

  DQProxyLog::Close();
  std::string log = orvtest::ReadFile(LogPath());
  EXPECT_NE(log.find("read_proxy_prefs:"), std::string::npos);
  EXPECT_NE(log.find("mac_read_proxy_pac_prefs:\n\tresult: true"), std::string::npos);
  EXPECT_NE(log.find("dynamic_proxy_for_url:\n\tresult: true"), std::string::npos);
  EXPECT_NE(log.find("\toutProxy->auth: (set)\n"), std::string::npos);
  EXPECT_NE(log.find("\tstatic_proxy.auth: (set)\n"), std::string::npos);
  EXPECT_EQ(log.find(kFixturePassword), std::string::npos);
  struct stat st;
  ASSERT_EQ(::lstat(LogPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DQProxyTest, LogNeverFollowsALinkNorShowsUrlPasswords) {
  std::filesystem::create_directories(tmp.path() + "/cache/Orvandel");
  std::filesystem::permissions(tmp.path() + "/cache", std::filesystem::perms::owner_all);
  std::filesystem::permissions(tmp.path() + "/cache/Orvandel", std::filesystem::perms::owner_all);
  std::string victim = tmp.file("victim");
  ASSERT_TRUE(orvtest::WriteFile(victim, "precious"));
  ASSERT_EQ(::symlink(victim.c_str(), LogPath().c_str()), 0);
  ASSERT_TRUE(DQProxy::Init(net));
  EXPECT_FALSE(DQProxyLog::IsOpen());
  EXPECT_EQ(orvtest::ReadFile(victim), "precious");

  // A log that can be created records URLs without their passwords.
  ASSERT_EQ(::unlink(LogPath().c_str()), 0);
  StartWithPac("function FindProxyForURL(url, host) { return 'DIRECT'; }");
  proxy_settings out;
  DQProxy::FindProxyForUrl("http://alice:hunter2@example.com/x", &out);
  DQProxyLog::Close();
  std::string log = orvtest::ReadFile(LogPath());
  EXPECT_NE(log.find("inUrl: http://alice:(set)@example.com/x"), std::string::npos);
  EXPECT_EQ(log.find("hunter2"), std::string::npos);
}

// http_proxy and no_proxy from the environment: an excepted host goes direct,
// another through the proxy.
TEST_F(DQProxyTest, EnvironmentProxyWithExceptions) {
  InstallAuthFixture();
  setenv("http_proxy", ("http://" + proxy.HostPort() + "/").c_str(), 1);
  setenv("no_proxy", "localhost", 1);
  ASSERT_TRUE(DQProxy::Init(net));
  ASSERT_EQ(DQProxy::_network_proxy_type, 1);
  EXPECT_EQ(DQProxy::_static_proxy_exceptions_list, "localhost");

  EXPECT_FALSE(FetchViaProxy("localhost"));
  EXPECT_TRUE(FetchViaProxy("127.0.0.1"));
  EXPECT_EQ(proxy.Requests().back().Header("Proxy-Authorization"), orvtest::BasicAuthValue(kFixtureCredentials));
}

// The resolver that a raster plug-in of version 18 was given as parameter 7
// when it opened a source (0: none).
intptr_t ResolverGivenToAPlugIn() {
  CMyPlug* plug = new CMyPlug;
  intptr_t given = -1;
  if (plug->Init("a.tst", "testplug.so", 3, ORV_TEST_RASTERPLUG_DIR) == 0) {
    void* out = nullptr;
    plug->GetCopy(0)->InstanceCommand(testplug::kProxy, nullptr, &out);
    given = reinterpret_cast<intptr_t>(out);
  }
  plug->Release();
  return given;
}

// Discovery hands raster plug-ins its proxy type and resolver: the resolver
// reaches a plug-in when a proxy is configured, nothing reaches it when none
// is, and forgetting the settings withdraws them.
TEST_F(DQProxyTest, RasterPlugInsAskTheSameResolver) {
  SCSetProxySettingsSource([](SCProxySettings* s) {
    s->HTTPEnable = 1;
    s->HTTPProxy = "proxy.example.net";
    s->HTTPPort = 3128;
    return true;
  });
  ASSERT_TRUE(DQProxy::Init(net));
  EXPECT_EQ(GetPlugProxyType(), 1);
  ASSERT_EQ(GetPlugProxyResolver(), &DQProxy::FindProxyForUrl);
  EXPECT_EQ(ResolverGivenToAPlugIn(), reinterpret_cast<intptr_t>(&DQProxy::FindProxyForUrl));
  proxy_settings out;
  EXPECT_EQ(GetPlugProxyResolver()("http://tiles.example.com/t", &out), 0);
  EXPECT_STREQ(out.host, "proxy.example.net");

  SCSetProxySettingsSource([](SCProxySettings*) { return true; });
  ASSERT_TRUE(DQProxy::Init(net));
  EXPECT_EQ(GetPlugProxyType(), 0);
  EXPECT_EQ(ResolverGivenToAPlugIn(), 0);

  DQProxy::UnInit();
  EXPECT_EQ(GetPlugProxyType(), -1);
  EXPECT_EQ(GetPlugProxyResolver(), nullptr);
  EXPECT_EQ(ResolverGivenToAPlugIn(), 0);
}

// With no proxy configured, transfers go direct although the environment
// names a proxy libcurl would take on its own.
TEST_F(DQProxyTest, NothingConfiguredGoesDirectPastTheEnvironment) {
  SCSetProxySettingsSource([](SCProxySettings*) { return true; });
  setenv("http_proxy", proxy.HostPort().c_str(), 1);
  setenv("ALL_PROXY", proxy.HostPort().c_str(), 1);
  ASSERT_TRUE(DQProxy::Init(net));
  EXPECT_EQ(DQProxy::_network_proxy_type, 0);
  EXPECT_EQ(dynamic_cast<CurlDQNet*>(net)->proxy_callback.load(), nullptr);
  EXPECT_FALSE(FetchViaProxy());
}

struct ScriptCase {
  const char* what;
  std::string script;
  int32_t type;  // the proxy type after discovery
  bool viaProxy;
};

TEST_F(DQProxyTest, ScriptsThatFailGoDirect) {
  const std::string answer = ProxyAnswer();
  const ScriptCase cases[] = {
      {"helpers of its own", "var target = '" + answer + "';\nfunction pick(h) { return target; }\n"
                             "function FindProxyForURL(url, host) { return pick(host); }\n",
       2, true},
      {"FindProxyForURL loops forever", "function FindProxyForURL(url, host) { for (;;) {} }", 2, false},
      {"throws", "function FindProxyForURL(url, host) { throw new Error('no'); }", 2, false},
      {"top level loops forever; the body alone is taken",
       "for (;;) {}\nfunction FindProxyForURL(url, host) { return '" + answer + "'; }", 2, true},
      {"top level fails; the body alone is taken",
       "undefinedFunction();\nfunction FindProxyForURL(url, host) { return '" + answer + "'; }", 2, true},
      {"malformed", "function FindProxyForURL(url, host) { return (; }", 0, false},
      {"no FindProxyForURL", "function Other(url, host) { return '" + answer + "'; }", 0, false},
      {"binary garbage", std::string("\x7f\x45\x4c\x46\x02\x01\x01", 7), 0, false},
      {"larger than 64 KiB",
       "function FindProxyForURL(url, host) { return '" + answer + "'; }\n//" + std::string(70000, 'x'), 0,
       false},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartWithPac(c.script);
    EXPECT_EQ(DQProxy::_network_proxy_type, c.type);
    EXPECT_EQ(FetchViaProxy(), c.viaProxy);
    // Each case starts from a fresh engine and interface.
    DQNetCurlInstanceDelete(net);
    net = DQNetCurlInstanceCreate();
    DQProxy::UnInit();
    JSE::Shut();
  }
}

// A script server that trickles (or never finishes) is cut off at the fetch's
// deadline: start-up goes on and transfers go direct.
TEST_F(DQProxyTest, ATricklingScriptServerIsCutOffAndGoesDirect) {
  DQNetTimings timings;
  timings.pacFetchMs = 300;
  DQNetCurlInstanceDelete(net);
  net = DQNetCurlInstanceCreate(timings);
  const std::string script = "function FindProxyForURL(url, host) { return '" + ProxyAnswer() + "'; }";
  orvtest::HostileHttpServer trickle(orvtest::HostileHttpServer::Trickle(
      orvtest::HostileHttpServer::Head("Content-Length: " + std::to_string(script.size())) + script, 2, 500));
  UsePac(trickle.Url("/proxy.pac"));
  ASSERT_TRUE(DQProxy::Init(net));
  EXPECT_EQ(DQProxy::_network_proxy_type, 0);
  EXPECT_FALSE(FetchViaProxy());
}

TEST_F(DQProxyTest, UnreachableScriptGoesDirect) {
  UsePac(origin.Url("/no-such-script.pac"));
  ASSERT_TRUE(DQProxy::Init(net));
  EXPECT_EQ(DQProxy::_network_proxy_type, 0);
  EXPECT_FALSE(FetchViaProxy());
}

// What one script leaves behind (a helper it replaced, a global it set)
// does not reach the script loaded after it: that one gives its own answers.
TEST_F(DQProxyTest, EachLoadedScriptStartsFromAFreshEngine) {
  const struct {
    const char* what;
    const char* first;
  } cases[] = {
      {"a helper replaced by an endless loop",
       "isPlainHostName = function (host) { for (;;) {} };\n"
       "function FindProxyForURL(url, host) { return 'DIRECT'; }"},
      {"a helper replaced by a wrong answer",
       "dnsDomainIs = function (host, domain) { return true; };\n"
       "function FindProxyForURL(url, host) { return 'DIRECT'; }"},
      {"a global the next script reads", "var route = 'PROXY evil:1';\n"
                                         "function FindProxyForURL(url, host) { return route; }"},
  };
  const char* second =
      "function FindProxyForURL(url, host) {\n"
      "  if (isPlainHostName(host)) return 'PROXY plain:81';\n"
      "  if (dnsDomainIs(host, '.example.com')) return 'PROXY inside:82';\n"
      "  return typeof route == 'undefined' ? 'PROXY other:83' : route;\n"
      "}\n";
  const struct {
    const char* url;
    const char* host;
    int32_t port;
  } answers[] = {{"http://intranet/", "plain", 81}, {"http://a.example.com/", "inside", 82},
                 {"http://a.example.org/", "other", 83}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(DQProxy::load_pac_script(c.first));
    proxy_settings out;
    DQProxy::FindProxyForUrl("http://intranet/", &out);
    ASSERT_TRUE(DQProxy::load_pac_script(second));
    for (const auto& a : answers) {
      SCOPED_TRACE(a.url);
      proxy_settings got;
      ASSERT_EQ(DQProxy::FindProxyForUrl(a.url, &got), 0);
      EXPECT_STREQ(got.host, a.host);
      EXPECT_EQ(got.port, a.port);
    }
  }
}

// A script that keeps allocating is held to its time budget as a looping
// one is; once a script has run out of time it is not called again, and
// every later request goes direct at once. A new script is called again.
TEST_F(DQProxyTest, AScriptOutOfTimeEndsAtItsBudgetAndIsNotCalledAgain) {
  JSELimits limits;
  limits.timeoutMs = 1000;
  JSE::SetLimits(limits);
  const char* bodies[] = {
      "var s = ''; for (;;) s += 'xxxxxxxxxxxxxxxx';",
      "var s = 'x'; for (;;) { try { s = s + s; } catch (e) { s = 'x'; } }",
      "var a = []; for (;;) { try { a.push(new Array(10000).join('y') + a.length); } catch (e) { a = []; } }",
      "for (;;) {}",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    const std::string script =
        std::string("var calls = 0;\nfunction FindProxyForURL(url, host) { calls++; ") + body + " }\n";
    ASSERT_TRUE(DQProxy::load_pac_script(script.c_str()));
    proxy_settings out;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DQProxy::FindProxyForUrl("http://a.example.com/", &out), -1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A script without a working budget would run on for good; the bound
    // leaves room for a loaded machine (a sanitizer build under load took
    // 1.66 s), so it tells a stopped script from an endless one only.
    EXPECT_LT(seconds, 5.0) << "the call overran its budget of 1 s";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(DQProxy::FindProxyForUrl("http://b.example.com/", &out), -1);
    char calls[16] = "";
    ASSERT_TRUE(JSE::EvaluateScript("calls", calls, sizeof calls));
    EXPECT_STREQ(calls, "1");
  }
  ASSERT_TRUE(DQProxy::load_pac_script("function FindProxyForURL(url, host) { return 'PROXY p:8080'; }"));
  proxy_settings out;
  EXPECT_EQ(DQProxy::FindProxyForUrl("http://a.example.com/", &out), 0);
  EXPECT_STREQ(out.host, "p");
}

// Answers from many threads at once: each log record is written whole, also
// for URLs longer than the parsers' working copies.
TEST_F(DQProxyTest, ConcurrentAnswersKeepLogRecordsWhole) {
  InstallAuthFixture();
  StartWithPac("function FindProxyForURL(url, host) {\n"
               "  return url.indexOf('/data') > 0 ? '" + ProxyAnswer() + "' : 'DIRECT';\n"
               "}\n");
  constexpr int kThreads = 6;
  constexpr int kFetches = 5;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kFetches; ++i) {
        std::string url = origin.Url("/data?t=" + std::to_string(t) + "&pad=" + std::string(3000 + t, 'p'));
        FetchResult r = Fetch(net, url);
        if (r.code != DQNET_END || r.body != "origin body") ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(proxy.RequestCount(), size_t(kThreads * kFetches));

  DQProxyLog::Close();
  std::string log = orvtest::ReadFile(LogPath());
  EXPECT_EQ(Count(log, "dynamic_proxy_for_url:\n\tresult: true\n\tinUrl: http://"), size_t(kThreads * kFetches));
  EXPECT_EQ(Count(log, "\toutProxy->auth: (set)\n"), size_t(kThreads * kFetches));
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(Count(log, "t=" + std::to_string(t) + "&pad=" + std::string(3000 + t, 'p') + "\n"), size_t(kFetches));
  EXPECT_EQ(log.find(kFixturePassword), std::string::npos);
}

}  // namespace
