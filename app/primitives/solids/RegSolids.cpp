#include "app/primitives/solids/RegSolids.h"

#include <memory>
#include <vector>

#include "app/base/shared/Paths.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/solids/SolidCommon.h"

namespace {

constexpr int kKindCylinder = 2;
constexpr int kKindCone = 4;

// The one-radius dimension request with the height: SymetricSetDimensions
// for width and depth, then the height when asked.
void SetOneRadiusDimensions(CPrimitive2Reg3D* solid, double width, double depth, double height,
                            unsigned long& flags) {
  solid->SetRedraw(0);
  const unsigned long requested = flags;
  CPrimitive2Reg::SymetricSetDimensions(solid, width, depth, height, flags);
  if (requested & 4) {
    solid->m_dHeight = height;
    flags |= 4;
  }
  solid->SetRedraw(1);
}

// The creation entries' common steps: 0 with the solid made, placed and
// stored; 0x80000000 (nothing made) for a count the solid cannot mesh.
template <typename Solid>
long CreateSolid(double x, double y, double height, double radius, double solidHeight, int segments, long lineColor,
                 double fillOpacity, long fillColor, int heightType, long group, CString name, Solid** out) {
  if (out) *out = nullptr;
  // Init takes counts from 1, which leave a solid no side to mesh; the
  // records refuse them too.
  if (segments < Solid::kMinSegments || segments > Solid::kMostSegments) return static_cast<long>(0x80000000u);
  auto solid = std::make_unique<Solid>(0);
  if (name.IsEmpty()) name = solid->m_strName;
  solid->SetRedraw(0);
  if (!solid->Init(fillOpacity, static_cast<COLORREF>(lineColor), static_cast<COLORREF>(fillColor), heightType, name,
                   segments, static_cast<unsigned long>(group), CString(), kSolidInitRadius, -1))
    return static_cast<long>(0x80000000u);
  solid->SetRadiusX(radius);
  solid->m_dHeight = solidHeight;
  solid->Draw();
  solid->SetPosition(x, y, height, 0, 0, 0);
  if (auto* store = dynamic_cast<CArmy2*>(ObjectStore())) store->AddToArmy(solid.get(), nullptr);
  Solid* made = solid.release();
  made->SetRedraw(1);
  if (out) *out = made;
  return 0;
}

}  // namespace

CPrimitive2Cylinder::CPrimitive2Cylinder(int treeKind) : CPrimitive2Reg3D(treeKind) {
  m_nKind = kKindCylinder;
  m_strName = OvMakeIndexedName("New Cylinder");
  m_strPropertyCaption = CString("Cylinder Properties");
}

void CPrimitive2Cylinder::SetDimensions(double width, double depth, double height, unsigned long& flags) {
  SetOneRadiusDimensions(this, width, depth, height, flags);
}

CMoveable2* CPrimitive2Cylinder::CreateCopy(int kind) {
  return CMoveable2::CreateCopy(new CPrimitive2Cylinder(kind));
}

int CPrimitive2Cylinder::Draw() {
  if (!m_bRedraw) return 1;
  m_dRadiusZ = m_dRadiusX;
  m_pVectors.reset();
  const int n = m_nNumOfSegments;
  // Fewer than 3 leave no side to mesh; more would wrap the 16-bit indices.
  if (n < kMinSegments || n > kMostSegments) return 0;
  std::vector<double> vertices(6 * size_t(n));
  CalcBasePoints(vertices.data());
  tSolidLists lists;
  // A failed expansion leaves its triangle list partly unwritten: the mesh goes without lists, not with those indices.
  if (!MakeExpand(n, vertices.data(), lists.triangleCount, lists.triangles, lists.lineCount, lists.lines, m_dHeight))
    lists.Clear();
  return DrawMesh(2 * n, vertices.data(), lists, 0, false);
}

long CPrimitive2Cylinder::ComCreateCylinder(double x, double y, double height, double radius, double solidHeight,
                                            int segments, long lineColor, double fillOpacity, long fillColor,
                                            int heightType, long group, CString name, CPrimitive2Cylinder** out) {
  return CreateSolid(x, y, height, radius, solidHeight, segments, lineColor, fillOpacity, fillColor, heightType, group,
                     name, out);
}

CPrimitive2Cone::CPrimitive2Cone(int treeKind) : CPrimitive2Reg3D(treeKind) {
  m_nKind = kKindCone;
  m_strName = OvMakeIndexedName("New Cone");
  m_strPropertyCaption = CString("Cone Properties");
}

void CPrimitive2Cone::SetDimensions(double width, double depth, double height, unsigned long& flags) {
  SetOneRadiusDimensions(this, width, depth, height, flags);
}

CMoveable2* CPrimitive2Cone::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CPrimitive2Cone(kind)); }

int CPrimitive2Cone::Draw() {
  if (!m_bRedraw) return 1;
  m_dRadiusZ = m_dRadiusX;
  m_pVectors.reset();
  const int n = m_nNumOfSegments;
  // Fewer than 3 leave no side to mesh; more would wrap the 16-bit indices.
  if (n < kMinSegments || n > kMostSegments) return 0;
  std::vector<double> vertices(3 * size_t(n) + 3);
  CalcBasePoints(vertices.data());
  tSolidLists lists;
  MakeExpand(n, vertices.data(), lists.triangleCount, lists.triangles, lists.lineCount, lists.lines, m_dHeight);
  return DrawMesh(n + 1, vertices.data(), lists, 0, false);
}

long CPrimitive2Cone::ComCreateCone(double x, double y, double height, double radius, double solidHeight,
                                    int segments, long lineColor, double fillOpacity, long fillColor, int heightType,
                                    long group, CString name, CPrimitive2Cone** out) {
  return CreateSolid(x, y, height, radius, solidHeight, segments, lineColor, fillOpacity, fillColor, heightType, group,
                     name, out);
}
