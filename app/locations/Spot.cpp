/*
 * Answers a spot's target height in the type asked for, converting the stored height at the target
 * when the types differ.
 */
#include "app/locations/Spot.h"

#include "app/base/geometry/Geometry.h"

double CSpot::GetHeight(int type, int flags) {
  if (type == kAsStored || type == m_nHeightType || (type != kAboveGround && type != kAbsolute)) return StoredHeight();
  // The conversion works on a copy, so the stored height and its type stay as they are.
  double height = StoredHeight();
  if (type == kAbsolute) {
    if (OvConvertHeight(1, m_dX, m_dY, &height, flags) == 0) m_dAbsoluteHeight = height;
    return m_dAbsoluteHeight;
  }
  if (OvConvertHeight(0, m_dX, m_dY, &height, flags) == 0) m_dHeightAboveGround = height;
  return m_dHeightAboveGround;
}
