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

}  // namespace

std::string ExtentProblem(const tPlacement& p) {
  if (p.globe && !(p.west >= -180 && p.east <= 180 && p.west < p.east && p.south >= -90 && p.north <= 90 &&
                   p.south < p.north))
    return "--globe needs -180 <= WEST < EAST <= 180 and -90 <= SOUTH < NORTH <= 90";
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
  const double pixels = double(g->x1 - g->x0) * double(g->y1 - g->y0);
  if (pixels > double(int64_t(1) << 28)) {
    *error = "the finest level would have " + std::to_string((long long)pixels) +
             " pixels; use fewer --levels or a smaller extent";
    return false;
  }
  return true;
}

}  // namespace mpt
