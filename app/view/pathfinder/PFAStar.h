// PFAStar: finds a ground path between two points over the terrain. It lays
// a grid of square cells over a rectangle round the straight line between
// the points (the line runs along the grid's columns, in its middle row),
// fetches the terrain height of each cell it visits, searches the grid with
// A* under limits on the uphill and downhill slope, thins the chain of cells
// it found and smooths it into a 3D polyline of cubic curves. Nothing in the
// viewer owns one yet; tests drive it directly.
//
// Coordinates are the terrain's world coordinates (x, y; on a globe the
// longitude and latitude in degrees) with heights apart, measured and moved
// through the engine's geodesy. Heights come from the engine (the terrain
// with its objects of kind 2) or from a height source handed in.
//
// Results: 0 success; kErrGeneric (-1) a geodesy or allocation failure, a
// blocked start cell or no path; kErrDeclined (-2) the user kept the fine
// cell; kErrFactor (-3) a search-area factor out of range (GetSearchArea
// only); engine codes from the end-point height queries.
// Threads: the browser's thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

// One grid cell in the search: f = g + h, g the path cost from the start in
// metres, h the straight distance to the goal in cells.
struct PFNode {
  double f = 0, g = 0, h = 0;
  int x = 0, y = 0;
  double height = 0;
  PFNode* parent = nullptr;
  PFNode* next = nullptr;
  PFNode* prev = nullptr;
};

// A point of the smoothing: x, height, y.
struct _SplinePoint3D {
  double x = 0, h = 0, y = 0;
};

// Whether the search also moves diagonally; nothing sets it, so the search
// moves in four directions.
extern int bDiagonal;
// Metres per pixel of the finest terrain level (degrees on a globe),
// recomputed by each grid set-up.
extern double m_mppv;

// The point of the segment (ax, ay)-(bx, by) nearest to (px, py) in *nx,
// *ny; the distance to it.
double line_seg_point_near(double ax, double ay, double bx, double by, double px, double py, double* nx,
                           double* ny);

class PFAStar {
 public:
  static constexpr int kErrGeneric = -1;
  static constexpr int kErrDeclined = -2;
  static constexpr int kErrFactor = -3;
  // The height of a blocked cell (the engine failed or an object stands
  // there).
  static constexpr double kBlocked = -99999;
  // The string-table texts: the question about a coarser cell, the caption.
  static constexpr unsigned kTextCoarserCell = 57864;
  static constexpr unsigned kTextCaption = 57861;
  // About this many cells along the path before a coarser cell is offered.
  static constexpr double kMaxCells = 1024;
  static constexpr double kOfferedCells = 1000;

  // A height source: 0 with the height at (x, y) in *height and *object set
  // when an object stands there; an engine code when it fails.
  using HeightSource = std::function<int(double x, double y, double* height, bool* object)>;
  using ProgressCallback = void (*)(int, int percent, int);

  PFAStar() { Init(); }
  ~PFAStar() { Destroy(); }
  PFAStar(const PFAStar&) = delete;
  PFAStar& operator=(const PFAStar&) = delete;

  // All fields back to zero, the cell size 1.
  void Init();
  // Stores both limits, given in degrees, as radians.
  void SetSlopes(double up, double down);
  // The path from (x1, y1) to (x2, y2) with cells of at least cellSize
  // metres; 0 with the vertices stored (empty when the points are one
  // place or neighbour cells), else a code above.
  int FindPath(double x1, double y1, double x2, double y2, double cellSize);
  // Hands the vertices (x, height, y each) and their count to the caller,
  // who frees them with delete[]; the object forgets them.
  void GetPathVertices(int* count, double** vertices, int* unused, unsigned short** unusedIndices);
  // The four corners (x, y each) of the search rectangle into corners.
  int GetSearchArea(double x1, double y1, double x2, double y2, double factor, double* corners);
  // Frees the nodes, the height cache and the vertices.
  void Destroy();

  // Heights from this source instead of the engine (empty: the engine).
  void SetHeightSource(HeightSource source) { m_HeightSource = std::move(source); }
  void SetProgressCallback(ProgressCallback callback) { m_pProgress = callback; }
  void SetSearchAreaFactor(double factor) { m_dFactor = factor; }

  // --- Internal operations, open for tests ---
  // 0 with the grid laid out; *empty set (and 0) when the two points are
  // one place, so that nothing is searched.
  int InitGrid(double x1, double y1, double x2, double y2, double cellSize, bool* empty);
  int GeneratePath(int startX, int startY, int goalX, int goalY);
  int StepInitialize();
  int Step();
  void CreateChildren(PFNode* node);
  void LinkChild(PFNode* parent, int x, int y);
  // The step cost in metres; -1 when the slope refuses the move.
  double PFCost(const PFNode* parent, const PFNode* child) const;
  // The straight distance in cells from node to the goal.
  double PFDistance(const PFNode* goal, const PFNode* node, double* toLine = nullptr) const;
  bool PFValid(int x, int y) const { return x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight; }
  double GetHeight(int x, int y);
  double GetHeightMapped(int x, int y);
  // Smooths count points (x, height, y each) in place of the vertices:
  // count x s / 2 + 2 vertices of room, the count stored.
  void GetSplinePath(int count, const double* points);
  // The centre of a cell: the start point moved along the path direction
  // and across it by the cell's offset from the start's place in the grid.
  int CellCentre(int x, int y, double* cx, double* cy) const;
  void Spline(double t, const _SplinePoint3D* four, _SplinePoint3D* out) const;

  // --- The list operations over the open order and the cell entries ---
  // Takes the open list's head (the lowest f) out of it; null when empty.
  PFNode* GetBest();
  // Puts the node into the open list, before the first node whose f is not
  // smaller (the newer first among equals).
  void AddToOpen(PFNode* node);
  // The node of the cell when it is in the given list (m_pOpen or
  // m_pClosed); null otherwise.
  PFNode* CheckList(PFNode* list, int x, int y);
  // A node for a new cell, zeroed.
  PFNode* GetFreeNode();
  // Takes the node out of the list it is in; its memory stays until the
  // search ends, since the children it has still point at it.
  void AddNodeToFree(PFNode* node);
  // Frees the spare nodes; there are none (see GetFreeNode).
  void ClearFreeNodes();

  // Fields (see the class comment).
  double m_dCellSize = 1.0;
  int m_nStartX = 0, m_nStartY = 0, m_nGoalX = 0, m_nGoalY = 0;
  PFNode m_Goal;
  PFNode* m_pOpen = nullptr;
  PFNode* m_pClosed = nullptr;
  PFNode* m_pCurrent = nullptr;
  PFNode* m_pLastExpanded = nullptr;
  double m_dOriginX = 0, m_dOriginY = 0;
  // The start point and its place in the grid (column and row, in cells),
  // from which the cell centres are measured.
  double m_dStartPointX = 0, m_dStartPointY = 0, m_dStartColumn = 0, m_dStartRow = 0;
  double m_dFactor = 0;
  int m_nWidth = 0, m_nHeight = 0;
  double m_dDirection = 0;
  int m_nSamples = 6;
  std::vector<double> m_Heights;
  int m_nProgress = 0;
  int m_nVertices = 0;
  double* m_pVertices = nullptr;
  double m_dMaxUp = 0, m_dMaxDown = 0;
  double m_dEngineHeight = 0;
  ProgressCallback m_pProgress = nullptr;
  // A per-cell node table: never allocated (the cell entries below keep
  // which node a cell has), so it stays null.
  PFNode** m_pNodeTable = nullptr;

 private:
  using OpenKey = std::pair<double, long>;
  // Which list a cell's node is in, and its place in the open order.
  struct CellEntry {
    PFNode* node = nullptr;
    bool open = false;
    OpenKey key{0, 0};
  };
  int HeightAt(double x, double y, double* height, bool* object) const;
  PFNode* NewNode();
  void ClearNodes();
  // Puts a node of the cell into the open list, before the first node whose
  // f is not smaller.
  void PushOpen(PFNode* node, CellEntry& entry);
  std::size_t CellIndex(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) + static_cast<std::size_t>(x);
  }
  int WalkPath(const PFNode* goal, double x1, double y1, double x2, double y2);
  // The smoothing on a globe, through earth-centred points; 0, or
  // kErrGeneric when the geodesy fails.
  int SmoothOnGlobe(int count, const double* points);

  HeightSource m_HeightSource;
  // Every node of the current search; nodes are not reused within a search
  // so that a child's parent link never sees its parent recycled.
  std::deque<PFNode> m_Nodes;
  // The open list's order (f ascending, newer first among equals: the
  // sequence is negated) and the per-cell entries that replace scanning
  // the lists.
  std::map<OpenKey, PFNode*> m_Open;
  std::unordered_map<std::size_t, CellEntry> m_Cells;
  long m_nSeq = 0;
};
