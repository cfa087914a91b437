// mptcat and mptserve as a user runs them: the server started on a free
// port in the background, mptcat streaming "NAME@127.0.0.1:P" through it,
// directly or through a real proxy on loopback (tinyproxy) named by the
// environment, the settings file or a proxy auto-config script; the PNG is
// byte for byte the one mptcat writes from the file. A server that refuses
// the database makes mptcat end with the open's code; one that does not have
// it makes mptcat say so; one that trickles or lies ends the run within
// --timeout, with mptcat's memory bounded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/hostile/HostileHttpServer.h"
#include "tests/support/net/LoopbackHttpServer.h"
#include "tests/support/net/TinyProxy.h"

namespace {

// mptserve in the background, stopped (SIGTERM) when the object goes.
class ServeProcess {
 public:
  ServeProcess(const std::string& dir, const std::string& args) {
    int out[2];
    if (pipe(out) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      const std::string cmd = "exec " + std::string(MPTSERVE) + " " + dir + " --port 0 " + args;
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(out[1]);
    // "listening on 127.0.0.1:P"
    FILE* in = fdopen(out[0], "r");
    char line[256] = {};
    if (in != nullptr && std::fgets(line, sizeof line, in) != nullptr) {
      const std::string text = line;
      const size_t at = text.find("listening on ");
      if (at != std::string::npos) {
        m_hostPort = text.substr(at + 13);
        while (!m_hostPort.empty() && (m_hostPort.back() == '\n' || m_hostPort.back() == '\r')) m_hostPort.pop_back();
      }
    }
    if (in != nullptr) std::fclose(in);
  }
  ~ServeProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status = 0;
      waitpid(m_pid, &status, 0);
    }
  }
  const std::string& HostPort() const { return m_hostPort; }

 private:
  pid_t m_pid = -1;
  std::string m_hostPort;
};

struct tRun {
  int code = -1;
  std::string out, err;
  long maxRssKb = 0;  // the peak memory of the run
  double seconds = 0;  // how long the run took
};

// Runs mptcat with args in an environment of its own: HOME and the XDG
// folders in `home`, no proxy variables but those in `env`. The run is
// waited for with a bound (then killed: code -1).
tRun RunCat(const std::string& home, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env = {}) {
  const std::string out = home + "/stdout", err = home + "/stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
      unsetenv(name);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, STDOUT_FILENO);
    dup2(e, STDERR_FILENO);
    std::vector<std::string> copy = args;
    std::vector<char*> argv{const_cast<char*>(MPTCAT)};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(MPTCAT, argv.data());
    _exit(127);
  }
  tRun r;
  int status = 0;
  rusage usage{};
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(120);
  pid_t done = 0;
  while ((done = wait4(pid, &status, WNOHANG, &usage)) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (done == 0) {
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
  } else if (WIFEXITED(status)) {
    r.code = WEXITSTATUS(status);
  }
  r.maxRssKb = usage.ru_maxrss;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.out = orvtest::ReadFile(out);
  r.err = orvtest::ReadFile(err);
  return r;
}

class NetCatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("sample.mpt"), 1024, 1024, 4, &db, &error)) << error;
  }
  tRun Cat(const std::string& args) {
    const std::string cmd = std::string(MPTCAT) + " " + args + " >" + dir.file("stdout") + " 2>" + dir.file("stderr");
    const int status = std::system(cmd.c_str());
    tRun r;
    r.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = orvtest::ReadFile(dir.file("stdout"));
    r.err = orvtest::ReadFile(dir.file("stderr"));
    return r;
  }

  orvtest::TempDir dir;
  streamtest::tTestDb db;
};

TEST_F(NetCatTest, StreamsThroughTheServerTheSamePngAsFromTheFile) {
  ServeProcess server(dir.path(), "");
  ASSERT_FALSE(server.HostPort().empty());
  for (const char* level : {"3", "1"}) {
    SCOPED_TRACE(level);
    const tRun local = Cat(db.path + " --level " + level + " -o " + dir.file("local.png"));
    ASSERT_EQ(0, local.code) << local.err;
    const tRun remote = Cat("sample.mpt@" + server.HostPort() + " --level " + level + " -o " + dir.file("net.png"));
    ASSERT_EQ(0, remote.code) << remote.err;
    const std::string a = orvtest::ReadFile(dir.file("local.png")), b = orvtest::ReadFile(dir.file("net.png"));
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the PNGs differ";
  }
}

TEST_F(NetCatTest, RefusedOrUnknownDatabasesEndWithTheReason) {
  const struct {
    const char* serverArgs;
    const char* name;
    const char* code;
  } cases[] = {
      {"--header-error 50002", "sample.mpt", "(-27)"},
      {"", "absent.mpt", "does not have absent.mpt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServeProcess server(dir.path(), c.serverArgs);
    ASSERT_FALSE(server.HostPort().empty());
    const tRun r = Cat(std::string(c.name) + "@" + server.HostPort() + " -o " + dir.file("x.png"));
    EXPECT_EQ(1, r.code);
    EXPECT_NE(std::string::npos, r.err.find(c.code)) << r.err;
  }
}

// Through a real proxy: named by http_proxy, by the settings file, and by a
// proxy auto-config script fetched over HTTP. The proxy saw the requests.
TEST_F(NetCatTest, StreamsThroughAProxyFromEachKindOfSetting) {
  ServeProcess server(dir.path(), "");
  ASSERT_FALSE(server.HostPort().empty());
  orvtest::TempDir proxyDir, home;
  orvtest::TinyProxy proxy(proxyDir.path());
  ASSERT_TRUE(proxy.Running()) << proxy.Error();
  const tRun local = Cat(db.path + " --level 2 -o " + dir.file("local.png"));
  ASSERT_EQ(0, local.code) << local.err;

  orvtest::LoopbackHttpServer pac;
  pac.ServeFile("/proxy.pac", "function FindProxyForURL(url, host) { return 'PROXY " + proxy.HostPort() + "'; }",
                "application/x-ns-proxy-autoconfig");
  const std::string prefs = home.path() + "/config/Orvandel";
  std::filesystem::create_directories(prefs);
  std::filesystem::permissions(home.path() + "/config", std::filesystem::perms::owner_all);
  std::filesystem::permissions(prefs, std::filesystem::perms::owner_all);
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
    std::string settings;  // the settings file ("" none)
  } cases[] = {
      {"http_proxy", {{"http_proxy", "http://" + proxy.HostPort()}}, ""},
      {"settings file", {}, "HTTPEnable = 1\nHTTPProxy = 127.0.0.1\nHTTPPort = " + std::to_string(proxy.port()) + "\n"},
      {"auto-config script", {},
       "ProxyAutoConfigEnable = 1\nProxyAutoConfigURLString = " + pac.Url("/proxy.pac") + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(prefs + "/proxy_settings");
    if (!c.settings.empty()) {
      ASSERT_TRUE(orvtest::WriteFile(prefs + "/proxy_settings", c.settings));
      chmod((prefs + "/proxy_settings").c_str(), 0600);
    }
    const int before = proxy.LoggedRequests(server.HostPort());
    const tRun r = RunCat(home.path(), {"sample.mpt@" + server.HostPort(), "--level", "2", "-o", dir.file("proxied.png")},
                          c.env);
    ASSERT_EQ(0, r.code) << r.err;
    EXPECT_GT(proxy.LoggedRequests(server.HostPort()), before);
    EXPECT_TRUE(orvtest::ReadFile(dir.file("local.png")) == orvtest::ReadFile(dir.file("proxied.png")))
        << "the PNGs differ";
  }
}

// Servers that hold or bloat the client: the run ends within --timeout with
// a clear message, and a reply that never ends leaves mptcat's memory near
// that of a normal job.
TEST_F(NetCatTest, HostileServersEndTheRunWithItsMemoryBounded) {
  std::string lying = orvtest::HostileHttpServer::Head("") + std::string("MSRV\x95\0", 6);
  lying += std::string("\x00\x40\x06\x00", 4);  // 409,600 bytes of header reply, then no end
  const struct {
    const char* what;
    orvtest::HostileScript script;
    const char* timeout;
    const char* says;
  } cases[] = {
      {"trickles the header reply", orvtest::HostileHttpServer::Trickle(lying + std::string(4000, 'x'), 2, 500), "1500",
       "--timeout"},
      {"claims a header reply and never ends", orvtest::HostileHttpServer::Endless(lying, std::string(65536, 'x')),
       "20000", "cannot open"},
  };
  orvtest::TempDir home;
  // The memory of a normal job in this build (sanitizers add their own).
  const tRun normal = RunCat(home.path(), {db.path, "--level", "2", "-o", dir.file("normal.png")});
  ASSERT_EQ(0, normal.code) << normal.err;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    orvtest::HostileHttpServer server(c.script);
    const tRun r =
        RunCat(home.path(), {"sample.mpt@" + server.HostPort(), "-o", dir.file("x.png"), "--timeout", c.timeout});
    EXPECT_EQ(1, r.code);
    EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
    EXPECT_LT(r.maxRssKb, normal.maxRssKb + 64 * 1024) << "mptcat grew to " << r.maxRssKb << " KiB, "
                                                        << normal.maxRssKb << " KiB for a normal job";
    // --timeout bounds the whole run, the question of why the open failed
    // included; the grace covers the start and the leaving of the server
    // (before, that question waited a full minute on a trickling server).
    EXPECT_LT(r.seconds, std::atoi(c.timeout) / 1000.0 + 20) << "mptcat ran " << r.seconds << " s";
  }
}

}  // namespace
