// CClipPoly3D: the 3D clipper over its own work arrays.
#include "engine/core/clip/ClipPoly3D.h"

#include "engine/core/geometry/Plane.h"

CClipPoly3D::CClipPoly3D() : ClipEngine<dPoint3D>(&m_Work, true) {}

CClipPoly3D::~CClipPoly3D() = default;

int CClipPoly3D::PolygonClip(PolyLine3D* polygon, dRect2D* rectangle, PolyLine3D** pieces) {
  if (!polygon || !pieces || polygon->m_nCount > polygon->m_nSize) return kClipFailed;
  int result = Init(polygon->m_pPoints, polygon->m_pCodes, polygon->m_nCount, rectangle);
  if (result > 0) {
    // The plane through the first usable triple: a polygon whose first three
    // points are collinear still gives its corners their true height.
    const C_Plane plane(polygon->m_pPoints, polygon->m_nCount);
    SetCornerPlane(&plane);
    result = RunClip() ? Emit(pieces) : kClipFailed;
  }
  Clean();
  return result;
}
