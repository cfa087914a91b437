// The style-1 drawing of a building: its face mesh (BuildingMesh.cpp) on
// the engine object, with the pivot as the mesh's position; and the roof
// and footprint members over the building's own lists.
#include <cstddef>
#include <vector>

#include "app/base/bridge/LomixPrimitive.h"
#include "app/primitives/base/SignedDist.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/building/BuildingMesh.h"
#include "app/primitives/building/BuildingRoof.h"
#include "platform/log/Log.h"

bool CPrimitive2Building::DrawsPitchedRoof() const {
  // A record may carry an outline of another corner count, or none: such a
  // roof has no outline point for every corner and is drawn flat.
  return m_nRoofStyle == kRoofPitched && m_nNumOfVertices >= 3 && RoofOutlineCount() == m_nNumOfVertices;
}

int CPrimitive2Building::Draw3D() {
  const int n = m_nNumOfVertices;
  const bool pitched = DrawsPitchedRoof();
  // A footprint of another length than the corners' (never made by the
  // building itself) gives way to the corners.
  std::vector<double> corners;
  if (m_XZ.size() != 2 * static_cast<std::size_t>(n))
    for (int i = 0; i < n; ++i)
      corners.insert(corners.end(), {m_Vertices[3 * size_t(i)], m_Vertices[3 * size_t(i) + 2]});
  if (m_TerrainTextureMarks.size() != static_cast<std::size_t>(n)) m_TerrainTextureMarks.assign(size_t(n), -1);
  BuildingMesh::tBuildingMesh mesh;
  bool fits = m_Faces.size() == static_cast<std::size_t>(n) + 1 &&
              BuildingMesh::VertexCount(n, pitched) <= BuildingMesh::kMaxVertices;
  if (fits) {
    BuildingMesh::tBuildingMeshSource src;
    src.n = n;
    src.vertices = m_Vertices.data();
    src.faces = m_Faces.data();
    src.xz = corners.empty() ? m_XZ.data() : corners.data();
    src.marks = m_TerrainTextureMarks.data();
    src.terrainTextureCount = m_nTerrainTextureCount;
    src.pitched = pitched;
    src.outline = pitched ? m_RoofOutline.data() : nullptr;
    src.buildingHeight = m_Vertices[1];
    src.top = m_Vertices[1] + m_dRooftopHeight;
    src.resolution = m_dResolution;
    src.roofRotation = m_dRoofRotate;
    fits = BuildingMesh::BuildMesh(src, mesh) && BuildingMesh::WithinEngineLimits(mesh);
  }
  if (!fits) return DrawMeshAsPlainBlock();
  // The base of the building, marked as above the terrain as the plain
  // block's top is unless it is absolute.
  double position[3] = {m_dX, PlainTopHeight() - m_dBuildingHeight, m_dY};
  return m_pVectors->AddBuildingMesh2(static_cast<int>(mesh.faces.size()), mesh.faces.data(), mesh.VertexCount(),
                                      mesh.vertices.data(), static_cast<int>(mesh.indices.size()), mesh.indices.data(),
                                      mesh.PairCount(), mesh.pairs.data(), position)
             ? 1
             : 0;
}

int CPrimitive2Building::DrawMeshAsPlainBlock() {
  // The engine skips a mesh beyond its sizes while reporting success, so
  // such a building would show nothing: it is drawn as the plain block.
  if (!m_bPlainFallbackLogged) {
    OrvLog("building \"%s\": %d corners are too many for a face mesh; drawn as a plain block",
           static_cast<const char*>(m_strName), m_nNumOfVertices);
    m_bPlainFallbackLogged = true;
  }
  const int n = m_nNumOfVertices;
  std::vector<double> block(m_Vertices.begin(), m_Vertices.begin() + 6 * static_cast<std::ptrdiff_t>(n));
  const double top = PlainTopHeight();
  for (int i = 0; i < n; ++i) block[3 * static_cast<std::size_t>(i) + 1] = top;
  return DrawPlainBlock(block.data());
}

bool CPrimitive2Building::InitAngularTop() {
  const int n = m_nNumOfVertices;
  if (m_XZ.size() != 2 * static_cast<std::size_t>(n)) return false;
  std::vector<double> outline;
  const auto crosses = [this](int count, const double* vertices) {
    int degenerate = 0;
    return CheckIntersection(degenerate, count, const_cast<double*>(vertices)) != 0;
  };
  if (!BuildingRoof::InitAngularTop(m_XZ.data(), n, crosses, outline)) return false;
  m_RoofOutline = std::move(outline);
  return true;
}

int CPrimitive2Building::Vers2XZ() {
  const int n = m_nNumOfVertices;
  m_XZ.assign(2 * static_cast<std::size_t>(std::max(n, 0)), 0.0);
  for (int i = 0; i < n; ++i) {
    m_XZ[2 * size_t(i)] = m_Vertices[3 * size_t(n + i)];
    m_XZ[2 * size_t(i) + 1] = m_Vertices[3 * size_t(n + i) + 2];
  }
  return n;
}

void CPrimitive2Building::XZ2Vers() {
  const int n = m_nNumOfVertices;
  if (m_XZ.size() != 2 * static_cast<std::size_t>(n)) return;
  for (int i = 0; i < n; ++i)
    for (int ring : {0, n}) {
      double* v = &m_Vertices[3 * size_t(ring + i)];
      if (ring) v[0] = m_XZ[2 * size_t(i)], v[2] = m_XZ[2 * size_t(i) + 1];
      v[1] = 0;
    }
}

void CPrimitive2Building::GetTerrainTextureOffset(double& dx, double& dz) {
  dx = dz = 0;
  const int n = m_nNumOfVertices;
  if (n <= 0 || m_Vertices.empty() || m_XZ.size() != 2 * static_cast<std::size_t>(n)) return;
  for (int i = 0; i < n; ++i) {
    const double x = m_Vertices[3 * size_t(i)], z = m_Vertices[3 * size_t(i) + 2];
    const double X = m_XZ[2 * size_t(i)], Z = m_XZ[2 * size_t(i) + 1];
    dx += SignedDist(X, z, x, z);
    dz += SignedDist(x, Z, x, z);
  }
  dx /= n;
  dz /= n;
}

void CPrimitive2Building::SetTerrainTextureOffset(double, double) {}
