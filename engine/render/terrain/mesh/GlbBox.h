// GlbBox: one terrain box of the earth model's quadtree. A box of level L
// (0 and finer; -1 for a base box) at (column, row) covers a fixed part of
// the globe or the flat map; its mesh holds the column, row, level and the
// centre that is the origin of the mesh's vertex positions. The earth model
// fills the record; the neighbour search (GlbConnectTheBox.h) and the view
// tests read it.
//
// Ownership: base boxes belong to the earth model, every other box to a
// record of the decoded-block cache; the model only links boxes into the
// frame's tree.
//
// Threads: rendering thread only.
#pragma once

#include <cstdint>

#include "engine/render/terrain/mesh/RectMesh.h"

struct GlbBox {
  // One corner: its position without heights, then a float 0 and a float
  // 1.875.
  struct tCorner {
    double x = 0, y = 0, z = 0;
    float zero = 0;
    float w = 0;
  };

  int Column() const { return mesh.m_Column; }
  int Row() const { return mesh.m_Row; }
  int Level() const { return mesh.m_Level; }

  GlbBox* parent = nullptr;              // null for a base box
  GlbBox* sons[4] = {nullptr, nullptr, nullptr, nullptr};  // quadrants NW, NE, SE, SW
  tCorner corners[4];
  CRectMesh mesh;
  double min = 0;                        // lowest height (globe: distance ratio; flat: metres)
  double max = 0;                        // highest height
  double minFactor = 0;                  // globe: scale of the corners for the inner bound
  double maxFactor = 0;                  // globe: scale for the outer bound
  int32_t blockIndex = 0;                // cache record of the box's colour and heights, -1 for none
  uint32_t drawMark = 0;                 // the frame mark when drawn this frame, else 0
  uint32_t sonsMask = 0;                 // bit k: quadrant k covered by a son or known empty
  uint32_t spare = 0;
  int32_t visibility = 0;                // 0 outside, 1 inside, 2 partly or untested
  double centreDistance = 0;             // distance of the centre from the frame's origin
  double detail = 0;                     // level-of-detail value
  int32_t verticesReady = 0;             // 1 while the mesh fits the box's block and place
  int32_t finalValue = 0;                // the cache record's final-detail value at placement
  uint32_t videoMask = 0;                // bit per video object covering the box
  GlbBox* next = nullptr;                // next box in the render list of its level
};

// Quadrant k's son is at (2 column + s_GlbSidxToDx[k], 2 row +
// s_GlbSidxToDy[k]); corner k of a box uses the same offsets.
inline constexpr int s_GlbSidxToDx[4] = {0, 1, 1, 0};
inline constexpr int s_GlbSidxToDy[4] = {0, 0, 1, 1};
