#include "app/primitives/base/SignedDist.h"

#include "app/base/bridge/LomixEntries.h"

double SignedDist(double x1, double y1, double x2, double y2) {
  const double first[3] = {x1, 0, y1}, second[3] = {x2, 0, y2};
  double d = 0;
  Lx().GeoDist(&d, first, second, nullptr);
  // A comparison with a value that is not a number leaves the sign.
  if (x2 > x1) d = -d;
  if (y2 > y1) d = -d;
  return d;
}
