// The decoded-block cache's per-frame maintenance: the decode budget, the
// resolution figure, growth and the finest served level (Update), and
// Refresh.
#include <algorithm>

#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"

namespace {

constexpr int kRefreshBudget = 15000;

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

void CJPEGCacheManager::Update() {
  int heights = m_Words.baseBudget.load();
  if (m_pGraphic != nullptr && !m_nRefresh && !m_Words.unchanged.load()) {
    // Fewer decodes when the last frame decoded more than the one before.
    if (m_nHeightsDone > m_nLastDone)
      heights = Clamp(static_cast<int>(0.8 * m_nLastBudget), 5, 60);
    else
      heights = Clamp(static_cast<int>(1.1 * m_nLastBudget), 6, 60);
    m_nLastBudget = heights;
    m_nLastDone = m_nHeightsDone;
  }
  int colours = heights;
  if ((m_pManager != nullptr && m_pManager->GetCurrentMode() != 0) || m_nRefresh) heights = colours = kRefreshBudget;
  m_Words.heightsLeft.store(heights);
  m_Words.coloursLeft.store(colours);
  // A block decoded again for the periodic re-check shows what it showed:
  // it brings the view nothing new.
  m_nFrameDecodes = m_nHeightsDone + m_nColoursDone - m_nRechecksDone;
  m_nRechecksDone = 0;
  m_nColoursDone = 0;
  m_nHeightsDone = 0;
  m_Words.baseBudget.store(CDecodedBlockWords::kBaseBudget);
  CalculateResolution();

  int idle = 0, used = 0;
  std::vector<int> perLevel(size_t(m_nLevels), 0);
  for (int i = 0; i < m_nBlocks; ++i) {
    const tJPEGCacheBlock& b = m_pBlocks[i];
    if (b.idleFrames != 0) {
      ++idle;
    } else if (b.state != -1) {
      ++used;
      if (b.level >= 0 && b.level < m_nLevels) ++perLevel[size_t(b.level)];
    }
  }
  for (int i = 0; i < m_nBlocks + m_nSpares; ++i) ++m_pBlocks[i].idleFrames;

  const float share = static_cast<float>(used) / static_cast<float>(m_nBlocks);
  if (share > 0.7f) {
    // 1.25 at 70 per cent in use, 2.0 with every block in use.
    const float factor = 1.25f + (share - 0.7f) * (3.3333333f * 0.75f);
    Enlarge(static_cast<int>(static_cast<float>(m_nBlocks) * factor));
  }
  const int atMin = (nMinLevel >= 0 && nMinLevel < m_nLevels) ? perLevel[size_t(nMinLevel)] : 0;
  if (atMin < idle && nMinLevel > 0) --nMinLevel;
  m_nRefresh = 0;
}

void CJPEGCacheManager::CalculateResolution() {
  if (m_pManager != nullptr && m_pManager->GetRenderDataFlag()) {
    int percent = 0;
    if (nCountNotImagine != 0) {
      percent = std::max(0, 100 - 100 * nCountImagine / nCountNotImagine);
    } else if (nCountImagine == 0) {
      // No request counted: a view without terrain is complete, but a cache
      // whose model has not run yet (the first frame counts the frame
      // before it) knows nothing of the view.
      percent = m_bModelCounted ? 100 : 0;
    }
    // The missing share is cut to a whole percent: with more than a hundred
    // requests, one block still missing would read as 100, and whoever
    // waits for 100 (the data-from-disk frame, the network prefetch) would
    // go on with a coarse block in the view.
    if (nCountImagine > 0) percent = std::min(percent, 99);
    // A streamed view that got blocks it had not shown yet is still
    // unfolding: the model looks further down in the next frame, where finer
    // blocks may still be missing.
    if (!m_nDataFromDisk && m_nFrameDecodes > 0) percent = std::min(percent, 99);
    m_Words.resolution.store(percent);
  }
  if (nCountImagine != 0 || nCountNotImagine != 0) m_bModelCounted = true;
  nCountImagine = 0;
  nCountNotImagine = 0;
  if (m_pManager != nullptr) m_pManager->ResetMissingCounter();
}

void CJPEGCacheManager::Refresh(int mode) {
  m_nRefresh = 1;
  m_Words.SetDecodeBudget(kRefreshBudget);
  for (int i = 0; i < m_nBlocks; ++i) {
    tJPEGCacheBlock& b = m_pBlocks[i];
    if (b.state == -1) continue;
    tJPEGChannelState& c = m_pChannels[i];
    if (mode == 2) {
      NotifyRemoveBlock(b, i);
      c.heightFlags = 0;
    }
    c.colourFlags |= kChannelStale;
    c.heightFlags |= kChannelStale;
  }
}
