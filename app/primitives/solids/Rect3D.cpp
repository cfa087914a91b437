/*
 * Makes, sizes, saves, loads and draws solids that stand on a rectangle. The shared class keeps
 * the fields and the record; the box and the pyramid each compute base points, let their own
 * MakeExpand add the upper vertices and the index lists, and pass the result to the shared
 * DrawMesh, which puts it in a new bridge. The creation entries run one template that initialises,
 * sizes, places and stores a solid in that order. GetStringToSave and Load are a pair: the order
 * of the numbers in one must match the other.
 */
#include "app/primitives/solids/Rect3D.h"

#include <memory>
#include <utility>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/shared/Paths.h"
#include "app/base/shared/Versions.h"
#include "app/base/units/Units.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/solids/SolidCommon.h"

namespace {

constexpr int kKindBox = 0;
constexpr int kKindPyramid = 1;
// Before this version a corner angle turned the rectangle by itself.
constexpr const char* kCornerAngleVersion = "4.06.003";

// The creation entries' steps: 0 with the solid made, sized, placed and
// stored; 0x80000000 (nothing made) when it cannot be initialised.
template <typename Solid>
long CreateRectSolid(double x, double z, double height, double width, double length, double solidHeight, double yaw,
                     long lineColor, double fillOpacity, long fillColor, int heightType, long group, CString name,
                     Solid** out) {
  // Cleared first, so a caller sees null when Init fails.
  if (out) *out = nullptr;
  auto solid = std::make_unique<Solid>(0);
  // An empty name falls back to the indexed one the constructor gave, such as a numbered "New
  // Box".
  if (name.IsEmpty()) name = solid->m_strName;
  solid->SetRedraw(0);
  // A nonzero answer from Init is a failure; the unique_ptr then destroys the solid on the way
  // out.
  if (!solid->Init(fillOpacity, static_cast<COLORREF>(lineColor), static_cast<COLORREF>(fillColor), heightType, name,
                   static_cast<unsigned long>(group), CString(), kSolidInitRadius, -1))
    return static_cast<long>(0x80000000u);
  solid->m_dCornerAngle = 0;
  // 7 is 1 + 2 + 4: width, length and height all apply. It is a variable because SetDimensions
  // takes the flags by reference.
  unsigned long flags = 7;
  solid->SetDimensions(width, length, solidHeight, flags);
  solid->SetPosition(x, z, height, yaw, 0, 0);
  if (auto* store = dynamic_cast<CArmy2*>(ObjectStore())) store->AddToArmy(solid.get(), nullptr);
  // Up to here the unique_ptr owned the solid; release keeps it alive past the return, for the
  // store and the caller.
  Solid* made = solid.release();
  made->SetRedraw(1);
  if (out) *out = made;
  return 0;
}

// Reads a tagged pair; the reader's error text when the tag is there but
// its numbers are not two finite ones. found says whether the tag was there.
void ReadTaggedPair(const CString& record, const char* tag, double* pair, bool& found) {
  // A reader of its own searches the whole record, so the caller's reading position does not move.
  // Without the tag the pair keeps the values it came with.
  COVProfile tagged;
  tagged.SetBuffer(record);
  found = tagged.SetLabelInBuffer(CString(tag));
  if (found) ReadFiniteDoubles(tagged, pair, 2);
}

}  // namespace

CPrimitive2Rect3D::CPrimitive2Rect3D(int treeKind) : CPrimitive2Rect(treeKind) { SetSolidDefaults(*this); }

CMoveable2* CPrimitive2Rect3D::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CPrimitive2Rect3D(kind)); }

// The height is stored before drawing is switched on again, so the mesh drawn at the end has the
// new base and the new height together. Without bit 4 the height stays as it was.
void CPrimitive2Rect3D::SetDimensions(double width, double length, double height, unsigned long& flags) {
  SetRedraw(0);
  CPrimitive2Rect::SetDimensions(width, length, height, flags);
  if (flags & 4) m_dHeight = height;
  m_nDimensionsDrawn = SetRedraw(1);
}

void CPrimitive2Rect3D::GetDimensions(double& width, double& length, double& height) {
  CPrimitive2Rect::GetDimensions(width, length, height);
  // Replaces whatever the rectangle answered for the height with the solid's own.
  height = m_dHeight;
}

void CPrimitive2Rect3D::GetMinMaxBox(_LomixVec& min, _LomixVec& max) {
  CPrimitive2Rect::GetMinMaxBox(min, max);
  // With min.y at 50 and a solid height of 20 the top is 70.
  max.y = min.y + m_dHeight;
}

CString CPrimitive2Rect3D::GetGeneralInfoString() {
  CString text;
  text.Format("%s\n%s", static_cast<const char*>(CPrimitive2Rect::GetGeneralInfoString()),
              static_cast<const char*>(SolidHeightRow(m_dHeight)));
  return text;
}

CString CPrimitive2Rect3D::GetStringToSave() {
  // The angle is cleared so that the written record holds no separate turn for Load to add to the
  // yaw.
  m_dCornerAngle = 0;
  CString part;
  // The first ten numbers are read by position, so their order is that of n in Load. The two
  // tagged pairs are found by name, and the length comes before the width in the second.
  part.Format("%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf (%s) %lf %lf (%s) %lf %lf ", m_dCornerX1, m_dCornerZ1,
              m_dCornerX2, m_dCornerZ2, m_dCornerAngle, GetHeight(kHeightOwn, 0), m_dHeight, m_dYaw, m_dPitch,
              m_dRoll, "XZ", m_dX, m_dY, "LnWd", m_dLength, m_dWidth);
  return CPrimitive2::GetStringToSave() + part + CAttachmentMoveable::GetStringToSave();
}

// Reads the common prefix, then ten numbers by position, then the optional tagged pairs, and fills
// the fields before the base Load and the Draw that use them. Answers 0 when either of those
// fails.
int CPrimitive2Rect3D::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  ReadSolidPrefix(*this, profile);
  // Corner 1, corner 2, corner angle, pivot height, solid height, yaw,
  // pitch, roll.
  double n[10];
  ReadFiniteDoubles(profile, n, 10);
  double pivot[2] = {0, 0}, sizes[2] = {0, 0};
  bool hasPivot = false, hasSizes = false;
  ReadTaggedPair(record, "XZ", pivot, hasPivot);
  ReadTaggedPair(record, "LnWd", sizes, hasSizes);
  CUnits::ConvertCoord(n[0], n[1], 1);
  CUnits::ConvertCoord(n[2], n[3], 1);
  m_dCornerX1 = n[0], m_dCornerZ1 = n[1], m_dCornerX2 = n[2], m_dCornerZ2 = n[3];
  m_dCornerAngle = n[4];
  ApplySolidPivotHeight(*this, n[5]);
  m_dHeight = n[6];
  m_dYaw = n[7], m_dPitch = n[8], m_dRoll = n[9];
  // In an older record an angle of 30 with a yaw of 10 gives a yaw of 40. The angle is cleared
  // next, so the turn is not counted twice.
  if (OvIsLoadingOlderVersionThen(kCornerAngleVersion) && m_dCornerAngle != 0) m_dYaw += m_dCornerAngle;
  m_dCornerAngle = 0;
  // A record without the tag leaves m_dX and m_dY as they were at this point.
  if (hasPivot) {
    CUnits::ConvertCoord(pivot[0], pivot[1], 1);
    m_dX = pivot[0], m_dY = pivot[1];
  }
  if (hasSizes) m_dLength = sizes[0], m_dWidth = sizes[1];
  // Without stored sizes the corners define the rectangle; with them the length and width do.
  m_bCornerForm = hasSizes ? 0 : 1;
  if (!CPrimitive2::Load(record)) return 0;
  return Draw() ? 1 : 0;
}

int CPrimitive2Rect3D::DrawMesh(int vertexCount, double* vertices, const tSolidLists& lists) {
  auto fresh = MakeSolidBridge(*this);
  fresh->Create(vertexCount, vertices, lists.triangleCount, lists.triangles, lists.lineCount, lists.lines);
  fresh->SetPivot(m_dX, GetHeight(kHeightOwn, 0), m_dY);
  // The new bridge is complete and has its pivot before it takes the old one's place; the old one,
  // now in fresh, is destroyed by the reset. The base Draw then runs with the new bridge.
  std::swap(m_pVectors, fresh);
  fresh.reset();
  return CPrimitive2::Draw();
}

CPrimitive2Box::CPrimitive2Box(int treeKind) : CPrimitive2Rect3D(treeKind) {
  m_nKind = kKindBox;
  m_strName = OvMakeIndexedName("New Box");
  m_strPropertyCaption = CString("Box Properties");
}

CMoveable2* CPrimitive2Box::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CPrimitive2Box(kind)); }

int CPrimitive2Box::Draw() {
  if (!m_bRedraw) return 1;
  // Room for 8 vertices of 3 doubles: CalcBasePoints gives the 4 base corners and MakeExpand the 4
  // raised ones.
  double v[24] = {};
  CalcBasePoints(v);
  tSolidLists lists;
  // A rectangle is convex: the prism is always made.
  MakeExpand(4, v, lists.triangleCount, lists.triangles, lists.lineCount, lists.lines, m_dHeight);
  return DrawMesh(8, v, lists);
}

long CPrimitive2Box::ComCreateBox(double x, double z, double height, double width, double length, double solidHeight,
                                  double yaw, long lineColor, double fillOpacity, long fillColor, int heightType,
                                  long group, CString name, CPrimitive2Box** out) {
  // The type of out selects the template's Solid, here CPrimitive2Box.
  return CreateRectSolid(x, z, height, width, length, solidHeight, yaw, lineColor, fillOpacity, fillColor, heightType,
                         group, name, out);
}

CPrimitive2Pyramid::CPrimitive2Pyramid(int treeKind) : CPrimitive2Rect3D(treeKind) {
  m_nKind = kKindPyramid;
  m_strName = OvMakeIndexedName("New Pyramid");
  m_strPropertyCaption = CString("Pyramid Properties");
}

CMoveable2* CPrimitive2Pyramid::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CPrimitive2Pyramid(kind)); }

int CPrimitive2Pyramid::Draw() {
  if (!m_bRedraw) return 1;
  m_pVectors.reset();
  // Room for 5 vertices of 3 doubles: the 4 base corners, then the apex. The coordinates are
  // relative to the pivot, which is why the apex has x and z of 0.
  double v[15] = {};
  CalcBasePoints(v);
  tSolidLists lists;
  MakeExpand(4, v, lists.triangleCount, lists.triangles, lists.lineCount, lists.lines, m_dHeight);
  return DrawMesh(5, v, lists);
}

long CPrimitive2Pyramid::ComCreatePyramid(double x, double z, double height, double width, double length,
                                          double solidHeight, double yaw, long lineColor, double fillOpacity,
                                          long fillColor, int heightType, long group, CString name,
                                          CPrimitive2Pyramid** out) {
  // Here out makes the template build a CPrimitive2Pyramid; the steps are the same as for the box.
  return CreateRectSolid(x, z, height, width, length, solidHeight, yaw, lineColor, fillOpacity, fillColor, heightType,
                         group, name, out);
}
