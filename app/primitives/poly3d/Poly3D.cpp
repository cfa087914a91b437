/*
 * Turns a polygon footprint into an extruded solid, and reads, writes and describes that solid.
 * Corners arrive through Load, SetVertices or AddVertex and are kept in one list whose first half
 * is the base ring and whose second half is room for the top ring. Draw either sends a flat
 * outline to the engine while the shape is being placed or builds the prism mesh, both as offsets
 * around the pivot. The pivot height lives in one of two members chosen by the height type, so the
 * type has to be settled before that height is set. Building the solid levels the stored corners
 * to the pivot height, and saving writes them at that height too.
 */
#include "app/primitives/poly3d/Poly3D.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "app/base/bridge/LomixPrimitive.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/shared/Paths.h"
#include "app/base/shared/Versions.h"
#include "app/base/units/Units.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/base/SignedDist.h"

namespace {

constexpr unsigned long kFlagsPoly3D = 0x40000;
constexpr unsigned kValidHeightTypes = 9;
constexpr double kDefaultRadius = 500.0;
constexpr const char* kHeightTypesVersion = "4.06.000";
// The most corners a prism's 16-bit index lists can number.
constexpr int kMostPrismCorners = 5462;
// The degree factors of the angle conversion.
constexpr double kRadiansPerDegree = 0.01745329;
constexpr double kDegreesPerRadian = 57.29578778556;
constexpr int kFailed = static_cast<int>(0x80000000u);

// Leaves the parse from any depth; ReadPart catches the exception and turns it into false, so it
// does not reach Load.
void Fail() { throw CProfileError("Error reading parameters"); }

double ReadDouble(CProfile& profile) {
  double value = 0;
  profile.GetDoubleFromBuffer(&value);
  if (!std::isfinite(value)) Fail();
  return value;
}

// Holds the parsed values apart from the shape, so a record that breaks off halfway leaves the
// shape's corners and angles untouched.
struct tPoly3DPart {
  std::vector<double> corners;  // x, height, z each
  double extrusion = 0, yaw = 0, pitch = 0, roll = 0;
};

// The positional items after the common part; the corners into a growing
// list, at least two of them.
bool ReadPart(CProfile& profile, tPoly3DPart& part) {
  try {
    int n = 0;
    profile.GetIntegerFromBuffer(&n);
    if (n < 0) Fail();
    // The list grows corner by corner instead of being sized from n, so a huge count in a short
    // record does not cause a huge allocation first.
    for (int i = 0; i < n; ++i) {
      double x = ReadDouble(profile);
      const double y = ReadDouble(profile);
      double z = ReadDouble(profile);
      CUnits::ConvertCoord(x, z, 1);
      // Checked again because the conversion can turn finite input into a value that is not
      // finite.
      if (!std::isfinite(x) || !std::isfinite(z)) Fail();
      part.corners.insert(part.corners.end(), {x, y, z});
    }
    // The pivot height is the second corner's.
    if (n < 2) Fail();
    part.extrusion = ReadDouble(profile);
    part.yaw = ReadDouble(profile);
    part.pitch = ReadDouble(profile);
    part.roll = ReadDouble(profile);
    return true;
  } catch (const CProfileError&) {
    return false;
  }
}

// p := p cos a - q sin a, q := q cos a + p sin a on every row.
void RotateColumns(double m[3][3], int p, int q, double a) {
  const double c = std::cos(a), s = std::sin(a);
  for (int r = 0; r < 3; ++r) {
    // Both old values are taken before either is written, since each new value needs both of them.
    const double mp = m[r][p], mq = m[r][q];
    m[r][p] = mp * c - mq * s;
    m[r][q] = mq * c + mp * s;
  }
}

}  // namespace

CPrimitive2Poly3D::CPrimitive2Poly3D(int treeKind) : CPrimitive2Poly(1, treeKind) {
  m_nKind = kKindPoly3D;
  m_strPropertyCaption = "3D Polygon Properties";
  m_strName = OvMakeIndexedName("New 3D Polygon");
  m_nHeightType = kHeightAboveTerrain;
  m_nValidHeightTypes = kValidHeightTypes;
  m_b3D = 1;
  m_dwFlags = kFlagsPoly3D;
}

CMoveable2* CPrimitive2Poly3D::CreateCopy(int treeKind) {
  return CMoveable2::CreateCopy(new CPrimitive2Poly3D(treeKind));
}

// Writes the same member PivotHeight reads, chosen by the current height type. Changing the type
// afterwards makes PivotHeight read the other member.
void CPrimitive2Poly3D::SetPivotHeight(double h) {
  if (m_nHeightType == kHeightAbsolute)
    m_dAbsHeight = h;
  else
    m_dHeight = h;
}

// Only the horizontal extent of the polygon's box is kept; its heights are replaced by the prism's
// bottom and top.
void CPrimitive2Poly3D::GetMinMaxBox(_LomixVec& min, _LomixVec& max) {
  CPrimitive2Poly::GetMinMaxBox(min, max);
  min.y = PivotHeight();
  max.y = PivotHeight() + m_dExtrusionHeight;
}

// A call with n at or below 0 or a null array changes nothing and does not take the array over.
// Otherwise corner heights of 10, 20 and 30 give a pivot height of 20, while the corners keep
// their own heights until a solid is drawn.
void CPrimitive2Poly3D::SetVertices(int n, double* vertices) {
  if (n <= 0 || vertices == nullptr) return;
  const std::unique_ptr<double[]> owned(vertices);
  m_nNumOfVertices = n;
  m_Vertices.assign(6 * static_cast<std::size_t>(n), 0.0);
  double sum = 0;
  for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(n); ++i) m_Vertices[i] = vertices[i];
  for (int i = 0; i < n; ++i) sum += vertices[3 * static_cast<std::size_t>(i) + 1];
  SetPivotHeight(sum / n);
}

void CPrimitive2Poly3D::AddVertex(double x, double y, double z, int flags) {
  if (m_nNumOfVertices <= 0 || m_Vertices.empty()) {
    // A first corner has no predecessor to be relative to, so relative flags are refused here.
    if (flags & (kVertexAddHeight | kVertexOffsets)) return;
    m_Vertices = {x, y, z, 0, 0, 0};
    m_nNumOfVertices = 1;
  } else {
    const int n = m_nNumOfVertices + 1;
    const double* last = &m_Vertices[3 * static_cast<std::size_t>(n - 2)];
    double nx = x, ny = y, nz = z;
    if (flags & kVertexAddHeight) ny += last[1];
    if (flags & kVertexOffsets) {
      // The move starts at the last corner and goes x and z metres from it. The height passes
      // through a copy, so whatever the move does to it does not reach ny.
      nx = last[0], nz = last[2];
      double h = ny, yaw = 0;
      OvLomixGeoMove(&nx, &h, &nz, 0, &yaw, 0, x, 0, z, 0);
    }
    // The top ring is cut off first so that the new corner lands directly behind the base ring.
    // Adding a third corner takes the list from 12 doubles to 6, then 9, then 18; the zeros at the
    // end are filled when the solid is drawn.
    m_Vertices.resize(3 * static_cast<std::size_t>(n - 1));
    m_Vertices.insert(m_Vertices.end(), {nx, ny, nz});
    m_Vertices.resize(6 * static_cast<std::size_t>(n), 0.0);
    m_nNumOfVertices = n;
  }
  if (!(flags & kVertexNoDraw)) Draw();
}

int CPrimitive2Poly3D::Draw() {
  const int n = m_nNumOfVertices;
  if (!m_bRedraw || n <= 0 || m_Vertices.empty()) return 1;
  // The base class works with three doubles per corner, so the room for the top ring is restored
  // before the solid writes into it.
  m_Vertices.resize(6 * static_cast<std::size_t>(n), 0.0);
  if (GetCreateState() == kCreationCreating && !m_bSolidWhilePlacing) {
    DrawOutline();
    return 1;
  }
  return DrawSolid();
}

void CPrimitive2Poly3D::DrawOutline() {
  const int n = m_nNumOfVertices;
  // Done before the corner count is tested, so a single corner already places the pivot.
  CalcBasePoints(m_Vertices.data());
  if (n < 2) return;
  const int relative = m_nHeightType == kHeightAbsolute ? 0 : 1;
  auto fresh = std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), 0, relative, 1);
  // After the swap, fresh holds the previous engine object. It is released only after the new one
  // has been drawn.
  std::swap(m_pVectors, fresh);
  std::vector<double> outline;
  for (int j = 0; j < n; ++j) {
    const double* corner = &m_Vertices[3 * static_cast<std::size_t>(j)];
    double ox = 0, oh = 0, oz = 0;
    // Only the horizontal offsets are used; the outline lies flat at the pivot, whatever heights
    // the corners have.
    AbsoluteToRelative(corner[0], 0, corner[2], ox, oh, oz);
    outline.insert(outline.end(), {ox, 0, oz});
  }
  m_pVectors->AddVector(n, outline.data(), n >= 3 ? 1 : 0, 0);
  m_pVectors->SetPivot(m_dX, PivotHeight(), m_dY);
  CPrimitive2::Draw();
  fresh.reset();
}

int CPrimitive2Poly3D::DrawSolid() {
  const int n = m_nNumOfVertices;
  const int relative = m_nHeightType == kHeightAbsolute ? 0 : 1;
  // The previous object is set aside, not destroyed, so it can be put back if no prism can be
  // made.
  std::unique_ptr<CLomixPrimitiveVectors> old = std::move(m_pVectors);
  m_pVectors = std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), 0, relative, 1);
  // Must come before the crossing test, which on a geographic terrain measures the corners as
  // offsets from the pivot.
  CalcBasePoints(m_Vertices.data());
  int degenerate = 0;
  const int crosses = n >= 3 ? CheckIntersection(degenerate) : 0;
  int triangleCount = 0, lineCount = 0;
  unsigned short* triangles = nullptr;
  unsigned short* lines = nullptr;
  // The corner limit is tested first, so MakeExpand is not called for an outline its 16-bit
  // indexes could not number.
  const int made = n <= kMostPrismCorners && MakeExpand(n, m_Vertices.data(), triangleCount, triangles, lineCount,
                                                         lines, m_dExtrusionHeight);
  // Takes over both index arrays at once, so they are freed on the failing path as well.
  const std::unique_ptr<unsigned short[]> ownTriangles(triangles), ownLines(lines);
  int result = 0;
  if (!made || crosses) {
    m_pVectors = std::move(old);
  } else {
    const double pivot = PivotHeight();
    std::vector<double> mesh(6 * static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
      double* corner = &m_Vertices[3 * static_cast<std::size_t>(j)];
      double* top = &m_Vertices[3 * static_cast<std::size_t>(n + j)];
      // Each distance varies one coordinate and holds the other at the pivot, which gives separate
      // signed offsets along x and z.
      const double dx = SignedDist(corner[0], m_dY, m_dX, m_dY);
      const double dz = SignedDist(m_dX, corner[2], m_dX, m_dY);
      double* low = &mesh[3 * static_cast<std::size_t>(j)];
      double* high = &mesh[3 * static_cast<std::size_t>(n + j)];
      low[0] = dx, low[1] = 0, low[2] = dz;
      // The difference has to be read before the two heights are levelled below. With a corner at
      // 12, its top at 17, an extrusion of 5 and a pivot at 10, the mesh gets 5, and the stored
      // heights then become 10 and 15.
      high[0] = dx, high[1] = top[1] - corner[1], high[2] = dz;
      corner[1] = pivot;
      top[1] = pivot + m_dExtrusionHeight;
    }
    result = m_pVectors->Create(2 * n, mesh.data(), triangleCount, triangles, lineCount, lines) ? 1 : 0;
    m_pVectors->SetPivot(m_dX, pivot, m_dY);
    old.reset();
  }
  // Null when the very first prism failed and there was no earlier object to put back.
  if (m_pVectors) CPrimitive2::Draw();
  return result;
}

// Only the base ring is written, each corner at the pivot height, so the second corner's height
// gives the pivot back on loading. The order of the items must match ReadPart.
CString CPrimitive2Poly3D::GetStringToSave() {
  const int n = m_nNumOfVertices > 0 && m_Vertices.size() >= 3 * static_cast<std::size_t>(m_nNumOfVertices)
                    ? m_nNumOfVertices
                    : 0;
  const double pivot = PivotHeight();
  CString corners, corner, part;
  for (int j = 0; j < n; ++j) {
    const double* v = &m_Vertices[3 * static_cast<std::size_t>(j)];
    corner.Format("%lf %lf %lf ", v[0], pivot, v[2]);
    corners += corner;
  }
  part.Format("%d %s %lf %lf %lf %lf", n, static_cast<const char*>(corners), m_dExtrusionHeight, m_dYaw, m_dPitch,
              m_dRoll);
  return CPrimitive2::GetStringToSave() + part + CAttachmentMoveable::GetStringToSave();
}

int CPrimitive2Poly3D::Load(const CString& record) {
  // A shape is loaded once, while it has no corners.
  if (m_nNumOfVertices > 0 || !m_Vertices.empty()) return 0;
  COVProfile profile;
  profile.SetBuffer(record);
  // Also moves the read position past the common items, so ReadPart has to follow it on the same
  // profile.
  if (!LoadCommonParams(&profile)) return 0;
  tPoly3DPart part;
  if (!ReadPart(profile, part)) return 0;
  const int n = static_cast<int>(part.corners.size() / 3);
  m_nNumOfVertices = n;
  m_Vertices = part.corners;
  m_Vertices.resize(6 * static_cast<std::size_t>(n), 0.0);
  m_dExtrusionHeight = part.extrusion;
  m_dYaw = part.yaw, m_dPitch = part.pitch, m_dRoll = part.roll;
  // Has to precede SetPivotHeight, which picks its member by the height type.
  if (OvIsLoadingOlderVersionThen(kHeightTypesVersion)) m_nHeightType = kHeightAboveTerrain;
  // Index 4 is the height of the second corner (3 * 1 + 1); ReadPart guarantees that there is one.
  SetPivotHeight(m_Vertices[4]);
  if (!CPrimitive2::Load(record)) return 0;
  // The drawing result decides the load: an outline that crosses itself makes DrawSolid, and with
  // it Load, answer 0.
  return Draw() ? 1 : 0;
}

void CPrimitive2Poly3D::PropFieldUpdateData(CFieldValueMap* map) {
  CPrimitive2Poly::PropFieldUpdateData(map);
  if (map == nullptr) return;
  if (map->IsQuery())
    map->SetAt(kFieldExtrusionHeight, CFieldVariant::Double(m_dExtrusionHeight));
  else
    map->UpdateValue(kFieldExtrusionHeight, m_dExtrusionHeight);
}

// Builds on the CMoveable2 text instead of the polygon's own, and adds the prism's rows. An empty
// area text leaves its row out.
CString CPrimitive2Poly3D::GetGeneralInfoString() {
  const CString unit = CUnits::GetAltitudeString();
  CString perimeter, height, rows[3], text;
  perimeter.Format("%.2lf %s", CUnits::OVHAltitudeToUserAltitude(GetLength(), true), static_cast<const char*>(unit));
  height.Format("%.2lf %s", CUnits::OVHAltitudeToUserAltitude(m_dExtrusionHeight, true),
                static_cast<const char*>(unit));
  rows[0].Format("<p var=\"%s\">%s</p>", "Base Perimeter", static_cast<const char*>(perimeter));
  const CString area = GetAreaString();
  if (!area.IsEmpty()) rows[1].Format("<p var=\"%s\">%s</p>", "Base Area", static_cast<const char*>(area));
  rows[2].Format("<p var=\"%s\">%s</p>", "Height", static_cast<const char*>(height));
  text.Format("%s%s%s%s", static_cast<const char*>(CMoveable2::GetGeneralInfoString()),
              static_cast<const char*>(rows[0]), static_cast<const char*>(rows[1]), static_cast<const char*>(rows[2]));
  return text;
}

int CPrimitive2Poly3D::ComCreatePoly3D(const VARIANT& corners, double height, COLORREF lineColor, double fillOpacity,
                                       COLORREF fillColor, int heightType, unsigned long group, CString name,
                                       CPrimitive2Poly3D** out) {
  if (out) *out = nullptr;
  auto shape = std::make_unique<CPrimitive2Poly3D>(0);
  if (name.IsEmpty()) name = shape->m_strName;
  // Redrawing stays off until the shape is set up and registered; switching it on below decides
  // success.
  shape->SetRedraw(0);
  if (!shape->Init(fillOpacity, lineColor, fillColor, heightType, name, group, CString(), kDefaultRadius, -1))
    return kFailed;
  shape->m_dExtrusionHeight = height;
  shape->CreatePolylineHelper(corners);
  auto* store = dynamic_cast<CArmy2*>(ObjectStore());
  if (store) store->AddToArmy(shape.get(), nullptr);
  // From here the store, if there is one, holds the shape, so a failure removes it through the
  // store and deletes it directly only without one.
  CPrimitive2Poly3D* made = shape.release();
  if (made->SetRedraw(1)) {
    if (out) *out = made;
    return 0;
  }
  if (store)
    store->RemoveObject(made->m_nObjectID, 1, nullptr);
  else
    delete made;
  return kFailed;
}

// All three angles are read before any is overwritten. Roll is applied first, then yaw, then
// pitch, and the order matters when they are combined. A roll of 40 alone comes back as about 40,
// but a yaw of 30 alone comes back as about -30 and a pitch of 20 alone as about -20.
void CPrimitive2Poly3D::RotateAngle(double& yaw, double& pitch, double& roll) {
  const double Y = -yaw * kRadiansPerDegree;
  const double P = -(pitch * kRadiansPerDegree);
  const double R = roll * kRadiansPerDegree;
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  RotateColumns(m, 0, 1, R);
  RotateColumns(m, 1, 2, Y);
  RotateColumns(m, 2, 0, P);
  pitch = std::atan2(m[2][0], m[2][2]) * kDegreesPerRadian;
  yaw = -std::atan2(m[2][1], m[2][2]) * kDegreesPerRadian;
  roll = std::atan2(m[0][1], m[0][0]) * kDegreesPerRadian;
}

// The kind registered here must equal the one the constructor stores in m_nKind.
void RegisterPoly3DShapes() {
  RegisterShapeCreator(2000, CPrimitive2Poly3D::kKindPoly3D,
                       [](int treeKind) -> CMoveable2* { return new CPrimitive2Poly3D(treeKind); });
}
