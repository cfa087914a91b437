// A flat-map patchwork of terrain boxes for the mesh tests and benchmarks:
// a random quadtree over a few level-0 boxes of 102.4 km, leaves 0 to 6
// levels down (1.6 km), neighbouring leaves at most three levels apart, every
// box with a random grid exponent 0 to 5. Heights come from a smooth
// function; every box of level 1 and finer morphs from its parent's surface,
// as the earth model builds it. The leaves are the drawn boxes, entered in a
// box index in tree order (depth first, quadrants NW, NE, SE, SW).
//
// Box (column, row) of level L covers x in [column s, column s + s] and z in
// [row s, row s + s] with s = 102400 / 2^L; u runs along x and v along z.
// All x and z positions are whole metres, exact in floats.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/terrain/mesh/GlbBox.h"
#include "engine/render/terrain/mesh/GlbBoxIndex.h"

namespace orvtest {

constexpr double kPatchRootSide = 102400.0;

// The smooth height function, metres.
double PatchHeight(double x, double z);

double PatchSide(int level);

// Builds box's mesh at its level, column and row with grid exponent t
// through CRectMesh::m_Device; the morph source comes from parent's mesh
// (null: the box's own surface). quadrant is the box's quadrant in parent.
// heightScale scales the heights (0 gives a flat box).
void BuildPatchBox(GlbBox* box, int t, const GlbBox* parent, int quadrant, double heightScale = 1.0);

struct PatchworkOptions {
  uint32_t seed = 1;
  int baseColumns = 2;
  int baseRows = 2;
  int maxDepth = 6;
  double splitChance = 0.55;  // of splitting a box one level deeper
  bool randomMorph = false;   // false: every drawn box at morph 1
  int leafTarget = 0;         // > 0: split random leaves until this many (before balancing)
};

class CMeshPatchwork {
 public:
  explicit CMeshPatchwork(const PatchworkOptions& options);

  // Applies each drawn box's morph value to its drawable buffer.
  void Morph();
  // The three stitching passes (2, 4, 7) over the drawn boxes in tree order.
  void Stitch();

  std::vector<std::unique_ptr<GlbBox>> boxes;  // every box, parents first
  std::vector<GlbBox*> drawn;                  // the leaves in tree order
  CGlbBoxIndex index;

 private:
  struct Node;
  void Split(const PatchworkOptions& options);
  void SplitToTarget(const PatchworkOptions& options);
  void SetLeaf(int level, int column, int row);
  void Balance();
  void Build(uint32_t seed, bool randomMorph);
  std::vector<int> m_LeafLevel;  // finest-cell grid of leaf levels
  int m_Cells = 0;               // cells per row of that grid
  int m_CellRows = 0;
  int m_MaxDepth = 0;
};

}  // namespace orvtest
