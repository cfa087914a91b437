/*
 * Draws, loads, saves and edits a piece of an elliptical outline between two angles. Drawing turns
 * the angles and radii into vertices in ArcOutline and passes them to the base's DrawOutline.
 * Loading picks the tagged or the older record form, fills the fields and ends in FinishLoad,
 * which settles the yaw and draws. The stored angles are internal ones in degrees, so bearings
 * pass through ConvertYawForArc on the way in and out.
 */
#include "app/primitives/reg/Arc.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/shared/Paths.h"
#include "app/base/units/Units.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/fields/MapField.h"

namespace {
constexpr double kTurn = 6.283185307179586;
constexpr double kRadiansPerDegree = 0.01745329;
constexpr double kDegreesPerRadian = 57.29578778556;
}  // namespace

CPrimitive2Arc::CPrimitive2Arc(int treeKind) : CPrimitive2Reg(treeKind) {
  m_nKind = 8;
  m_dwFlags = 0x28;
  m_bRedrawOnPosition = 1;
  m_strName = OvMakeIndexedName("New Arc");
  m_strPropertyCaption = CString("Arc Properties");
}

// Computes 450 minus the angle, folded into one turn. Bearing 0 gives 450 and so 90, bearing 90
// gives 360 and so 0, and bearing 180 gives 270. Applying it twice returns the first angle, which
// is why setters and getters share it. On false the angle is untouched.
bool CPrimitive2Arc::ConvertYawForArc(double& angle) {
  if (!std::isfinite(angle)) return false;
  // Bringing the value into one turn first keeps any finite angle within
  // the range the angle normaliser accepts.
  double a = 360 - (std::fmod(angle, 360.0) - 90);
  CUnits::CutAngle(a);
  // Folds a remaining 360 to 0, and the next line lifts a negative rest, to keep the result in the
  // half-open range.
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360;
  angle = a;
  return true;
}

CString CallbackConvertYawForArc(double* angle, int /*unused*/) {
  if (angle) CPrimitive2Arc::ConvertYawForArc(*angle);
  return CString();
}

void CPrimitive2Arc::SetStartAngle(double bearing) {
  if (!ConvertYawForArc(bearing)) return;
  m_dStartAngle = bearing;
  Draw();
}

void CPrimitive2Arc::SetEndAngle(double bearing) {
  if (!ConvertYawForArc(bearing)) return;
  m_dEndAngle = bearing;
  Draw();
}

// The default start of 180 reads back as bearing 270 and the default end of 0 as bearing 90, so a
// new arc is the northern half.
double CPrimitive2Arc::GetStartAngle() const {
  double a = m_dStartAngle;
  ConvertYawForArc(a);
  return a;
}

double CPrimitive2Arc::GetEndAngle() const {
  double a = m_dEndAngle;
  ConvertYawForArc(a);
  return a;
}

int CPrimitive2Arc::ArcOutline(std::vector<double>& points) const {
  double a0 = std::fmod(m_dEndAngle * kRadiansPerDegree, kTurn);
  double a1 = std::fmod(m_dStartAngle * kRadiansPerDegree, kTurn);
  if (a0 < 0) a0 += kTurn;
  if (a1 < 0) a1 += kTurn;
  // The sweep runs counter-clockwise from end to start, so a start that is not beyond the end
  // belongs to the next turn. End 350 and start 10 become 350 and 370, a sweep of 20 degrees.
  // Equal angles give a whole turn, not an empty arc.
  if (a0 >= a1) a1 += kTurn;
  const double sweep = a1 - a0;
  const int n = m_nNumOfSegments;
  // The tolerance absorbs the rounded degree factor: 360 degrees comes out slightly below kTurn
  // and must still count as a whole turn.
  const bool full = sweep > kTurn - 0.001;
  // An open arc needs one vertex more than it has steps, to reach the start angle. On a whole turn
  // that extra vertex would repeat the first one.
  const int count = full ? n : n + 1;
  const double step = sweep / n;
  points.assign(3 * size_t(count), 0.0);
  for (int i = 0; i < count; ++i) {
    points[3 * i] = m_dRadiusX * std::cos(a0 + i * step);
    points[3 * i + 2] = m_dRadiusZ * std::sin(a0 + i * step);
  }
  return full || m_FillOpacity != 0;
}

int CPrimitive2Arc::Draw() {
  // A suppressed drawing reports success, so FinishLoad does not fail a record merely because
  // redraw is off.
  if (!m_bRedraw) return 1;
  std::vector<double> points;
  const int closed = ArcOutline(points);
  return DrawOutline(points.data(), int(points.size() / 3), closed);
}

// Both record forms end here. The caller must have set m_dShapeYaw already, because it becomes the
// yaw when the record has no "Ang" tag.
int CPrimitive2Arc::FinishLoad(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  double yaw = 0;
  if (profile.SetLabelInBuffer(CString("Ang"))) {
    profile.GetDoubleFromBuffer(&yaw);
    m_dYaw = yaw;
  } else {
    m_dYaw = m_dShapeYaw;
  }
  if (!CPrimitive2::Load(record)) return 0;
  return Draw() ? 1 : 0;
}

int CPrimitive2Arc::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  if (!profile.SetLabelInBuffer(CString("Arc"))) return LoadOlder(record);
  double end = 0, start = 0;
  if (!ReadTagged(profile, record)) return 0;
  // The end angle comes before the start angle, in the order GetStringToSave writes them.
  profile.GetDoubleFromBuffer(&end);
  profile.GetDoubleFromBuffer(&start);
  // Angles the drawing cannot place (infinite or not a number) are refused.
  if (!std::isfinite(end) || !std::isfinite(start)) return 0;
  // Held within one turn, as the setters hold them: whole turns change
  // neither the outline nor the angle properties.
  m_dEndAngle = std::fmod(end, 360.0);
  m_dStartAngle = std::fmod(start, 360.0);
  return FinishLoad(record);
}

bool CPrimitive2Arc::ReadTagged(COVProfile& profile, const CString& record) {
  int count = 0;
  double x = 0, y = 0, height = 0, rx = 0, rz = 0, shapeYaw = 0;
  // The count is kept whole; none or fewer has no step to divide the sweep
  // into.
  if (!ReadSegments(profile, count)) return false;
  for (double* value : {&x, &y, &height, &rx, &rz, &shapeYaw}) profile.GetDoubleFromBuffer(value);
  // A second reader takes the prefix from the beginning of the record, so the caller's reader
  // keeps its place after the shape yaw.
  COVProfile prefix;
  prefix.SetBuffer(record);
  ReadPrefix(prefix);
  CUnits::ConvertCoord(x, y, 1);
  m_nNumOfSegments = count;
  m_dX = x;
  m_dY = y;
  m_dRadiusX = rx;
  m_dRadiusZ = rz;
  m_dShapeYaw = shapeYaw;
  if (!ApplyRecordHeight(record, height)) throw CProfileError("Error reading parameters");
  return true;
}

int CPrimitive2Arc::LoadOlder(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  ReadPrefix(profile);
  double height = 0, bx = 0, by = 0, cx = 0, cy = 0, shapeYaw = 0;
  if (!ReadOlderCentre(profile, height)) return 0;
  for (double* value : {&bx, &by, &cx, &cy, &shapeYaw}) profile.GetDoubleFromBuffer(value);
  CUnits::ConvertCoord(bx, by, 1);
  CUnits::ConvertCoord(cx, cy, 1);
  // ReadOlderCentre has already set the centre these directions are measured from. A point
  // straight along positive y from it gives about 90 degrees. Results may be negative, down to
  // about -180; ArcOutline adds the missing turn.
  const double end = std::atan2(by - m_dY, bx - m_dX) * kDegreesPerRadian;
  const double start = std::atan2(cy - m_dY, cx - m_dX) * kDegreesPerRadian;
  if (!std::isfinite(end) || !std::isfinite(start)) return 0;
  m_dEndAngle = end;
  m_dStartAngle = start;
  m_dShapeYaw = shapeYaw;
  if (!ApplyRecordHeight(record, height)) throw CProfileError("Error reading parameters");
  return FinishLoad(record);
}

CString CPrimitive2Arc::GetStringToSave() {
  // Saving changes the object: the shape yaw takes over the current yaw, so the record holds the
  // same value in both places.
  m_dShapeYaw = m_dYaw;
  CString part;
  part.Format(" (Arc) %d %lf %lf %lf %lf %lf %lf %lf %lf (%s) %lf ", m_nNumOfSegments, m_dX, m_dY,
              GetHeight(kHeightOwn, 0), m_dRadiusX, m_dRadiusZ, m_dShapeYaw, m_dEndAngle, m_dStartAngle, "Ang", m_dYaw);
  return WholeRecord(part, "(%s) %lf ");
}

CMoveable2* CPrimitive2Arc::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CPrimitive2Arc(kind)); }

int CPrimitive2Arc::ComCreateArc(double x, double y, double height, double radiusX, double radiusZ, double start,
                                 double end, int segments, COLORREF lineColor, double fillOpacity,
                                 COLORREF fillColor, int heightType, unsigned long group, CString name,
                                 CPrimitive2Arc** out) {
  auto arc = std::make_unique<CPrimitive2Arc>(0);
  if (name.IsEmpty()) name = arc->m_strName;
  // Redraw stays off until PlaceAndStore, so the setters below store their values without drawing
  // a half-built arc. If Init fails, the unique_ptr frees the arc.
  arc->SetRedraw(0);
  if (!arc->Init(fillOpacity, lineColor, fillColor, heightType, name, segments, group, CString(), 500.0, -1))
    return static_cast<int>(0x80000000u);
  arc->m_dShapeYaw = 0;
  arc->SetRadiusX(radiusX);
  arc->m_dRadiusZ = radiusZ;
  arc->Draw();
  // A bearing that is not finite is ignored here, leaving the constructor's default angle in
  // place.
  arc->SetStartAngle(start);
  arc->SetEndAngle(end);
  CPrimitive2Arc* made = arc.release();
  made->PlaceAndStore(x, y, height);
  if (out) *out = made;
  return 0;
}

CString CPrimitive2Arc::GetGeneralInfoString() {
  CString text;
  text.Format("%s\n%s\n%s", static_cast<const char*>(CMoveable2::GetGeneralInfoString()),
              static_cast<const char*>(RadiusRow("Radius X", m_dRadiusX)),
              static_cast<const char*>(RadiusRow("Radius Y", m_dRadiusZ)));
  return text;
}

void CPrimitive2Arc::PropFieldUpdateData(CFieldValueMap* map) {
  CPrimitive2Reg::PropFieldUpdateData(map);
  // The map works in both directions: a query is filled with bearings, otherwise the two fields
  // are applied to the arc.
  if (map->IsQuery()) {
    map->SetAt(0x20039, CFieldVariant::Double(GetStartAngle()));
    map->SetAt(0x2003A, CFieldVariant::Double(GetEndAngle()));
    return;
  }
  CMapField::Apply<CPrimitive2Arc>(this, *map, 0x20039);
  CMapField::Apply<CPrimitive2Arc>(this, *map, 0x2003A);
}
