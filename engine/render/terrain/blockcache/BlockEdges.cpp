// Joining neighbouring blocks of a level. Each block is its own texture,
// drawn with its texel centres at the centres of its pixels and clamped to
// its edge, so the outer half texel of every block shows its edge texels
// unfiltered: without help, a block border is a step from one block's last
// texel to the next block's first. Here the edge texels of a block hold the
// mean of its own edge texel and the neighbour's facing one (the corner
// texels the mean of the four blocks' corners that meet there), and the
// neighbour's edge holds the same: both sides of a border show the same
// colour, and filtering runs from each block's inner texels to it.
//
// The means are formed on the texels as decoded (or enlarged), and the
// extra-data drawing (draped shapes, contour maps, static images) runs over
// them: a decoded block's edges are joined to the neighbours present before
// it is drawn, and a texel the drawing changed is shown as drawn. A shape's
// fill in one block is thus never averaged with its outline in the next, a
// half-transparent fill lies over the same joined terrain as beside it, and
// the terrain under and beside a shape still joins. When a neighbour comes
// later, the texels the drawing left as they were join it; those it changed
// keep what it drew (over the terrain joined to the neighbours then known).
//
// The block's own edge texels are kept beside its record, so that the means
// can be formed again whenever a neighbour arrives or changes; a neighbour
// joins when its colour is decoded (or enlarged) and not clear. Its texture
// is then changed in place: one row or column per side neighbour, one texel
// per diagonal one.
#include <cstring>
#include <memory>

#include "engine/render/gfx/TextureManager.h"
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"

namespace {

constexpr int kSide = 64;

// The mean of n pixel words (blue, green, red; the top byte 0), rounded.
uint32_t Mean(const uint32_t* words, int n) {
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += int((words[i] >> (8 * k)) & 0xFF);
    out |= uint32_t((sum + n / 2) / n) << (8 * k);
  }
  return out;
}

}  // namespace

int CJPEGCacheManager::EdgeNeighbour(int index, int dx, int dy, bool stale) const {
  const tJPEGCacheBlock& b = m_pBlocks[index];
  const int n = GetBlockIndex(b.x + dx, b.y + dy, b.level);
  return n >= 0 && n < m_nBlocks && HasEdges(n, stale) ? n : -1;
}

bool CJPEGCacheManager::HasEdges(int index, bool stale) const {
  if (index < 0 || size_t(index) >= m_Edges.size() || !m_Edges[size_t(index)]) return false;
  const tBlockEdges& e = *m_Edges[size_t(index)];
  const tJPEGCacheBlock& b = m_pBlocks[index];
  const int f = m_pChannels[index].colourFlags;
  return e.level >= 0 && e.x == b.x && e.y == b.y && e.level == b.level &&
         ((f & kChannelDecoded) || (stale && (f & kChannelStale))) && !(f & kChannelClear);
}

void CJPEGCacheManager::ReadEdges(const uint32_t* pixels, uint32_t (*edges)[64]) {
  for (int t = 0; t < kSide; ++t) {
    edges[kEdgeLeft][t] = pixels[t * kSide] & 0xFFFFFF;
    edges[kEdgeRight][t] = pixels[t * kSide + kSide - 1] & 0xFFFFFF;
    edges[kEdgeTop][t] = pixels[t] & 0xFFFFFF;
    edges[kEdgeBottom][t] = pixels[(kSide - 1) * kSide + t] & 0xFFFFFF;
  }
}

// The joined sides into the block's pixels. The pixels keep their type
// bytes: in a block with holes they are the holes.
void CJPEGCacheManager::WriteEdges(const uint32_t (*sides)[64], uint32_t* pixels) {
  const auto join = [](uint32_t& pixel, uint32_t colour) { pixel = (pixel & 0xFF000000u) | colour; };
  for (int t = 0; t < kSide; ++t) {
    join(pixels[t * kSide], sides[kEdgeLeft][t]);
    join(pixels[t * kSide + kSide - 1], sides[kEdgeRight][t]);
    join(pixels[t], sides[kEdgeTop][t]);
    join(pixels[(kSide - 1) * kSide + t], sides[kEdgeBottom][t]);
  }
}

// Corner (cx, cy) of the block: 0 left or top, 1 right or bottom.
uint32_t CJPEGCacheManager::CornerTexel(int index, const tBlockEdges& own, int cx, int cy, bool stale) const {
  const int mySide = cx ? kEdgeRight : kEdgeLeft, myT = cy ? kSide - 1 : 0;
  if (own.drawn[mySide][myT] != own.under[mySide][myT]) return own.drawn[mySide][myT];
  uint32_t words[4];
  int n = 0;
  for (int dy = 0; dy <= 1; ++dy)
    for (int dx = 0; dx <= 1; ++dx) {
      const bool self = dx == 0 && dy == 0;
      const int other = self ? index : EdgeNeighbour(index, dx ? (cx ? 1 : -1) : 0, dy ? (cy ? 1 : -1) : 0, stale);
      if (other < 0) continue;
      // The texel of that block at the shared corner.
      const int ox = dx ? 1 - cx : cx, oy = dy ? 1 - cy : cy;
      const tBlockEdges& e = self ? own : *m_Edges[size_t(other)];
      words[n++] = e.texels[ox ? kEdgeRight : kEdgeLeft][oy ? kSide - 1 : 0];
    }
  return Mean(words, n);
}

void CJPEGCacheManager::ComposeSide(int index, const tBlockEdges& mine, int side, uint32_t* out, bool stale) const {
  const bool column = side == kEdgeLeft || side == kEdgeRight;
  const bool far = side == kEdgeRight || side == kEdgeBottom;
  const int dx = column ? (far ? 1 : -1) : 0, dy = column ? 0 : (far ? 1 : -1);
  const int facing = column ? (far ? kEdgeLeft : kEdgeRight) : (far ? kEdgeTop : kEdgeBottom);
  const int n = EdgeNeighbour(index, dx, dy, stale);
  const uint32_t *own = mine.texels[side], *under = mine.under[side], *drawn = mine.drawn[side];
  for (int t = 1; t < kSide - 1; ++t) {
    const uint32_t pair[2] = {own[t], n >= 0 ? m_Edges[size_t(n)]->texels[facing][t] : own[t]};
    out[t] = drawn[t] != under[t] ? drawn[t] : Mean(pair, 2);
  }
  const int cx = column ? (far ? 1 : 0) : -1, cy = column ? -1 : (far ? 1 : 0);
  out[0] = CornerTexel(index, mine, column ? cx : 0, column ? 0 : cy, stale);
  out[kSide - 1] = CornerTexel(index, mine, column ? cx : 1, column ? 1 : cy, stale);
}

void CJPEGCacheManager::JoinBeforeDrawing(int index, uint32_t* pixels) {
  // The block as decoded, nothing drawn: its sides the plain means. A
  // neighbour marked to be drawn again (a shape over both changed) still
  // holds its decoded edges, and joins.
  tBlockEdges plain;
  ReadEdges(pixels, plain.texels);
  std::memcpy(plain.under, plain.texels, sizeof plain.texels);
  std::memcpy(plain.drawn, plain.texels, sizeof plain.texels);
  std::memcpy(m_Decoded.texels, plain.texels, sizeof plain.texels);
  for (int side = 0; side < 4; ++side) ComposeSide(index, plain, side, m_Decoded.under[side], true);
  WriteEdges(m_Decoded.under, pixels);
  m_Decoded.index = index;
}

void CJPEGCacheManager::UploadSide(int index, int side) {
  uint32_t texels[kSide];
  ComposeSide(index, *m_Edges[size_t(index)], side, texels);
  const bool column = side == kEdgeLeft || side == kEdgeRight;
  const int at = side == kEdgeRight || side == kEdgeBottom ? kSide - 1 : 0;
  if (column) {
    m_pTextures->UpdateTextureTexels(index, at, 0, 1, kSide, texels);
  } else {
    m_pTextures->UpdateTextureTexels(index, 0, at, kSide, 1, texels);
  }
}

void CJPEGCacheManager::UploadColour(int index, int level) {
  if (m_pTextures == nullptr || index < 0) return;
  const int flags = m_pChannels[index].colourFlags;
  auto* pixels = static_cast<uint32_t*>(m_pColour[index]);
  if (index >= m_nBlocks || (flags & kChannelClear)) {
    m_Decoded.index = -1;
    if (index >= 0 && size_t(index) < m_Edges.size() && m_Edges[size_t(index)]) m_Edges[size_t(index)]->level = -1;
    m_pTextures->UpdateTexture(index, pixels, (flags & kChannelClear) ? 0 : flags & kChannel32Bit, level);
    return;
  }
  // A record's edges are made when it first shows colour: a cache of many
  // records holds edges only for the blocks it has drawn.
  if (m_Edges.size() < size_t(m_nBlocks)) m_Edges.resize(size_t(m_nBlocks));
  std::unique_ptr<tBlockEdges>& slot = m_Edges[size_t(index)];
  if (!slot) slot = std::make_unique<tBlockEdges>();
  tBlockEdges& e = *slot;
  const tJPEGCacheBlock& b = m_pBlocks[index];
  e.x = b.x, e.y = b.y, e.level = b.level;
  // As drawn, and as decoded and joined before the drawing (a block
  // uploaded without a drawing, in the clean mode, is as decoded).
  ReadEdges(pixels, e.drawn);
  if (m_Decoded.index == index) {
    std::memcpy(e.texels, m_Decoded.texels, sizeof e.texels);
    std::memcpy(e.under, m_Decoded.under, sizeof e.under);
  } else {
    std::memcpy(e.texels, e.drawn, sizeof e.texels);
    std::memcpy(e.under, e.drawn, sizeof e.under);
  }
  m_Decoded.index = -1;
  // The joined edges into the block's pixels, then the whole texture. The
  // pixels keep their type bytes: in a block with holes they are the holes.
  uint32_t sides[4][kSide];
  for (int side = 0; side < 4; ++side) ComposeSide(index, e, side, sides[side]);
  WriteEdges(sides, pixels);
  m_pTextures->UpdateTexture(index, pixels, flags & kChannel32Bit, level);
  // The neighbours' facing edges and corners now join this block.
  static constexpr int kFacing[4] = {kEdgeRight, kEdgeLeft, kEdgeBottom, kEdgeTop};
  static constexpr int kStep[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (int side = 0; side < 4; ++side) {
    const int n = EdgeNeighbour(index, kStep[side][0], kStep[side][1]);
    if (n >= 0) UploadSide(n, kFacing[side]);
  }
  for (int dy = -1; dy <= 1; dy += 2)
    for (int dx = -1; dx <= 1; dx += 2) {
      const int n = EdgeNeighbour(index, dx, dy);
      if (n < 0) continue;
      const int cx = dx < 0 ? 1 : 0, cy = dy < 0 ? 1 : 0;  // its corner that touches this block
      const uint32_t texel = CornerTexel(n, *m_Edges[size_t(n)], cx, cy);
      m_pTextures->UpdateTextureTexels(n, cx * (kSide - 1), cy * (kSide - 1), 1, 1, &texel);
    }
}
