// The mapping from finest-level terrain pixels to texels of a texture record.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/math/Constants.h"
#include "engine/objects/geotexture/DualTexture.h"
#include "engine/objects/rasterpool/RasterSource.h"

namespace {

// size / 2^ceil(log2(size)): the part of a power-of-two texture the image fills.
double FillRatio(int size) {
  if (size < 1) return 1;
  const double r = size / std::ldexp(1.0, static_cast<int>(std::ceil(std::log2(size))));
  return r > 0 && r <= 1 ? r : 1;
}

}  // namespace

void CalcAllWeNeedForDualTexture(CMyDualTexture* r, const tDualTextureFrame& f) {
  if (r == nullptr || (r->m_pLoadable != nullptr && !r->m_pLoadable->IsReady())) return;
  const CMyPlug* plug = r->m_pPlug;
  double sx = r->m_Material.uScale, sy = r->m_Material.vScale;
  const bool stretch = std::fabs(sx) < 1e-5 || std::fabs(sy) < 1e-5;
  if (stretch) sx = sy = 1;
  double A = f.latLong ? std::cos(f.posY * kPi / 180) : 1;
  if (plug != nullptr) A = 1;

  const size_t n = f.vertices.size() / 2;
  // A plug-in's source and a geo-referenced picture lie north up over their
  // place; an ordinary texture turns with the outline's first edge. Turned by
  // its first edge, a picture whose corners run from north-west to
  // north-east would come out a half turn round.
  double angle = 0;
  if (plug == nullptr && !r->m_bNorthUp) {
    double dx = 0, dz = 0;
    if (n >= 2) dx = f.vertices[2] - f.vertices[0], dz = f.vertices[3] - f.vertices[1];
    // Longitude shrinks by A towards the poles, except in the float-height
    // engine's pivot-placed outlines.
    if (f.latLong && (f.pivotMode == 0 || !f.floatHeights)) dx *= A;
    angle = kPi - std::atan2(dz, dx) + kPi * r->m_Material.roofAngle / 180;
  }
  r->m_dPixelSize = f.kx;
  const double L = std::ldexp(1.0, f.deepestLevel - 1) / 360 * 256;
  const double c = std::cos(angle), s = std::sin(angle);

  std::vector<double> px(n), py(n);
  double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
  for (size_t j = 0; j < n; ++j) {
    const double u = f.vertices[2 * j], v = f.vertices[2 * j + 1];
    px[j] = f.latLong ? u * c * A - v * s : c * u - s * v;
    py[j] = f.latLong ? v * c + u * s * A : c * v + s * u;
    minX = std::min(minX, px[j]), maxX = std::max(maxX, px[j]);
    minY = std::min(minY, py[j]), maxY = std::max(maxY, py[j]);
  }
  if (n == 0) minX = minY = maxX = maxY = 0;
  double W = maxX - minX, H = maxY - minY;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (plug != nullptr) {
    plug->GetExtent(&x1, &y1, &x2, &y2);
    W = x2 - x1, H = y1 - y2;
  }
  if (!(std::fabs(W) > 0)) W = 1;
  if (!(std::fabs(H) > 0)) H = 1;

  int width = 0, height = 0;
  if (plug != nullptr) {
    width = plug->GetWidth(), height = plug->GetHeight();
  } else if (r->m_pLoadable != nullptr) {
    int dw = 0, dh = 0, fw = 0, fh = 0;
    r->m_pLoadable->GetSize(&dw, &dh, &fw, &fh);
    width = dw, height = dh;
    if (fw > dw || fw > dh) width = fw, height = fh;
  }
  r->m_nWidth = width, r->m_nHeight = height;
  const double ratioX = FillRatio(width), ratioY = FillRatio(height);

  const double unit = f.latLong ? L : f.kx;
  const double metres = f.latLong ? kMetresPerDegree : 1;
  double refX = minX, refY = minY;
  if (sx > 0 && plug != nullptr && !f.latLong) {
    // The placement's rows run from y1 to y2 whichever way the world's z
    // grows in pixels: texel y = (z - y1) / (y2 - y1) x height. With a
    // north-up world (kz = -kx) this is height / H / kx.
    r->m_dScaleX = width * sx / W / f.kx;
    r->m_dScaleY = sy * height / H / -f.kz;
  } else if (sx > 0) {
    r->m_dScaleX = width * sx / W / unit;
    r->m_dScaleY = sy * height / H / unit;
  } else {
    r->m_dScaleX = width * (W / -sx) * metres / W / unit;
    r->m_dScaleY = (H / -sy) * height * metres / H / unit;
    refY = maxY;
  }
  double e = c * refX + s * refY;
  if (f.latLong) e /= A;
  const double d = c * refY - s * refX;
  if (f.latLong) {
    r->m_dOriginX = plug != nullptr ? (180 + x1) * L : (e + f.posX + 180) * L;
    r->m_dOriginY = plug != nullptr ? (90 - y1) * L : (90 - (d + f.posY)) * L;
  } else {
    const bool pivot = f.pivotMode == 1;
    r->m_dOriginX = plug != nullptr ? x1 * f.kx + f.ox : (e + (pivot ? f.posX : 0)) * f.kx + f.ox;
    r->m_dOriginY = plug != nullptr ? y1 * f.kz + f.oz : (d + (pivot ? f.posY : 0)) * f.kz + f.oz;
  }
  const float fa = static_cast<float>(angle);
  r->m_dCosLon = std::cos(fa) * A;
  r->m_dCos = std::cos(fa);
  r->m_dSinLon = std::sin(-fa) * A;
  r->m_dSin = std::sin(-fa);
  // A stretched image covers the primitive once: its border texels are not
  // to blend with the opposite side. The image's place in texel positions is
  // the whole image size around the centre of the outline's box, taken back
  // through the rotation and into finest-level pixels.
  r->m_bClampEdges = stretch && plug == nullptr;
  r->m_dImageX = r->m_dImageY = 0;
  if (r->m_bClampEdges && width > 0 && height > 0) {
    const double bx = (minX + maxX) / 2 - refX, by = (minY + maxY) / 2 - refY;
    const double u = (c * bx + s * by) / A, v = c * by - s * bx;
    const double dx = f.latLong ? u * L : u * f.kx, dy = f.latLong ? -v * L : v * f.kz;
    const double tx = r->m_dScaleX * (r->m_dCosLon * dx - r->m_dSin * dy);
    const double ty = r->m_dScaleY * (r->m_dCos * dy + r->m_dSinLon * dx);
    r->m_dImageX = std::floor(tx / width) * width;
    r->m_dImageY = std::floor(ty / height) * height;
  }
  if (sx < 0) sx = W / -sx * metres;
  if (sy < 0) sy = H / -sy * metres;

  r->m_pUV.assign(2 * n, 0.0f);
  static const float kCorners[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
  for (size_t j = 0; j < n; ++j) {
    if (stretch && !r->m_bNorthUp) {
      r->m_pUV[2 * j] = static_cast<float>(kCorners[j % 4][0] * ratioX);
      r->m_pUV[2 * j + 1] = static_cast<float>(kCorners[j % 4][1] * ratioY);
    } else {
      r->m_pUV[2 * j] = static_cast<float>((px[j] - minX) / W * sx * ratioX);
      r->m_pUV[2 * j + 1] = static_cast<float>((H - (py[j] - minY)) / H * sy * ratioY);
    }
  }
  r->m_bRestoreUV = 0;
}
