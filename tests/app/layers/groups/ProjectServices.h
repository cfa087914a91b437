// The application core as the tree section sees it: whether a project is
// loading, its file version and the progress texts sent to the message
// line. Installed for the fixture's lifetime.
#pragma once

#include <string>
#include <vector>

#include "app/base/services/AppServices.h"
#include "app/objects/control/ControlData.h"
#include "wximpl/string/String.h"

namespace orvtest {

class ProjectServices : public IAppServices {
 public:
  ProjectServices() { InstallAppServices(this); }
  ~ProjectServices() override { InstallAppServices(nullptr); }
  ProjectServices(const ProjectServices&) = delete;
  ProjectServices& operator=(const ProjectServices&) = delete;

  bool IsLoading() override { return loading; }
  CString GetFlyFileVersion() override { return CString(version.c_str()); }
  void SetMessageText(const char* text, int, int) override { texts.emplace_back(text ? text : ""); }
  // The object tree is control 1.
  CControlData* GetControlData(int id) override { return id == 1 ? tree : nullptr; }

  bool loading = true;
  std::string version = "5.00.000";
  std::vector<std::string> texts;
  CControlData* tree = nullptr;
};

}  // namespace orvtest
