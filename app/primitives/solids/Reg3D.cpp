/*
 * Keeps the size, record and placement of solids built on a regular outline. A derived class
 * computes its mesh and calls DrawMesh, which creates a bridge, sets its pivot, turns it over if
 * asked, and only then installs it and runs the base Draw. Load fills the fields first and draws
 * last, so the derived Draw works from the record's values.
 */
#include "app/primitives/solids/Reg3D.h"

#include <cmath>
#include <utility>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/units/Units.h"
#include "app/primitives/solids/SolidCommon.h"

namespace {
// The turn that makes a dome a bowl: about the east axis, in radians (the
// engine's own constant, a hair short of pi).
constexpr double kTurnOver = 3.1415922;
}  // namespace

CPrimitive2Reg3D::CPrimitive2Reg3D(int treeKind) : CPrimitive2Reg(treeKind) { SetSolidDefaults(*this); }

CMoveable2* CPrimitive2Reg3D::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CPrimitive2Reg3D(kind)); }

void CPrimitive2Reg3D::SetDimensions(double width, double depth, double height, unsigned long& flags) {
  SetRedraw(0);
  // The base takes the flags by reference and may change them, so the caller's request is kept
  // aside. Bit 4 is then tested on that copy and set again for the caller once the height is
  // stored.
  const unsigned long requested = flags;
  CPrimitive2Reg::SetDimensions(width, depth, height, flags);
  if (requested & 4) {
    m_dHeight = height;
    flags |= 4;
  }
  SetRedraw(1);
}

void CPrimitive2Reg3D::GetDimensions(double& width, double& depth, double& height) {
  // Sizes are full extents and not negative: a radius of -50 gives a width of 100.
  width = std::fabs(2 * m_dRadiusX);
  depth = std::fabs(2 * m_dRadiusZ);
  height = m_dHeight;
}

void CPrimitive2Reg3D::GetMinMaxBox(_LomixVec& min, _LomixVec& max) {
  CPrimitive2Reg::GetMinMaxBox(min, max);
  // The qualified name reaches the moveable's own height, which the solid's height of the same
  // name would otherwise hide.
  max.y = CMoveable2::m_dHeight + m_dHeight;
}

CString CPrimitive2Reg3D::GetGeneralInfoString() {
  CString text;
  text.Format("%s\n%s", static_cast<const char*>(CPrimitive2Reg::GetGeneralInfoString()),
              static_cast<const char*>(SolidHeightRow(m_dHeight)));
  return text;
}

CString CPrimitive2Reg3D::GetStringToSave() {
  CString part;
  // One radius is written, and Load gives it to both axes. The order after the count is that of n
  // in Load.
  part.Format("%d %lf %lf %lf %lf %lf %lf %lf %lf ", m_nNumOfSegments, m_dX, m_dY, GetHeight(kHeightOwn, 0),
              m_dRadiusX, m_dHeight, m_dYaw, m_dPitch, m_dRoll);
  return CPrimitive2::GetStringToSave() + part + CAttachmentMoveable::GetStringToSave();
}

// The count is checked before it and the placement are stored, so a refused count leaves those
// fields alone, though the common prefix has been read by then. Answers 0 for a refused count, a
// failed base Load or a failed Draw.
int CPrimitive2Reg3D::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  ReadSolidPrefix(*this, profile);
  int count = 0;
  double n[8];  // x, y, pivot height, radius, solid height, yaw, pitch, roll
  profile.GetIntegerFromBuffer(&count);
  ReadFiniteDoubles(profile, n, 8);
  // Fewer than three vertices leave no outline; more than the solid's limit
  // would wrap its 16-bit indices into a wrong mesh.
  if (count < kMinSegments || count > MostRecordSegments()) return 0;
  CUnits::ConvertCoord(n[0], n[1], 1);
  m_nNumOfSegments = count;
  m_dX = n[0];
  m_dY = n[1];
  ApplySolidPivotHeight(*this, n[2]);
  m_dRadiusX = m_dRadiusZ = n[3];
  m_dHeight = n[4];
  m_dYaw = n[5];
  m_dPitch = n[6];
  m_dRoll = n[7];
  if (!CPrimitive2::Load(record)) return 0;
  return Draw() ? 1 : 0;
}

int CPrimitive2Reg3D::DrawMesh(int vertexCount, double* vertices, const tSolidLists& lists, double lift,
                               bool turnOver) {
  return DrawMesh(vertexCount, vertices, lists.triangleCount, lists.triangles, lists.lineCount, lists.lines, lift,
                  turnOver);
}

int CPrimitive2Reg3D::DrawMesh(int vertexCount, double* vertices, int triangleCount, unsigned short* triangles,
                               int lineCount, unsigned short* lines, double lift, bool turnOver) {
  auto fresh = MakeSolidBridge(*this);
  fresh->Create(vertexCount, vertices, triangleCount, triangles, lineCount, lines);
  // The lift raises the pivot from the base to the mesh's origin: an ellipsoid 20 high with its
  // base at 100 passes 10 and gets its pivot at 110.
  fresh->SetPivot(m_dX, GetHeight(kHeightOwn, 0) + lift, m_dY);
  // The turn needs an engine instance, so it is skipped when Create left none.
  if (turnOver && fresh->GetInstance()) Lx().PrimitiveRotateAngle(fresh->GetInstance(), kTurnOver, 0, 0);
  // The previous bridge is replaced only now, when the new one is placed and turned.
  m_pVectors = std::move(fresh);
  return CPrimitive2::Draw();
}
