// The decoded-block cache's decode road: requests, the decode of a pooled
// sub-block under its slot lock, the channel marks, the height statistics and
// the extra-data hooks.
#include <algorithm>
#include <cstring>

#include "engine/render/gfx/TextureManager.h"
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "engine/render/terrain/blocks/CacheRecords.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "engine/streaming/units/ChannelStream.h"
#include "engine/streaming/units/IUnitData.h"

namespace {

// The terrain map: the cache decodes map 0's blocks.
constexpr int kTerrainMap = 0;

int MarksOf(int32_t state) {
  int f = 0;
  if (state & kBlockStatePrimitivesDrawn) f |= kChannelPrimitives;
  if (state & kBlockStateMark20) f |= kChannelMark10;
  if (state & kBlockStateMark21) f |= kChannelMark20;
  return f;
}

}  // namespace

int CJPEGCacheManager::GetBlock(int x, int y, int level, const char* channels, int extraDepth, uint32_t mode) {
  ExtraDepth.store(extraDepth);
  return GetBlockCore(x, y, level, channels, mode);
}

int CJPEGCacheManager::GetTextureBlock(int x, int y, int level, int extraDepth, uint32_t mode) {
  const int i = GetBlock(x, y, level, "C032", extraDepth, mode);
  return (i >= 0 && m_pChannels[i].colourFlags != 0) ? i : -1;
}

int CJPEGCacheManager::GetHeightsBlock(int x, int y, int level, int extraDepth, uint32_t mode) {
  const uint32_t m = mode & ~0xFFu;
  ExtraDepth.store(extraDepth);
  if (m == kModeModel) (extraDepth > 0 ? nCountImagine : nCountNotImagine)++;
  if (m == kModeModelDisk) ++nCountNotImagine;
  int i = GetBlockCore(x, y, level, "H016", mode);
  if (i >= 0 && !(m_pChannels[i].heightFlags & kChannelDecoded)) i = -1;
  // A block the view needs that the database has (or may have: not yet
  // heard of from a server) but that is not here yet is still to come: the
  // view is not complete. A request asking for finer detail was counted as
  // missing already.
  const bool counted = m == kModeModelDisk || (m == kModeModel && extraDepth == 0);
  if (i < 0 && counted && level >= m_nShift && m_pManager != nullptr &&
      m_pManager->ExistOnDisk(x, y, level - m_nShift))
    ++nCountImagine;
  // Heights without their colour yet: the box shows no texture and the model
  // does not look below it until the colour is here, so finer blocks the view
  // needs are still to come.
  if (i >= 0 && m == kModeModel && extraDepth == 0 && m_pChannels[i].colourFlags == 0) ++nCountImagine;
  return i;
}

int CJPEGCacheManager::TryGetTextureBlock(int x, int y, int level, int maxAge) {
  const int i = GetBlockIndex(x >> 6, y >> 6, level);
  if (i < 0 || (m_pBlocks[i].state & 0x7F) >= maxAge) return -1;
  const int f = m_pChannels[i].heightFlags;
  if (!(f & kChannelDecoded) || (f & kChannelStale)) return -1;
  m_pBlocks[i].idleFrames = 1;
  return i;
}

int CJPEGCacheManager::TryGetBlockHeightIdx(int x, int y, int level, int maxAge) {
  const int i = TryGetTextureBlock(x, y, level, maxAge);
  if (i < 0) return -1;
  const int f = m_pChannels[i].heightFlags;
  return ((f & kChannelMark10) || ChannelDepth(f) <= maxAge) ? i : -1;
}

float* CJPEGCacheManager::TryGetBlockHeight(int x, int y, int level, int maxAge) {
  const int i = TryGetBlockHeightIdx(x, y, level, maxAge);
  return i < 0 ? nullptr : m_pBlocks[i].heights;
}

int CJPEGCacheManager::MPTGetBlockIndex(int x, int y, int level, const char* channels, uint32_t mode) {
  if (channels == nullptr) channels = "C032";
  level += m_nShift;
  if (mode == kModeTryTexture) return TryGetTextureBlock(x, y, level, 4);
  const uint32_t m = mode & ~0xFFu;
  if (m == kModeInterface) {
    const int i = GetBlockCore(x, y, level, channels, kModeForce);
    const int f = i >= 0 ? m_pChannels[i].colourFlags : 0;
    if (i >= 0 && f != 0 && !(f & (kChannelPrimitives | kChannelMark10))) return i;
    return MPTGetBlockIndex(x, y, level - m_nShift, channels, kModeClean);
  }
  const int i = GetBlockCore(x, y, level, channels, m);
  if (m != kModeClean || i < 0 || i >= m_nBlocks) return i;
  const int f = m_pChannels[i].colourFlags;
  const bool usable = f != 0 && !(f & (kChannelPrimitives | kChannelStale | kChannelMark10));
  return (usable || (f & kChannelClean)) ? i : -1;
}

// ---------------------------------------------------------------------------
// The decode road

int CJPEGCacheManager::GetBlockCore(int x, int y, int level, const char* channels, uint32_t mode) {
  const uint32_t m = mode & ~0xFFu;
  if (level < 0 || level >= m_nLevels) return -1;
  if (x < 0 || y < 0) return m_nBlocks;
  const int bx = x >> 6, by = y >> 6;
  const int ch = ChannelsWanted(channels);
  if (ch != kWantColour && level < nMinLevel) return -1;

  int i = GetBlockIndex(bx, by, level);
  if (i >= 0 && m == kModeClean) i = GetBlockIndexClean(bx, by, level, ch);
  if (i >= 0) {
    tJPEGCacheBlock& b = m_pBlocks[i];
    const tJPEGChannelState& c = m_pChannels[i];
    bool redo = b.state >= 1 && b.state <= 121 && (b.idleFrames != 0 || m == kModeForceAll || m == kModeForce);
    b.idleFrames = 0;
    const int f = (ch & kWantColour) ? c.colourFlags : c.heightFlags;
    if ((ChannelDepth(f) != 0 && !(f & kChannelFinal)) || (f & kChannelStale)) redo = true;
    // Every channel asked for must be decoded, not only the first: a block
    // decoded in colour alone would otherwise be handed to a caller asking
    // for colour and heights with a height grid that was never filled.
    if (((ch & kWantColour) && !(c.colourFlags & kChannelDecoded)) ||
        ((ch & kWantHeights) && !(c.heightFlags & kChannelDecoded)))
      redo = true;
    if ((f & kChannelClean) && m != kModeClean) redo = true;
    if (f & kChannelExtraPending) {
      if (!Check4ADSlow(i, ch)) return i;
    } else if (!redo) {
      return i;
    }
  }

  bool ok = !(ch & kWantHeights) || m_Words.heightsLeft.load() >= 0;
  if ((ch & kWantColour) && i >= 0 && (m_pChannels[i].colourFlags & kChannelDecoded))
    ok = ok && m_Words.coloursLeft.load() >= 0;

  if (level >= m_nShift && m_pManager != nullptr) {
    const int dbLevel = level - m_nShift;
    int size = -1, slot = -1;
    // GetBlockAndLockSlot locks the slot and confirms it still holds the
    // sub-block: a read thread may recycle a slot between a lookup and its
    // lock, and the cache would then decode another block's bytes.
    unsigned char* data = m_pManager->GetBlockAndLockSlot(x, y, dbLevel, &size, &slot);
    if (data != nullptr && ok) return DecodeBlock(x, y, level, channels, m, ch, i, data, size, slot, true);
    if (data != nullptr) m_pManager->UnLock(slot);
    const bool force = m == kModeForceAll || m == kModeForce || m == kModeInterface;
    if (force || level == m_nLevels - 1) {
      size = -1;
      slot = -1;
      data = m_pManager->GetBlockForce(x, y, dbLevel, 7, &size, &slot);
      if (data != nullptr) {
        m_pManager->Lock(slot, 1);
        if (m_pManager->CheckLockedBlock(x, y, dbLevel, slot, data, size))
          return DecodeBlock(x, y, level, channels, m, ch, i, data, size, slot, true);
        m_pManager->UnLock(slot, 1);
      }
    }
  }
  if (m == kModeInterface || m == kModeClean) return -1;
  // Heights read from disk are not enlarged where the database has the
  // level: the reader brings the real block. Below its finest level
  // (level < S) nothing will ever be read, and an enlargement is the only
  // way a block there exists.
  if (!ok || ((ch & kWantHeights) && m_nDataFromDisk && level >= m_nShift)) return i;
  return CreateScaledBlock2(x, y, level, -1, m, channels);
}

int CJPEGCacheManager::DecodeBlock(int x, int y, int level, const char* channels, uint32_t m, int ch, int index,
                                   unsigned char* data, int size, int slot, bool slotLocked) {
  int used = 0;
  if (m_pUnit == nullptr || m_pUnit->GetParam(UNITDATA_PARAM_CHANNEL_START, &used) != 0) used = 0;
  int last = 0;
  int i = -1;
  for (const char* p = channels; p[0] && p[1] && p[2] && p[3]; p += 4) {
    int length = 0;
    const int rc = GetChannel(x, y, level, data, size, p, m, ch, &length, &i);
    if (rc != 0) {
      m_pManager->UnLock(slot, 1);
      if (rc == UNIT_CHANNEL_MISSING) return CreateScaledBlock2(x, y, level, -1, kModeMissingChannel, channels);
      return -1;
    }
    used += length;
    last = length;
  }
  (void)index;
  // A channel text without a whole four-character name decodes nothing and
  // leaves no record to mark.
  if (i < 0) {
    m_pManager->UnLock(slot, 1);
    return -1;
  }
  if (m_pManager->GetICMParam(ICMPARAM_OLD_FORMAT, kTerrainMap) != 0) used = last;
  if (used == size) {
    m_pManager->UnLock(slot, 1);
    slotLocked = false;
  } else if (m_pUnit != nullptr) {
    int streamSize = used;
    if (m_pUnit->StreamToChannel(ChannelCode("E000"), kTerrainMap, size, data, nullptr, &streamSize) == 0)
      used = streamSize;
  }
  tJPEGChannelState& c = m_pChannels[i];
  if (!IsCleanMode(m)) {
    // The drawing is handed the decoded grid's extremes.
    if (ch & kWantHeights) HeightMinMaxFloat(i);
    float min = c.minHeight, max = c.maxHeight;
    // Without extra data the slot is already released: start and end are
    // then both the stream's size and the callback reads no byte.
    AfterDecompress(used, size, i, data, &min, &max,
                    (ch & kWantColour) ? m_pColour[i] : nullptr, (ch & kWantHeights) ? m_pBlocks[i].heights : nullptr);
    c.minHeight = min;
    c.maxHeight = max;
  }
  const bool recheck = MarkChannels(ch, i);
  if (ch & kWantHeights) {
    // Over the grid as drawn: a modification or an elevation raster changes
    // the heights, and the earth model's boxes and level of detail read
    // these.
    HeightMinMaxFloat(i);
    m_Words.heightsLeft.fetch_sub(1);
    ++m_nHeightsDone;
    c.heightFlags |= kChannelStale;
    if (IsCleanMode(m)) c.heightFlags |= kChannelClean;
    if (c.finalDetail != 0) c.heightFlags |= kChannelFinal;
  }
  if (ch & kWantColour) {
    m_Words.coloursLeft.fetch_sub(1);
    ++m_nColoursDone;
    if (recheck) ++m_nRechecksDone;
    if (IsCleanMode(m)) c.colourFlags |= kChannelClean;
    if (c.finalDetail != 0) c.colourFlags |= kChannelFinal;
    UploadColour(i, level);
  }
  if (slotLocked) m_pManager->UnLock(slot, 1);
  Add2ADSlow(i, 0, ch);
  m_pBlocks[i].state = 0;
  return i;
}

int CJPEGCacheManager::GetChannel(int x, int y, int level, unsigned char* data, int size, const char* channel,
                                  uint32_t m, int ch, int* length, int* index) {
  const int bx = x >> 6, by = y >> 6;
  int i = *index;
  if (i < 0) {
    i = IsCleanMode(m) ? GetBlockIndexClean(bx, by, level, ch) : GetBlockIndex(bx, by, level);
    if (i >= 0 && IsCleanMode(m)) {
      const tJPEGChannelState& c = m_pChannels[i];
      const int f = (ch & kWantColour) ? c.colourFlags : c.heightFlags;
      if (f & (kChannelPrimitives | kChannelMark10)) i = -1;
    }
    if (i < 0) i = NewNode(bx, by, level);
    if (i < 0) return UNIT_FAIL;
    *index = i;
  }
  m_pBlocks[i].state = 0;
  m_pBlocks[i].idleFrames = 0;
  unsigned char* out = channel[0] == 'C' ? static_cast<unsigned char*>(m_pColour[i])
                                         : reinterpret_cast<unsigned char*>(m_pBlocks[i].heights);
  if (m_pUnit == nullptr) return UNIT_FAIL;
  const int rc = m_pUnit->StreamToChannel(ChannelCode(channel), kTerrainMap, size, data, out, length);
  if (rc != 0) return rc;
  m_pChannels[i].finalDetail = m_pManager->GetBlockFinalInfo(x, y, level - m_nShift);
  return 0;
}

bool CJPEGCacheManager::MarkChannels(int ch, int index) {
  tJPEGChannelState& c = m_pChannels[index];
  const int32_t state = m_pBlocks[index].state;
  const bool recheck = (ch & kWantColour) && (c.colourFlags & kChannelRecheck);
  if (ch & kWantHeights) {
    c.ids[2] = -1;
    c.heightFlags = kChannelDecoded | MarksOf(state);
  }
  if (ch & kWantColour) {
    c.ids[1] = -1;
    c.colourFlags = kChannelDecoded | MarksOf(state) | ((state & kBlockState32BitColour) ? kChannel32Bit : 0);
  }
  return recheck;
}

void CJPEGCacheManager::HeightMinMaxFloat(int index) {
  const float* h = m_pBlocks[index].heights;
  float min = h[0], max = h[0];
  for (int r = 0; r <= 28; r += 2)
    for (int c = 0; c <= 30; c += 2) {
      min = std::min(min, h[r * kHeightSide + c]);
      max = std::max(max, h[r * kHeightSide + c]);
    }
  float largest = h[0] - h[2], smallest = largest;
  for (int r = 0; r <= 30; r += 2)
    for (int c = 0; c <= 30; c += 2) {
      const float s = h[r * kHeightSide + c];
      const float right = h[r * kHeightSide + (c == 30 ? 31 : c + 2)];
      const float below = h[(r == 30 ? 31 : r + 2) * kHeightSide + c];
      for (const float d : {s - right, s - below}) {
        largest = std::max(largest, d);
        smallest = std::min(smallest, d);
      }
    }
  tJPEGChannelState& st = m_pChannels[index];
  st.minHeight = min;
  st.maxHeight = max;
  st.largestDifference = largest;
  st.smallestDifference = smallest;
}

// ---------------------------------------------------------------------------
// Extra data

void CJPEGCacheManager::AfterDecompress(int start, int end, int index, const unsigned char* data, float* min,
                                        float* max, void* colour, float* heights, bool join) {
  (void)heights;
  m_pExtra[index] = tJPEGExtraInfo{start, end - start};
  // The borders are joined on the texels as decoded, and the drawing runs
  // over the joined ones.
  m_Decoded.index = -1;
  if (colour != nullptr && join) JoinBeforeDrawing(index, static_cast<uint32_t*>(colour));
  if (m_pAddExtraData != nullptr) {
    _ExtraDataCBStruct s{};
    s.block = &m_pBlocks[index];
    s.extraData = data != nullptr ? data + start : nullptr;
    s.colour = static_cast<uint32_t*>(colour);
    s.extraLength = end - start;
    s.hasData = data != nullptr ? 1 : 0;
    s.min256 = static_cast<int32_t>(*min * 256.0f);
    s.max256 = static_cast<int32_t>(*max * 256.0f);
    s.index = index;
    s.context = nullptr;
    s.status = -1;
    m_pAddExtraData(&s);
    *min = static_cast<float>(s.min256) / 256.0f;
    *max = static_cast<float>(s.max256) / 256.0f;
  }
  const tJPEGCacheBlock& b = m_pBlocks[index];
  if (m_pAfterDecompress != nullptr && colour != nullptr)
    m_pAfterDecompress(colour, b.x << (b.level + 6), b.y << (b.level + 6), b.level);
  if (m_pNewBlockCB != nullptr) m_pNewBlockCB();
}

int CJPEGCacheManager::Add2ADSlow(int index, int, int ch) {
  tJPEGCacheBlock& b = m_pBlocks[index];
  tJPEGChannelState& c = m_pChannels[index];
  if (b.state & kBlockStateExtraComplete) {
    if (ch & kWantColour) c.colourFlags |= kChannelExtraDone;
    if (ch & kWantHeights) c.heightFlags |= kChannelExtraDone;
  }
  if (!(b.state & kBlockStateExtraPending)) return 0;
  if (ch & kWantColour) {
    c.colourFlags = (c.colourFlags | kChannelExtraPending) & ~kChannelFinal;
    c.ids[1] = b.idleFrames;
  }
  if (ch & kWantHeights) {
    c.heightFlags = (c.heightFlags | kChannelExtraPending) & ~kChannelFinal;
    c.ids[2] = b.idleFrames;
  }
  b.idleFrames = 0;
  b.state = 0;
  return -1;
}

int CJPEGCacheManager::Check4ADSlow(int index, int ch) {
  const tJPEGChannelState& c = m_pChannels[index];
  int id = -1;
  if ((ch & kWantHeights) && (c.heightFlags & kChannelExtraPending)) id = c.ids[2];
  if ((ch & kWantColour) && (c.colourFlags & kChannelExtraPending)) id = c.ids[1];
  if (m_pAddExtraData == nullptr) return 0;
  _ExtraDataCBStruct s{};
  s.block = &m_pBlocks[index];
  s.min256 = id;
  s.max256 = 0;
  s.index = index;
  s.status = 1;
  m_pAddExtraData(&s);
  return (s.max256 != 0 && s.max256 != 3) ? 1 : 0;
}
