// The decoded-block cache: creation, records, the hash and growth. The decode
// road is in JPEGCacheDecode.cpp, Update and Refresh in
// JPEGCacheMaintenance.cpp, enlargement and clear blocks in BlockEnlarge.cpp.
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/render/gfx/TerrainDrawerBase.h"
#include "engine/render/gfx/TextureManager.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/units/IUnitData.h"

// Keeps decoded terrain blocks in parallel arrays addressed by one index, and finds a block by
// coordinates and level through hash chains linked by index. A request for room runs through
// NewNode: GetFreeBlock picks a record, RemoveNode takes it out of its old chain and ConnectNode
// files it under the new block. Spare records sit behind the blocks and stay outside the hash.
// Enlarge replaces the arrays, so a block's index survives growth but a pointer or reference to
// its record does not. The globals below are shared with the per-frame update, which reads the
// counts and lowers the level again.
CJPEGCacheManager* JPEGManager = nullptr;
// Finest level still kept: GetFreeBlock raises it by one when every candidate is in the current
// view, and Update lowers it by one while idle blocks outnumber those in use at this level.
int nMinLevel = 0;
// The two counts form the resolution figure 100 - 100 * imagine / notImagine, in whole numbers: 5
// against 200 gives 98. CalculateResolution zeroes both after reading them.
int nCountImagine = 0;
int nCountNotImagine = 0;
CJPEGCacheManager::NewBlockCB CJPEGCacheManager::m_pNewBlockCB = nullptr;

// Clears the pointer without destroying the cache, so a cache still alive keeps its records and
// must be deleted by its owner.
void ResetJPEGCacheGlobals() {
  JPEGManager = nullptr;
  nMinLevel = 0;
  nCountImagine = 0;
  nCountNotImagine = 0;
  CJPEGCacheManager::SetNewBlockCallBack(nullptr);
  DecodedBlockWords().Reset();
}

namespace {

// The content of the spare records: blocks outside the data are empty.
alignas(16) float g_ZeroHeights[CJPEGCacheManager::kHeightSlotFloats] = {};
// Shared by every spare record but the first, so a write through one of them would show in all the
// others.
alignas(16) float g_ZeroColour[CJPEGCacheManager::kBlockPixels] = {};

}  // namespace

// The block and spare counts are raised to at least 1, which keeps the division by m_nBlocks in
// Update valid and guarantees a record at index m_nBlocks.
CJPEGCacheManager::CJPEGCacheManager(CBlockCacheManager* manager, int blocks, int spares, int dbLevels, int shift,
                                     int scratchSize, int fadingMode, CGraphicManager* graphic)
    : m_Words(DecodedBlockWords()),
      m_pManager(manager),
      m_pGraphic(graphic),
      m_nBlocks(blocks < 1 ? 1 : blocks),
      m_nSpares(spares < 1 ? 1 : spares),
      m_nLevels(dbLevels + shift),
      m_nDbLevels(dbLevels),
      m_nShift(shift),
      m_nFadingMode(fadingMode) {
  // Each level has its own share of buckets, and -1 marks an empty one.
  m_Hash.assign(size_t(m_nLevels > 0 ? m_nLevels : 1) * kHashPerLevel, -1);
  if (m_pGraphic != nullptr) m_pTextures = m_pGraphic->GetTextureManager();
  // However small the size asked for, the scratch buffer holds one colour block plus one height
  // slot of 4-byte floats.
  const int scratch = scratchSize < kColourBytes + kHeightSlotFloats * 4 ? kColourBytes + kHeightSlotFloats * 4
                                                                           : scratchSize;
  m_ScratchRaw = std::make_unique<uint8_t[]>(size_t(scratch) + 16);
  // Rounds the start up to a multiple of 16. An address with remainder 9 moves on by 7, an aligned
  // one by 0; the 16 extra bytes allocated above cover the largest move, 15.
  m_pScratch = m_ScratchRaw.get() + ((16 - reinterpret_cast<uintptr_t>(m_ScratchRaw.get()) % 16) % 16);
  std::memset(m_pScratch, 0, size_t(scratch));
  m_ColourWork.assign(size_t(kWorkSide) * kWorkSide, 0);
  m_HeightWork.assign(size_t(kWorkSide) * kWorkSide, 0.0f);

  AllocateRecords(m_nBlocks + m_nSpares);
  for (int i = 0; i < m_nBlocks; ++i) InitRecordFree(i);
  AddHeightChunks(m_nBlocks + 1);
  // InitRecordFree ran before any chunk existed, so HeightSlot gave every record the shared zero
  // heights. Without this second pass all blocks would write into that one array.
  for (int i = 0; i < m_nBlocks; ++i) m_pBlocks[i].heights = HeightSlot(i);
  InitSpares();

  if (m_pManager != nullptr) {
    m_pUnit = reinterpret_cast<IUnitData*>(m_pManager->GetICMParam(ICMPARAM_DATA_UNIT, 0));
    if (m_pUnit != nullptr) {
      double factor = 1.0, offset = 0.0;
      GetHeightFactor(&factor, &offset);
      // The parameter is passed as an int pointer, but what it points at is a double.
      m_pUnit->SetParam(UNITDATA_PARAM_HEIGHT_SCALE, reinterpret_cast<int*>(&factor));
      m_pUnit->SetParam(UNITDATA_PARAM_HEIGHT_OFFSET, reinterpret_cast<int*>(&offset));
    }
  }
  // The texture manager hands 16-bit terrain texels back as 5-6-5.
  m_n555 = 0;
  // The picture's detail level: log2(width / 512 + 0.002), truncated, plus S.
  m_nDetailLevel = static_cast<int>(std::log2(GetPictureWidth() / 512.0 + 0.002)) + m_nShift;
  // The lock sits at index m_nBlocks, just behind the blocks. It has to move whenever that count
  // changes, so Enlarge and the destructor release it with the old count.
  if (m_pTextures != nullptr) m_pTextures->LockBlock(m_nBlocks, 0);
  m_Words.heightsLeft.store(CDecodedBlockWords::kBaseBudget);
  m_Words.baseBudget.store(CDecodedBlockWords::kBaseBudget);
  JPEGManager = this;
  // The frame's request counts are process-wide: what the last frames of the
  // cache before this one counted (another database's view) is not this
  // view's, and its first figure would read that view as complete.
  nCountImagine = 0;
  nCountNotImagine = 0;
  // Published last, once the records exist and the budgets are stored, so a reader that finds the
  // pointer sees filled words.
  SetDecodedBlockCache(&m_Words);
}

CJPEGCacheManager::~CJPEGCacheManager() {
  // A newer cache may already have put itself here; its pointer must survive the end of the older
  // one.
  if (JPEGManager == this) JPEGManager = nullptr;
  // The words stay published only while a cache exists; the record itself
  // outlives every cache, so an update thread that read the pointer a moment
  // ago still reads valid words.
  if (GetDecodedBlockCache() == &m_Words) SetDecodedBlockCache(nullptr);
  if (m_pTextures != nullptr) m_pTextures->UnlockBlock(m_nBlocks);
  // The extra-data side files blocks by their records; a cache rebuilt for a
  // new sub-level shift, block count or fading mode drops every block it
  // holds, as eviction drops one, so nothing keeps a freed record.
  if (m_pRemoveExtraData && m_pBlocks)
    for (int i = 0; i < m_nBlocks + m_nSpares; ++i)
      if (m_pBlocks[i].state != -1 && m_pBlocks[i].level >= 0) m_pRemoveExtraData(&m_pBlocks[i]);
  delete[] m_pBlocks;
  delete[] m_pChannels;
  delete[] m_pExtra;
  delete[] m_pColour;
}

void CJPEGCacheManager::SetAbortCB(AbortCB cb) {
  m_pAbort = cb;
  if (m_pManager != nullptr) m_pManager->SetAbortCB(cb);
}

uint32_t CJPEGCacheManager::GetPictureWidth() const {
  return m_pManager != nullptr ? m_pManager->GetPicturePixels(false) : 0;
}

uint32_t CJPEGCacheManager::GetPictureHeight() const {
  return m_pManager != nullptr ? m_pManager->GetPicturePixels(true) : 0;
}

double CJPEGCacheManager::GetPicWidthInMeters() const {
  return m_pManager != nullptr ? m_pManager->GetPictureExtentMetres(false) : 0.0;
}

// Cuts the division to a whole exponent d and gives metres per pixel times 2^-d as the factor, but
// returns 2^|d|. With d = 3 and 1 metre per pixel the factor is 0.125 and the result 8; with d =
// -2 they are 4 and 4. Without a manager the factor is 1 and the offset 0.
double CJPEGCacheManager::GetHeightFactor(double* factor, double* offset) const {
  double division = 0.0, heightOffset = 0.0, mpp = 1.0;
  if (m_pManager != nullptr) {
    m_pManager->GetHeightInfo(&division, &heightOffset);
    mpp = m_pManager->GetMeterPerPixel();
  }
  const int d = static_cast<int>(division);
  *factor = std::ldexp(mpp, -d);
  *offset = heightOffset;
  return std::ldexp(1.0, d < 0 ? -d : d);
}

// Each output pointer may be null, but the index is not checked and must lie within the records.
void CJPEGCacheManager::GetMinMax(int index, float* min, float* max, float* largest, float* smallest) const {
  const tJPEGChannelState& c = m_pChannels[index];
  if (min) *min = c.minHeight;
  if (max) *max = c.maxHeight;
  if (largest) *largest = c.largestDifference;
  if (smallest) *smallest = c.smallestDifference;
}

// ---------------------------------------------------------------------------
// Records

void CJPEGCacheManager::AllocateRecords(int total) {
  // Overwrites the four array pointers without freeing them, so Enlarge saves the old ones first.
  // The colour pointers start with no defined value; every record must then be initialised or
  // copied over.
  m_pBlocks = new tJPEGCacheBlock[size_t(total)];
  m_pChannels = new tJPEGChannelState[size_t(total)];
  m_pExtra = new tJPEGExtraInfo[size_t(total)];
  m_pColour = new void*[size_t(total)];
}

void CJPEGCacheManager::InitRecordFree(int i) {
  m_pBlocks[i] = tJPEGCacheBlock{-1, -1, -1, -1, 0, HeightSlot(i), -1, -1};
  tJPEGChannelState& c = m_pChannels[i];
  c = tJPEGChannelState{};
  for (int& id : c.ids) id = -1;
  m_pExtra[i] = tJPEGExtraInfo{0, 0};
  m_pColour[i] = m_pScratch;
}

void CJPEGCacheManager::InitSpares() {
  for (int k = 0; k < m_nSpares; ++k) {
    const int i = m_nBlocks + k;
    m_pBlocks[i] = tJPEGCacheBlock{-1, -1, -1, 0, 0, g_ZeroHeights, -1, -1};
    tJPEGChannelState& c = m_pChannels[i];
    c = tJPEGChannelState{};
    for (int& id : c.ids) id = -1;
    m_pExtra[i] = tJPEGExtraInfo{0, 0};
    // The first spare shares the scratch buffer with the free records, so its colour is whatever
    // that buffer holds, zero after construction.
    m_pColour[i] = k == 0 ? static_cast<void*>(m_pScratch) : static_cast<void*>(g_ZeroColour);
  }
}

// Chunks are never moved or resized, so a slot's address stays good when the cache grows. An index
// beyond the allocated chunks gets the shared zero heights, which must not be written.
float* CJPEGCacheManager::HeightSlot(int i) const {
  const size_t chunk = size_t(i / kChunkBlocks);
  if (chunk >= m_HeightChunks.size()) return g_ZeroHeights;
  return m_HeightChunks[chunk].get() + size_t(i % kChunkBlocks) * kHeightSlotFloats;
}

// The chunks come from calloc and so have to go back through free, not delete.
void CJPEGCacheManager::tChunkFree::operator()(float* chunk) const { std::free(chunk); }

bool CJPEGCacheManager::AddHeightChunks(int blocks) {
  // Rounds up to whole chunks: with 64 blocks to a chunk, 65 blocks would need (65 + 63) / 64 = 2.
  const size_t need = size_t((blocks + kChunkBlocks - 1) / kChunkBlocks);
  while (m_HeightChunks.size() < need) {
    // calloc, not a zeroing new: the zeroed pages stay untouched until used.
    float* chunk = static_cast<float*>(std::calloc(size_t(kChunkBlocks) * kHeightSlotFloats, sizeof(float)));
    // Running out of memory leaves by exception; the return value is never false.
    if (chunk == nullptr) throw std::bad_alloc();
    m_HeightChunks.emplace_back(chunk);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Hash

int CJPEGCacheManager::GetBlockIndex(int bx, int by, int level) const {
  if (level < 0 || level >= m_nLevels) return -1;
  // Different blocks can share a bucket, so coordinates and level are compared for each record in
  // the chain.
  for (int i = m_Hash[size_t(Bucket(bx, by, level))]; i >= 0; i = m_pBlocks[i].next) {
    const tJPEGCacheBlock& b = m_pBlocks[i];
    if (b.x == bx && b.y == by && b.level == level && b.state != -1) return i;
  }
  return -1;
}

// The same block can be held by two records, one clean and one not; this finds the clean one,
// where GetBlockIndex returns whichever was linked first.
int CJPEGCacheManager::GetBlockIndexClean(int bx, int by, int level, int channels) const {
  if (level < 0 || level >= m_nLevels) return -1;
  for (int i = m_Hash[size_t(Bucket(bx, by, level))]; i >= 0; i = m_pBlocks[i].next) {
    const tJPEGCacheBlock& b = m_pBlocks[i];
    if (b.x != bx || b.y != by || b.level != level || b.state == -1) continue;
    // A clean copy: any channel asked for was decoded in clean mode.
    const tJPEGChannelState& c = m_pChannels[i];
    if (((channels & kWantColour) && (c.colourFlags & kChannelClean)) ||
        ((channels & kWantHeights) && (c.heightFlags & kChannelClean)))
      return i;
  }
  return -1;
}

// The record must already carry its coordinates and a valid level, which choose the bucket, and
// must not be in a chain. It is added at the tail, so older records of the same block are found
// first.
void CJPEGCacheManager::ConnectNode(int index) {
  tJPEGCacheBlock& b = m_pBlocks[index];
  int& head = m_Hash[size_t(Bucket(b.x, b.y, b.level))];
  b.next = -1;
  if (head < 0) {
    head = index;
    b.previous = -1;
    return;
  }
  int last = head;
  while (m_pBlocks[last].next >= 0) last = m_pBlocks[last].next;
  m_pBlocks[last].next = index;
  b.previous = last;
}

void CJPEGCacheManager::UnlinkNode(int index) {
  tJPEGCacheBlock& b = m_pBlocks[index];
  // A free record has level -1 and therefore no bucket; only its links are reset.
  if (b.level < 0 || b.level >= m_nLevels) {
    b.previous = b.next = -1;
    return;
  }
  // The bucket is worked out from the record's present coordinates, so unlinking must come before
  // they are changed or cleared.
  int& head = m_Hash[size_t(Bucket(b.x, b.y, b.level))];
  // The head moves only if it really is this record. One that is in no chain has no previous
  // either, and must not cut off the others.
  if (b.previous >= 0)
    m_pBlocks[b.previous].next = b.next;
  else if (head == index)
    head = b.next;
  if (b.next >= 0) m_pBlocks[b.next].previous = b.previous;
  b.previous = b.next = -1;
}

void CJPEGCacheManager::RemoveNode(int index) {
  const tJPEGChannelState& c = m_pChannels[index];
  const tJPEGCacheBlock& b = m_pBlocks[index];
  const int marks = kChannelPrimitives | kChannelMark10;
  if (b.state != -1 && ((c.heightFlags | c.colourFlags) & marks)) {
    // When a marked record goes, the clean copy of the same block goes with it. This comes before
    // the record's own unlinking, because removing the copy may change this record's neighbours in
    // the chain.
    const int clean = GetBlockIndexClean(b.x, b.y, b.level, kWantColour | kWantHeights);
    if (clean >= 0 && clean != index) RemoveBlock(clean);
  }
  UnlinkNode(index);
}

// Does not unlink: the caller does that first, since the bucket can no longer be found once the
// coordinates are gone. The height slot stays with the record for its next block.
void CJPEGCacheManager::FreeRecord(int index) {
  tJPEGCacheBlock& b = m_pBlocks[index];
  b.x = b.y = b.level = -1;
  b.state = -1;
  tJPEGChannelState& c = m_pChannels[index];
  c.colourFlags = c.heightFlags = 0;
  c.ids[0] = c.ids[1] = c.ids[2] = -1;
}

void CJPEGCacheManager::NotifyRemoveBlock(const tJPEGCacheBlock& b, int index) const {
  // Converts block coordinates to level 0 units, 64 to a block at level 0 and doubling with each
  // level: block (3, 5) of level 2 is reported as (768, 1280).
  const int x = b.x << (b.level + 6), y = b.y << (b.level + 6);
  if (m_pRemoveBlock) m_pRemoveBlock(x, y, b.level, index);
  if (m_pInterfaceRemoveBlock) m_pInterfaceRemoveBlock(x, y, b.level, index);
}

void CJPEGCacheManager::RemoveBlock(int index) {
  // Spares lie at m_nBlocks and beyond and are refused here.
  if (index < 0 || index >= m_nBlocks) return;
  UnlinkNode(index);
  tJPEGCacheBlock& b = m_pBlocks[index];
  if (b.state != -1) {
    // The callbacks need the coordinates and level, so they run before FreeRecord wipes them.
    NotifyRemoveBlock(b, index);
    if (m_pRemoveExtraData) m_pRemoveExtraData(&b);
  }
  FreeRecord(index);
}

// Tells the listeners but leaves the record in its chain with its old coordinates; NewNode
// finishes the job through RemoveNode.
void CJPEGCacheManager::Evict(int index) {
  tJPEGCacheBlock& b = m_pBlocks[index];
  if (b.state != -1) NotifyRemoveBlock(b, index);
  if (m_pRemoveExtraData) m_pRemoveExtraData(&b);
  m_pExtra[index] = tJPEGExtraInfo{0, 0};
}

// Does not look whether the block is already cached, so a caller that wants no duplicate asks
// GetBlockIndex first. Returns -1 when every record is locked.
int CJPEGCacheManager::NewNode(int bx, int by, int level) {
  // This may enlarge the cache and replace the arrays, so references to records are taken only
  // afterwards.
  const int index = GetFreeBlock(level);
  if (index < 0) return -1;
  // Must run while the record still names its old block, before the new coordinates are written.
  RemoveNode(index);
  tJPEGCacheBlock& b = m_pBlocks[index];
  b.x = bx;
  b.y = by;
  b.level = level;
  b.state = 0;
  tJPEGChannelState& c = m_pChannels[index];
  for (int& id : c.ids) id = -1;
  c.colourFlags = c.heightFlags = 0;
  c.finalDetail = 0;
  ConnectNode(index);
  return index;
}

// A record for a block of `level`: the first free one, else the first used
// one finer than nMinLevel, else the one idle longest (never a locked one).
int CJPEGCacheManager::GetFreeBlock(int level) {
  const int minLevelAtCall = nMinLevel;
  for (int i = 0; i < m_nBlocks; ++i) {
    const tJPEGCacheBlock& b = m_pBlocks[i];
    if (b.state == -1) return i;
    // Free and too-fine records are taken in one pass, whichever has the lower index. With
    // nMinLevel 2, an unlocked level 1 block is reused even if it is in the current view.
    if (b.level < minLevelAtCall && b.state <= 126) {
      if (m_pRemoveExtraData) m_pRemoveExtraData(&m_pBlocks[i]);
      NotifyRemoveBlock(b, i);
      m_pExtra[i] = tJPEGExtraInfo{0, 0};
      return i;
    }
  }
  int victim = -1, oldest = -1;
  for (int i = 0; i < m_nBlocks; ++i) {
    const tJPEGCacheBlock& b = m_pBlocks[i];
    if (b.state > 126) continue;  // locked: a block being enlarged from
    // On equal idle time a later record wins only if its level is not above the one requested. For
    // level 3, with two records idle for 4 frames, levels 5 then 2 give the second, levels 2 then
    // 5 the first.
    if (b.idleFrames > oldest || (b.idleFrames == oldest && b.level <= level)) {
      oldest = b.idleFrames;
      victim = i;
    }
  }
  if (victim < 0) return -1;
  if (oldest == 0) {
    // Every block is in this frame's view.
    if (m_nDataFromDisk) {
      // Growth keeps existing indexes, so the old count is the index of the first new, free
      // record. It is read before Enlarge changes it.
      const int first = m_nBlocks;
      if (Enlarge(2 * m_nBlocks)) return first;
    }
    // The view needs more blocks than there are, so from the next request on, blocks of the finest
    // level kept so far may be reused at once.
    nMinLevel = minLevelAtCall + 1;
  }
  Evict(victim);
  return victim;
}

// ---------------------------------------------------------------------------
// Growth

int CJPEGCacheManager::Enlarge(int newBlocks) {
  // Returns 1 after growth and 0 if nothing changed: the size asked for is no larger, or the
  // textures could not grow, in which case the old lock is put back.
  if (newBlocks <= m_nBlocks) return 0;
  if (m_pTextures != nullptr) {
    m_pTextures->UnlockBlock(m_nBlocks);
    if (!m_pTextures->Enlarge(newBlocks + 1)) {
      m_pTextures->LockBlock(m_nBlocks, 0);
      return 0;
    }
  }
  const int oldN = m_nBlocks;
  tJPEGCacheBlock* oldBlocks = m_pBlocks;
  tJPEGChannelState* oldChannels = m_pChannels;
  tJPEGExtraInfo* oldExtra = m_pExtra;
  void** oldColour = m_pColour;
  AllocateRecords(newBlocks + m_nSpares);
  // Copies bytes, so the record types must stay trivially copyable.
  auto copy = [&](int from, int to, int count) {
    std::memcpy(m_pBlocks + to, oldBlocks + from, sizeof(tJPEGCacheBlock) * size_t(count));
    std::memcpy(m_pChannels + to, oldChannels + from, sizeof(tJPEGChannelState) * size_t(count));
    std::memcpy(m_pExtra + to, oldExtra + from, sizeof(tJPEGExtraInfo) * size_t(count));
    std::memcpy(m_pColour + to, oldColour + from, sizeof(void*) * size_t(count));
  };
  // Blocks keep their indexes, so the hash heads and the links inside the records remain valid
  // without rebuilding.
  copy(0, 0, oldN);
  // Spares move to behind the new end: growing from 100 to 200 blocks with 2 spares takes records
  // 100 and 101 to 200 and 201.
  copy(oldN, newBlocks, m_nSpares);
  // Has to come before InitRecordFree, or new records beyond the old chunks would get the shared
  // zero heights.
  AddHeightChunks(newBlocks + 1);
  m_nBlocks = newBlocks;
  for (int i = oldN; i < newBlocks; ++i) InitRecordFree(i);
  // The extra-data side re-points to the moved records while the old ones
  // are still in place: the block quadtree reads both while it does.
  for (int i = 0; i < oldN; ++i) {
    tJPEGCacheBlock& b = m_pBlocks[i];
    if (b.state == -1) continue;
    const int state = b.state;
    // The callback is the same one that reports removals; this state, set only for the call, tells
    // it that the record has moved and lives on.
    b.state = kBlockStateMoved;
    if (m_pRemoveExtraData) m_pRemoveExtraData(&b);
    b.state = state;
  }
  delete[] oldBlocks;
  delete[] oldChannels;
  delete[] oldExtra;
  delete[] oldColour;
  if (m_pTextures != nullptr) m_pTextures->LockBlock(m_nBlocks, 0);
  // Called last, when the new records and the texture lock are in place.
  if (m_OnEnlarged) m_OnEnlarged(m_nBlocks);
  return 1;
}

// Checks both directions: every chained record lies in the right bucket with a matching back link,
// and every used block can be reached from its bucket. The step limit ends the walk even if a
// chain loops.
bool CJPEGCacheManager::CheckLists() const {
  for (int bucket = 0; bucket < int(m_Hash.size()); ++bucket) {
    int previous = -1, steps = 0;
    for (int i = m_Hash[size_t(bucket)]; i >= 0; i = m_pBlocks[i].next) {
      if (i >= m_nBlocks || ++steps > m_nBlocks) return false;
      const tJPEGCacheBlock& b = m_pBlocks[i];
      if (b.previous != previous || Bucket(b.x, b.y, b.level) != bucket) return false;
      previous = i;
    }
  }
  for (int i = 0; i < m_nBlocks; ++i) {
    const tJPEGCacheBlock& b = m_pBlocks[i];
    if (b.state == -1) continue;
    bool found = false;
    for (int j = m_Hash[size_t(Bucket(b.x, b.y, b.level))]; j >= 0 && !found; j = m_pBlocks[j].next) found = j == i;
    if (!found) return false;
  }
  return true;
}
