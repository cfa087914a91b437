// Points HOME into a temporary folder for tests of the user's folders, and
// puts the variables that lead elsewhere back afterwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace orvtest {

// Keeps HOME, the XDG folder variables, TMPDIR and ORVANDEL_RESOURCES and puts
// them back (or removes them again) when it goes.
class SavedEnvironment {
 public:
  SavedEnvironment();
  ~SavedEnvironment();
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;

 private:
  std::vector<std::optional<std::string>> values_;
};

// Points TMPDIR at a folder of its own while it lives, and back afterwards:
// a file the code under test keeps under a fixed name in the temporary
// folder is then this test's alone, whatever other tests run beside it.
// Make it before any thread of the test starts.
class PrivateTempFolder {
 public:
  PrivateTempFolder();

 private:
  TempDir dir_;
  SavedEnvironment saved_;
};

// Makes the folder `home` (mode 0700), points HOME at it and removes the other
// variables SavedEnvironment keeps. False, with nothing changed, when the
// folder cannot be made.
bool UseTempHome(const std::string& home);

}  // namespace orvtest
