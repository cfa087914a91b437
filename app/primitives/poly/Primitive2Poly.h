// CPrimitive2Poly: the shape made of a list of vertices, an open polyline
// (kind 0) or a closed polygon (kind 1). It is also the base of the
// building, the 3D polygon, the best path, the imagery layer and the area
// tool of the view.
//
// Vertices are three doubles each: x, height, y. They are kept in world
// coordinates with a height per vertex, except with height type 1, where
// they are metric offsets around the pivot (east, height over the pivot,
// north) and the pivot's height is relative to the terrain.
//
// The record: the common items, the vertex count and the vertices, for
// height type 1 the tag "(PvtRlt)" with the pivot's relative height, then
// the moveable part. A record that cannot be read (a count or a vertex that
// is no number, a negative count, a record that ends before its vertices,
// a vertex that is not finite or lies at or below -12,000,000, where the
// engine's ground mark could not be undone) fails its load: the shape
// shows one warning naming its record and answers 0, the store drops it
// and the rest of the project loads.
//
// The measurements (length, self-crossing, area and its text, information
// text) are in PolyMeasure.cpp.
// Threads: the browser's thread only.
#pragma once

#include <vector>

#include "app/primitives/base/MakeFlat.h"
#include "app/primitives/base/Primitive2.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"
#include "wximpl/util/ComValue.h"

class COVProfile;

class CPrimitive2Poly : public CPrimitive2, public CPrimitive2MakeFlat {
 public:
  // AddVertex and ModifyVertex flags: the height is added to the previous
  // (or the modified) vertex's; x and y are metric offsets from it; no
  // redraw.
  static constexpr int kVertexAddHeight = 0x40;
  static constexpr int kVertexOffsets = 0x80;
  static constexpr int kVertexNoDraw = 0x200;
  // DeleteVertex's index of the selected vertex.
  static constexpr int kSelectedVertex = -999;
  // The shape kinds of the record.
  static constexpr int kKindPolyline = 0;
  static constexpr int kKindPolygon = 1;
  // The lowest vertex height a record may carry: at or below it the
  // engine's ground mark (8,000,000) could not be taken back off.
  static constexpr double kLowestRecordHeight = -12000000.0;

  // polygon 1 makes a polygon, 0 a polyline; treeKind goes to the tree part
  // (1 from project records).
  explicit CPrimitive2Poly(int polygon, int treeKind = 1);
  ~CPrimitive2Poly() override;

  // --- Added operations ---
  // Per vertex: direction 1 adds the terrain height under it, 0 subtracts it.
  virtual void ConvertVerticesHeight(int direction, double* vertices, int n);
  // A polygon only: the fill opacity (not as a percentage); a polyline is
  // not filled and ignores it.
  virtual void SetFillOpacity(double opacity);
  using CPrimitive2::SetFillOpacity;
  virtual int GetNumOfVertices() { return m_nNumOfVertices; }
  virtual void AddVertex(double x, double height, double y, int flags);
  // 0 without vertices or for i out of range; else vertex i (with height
  // type 1 on a flat shape its x and y in world coordinates) and 1.
  virtual int GetVertex(int i, double& x, double& height, double& y);
  // 0 for i out of range; else replaces vertex i and answers 1.
  virtual int ModifyVertex(int i, double x, double height, double y, int flags);
  // n 0 frees the vertices; n above 0 with an array (new[]) takes it over
  // as the new outline; other calls are ignored.
  virtual void SetVertices(int n, double* vertices);
  virtual void DeleteVertex(int i);
  virtual void CreatePolylineHelper(const VARIANT& /*value*/) {}
  // The vertex array (null without vertices).
  virtual double* GetVretices() { return m_nNumOfVertices > 0 ? m_Vertices.data() : nullptr; }
  // The area of the horizontal projection in square metres, or -1.
  virtual double GetArea();

  // --- Overridden ---
  CString GetType() override { return CString(m_bPolygon ? "Polygon" : "Polyline"); }
  // The pivot at the vertices' mean; the pivot height from the type.
  void CalcBasePoints(double* vertices) override;
  int Draw() override;
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override;
  int SetHeight(double h) override;
  void SetOriginalHeight(double h) override;
  void DrawBackVertexType(unsigned long oldType) override;
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override;
  void GetDimensions(double& sx, double& sy, double& sz) override;
  int Create(unsigned message, int flags, int point) override;
  int Load(const CString& record) override;
  CString GetStringToSave() override;
  CString GetGeneralInfoString() override;
  CMoveable2* CreateCopy(int kind) override;

  // --- Conversions around the pivot ---
  // A world point to offsets around the pivot; aboveGround (when given)
  // receives the height over the terrain at the point.
  void AbsoluteToRelative(double x, double height, double y, double& ox, double& oh, double& oy,
                          double* aboveGround = nullptr);
  void AbsoluteToRelative(int vertex, double& ox, double& oh, double& oy, double* aboveGround = nullptr);
  // Offsets around the pivot to a world point (the pivot at the terrain
  // height plus its relative height, moved by the offsets).
  void RelativeToAbsolute(double ox, double oh, double oy, double& x, double& height, double& y,
                          double* aboveGround = nullptr);
  void RelativeToAbsolute(int vertex, double& x, double& height, double& y, double* aboveGround = nullptr);
  // The lowest and highest absolute vertex heights.
  void GetAbsoluteMinMaxHeights(double& min, double& max);
  // Attaches (1) or detaches (0) the engine instance of the layer label
  // this shape carries; 1, or 0 when there is none to attach.
  int LomixAttachLabel(int attach);

  // --- Measurements (PolyMeasure.cpp) ---
  // Metres along the vertices, for a polygon with the closing segment.
  double GetLength();
  // 1 when two non-adjacent segments of the first last vertices (all when
  // last is negative) of vertices (the shape's own when null) intersect,
  // closing segment included; degenerate is 1 when the deciding pair
  // (the crossing pair, else the last pair of the all-pairs order) holds
  // a zero-length segment. Gives the answers of the loop over all pairs
  // without testing every pair.
  int CheckIntersection(int& degenerate, int last = -1, double* vertices = nullptr);
  // "%.4lf sq %s" in metres, kilometres, feet or miles; "NA" without area.
  CString GetAreaString();

  // The shared cursor point of the interactive creation.
  static double dOldX, dOldZ;

  int m_nNumOfVertices = 0;
  int m_nCurrentVertex = 0;
  double m_dCurrentHeight = 0;
  double m_dLastX = 0, m_dLastY = 0;
  // 3 * m_nNumOfVertices doubles.
  std::vector<double> m_Vertices;
  int m_bPolygon = 0;
  int m_nSelectedVertex = -1;

 protected:
  // The count and the array together (new vertices are zero).
  void ResizeVertices(int n);
  // The vertices as the segment tests see them: metric offsets from the
  // pivot on a geographic terrain (round the pole for an outline round a
  // pole; offsets already for height type 1), else as they stand; two
  // doubles (x, y) per vertex.
  std::vector<double> PlanarVertices(const double* vertices, int n);
  // The ground height under (x, y), 0 when there is none.
  static double GroundHeight(double x, double y);
  // Reads a point count and that many points (x, height, y; each x and y
  // from the project's coordinates into the terrain's) into a growing
  // array: false with a reason for a count that is no number or negative,
  // a point missing or not a finite number, or a height at or below
  // kLowestRecordHeight.
  static bool ReadPoints(COVProfile& profile, std::vector<double>& points, const char*& reason);
  // The warning of a record that cannot be read, naming the record the
  // store reads (or the object's type alone).
  void WarnUnreadable(const char* reason);
  // The cached last point and height from the current vertex.
  void RefreshLastPoint();
};

// The rows of kinds 0 and 1 of the shape factory, with those of the best
// path and the imagery layer.
void RegisterPolyShapes();
