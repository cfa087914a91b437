#include "engine/objects/raster/PixelFillers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/objects/raster/PolyFill.h"
#include "engine/objects/raster/Samplers.h"

int g_nTerrainOpacity = 64;
void ResetTerrainOpacity() { g_nTerrainOpacity = 64; }

uint32_t FixColor(uint32_t colour) {
  const uint32_t a = std::min<uint32_t>(255u, ((colour >> 24) * uint32_t(std::max(g_nTerrainOpacity, 0))) >> 8);
  return 0x00FFFFFFu | a << 24;
}

double CutLongitude(double lon) {
  if (lon + 180.0 >= 0.0) return std::fmod(lon + 180.0, 360.0) - 180.0;
  return 180.0 - std::fmod(std::fabs(lon + 180.0), 360.0);
}

int GetFirstBit(int) { return 0; }

namespace {

// Each of red, green and blue of the pixel becomes
// (source x a + pixel x (255 - a)) >> 8; the type byte stays.
inline uint32_t Mix255(uint32_t pixel, uint32_t source, uint32_t a) {
  uint32_t out = pixel & 0xFF000000u;
  for (int s = 0; s <= 16; s += 8) {
    const uint32_t c = ((source >> s & 0xFF) * a + (pixel >> s & 0xFF) * (255 - a)) >> 8;
    out |= c << s;
  }
  return out;
}

// An even mix of two colours, type byte 0.
inline uint32_t Half(uint32_t a, uint32_t b) { return ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F); }

// Brings v into 0 .. n: v mod n, and n - (-v mod n) for a negative v.
inline double WrapInto(double v, double n) { return v >= 0 ? std::fmod(v, n) : n - std::fmod(-v, n); }

// The start and the per-pixel step of a span in texel coordinates.
struct tWalk {
  double tx, ty, sx, sy;
  bool point;  // a block pixel spans a texel or more
};

tWalk StartWalk(const tTextureDrawParam& p, int column, int row) {
  const tTextureMapping& m = *p.mapping;
  const tdTodaySetting* s = p.setting;
  const double u = std::ldexp(1.0, s != nullptr ? s->m_nLevel : 0);
  const double dx = column * u + (s != nullptr ? s->m_dBlockOriginX : 0) - m.m_dOriginX;
  const double dy = row * u + (s != nullptr ? s->m_dBlockOriginY : 0) - m.m_dOriginY;
  tWalk w{};
  w.tx = m.m_dScaleX * (m.m_dCosLon * dx - m.m_dSin * dy);
  w.ty = m.m_dScaleY * (m.m_dCos * dy + m.m_dSinLon * dx);
  w.sx = u * m.m_dScaleX * m.m_dCosLon;
  w.sy = u * m.m_dScaleY * m.m_dSinLon;
  // A repeated image wraps the walk into the texture; a stretched one keeps
  // it as it is (a pixel just outside the image must not become a texel of
  // the far side) and each sample is held at the border instead.
  if (m.m_bClampEdges) {
    w.tx -= m.m_dImageX;
    w.ty -= m.m_dImageY;
  } else {
    w.tx = WrapInto(w.tx, m.m_nWidth);
    w.ty = WrapInto(w.ty, m.m_nHeight);
    w.sx = WrapInto(w.sx, m.m_nWidth);
    w.sy = WrapInto(w.sy, m.m_nHeight);
  }
  w.point = u * m.m_dScaleX >= 1 || u * m.m_dScaleY >= 1;
  return w;
}

// The texel column (or row) of position t in a texture of n: wrapped round,
// or held within 0 .. n - 1.
inline int TexelIndex(double t, int n, bool clamp) {
  if (!clamp) return int(t) % n;
  return t > 0 ? std::min(int(std::min(t, double(n))), n - 1) : 0;
}

bool Usable(const tTextureDrawParam* p) {
  return p != nullptr && p->texture != nullptr && p->mapping != nullptr && p->mapping->m_nWidth > 0 &&
         p->mapping->m_nHeight > 0;
}

// A point-sampled texel painted with opacity a; transparent texels leave the
// pixel.
inline void PaintTexel(uint32_t* pixel, uint16_t t, uint32_t a) {
  if (!(t & 0x8000)) return;
  const uint32_t r5 = (t >> 10) & 0x1F, g5 = (t >> 5) & 0x1F, b5 = t & 0x1F;
  if (a == 255) {
    *pixel = (b5 << 3) | (g5 << 11) | (r5 << 19);
  } else if (a == 127) {
    *pixel = ((*pixel >> 1) & 0x7F7F7F) + (r5 << 18) + (g5 << 10) + (b5 << 2);
  } else {
    *pixel = Mix255(*pixel, (b5 << 3) | (g5 << 11) | (r5 << 19), a);
  }
}

// An interpolated colour painted with opacity a; alpha below 128 is not drawn.
inline void PaintSample(uint32_t* pixel, uint32_t c, uint32_t a) {
  if ((c >> 24) < 128) return;
  if (a == 255)
    *pixel = c;
  else if (a == 127)
    *pixel = Half(c, *pixel);
  else
    *pixel = Mix255(*pixel, c, a);
}

inline uint16_t TexelAt(const unsigned char* pixels, unsigned long pitch, int x, int y) {
  return reinterpret_cast<const uint16_t*>(pixels + size_t(y) * pitch)[x];
}

// The contour bands: a height h lies in band ((g + 16384 h) mod P) < P / 2.
struct tBands {
  int64_t g = 0, period = 0;
  bool on = false;
  bool Of(int64_t h) const {
    int64_t v = (g + 16384 * h) % period;
    if (v < 0) v += period;
    return v < period / 2;
  }
};

tBands MakeBands(const tGradDrawParam& p) {
  tBands b;
  b.on = (p.lineColour >> 24) != 0 && p.contours != 0;
  b.g = static_cast<int64_t>(-16384.0 * double(p.offset));
  b.period = 2 * static_cast<int64_t>(16384.0 * double(p.interval));
  if (b.period <= 0) {
    b.on = false;
    return b;
  }
  if (b.g < 0) b.g += (-b.g / b.period + 10) * b.period;
  return b;
}

// A float height as the band test's integer, bounded (NaN becomes 0).
inline int64_t BandHeight(double h) { return h > -1e9 ? int64_t(std::min(h, 1e9)) : (h <= -1e9 ? int64_t(-1e9) : 0); }

// The table colour of a height painted with the record's opacity.
inline void PaintTable(uint32_t* pixel, const uint32_t* table, const tGradDrawParam& p, double h) {
  double f = h * double(p.indexScale) + double(p.indexOffset);
  f = f > 0.0 ? std::min(f, 32767.0) : 0.0;  // NaN too becomes 0
  const uint32_t c = table[static_cast<int>(f)];
  if (p.opacity == 255) {
    *pixel = c;
  } else if (p.opacity == 127) {
    *pixel = Half(c, *pixel);
  } else {
    const uint32_t e = ((c >> 24) | uint32_t(p.opacity)) & 0xFF;
    *pixel = Mix255(*pixel, c, e);
  }
}

inline void PaintLine(uint32_t* pixel, uint32_t line) {
  const uint32_t m = line >> 24;
  *pixel = m == 255 ? line : Mix255(*pixel, line, m);
}

const uint32_t* TableOf(const tGradDrawParam& p) {
  if (p.table == nullptr) return nullptr;
  const uint32_t* t = p.table->GetPesaduData();
  return p.opacity != 0 ? t : nullptr;
}

}  // namespace

void FillPixel_Color(uint32_t* colours, uint16_t*, int count, int, int, void* param) {
  if (colours == nullptr || param == nullptr) return;
  FillColor(colours, count, static_cast<const tColorDrawParam*>(param)->colour);
}

void FillPixel_Alpha(uint32_t* colours, uint16_t*, int count, int, int, void* param) {
  if (colours == nullptr || param == nullptr) return;
  const uint32_t mask = (static_cast<const tHoleDrawParam*>(param)->value << 24) | 0x00FFFFFFu;
  for (int i = 0; i < count; ++i) colours[i] &= mask;
}

void FillPixel_Texture(uint32_t* colours, uint16_t*, int count, int column, int row, void* param) {
  auto* p = static_cast<tTextureDrawParam*>(param);
  if (colours == nullptr || !Usable(p)) return;
  unsigned char* pixels = nullptr;
  unsigned long pitch = 0;
  if (p->texture->GetBuffer(&pixels, &pitch, 0) != 0 || pixels == nullptr) return;
  const int w = p->mapping->m_nWidth, h = p->mapping->m_nHeight;
  const bool clamp = p->mapping->m_bClampEdges != 0;
  const uint32_t a = p->colour >> 24;
  tWalk k = StartWalk(*p, column, row);
  for (int i = 0; i < count; ++i) {
    if (k.point)
      PaintTexel(&colours[i], TexelAt(pixels, pitch, TexelIndex(k.tx, w, clamp), TexelIndex(k.ty, h, clamp)), a);
    else if (clamp)
      PaintSample(&colours[i], SAMPLER_16_Clamped(pixels, k.tx, k.ty, w, h, pitch), a);
    else
      PaintSample(&colours[i], SAMPLER_16(pixels, k.tx, k.ty, w, h, pitch), a);
    k.tx += k.sx;
    k.ty += k.sy;
  }
  p->texture->ReleaseBuffer(0);
}

void FillPixel_TextureBig(uint32_t* colours, uint16_t*, int count, int column, int row, void* param) {
  auto* p = static_cast<tTextureDrawParam*>(param);
  if (colours == nullptr || !Usable(p)) return;
  double u0, u1, v0, v1, swd = 0, shd = 0;
  p->texture->GetUV(0, 0, &u0, &u1, &v0, &v1, &swd, &shd);
  const int sw = static_cast<int>(swd), sh = static_cast<int>(shd), across = p->texture->GetSurfacesX();
  if (sw <= 0 || sh <= 0 || across <= 0) return;
  const int w = p->mapping->m_nWidth, h = p->mapping->m_nHeight;
  const bool clamp = p->mapping->m_bClampEdges != 0;
  const uint32_t a = p->colour >> 24;
  int locked = -1;
  unsigned char* pixels = nullptr;
  unsigned long pitch = 0;
  auto lock = [&](int x, int y) {
    const int s = x / sw + (y / sh) * across;
    if (s == locked) return pixels != nullptr;
    if (locked >= 0) p->texture->ReleaseBuffer(locked);
    locked = s;
    pixels = nullptr;
    if (p->texture->GetBuffer(&pixels, &pitch, s) != 0) pixels = nullptr;
    return pixels != nullptr;
  };
  tWalk k = StartWalk(*p, column, row);
  for (int i = 0; i < count; ++i) {
    if (k.point) {
      const int x = TexelIndex(k.tx, w, clamp), y = TexelIndex(k.ty, h, clamp);
      if (lock(x, y)) PaintTexel(&colours[i], TexelAt(pixels, pitch, x % sw, y % sh), a);
    } else {
      const int x = TexelIndex(k.tx - 0.5, w, clamp), y = TexelIndex(k.ty - 0.5, h, clamp);
      if (lock(x, y))
        PaintSample(&colours[i], SAMPLER_16b(pixels, x % sw, y % sh, k.tx, k.ty, sw, sh, pitch), a);
    }
    k.tx += k.sx;
    k.ty += k.sy;
  }
  if (locked >= 0) p->texture->ReleaseBuffer(locked);
}

void FillPixel_Grad(uint32_t* colours, uint16_t* heights, int count, int column, int row, void* param) {
  if (colours == nullptr || heights == nullptr || param == nullptr) return;
  const auto& p = *static_cast<const tGradDrawParam*>(param);
  const uint32_t* table = TableOf(p);
  const tBands bands = MakeBands(p);
  for (int i = 0; i < count; ++i) {
    const int c = column + i;
    const int64_t h = heights[i];
    if (table != nullptr) PaintTable(&colours[i], table, p, double(h));
    if (!bands.on || (c == kBlockSide - 1 && row == kBlockSide - 1)) continue;
    const int64_t right = c < kBlockSide - 1 ? heights[i + 1] : 2 * h - heights[i - 1];
    const int64_t below = row < kBlockSide - 1 ? heights[i + kBlockSide] : 2 * h - heights[i - kBlockSide];
    const bool band = bands.Of(h);
    if (band != bands.Of(right) || band != bands.Of(below)) PaintLine(&colours[i], p.lineColour);
  }
}

void FillPixel_Grad_Float(uint32_t* colours, uint16_t* heights, int count, int column, int row, void* param) {
  if (colours == nullptr || heights == nullptr || param == nullptr) return;
  const auto& p = *static_cast<const tGradDrawParam*>(param);
  // The pointer was advanced as in the 16-bit format: back to the cells.
  const float* cells = reinterpret_cast<const float*>(heights - (kBlockSide * row + column));
  const uint32_t* table = TableOf(p);
  const tBands bands = MakeBands(p);
  constexpr int kLast = kFloatBlockSide - 1;
  const int cy = row / 2;
  for (int i = 0; i < count; ++i) {
    const int cx = (column + i) / 2;
    const float* cell = cells + kFloatBlockSide * cy + cx;
    const float h = *cell;
    if (table != nullptr) PaintTable(&colours[i], table, p, double(h));
    if (!bands.on || (cx == kLast && cy == kLast)) continue;
    const double right = cx < kLast ? cell[1] : 2.0 * h - cell[-1];
    const double below = cy < kLast ? cell[kFloatBlockSide] : 2.0 * h - cell[-kFloatBlockSide];
    const bool band = bands.Of(BandHeight(h));
    if (band != bands.Of(BandHeight(right)) || band != bands.Of(BandHeight(below))) PaintLine(&colours[i], p.lineColour);
  }
}
