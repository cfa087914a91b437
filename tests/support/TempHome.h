// Points HOME into a temporary folder for tests of the user's folders, and
// puts the variables that lead elsewhere back afterwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// Makes the folder `home` (mode 0700), points HOME at it and removes the other
// variables SavedEnvironment keeps. False, with nothing changed, when the
// folder cannot be made.
bool UseTempHome(const std::string& home);

}  // namespace orvtest
