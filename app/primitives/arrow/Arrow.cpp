/*
 * Makes, moves, draws, saves and loads the flat arrow and its extruded 3D form. The tail and head
 * points are the base state: each drawing measures the length from them and puts the pivot midway
 * before the outline is built around that pivot. The flat arrow carries its direction in the
 * outline's vertices and keeps its yaw at 0, while the 3D arrow builds an outline that faces along
 * z and keeps its direction in the yaw. Setters end in Draw, which does nothing while redraw is
 * off, so the creating functions switch it off until the ends are set. A record is read back in
 * the order in which it was written, and an unreadable one throws.
 */
#include "app/primitives/arrow/Arrow.h"

#include <cmath>
#include <memory>
#include <utility>

#include "app/base/bridge/LomixPrimitive.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Paths.h"
#include "app/base/shared/Versions.h"
#include "app/base/units/Units.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/fields/MapField.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/base/SignedDist.h"
#include "engine/api/geo/LomixGeo.h"

namespace {

constexpr int kKindArrow = 5;
// Styles 3 and 4 are the two eight-vertex outlines, and the only ones the 3D arrow draws.
constexpr int kStyleWide = 3;
constexpr int kStyleTapering = 4;
constexpr unsigned long kFlagsArrow = 0xC;
constexpr unsigned kValidHeightTypesArrow = 14;
constexpr unsigned kValidHeightTypesArrow3D = 9;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kFifthPi = 0.6283185307179586;
// The head's length along the shaft: 0.4 of the length at 45 degrees.
constexpr double kHeadBase = 0.4 * 0.707;
// The width of an arrow 1 m long is 0.55 m.
constexpr double kWidthPerLength = 0.55;
constexpr double kDefaultRadius = 500.0;
// Records from this version on keep an absolute height apart from the relative one; the height of
// an older record goes to m_dHeight whatever its type.
constexpr const char* kHeightsVersion = "4.06.000";
constexpr const char* kYawVersion = "4.05.000";

// The ground distance of two points, by the engine's coordinate system.
double GroundDistance(double x1, double y1, double x2, double y2) { return Distance3(x1, 0, y1, x2, 0, y2, 0); }

// The view's ground height under (x, y), 0 where there is none.
double GroundHeight(double x, double y) {
  // A failed query and a height that is not finite both count as 0, so the sums made with the
  // result stay finite.
  double ground = 0;
  if (!ViewServices().GetGroundHeight(x, y, &ground) || !std::isfinite(ground)) ground = 0;
  return ground;
}

// The yaw that a heading from the engine's aim stands for.
double YawOfHeading(double heading) {
  // Yaw and heading run in opposite senses, and the same formula serves both ways: heading 90
  // gives yaw 270, and 270 given back gives 90. SetPosition relies on this to turn a yaw into a
  // heading.
  double yaw = 360 - heading;
  CUnits::CutAngle(yaw);
  return yaw;
}

// (x, y) moved by distance along heading.
void MoveAlong(double& x, double height, double& y, double heading, double distance) {
  // The height is this function's own copy, so the caller sees only x and y change. A negative
  // distance goes backwards, which is how the creating functions find the tail from the head.
  OvLomixGeoMove(&x, &height, &y, 0, &heading, 0, 0, 0, distance, 0);
}

struct tVec {
  double x, z;
};
tVec operator-(tVec a, tVec b) { return {a.x - b.x, a.z - b.z}; }
tVec operator*(double k, tVec a) { return {k * a.x, k * a.z}; }
// The unit vector of an angle in radians counted from z towards x: 0 gives (0, 1) and half pi
// gives (1, 0). This matches atan2(dx, dz) in CalcBasePoints.
tVec U(double angle) { return {std::sin(angle), std::cos(angle)}; }

}  // namespace

// Vertices per style, indexed by m_nArrowStyle. Each number must equal the n that
// CalcBasePointsHelper reaches for that style, because Draw passes on this many, and kMaxVertices
// must hold the largest, 9.
const int CPrimitive2Arrow::nNumSegmentsInStyle[5] = {5, 6, 9, 8, 8};

CPrimitive2Arrow::CPrimitive2Arrow(int treeKind) : CPrimitive2(treeKind) {
  m_nKind = kKindArrow;
  m_dwFlags = kFlagsArrow;
  m_strName = OvMakeIndexedName("New Arrow");
  m_strPropertyCaption = "2D Arrow Properties";
  m_nHeightType = kHeightFlat;
  m_nValidHeightTypes = kValidHeightTypesArrow;
}

// A style outside 0 to 4 is ignored. Draw uses the style as an index into nNumSegmentsInStyle
// without a check of its own, so the range has to be kept wherever the style is stored.
void CPrimitive2Arrow::SetStyle(int style) {
  if (style < 0 || style > 4) return;
  m_nArrowStyle = style;
  Draw();
}

// Works in two directions: a query fills the map with the present style and length, any other call
// applies those two fields from the map. GetDimensions measures the ends first, so the length
// shown belongs to the present end points.
void CPrimitive2Arrow::PropFieldUpdateData(CFieldValueMap* map) {
  CPrimitive2::PropFieldUpdateData(map);
  if (map->IsQuery()) {
    double width = 0, length = 0, height = 0;
    GetDimensions(width, length, height);
    map->SetAt(0x2001E, CFieldVariant::Int(GetStyle()));
    map->SetAt(0x20025, CFieldVariant::Double(length));
    return;
  }
  CMapField::Apply<CPrimitive2Arrow>(this, *map, 0x2001E);
  CMapField::Apply<CPrimitive2Arrow>(this, *map, 0x20025);
}

// Flag 2 alone makes SetDimensions take the length and pass over the two zeros. A length of 0
// changes nothing, yet the result is still 1.
int CPrimitive2Arrow::SetLength(double length) {
  unsigned long flags = 2;
  SetDimensions(0, length, 0, flags);
  return 1;
}

// Both ends get the same height, so the aim is level and only the heading is of use. The result is
// in degrees.
double CPrimitive2Arrow::AimHeading() {
  const double h = GetHeight(kHeightAboveTerrain, 0);
  double pitch = 0, heading = 0;
  OvLomixGeoAim(m_dTailX, h, m_dTailY, m_dHeadX, h, m_dHeadY, &pitch, &heading, static_cast<double*>(nullptr));
  return heading;
}

// Only the ground position of the pivot is replaced; the averaged height is dropped.
void CPrimitive2Arrow::CenterPivot() {
  const double h = GetHeight(kHeightAboveTerrain, 0);
  const double ends[6] = {m_dTailX, h, m_dTailY, m_dHeadX, h, m_dHeadY};
  double mid[3] = {0, 0, 0};
  LomixGeoAverage(ends, 2, mid);
  m_dX = mid[0];
  m_dY = mid[2];
}

// Lays both ends anew around the pivot, half the length to each side along m_dHeading: 100 m puts
// the head 50 m ahead and the tail 50 m behind. The pivot and the heading must therefore be right
// before the call. The stored length is measured from the placed ends.
void CPrimitive2Arrow::PlaceEndPoints(double length) {
  m_dHeadX = m_dTailX = m_dX;
  m_dHeadY = m_dTailY = m_dY;
  MoveAlong(m_dHeadX, 0, m_dHeadY, m_dHeading, length / 2);
  MoveAlong(m_dTailX, 0, m_dTailY, m_dHeading + 180, length / 2);
  m_dArrowLength = GroundDistance(m_dTailX, m_dTailY, m_dHeadX, m_dHeadY);
}

// The width wins when both flags are set. It is turned into a length by the fixed proportion, so a
// width of 55 m gives an arrow 100 m long.
void CPrimitive2Arrow::SetDimensions(double width, double length, double /*height*/, unsigned long& flags) {
  double fresh = 0;
  if (flags & 1)
    fresh = width / kWidthPerLength;
  else if (flags & 2)
    fresh = length;
  else
    return;
  // With no length both ends would fall on the pivot and the arrow would lose its direction.
  if (fresh == 0) return;
  PlaceEndPoints(fresh);
  Draw();
}

// Also refreshes m_dArrowLength, so that a caller gets the size of the present ends even when
// nothing was drawn since they changed.
void CPrimitive2Arrow::GetDimensions(double& width, double& length, double& height) {
  m_dArrowLength = GroundDistance(m_dTailX, m_dTailY, m_dHeadX, m_dHeadY);
  width = kWidthPerLength * m_dArrowLength;
  length = m_dArrowLength;
  height = 0;
}

// Moves both ends by the pivot's shift, then turns them about their midpoint if the yaw differs
// from the one the heading stands for. The shift has to be taken before the pivot changes.
int CPrimitive2Arrow::SetPosition(double x, double y, double height, double yaw, double pitch, double roll) {
  const double dx = x - m_dX, dy = y - m_dY;
  m_dTailX += dx, m_dHeadX += dx;
  m_dTailY += dy, m_dHeadY += dy;
  const int redrawOnEntry = m_bRedrawOnPosition;
  const double current = YawOfHeading(m_dHeading);
  if (!(yaw == current)) {
    m_dHeading = YawOfHeading(yaw);
    const double h = GetHeight(kHeightOwn, 0);
    const double ends[6] = {m_dTailX, h, m_dTailY, m_dHeadX, h, m_dHeadY};
    double mid[3] = {0, 0, 0};
    LomixGeoAverage(ends, 2, mid);
    m_dX = mid[0], m_dY = mid[2];
    // The turn keeps the length: the ends are placed again from m_dArrowLength, not from the
    // distance asked of the caller.
    const double half = m_dArrowLength / 2;
    m_dHeadX = m_dTailX = m_dX;
    m_dHeadY = m_dTailY = m_dY;
    MoveAlong(m_dHeadX, h, m_dHeadY, m_dHeading, half);
    MoveAlong(m_dTailX, h, m_dTailY, m_dHeading + 180, half);
    // A turn alters the outline's own vertices, so a moved pivot alone would not show it. The
    // setting found on entry is put back after the base call.
    m_bRedrawOnPosition = 1;
  }
  // The vertices already contain the direction; a yaw as well would turn the arrow twice.
  m_dYaw = 0;
  const int result = CPrimitive2::SetPosition(x, y, height, 0, pitch, roll);
  m_bRedrawOnPosition = redrawOnEntry;
  return result;
}

// Refreshes length, heading and pivot from the ends, then builds the outline relative to the
// pivot. The offsets are halved because the pivot lies midway: dx 60 and dz 80 put the head at
// (30, 40), the tail at (-30, -40) and the angle at about 36.9 degrees.
void CPrimitive2Arrow::CalcBasePoints(double* vertices) {
  const double length = GroundDistance(m_dTailX, m_dTailY, m_dHeadX, m_dHeadY);
  m_dArrowLength = length;
  m_dHeading = AimHeading();
  CenterPivot();
  const double dx = SignedDist(m_dHeadX, m_dTailY, m_dTailX, m_dTailY);
  const double dz = SignedDist(m_dTailX, m_dHeadY, m_dTailX, m_dTailY);
  CalcBasePointsHelper(vertices, length, dx / 2, dz / 2, std::atan2(dx, dz));
}

// Writes x and z of each vertex and leaves the height slot between them to the caller. The origin
// is the pivot, with the head at P and the tail opposite at Q. An unknown style writes nothing.
void CPrimitive2Arrow::CalcBasePointsHelper(double* vertices, double length, double headX, double headZ,
                                            double a) const {
  if (m_nArrowStyle < 0 || m_nArrowStyle > 4) return;
  const double L = length;
  const tVec P{headX, headZ};
  const tVec Q{-headX, -headZ};
  // B is the middle of the head's base. As 0.707 is the cosine of 45 degrees, B lies on the line
  // between the barbs: with L 100, angle 0 and P (0, 50), B is (0, 21.7) and the barbs are at x
  // -28.3 and 28.3 with the same z.
  const tVec B = P - kHeadBase * L * U(a);
  const tVec barbLeft = P - 0.4 * L * U(a + kQuarterPi);
  const tVec barbRight = P - 0.4 * L * U(a - kQuarterPi);
  // These offsets are subtracted below, not added: at angle 0 and L 100 left is (10, 0), so Q -
  // left lies at x -10, on the side of barbLeft. The shaft is 20 wide.
  const tVec left = 0.1 * L * U(a + kHalfPi);
  const tVec right = 0.1 * L * U(a - kHalfPi);
  tVec v[kMaxVertices];
  int n = 0;
  switch (m_nArrowStyle) {
    case 0:
      // One unbroken stroke: it returns to P between the barbs, so that the second barb also
      // starts at the tip.
      v[0] = Q, v[1] = P, v[2] = barbLeft, v[3] = P, v[4] = barbRight;
      n = 5;
      break;
    case 1:
      // Runs round the head from B back to B, then down the shaft to the tail.
      v[0] = B, v[1] = barbRight, v[2] = P, v[3] = barbLeft, v[4] = B, v[5] = Q;
      n = 6;
      break;
    case 2:
      // The outline is complete when v[7] meets v[0] again; the last vertex adds the line across
      // the base of the head.
      v[0] = B - left, v[1] = barbLeft, v[2] = P, v[3] = barbRight, v[4] = B - right, v[5] = Q - right;
      v[6] = Q - left, v[7] = B - left, v[8] = B - right;
      n = 9;
      break;
    default:
      // Goes round once from the middle of the tail without repeating the first vertex. The
      // tapering style starts from the same eight points and replaces all but the tail middle v[0]
      // and the tip v[4].
      v[0] = Q, v[1] = Q - left, v[2] = B - left, v[3] = barbLeft, v[4] = P, v[5] = barbRight, v[6] = B - right;
      v[7] = Q - right;
      n = 8;
      if (m_nArrowStyle == kStyleTapering) {
        // The tail corners lie behind Q, which leaves a notch: with L 100, angle 0 and Q (0, -50)
        // this corner is (-15, -65). The drawn arrow thus reaches 15 percent of the length beyond
        // the tail point.
        v[1] = Q - 0.15 * L * U(a) - 0.15 * L * U(a + kHalfPi);
        v[2] = B - 0.03 * L * U(a + kHalfPi);
        // At 36 degrees and 0.6 of the length the barbs sweep back behind the base: for L 100 and
        // angle 0 this one is at about (-35.3, 1.5), while B is at z 21.7.
        v[3] = P - 0.6 * L * U(a + kFifthPi);
        v[5] = P - 0.6 * L * U(a - kFifthPi);
        v[6] = B - 0.03 * L * U(a - kHalfPi);
        v[7] = Q - 0.15 * L * U(a) - 0.15 * L * U(a - kHalfPi);
      }
      break;
  }
  for (int i = 0; i < n; ++i) {
    vertices[3 * i] = v[i].x;
    vertices[3 * i + 2] = v[i].z;
  }
}

// Builds the vectors anew from the end points. With redraw off it reports success and leaves the
// old vectors as they are.
int CPrimitive2Arrow::Draw() {
  if (!m_bRedraw) return 1;
  m_pVectors.reset();
  m_pVectors =
      std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), 0, m_nHeightType != kHeightAbsolute ? 1 : 0, 1);
  const int n = nNumSegmentsInStyle[m_nArrowStyle];
  double v[3 * kMaxVertices] = {};
  CalcBasePoints(v);
  for (int i = 0; i < n; ++i) v[3 * i + 1] = 0;
  // The third argument is 1 for styles 3 and 4, whose last vertex does not come back to the first.
  m_pVectors->AddVector(n, v, m_nArrowStyle > 2 ? 1 : 0, 0);
  // Has to follow CalcBasePoints, which moves m_dX and m_dY to the middle of the ends; the
  // vertices are relative to that point.
  m_pVectors->SetPivot(m_dX, GetHeight(kHeightOwn, 0), m_dY);
  if (m_nHeightType == kHeightOnTerrain && (m_nCreationState == kCreationCreated || m_nCreationState == kCreationNormal))
    m_pVectors->SetDrawingMode(1);
  return CPrimitive2::Draw();
}

CMoveable2* CPrimitive2Arrow::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CPrimitive2Arrow(kind)); }

void CPrimitive2Arrow::GetMinMaxBox(_LomixVec& min, _LomixVec& max) {
  const double h = GetHeight(kHeightAboveTerrain, 0);
  min.x = m_dTailX, min.y = h, min.z = m_dTailY;
  max.x = m_dHeadX, max.z = m_dHeadY;
  // A flat outline has no height of its own, so the box gets a fifth of the length: 20 m for an
  // arrow of 100 m.
  max.y = h + GroundDistance(m_dTailX, m_dTailY, m_dHeadX, m_dHeadY) / 5;
}

CString CPrimitive2Arrow::GetGeneralInfoString() {
  CString value, row, text;
  value.Format("%.2lf %s", CUnits::OVHAltitudeToUserAltitude(m_dArrowLength, true),
               static_cast<const char*>(CUnits::GetAltitudeString()));
  row.Format("<p var=\"%s\">%s</p>", "Length", static_cast<const char*>(value));
  text.Format("%s\n%s", static_cast<const char*>(CMoveable2::GetGeneralInfoString()), static_cast<const char*>(row));
  return text;
}

// The arrow's part is the style, the tail, the head and the height, in the order Load reads them.
// The numbers carry six decimals, so finer differences are lost in a record.
CString CPrimitive2Arrow::GetStringToSave() {
  CString part;
  part.Format("%d %lf %lf %lf %lf %lf", m_nArrowStyle, m_dTailX, m_dTailY, m_dHeadX, m_dHeadY,
              GetHeight(kHeightOwn, 0));
  // Records know the flat arrows' height type as 0.
  const bool flat = m_nHeightType == kHeightFlat;
  if (flat) m_nHeightType = kHeightAboveTerrain;
  CString record = CPrimitive2::GetStringToSave() + part + CAttachmentMoveable::GetStringToSave();
  // Taking a record must not change the arrow, so the flat type comes back before the return.
  if (flat) m_nHeightType = kHeightFlat;
  return record;
}

// Reads the common part, then the arrow's numbers, and last lets the base load from the same
// record. Missing numbers throw, while a failure of the base gives 0.
int CPrimitive2Arrow::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  if (!LoadCommonParams(&profile)) throw CProfileError("Error reading parameters");
  // Undoes the change of type that GetStringToSave makes for the record.
  if (m_nHeightType == kHeightAboveTerrain) m_nHeightType = kHeightFlat;
  int style = 0;
  double n[5];
  if (!TryReadInt(profile, style)) throw CProfileError("Error reading parameters");
  // All five numbers are read before any is stored, so a record that breaks off here leaves the
  // end points and the style untouched.
  for (double& value : n)
    if (!TryReadDouble(profile, value)) throw CProfileError("Error reading parameters");
  CUnits::ConvertCoord(n[0], n[1], 1);
  CUnits::ConvertCoord(n[2], n[3], 1);
  // A style the outlines do not know is ignored as SetStyle ignores it.
  if (style >= 0 && style <= 4) m_nArrowStyle = style;
  m_dTailX = n[0], m_dTailY = n[1], m_dHeadX = n[2], m_dHeadY = n[3];
  if (!OvIsLoadingOlderVersionThen(kHeightsVersion) && m_nHeightType == kHeightAbsolute)
    m_dAbsHeight = n[4];
  else
    m_dHeight = n[4];
  if (!CPrimitive2::Load(record)) return 0;
  return Draw() ? 1 : 0;
}

// The page gives the head at (x, y); the tail is found by going back the length along the heading.
// If Init fails, the unfinished arrow is freed, the error code is returned and out is not written.
int CPrimitive2Arrow::ComCreateArrow(double x, double y, double height, double yaw, double length, int style,
                                     COLORREF lineColor, double fillOpacity, COLORREF fillColor, int heightType,
                                     unsigned long group, CString name, CPrimitive2Arrow** out) {
  const double heading = YawOfHeading(yaw);
  double tailX = x, tailY = y;
  MoveAlong(tailX, height, tailY, heading, -length);
  // The given height counts from the ground under the head, but the arrow's height applies at its
  // middle. With ground at 120 under the head and 100 under the middle, a height of 10 becomes 30,
  // which is 130 either way.
  if (heightType != kHeightAbsolute) height += GroundHeight(x, y) - GroundHeight((x + tailX) / 2, (y + tailY) / 2);
  auto arrow = std::make_unique<CPrimitive2Arrow>(0);
  if (name.IsEmpty()) name = arrow->m_strName;
  // Keeps SetStyle and SetPosition from drawing while the arrow is still being filled in.
  arrow->SetRedraw(0);
  // Style 0 is a bare stroke with no area to fill.
  if (style == 0) fillOpacity = 0;
  if (!arrow->Init(fillOpacity, lineColor, fillColor, heightType == 0 ? kHeightFlat : heightType, name, group,
                   CString(), kDefaultRadius, -1))
    return static_cast<int>(0x80000000u);
  arrow->SetStyle(style);
  arrow->m_dHeadX = x, arrow->m_dHeadY = y;
  arrow->m_dTailX = tailX, arrow->m_dTailY = tailY;
  // The pivot is passed back unchanged, so the shift is zero and the ends just set stay in place.
  // The next drawing puts the pivot midway between them.
  arrow->SetPosition(arrow->m_dX, arrow->m_dY, height, 0, 0, 0);
  // A store that is not a CArmy2 is passed over; the arrow is still handed out through out.
  if (auto* store = dynamic_cast<CArmy2*>(ObjectStore())) store->AddToArmy(arrow.get(), nullptr);
  CPrimitive2Arrow* made = arrow.release();
  made->SetRedraw(1);
  if (out) *out = made;
  return 0;
}

// ---- The 3D arrow ----

CPrimitive2Arrow3D::CPrimitive2Arrow3D(int treeKind) : CPrimitive2Arrow(treeKind) {
  m_nKind = kKindArrow;
  m_b3D = 1;
  m_nArrowStyle = kStyleTapering;
  m_nHeightType = kHeightAboveTerrain;
  m_nValidHeightTypes = kValidHeightTypesArrow3D;
  // The flat arrow's constructor has already run and set these bits, so they are cleared here.
  m_dwFlags &= ~0xCul;
  m_strName = OvMakeIndexedName("New Arrow3D");
  m_strPropertyCaption = "3D Arrow Properties";
}

// Takes its own numbering, not the stored one: 0 or less gives the wide style and anything above
// it the tapering one. Passing the stored value 3 therefore gives style 4.
void CPrimitive2Arrow3D::SetStyle(int style) {
  m_nArrowStyle = style <= 0 ? kStyleWide : kStyleTapering;
  Draw();
}

// Ends at most 0.01 apart give no usable direction, so the yaw stays as it was. Such a state can
// arise in passing, because the setters change one coordinate at a time.
void CPrimitive2Arrow3D::YawFromEndPoints() {
  const double h = GetHeight(kHeightAboveTerrain, 0);
  if (Distance3(m_dTailX, h, m_dTailY, m_dHeadX, h, m_dHeadY, 0) > 0.01) m_dYaw = YawOfHeading(AimHeading());
}

// The 3D outline does not hold the direction, so the yaw must follow an end that moves. Each
// single coordinate set this way aims and draws again; hold redraw off when setting several.
void CPrimitive2Arrow3D::EndPointChanged() {
  YawFromEndPoints();
  Draw();
}

void CPrimitive2Arrow3D::SetHeadX(double v) {
  m_dHeadX = v;
  EndPointChanged();
}
void CPrimitive2Arrow3D::SetHeadY(double v) {
  m_dHeadY = v;
  EndPointChanged();
}
void CPrimitive2Arrow3D::SetTailX(double v) {
  m_dTailX = v;
  EndPointChanged();
}
void CPrimitive2Arrow3D::SetTailY(double v) {
  m_dTailY = v;
  EndPointChanged();
}

void CPrimitive2Arrow3D::SetObjectHeight(double height) {
  m_dObjectHeight = height;
  Draw();
}

void CPrimitive2Arrow3D::SetDimensions(double width, double length, double height, unsigned long& flags) {
  // The redraw flag goes back to what the caller had: a caller that holds
  // the drawing off while it sets several values keeps it off.
  const int redraw = m_bRedraw;
  // Without this the flat arrow's SetDimensions would draw with the old object height, before the
  // new one is stored below.
  SetRedraw(0);
  CPrimitive2Arrow::SetDimensions(width, length, height, flags);
  // Independent of flags 1 and 2: with flag 4 alone the call above returns early and only the
  // height changes.
  if (flags & 4) m_dObjectHeight = height;
  SetRedraw(redraw);
}

void CPrimitive2Arrow3D::PropFieldUpdateData(CFieldValueMap* map) {
  CPrimitive2Arrow::PropFieldUpdateData(map);
  if (map->IsQuery()) {
    map->SetAt(0x2001F, CFieldVariant::Int(GetStyle()));
    map->SetAt(0x20021, CFieldVariant::Double(m_dObjectHeight));
    return;
  }
  CMapField::Apply<CPrimitive2Arrow3D>(this, *map, 0x2001F);
  CMapField::Apply<CPrimitive2Arrow3D>(this, *map, 0x20021);
}

void CPrimitive2Arrow3D::GetDimensions(double& width, double& length, double& height) {
  CPrimitive2Arrow::GetDimensions(width, length, height);
  height = m_dObjectHeight;
}

// The yaw goes on to the base, unlike in the flat arrow: the outline always faces along z, so a
// turn needs no new vertices.
int CPrimitive2Arrow3D::SetPosition(double x, double y, double height, double yaw, double pitch, double roll) {
  const double dx = x - m_dX, dy = y - m_dY;
  m_dTailX += dx, m_dHeadX += dx;
  m_dTailY += dy, m_dHeadY += dy;
  return CPrimitive2::SetPosition(x, y, height, yaw, pitch, roll);
}

void CPrimitive2Arrow3D::CalcBasePoints(double* vertices) {
  m_dArrowLength = GroundDistance(m_dTailX, m_dTailY, m_dHeadX, m_dHeadY);
  // While the arrow is being created with no more than two points, its direction follows the ends;
  // afterwards the yaw stands on its own.
  if (m_nCreationState == kCreationCreating && m_nCreatePoints <= 2) m_dYaw = YawOfHeading(AimHeading());
  CenterPivot();
  // Angle 0 with the head at half the length on z: a length of 100 puts the tip at (0, 50) and the
  // tail at (0, -50). The yaw supplies the direction.
  CalcBasePointsHelper(vertices, m_dArrowLength, 0, m_dArrowLength / 2, 0);
  for (int i = 0; i < 8; ++i) vertices[3 * i + 1] = 0;
}

int CPrimitive2Arrow3D::Draw() {
  if (!m_bRedraw) return 1;
  // Only the closed outlines extrude; any other stored style (a record can
  // carry one) is drawn with the constructed style.
  if (m_nArrowStyle != kStyleWide && m_nArrowStyle != kStyleTapering) m_nArrowStyle = kStyleTapering;
  m_pVectors.reset();
  auto fresh =
      std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), 0, m_nHeightType != kHeightAbsolute ? 1 : 0, 1);
  // Room for 16 vertices of three numbers: the eight of the outline and the eight that the
  // extrusion adds.
  double v[48] = {};
  CalcBasePoints(v);
  int triangleCount = 0, lineCount = 0;
  unsigned short* triangles = nullptr;
  unsigned short* lines = nullptr;
  const int made = MakeExpand(8, v, triangleCount, triangles, lineCount, lines, m_dObjectHeight);
  // Takes over the index arrays before the result is checked, so they are freed on the failing
  // path too.
  std::unique_ptr<unsigned short[]> ownTriangles(triangles), ownLines(lines);
  if (!made) return 0;
  fresh->Create(16, v, triangleCount, triangles, lineCount, lines);
  fresh->SetPivot(m_dX, GetHeight(kHeightOwn, 0), m_dY);
  // Handed over only once complete. The old vectors went at the start, so after a failed extrusion
  // the arrow has none.
  m_pVectors = std::move(fresh);
  return CPrimitive2::Draw();
}

CMoveable2* CPrimitive2Arrow3D::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CPrimitive2Arrow3D(kind)); }

void CPrimitive2Arrow3D::GetMinMaxBox(_LomixVec& min, _LomixVec& max) {
  const double h = GetHeight(kHeightAboveTerrain, 0);
  min.x = m_dTailX, min.y = h, min.z = m_dTailY;
  max.x = m_dHeadX, max.y = h + m_dObjectHeight, max.z = m_dHeadY;
}

// The style is followed by nine numbers, which Load takes as n[0] to n[8] in this order. The
// object height and the three angles come after the six values that the flat arrow also writes.
CString CPrimitive2Arrow3D::GetStringToSave() {
  CString part;
  part.Format("%d %lf %lf %lf %lf %lf %lf %lf %lf %lf", m_nArrowStyle, m_dTailX, m_dTailY, m_dHeadX, m_dHeadY,
              GetHeight(kHeightOwn, 0), m_dObjectHeight, m_dYaw, m_dPitch, m_dRoll);
  return CPrimitive2::GetStringToSave() + part + CAttachmentMoveable::GetStringToSave();
}

int CPrimitive2Arrow3D::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  if (!LoadCommonParams(&profile)) throw CProfileError("Error reading parameters");
  int style = 0;
  double n[9];
  if (!TryReadInt(profile, style)) throw CProfileError("Error reading parameters");
  for (double& value : n)
    if (!TryReadDouble(profile, value)) throw CProfileError("Error reading parameters");
  // Only the two closed styles extrude: any other stored style is ignored
  // and the arrow keeps the style it has.
  if (style == kStyleWide || style == kStyleTapering) m_nArrowStyle = style;
  CUnits::ConvertCoord(n[0], n[1], 1);
  CUnits::ConvertCoord(n[2], n[3], 1);
  m_dTailX = n[0], m_dTailY = n[1], m_dHeadX = n[2], m_dHeadY = n[3];
  if (OvIsLoadingOlderVersionThen(kHeightsVersion) || m_nHeightType != kHeightAbsolute)
    m_dHeight = n[4];
  else
    m_dAbsHeight = n[4];
  m_dObjectHeight = n[5];
  m_dYaw = n[6], m_dPitch = n[7], m_dRoll = n[8];
  if (!CPrimitive2::Load(record)) return 0;
  // For records before 4.05.000 the stored yaw is replaced by the direction from tail to head, so
  // the end points must already be in place.
  if (OvCompareVersions(OvGetFlyFileVersion(), kYawVersion) < 0)
    m_dYaw = YawOfHeading(AimHeading());
  return Draw() ? 1 : 0;
}

// Follows ComCreateArrow, but passes the height type on as given, without turning 0 into the flat
// type, and keeps the fill opacity for every style.
int CPrimitive2Arrow3D::ComCreate3DArrow(double x, double y, double height, double yaw, double length, int style,
                                         double objectHeight, COLORREF lineColor, double fillOpacity,
                                         COLORREF fillColor, int heightType, unsigned long group, CString name,
                                         CPrimitive2Arrow3D** out) {
  const double heading = YawOfHeading(yaw);
  double tailX = x, tailY = y;
  MoveAlong(tailX, height, tailY, heading, -length);
  if (heightType != kHeightAbsolute) height += GroundHeight(x, y) - GroundHeight((x + tailX) / 2, (y + tailY) / 2);
  auto arrow = std::make_unique<CPrimitive2Arrow3D>(0);
  if (name.IsEmpty()) name = arrow->m_strName;
  arrow->SetRedraw(0);
  if (!arrow->Init(fillOpacity, lineColor, fillColor, heightType, name, group, CString(), kDefaultRadius, -1))
    return static_cast<int>(0x80000000u);
  arrow->SetStyle(style);
  arrow->SetHeadX(x);
  arrow->SetHeadY(y);
  arrow->SetTailX(tailX);
  arrow->SetTailY(tailY);
  // The four setters above may each have changed the yaw from half-set ends. This call puts in the
  // wanted one: a yaw of 270 became heading 90 and comes back as 270.
  arrow->SetPosition(arrow->m_dX, arrow->m_dY, height, YawOfHeading(heading), 0, 0);
  // Set directly, not through SetObjectHeight, as redraw is still off and there is nothing to draw
  // yet.
  arrow->m_dObjectHeight = objectHeight;
  if (auto* store = dynamic_cast<CArmy2*>(ObjectStore())) store->AddToArmy(arrow.get(), nullptr);
  CPrimitive2Arrow3D* made = arrow.release();
  made->SetRedraw(1);
  if (out) *out = made;
  return 0;
}

// Both forms register under the same kind, so only the first number, 1000 or 2000, tells the flat
// arrow from the 3D one.
void RegisterArrowShapes() {
  RegisterShapeCreator(1000, kKindArrow, [](int treeKind) -> CMoveable2* { return new CPrimitive2Arrow(treeKind); });
  RegisterShapeCreator(2000, kKindArrow,
                       [](int treeKind) -> CMoveable2* { return new CPrimitive2Arrow3D(treeKind); });
}
