// CPrimitive2Reg: the base of the shapes defined by a centre (the pivot),
// two half-axes and a number of outline vertices (arc, ellipse, circle,
// regular polygon). It computes the outline of n vertices spaced evenly on
// the ellipse (vertex 0 on the east axis, running counter-clockwise seen
// from above), answers the dimension requests (flag 1 width, 2 depth, 4
// height; a radius is half an extent), the bounding box and the
// information text.
// Setters redraw at once through the concrete Draw; a shape whose redraw
// flag is off does nothing in Draw.
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/base/MakeFlat.h"
#include "app/primitives/base/Primitive2.h"

class COVProfile;

class CPrimitive2Reg : public CPrimitive2, public CPrimitive2MakeFlat {
 public:
  // Vertex counts the setter accepts; records and the creation entries may
  // carry larger ones and smaller ones down to kMinRecordSegments.
  static constexpr int kMinSegments = 3;
  static constexpr int kMaxSegments = 128;
  // The least vertex count a record or Init takes: a count below it gives
  // no outline to size (a negative one would size the arrays beyond any
  // memory). One or two vertices are kept; the engine draws no outline for
  // them.
  static constexpr int kMinRecordSegments = 1;
  // The most outline vertices a shape is drawn with, what the engine's
  // 16-bit indexed primitives hold: a record or a creation call asking for
  // more gets this many, with a warning (a finer outline would only cost
  // frames: a draped shape of a million vertices froze the viewer).
  static constexpr int kMaxRecordSegments = 65536;
  // count, or kMaxRecordSegments with a warning naming count when it is
  // larger.
  static int BoundSegments(int count);

  explicit CPrimitive2Reg(int treeKind = 1);
  ~CPrimitive2Reg() override = default;

  // Stores the vertex count, then initialises the shape base; 0 for a
  // count below kMinRecordSegments.
  int Init(double fillOpacity, COLORREF lineColor, COLORREF fillColor, int heightType, const CString& name,
           int segments, unsigned long group, const CString& tooltip, double radius, int flags);

  virtual void SetRadiusX(double radius);
  void SetRadiusZ(double radius);
  // Counts outside 3..128 are ignored.
  void SetNumOfSegments(int count);

  // Unconstrained: width sets radius X, depth radius Z; reports 1|2 at most.
  void SetDimensions(double width, double depth, double height, unsigned long& flags) override;
  // The shape fields, then the radii (0x20037, 0x20038) and the number of
  // sides (0x2003E).
  void PropFieldUpdateData(CFieldValueMap* map) override;
  // One radius: the smaller requested extent (depth on a tie); a request
  // without width or depth, or a chosen extent of 0, reports 0 and changes
  // nothing.
  static void SymetricSetDimensions(CPrimitive2Reg* shape, double width, double depth, double height,
                                    unsigned long& flags);
  void GetDimensions(double& width, double& depth, double& height) override;
  void CalcBasePoints(double* out) override;
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override;
  CString GetGeneralInfoString() override;
  CString GetType() override { return CString("Regular Polygon"); }
  int GetDefaultList() override { return 1; }
  CMoveable2* CreateCopy(int kind) override;

  int m_nNumOfSegments = 12;
  double m_dRadiusX = 1.0;
  double m_dRadiusZ = 1.0;

 protected:
  // The "Radius"-style row of the information text for a length in metres.
  static CString RadiusRow(const char* caption, double metres);
  // Records: a number that is missing or malformed throws the record
  // reader's error text to the caller (the store leaves the shape out);
  // values the shape cannot use make Load answer 0.
  // The common prefix; the reader's error text when it cannot be read.
  void ReadPrefix(COVProfile& profile);
  // Reads the vertex count of a record; false when it lies below minimum; a
  // larger count than kMaxRecordSegments is bounded to it (BoundSegments).
  static bool ReadSegments(COVProfile& profile, int& count, int minimum = kMinRecordSegments);
  // The start of the older untagged record form after the common prefix:
  // the vertex count (its low 16 bits, unsigned), the centre and a point A
  // on the axes (both converted) and the height. The centre becomes the
  // shape's position and the radii the ground distances from it to A along
  // each axis; false when the count is below kMinRecordSegments.
  bool ReadOlderCentre(COVProfile& profile, double& height);
  // Applies a record's height by the project's version and the tags
  // "PvtRlt" (older projects) and the height type; false, with nothing
  // changed, when the tag "PvtRlt" stands without a finite number after it.
  bool ApplyRecordHeight(const CString& record, double height);
  // The pivot and the outline array of n vertices, drawn through a fresh
  // bridge (the old one is deleted first) and the base Draw.
  int DrawOutline(const double* points, int count, int closed);
  // The record: the common prefix, the shape's part followed for height
  // type 1 by the relative height after the tag "PvtRlt" (written with
  // relativeFormat, "(%s) %lf " or " (%s) %lf"), and the attachment part.
  CString WholeRecord(const CString& part, const char* relativeFormat);
  // The end of the creation entries: placed, added to the store, redrawn.
  void PlaceAndStore(double x, double y, double height);
};
