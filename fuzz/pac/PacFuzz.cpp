// Proxy auto-configuration from untrusted input: the script is evaluated and
// asked for the proxy of a few URLs, its answers parsed; or, when the first
// byte is odd, the rest of the input is the script's answer itself. The URL
// parsers get the input too. Then a second, sound script is loaded in the
// same engine: whatever the first one left behind (helpers replaced, globals
// set, a time-out) must not change the second one's answers. No connection
// is opened: a proxy named "dead" is taken not to answer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/net/DQProxy.h"
#include "jse/JSE.h"

namespace {

// A script whose FindProxyForURL answers exactly `answer`.
std::string AnswerScript(const std::string& answer) {
  std::string script = "function FindProxyForURL(url, host) { return '";
  for (unsigned char c : answer) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
    script += escaped;
  }
  return script + "'; }";
}

// A script that leans on the helpers and on a global it does not define.
const char kSecondScript[] =
    "function FindProxyForURL(url, host) {\n"
    "  if (isPlainHostName(host)) return 'PROXY plain:81';\n"
    "  if (dnsDomainIs(host, '.example.com') && shExpMatch(url, 'http://*')) return 'PROXY inside:82';\n"
    "  return typeof route == 'undefined' ? 'PROXY other:83' : 'DIRECT';\n"
    "}\n";

// The second script's answers, whatever came before it. The sound script
// gets a budget no pause of a loaded machine reaches (the hostile ones keep
// their short one), so its answers depend on the first script alone.
void CheckSecondScript() {
  const JSELimits hostile = JSE::Limits();
  JSELimits sound = hostile;
  sound.timeoutMs = 20000;
  JSE::SetLimits(sound);
  if (!DQProxy::load_pac_script(kSecondScript)) __builtin_trap();
  const struct {
    const char* url;
    const char* host;
    int32_t port;
  } answers[] = {{"http://intranet/", "plain", 81}, {"http://a.example.com/", "inside", 82},
                 {"http://a.example.org/", "other", 83}};
  for (const auto& a : answers) {
    proxy_settings out;
    if (DQProxy::FindProxyForUrl(a.url, &out) != 0 || std::strcmp(out.host, a.host) != 0 || out.port != a.port)
      __builtin_trap();
  }
  JSE::SetLimits(hostile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool configured = [] {
    // Answers with a fallback ask whether their proxy answers: without a
    // connection to wherever the input points, proxies named "dead" do not.
    DQProxy::_proxy_probe = [](const char* host, long) { return std::strstr(host, "dead") == nullptr; };
    JSELimits limits;
    limits.timeoutMs = 10;
    limits.regexpStepLimit = 100000;
    JSE::SetLimits(limits);
    return true;
  }();
  (void)configured;

  std::string input(reinterpret_cast<const char*>(data), size);
  // A fresh engine for every input, so inputs do not see each other's globals.
  DQProxy::UnInit();
  JSE::Shut();

  std::string script = !input.empty() && (input[0] & 1) ? AnswerScript(input.substr(1)) : input;
  DQProxy::load_pac_script(script.c_str());
  proxy_settings out;
  for (const char* url : {"http://www.example.co.uk:8080/path?q=1", "https://10.1.2.3/", "http://intranet/"})
    DQProxy::FindProxyForUrl(url, &out);
  DQProxy::FindProxyForUrl(nullptr, &out);
  DQProxy::FindProxyForUrl(input.c_str(), &out);

  char text[DQProxy::kTextMax + 1];
  long port = 0;
  bool simple = false;
  DQProxy::ExtractHostPortFromUrl(input.c_str(), text, &port);
  DQProxy::ParsePacAnswer(input.c_str(), text, &port);
  DQProxy::ExtractDomainFromUrl(input.c_str(), text, &simple);
  DQProxy::isTLD(input.c_str());
  JSE::ExtractFunctionBody(input.c_str(), "FindProxyForURL", text, sizeof text);

  CheckSecondScript();
  return 0;
}
