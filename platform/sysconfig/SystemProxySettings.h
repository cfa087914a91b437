// The system's proxy settings: the seven entries of the proxy dictionary that
// proxy discovery reads. They come from the environment (http_proxy or
// HTTP_PROXY as host:port; no_proxy or NO_PROXY as a list of exceptions, where
// "<local>" means simple host names and "*" means no proxy at all), then from
// the optional settings file "proxy_settings" in the preferences folder, whose
// entries replace those of the environment one by one; or, for tests, from an
// installed source instead of both.
//
// The settings file holds lines "Key = value"; '#' begins a comment line. The
// keys are the field names below; numbers are decimal; ExceptionsList is a
// comma-separated list. Malformed lines and values are ignored.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SCProxySettings {
  std::optional<long> HTTPEnable;                          // nonzero: a fixed HTTP proxy is on
  std::optional<std::string> HTTPProxy;                    // its host
  std::optional<long> HTTPPort;                            // its port
  std::optional<long> ExcludeSimpleHostnames;              // nonzero: host names without a dot go direct
  std::optional<std::vector<std::string>> ExceptionsList;  // hosts and domains that go direct
  std::optional<long> ProxyAutoConfigEnable;               // nonzero: a proxy auto-config script is on
  std::optional<std::string> ProxyAutoConfigURLString;     // the script's URL
};

// Fills *out with the current settings (fields left empty are not set). False
// when no settings can be given at all.
bool SCCopyProxySettings(SCProxySettings* out);

// A replacement for the system's settings, for tests; an empty function
// restores the environment and the settings file.
using SCProxySettingsSource = std::function<bool(SCProxySettings*)>;
void SCSetProxySettingsSource(SCProxySettingsSource source);

// The settings file's path: the preferences folder + "proxy_settings";
// empty when there is no preferences folder.
std::string SCProxySettingsFilePath();

// Applies the lines of a settings file to *settings: every entry it names
// well replaces the one there. Returns the number of entries applied.
int SCApplyProxySettingsText(std::string_view text, SCProxySettings* settings);

// Applies the values of the proxy environment variables (http_proxy and
// no_proxy; either may be null or empty) to *settings.
void SCApplyProxyEnvironment(const char* proxy, const char* noProxy, SCProxySettings* settings);
