// Polygons for the geometry and rasteriser tests, exactly sized (count equal
// to capacity) as the rasteriser wants.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/geometry/PolyLine2D.h"

namespace geomtest {

// The points in order, with codes when any are given.
inline PolyLine2D Polygon(const std::vector<dPoint2D>& points, const std::vector<int>& codes = {}) {
  PolyLine2D p(int(points.size()), codes.empty() ? 0 : 1);
  for (size_t i = 0; i < points.size(); ++i) p.AddPoint(points[i].x, points[i].y, codes.empty() ? 0 : codes[i]);
  return p;
}

}  // namespace geomtest
