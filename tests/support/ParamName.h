// Names of parameterised test cases: every parameterised suite gives its
// cases a name generator, so that ctest lists what each case checks, the same
// in every build ("UnitReadError", not "24-byte object <60-65 ...>" or "/0").
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace orvtest {

// A case's description as a test name: its words joined in CamelCase, every
// character that is not a letter or digit dropped ("a size smaller than the
// record" gives "ASizeSmallerThanTheRecord").
inline std::string ParamName(const std::string& description) {
  std::string name;
  bool wordStart = true;
  for (const char c : description) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    wordStart = false;
  }
  return name.empty() ? "Unnamed" : name;
}

// A name generator for suites whose parameter has a `what` description.
struct NameFromWhat {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return ParamName(info.param.what);
  }
};

}  // namespace orvtest
