/*
 * Fills a rectangle with generated objects, one per cell, cycling through the kinds asked for.
 * GridScene works out the cell size once, then for each index finds the cell's centre, asks for
 * the ground height there and fills in the fields its kind uses. Sizes and heights above the
 * ground are fractions of the cell, so a scene keeps its proportions over any rectangle.
 */
#include "tools/mpt/scene/SceneGrid.h"

#include <algorithm>
#include <cmath>

namespace mptscene {

namespace {

// A square of side s around (cx, cy) at height h, corners in turn.
std::vector<tScenePoint> Square(double cx, double cy, double s, double h) {
  const double r = s / 2;
  return {{cx - r, h, cy - r}, {cx + r, h, cy - r}, {cx + r, h, cy + r}, {cx - r, h, cy + r}};
}

}  // namespace

std::vector<tSceneObject> GridScene(const tGridScene& grid) {
  std::vector<tSceneObject> objects;
  if (grid.kinds.empty() || grid.count <= 0) return objects;
  // The smallest square that holds count cells: 10 objects give a side of 4, and the last 6 cells
  // stay empty.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(grid.count))));
  const double cw = (grid.x1 - grid.x0) / side, ch = (grid.y1 - grid.y0) / side;
  // The steps cw and ch keep their sign, so a rectangle may run backwards; sizes need the shorter
  // side as a positive length.
  const double cell = std::min(std::fabs(cw), std::fabs(ch));
  objects.reserve(static_cast<size_t>(grid.count));
  for (int i = 0; i < grid.count; ++i) {
    // With a side of 4, object 5 is in column 1 and row 1, so its centre lies 1.5 steps from x0
    // and y0.
    const double cx = grid.x0 + (i % side + 0.5) * cw, cy = grid.y0 + (i / side + 0.5) * ch;
    const double g = grid.ground ? grid.ground(cx, cy) : 0;
    tSceneObject o;
    o.kind = grid.kinds[static_cast<size_t>(i) % grid.kinds.size()];
    // Counted from 1, as the number PlaceScene puts before an error.
    o.line = i + 1;
    switch (o.kind) {
      case eSceneKind::kPolygon:
        o.points = Square(cx, cy, 0.6 * cell, g);
        o.fill = tSceneColour{0.2, 0.45, 1, 0.75};
        o.outline = tSceneColour{1, 1, 1, 1};
        o.drape = 1;
        break;
      case eSceneKind::kPolyline:
        o.points = {{cx - 0.3 * cell, g + 0.3 * cell, cy - 0.3 * cell},
                    {cx, g + 0.4 * cell, cy + 0.3 * cell},
                    {cx + 0.3 * cell, g + 0.3 * cell, cy - 0.3 * cell}};
        o.outline = tSceneColour{1, 0.9, 0.2, 1};
        o.width = 2;
        o.pattern = 0xFF00FF00u;
        break;
      case eSceneKind::kCircle:
        o.at = {cx, g + 0.2 * cell, cy};
        o.radius = 0.3 * cell;
        o.segments = 24;
        o.fill = tSceneColour{0.9, 0.3, 0.3, 1};
        o.outline = tSceneColour{0.3, 0.1, 0.1, 1};
        break;
      case eSceneKind::kPoint:
        o.at = {cx, g + 0.2 * cell, cy};
        o.style = 1;
        o.outline = tSceneColour{1, 0, 0, 1};
        break;
      case eSceneKind::kBuilding:
        o.points = Square(cx, cy, 0.5 * cell, g);
        o.height = 0.6 * cell;
        o.fill = tSceneColour{0.82, 0.69, 0.56, 1};
        break;
      case eSceneKind::kLabel:
        o.at = {cx, g + 0.5 * cell, cy};
        o.text = "L" + std::to_string(i);
        o.background = tSceneColour{0.1, 0.2, 0.3, 1};
        break;
      case eSceneKind::kModel:
        o.at = {cx, g + 0.1 * cell, cy};
        o.file = grid.model;
        o.scale = 0.4 * cell;
        // 37 shares no factor with 360, so the angle repeats only after 360 indices; object 10
        // gets 370 % 360 = 10.
        o.orientation = {0, static_cast<double>((37 * i) % 360), 0};
        break;
      case eSceneKind::kHole:
        o.points = Square(cx, cy, 0.4 * cell, g);
        break;
    }
    objects.push_back(std::move(o));
  }
  return objects;
}

}  // namespace mptscene
