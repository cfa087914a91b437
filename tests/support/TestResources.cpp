// Linked into the test programs whose tests ctest runs with the source
// tree's resources (ORVANDEL_RESOURCES in their environment): the program
// started by hand, from any folder, finds the same resources. A value the
// caller set wins. The program then starts as the plug-in does: InitResource
// finds the resource folder, so that the string table and the resources are
// read from it.
#include <cstdlib>

#include "wximpl/resource/Resource.h"

namespace {

[[maybe_unused]] const bool g_resourcesSet = [] {
  const bool set = ::setenv("ORVANDEL_RESOURCES", ORV_TEST_RESOURCES, 0) == 0;
  InitResource();  // 0 here: the source tree's resources have no plug-in folder
  return set;
}();

}  // namespace
