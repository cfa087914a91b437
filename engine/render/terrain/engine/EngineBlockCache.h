// IEngineBlockCache: the calls the terrain engine makes on the decoded-block
// cache: its shape (levels, records, picture width), growth, the fading mode,
// the resolution percent, refreshes, the records' channel flags that a
// changed polygon marks, the base decode budget, block lookups for the
// engine interface and the height map, and the abort callback. The decoded-
// block cache implements it through a thin adapter; tests use a double.
// Positions are pixels of the block's cache level; level 0 is the finest.
//
// Threads: browser thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/streaming/mapdata/AbortCallback.h"

struct _ExtraDataCBStruct;
struct tJPEGCacheBlock;

// The callbacks a new cache is handed (each may be null): after a colour
// block is decompressed, when a record is handed to another block, and the
// extra-data drawing's add and remove.
struct tEngineCacheCallBacks {
  void (*afterDecompress)(void* colour, int x, int y, int level) = nullptr;
  void (*removeBlock)(int x, int y, int level, int index) = nullptr;
  int (*addExtraData)(_ExtraDataCBStruct*) = nullptr;
  void (*removeExtraData)(tJPEGCacheBlock*) = nullptr;
};

// Which of the callbacks a SetCallBacks call hands on (bits): each setter of
// the engine passes only its own, so that a callback another part registered
// on the cache directly (the earth model's box removal) stays in place.
enum : unsigned {
  kCacheCbAfterDecompress = 1u,
  kCacheCbRemoveBlock = 2u,
  kCacheCbAddExtraData = 4u,
  kCacheCbRemoveExtraData = 8u,
  kCacheCbAll = 15u,
};

class IEngineBlockCache {
 public:
  virtual ~IEngineBlockCache() = default;

  // ---- Shape ----
  virtual int GetLevelCount() = 0;
  // The width of the picture in pixels of level 0.
  virtual uint32_t GetPictureWidth() = 0;
  // Grows to `blocks` records; 1 when grown, 0 when not.
  virtual int Enlarge(int blocks) = 0;

  // ---- Modes and figures ----
  virtual void SetFadingMode(int mode) = 0;
  virtual int GetResolutionPercent() = 0;
  virtual void Refresh(int mode) = 0;
  virtual int GetBaseBudget() = 0;
  virtual void SetBaseBudget(int budget) = 0;
  virtual void SetAbortCB(MPTAbortCallback callback) = 0;
  virtual void SetCallBacks(const tEngineCacheCallBacks& callbacks, unsigned which) = 0;
  // Called with the new record count after the cache grew (by Enlarge or
  // on its own); null: nothing.
  virtual void SetEnlargedCallBack(std::function<void(int blocks)> callback) = 0;

  // ---- Records ----
  virtual int GetRecordCount() = 0;
  // The record's block (column, row, level); false when the record is free.
  virtual bool GetRecord(int index, int* bx, int* by, int* level) = 0;
  virtual int32_t& ColourFlags(int index) = 0;
  virtual int32_t& HeightFlags(int index) = 0;
  virtual void SetFinalDetail(int index, int32_t value) = 0;

  // ---- Lookups: a record index, or -1 ----
  // The engine interface's form: level is a database level, null channels
  // mean the colour channel.
  virtual int MPTGetBlockIndex(int x, int y, int level, const char* channels, uint32_t mode) = 0;
  virtual int GetBlock(int x, int y, int level, const char* channels, uint32_t mode) = 0;
  // The record's 32 x 32 height grid in metres, row by row.
  virtual const float* GetHeights(int index) = 0;
  // Without decoding: the record of a block whose heights are present.
  virtual int TryGetBlockHeightIdx(int x, int y, int level, int maxAge) = 0;
  // Decoding when needed.
  virtual int GetHeightsBlock(int x, int y, int level, int extraDepth, uint32_t mode) = 0;

  // ---- The frame ----
  virtual void Update() = 0;
  virtual void SetViewpointUnchanged(int unchanged) = 0;
  virtual void CalculateResolution() = 0;
  virtual int GetDataFromDisk() = 0;
  virtual void SetDataFromDisk(int flag) = 0;
  // The heights the cache may still decode in this frame.
  virtual int GetHeightsLeft() = 0;
  virtual void SetHeightsLeft(int budget) = 0;
};

// What a new cache is made with.
struct tEngineCacheShape {
  int blocks;       // records
  int spares;       // spare records
  int levels;       // the database's levels
  int shift;        // S
  int scratchSize;  // bytes
  int fadingMode;
};
