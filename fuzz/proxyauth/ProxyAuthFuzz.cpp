// The proxy credentials file ("proxy_auth" in the preferences folder) from
// untrusted input: the input is the file, read by proxy discovery. What it
// takes must be a text of printable characters that fits the record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/net/DQProxy.h"
#include "fuzz/FuzzTemp.h"
#include "wximpl/file/Folders.h"

namespace {

// The credentials file's path, in a preferences folder of the target's own.
const std::string& AuthPath() {
  static const std::string path = [] {
    const std::string home = FuzzTempFolder();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    char folder[1024];
    if (GetPrefsPath(sizeof folder, folder) == 0) std::abort();
    return std::string(folder) + "proxy_auth";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(AuthPath().c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  DQProxy::_static_proxy.clear();
  const bool taken = DQProxy::read_auth_file();
  const char* auth = DQProxy::_static_proxy.auth;
  const size_t length = strnlen(auth, sizeof DQProxy::_static_proxy.auth);
  if (length >= sizeof DQProxy::_static_proxy.auth) __builtin_trap();  // not terminated
  for (size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(auth[i]) < 0x20 || static_cast<unsigned char>(auth[i]) >= 0x7f) __builtin_trap();
  if (taken && length <= 2) __builtin_trap();
  DQProxy::_static_proxy.clear();
  return 0;
}
