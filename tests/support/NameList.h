// Reading the engine's name lists back in tests: names one after another,
// each ending in a NUL, in the first `used` bytes of the list.
#pragma once

#include <string>
#include <vector>

namespace orvtest {

inline std::vector<std::string> SplitNameList(const char* list, int used) {
  std::vector<std::string> out;
  for (int at = 0; at < used;) {
    out.emplace_back(list + at);
    at += int(out.back().size()) + 1;
  }
  return out;
}

}  // namespace orvtest
