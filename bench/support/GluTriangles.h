// The reference triangulation of the benchmarks: GLU's tessellator over
// polygons of (x, y) corners, collecting triangles (the edge-flag callback
// keeps its output to plain triangles), one tessellator reused for all.
#pragma once

#include <GL/glu.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvbench {

class GluTriangles {
 public:
  GluTriangles() : m_tess(gluNewTess()) {
    gluTessCallback(m_tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(OnBegin));
    gluTessCallback(m_tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(OnVertex));
    gluTessCallback(m_tess, GLU_TESS_END_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(OnEnd));
    gluTessCallback(m_tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(OnEdgeFlag));
    gluTessNormal(m_tess, 0, 0, 1);
  }
  ~GluTriangles() { gluDeleteTess(m_tess); }
  GluTriangles(const GluTriangles&) = delete;
  GluTriangles& operator=(const GluTriangles&) = delete;

  // Triangulates one polygon given as (x, y, 0) triples; the number of
  // triangles, whose corners point into coords.
  int64_t Triangulate(std::vector<GLdouble>& coords) {
    m_corners.clear();
    gluTessBeginPolygon(m_tess, &m_corners);
    gluTessBeginContour(m_tess);
    for (size_t i = 0; i + 2 < coords.size(); i += 3) gluTessVertex(m_tess, &coords[i], &coords[i]);
    gluTessEndContour(m_tess);
    gluTessEndPolygon(m_tess);
    return int64_t(m_corners.size() / 3);
  }
  const std::vector<const GLdouble*>& Corners() const { return m_corners; }

 private:
  static void GLAPIENTRY OnVertex(void* vertex, void* data) {
    static_cast<std::vector<const GLdouble*>*>(data)->push_back(static_cast<const GLdouble*>(vertex));
  }
  static void GLAPIENTRY OnBegin(GLenum, void*) {}
  static void GLAPIENTRY OnEnd(void*) {}
  static void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

  GLUtesselator* m_tess;
  std::vector<const GLdouble*> m_corners;
};

}  // namespace orvbench
