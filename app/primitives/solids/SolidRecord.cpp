/*
 * Reads consecutive numbers from a record into an array, stopping at the first unusable one.
 */
#include "app/primitives/solids/SolidRecord.h"

#include <cmath>

#include "app/base/project/ProfileItems.h"

bool ReadFiniteDoubles(CProfile& profile, double* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!TryReadDouble(profile, values[i]) || !std::isfinite(values[i])) return false;
  return true;
}
