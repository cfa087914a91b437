/*
 * Hands each map point to the engine as (x, 0, y), height in the middle.
 */
#include "app/primitives/reg/RegHelpers.h"

#include "app/base/bridge/LomixEntries.h"

double Distance(double x1, double y1, double x2, double y2) {
  const double first[3] = {x1, 0, y1}, second[3] = {x2, 0, y2};
  double d = 0;
  Lx().GeoDist(&d, first, second, nullptr);
  return d;
}
