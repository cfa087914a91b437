#include "engine/objects/geotexture/RasterFillers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/objects/geotexture/DualTexture.h"
#include "engine/objects/raster/Samplers.h"
#include "engine/objects/rasterpool/RasterSource.h"
#include "engine/objects/rasterpool/TilePool.h"

int g_xn = 0, g_yn = 0;
int g_level = 0;
int g_plugid = 0;
int g_sizex = 0, g_sizey = 0;
tGeoTextureDrawParam* g_data = nullptr;
const unsigned char* g_tmpbuf = nullptr;
int g_bBlockFinal = 0;
int g_ScaleFlag = 1;

namespace {

constexpr int kTileMask = ~0xFF;
constexpr int kFinestTile = 1;       // the tile holds the finest data of its area
constexpr int kAllQuadsFiner = 0xF01;

bool Usable(const tGeoTextureDrawParam* p) {
  return p != nullptr && p->setting != nullptr && p->record != nullptr && p->record->m_pLoadable != nullptr &&
         p->record->m_pPlug != nullptr && p->record->m_nWidth > 0 && p->record->m_nHeight > 0;
}

bool HoldsTile(const tPlugs_Tile& tile, int x, int y, int level, int plugId) {
  return tile.nState == CPool::kTileReady && tile.TileKey() == tPlugs_TileKey{x, y, level, plugId};
}

// A span's walk through the source at the level in use.
struct tRasterWalk {
  double tx, ty, sx, sy;
  int w, h;
};

// Divides the walk by 2^levels (the source seen at a coarser level).
void Coarsen(tRasterWalk* k, int levels, tdTodaySetting* s) {
  const double g = std::ldexp(1.0, levels);
  k->tx /= g, k->ty /= g, k->sx /= g, k->sy /= g;
  k->w >>= levels, k->h >>= levels;
  if (k->w < 1) k->w = 1, s->m_dwFlags |= kSettingBeyondSource;
  if (k->h < 1) k->h = 1, s->m_dwFlags |= kSettingBeyondSource;
}

// The level choice and the start of the walk; false when nothing is drawn.
bool StartWalk(tGeoTextureDrawParam* p, int column, int row, double stepScale, tRasterWalk* k) {
  tdTodaySetting& s = *p->setting;
  const CMyDualTexture& r = *p->record;
  const double u = std::ldexp(1.0, s.m_nLevel);
  int L = static_cast<int>(std::log2(std::max(u * r.m_dScaleX, u * r.m_dScaleY)) + 0.5);
  if (L <= 0) {
    L = 0;
    if (!(s.m_dwFlags & kSettingBeyondSource)) s.m_dwFlags |= kSettingFinal;
  }
  if (L >= r.m_nLevels) {
    s.m_dwFlags |= kSettingBeyondSource;
    return false;
  }
  int F = std::min(L, static_cast<int>(r.m_nTopLevel));
  const double dx = column * u + s.m_dBlockOriginX - r.m_dOriginX;
  const double dy = row * u + s.m_dBlockOriginY - r.m_dOriginY;
  k->tx = r.m_dScaleX * (r.m_dCosLon * dx - r.m_dSin * dy);
  k->ty = r.m_dScaleY * (r.m_dCos * dy + r.m_dSinLon * dx);
  k->sx = stepScale * u * r.m_dScaleX * r.m_dCosLon;
  k->sy = stepScale * u * r.m_dScaleY * r.m_dSinLon;
  k->w = r.m_nWidth, k->h = r.m_nHeight;
  Coarsen(k, F, &s);
  if ((s.m_dwFlags & kSettingCoarserLevel) && s.m_nTileLevel > F) {
    Coarsen(k, s.m_nTileLevel - F, &s);
    F = s.m_nTileLevel;
  }
  g_plugid = r.m_nPlugId;
  g_level = F;
  g_sizex = k->w, g_sizey = k->h;
  g_data = p;
  g_tmpbuf = nullptr;
  return true;
}

// The sample position within the current tile: the wrapped source pixel's
// offset in its tile plus the fraction of the walk. whole is int(t), which
// equals trunc(t) for every t the walk reaches, and costs no rounding call.
inline double InTile(double t, int whole, int wrapped) { return (wrapped & 0xFF) + (t - whole); }

// SAMPLER's colour without the shared cell cache (a span at the finer
// levels moves to a new cell at nearly every pixel): the same 11-bit
// arithmetic, bit for bit.
inline uint32_t SampleTile(const unsigned char* tile, double x, double y) {
  const int cx = static_cast<int>(x) & 0xFF, cy = static_cast<int>(y) & 0xFF;
  const unsigned char* p = tile + 3 * (cy * 256 + cx);
  if (cx == 255 || cy == 255) return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  const int fx = static_cast<int>(x * 2048.0) & 0x7FF, fy = static_cast<int>(y * 2048.0) & 0x7FF;
  const unsigned char* q = p + 3 * 256;
  auto channel = [&](int ch) {
    const int c00 = p[ch] << 11, c10 = p[ch + 3] << 11, c01 = q[ch] << 11, c11 = q[ch + 3] << 11;
    const int top = c00 + (((c10 - c00) * fx) >> 11);
    const int bottom = c01 + (((c11 - c01) * fx) >> 11);
    return uint32_t(((top + (((bottom - top) * fy) >> 11)) >> 11) & 0xFF);
  };
  return channel(0) | channel(1) << 8 | channel(2) << 16;
}

// x mod n for 0 <= x <= n: a pixel exactly at the source's far edge wraps.
inline int WrapEdge(int x, int n) { return x >= n ? x % n : x; }

inline uint32_t Mix(uint32_t pixel, uint32_t sample, uint32_t a, uint32_t typeByte) {
  uint32_t out = typeByte;
  for (int sh = 0; sh <= 16; sh += 8)
    out |= (((sample >> sh & 0xFF) * a + (pixel >> sh & 0xFF) * (255 - a)) >> 8) << sh;
  return out;
}

// Handles the lookup's report of finest data.
void TakeFinal(tdTodaySetting* s) {
  if (!g_bBlockFinal) return;
  g_bBlockFinal = 0;
  s->m_dwFlags &= ~kSettingTilePending;
  s->m_dwFlags |= kSettingFinal;
}

void Request(tdTodaySetting* s, int key, int x, int y, int level) {
  const int rc = gPLUGS_pool.Add2Get(key, x, y, level, g_plugid, g_data->record->m_pPlug);
  s->m_nTileRequest = rc == -4 || rc == -2 ? key : -key;
}

}  // namespace

int Add2Pool() {
  tdTodaySetting* s = g_data->setting;
  const CMyDualTexture& r = *g_data->record;
  s->m_dwFlags |= kSettingTilePending;
  s->m_dwFlags &= ~kSettingCoarserLevel;
  int* clock = gPLUGS_pool.GetClock();
  ++*clock;
  int best = -1;
  bool requested = false;
  // The walk starts at the source's last level at most: a reopened source
  // keeps a top level that may pass its level count, and a request for the
  // level beyond would stand in for the wanted tile's, which then never
  // comes.
  const int top = std::min(r.m_nLevels - 1, static_cast<int>(r.m_nTopLevel));
  for (int i = top; i > g_level && g_ScaleFlag; --i) {
    const int sc = 1 << (i - g_level);
    if (g_sizex / sc < 1 || g_sizey / sc < 1) break;
    const int x = (g_xn / sc) & kTileMask, y = (g_yn / sc) & kTileMask;
    const int key = PlugTileKey(g_plugid, i, x, y);
    const int slot = gPLUGS_pool.GetIndex(key);
    if (slot >= 0 && HoldsTile(gPLUGS_pool.GetTile(slot), x, y, i, g_plugid)) {
      tPlugs_Tile& tile = gPLUGS_pool.GetTile(slot);
      tile.nStamp = *clock;
      const int flags = tile.nExtra;
      if (flags == kFinestTile) {
        g_bBlockFinal = 1;
        return i;
      }
      if (flags != 0 && flags != kAllQuadsFiner) {
        const int qx = ((g_xn & kTileMask) / sc - x) >= 128, qy = ((g_yn & kTileMask) / sc - y) >= 128;
        if (!(flags & (0x100 << (qx + 2 * qy)))) {
          g_bBlockFinal = 1;
          return i;
        }
      }
      best = i;
    } else if (slot < 0 && s->m_nTileRequest == 0 && i % 3 == 0) {
      Request(s, key, x, y, i);
      requested = true;
    }
  }
  if (!requested) {
    const int x = g_xn & kTileMask, y = g_yn & kTileMask;
    Request(s, PlugTileKey(g_plugid, g_level, x, y), x, y, g_level);
  }
  return best;
}

int ChangeBlockMissed(int key, int slot) {
  const int x = g_xn & kTileMask, y = g_yn & kTileMask;
  if (!(g_data->setting->m_dwFlags & kSettingLoadNow)) return Add2Pool();
  slot = gPLUGS_pool.LoadNow(key, x, y, g_level, g_plugid, g_data->record->m_pPlug, slot);
  // A failed read is not recorded as the tile: the slot's old pixels would
  // be painted as this tile's and kept for it. The span ends undrawn and the
  // next decoding of the block reads again.
  if (slot < 0) return -1;
  const tPlugs_Tile& tile = gPLUGS_pool.GetTile(slot);
  if (tile.nExtra == kFinestTile) g_bBlockFinal = 1;
  g_tmpbuf = tile.pixels.data();
  return -4;
}

void FillPixel_Texture2(uint32_t* colours, uint16_t*, int count, int column, int row, void* param) {
  auto* p = static_cast<tGeoTextureDrawParam*>(param);
  if (colours == nullptr || !Usable(p)) return;
  tdTodaySetting* s = p->setting;
  const CMyDualTexture& r = *p->record;
  s->m_dwFlags |= kSettingRasterFill;
  if ((s->m_dwFlags & kSettingTilePending) && !(s->m_dwFlags & kSettingCoarserLevel)) return;
  tRasterWalk k{};
  if (!StartWalk(p, column, row, 1, &k)) return;
  const uint32_t a = p->colour >> 24;
  const bool tint = (p->colour & 0xFFFFFFu) != 0;
  const bool keyed = r.m_bKeyOrNull != 0;
  const uint32_t keyColour = r.m_dwKeyColor & 0xFFFFFFu;
  // The walk's tile key and pixels in locals: the stores into colours may
  // alias the shared request's words, which would otherwise be read again
  // per pixel.
  const int plugId = g_plugid;
  int level = g_level;
  const unsigned char* tile = nullptr;
  int current = -1;
  // The walk in locals too, written back only when the level changes.
  double tx = k.tx, ty = k.ty, sx = k.sx, sy = k.sy;
  int w = k.w, h = k.h;
  for (int i = 0; i < count;) {
    const int tX = static_cast<int>(tx), tY = static_cast<int>(ty);
    int X = tX, Y = tY;
    if (X > w || Y > h || X < 0 || Y < 0) {
      if (tint) colours[i] = Mix(colours[i], p->colour, a >> 1, colours[i] & 0xFF000000u);
      current = -1;
      tx += sx, ty += sy, ++i;
      continue;
    }
    X = WrapEdge(X, w), Y = WrapEdge(Y, h);
    const int key = PlugTileKey(plugId, level, X, Y);
    if (key != current) {
      g_ScaleFlag = 1;
      g_xn = X, g_yn = Y;
      const int rc = ChangeBlock();
      TakeFinal(s);
      if (rc == -4) {
        current = key;
        tile = g_tmpbuf;
        continue;
      }
      if (rc < 1 || rc <= g_level) return;
      k = tRasterWalk{tx, ty, sx, sy, w, h};
      Coarsen(&k, rc - g_level, s);
      tx = k.tx, ty = k.ty, sx = k.sx, sy = k.sy, w = k.w, h = k.h;
      s->m_nTileLevel = rc;
      s->m_dwFlags |= kSettingCoarserLevel;
      g_level = level = rc;
      current = -1;
      continue;
    }
    const uint32_t sample = SampleTile(tile, InTile(tx, tX, X), InTile(ty, tY, Y));
    if (!keyed || (sample & 0xFFFFFFu) != keyColour)
      colours[i] = a == 255 ? sample : Mix(colours[i], sample, a, 0);
    tx += sx, ty += sy, ++i;
  }
}

void FillPixel_Height2(uint32_t*, uint16_t* heights, int count, int column, int row, void* param) {
  auto* p = static_cast<tGeoTextureDrawParam*>(param);
  if ((row & 1) || heights == nullptr || !Usable(p)) return;
  tdTodaySetting* s = p->setting;
  const CMyDualTexture& r = *p->record;
  s->m_dwFlags |= kSettingElevation | kSettingRasterFill;
  if ((s->m_dwFlags & kSettingTilePending) && !(s->m_dwFlags & kSettingCoarserLevel)) return;
  const int cx0 = column / 2, cy = row / 2;
  tRasterWalk k{};
  if (!StartWalk(p, 2 * cx0, row, 2, &k)) return;
  const bool nullInForce = r.m_bKeyOrNull != 0;
  // With no null value in force the sampler compares against a NaN pattern no
  // height holds: a real height equal to the record's stored value still interpolates.
  NullValue = nullInForce ? r.NullValue() : NoNullValue();
  // The source's scale and offset as the painter copied them into the context.
  const double hs = s->m_dHeightScale != 0 ? s->m_dHeightScale : 1;
  const double scale = s->m_dGeoScale / hs;
  const double offset = (s->m_dGeoOffset - s->m_dHeightOffset) / hs;
  float* cells = reinterpret_cast<float*>(heights - (kBlockSide * row + column));
  int current = -1;
  const int cellsCount = count / 2;
  for (int i = 0; i < cellsCount && cx0 + i < kFloatBlockSide;) {
    const int tX = static_cast<int>(k.tx), tY = static_cast<int>(k.ty);
    int X = tX, Y = tY;
    if (X > k.w || Y > k.h || X < 0 || Y < 0) {
      current = -1;
      k.tx += k.sx, k.ty += k.sy, ++i;
      continue;
    }
    X = WrapEdge(X, k.w), Y = WrapEdge(Y, k.h);
    const int key = PlugTileKey(g_plugid, g_level, X, Y);
    if (key != current) {
      g_ScaleFlag = 0;
      g_xn = X, g_yn = Y;
      const int rc = ChangeBlock();
      TakeFinal(s);
      if (rc != -4) return;
      current = key;
      continue;
    }
    const float v = SAMPLER_H(reinterpret_cast<const float*>(g_tmpbuf), InTile(k.tx, tX, X), InTile(k.ty, tY, Y));
    if (!nullInForce || std::memcmp(&v, &NullValue, sizeof v) != 0)
      cells[kFloatBlockSide * cy + cx0 + i] = static_cast<float>(v * scale + offset);
    k.tx += k.sx, k.ty += k.sy, ++i;
  }
}
