// CJPEGCacheManager: the cache of decoded terrain blocks between the block
// cache manager (compressed 256 x 256 blocks in the block pool) and the earth
// model. Its unit is a block of 64 x 64 pixels of one level: the colour is
// decoded into a scratch buffer and uploaded at once as terrain texture i
// through the texture manager (the texture is the only copy); the heights are
// decoded into a 32 x 32 float grid that the cache keeps. Blocks are found
// through a 32 x 32 hash per level, evicted by age, and the cache grows when
// the view needs more. Where data is missing the cache may make a block by
// enlarging a coarser one, or clear it (BlockEnlarge.cpp).
//
// Levels: 0 is the finest; cache level L >= S (the sub-level shift) is the
// block cache manager's level L - S; levels below S exist only as
// enlargements.
//
// Sources: records, hash and growth here; the decode road in
// JPEGCacheDecode.cpp; Update, Refresh and the resolution in
// JPEGCacheMaintenance.cpp; enlargement and clear blocks in BlockEnlarge.cpp.
//
// Threads: the browser's thread only. The one contact with the streaming
// threads is the pool slot lock held around each decode (taken by
// GetBlockAndLockSlot, which also confirms that the slot still holds the
// sub-block). The words that the update thread reads (budgets, resolution,
// unchanged viewpoint) live in the long-lived CDecodedBlockWords, never in
// the cache, which may be replaced at any time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/terrain/blocks/CacheRecords.h"
#include "engine/render/terrain/blockcache/DecodedBlockWords.h"
#include "engine/streaming/mapdata/AbortCallback.h"

class CBlockCacheManager;
class CGraphicManager;
class CTextureManager;
class IUnitData;

class CJPEGCacheManager : public IDecodedBlockCache {
 public:
  using AfterDecompressCB = void (*)(void* colour, int x, int y, int level);
  using RemoveBlockCB = void (*)(int x, int y, int level, int index);
  using AddExtraDataCB = int (*)(_ExtraDataCBStruct*);
  using RemoveExtraDataCB = void (*)(tJPEGCacheBlock*);
  using NewBlockCB = void (*)();
  using AbortCB = MPTAbortCallback;

  static constexpr int kHashSide = 32;
  static constexpr int kHashPerLevel = kHashSide * kHashSide;
  static constexpr int kBlockPixels = 4096;
  static constexpr int kHeightSide = 32;
  static constexpr int kHeightSlotFloats = 2048;  // 8,192 bytes a block
  static constexpr int kChunkBlocks = 100;
  static constexpr int kColourBytes = 16384;
  static constexpr int kWorkSide = 65;

  // blocks N, spare records E, database levels, sub-level shift S, scratch
  // size (bytes), fading mode, the terrain drawer (its graphics manager's
  // render device gives the texture manager).
  CJPEGCacheManager(CBlockCacheManager* manager, int blocks, int spares, int dbLevels, int shift, int scratchSize,
                    int fadingMode, CGraphicManager* graphic);
  ~CJPEGCacheManager() override;
  CJPEGCacheManager(const CJPEGCacheManager&) = delete;
  CJPEGCacheManager& operator=(const CJPEGCacheManager&) = delete;

  // ---- IDecodedBlockCache (the long-lived words) ----
  void SetDecodeBudget(int budget) override { m_Words.SetDecodeBudget(budget); }
  int GetDecodeBudget() const override { return m_Words.GetDecodeBudget(); }
  int GetResolutionPercent() const override { return m_Words.GetResolutionPercent(); }
  int IsViewpointUnchanged() const override { return m_Words.IsViewpointUnchanged(); }
  void SetViewpointUnchanged(int unchanged) { m_Words.unchanged.store(unchanged); }

  // ---- Block requests (pixel positions of the block's level; -1 or an index) ----
  int GetBlockCore(int x, int y, int level, const char* channels, uint32_t mode);
  int GetBlock(int x, int y, int level, const char* channels, int extraDepth, uint32_t mode);
  int GetHeightsBlock(int x, int y, int level, int extraDepth, uint32_t mode);
  int GetTextureBlock(int x, int y, int level, int extraDepth, uint32_t mode);
  int TryGetTextureBlock(int x, int y, int level, int maxAge);
  int TryGetBlockHeightIdx(int x, int y, int level, int maxAge);
  float* TryGetBlockHeight(int x, int y, int level, int maxAge);
  // The engine interface's form: level is a database level; channels null
  // means "C032".
  int MPTGetBlockIndex(int x, int y, int level, const char* channels, uint32_t mode);

  // ---- Lookups and data ----
  int GetBlockIndex(int bx, int by, int level) const;
  int GetBlockIndexClean(int bx, int by, int level, int channels) const;
  float* GetHeights(int index) const { return m_pBlocks[index].heights; }
  void GetMinMax(int index, float* min, float* max, float* largest, float* smallest) const;
  // The database's x extent in degrees times metres per degree over metres
  // per pixel, truncated: its width in pixels of its finest level.
  uint32_t GetPictureWidth() const;
  // The database's y extent in pixels of level 0 (degrees times metres per
  // degree over metres per pixel, truncated), and its x extent in metres.
  uint32_t GetPictureHeight() const;
  double GetPicWidthInMeters() const;
  // Metres per height step and the offset; returns 2^|YDivision|.
  double GetHeightFactor(double* factor, double* offset) const;

  // ---- Maintenance ----
  void Update();
  void Refresh(int mode);
  void RemoveBlock(int index);
  // Grows to newBlocks records; 1 when grown, 0 when not.
  int Enlarge(int newBlocks);
  void CalculateResolution();
  int GetFadingMode() const { return m_nFadingMode; }
  void SetFadingMode(int mode) { m_nFadingMode = mode; }
  void SetDataFromDisk(int flag) { m_nDataFromDisk = flag; }
  int GetDataFromDisk() const { return m_nDataFromDisk; }

  // ---- Callbacks ----
  void SetAfterDecompressCallBack(AfterDecompressCB cb) { m_pAfterDecompress = cb; }
  // The remove-block callback is the earth model's (its box removal); the
  // engine interface's own callback, when installed, is called after it, so
  // that neither replaces the other.
  void SetRemoveBlockCallBack(RemoveBlockCB cb) { m_pRemoveBlock = cb; }
  void SetInterfaceRemoveBlockCallBack(RemoveBlockCB cb) { m_pInterfaceRemoveBlock = cb; }
  // Called with the new record count at the end of a successful Enlarge
  // (the engine updates its memory-cache parameter from it).
  void SetEnlargedCallBack(std::function<void(int blocks)> cb) { m_OnEnlarged = std::move(cb); }
  void SetAddExtraDataCB(AddExtraDataCB cb) { m_pAddExtraData = cb; }
  void SetRemoveExtraDataCB(RemoveExtraDataCB cb) { m_pRemoveExtraData = cb; }
  static void SetNewBlockCallBack(NewBlockCB cb) { m_pNewBlockCB = cb; }
  void SetAbortCB(AbortCB cb);

  // ---- Enlargement (BlockEnlarge.cpp) ----
  int CreateScaledBlock2(int x, int y, int level, int hint, uint32_t mode, const char* channels);
  int CreateClearChannel(int bx, int by, int level, int index, uint32_t mode, int channels);

  // ---- State for the engine, the model and tests ----
  int GetBlockCount() const { return m_nBlocks; }
  int GetSpareCount() const { return m_nSpares; }
  int GetLevelCount() const { return m_nLevels; }
  int GetShift() const { return m_nShift; }
  int GetDetailLevel() const { return m_nDetailLevel; }
  tJPEGCacheBlock& Block(int index) { return m_pBlocks[index]; }
  tJPEGChannelState& Channel(int index) { return m_pChannels[index]; }
  const tJPEGExtraInfo& ExtraInfo(int index) const { return m_pExtra[index]; }
  int GetHeightsLeft() const { return m_Words.heightsLeft.load(); }
  int GetColoursLeft() const { return m_Words.coloursLeft.load(); }
  int GetHeightDecodesDone() const { return m_nHeightsDone; }
  // Walks every hash chain both ways and checks each used record is in the
  // chain of its bucket; false at the first fault.
  bool CheckLists() const;

 private:
  // Tells both remove-block callbacks that record `index` leaves its block.
  void NotifyRemoveBlock(const tJPEGCacheBlock& b, int index) const;
  friend class CBlockEnlarger;

  // Records and hash.
  int Bucket(int bx, int by, int level) const {
    return level * kHashPerLevel + (by & (kHashSide - 1)) * kHashSide + (bx & (kHashSide - 1));
  }
  int NewNode(int bx, int by, int level);
  void RemoveNode(int index);
  void ConnectNode(int index);
  void UnlinkNode(int index);
  int GetFreeBlock(int level);
  void FreeRecord(int index);
  void InitRecordFree(int index);
  float* HeightSlot(int index) const;
  bool AddHeightChunks(int blocks);
  void AllocateRecords(int total);
  void InitSpares();
  void Evict(int index);

  // The decode road (JPEGCacheDecode.cpp).
  int DecodeBlock(int x, int y, int level, const char* channels, uint32_t m, int ch, int index,
                  unsigned char* data, int size, int slot, bool slotLocked);
  int GetChannel(int x, int y, int level, unsigned char* data, int size, const char* channel, uint32_t m, int ch,
                 int* length, int* index);
  // Sets the decoded channels' flags afresh; true when the colour was
  // decoded again only for the periodic re-check (kChannelRecheck).
  bool MarkChannels(int ch, int index);
  void HeightMinMaxFloat(int index);
  // join: the colour's edges join its neighbours' before the drawing (not
  // for a clear block, which joins none).
  void AfterDecompress(int start, int end, int index, const unsigned char* data, float* min, float* max,
                       void* colour, float* heights, bool join = true);
  int Add2ADSlow(int index, int unused, int ch);
  // 1 when the block's pending extra data asks it to be decoded again.
  int Check4ADSlow(int index, int ch);
  // The block's colour into its texture, its edges joined to its decoded
  // neighbours of the level and theirs to it (BlockEdges.cpp).
  void UploadColour(int index, int level);

  // Joining neighbouring blocks (BlockEdges.cpp): a block's own edge texels
  // (blue, green, red words) for the block at x, y, level: as decoded (or
  // enlarged), as joined when the extra-data drawing ran over them, and as
  // drawn. The join means the decoded ones; a texel the drawing changed
  // shows as drawn.
  enum { kEdgeLeft, kEdgeRight, kEdgeTop, kEdgeBottom };
  struct tBlockEdges {
    int32_t x = -1, y = -1, level = -1;
    uint32_t texels[4][64];
    uint32_t under[4][64];
    uint32_t drawn[4][64];
  };
  // The edge texels of a block's colour (blue, green, red words).
  static void ReadEdges(const uint32_t* pixels, uint32_t (*edges)[64]);
  static void WriteEdges(const uint32_t (*sides)[64], uint32_t* pixels);
  // The edges of the block decoded last, as decoded and as joined before the
  // extra-data drawing, kept for its upload (index -1: none).
  struct tDecodedEdges {
    int index = -1;
    uint32_t texels[4][64];
    uint32_t under[4][64];
  };
  // Joins the decoded block's edges to its decoded neighbours in its colour
  // before anything is drawn over it, noting them in m_Decoded.
  void JoinBeforeDrawing(int index, uint32_t* pixels);
  // A neighbour joins when its colour is decoded (stale: or decoded and
  // marked to be decoded again) and not clear.
  bool HasEdges(int index, bool stale = false) const;
  // The neighbour at (dx, dy) in the level that has edges, or -1.
  int EdgeNeighbour(int index, int dx, int dy, bool stale = false) const;
  uint32_t CornerTexel(int index, const tBlockEdges& own, int cx, int cy, bool stale = false) const;
  // The 64 texels of a side as drawn: means with the neighbour's.
  void ComposeSide(int index, const tBlockEdges& own, int side, uint32_t* out, bool stale = false) const;
  void UploadSide(int index, int side);

  // Enlargement helpers (BlockEnlarge.cpp).
  int FindSource(int x, int y, int level, const char* channels, int ch, int* levelsUp);
  // The database is known to hold no block at (x, y) of the cache level
  // (false while that is not known yet, or below its finest level).
  bool AbsentOnDisk(int x, int y, int level);
  void SourceStart(int source, int bx, int by, int bits, int i, int* sx, int* sy, float* fx, float* fy) const;
  void ScaleColourFrom(int index, int source, int bx, int by, int i);
  // The record's colour as 64 x 64 words (blue, green, red) from its texture.
  void ReadColourTexels(int index, uint32_t* texels);
  // Enlarging across a source's edges: whether a record's colour is real
  // data of its level as drawn; the record of block (bx, by) of the level
  // that holds it (its drawn one, else its clean copy), or -1; the sides of
  // the source that block (bx, by), i levels below it, reaches across; and
  // the clean decoding of the neighbours there whose colour is not at hand.
  bool HasLevelColour(int index) const;
  int LevelColourRecord(int bx, int by, int level) const;
  void SidesReached(int source, int bx, int by, int i, int* dx, int* dy) const;
  void DecodeSourceNeighbours(int source, int bx, int by, int i);
  void ScaleHeightsFrom(int index, int source, int bx, int by, int level, int i);
  void FillTheEdge(float* work, int i, int nx, int ny, bool extraColumn, bool extraRow, int bx, int by, int level);
  const float* GetValidBufForEdge(int* l, int* o, int dx, int dy, int bx, int by, int level);
  void LockRecord(int index);
  void UnlockRecord(int index);
  // The compressed sub-block's stream holds the channel (size query under
  // the slot lock, no request recorded).
  bool PooledStreamHasChannel(int x, int y, int dbLevel, bool heights);

  CDecodedBlockWords& m_Words;
  AbortCB m_pAbort = nullptr;
  std::vector<int> m_Hash;
  CBlockCacheManager* m_pManager;
  CGraphicManager* m_pGraphic;
  CTextureManager* m_pTextures = nullptr;
  IUnitData* m_pUnit = nullptr;
  // Height chunks come zeroed from calloc (freed with free): their pages are
  // the system's zero pages until a block's heights are written, so a cache
  // of many blocks holds memory only for the blocks it has decoded.
  struct tChunkFree {
    void operator()(float* chunk) const;
  };
  std::vector<std::unique_ptr<float[], tChunkFree>> m_HeightChunks;
  tJPEGCacheBlock* m_pBlocks = nullptr;
  tJPEGChannelState* m_pChannels = nullptr;
  tJPEGExtraInfo* m_pExtra = nullptr;
  void** m_pColour = nullptr;
  std::unique_ptr<uint8_t[]> m_ScratchRaw;
  uint8_t* m_pScratch = nullptr;  // colour (16,384 bytes) then a height block
  std::vector<uint32_t> m_ColourWork;
  std::vector<std::unique_ptr<tBlockEdges>> m_Edges;  // by record, made when first drawn
  tDecodedEdges m_Decoded;
  std::vector<float> m_HeightWork;
  int m_nHeightsDone = 0;
  int m_nLastBudget = CDecodedBlockWords::kBaseBudget;
  int m_nLastDone = 0;
  int m_nBlocks;
  int m_nSpares;
  int m_nLevels;
  int m_nDbLevels;
  int m_nShift;
  int m_nFadingMode;
  int m_n555 = 0;  // 16-bit terrain textures are 5-6-5 (0) or 5-5-5 (1)
  int m_nDetailLevel = 0;
  int m_nRefresh = 0;
  int m_nDataFromDisk = 0;
  // Whether a frame of the model has asked for blocks since the cache was
  // made: before that the view is not known, so it is not complete.
  bool m_bModelCounted = false;
  int m_nColoursDone = 0;    // colours decoded since the last Update
  int m_nRechecksDone = 0;   // of them, re-checks of a block already shown
  int m_nFrameDecodes = 0;   // the blocks decoded in the frame the figure covers
  AfterDecompressCB m_pAfterDecompress = nullptr;
  RemoveBlockCB m_pRemoveBlock = nullptr;
  RemoveBlockCB m_pInterfaceRemoveBlock = nullptr;
  std::function<void(int blocks)> m_OnEnlarged;
  AddExtraDataCB m_pAddExtraData = nullptr;
  RemoveExtraDataCB m_pRemoveExtraData = nullptr;
  static NewBlockCB m_pNewBlockCB;
};

// Process-wide words of the cache (the browser's thread only).
extern CJPEGCacheManager* JPEGManager;  // the cache, or null
extern int nMinLevel;                   // the finest level at which heights are served
extern int nCountImagine;               // this frame's requests for enlarged blocks
extern int nCountNotImagine;            // and for others
// Back to the starting values (tests).
void ResetJPEGCacheGlobals();
