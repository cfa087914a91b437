#include "tools/mpt/mptbuild/GridLayout.h"

#include <algorithm>
#include <cmath>

namespace mpt {

namespace {

constexpr double kEps = 1e-9;

// The smallest L whose root of 256 * 2^(L - 1) pixels reaches `need` pixels.
int LevelsFor(double need) {
  int l = 1;
  while (l < kMaxLevels && double(256LL << (l - 1)) < need * (1 - kEps)) ++l;
  return l;
}

// Where the engine's grid puts a corner along one axis: the grid origin is
// the first corner, taken in the axis's direction, rounded down to whole root
// blocks of `root` units; the result is the first corner's distance from it
// in pixels of `mpp` units.
double CornerOffsetPixels(double first, double second, double root, double mpp) {
  const double flipped = second > first ? first : -first;
  return (flipped - std::floor(flipped / root) * root) / mpp;
}

// The data pixels [*lo, *hi) that an image span of `count` pixels starting
// `offset` pixels into the grid covers.
void DataSpan(double offset, double count, int* lo, int* hi) {
  *lo = int(std::floor(offset + kEps));
  *hi = std::max(*lo + 1, int(std::ceil(offset + count - kEps)));
}

bool LayOutExtent(int w, int h, const tPlacement& p, tGridLayout* g, std::string* error) {
  *error = ExtentProblem(p);
  if (!error->empty()) return false;
  const double width = std::fabs(p.x2 - p.x1), height = std::fabs(p.y2 - p.y1);
  g->mpp = width / w;
  g->metresPerPixel = g->mpp;
  const double rows = height / g->mpp;
  if (!(g->mpp > 0) || !std::isfinite(rows) || rows > 1e8) {
    *error = "--extent: the height is too large for the width's pixel size";
    return false;
  }
  const int gh = std::max(1, int(std::lround(rows)));
  g->levels = p.levels != 0 ? p.levels : LevelsFor(std::max(w, gh));
  const double root = double(g->RootPixels()) * g->mpp;
  const double offX = CornerOffsetPixels(p.x1, p.x2, root, g->mpp);
  const double offY = CornerOffsetPixels(p.y1, p.y2, root, g->mpp);
  DataSpan(offX, w, &g->x0, &g->x1);
  DataSpan(offY, gh, &g->y0, &g->y1);
  g->geoX1 = p.x1;
  g->geoY1 = p.y1;
  g->geoX2 = p.x2;
  g->geoY2 = p.y2;
  // Grid pixel centre px lies (px + 0.5 - offX) image pixels from the image's
  // left edge; rows are stretched from gh to the image's h.
  g->sx = 1;
  g->ox = -offX;
  g->sy = double(h) / gh;
  g->oy = -offY * g->sy;
  return true;
}

}  // namespace

namespace {

constexpr double kMaxFlatExtent = 1e7;

std::string ExtentLimitText() { return "10000000"; }

}  // namespace

std::string ExtentProblem(const tPlacement& p) {
  if (p.globe && !(p.west >= -180 && p.east <= 180 && p.west < p.east && p.south >= -90 && p.north <= 90 &&
                   p.south < p.north))
    return "--globe needs -180 <= WEST < EAST <= 180 and -90 <= SOUTH < NORTH <= 90";
  if (!p.globe && p.extent &&
      !(std::isfinite(p.x1) && std::isfinite(p.y1) && std::isfinite(p.x2) && std::isfinite(p.y2) && p.x1 != p.x2 &&
        p.y1 != p.y2))
    return "--extent needs finite X1 Y1 X2 Y2 with X1 != X2 and Y1 != Y2";
  // The engine draws a flat map whose corners lie within kMaxFlatExtent of
  // its origin; a larger map has no block it can draw.
  if (!p.globe && !p.extent && !(p.widthM <= kMaxFlatExtent && p.heightM <= kMaxFlatExtent))
    return "--flat needs WIDTH_M and HEIGHT_M from above 0 to " + ExtentLimitText() + " metres";
  if (!p.globe && p.extent &&
      !(std::fabs(p.x1) <= kMaxFlatExtent && std::fabs(p.x2) <= kMaxFlatExtent && std::fabs(p.y1) <= kMaxFlatExtent &&
        std::fabs(p.y2) <= kMaxFlatExtent))
    return "--extent needs X1 Y1 X2 Y2 from -" + ExtentLimitText() + " to " + ExtentLimitText();
  if (!p.globe && !p.units.empty() && p.units != "Meters" && p.units != "LatLong")
    return "--units needs Meters or LatLong";
  return std::string();
}

bool ComputeLayout(int w, int h, const tPlacement& p, tGridLayout* g, std::string* error) {
  *g = tGridLayout();
  if (w <= 0 || h <= 0) {
    *error = "the image is empty";
    return false;
  }
  if (p.levels < 0 || p.levels > kMaxLevels) {
    *error = "--levels must be between 1 and " + std::to_string(kMaxLevels);
    return false;
  }
  g->globe = p.globe;
  if (p.globe) {
    *error = ExtentProblem(p);
    if (!error->empty()) return false;
    g->levels = p.levels != 0 ? p.levels
                              : std::max(LevelsFor(360.0 * w / (p.east - p.west)),
                                         LevelsFor(360.0 * h / (p.north - p.south)));
    const double pix = 360.0 / double(g->RootPixels());
    g->mpp = pix;
    g->metresPerPixel = pix * 131072.0;
    const long long width = g->RootPixels(), height = width / 2;
    g->x0 = int(std::clamp<long long>((long long)std::floor((p.west + 180) / pix + kEps), 0, width - 1));
    g->x1 = int(std::clamp<long long>((long long)std::ceil((p.east + 180) / pix - kEps), g->x0 + 1, width));
    g->y0 = int(std::clamp<long long>((long long)std::floor((90 - p.north) / pix + kEps), 0, height - 1));
    g->y1 = int(std::clamp<long long>((long long)std::ceil((90 - p.south) / pix - kEps), g->y0 + 1, height));
    g->geoX1 = -180;
    g->geoY1 = 90;
    g->geoX2 = 180;
    g->geoY2 = -90;
    // Pixel centre px: longitude -180 + (px + 0.5) * pix; image u = (lon - west) / (east - west) * w.
    g->sx = pix * w / (p.east - p.west);
    g->ox = (-180 - p.west) * w / (p.east - p.west);
    g->sy = pix * h / (p.north - p.south);
    g->oy = (p.north - 90) * h / (p.north - p.south);
  } else if (p.extent) {
    if (!LayOutExtent(w, h, p, g, error)) return false;
  } else {
    const double widthM = p.widthM > 0 ? p.widthM : double(w);
    const double heightM = p.heightM > 0 ? p.heightM : double(h) * widthM / w;
    if (!(std::isfinite(widthM) && std::isfinite(heightM)) || p.widthM < 0 || p.heightM < 0) {
      *error = "--flat needs a positive WIDTH_M and HEIGHT_M";
      return false;
    }
    g->mpp = widthM / w;
    g->metresPerPixel = g->mpp;
    const double rows = heightM / g->mpp;
    if (rows > 1e8) {
      *error = "--flat: the height is too large for the width's pixel size";
      return false;
    }
    const int gh = std::max(1, int(std::lround(rows)));
    g->levels = p.levels != 0 ? p.levels : LevelsFor(std::max(w, gh));
    g->x0 = 0;
    g->y0 = 0;
    g->x1 = w;
    g->y1 = gh;
    g->geoX1 = 0;
    g->geoY1 = 0;
    g->geoX2 = widthM;
    g->geoY2 = -gh * g->mpp;
    g->sx = 1;
    g->ox = 0;
    g->sy = double(h) / gh;
    g->oy = 0;
  }
  g->latLong = !g->globe && p.units == "LatLong";
  const double pixels = double(g->x1 - g->x0) * double(g->y1 - g->y0);
  if (pixels > double(int64_t(1) << 28)) {
    *error = "the finest level would have " + std::to_string((long long)pixels) +
             " pixels; use fewer --levels or a smaller extent";
    return false;
  }
  return true;
}

}  // namespace mpt
