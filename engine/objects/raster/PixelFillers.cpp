#include "engine/objects/raster/PixelFillers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/objects/raster/PolyFill.h"
#include "engine/objects/raster/Samplers.h"

int g_nTerrainOpacity = 64;
void ResetTerrainOpacity() { g_nTerrainOpacity = 64; }

uint32_t FixColor(uint32_t colour) {
  // The terrain opacity is any percentage from 1 up: above 256 the product
  // passes 255, and shifted into the top byte it would wrap round to a
  // nearly transparent alpha. It is held at 255.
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

// The two texel columns (or rows) of the cell holding position t in a
// texture of n texels, and the 11-bit fraction between their centres, as
// the samplers take them: wrapped round the whole texture, or, for an image
// that does not repeat, t held within 0 .. n and the columns within
// 0 .. n - 1.
inline void CellAt(double t, int n, bool clamp, int* first, int* next, int* fraction) {
  if (clamp) t = t > 0 ? std::min(t, double(n)) : 0.0;  // NaN too becomes 0
  const double T = t + n - 0.5;
  const int i = static_cast<int>(T) - n;
  *fraction = static_cast<int>(T * 2048.0) & 0x7FF;
  if (clamp) {
    *first = std::clamp(i, 0, n - 1);
    *next = std::clamp(i + 1, 0, n - 1);
  } else {
    *first = ((i % n) + n) % n;
    *next = (((i + 1) % n) + n) % n;
  }
}

// The most texels one run of a span gathers: four corners of kTexelRun
// block pixels.
constexpr int kTexelRun = 64;

// Texels of an image held in several surfaces of sw x sh texels, `across`
// to a row, gathered for a run of block pixels. The device may hold only one
// surface's pixels at a time, so each surface is locked once per run (the
// one still locked first) and every texel wanted from it read then.
class CSurfaceTexels {
 public:
  CSurfaceTexels(ITexelSurfaces* texture, int sw, int sh, int across)
      : m_texture(texture), m_sw(sw), m_sh(sh), m_across(across) {}
  ~CSurfaceTexels() {
    if (m_locked >= 0) m_texture->ReleaseBuffer(m_locked);
  }
  CSurfaceTexels(const CSurfaceTexels&) = delete;
  CSurfaceTexels& operator=(const CSurfaceTexels&) = delete;

  // Slot i wants image texel (x, y), both within the image.
  void Want(int i, int x, int y) {
    m_surface[i] = x / m_sw + (y / m_sh) * m_across;
    m_x[i] = x % m_sw;
    m_y[i] = y % m_sh;
  }
  // Reads slots 0 .. n - 1 into texel; ok is false where the surface could
  // not be locked.
  void Read(int n) {
    bool read[4 * kTexelRun] = {};
    for (int left = n; left > 0;) {
      int s = -1;
      for (int i = 0; i < n && s < 0; ++i)
        if (!read[i] && m_surface[i] == m_locked) s = m_locked;
      for (int i = 0; i < n && s < 0; ++i)
        if (!read[i]) s = m_surface[i];
      const bool locked = Lock(s);
      for (int i = 0; i < n; ++i) {
        if (read[i] || m_surface[i] != s) continue;
        read[i] = true;
        --left;
        ok[i] = locked;
        if (locked) texel[i] = TexelAt(m_pixels, m_pitch, m_x[i], m_y[i]);
      }
    }
  }

  uint16_t texel[4 * kTexelRun] = {};
  bool ok[4 * kTexelRun] = {};

 private:
  bool Lock(int s) {
    if (s == m_locked) return m_pixels != nullptr;
    if (m_locked >= 0) m_texture->ReleaseBuffer(m_locked);
    m_locked = s;
    m_pixels = nullptr;
    if (m_texture->GetBuffer(&m_pixels, &m_pitch, s) != 0) m_pixels = nullptr;
    return m_pixels != nullptr;
  }

  ITexelSurfaces* m_texture;
  int m_sw, m_sh, m_across;
  int m_locked = -1;
  unsigned char* m_pixels = nullptr;
  unsigned long m_pitch = 0;
  int m_surface[4 * kTexelRun] = {}, m_x[4 * kTexelRun] = {}, m_y[4 * kTexelRun] = {};
};

// The contour bands: a height h lies in band ((g + 16384 h) mod P) < P / 2.
struct tBands {
  int64_t g = 0, period = 0;
  bool on = false;
  bool Of(int64_t h) const {
    int64_t v = (g + 16384 * h) % period;
    // A height more than ten periods below the offset leaves a negative
    // remainder, always "below half": folded up, its contour lines still show.
    if (v < 0) v += period;
    return v < period / 2;
  }
};

tBands MakeBands(const tGradDrawParam& p) {
  tBands b;
  b.on = (p.m_dwLineColor >> 24) != 0 && p.m_bContours != 0;
  b.g = static_cast<int64_t>(-16384.0 * double(p.m_fOffset));
  b.period = 2 * static_cast<int64_t>(16384.0 * double(p.m_fInterval));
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
  double f = h * double(p.m_fIndexScale) + double(p.m_fIndexOffset);
  f = f > 0.0 ? std::min(f, 32767.0) : 0.0;  // NaN too becomes 0
  const uint32_t c = table[static_cast<int>(f)];
  if (p.m_nOpacity == 255) {
    *pixel = c;
  } else if (p.m_nOpacity == 127) {
    *pixel = Half(c, *pixel);
  } else {
    const uint32_t e = ((c >> 24) | uint32_t(p.m_nOpacity)) & 0xFF;
    *pixel = Mix255(*pixel, c, e);
  }
}

inline void PaintLine(uint32_t* pixel, uint32_t line) {
  const uint32_t m = line >> 24;
  *pixel = m == 255 ? line : Mix255(*pixel, line, m);
}

const uint32_t* TableOf(const tGradDrawParam& p) {
  if (p.m_pPesadu == nullptr) return nullptr;
  const uint32_t* t = p.m_pPesadu->GetPesaduData();
  return p.m_nOpacity != 0 ? t : nullptr;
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
  CSurfaceTexels texels(p->texture, sw, sh, across);
  tWalk k = StartWalk(*p, column, row);
  int fx[kTexelRun], fy[kTexelRun];
  for (int done = 0; done < count; done += kTexelRun) {
    const int n = std::min(kTexelRun, count - done);
    uint32_t* out = colours + done;
    if (k.point) {
      for (int i = 0; i < n; ++i, k.tx += k.sx, k.ty += k.sy)
        texels.Want(i, TexelIndex(k.tx, w, clamp), TexelIndex(k.ty, h, clamp));
      texels.Read(n);
      for (int i = 0; i < n; ++i)
        if (texels.ok[i]) PaintTexel(&out[i], texels.texel[i], a);
      continue;
    }
    // Each corner of the cell is read from the surface that holds it, so
    // cells across a seam between surfaces blend the texels either side.
    for (int i = 0; i < n; ++i, k.tx += k.sx, k.ty += k.sy) {
      int x0, x1, y0, y1;
      CellAt(k.tx, w, clamp, &x0, &x1, &fx[i]);
      CellAt(k.ty, h, clamp, &y0, &y1, &fy[i]);
      texels.Want(4 * i, x0, y0);
      texels.Want(4 * i + 1, x1, y0);
      texels.Want(4 * i + 2, x0, y1);
      texels.Want(4 * i + 3, x1, y1);
    }
    texels.Read(4 * n);
    for (int i = 0; i < n; ++i) {
      const bool* ok = &texels.ok[4 * i];
      if (ok[0] && ok[1] && ok[2] && ok[3]) PaintSample(&out[i], BlendTexels16(&texels.texel[4 * i], fx[i], fy[i]), a);
    }
  }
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
    if (band != bands.Of(right) || band != bands.Of(below)) PaintLine(&colours[i], p.m_dwLineColor);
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
    if (band != bands.Of(BandHeight(right)) || band != bands.Of(BandHeight(below)))
      PaintLine(&colours[i], p.m_dwLineColor);
  }
}
