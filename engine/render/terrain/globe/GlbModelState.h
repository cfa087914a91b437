// The earth model's process-wide state (one model at a time): the base box
// grid, the frame's box index and render lists, the horizon table, the
// camera, the flat-map placement, the frame mark and build counter, the
// height query cache and the video objects by identifier. GlbModelState()
// is the one record; ResetGlbModelState() puts it back to its starting
// values for tests (the boxes it points at belong to the model).
//
// Threads: rendering thread only.
#pragma once

#include <cstdint>

#include "engine/core/lomix/Lomix.h"
#include "engine/render/terrain/mesh/GlbBoxIndex.h"

struct GlbBox;
class IGlbBlockCache;
class IGlbVideoObject;

// The description of the model the terrain drawer reads.
struct GlbInfo {
  int baseX = 0;
  int baseY = 0;
  GlbBox* baseBoxes = nullptr;
  GlbBox** renderLists = nullptr;  // kGlbLevels heads
  int debug = 0;
  void** videoList = nullptr;      // the address of the model's video list pointer
  IGlbVideoObject** videoHash = nullptr;
};

struct tGlbModelState {
  int sphere = 0;                        // m_bSphere
  int baseX = 0, baseY = 0;              // m_GlbBaseX, m_GlbBaseY
  GlbBox* baseBoxes = nullptr;           // m_GlbBaseBoxes, owned by the model
  int maxLevels = 0;                     // m_GlbMaxLevels
  // m_GlbHash: the drawn boxes by level and full (column, row), so that two
  // boxes 64 columns apart never share an entry.
  CGlbBoxIndex hash;
  GlbBox* renderList[kGlbLevels] = {};   // m_GlbToRenderList
  double cosTable[kGlbLevels] = {};      // m_GlbCos
  double position[3] = {};               // m_GlbPosition
  double positionLen = 0;                // m_GlbPositionLen
  double latitudeCos = 0;                // m_GlbLatitudeCos
  double smallRadius = 0;                // m_GlbSmallRaduis
  _MPTVIEWPOINT lastPosition = {};       // m_GlbLastPosition
  double screenFactor = 1.0;             // m_GlbScreenFactor
  float qOffset = 0;                     // m_GlbQOffset
  int optimize = 1;                      // g_nOptimize
  int stopRecursion = 1;                 // g_bStopRecursion
  int fadeIn = 1;                        // m_GlbFadeIn
  float deltaAge = 0;                    // m_GlbDeltaAge
  float totalTimeForLabel = 0;           // m_TotalTimeForLabel
  uint32_t frame = 0;                    // GlbFrame
  // Advanced by every CreateModel: the height cache is keyed to it, since
  // the frame mark is 1 for every frame.
  uint32_t buildCounter = 0;
  int countImagine = 0, countNotImagine = 0;
  double worldBaseX = 0, worldBaseY = 0, flipX = 1, flipY = 1, block256InMeters = 0, mpp = 0;
  IGlbBlockCache* cache = nullptr;       // m_pGlbJPEGManager
  IGlbVideoObject* videoHash[32] = {};   // m_VideoHash
  // The height query cache.
  double hX = 0, hZ = 0;
  uint32_t hFrame = 0;
  double hHeight = 0;
  GlbBox* insideBox = nullptr;           // m_GlbInsideBox
  GlbInfo info;                          // m_GlbInfo
};

tGlbModelState& GlbModelState();
void ResetGlbModelState();
