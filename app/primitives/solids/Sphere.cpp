/*
 * Builds, resizes, saves and loads a sphere on top of the ellipsoid. Every size change here passes
 * through SetDiameter, which ties both radii to the height but draws nothing, so callers draw
 * afterwards. Load and GetStringToSave share one field order and must be changed together.
 */
#include "app/primitives/solids/Sphere.h"

#include <memory>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/shared/Paths.h"
#include "app/base/units/Units.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/solids/SolidCommon.h"

namespace {
constexpr int kKindSphere = 3;
// The vertex count Init gives before the density sets the real one.
constexpr int kInitSegments = 10;
}  // namespace

CPrimitive2Sphere::CPrimitive2Sphere(int treeKind) : CPrimitive2Ellipsoid(treeKind) {
  m_nKind = kKindSphere;
  m_strName = OvMakeIndexedName("New Sphere");
  m_strPropertyCaption = CString("Sphere Properties");
  // Assigns the whole flag word, so flags set by the base constructors do not survive.
  m_dwFlags = 0x1800;
}

CMoveable2* CPrimitive2Sphere::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CPrimitive2Sphere(kind)); }

// A diameter of 6 gives both radii 3 and the height 6.
void CPrimitive2Sphere::SetDiameter(double diameter) {
  m_dRadiusX = m_dRadiusZ = diameter * 0.5;
  m_dHeight = diameter;
}

void CPrimitive2Sphere::SetRadiusX(double radius) {
  SetDiameter(2 * radius);
  Draw();
}

void CPrimitive2Sphere::SetDimensions(double width, double depth, double height, unsigned long& flags) {
  double v = 0;
  // The height wins over the other flags: 7 takes it alone. Flags 3 with width 4 and depth 6 give
  // diameter 5, so radii 2.5. The test for exactly 3 must precede the single-bit tests, or the
  // width would be taken.
  if (flags & 4)
    v = height;
  else if (flags == 3)
    v = (width + depth) * 0.5;
  else if (flags & 1)
    v = width;
  else if (flags & 2)
    v = depth;
  else if (flags == 0)
    return;
  SetDiameter(v);
  Draw();
}

int CPrimitive2Sphere::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  ReadSolidPrefix(*this, profile);
  int style = 0, unused = 0, count = 0;
  double n[7];  // x, pivot height, y, radius, yaw, pitch, roll
  profile.GetIntegerFromBuffer(&style);
  profile.GetIntegerFromBuffer(&unused);
  profile.GetIntegerFromBuffer(&count);
  ReadFiniteDoubles(profile, n, 7);
  // Only the low 16 bits count: 65544 becomes 8 and loads, 65540 becomes 4 and is refused. The
  // check precedes the sphere's own fields, so a refused count leaves them untouched.
  count = static_cast<int>(static_cast<unsigned>(count) & 0xFFFFu);
  // Fewer than four meridians (none at all below 2) make no solid.
  if (count < kMinRecordSegments) return 0;
  m_nStyle = static_cast<SphereStyle>(style);
  m_nNumOfSegments = count;
  // The pivot height sits between x and y in the record, hence indices 0 and 2 for the coordinate
  // pair.
  CUnits::ConvertCoord(n[0], n[2], 1);
  ApplySolidPivotHeight(*this, n[1]);
  m_dX = n[0];
  m_dY = n[2];
  SetDiameter(2 * n[3]);
  m_dYaw = n[4];
  m_dPitch = n[5];
  m_dRoll = n[6];
  // Goes straight to CPrimitive2, because the regular solids' record has another order, with x and
  // y together before the pivot height.
  if (!CPrimitive2::Load(record)) return 0;
  return Draw() ? 1 : 0;
}

CString CPrimitive2Sphere::GetStringToSave() {
  CString part;
  // Seven numbers follow the three integers: an eighth "%lf" would print
  // whatever lies past the arguments.
  part.Format("%d %d %d %lf %lf %lf %lf %lf %lf %lf", static_cast<int>(m_nStyle), 0, m_nNumOfSegments, m_dX,
              GetHeight(kHeightOwn, 0), m_dY, m_dRadiusX, m_dYaw, m_dPitch, m_dRoll);
  // The common prefix must come first, since Load reads it before the style.
  return CPrimitive2::GetStringToSave() + part + CAttachmentMoveable::GetStringToSave();
}

long CPrimitive2Sphere::ComCreateSphere(double x, double y, double height, double radius, SphereStyle style,
                                        int density, long lineColor, double fillOpacity, long fillColor,
                                        int heightType, long group, CString name, CPrimitive2Sphere** out) {
  if (out) *out = nullptr;
  auto sphere = std::make_unique<CPrimitive2Sphere>(0);
  if (name.IsEmpty()) name = sphere->m_strName;
  sphere->SetRedraw(0);
  if (!sphere->Init(fillOpacity, static_cast<COLORREF>(lineColor), static_cast<COLORREF>(fillColor), heightType,
                    name, kInitSegments, static_cast<unsigned long>(group), CString(), kSolidInitRadius, -1))
    return static_cast<long>(0x80000000u);
  sphere->m_nStyle = style;
  sphere->Draw();
  // Holds the density to 1..10 before the vertex count is derived from it: 0 becomes 1 and 25
  // becomes 10.
  if (density <= 0) density = 1;
  if (density > kMaxCreateDensity) density = kMaxCreateDensity;
  sphere->m_nSegmentDensity = density;
  sphere->m_nNumOfSegments = SegmentsOfDensity(density);
  sphere->Draw();
  sphere->SetDiameter(2 * radius);
  sphere->Draw();
  sphere->SetPosition(x, y, height, 0, 0, 0);
  // The sphere is sized and placed before it is stored. The unique_ptr keeps ownership until
  // release, so a failed Init or an exception up to here frees it. Without a CArmy2 store it is
  // still handed out through out.
  if (auto* store = dynamic_cast<CArmy2*>(ObjectStore())) store->AddToArmy(sphere.get(), nullptr);
  CPrimitive2Sphere* made = sphere.release();
  made->SetRedraw(1);
  if (out) *out = made;
  return 0;
}
