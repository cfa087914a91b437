// ClipEngine: cuts a closed polygon to an axis-aligned rectangle and returns
// the pieces inside as closed polygons, each point carrying the code of the
// segment that starts at it: the input code of the edge it lies on, or
// -(e + 1) for a stretch along rectangle edge e. CClipPoly (2D) and
// CClipPoly3D (heights carried along) are its two forms.
//
// Method: the polygon is cut against the four edge lines in turn into open
// chains (PolygonClipEdge); the crossings with each line are recorded, sorted
// along it and paired (SortEdge), the pairs bounding the stretches of the line
// inside the polygon; stretches that run past the rectangle's ends are cut at
// the corner and linked to the neighbouring edge (AddCorner). The chains are
// then joined into rings by walking those stretches (CreatePolygons).
//
// A point within 1e-10 of an edge line counts as on the inside and is put
// exactly on the line. This closed-rectangle rule gives every boundary the same
// crossing parity whatever touches the edges or corners, so a simple polygon
// whose vertices or edges lie there is clipped like any other. Rings that
// collapse onto one edge line (a polygon touching the rectangle from outside)
// or to fewer than three points are left out.
//
// Thread rules: one clip at a time per work set; the 2D form's work set is
// process-wide (see ClipPoly.h).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/clip/ClipWork.h"
#include "engine/core/geometry/Geometry2D.h"

// Results of a clip besides the piece count.
enum : int { kClipFailed = -1 };

class C_Plane;

template <class Point>
class ClipEngine {
 public:
  // releaseAtClean: the work arrays are the clipper's own and are freed by
  // Clean; otherwise they are kept for the next clip.
  explicit ClipEngine(tClipWork<Point>* work, bool releaseAtClean = false)
      : m_pWork(work), m_bReleaseAtClean(releaseAtClean) {}
  ClipEngine(const ClipEngine&) = delete;
  ClipEngine& operator=(const ClipEngine&) = delete;

  // Checks the input and sets the work arrays up for n points with the given
  // codes (null: every code 0). -1 on a bad rectangle, point or size, 0 for no
  // points, 1 when the clip may run.
  int Init(const Point* points, const int* codes, int n, const dRect2D* rectangle);
  // Cuts every current chain against edge e into the next chains, which become
  // current. 0 on failure.
  int PolygonClipEdge(int edge);
  // Whether the point is inside edge e (within 1e-10 counts as inside); a point
  // that close is put on the line.
  bool InsideClipBoundary(Point* point, int edge) const;
  // The crossing of segment a-b (one end inside, one outside) with edge e's
  // line; the inside end when it lies on the line. False when the segment's
  // extent across the line is under 1e-10.
  bool IntersectWithBoundary(const Point& a, const Point& b, int edge, Point* out) const;
  // The cutting pass in progress (inside PolygonClipEdge): StartChain opens a
  // new chain after the newest, whose start is edge startEdge at record
  // startCross and whose end is the parent's end; AddToChain appends points
  // to the newest chain; EndChain makes the newest chain open, ending at edge
  // e at record `cross`. CombineChains puts the newest chain in front of
  // chain `first` of the pass (its points first; `first` takes its start)
  // and drops it: the ring that ends inside continues in the chain that
  // holds its first point. 0 when there is no such pair.
  void StartChain(const tChain& parent, int startEdge, int startCross);
  void AddToChain(const Point& p, int code) { m_pOutPoints[m_nOut] = p, m_pOutCodes[m_nOut++] = code; }
  void AddToChain(const Point* p, const int* codes, int n);
  void EndChain(int edge, int cross);
  int CombineChains(int first);
  // Sorts and pairs edge e's records, cutting stretches at the corners. 0 on an
  // odd count or a corner that cannot be linked.
  int SortEdge(int edge);
  // Links record `position` of edge e, moved to the corner, to a new twin on
  // the neighbouring edge. 0 for a corner other than the four linked ones.
  int AddCorner(int edge, int position, bool atHigh);
  // Chains' crossing ids become sorted positions; each edge learns which chain
  // starts at each position.
  void ArrangeEdgePointers();
  // Joins the chains and stretches into rings. 0 when a ring cannot close.
  int CreatePolygons();
  // Runs the four cuts, the sorts and the joining; 1, or 0 on failure.
  int RunClip();
  // Makes the rings into exactly sized pieces (points and codes, each code
  // describing the segment that starts at its point). The piece count; -1
  // when memory runs out. With 0 or -1, *pieces is not written.
  template <class Poly>
  int Emit(Poly** pieces);
  // Ends a clip: forgets its chains, records and rings (and the corner
  // plane), and frees the work arrays when they are the clipper's own.
  void Clean();

  // Queries on the clip in progress (the clip itself does not use them).
  // The current chains in order; null after the last.
  const tChain* GetFirstChain() const;
  const tChain* GetNextChain(const tChain* chain) const;
  // Edge e's crossing records, in creation order before SortEdge and in
  // sorted order after it; null after the last or for a bad edge.
  const tCrossRecord<Point>* GetFirstEdge(int edge) const;
  const tCrossRecord<Point>* GetNextEdge(int edge, const tCrossRecord<Point>* record) const;
  // A corner record's twin on the linked edge; null for a record that is no
  // corner.
  const tCrossRecord<Point>* GetNextCorner(const tCrossRecord<Point>* record) const;
  // The plane that gives corner records their height (3D); null: a corner
  // takes its twin's height.
  void SetCornerPlane(const C_Plane* plane) { m_pPlane = plane; }

 protected:
  tClipWork<Point>* m_pWork;
  dRect2D m_Rect{};
  int m_nCur = 0;  // which half of the double-buffered chains is current
  const C_Plane* m_pPlane = nullptr;
  bool m_bReleaseAtClean = false;
  int m_nUsed[2] = {0, 0};  // points in use in each half of the point buffers
  dRect2D m_Box{};          // bounding box of the current chains' points

  // A cutting pass against edge e: BeginPass makes the next chains empty and
  // the place the chain operations write; EndPass sets their counts and makes
  // them current.
  void BeginPass(int edge);
  void EndPass(int edge);

 private:
  // The cutting pass in progress: its edge line and where it writes.
  bool Inside(Point& p) const;
  double m_dLine = 0;
  int m_nAcross = 0;
  bool m_bLowEdge = true;
  Point* m_pOutPoints = nullptr;
  int* m_pOutCodes = nullptr;
  int m_nOut = 0;
  std::vector<tChain>* m_pOutChains = nullptr;

  int RecordCrossing(int edge, const Point& p, const Point& a, const Point& b);
  int RecordCorner(int edge, const Point& p);
  int CutClosedChain(const tChain& chain, int edge);
  int CutOpenChain(const tChain& chain, int edge);
  int CutRun(const tChain& chain, int edge, int start, bool ring);
  int WalkEdge(int& edge, int& position, int ringEdge, int ringPosition);
  void AppendChainPoints(int index, int from);
  void FinishRing(int first, bool untouched);
  int JoinFrom(int edge, int position, int firstChain, int ringEdge, int ringPosition);
  int PiecePoints(int ring);
  void MoveRecord(int edge, int move, int other, double to);
};
