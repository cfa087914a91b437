// The proxy settings from untrusted input: the whole input as a settings
// file, and the same bytes split at the first newline as the values of the
// proxy environment variables (http_proxy, then no_proxy).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sysconfig/SystemProxySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SCProxySettings settings;
  SCApplyProxySettingsText(text, &settings);

  // Environment values end at their first NUL, as the environment's do.
  const size_t newline = text.find('\n');
  const std::string proxy(text.substr(0, newline));
  const std::string noProxy(newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1));
  SCProxySettings fromEnvironment;
  SCApplyProxyEnvironment(proxy.c_str(), noProxy.c_str(), &fromEnvironment);
  // A proxy that was taken has a usable port.
  if (fromEnvironment.HTTPEnable.value_or(0) != 0 &&
      (fromEnvironment.HTTPPort.value_or(0) <= 0 || fromEnvironment.HTTPPort.value_or(0) > 65535))
    __builtin_trap();
  return 0;
}
