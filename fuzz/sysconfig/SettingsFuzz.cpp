// The proxy settings file from untrusted input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sysconfig/SystemProxySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SCProxySettings settings;
  SCApplyProxySettingsText(std::string_view(reinterpret_cast<const char*>(data), size), &settings);
  return 0;
}
