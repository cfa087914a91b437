// CMinimalMPTEngine: the stand-in terrain engine until the real one exists.
// It does what the database render object and the tools need of an engine:
// it converts viewpoints into the database's pixel grid exactly as the
// terrain engine does (with the sub-level shift S = 0, the engine's starting
// ImagineDepth), keeps a stand-in decoded-block cache with the cache's
// starting values, and draws nothing.
#pragma once

#include <atomic>
#include <memory>

#include "engine/streaming/engineiface/IDecodedBlockCache.h"
#include "engine/streaming/engineiface/IMPTEngine.h"

class CBlockCacheManager;

class CMinimalMPTEngine : public IMPTEngine {
 public:
  CMinimalMPTEngine() = default;
  ~CMinimalMPTEngine() override;

  // Reads the database's geometry from the process's block cache manager,
  // creates the stand-in cache (published as the decoded-block cache) and
  // sets the manager's current mode to 1, as a restart of the cache does.
  // -23 without a manager.
  int Init(int blocks) override;
  // Withdraws and deletes the cache. 0.
  int UnInit() override;
  // Globe: x = (180 + longitude) x D x P, y = (90 - latitude) x D x P, with
  // D the picture width in metres / 360; otherwise x = (vx x flipX + baseX)
  // x P and y = (vy x flipY + baseY) x P; P = 2^S / metres per pixel.
  int SetViewpointXZ(const _MPTVIEWPOINT* viewpoint, double* x, double* y) override;
  int SetNewPosition(const _MPTVIEWPOINT* viewpoint) override;
  int SetAbortCB(MPTAbortCallback callback) override;
  int GetSubLevelShift() const override { return m_nShift; }

  CDecodedBlockCacheStandIn* GetCache() { return m_pCache.get(); }
  int IsGlobe() const { return m_bGlobe; }
  double GetPixelsPerMetre() const { return m_dP; }
  int GetBlocks() const { return m_nBlocks; }
  // The last viewpoint in engine pixels.
  double GetX() const { return m_dX; }
  double GetY() const { return m_dY; }

 private:
  int m_nShift = 0;
  int m_nBlocks = 0;
  int m_bGlobe = 0;
  double m_dMPP = 1.0;
  double m_dP = 1.0;
  double m_dD = 1.0;
  double m_dBaseX = 0.0, m_dBaseY = 0.0, m_dFlipX = 1.0, m_dFlipY = 1.0;
  double m_dX = 0.0, m_dY = 0.0;
  std::atomic<MPTAbortCallback> m_pAbortCB{nullptr};
  std::unique_ptr<CDecodedBlockCacheStandIn> m_pCache;
};
