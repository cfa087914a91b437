#include "platform/sysconfig/SystemProxySettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

class SystemProxySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"}) unsetenv(name);
    setenv("HOME", tmp.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmp.path() + "/config").c_str(), 1);
    std::filesystem::create_directories(tmp.path() + "/config/Orvandel");
  }
  void TearDown() override { SCSetProxySettingsSource({}); }

  static SCProxySettings Copy() {
    SCProxySettings s;
    EXPECT_TRUE(SCCopyProxySettings(&s));
    return s;
  }

  void WriteSettingsFile(const std::string& text, mode_t mode = 0600) {
    std::string path = SCProxySettingsFilePath();
    ASSERT_EQ(path, tmp.path() + "/config/Orvandel/proxy_settings");
    ASSERT_TRUE(orvtest::WriteFile(path, text));
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }

  orvtest::TempDir tmp;
};

struct ProxyVariableCase {
  const char* value;
  bool taken;
  const char* host;
  long port;
};

TEST_F(SystemProxySettingsTest, HttpProxyVariableGivesHostAndPort) {
  const ProxyVariableCase cases[] = {
      {"proxy.example.com:3128", true, "proxy.example.com", 3128},
      {"http://proxy.example.com:8080/", true, "proxy.example.com", 8080},
      {"HTTP://10.0.0.1:80", true, "10.0.0.1", 80},
      {"http://user:secret@proxy:3128", true, "proxy", 3128},  // credentials are never taken from here
      {"proxy", true, "proxy", 1080},
      {"  proxy:3128  ", true, "proxy", 3128},
      {"[::1]:3128", true, "[::1]", 3128},
      {"socks5://proxy:1080", false, nullptr, 0},
      {"https://proxy:443", false, nullptr, 0},
      {"proxy:0", false, nullptr, 0},
      {"proxy:99999", false, nullptr, 0},
      {"proxy:12ab", false, nullptr, 0},
      {":3128", false, nullptr, 0},
      {"[::1", false, nullptr, 0},
  };
  for (const ProxyVariableCase& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("http_proxy", c.value, 1);
    SCProxySettings s = Copy();
    if (c.taken) {
      ASSERT_TRUE(s.HTTPEnable && s.HTTPProxy && s.HTTPPort);
      EXPECT_EQ(*s.HTTPEnable, 1);
      EXPECT_EQ(*s.HTTPProxy, c.host);
      EXPECT_EQ(*s.HTTPPort, c.port);
    } else {
      EXPECT_FALSE(s.HTTPEnable || s.HTTPProxy || s.HTTPPort);
    }
  }
  // The upper-case name is read when the lower-case one is not set.
  unsetenv("http_proxy");
  setenv("HTTP_PROXY", "upper:81", 1);
  EXPECT_EQ(Copy().HTTPProxy.value_or(""), "upper");
  setenv("http_proxy", "lower:82", 1);
  EXPECT_EQ(Copy().HTTPProxy.value_or(""), "lower");
}

TEST_F(SystemProxySettingsTest, NoProxyVariableGivesTheExceptions) {
  setenv("http_proxy", "proxy:3128", 1);
  setenv("no_proxy", "localhost, .example.com <local>,,10.1.2.3", 1);
  SCProxySettings s = Copy();
  ASSERT_TRUE(s.ExceptionsList);
  EXPECT_EQ(*s.ExceptionsList, (std::vector<std::string>{"localhost", ".example.com", "10.1.2.3"}));
  EXPECT_EQ(s.ExcludeSimpleHostnames.value_or(0), 1);
  EXPECT_EQ(s.HTTPEnable.value_or(0), 1);

  setenv("no_proxy", "localhost", 1);
  EXPECT_FALSE(Copy().ExcludeSimpleHostnames);
  // "*": nothing goes through the proxy.
  setenv("no_proxy", "*", 1);
  EXPECT_EQ(Copy().HTTPEnable.value_or(1), 0);
}

TEST_F(SystemProxySettingsTest, NothingSetGivesNoEntries) {
  SCProxySettings s = Copy();
  EXPECT_FALSE(s.HTTPEnable || s.HTTPProxy || s.HTTPPort || s.ExcludeSimpleHostnames || s.ExceptionsList ||
               s.ProxyAutoConfigEnable || s.ProxyAutoConfigURLString);
}

TEST_F(SystemProxySettingsTest, SettingsFileReplacesTheEnvironmentEntryByEntry) {
  setenv("http_proxy", "envproxy:3128", 1);
  setenv("no_proxy", "localhost", 1);
  WriteSettingsFile(
      "# proxy settings\n"
      "HTTPPort = 8080\n"
      "ExceptionsList = example.org, 10.0.0.1 , \n"
      "ProxyAutoConfigEnable=1\n"
      "ProxyAutoConfigURLString = http://127.0.0.1:9/proxy.pac\r\n"
      "ExcludeSimpleHostnames = yes\n"  // not a number: ignored
      "no equals sign here\n"
      "Unknown = 5\n");
  SCProxySettings s = Copy();
  EXPECT_EQ(s.HTTPProxy.value_or(""), "envproxy");
  EXPECT_EQ(s.HTTPPort.value_or(0), 8080);
  EXPECT_EQ(s.ExceptionsList.value_or(std::vector<std::string>{}),
            (std::vector<std::string>{"example.org", "10.0.0.1"}));
  EXPECT_EQ(s.ProxyAutoConfigEnable.value_or(0), 1);
  EXPECT_EQ(s.ProxyAutoConfigURLString.value_or(""), "http://127.0.0.1:9/proxy.pac");
  EXPECT_FALSE(s.ExcludeSimpleHostnames);
}

TEST_F(SystemProxySettingsTest, ASettingsFileOthersCanWriteIsIgnored) {
  WriteSettingsFile("HTTPEnable = 1\nHTTPProxy = evil\nHTTPPort = 1\n", 0666);
  EXPECT_FALSE(Copy().HTTPProxy);
  WriteSettingsFile("HTTPEnable = 1\nHTTPProxy = good\nHTTPPort = 1\n", 0600);
  EXPECT_EQ(Copy().HTTPProxy.value_or(""), "good");
}

TEST_F(SystemProxySettingsTest, AnInstalledSourceReplacesEverything) {
  setenv("http_proxy", "envproxy:3128", 1);
  SCSetProxySettingsSource([](SCProxySettings* s) {
    s->ProxyAutoConfigEnable = 1;
    s->ProxyAutoConfigURLString = "http://127.0.0.1/x.pac";
    return true;
  });
  SCProxySettings s = Copy();
  EXPECT_FALSE(s.HTTPProxy);
  EXPECT_EQ(s.ProxyAutoConfigURLString.value_or(""), "http://127.0.0.1/x.pac");

  SCSetProxySettingsSource([](SCProxySettings*) { return false; });
  SCProxySettings none;
  EXPECT_FALSE(SCCopyProxySettings(&none));

  SCSetProxySettingsSource({});
  EXPECT_EQ(Copy().HTTPProxy.value_or(""), "envproxy");
  EXPECT_FALSE(SCCopyProxySettings(nullptr));
}

TEST(SystemProxySettingsText, MalformedTextIsIgnored) {
  SCProxySettings s;
  EXPECT_EQ(SCApplyProxySettingsText("", &s), 0);
  EXPECT_EQ(SCApplyProxySettingsText("=\n==\n = 1\nHTTPPort=\nHTTPPort=99999999999999999999\n", &s), 0);
  EXPECT_EQ(SCApplyProxySettingsText(std::string("HTTPProxy = a\x01" "b\nHTTPProxy=\xff\n"), &s), 0);
  EXPECT_FALSE(s.HTTPPort || s.HTTPProxy);
  EXPECT_EQ(SCApplyProxySettingsText("HTTPENABLE = -1\nhttpproxy=p", &s), 2);
  EXPECT_EQ(s.HTTPEnable.value_or(0), -1);
  EXPECT_EQ(s.HTTPProxy.value_or(""), "p");
  EXPECT_EQ(SCApplyProxySettingsText("HTTPPort = 1", nullptr), 0);
}

}  // namespace
