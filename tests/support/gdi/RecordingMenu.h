// A menu that records the commands the code enables or greys, as pairs of
// the command and the flags it was given, for tests of the context menus
// that no window shows here.
#pragma once

#include <utility>
#include <vector>

#include "wximpl/inert/Menu.h"

namespace orvtest {

class RecordingMenu : public CMenu {
 public:
  UINT EnableMenuItem(UINT command, UINT flags) override {
    calls.push_back({command, flags});
    return 0;
  }
  std::vector<std::pair<UINT, UINT>> calls;
};

}  // namespace orvtest
