// Linked into the test programs whose tests ctest runs with the source
// tree's resources (ORVANDEL_RESOURCES in their environment): the program
// started by hand, from any folder, finds the same resources. A value the
// caller set wins.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool g_resourcesSet = [] { return ::setenv("ORVANDEL_RESOURCES", ORV_TEST_RESOURCES, 0) == 0; }();

}  // namespace
