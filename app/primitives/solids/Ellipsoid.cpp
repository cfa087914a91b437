/*
 * Turns a vertex count, a style and the half-axes into a mesh and passes it to the engine through
 * the 3D base's DrawMesh. The style and density setters store their value and call Draw, which
 * rebuilds the mesh from the fields. Draw and SetPosition must agree on the pivot, half the height
 * above the base.
 */
#include "app/primitives/solids/Ellipsoid.h"

#include <vector>

#include "app/base/shared/Paths.h"

namespace {
constexpr double kGroundMarkLimit = -4000000.0;
constexpr double kGroundMark = 8000000.0;
// 72 / 2 = 36 gives 6 rings and 12 meridians, 74 vertices when whole.
constexpr int kDefaultSegments = 72;
}  // namespace

CPrimitive2Ellipsoid::CPrimitive2Ellipsoid(int treeKind) : CPrimitive2Reg3D(treeKind) {
  m_nNumOfSegments = kDefaultSegments;
  m_strName = OvMakeIndexedName("New Ellipsoid");
  m_strPropertyCaption = CString("Ellipsoid Properties");
  m_dwFlags = 0x800;
}

CMoveable2* CPrimitive2Ellipsoid::CreateCopy(int kind) {
  return CMoveable2::CreateCopy(new CPrimitive2Ellipsoid(kind));
}

void CPrimitive2Ellipsoid::SetStyle(int style) {
  m_nStyle = static_cast<SphereStyle>(style);
  Draw();
}

void CPrimitive2Ellipsoid::SetSegmentDensity(int density) {
  if (density < kMinDensity || density > kMaxDensity) return;
  m_nSegmentDensity = density;
  // The count is twice the square of d + 2, so EllipsoidSizes gets an exact root: density 1 gives
  // 18, hence M = 3 and 6 meridians.
  m_nNumOfSegments = SegmentsOfDensity(density);
  Draw();
}

int CPrimitive2Ellipsoid::SetPosition(double x, double y, double height, double yaw, double pitch, double roll) {
  // A height at or below the limit is the engine's mark of a height above
  // the terrain: it is taken as that height, as the shape base takes it.
  if (height <= kGroundMarkLimit) height += kGroundMark;
  const int result = CPrimitive2::SetPosition(x, y, height, yaw, pitch, roll);
  // Without a bridge there is no pivot to move; the next Draw places it.
  if (m_pVectors) {
    m_pVectors->ResetPivotFlag();
    m_pVectors->SetPivot(x, height + m_dHeight / 2, y);
  }
  return result;
}

int CPrimitive2Ellipsoid::Draw() {
  if (!m_bRedraw) return 1;
  // Dropped before the size check, so a count that does not fit leaves no old mesh standing.
  m_pVectors.reset();
  const tEllipsoidSizes sizes = EllipsoidSizes(m_nNumOfSegments, m_nStyle);
  if (!EllipsoidFits(sizes)) return 0;
  std::vector<double> vertices(3 * size_t(sizes.vertices));
  std::vector<unsigned short> triangles(size_t(sizes.triangleIndices)), lines(size_t(sizes.lineIndices));
  if (!BuildEllipsoidMesh(sizes, m_nStyle, m_dRadiusX, m_dRadiusZ, m_dHeight, vertices.data(), triangles.data(),
                          lines.data()))
    return 0;
  return DrawMesh(sizes.vertices, vertices.data(), sizes.triangleIndices, triangles.data(), sizes.lineIndices,
                  lines.data(), m_dHeight / 2, IsTurnedStyle(m_nStyle));
}
