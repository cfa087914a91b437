// CClipPoly: cuts a closed 2D polygon (a PolyLine2D, optionally with a code per
// point) to a rectangle and returns the pieces inside, each closed along the
// rectangle's edges and through its corners (see ClipEngine.h for the method
// and the codes).
//
// Work arrays: every CClipPoly uses the process-wide g_CClipPolyOne, which
// grows for large polygons and is kept for the next clip
// (ResetClipPolyWorkArrays frees it, at unload and in tests).
//
// Thread rules: one clip at a time in the process (the browser's thread, where
// all terrain drawing runs).
#pragma once

#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/clip/ClipEngine.h"

using tCClipPolyOne = tClipWork<dPoint2D>;
extern tCClipPolyOne g_CClipPolyOne;

// Frees the shared work arrays (capacity 0; they start at 100 again).
void ResetClipPolyWorkArrays();

class CClipPoly : public ClipEngine<dPoint2D> {
 public:
  CClipPoly();
  ~CClipPoly();

  // The number of pieces, or -1 (a null polygon or rectangle, a coordinate
  // that is not finite or beyond 1e300, a rectangle whose minimum exceeds its maximum, a size
  // beyond the work arrays, or a self-crossing polygon whose crossings do not
  // pair). With more than 0, *pieces receives a new array (free it with
  // delete[]) of exactly sized closed pieces; with 0 or -1 it is not written.
  // A polygon without codes is clipped as if every code were 0.
  int PolygonClip(PolyLine2D* polygon, dRect2D* rectangle, PolyLine2D** pieces);
};
