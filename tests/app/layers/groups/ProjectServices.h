// The application core as the tree section and the group data see it: the
// faked project state (a project loading by default), the project's file
// version and the object tree as control 1. Installed while it lives.
#pragma once

#include <string>

#include "app/objects/control/ControlData.h"
#include "tests/app/base/FakeAppServices.h"
#include "wximpl/string/String.h"

namespace orvtest {

class ProjectServices : public FakeAppServices {
 public:
  ProjectServices() { loading = true; }

  CString GetFlyFileVersion() override { return CString(version.c_str()); }
  CControlData* GetControlData(int id) override { return id == 1 ? tree : nullptr; }

  std::string version = "5.00.000";
  CControlData* tree = nullptr;
};

}  // namespace orvtest
