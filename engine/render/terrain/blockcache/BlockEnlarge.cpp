// The decoded-block cache's made blocks: a block enlarged from the nearest
// coarser block that has data (CreateScaledBlock2), and a cleared block
// (CreateClearChannel). The resamplers are in BlockScale.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/gfx/TextureManager.h"
#include "engine/render/terrain/blockcache/BlockScale.h"
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "engine/render/terrain/blocks/CacheRecords.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/units/ChannelStream.h"
#include "engine/streaming/units/IUnitData.h"

namespace {

// The drawing mark of a channel: 0x10 unless 0x20 says it is cur's own.
bool Mark(int parentFlags, int curFlags) {
  if ((parentFlags | curFlags) & kChannelMark20) return (curFlags & kChannelMark10) != 0;
  return ((parentFlags | curFlags) & kChannelMark10) != 0;
}

// What step 4 of the enlargement weighs for one request.
struct tReasons {
  bool colourMark, heightMark, beyond, drawn, colourLacking, colourStale, heightStale, missing, absent;
  bool Any() const {
    return colourMark || heightMark || beyond || drawn || colourLacking || colourStale || heightStale || missing ||
           absent;
  }
};

}  // namespace

void CJPEGCacheManager::LockRecord(int index) {
  if (index >= 0 && index < m_nBlocks) m_pBlocks[index].state += kBlockStateLockStep;
}

void CJPEGCacheManager::UnlockRecord(int index) {
  if (index >= 0 && index < m_nBlocks && m_pBlocks[index].state >= kBlockStateLockStep)
    m_pBlocks[index].state -= kBlockStateLockStep;
}

bool CJPEGCacheManager::PooledStreamHasChannel(int x, int y, int dbLevel, bool heights) {
  if (m_pManager == nullptr || m_pUnit == nullptr) return false;
  CBlockPool* pool = m_pManager->GetPool();
  const int lv = m_pManager->GetLevelCount() - 1 - dbLevel;
  if (pool == nullptr || lv < 0 || x < 0 || y < 0) return false;
  // The size is asked under the slot's lock, and records no request: the
  // source search only takes what is in the pool already.
  int offset = 0, size = 0;
  const int slot = pool->LockBox(x >> 8, y >> 8, lv, ((x >> 6) & 3) + 4 * ((y >> 6) & 3), 0, &offset, &size);
  if (slot < 0) return false;
  int length = 0;
  unsigned char* base = pool->GetSlotData(slot);
  const int rc = base == nullptr ? UNIT_CHANNEL_MISSING
                                 : m_pUnit->StreamToChannel(ChannelCode(heights ? "H0S0" : "C0S0"), 0, size,
                                                            base + offset, nullptr, &length);
  pool->UnLock(slot);
  return rc != UNIT_CHANNEL_MISSING && length != 0;
}

int CJPEGCacheManager::FindSource(int x, int y, int level, const char* channels, int ch, int* levelsUp) {
  const bool heights = (ch & kWantHeights) != 0;
  for (int i = 1; level + i < m_nLevels && i < 31; ++i) {
    const int L = level + i;
    if (L < m_nShift) continue;
    if (!PooledStreamHasChannel(x >> i, y >> i, L - m_nShift, heights)) continue;
    const int sbx = (x >> 6) >> i, sby = (y >> 6) >> i;
    int s = GetBlockIndex(sbx, sby, L);
    if (s >= 0) {
      const int f = heights ? m_pChannels[s].heightFlags : m_pChannels[s].colourFlags;
      if (!(f & kChannelDecoded) || (f & (kChannelPrimitives | kChannelMark10)) || ChannelDepth(f) != 0) s = -1;
    }
    if (s < 0) s = GetBlockIndexClean(sbx, sby, L, ch);
    if (s < 0) {
      s = GetBlock(x >> i, y >> i, L, channels, 0, kModeClean);
      if (s >= 0 && s < m_nBlocks) {
        const tJPEGChannelState& c = m_pChannels[s];
        if (((ch & kWantColour) && !(c.colourFlags & kChannelDecoded)) ||
            ((ch & kWantHeights) && !(c.heightFlags & kChannelDecoded)))
          s = -1;
      } else {
        s = -1;
      }
    }
    if (s >= 0) {
      *levelsUp = i;
      return s;
    }
  }
  return -1;
}

bool CJPEGCacheManager::AbsentOnDisk(int x, int y, int level) {
  return m_pManager != nullptr && level >= m_nShift && m_pManager->ExistOnDisk(x, y, level - m_nShift) == 0;
}

int CJPEGCacheManager::CreateScaledBlock2(int x, int y, int level, int, uint32_t mode, const char* channels) {
  if (level < 0 || level >= m_nLevels) return -1;
  const int bx = x >> 6, by = y >> 6;
  const int ch = ChannelsWanted(channels);
  const bool wantH = (ch & kWantHeights) != 0, wantC = (ch & kWantColour) != 0;
  int cur = GetBlockIndex(bx, by, level);
  const int P = level + 1 < m_nLevels ? GetBlockIndex(x >> 7, y >> 7, level + 1) : -1;
  const bool missing = mode == kModeMissingChannel;
  if (P >= 0 && ((wantH ? m_pChannels[P].heightFlags : m_pChannels[P].colourFlags) & kChannelClear))
    return CreateClearChannel(bx, by, level, cur, mode, ch);
  if (missing && level == m_nLevels - 1) return CreateClearChannel(bx, by, level, cur, mode, ch);
  if (P < 0) return cur;

  const tJPEGChannelState& pc = m_pChannels[P];
  const int cc = cur >= 0 ? m_pChannels[cur].colourFlags : 0;
  const int chf = cur >= 0 ? m_pChannels[cur].heightFlags : 0;
  tReasons why{};
  why.colourMark = Mark(pc.colourFlags, cc);
  why.heightMark = Mark(pc.heightFlags, chf);
  why.beyond = pc.finalDetail >= 1 && pc.finalDetail <= m_nShift - 1;
  why.drawn = ((pc.colourFlags | pc.heightFlags | cc | chf) & kChannelPrimitives) != 0;
  why.colourLacking = cur >= 0 && (chf & kChannelDecoded) && !(cc & kChannelDecoded) && wantC;
  why.colourStale = (wantH && (pc.colourFlags & kChannelStale)) || (cc & kChannelStale);
  why.heightStale = (wantH && (pc.heightFlags & kChannelStale)) || (chf & kChannelStale);
  why.missing = missing;
  // A partly filled database block (one covering part of the globe) has
  // sons only where its data lies: the blocks beside them never come from
  // the database and are enlarged like those below its finest level, or
  // the view could never go finer than the parent there.
  const bool absent = AbsentOnDisk(x, y, level);
  why.absent = cur < 0 && absent;
  if (!why.Any()) {
    // An enlarged block that real data may still replace is made again.
    const bool replaceable =
        cur >= 0 && m_pManager != nullptr && m_pManager->IsNetwork() &&
        ((wantH && ChannelDepth(chf) != 0 && !(chf & kChannelFinal)) ||
         (wantC && ChannelDepth(cc) != 0 && !(cc & kChannelFinal)));
    if (!replaceable) return cur;
  }
  if (wantH && !missing) {
    if (pc.finalDetail <= 0 && !absent) return cur;  // real heights exist below the parent
    if ((pc.heightFlags & kChannelPrimitives) && pc.finalDetail >= m_nShift - 1) return cur;
  }

  LockRecord(cur);
  int i = 0;
  const int source = FindSource(x, y, level, channels, ch, &i);
  // The source's neighbours of its level that the block's colour reaches
  // into, their colour decoded now (clean) if it is not there.
  if (source >= 0 && wantC) {
    LockRecord(source);
    DecodeSourceNeighbours(source, bx, by, i);
    UnlockRecord(source);
  }
  UnlockRecord(cur);
  if (source < 0) return -1;
  const int depth = i + ChannelDepth(wantH ? m_pChannels[source].heightFlags : m_pChannels[source].colourFlags);

  cur = GetBlockIndex(bx, by, level);  // the source search may have moved records
  if (cur >= 0) {
    const tJPEGChannelState& c = m_pChannels[cur];
    bool remake = true;
    if (wantC && c.colourFlags != 0)
      remake = remake && (depth < ChannelDepth(c.colourFlags) || why.colourStale ||
                          (why.colourMark && (c.colourFlags & kChannelExtraPending)));
    if (wantH && c.heightFlags != 0)
      remake = remake && (depth < ChannelDepth(c.heightFlags) || why.heightStale ||
                          (why.heightMark && (c.heightFlags & kChannelExtraPending)));
    if (!remake) return cur;
  } else {
    LockRecord(source);
    cur = NewNode(bx, by, level);
    UnlockRecord(source);
    if (cur < 0) return -1;
  }
  m_pBlocks[cur].idleFrames = 0;
  LockRecord(source);
  if (wantC) ScaleColourFrom(cur, source, bx, by, i);
  if (wantH) ScaleHeightsFrom(cur, source, bx, by, level, i);
  UnlockRecord(source);

  if (!IsCleanMode(mode)) {
    float min = 0, max = 0;
    AfterDecompress(0, 0, cur, nullptr, &min, &max, wantC ? m_pColour[cur] : nullptr,
                    wantH ? m_pBlocks[cur].heights : nullptr);
  }
  const bool recheck = MarkChannels(ch, cur);
  tJPEGChannelState& c = m_pChannels[cur];
  const tJPEGChannelState& s = m_pChannels[source];
  const int parentAfter = GetBlockIndex(x >> 7, y >> 7, level + 1);
  auto finalOf = [&](int sourceFlags, int parentFlags) {
    return (source < m_nBlocks && (sourceFlags & kChannelFinal)) || (parentAfter >= 0 && (parentFlags & kChannelFinal)) ||
           missing;
  };
  auto mark = [&](int32_t& flags, bool final) {
    flags |= depth << kChannelDepthShift;
    if (IsCleanMode(mode)) flags |= kChannelClean;
    if (final) flags |= kChannelFinal;
  };
  if (wantH) {
    mark(c.heightFlags, finalOf(s.heightFlags, parentAfter >= 0 ? m_pChannels[parentAfter].heightFlags : 0));
    c.heightFlags |= kChannelStale;
    m_Words.heightsLeft.fetch_sub(1);
    ++m_nHeightsDone;
    HeightMinMaxFloat(cur);
  }
  if (wantC) {
    mark(c.colourFlags, finalOf(s.colourFlags, parentAfter >= 0 ? m_pChannels[parentAfter].colourFlags : 0));
    m_Words.coloursLeft.fetch_sub(1);
    ++m_nColoursDone;
    if (recheck) ++m_nRechecksDone;
    UploadColour(cur, level);
  }
  const int v = source < m_nBlocks ? s.finalDetail : 0;
  if (v != 0) {
    if (c.finalDetail == 0 || c.finalDetail > v + i) c.finalDetail = v + i;
  } else {
    c.finalDetail = 0;
  }
  Add2ADSlow(cur, 0, ch);
  m_pBlocks[cur].state = 0;
  return cur;
}

// Where block (bx, by), i levels below the source record, starts in the
// source's grid of 2^bits texels a side: whole texels and, more levels down
// than the grid has bits, also the fraction within the texel.
void CJPEGCacheManager::SourceStart(int source, int bx, int by, int bits, int i, int* sx, int* sy, float* fx,
                                    float* fy) const {
  if (i <= bits) {
    CalculateStart(bx, by, bits, i, sx, sy);
    return;
  }
  const float scale = std::ldexp(1.0f, i - bits);
  const float ax = static_cast<float>(bx - (m_pBlocks[source].x << i)) / scale;
  const float ay = static_cast<float>(by - (m_pBlocks[source].y << i)) / scale;
  *sx = static_cast<int>(ax);
  *sy = static_cast<int>(ay);
  *fx = ax - static_cast<float>(*sx);
  *fy = ay - static_cast<float>(*sy);
}

void CJPEGCacheManager::ReadColourTexels(int index, uint32_t* texels) {
  std::fill(texels, texels + 4096, 0u);
  if (m_pTextures == nullptr) return;
  const bool texels32 = (m_pChannels[index].colourFlags & kChannel32Bit) != 0;
  const TextureName name = m_pTextures->GetTexSurface(index);
  uint16_t* pixels = nullptr;
  int pitch = 0;
  m_pTextures->GetBuffer(name, &pixels, &pitch);
  if (pixels != nullptr) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    for (int r = 0; r < 64; ++r)
      for (int col = 0; col < 64; ++col) {
        const uint8_t* at = bytes + size_t(r) * size_t(pitch);
        uint32_t texel;
        if (texels32) {
          std::memcpy(&texel, at + size_t(col) * 4, 4);
        } else {
          uint16_t t;
          std::memcpy(&t, at + size_t(col) * 2, 2);
          texel = ExpandTexel(t, m_n555 != 0);
        }
        texels[r * 64 + col] = texel;
      }
  }
  m_pTextures->ReleaseBuffer(name);
}

// A record whose colour is real data of its level as drawn: decoded, not
// enlarged, not clear, nothing drawn into it.
bool CJPEGCacheManager::HasLevelColour(int index) const {
  if (index < 0 || index >= m_nBlocks) return false;
  const int f = m_pChannels[index].colourFlags;
  return (f & kChannelDecoded) && !(f & (kChannelClear | kChannelPrimitives | kChannelMark10)) &&
         ChannelDepth(f) == 0;
}

int CJPEGCacheManager::LevelColourRecord(int bx, int by, int level) const {
  if (bx < 0 || by < 0) return -1;
  const int n = GetBlockIndex(bx, by, level);
  if (HasLevelColour(n)) return n;
  const int clean = GetBlockIndexClean(bx, by, level, kWantColour);
  return HasLevelColour(clean) ? clean : -1;
}

// The sides of a source (dx, dy: -1, 0 or 1) that block (bx, by), i levels
// below it, reaches across: only its first and last blocks of a row or
// column sample beyond the source's outer texel centres.
void CJPEGCacheManager::SidesReached(int source, int bx, int by, int i, int* dx, int* dy) const {
  const tJPEGCacheBlock& s = m_pBlocks[source];
  const int64_t last = (int64_t(1) << i) - 1;
  const int64_t ox = int64_t(bx) - (int64_t(s.x) << i), oy = int64_t(by) - (int64_t(s.y) << i);
  dx[0] = ox == 0 ? -1 : 0;
  dx[1] = ox == last ? 1 : 0;
  dy[0] = oy == 0 ? -1 : 0;
  dy[1] = oy == last ? 1 : 0;
}

// The texel-centred sampling reads across the source's edges, so the level
// neighbours it reaches are decoded too: without them the made block's edge
// would not join the block made beside it from the neighbour. Each is decoded
// at most once and kept: one whose colour the cache holds is not decoded again.
void CJPEGCacheManager::DecodeSourceNeighbours(int source, int bx, int by, int i) {
  const int level = m_pBlocks[source].level, sx = m_pBlocks[source].x, sy = m_pBlocks[source].y;
  if (level < m_nShift) return;
  int dxs[2], dys[2];
  SidesReached(source, bx, by, i, dxs, dys);
  for (const int dy : {0, dys[0], dys[1]})
    for (const int dx : {0, dxs[0], dxs[1]}) {
      if ((dx == 0 && dy == 0) || sx + dx < 0 || sy + dy < 0) continue;
      if (LevelColourRecord(sx + dx, sy + dy, level) >= 0) continue;
      const int x = (sx + dx) << 6, y = (sy + dy) << 6;
      if (!PooledStreamHasChannel(x, y, level - m_nShift, false)) continue;
      GetBlock(x, y, level, "C032", 0, kModeClean);
    }
}

// The block's colour cut from exactly its part of the source's texture, as
// the level's textures are drawn: texel centres at the centres of the
// pixels and bilinear between them, across the source's edges into the
// textures of its neighbours of the level (their edges joined as drawn).
// Pixel k of the block (whose side spans 64 / 2^i source texels) has its
// centre at source texel position (o 64 + k + 1/2) / 2^i - 1/2, o the
// block's offset in blocks of its level from the source's first; so the
// four blocks around a point join there as the level does, also where two
// sources meet. Where a neighbour has no colour the source's edge texel
// stands for it, as the drawn texture is clamped at its edge.
// Not scale_color over a corner-aligned copy: that puts the block up to half
// a source texel off its place and steps wherever two sources meet.
void CJPEGCacheManager::ScaleColourFrom(int index, int source, int bx, int by, int i) {
  constexpr int kGrid = 66;  // the source's 64 texels and one of each neighbour's a side
  uint32_t* work = m_ColourWork.data();
  ReadColourTexels(source, work);
  std::vector<uint32_t> grid(size_t(kGrid) * kGrid);
  const auto at = [&](int r, int c) -> uint32_t& { return grid[size_t(r + 1) * kGrid + size_t(c + 1)]; };
  for (int r = -1; r <= 64; ++r)
    for (int c = -1; c <= 64; ++c) at(r, c) = work[std::clamp(r, 0, 63) * 64 + std::clamp(c, 0, 63)];
  const tJPEGCacheBlock& s = m_pBlocks[source];
  int dxs[2], dys[2];
  SidesReached(source, bx, by, i, dxs, dys);
  std::vector<uint32_t> texels(4096);
  for (const int dy : {0, dys[0], dys[1]})
    for (const int dx : {0, dxs[0], dxs[1]}) {
      if (dx == 0 && dy == 0) continue;
      const int n = LevelColourRecord(s.x + dx, s.y + dy, s.level);
      if (n < 0) continue;
      ReadColourTexels(n, texels.data());
      // The neighbour's texels next to the source: a row, a column or a corner.
      for (int t = 0; t < 64; ++t) {
        const int r = dy < 0 ? -1 : dy > 0 ? 64 : t, c = dx < 0 ? -1 : dx > 0 ? 64 : t;
        at(r, c) = texels[size_t(r < 0 ? 63 : r > 63 ? 0 : r) * 64 + size_t(c < 0 ? 63 : c > 63 ? 0 : c)];
        if (dx != 0 && dy != 0) break;
      }
    }
  const double scale = std::ldexp(1.0, -i);
  const int64_t ox = int64_t(bx) - (int64_t(s.x) << i);
  const int64_t oy = int64_t(by) - (int64_t(s.y) << i);
  // Where each column and row falls in the grid: the texel before it and
  // the weight of the next.
  int c0[64], r0[64];
  float cw[64], rw[64];
  auto place = [&](int64_t o, int k, int* first, float* weight) {
    const double p = std::clamp((double(o) * 64 + k + 0.5) * scale - 0.5 + 1.0, 0.0, 65.0);
    *first = std::min(int(p), 64);
    *weight = float(p - *first);
  };
  for (int k = 0; k < 64; ++k) {
    place(ox, k, &c0[k], &cw[k]);
    place(oy, k, &r0[k], &rw[k]);
  }
  auto* out = static_cast<uint32_t*>(m_pColour[index]);
  for (int row = 0; row < 64; ++row) {
    const uint32_t* top = grid.data() + size_t(r0[row]) * kGrid;
    const uint32_t* bottom = top + kGrid;
    const float v = rw[row];
    for (int col = 0; col < 64; ++col) {
      const int c = c0[col];
      const float h = cw[col];
      uint32_t pixel = 0;
      for (int k = 0; k < 3; ++k) {
        auto byte = [k](uint32_t p) { return float((p >> (8 * k)) & 0xFF); };
        const float t = byte(top[c]) + (byte(top[c + 1]) - byte(top[c])) * h;
        const float b = byte(bottom[c]) + (byte(bottom[c + 1]) - byte(bottom[c])) * h;
        pixel |= uint32_t(int(t + (b - t) * v + 0.5f) & 0xFF) << (8 * k);
      }
      out[row * 64 + col] = pixel;
    }
  }
}

void CJPEGCacheManager::ScaleHeightsFrom(int index, int source, int bx, int by, int level, int i) {
  int sx = 0, sy = 0;
  float fx = 0, fy = 0;
  SourceStart(source, bx, by, 5, i, &sx, &sy, &fx, &fy);
  const int n = std::max(32 >> i, 1);
  const bool extraColumn = sx + n < 32, extraRow = sy + n < 32;
  float* work = m_HeightWork.data();
  std::fill(work, work + m_HeightWork.size(), 0.0f);
  const float* grid = m_pBlocks[source].heights;
  for (int r = 0; r < n + (extraRow ? 1 : 0); ++r)
    for (int col = 0; col < n + (extraColumn ? 1 : 0); ++col) work[r * 32 + col] = grid[(sy + r) * 32 + sx + col];
  FillTheEdge(work, i, n, n, extraColumn, extraRow, bx, by, level);
  scale_height(m_pBlocks[index].heights, work, i, fx, fy);
}

void CJPEGCacheManager::FillTheEdge(float* work, int i, int nx, int ny, bool extraColumn, bool extraRow, int bx,
                                    int by, int level) {
  if (!extraColumn) {
    int l = i, o = 0;
    const float* grid = GetValidBufForEdge(&l, &o, 1, 0, bx, by, level);
    for (int r = 0; r <= ny; ++r)
      work[r * 32 + nx] = grid != nullptr ? grid[o + (r >> (l - i)) * 32] : work[r * 32 + nx - 1];
  }
  if (!extraRow) {
    int l = i, o = 0;
    const float* grid = GetValidBufForEdge(&l, &o, 0, 1, bx, by, level);
    for (int c = 0; c <= nx; ++c)
      work[ny * 32 + c] = grid != nullptr ? grid[o + (c >> (l - i))] : work[(ny - 1) * 32 + c];
  }
  if (!extraColumn && !extraRow) {
    int l = i, o = 0;
    const float* grid = GetValidBufForEdge(&l, &o, 1, 1, bx, by, level);
    work[ny * 32 + nx] = grid != nullptr ? grid[0]
                                         : 0.5f * work[(ny - 1) * 32 + nx - 1] + 0.25f * work[ny * 32 + nx - 1] +
                                               0.25f * work[(ny - 1) * 32 + nx];
  }
}

const float* CJPEGCacheManager::GetValidBufForEdge(int* l, int* o, int dx, int dy, int bx, int by, int level) {
  const bool right = dx == 1 && dy == 0, lower = dx == 0 && dy == 1;
  auto usable = [&](int index) {
    if (index < 0) return false;
    const int f = m_pChannels[index].heightFlags;
    return (f & (kChannelDecoded | kChannelClean)) && !(f & (kChannelPrimitives | kChannelMark10));
  };
  int sx = 0, sy = 0;
  CalculateStart(bx, by, 5, *l, &sx, &sy);
  *o = right ? sy * 32 : lower ? sx : 0;
  const int first = GetBlockIndex((bx >> *l) + dx, (by >> *l) + dy, level + *l);
  if (usable(first)) return m_pBlocks[first].heights;
  if (!right && !lower) return nullptr;
  for (int g = *l + 1; g <= *l + 3 && level + g < m_nLevels - 1; ++g) {
    const int k = std::max(32 >> g, 1);
    CalculateStart(bx, by, 5, g, &sx, &sy);
    int index, offset;
    if (right ? sx + k < 32 : sy + k < 32) {
      index = GetBlockIndex(bx >> g, by >> g, level + g);
      offset = right ? sx + k + sy * 32 : sx + (sy + k) * 32;
    } else {
      index = GetBlockIndex((bx >> g) + dx, (by >> g) + dy, level + g);
      offset = right ? sy * 32 : sx;
    }
    if (usable(index)) {
      *l = g;
      *o = offset;
      return m_pBlocks[index].heights;
    }
  }
  return nullptr;
}

int CJPEGCacheManager::CreateClearChannel(int bx, int by, int level, int index, uint32_t mode, int ch) {
  if (level < 0 || level >= m_nLevels) return -1;
  const int P = level + 1 < m_nLevels ? GetBlockIndex(bx >> 1, by >> 1, level + 1) : -1;
  if (index < 0) index = NewNode(bx, by, level);
  if (index < 0) return -1;
  m_pBlocks[index].idleFrames = 0;
  const bool wantC = (ch & kWantColour) != 0, wantH = (ch & kWantHeights) != 0;
  if (wantC) std::memset(m_pColour[index], 0, kColourBytes);
  if (wantH) std::memset(m_pBlocks[index].heights, 0, kHeightSlotFloats * sizeof(float));
  if (!IsCleanMode(mode)) {
    float min = 0, max = 0;
    AfterDecompress(0, 0, index, nullptr, &min, &max, wantC ? m_pColour[index] : nullptr,
                    wantH ? m_pBlocks[index].heights : nullptr, false);
  }
  MarkChannels(ch, index);
  tJPEGChannelState& c = m_pChannels[index];
  const int extra = kChannelClear | kChannelFinal | (IsCleanMode(mode) ? kChannelClean : 0);
  if (wantH) {
    c.minHeight = c.maxHeight = c.largestDifference = c.smallestDifference = 0;
    c.heightFlags |= extra;
  }
  if (wantC) {
    c.colourFlags |= extra;
    UploadColour(index, level);
  }
  const int v = (P >= 0 && P < m_nBlocks) ? m_pChannels[P].finalDetail : 0;
  if (v != 0) {
    if (c.finalDetail == 0 || c.finalDetail > v + 1) c.finalDetail = v + 1;
  } else if (level >= m_nShift && m_pManager != nullptr) {
    // The manager takes pixel positions, not block columns.
    c.finalDetail = m_pManager->GetBlockFinalInfo(bx << 6, by << 6, level - m_nShift);
  } else {
    // A level below the database's finest has no database block to ask:
    // it counts as beyond the data, as the finest level itself does.
    c.finalDetail = 1;
  }
  Add2ADSlow(index, 0, ch);
  m_pBlocks[index].state = 0;
  return index;
}
