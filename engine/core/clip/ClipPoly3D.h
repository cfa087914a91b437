// CClipPoly3D: CClipPoly for 3D polygons (see ClipEngine.h): the clip runs on
// x and y, crossings take heights interpolated along the cut segment, and the
// corners of the rectangle that fall inside the polygon take the height of the
// polygon's plane, the plane through its first usable triple of points.
//
// Work arrays: its own, sized for each clip and freed at its end.
//
// Thread rules: a clipper is used by one thread at a time.
#pragma once

#include "engine/core/geometry/PolyLine3D.h"
#include "engine/core/clip/ClipEngine.h"

class CClipPoly3D : public ClipEngine<dPoint3D> {
 public:
  CClipPoly3D();
  ~CClipPoly3D();

  // As CClipPoly::PolygonClip, for 3D polygons.
  int PolygonClip(PolyLine3D* polygon, dRect2D* rectangle, PolyLine3D** pieces);

 private:
  tClipWork<dPoint3D> m_Work;
};
