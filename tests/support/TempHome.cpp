#include "tests/support/TempHome.h"

#include <sys/stat.h>

#include <cstdlib>
#include <iterator>

namespace orvtest {

namespace {

constexpr const char* kNames[] = {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "TMPDIR", "XDG_RUNTIME_DIR",
                                  "ORVANDEL_RESOURCES"};

}  // namespace

SavedEnvironment::SavedEnvironment() {
  for (const char* name : kNames) {
    const char* v = std::getenv(name);
    values_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
  }
}

SavedEnvironment::~SavedEnvironment() {
  for (size_t i = 0; i < std::size(kNames); ++i) {
    if (values_[i])
      ::setenv(kNames[i], values_[i]->c_str(), 1);
    else
      ::unsetenv(kNames[i]);
  }
}

PrivateTempFolder::PrivateTempFolder() { ::setenv("TMPDIR", dir_.path().c_str(), 1); }

bool UseTempHome(const std::string& home) {
  if (::mkdir(home.c_str(), 0700) != 0) return false;
  ::setenv("HOME", home.c_str(), 1);
  for (const char* name : kNames)
    if (std::string(name) != "HOME") ::unsetenv(name);
  return true;
}

}  // namespace orvtest
