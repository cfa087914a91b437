// CMPTEngine: the terrain engine behind the engine's database interface. It
// keeps the engine's copy of the terrain parameters and applies each change
// to the part it concerns (the decoded-block cache, the earth model through
// the derived engine, the block cache manager), converts viewpoints into the
// engine's pixel grid, answers the extra-data geometry, marks the blocks
// under a changed polygon, builds height maps and keeps the transfer rate.
//
// The engine's unit is the pixel of cache level 0: one metre is
// P = 2^S / MPP such pixels (S the sub-level shift, MPP the database's
// metres per pixel).
//
// An abstract base: the derived engine makes the cache (RestartJPEGManager)
// and runs the frame. The cache is reached through IEngineBlockCache and the
// block cache manager through GetBlockManager().
//
// Threads: browser thread only. udxpp/udzpp are atomics the update thread
// reads.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/lomix/Lomix.h"
#include "engine/render/terrain/engine/EngineBlockCache.h"
#include "engine/streaming/engineiface/IMPTEngine.h"
#include "engine/streaming/mapdata/HeaderInfo.h"

// 16 + YDivision - S.
extern int YDIV;
class CBlockCacheManager;

// The bounding box of the last refreshed polygon: x1, y1, x2, y2.
extern double poly_rect[4];

// The callback holders: the engine's setters store each here, and every new
// cache is handed all four (null: none).
extern void (*pAfterDecompressCallBack)(void* colour, int x, int y, int level);
extern void (*pRemoveBlockCallBack)(int x, int y, int level, int index);
extern int (*pAddExtraDataCB)(_ExtraDataCBStruct*);
extern void (*pRemoveExtraDataCB)(tJPEGCacheBlock*);

class CMPTEngine : public IMPTEngine {
 public:
  // The engine's parameter values E0 to E27 (m_E). E0 to E20 hold the
  // parameters of the same id and are indexed by their kMptParam names; the
  // values of the later ids follow without gaps:
  enum tShiftedValue : int {
    kValueGlobeFeedback = 21,       // parameter 22
    kValueActualTransferRate = 22,  // parameter 23
    kValueResolutionPercent = 23,   // parameter 24
    kValueFogColor = 24,            // parameter 26
    kValueReadOnly28 = 25,          // parameter 28
    kValueVideoList = 26,           // parameter 29
    kValueMaxTransferRate = 27,     // parameter 30
  };
  static constexpr int kValues = 28;
  static constexpr int kRates = 50;
  static constexpr double kVersion = 1.06004;
  static constexpr double kMinCacheBlocks = 200.0;
  // The most cache levels (database levels + S): block positions in level-0
  // pixels are `x << (level + 6)`, a shift that must stay below 31.
  static constexpr int kMaxCacheLevels = 25;
  // The picture's larger side in level-0 pixels (its finest pixels x 2^S),
  // rounded up to whole blocks of the coarsest cache level, must stay below
  // this: every block's position, and the end of the last one, then fits a
  // signed 32-bit integer.
  static constexpr double kMaxPicturePixels = 2147483648.0;
  static constexpr double kMinDiskCache = 1024000.0;
  // Where the disk-cache size goes (the interface's MPTDiskCacheOpen).
  using DiskCacheOpenFn = int (*)(const char* path, long long size);

  CMPTEngine();
  ~CMPTEngine() override;
  CMPTEngine(const CMPTEngine&) = delete;
  CMPTEngine& operator=(const CMPTEngine&) = delete;

  // ---- IMPTEngine ----
  int Init(int blocks) override;
  int UnInit() override;
  int SetViewpointXZ(const _MPTVIEWPOINT* viewpoint, double* x, double* y) override;
  int SetNewPosition(const _MPTVIEWPOINT*) override { return 0; }
  int SetAbortCB(MPTAbortCallback callback) override;
  int GetSubLevelShift() const override { return m_nShift; }

  // ---- Parameters ----
  int SetParam(_MPTPARAMSTRUCT* record);
  int GetParam(_MPTPARAMSTRUCT* record);

  // ---- Operations the derived engine overrides ----
  // Clamps to 0..100 and hands the value to ApplyQuality. 0.
  virtual int SetQuality(double quality);
  virtual int RestartJPEGManager() = 0;
  virtual int RefreshEngine(int mode) = 0;
  virtual void SetTriangleList(int) {}
  virtual void SetZoom(float) {}
  virtual int Render(_MPTVIEWPOINT* viewpoint, _MPTWORKSURFACE* surface) = 0;
  virtual int GetHeightWithDepth(_MPTVIEWPOINT* viewpoint, double* height, int kind, double spacing, int* level,
                                 double* cellSize) = 0;
  virtual int SetDevice(void*) { return 0; }
  virtual int GetFrontBackClip(double*, double*) { return 0; }
  virtual int SetFrontBackClip(double, double) { return 0; }
  virtual int DrawPrimitive() { return 0; }
  virtual int SetLight(double, double, double, int) { return 0; }
  virtual int SetLightPosition(double, double, double) { return 0; }
  virtual int ScreenToWorld(double*, double*) { return 0; }
  virtual int SetFrameRate(double) { return 0; }
  virtual int SetCameraLookAt(float, float, float, float, float, float) { return 0; }
  virtual int SetRenderState(int mode, int value);
  virtual int GetRange(_MPTVIEWPOINT*, double, double*) { return 0; }
  virtual int GetDataFromDisk(int) { return 0; }
  virtual int RefreshVertexDevice() { return 0; }
  virtual int SetTextureFadeIn(int) { return 0; }
  virtual int SetVideoObjectList(void*) { return 0; }
  virtual int GetVideoIntersect(double*, void** out);

  // ---- Queries ----
  int GetHeight(_MPTVIEWPOINT* viewpoint, double* height, int kind, double spacing, double* cellSize);
  int GetHeightsMap(_MPTHEIGHTMAP* map);
  int ReleaseHeightsMap(_MPTHEIGHTMAP* map);
  int GetExtraDataParams(double* xBase, double* xScale, double* yBase, double* yScale, double* heightUnit,
                         double* heightOffset, int* shift);
  virtual int GetBlockIndex(unsigned x, unsigned y, int level, int mode, char* channels, int* index);
  void CalculateThroughPut();
  int RefreshPoly(const double* points, int count, int closed, int flags, double width);

  // The cache's callbacks: each is kept in its process-wide holder, passed
  // on to the present cache and handed to every new one. 0.
  int SetStaticImageCB(void (*cb)(void* colour, int x, int y, int level));
  int SetRemoveBlockCB(void (*cb)(int x, int y, int level, int index));
  int SetAddExtraDataCB(int (*cb)(_ExtraDataCBStruct*));
  int SetRemoveExtraDataCB(void (*cb)(tJPEGCacheBlock*));
  // The four holders as the record a cache is handed (tests reset them
  // with ResetEngineCallBacks).
  static tEngineCacheCallBacks CallBacks();
  static void ResetEngineCallBacks();

  // The camera orientation matrix: accepted and not used (the polygonal
  // engine takes the orientation from the viewpoint). 0.
  int SetMatrix(_MPTMATRIX* matrix);
  // With a null name, *out = the block cache manager's extra-data layer
  // manager (null without a manager); other names load nothing. 0.
  int Load(void** out, char* name, unsigned char** data, int* size);
  // Nothing to release. 0.
  int Unload(void* handle);

  // The current cache (null while there is none).
  static IEngineBlockCache* GetJPEGManager() { return s_pCache; }
  static void SetDiskCacheOpen(DiskCacheOpenFn fn);
  // The terrain engine of the process's render object (null when there is
  // none, or when it is not this engine, such as the stand-in).
  static CMPTEngine* Current();

  // ---- State for the derived engine and tests ----
  double Value(int e) const { return m_E[e]; }
  int IsGlobe() const { return m_bGlobe; }
  double GetPixelsPerMetre() const { return m_dP; }
  double GetMetresPerDegree() const { return m_dD; }
  int GetRenderMode() const { return m_nRenderMode; }
  int GetRenderValue(int mode) const { return m_nRenderValues[mode]; }
  int GetTriangleListFlag() const { return m_nTriangleList; }
  int GetHorizonLevel() const { return m_nHorizonLevel; }
  int GetPackedSkyColour() const { return m_nPackedSky; }
  double GetAverageRate() const { return m_E[kValueActualTransferRate]; }
  IEngineBlockCache* GetCache() { return m_pCache.get(); }

 protected:
  // The derived engine's quality hook (already clamped to 0..100).
  virtual void ApplyQuality(double) {}
  // This frame's sample of the network transfer rate: the block cache
  // manager's throughput.
  virtual double FrameThroughput(CBlockCacheManager& manager);
  // Replaces the cache (null: none) and publishes it.
  void ReplaceCache(std::unique_ptr<IEngineBlockCache> cache);
  // After a new cache: picture width, D, MaxDepth, the callbacks' holders
  // and the abort callback.
  void TakeCacheShape();

  double m_E[kValues];
  int m_nKind = 0;
  int m_nViewWidth = -1, m_nViewHeight = -1, m_nDepth = -1, m_nViewLarger = -1;
  double m_dCamX = 0, m_dCamH = 0, m_dCamY = 0, m_dYaw = 0, m_dPitch = 0, m_dRoll = 0;
  HDR_GEOCOORDSDATA m_Geo{};
  double m_dFlipY = 1.0, m_dFlipX = 1.0, m_dBaseX = 0.0, m_dBaseY = 0.0;
  double m_dP = 1.0;
  double m_dFactorX = 1.0, m_dFactorY = 1.0;
  double m_dHeightOffset = 0.0;
  double m_dD = 1.0;
  uint32_t m_nPictureWidthMetres = 0;
  int m_bPolygonal = 0, m_nSecond = 0, m_bGlobe = 0;
  int m_nMatrix = 0, m_nRenderMode = 0, m_nRenderValues[3] = {0, 0, 0}, m_nTriangleList = 0;
  int m_nHorizonLevel = 0, m_nSkyColour = 0, m_nPackedSky = 0, m_bViewpointSet = 0, m_nVideoList = 0;
  MPTAbortCallback m_pAbortCB = nullptr;
  double m_Rates[kRates];
  int m_nRateNext = 0, m_nRateCount = 0;
  int m_nShift = -1;

 private:
  void InitValues();
  // SetParam's steps.
  bool SetMemoryCache(_MPTPARAMSTRUCT* record);
  void SetImagineDepth(double value);
  // Whether ImagineDepth `value` keeps the cache's levels, its hash and its
  // block positions in range: finite, not negative, database levels + S at
  // most kMaxCacheLevels, and the picture in level-0 pixels below
  // kMaxPicturePixels.
  bool ImagineDepthFits(double value);
  void SetFading(double value);
  void SetDiskCache(_MPTPARAMSTRUCT* record);
  void RecomputeHorizon();
  double MetresPerPixel() const { return m_E[kMptParamMetersPerPixel] > 0.0 ? m_E[kMptParamMetersPerPixel] : 1.0; }

  std::unique_ptr<IEngineBlockCache> m_pCache;
  static IEngineBlockCache* s_pCache;
  static DiskCacheOpenFn s_pDiskCacheOpen;
};
