/*
 * Draws a rectangle or square through an engine bridge and converts it to and from its project
 * record. Load fills the fields and ends in Draw, which asks CalcBasePoints for the outline, hands
 * it to a new bridge in m_pVectors and lets the base class finish. Length, width, pivot and yaw
 * are the current form; the two corners and their angle are the older one, and CalcBasePoints
 * keeps them in step. It can therefore change fields as well as fill its output, so the pivot is
 * dependable only after it has run. Text rectangles take an extra pass that textures the polygon
 * with a label.
 */
#include "app/primitives/rect/Rect.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "app/base/bridge/LomixEntries.h"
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
#include "app/objects/labels/TextLabel2.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/base/SignedDist.h"
#include "app/primitives/rect/ContourMap.h"
#include "engine/api/geo/LomixGeo.h"

namespace {

constexpr int kKindRect = 2;
constexpr int kKindSquare = 3;
// Has to equal the kind the contour map's constructor stores in m_nKind, since the factory row
// below is registered under this number.
constexpr int kKindContourMap = 9;
constexpr unsigned long kFlagsRect = 0x8;
constexpr unsigned long kParamPixelDrawing = 32;
// The degree constant of the corner form (not pi / 180: older records were
// written with it).
constexpr double kDegree = 0.01745329;
// Turns a cosine into a sine in the corner computation: cos(pi/2 - t) = sin t.
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDefaultRadius = 500.0;
// Records older than this keep their sixth number in m_dHeight whatever the height type; see Load.
constexpr const char* kHeightsVersion = "4.06.000";

// A number of a tagged part: one that cannot be read (or is no finite
// number) fails the record as the leading numbers do, rather than leaving
// the part as if it were missing.
double TaggedDouble(COVProfile& profile) {
  double value = 0;
  if (!TryReadDouble(profile, value) || !std::isfinite(value)) throw CProfileError("Error reading parameters");
  return value;
}

// Vertices are (x, height, z) triples, so only elements 0 and 2 count and the height is left out.
double GroundDistance(const double* a, const double* b) { return std::hypot(b[0] - a[0], b[2] - a[2]); }

// The engine's geodesic move of (x, h, z) by (right, up, forward) in the
// frame turned by yaw.
void MoveInFrame(double& x, double h, double& z, double yaw, double right, double forward) {
  // x and z are updated in place through the references; h is this function's own copy, so a
  // change to the height does not reach the caller.
  OvLomixGeoMove(&x, &h, &z, 0, &yaw, 0, right, 0, forward, 0);
}

}  // namespace

CPrimitive2Rect::CPrimitive2Rect(int treeKind) : CPrimitive2(treeKind) {
  m_strName = OvMakeIndexedName("New Rect");
  m_strPropertyCaption = "Rectangle Properties";
  // Derived constructors run after this one and overwrite what differs. The square keeps these
  // flags, while the contour map sets its own.
  m_dwFlags = kFlagsRect;
  m_nKind = kKindRect;
  // A rectangle drawn with the mouse faces the way the camera looks.
  m_dCornerAngle = -ViewServices().GetCameraYaw();
}

// A null label leaves neither description nor "&&" name, so the shape becomes a plain rectangle
// again. The strings are copied into CStrings, and null ones count as empty.
int CPrimitive2Rect::SetTextRect(const LabelStruct* label) {
  m_pTextRect.reset();
  m_TextureFileName.Empty();
  if (label) {
    auto text = std::make_unique<tRectText>();
    text->text = label->text ? label->text : "";
    m_TextureFileName = CString("&&") + text->text;
    text->textColor = label->textColor;
    text->backgroundColor = label->backgroundColor;
    text->backgroundOpacity = label->backgroundOpacity;
    if (label->fontName) text->fontName = label->fontName;
    text->fontSize = label->fontSize;
    text->fontStyle = label->fontStyle;
    if (label->imageFile) text->imageFile = label->imageFile;
    if (label->frameFile) text->frameFile = label->frameFile;
    text->frameNumber = label->frameNumber;
    text->scale = label->scale;
    text->textRelativeToImage = label->textRelativeToImage;
    text->alignHorizontal = label->textAlignHorizontal;
    text->alignVertical = label->textAlignVertical;
    text->justification = label->textJustification;
    m_pTextRect = std::move(text);
  }
  return Draw();
}

// Draws even when neither bit is set. With redraw switched off, Draw returns 1 at once, so callers
// can set several values and draw once afterwards.
void CPrimitive2Rect::SetDimensions(double width, double length, double /*height*/, unsigned long& flags) {
  if (flags & 1) m_dWidth = width;
  if (flags & 2) m_dLength = length;
  m_nDimensionsDrawn = Draw();
}

void CPrimitive2Rect::GetDimensions(double& width, double& length, double& height) {
  width = m_dWidth;
  length = m_dLength;
  height = 0.0;
}

void CPrimitive2Rect::PropFieldUpdateData(CFieldValueMap* map) {
  CPrimitive2::PropFieldUpdateData(map);
  // A query only reports the current values into the map and changes nothing; otherwise the map's
  // values are applied to this object.
  if (map->IsQuery()) {
    map->SetAt(0x2001D, CFieldVariant::Double(m_dLength));
    map->SetAt(0x2003D, CFieldVariant::Double(m_dWidth));
    return;
  }
  CMapField::Apply<CPrimitive2Rect>(this, *map, 0x2001D);
  CMapField::Apply<CPrimitive2Rect>(this, *map, 0x2003D);
}

int CPrimitive2Rect::SetWidth(double width) {
  // Only the width bit is set, so the 0 passed as length is ignored and the stored length
  // survives.
  unsigned long flags = 1;
  SetDimensions(width, 0, 0, flags);
  return m_nDimensionsDrawn;
}

int CPrimitive2Rect::SetLength(double length) {
  unsigned long flags = 2;
  SetDimensions(0, length, 0, flags);
  return m_nDimensionsDrawn;
}

int CPrimitive2Rect::SetPosition(double x, double z, double height, double yaw, double pitch, double roll) {
  // The shift is taken before the base class receives the new position. With the pivot at x 100
  // and corners at 90 and 110, a move to 130 puts them at 120 and 140. While the corner form is
  // still unconverted the pivot is recomputed from the corners, so leaving them behind would undo
  // the move.
  const double dx = x - m_dX, dz = z - m_dY;
  m_dCornerX1 += dx;
  m_dCornerX2 += dx;
  m_dCornerZ1 += dz;
  m_dCornerZ2 += dz;
  return CPrimitive2::SetPosition(x, z, height, yaw, pitch, roll);
}

void CPrimitive2Rect::CalcBasePoints(double* out) {
  if (m_bCornerForm) {
    CalcBasePointsOld(out);
    // The conversion has filled in the pivot, length and width, so from the next call on the
    // current form is used.
    m_bCornerForm = 0;
    return;
  }
  const double w = m_dWidth / 2, l = m_dLength / 2;
  const double h = GetHeight(kHeightAboveTerrain, 0);
  double x = m_dX, z = m_dY;
  // Four moves from the pivot, half a length forward and back and half a width right and left,
  // refresh the corners. Each contributes a single coordinate, and x and z are reset before each
  // because the move overwrites them.
  MoveInFrame(x, h, z, m_dYaw, 0, l);
  m_dCornerZ1 = z;
  x = m_dX, z = m_dY;
  MoveInFrame(x, h, z, m_dYaw, 0, -l);
  m_dCornerZ2 = z;
  x = m_dX, z = m_dY;
  MoveInFrame(x, h, z, m_dYaw, w, 0);
  m_dCornerX2 = x;
  x = m_dX, z = m_dY;
  MoveInFrame(x, h, z, m_dYaw, -w, 0);
  m_dCornerX1 = x;
  // Offsets from the pivot, without the yaw. Width 40 and length 100 give (-20, -50), (-20, 50),
  // (20, 50), (20, -50) as x and z.
  const double v[12] = {-w, 0, -l, -w, 0, l, w, 0, l, w, 0, -l};
  for (int i = 0; i < 12; ++i) out[i] = v[i];
}

void CPrimitive2Rect::CalcBasePointsOld(double* out) {
  const double h = GetHeight(kHeightOwn, 0);
  const double corners[6] = {m_dCornerX1, h, m_dCornerZ1, m_dCornerX2, h, m_dCornerZ2};
  double mid[3] = {0, 0, 0};
  LomixGeoAverage(corners, 2, mid);
  // The pivot has to be set first, because both spans below are measured through it.
  m_dX = mid[0];
  m_dY = mid[2];
  const double hw = 0.5 * SignedDist(m_dCornerX1, m_dY, m_dCornerX2, m_dY);
  const double hl = 0.5 * SignedDist(m_dX, m_dCornerZ1, m_dX, m_dCornerZ2);
  const double s = kDegree * m_dCornerAngle;
  // The two corners are opposite ends of a diagonal of length d, and p is the side that runs along
  // the direction (sin s, cos s). At angle 0 with hw 30 and hl 40, d is 100 and p is 80.
  const double d = std::sqrt(4 * hw * hw + 4 * hl * hl);
  const double p = d * std::cos(kHalfPi - (std::atan2(hl, hw) + s));
  // The first and third vertices are the ends of the diagonal, and the second and fourth lie p
  // away from them. The example above gives (30, 40), (30, -40), (-30, -40), (-30, 40), hence
  // length 80 and width 60.
  const double v[12] = {hw, 0, hl, hw - p * std::sin(s), 0, hl - p * std::cos(s), -hw, 0, -hl,
                        p * std::sin(s) - hw, 0, p * std::cos(s) - hl};
  for (int i = 0; i < 12; ++i) out[i] = v[i];
  m_dLength = GroundDistance(out, out + 3);
  m_dWidth = GroundDistance(out + 3, out + 6);
  if (m_dCornerAngle == 0) return;
  // Turns the outline so that its length lies along its own z axis, as in the current form; Load
  // has put the angle into the yaw. At 90 degrees with hw 30 and hl 40, the first two vertices
  // (30, 40) and (-30, 40) become about (40, -30) and (40, 30), a length of 60.
  for (int i = 0; i < 4; ++i) {
    const double x = out[3 * i], z = out[3 * i + 2];
    out[3 * i] = -x * std::cos(s) + z * std::sin(s);
    out[3 * i + 2] = -x * std::sin(s) - z * std::cos(s);
  }
  // Once placed or loaded, the corner form is made plain again: the two
  // stored corners become the turned outline's first and third vertices.
  if (m_nCreatePoints == 2 || AppServices().IsLoading()) {
    // With a yaw of 0 the vertex offsets serve directly as the right and forward distances from
    // the pivot.
    double h0 = GetHeight(kHeightAboveTerrain, 0);
    double x = m_dX, z = m_dY, yaw = 0;
    OvLomixGeoMove(&x, &h0, &z, 0, &yaw, 0, out[0], 0, out[2], 0);
    m_dCornerX1 = x, m_dCornerZ1 = z;
    // The move writes through its pointers, so height, start point and yaw are all set again
    // before the second corner.
    h0 = GetHeight(kHeightAboveTerrain, 0);
    x = m_dX, z = m_dY, yaw = 0;
    OvLomixGeoMove(&x, &h0, &z, 0, &yaw, 0, out[6], 0, out[8], 0);
    m_dCornerX2 = x, m_dCornerZ2 = z;
    // With the angle at 0, a further corner computation returns before the turning step.
    m_dCornerAngle = 0;
  }
}

void CPrimitive2Rect::RearrangeVerticesForTextRect(double* v) const {
  if (!IsTextRect()) return;
  double copy[12];
  for (int i = 0; i < 12; ++i) copy[i] = v[i];
  // Swapping the first and third vertices makes the outline run round the other way. The copy is
  // needed because both are overwritten.
  const int order[4] = {2, 1, 0, 3};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) v[3 * i + k] = copy[3 * order[i] + k];
}

void CPrimitive2Rect::PrepareTextRect() {
  LomixFaceMaterial material;
  material.red = material.green = material.blue = material.alpha = 1.0;
  auto* store = dynamic_cast<CArmy2*>(ObjectStore());
  _LomixLabel label;
  LomixLabelFrame frame;
  // The label and frame receive raw pointers into these strings, so they must stay alive and
  // unchanged until the texture call below.
  std::string text, image, frameFile;
  bool framed = false;
  if (tRectText* d = m_pTextRect.get()) {
    text = static_cast<const char*>(d->text);
    // Colour bytes to the engine's 0 to 1 (by 256, as the label records
    // always were).
    auto channel = [](unsigned long colour, int shift) { return double((colour >> shift) & 0xFF) / 256; };
    label.textRed = channel(d->textColor, 0), label.textGreen = channel(d->textColor, 8);
    label.textBlue = channel(d->textColor, 16);
    label.backRed = channel(d->backgroundColor, 0), label.backGreen = channel(d->backgroundColor, 8);
    label.backBlue = channel(d->backgroundColor, 16);
    label.backOpacity = d->backgroundOpacity;
    image = static_cast<const char*>(d->imageFile);
    if (!image.empty()) label.imagePath = image.data();
    // Without an image to place it by, the text's own alignment codes are
    // the negative ones.
    if (!d->textRelativeToImage) {
      // Only 0 and 1 are mapped, to -1 and -2, so a second draw finds negative codes and leaves
      // them alone. The mapped values stay in the description and are what gets saved.
      if (d->alignHorizontal == 0 || d->alignHorizontal == 1) d->alignHorizontal = -1 - d->alignHorizontal;
      if (d->alignVertical == 0 || d->alignVertical == 1) d->alignVertical = -1 - d->alignVertical;
    }
    // Keeps the tens digit of the combined horizontal code between 0 and 2.
    d->justification = std::clamp(d->justification, 0, 2);
    label.verticalCode = d->alignVertical;
    // Justification goes in the tens and alignment in the units, both with the alignment's sign: 2
    // and 1 give 21, 2 and -2 give -22.
    label.horizontalCode = d->alignHorizontal >= 0 ? d->justification * 10 + d->alignHorizontal
                                                   : d->justification * -10 + d->alignHorizontal;
    if (store)
      label.font = reinterpret_cast<unsigned long>(store->GetFontManager().GetFont(
          d->fontName, d->fontSize, d->fontStyle & 1, d->fontStyle & 2, d->fontStyle & 4));
    frameFile = static_cast<const char*>(d->frameFile);
    // Without a frame file, framed stays false and the engine gets a null frame.
    if (!frameFile.empty()) {
      frame.image = frameFile.data();
      frame.frameIndex = d->frameNumber;
      framed = true;
    }
  } else {
    // The text is the texture name after its "&&", dark grey on white in
    // Arial 12.
    text = static_cast<const char*>(m_TextureFileName.Mid(2));
    label.textRed = label.textGreen = label.textBlue = 0.1;
    label.backRed = label.backGreen = label.backBlue = 1.0;
    label.backOpacity = 1.0;
    label.verticalCode = 2;
    label.horizontalCode = 2;
    if (store) label.font = reinterpret_cast<unsigned long>(store->GetFontManager().GetFont("Arial", 12, 0, 0, 0));
  }
  label.text = text.data();
  double v[12];
  // Draw has already called this once, so a corner form is converted by now and the outline comes
  // from length and width.
  CalcBasePoints(v);
  for (int i = 0; i < 4; ++i) v[3 * i + 1] = 0;
  RearrangeVerticesForTextRect(v);
  m_pVectors->AddVector(4, v, 1, 0);
  if (HasInstance())
    Lx().PrimitiveSetTextureFromLabel(m_pVectors->GetInstance(), &material, &label, framed ? &frame : nullptr,
                                      nullptr, nullptr);
  SetOutlineOpacity(0.0, 0);
}

int CPrimitive2Rect::Draw() {
  if (!m_bRedraw) return 1;
  // Heights follow the terrain by default. The absolute type clears both switches, and the flat
  // type moves the terrain reference from the vertices to the pivot.
  int terrain = 1, pivotTerrain = 0;
  if (m_nHeightType == kHeightAbsolute) terrain = 0;
  if (m_nHeightType == kHeightFlat) terrain = 0, pivotTerrain = 1;
  auto fresh = std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), terrain, pivotTerrain, 1);
  // The previous bridge moves into fresh and lives until the new one has been through the base
  // class's Draw.
  std::swap(m_pVectors, fresh);
  double v[12];
  CalcBasePoints(v);
  for (int i = 0; i < 4; ++i) v[3 * i + 1] = 0;
  m_pVectors->AddVector(4, v, 1, 0);
  if (IsTextRect()) PrepareTextRect();
  // Must follow CalcBasePoints, which sets the pivot when it converts a corner form.
  m_pVectors->SetPivot(m_dX, GetHeight(kHeightOwn, 0), m_dY);
  // The parameter needs an engine instance, which a refused outline leaves
  // the bridge without.
  if (HasInstance()) m_pVectors->SetObjectParam(kParamPixelDrawing, m_bPixelDrawing);
  const int result = CPrimitive2::Draw();
  fresh.reset();
  return result;
}

// Each shape class passes a new object of its own type to the shared copy routine; a subclass
// without this override would be copied as a plain rectangle.
CMoveable2* CPrimitive2Rect::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CPrimitive2Rect(kind)); }

void CPrimitive2Rect::GetMinMaxBox(_LomixVec& min, _LomixVec& max) {
  const double h = GetHeight(kHeightAboveTerrain, 0);
  min.x = m_dCornerX1, min.y = h, min.z = m_dCornerZ1;
  max.x = m_dCornerX2, max.z = m_dCornerZ2;
  // The box rises above its base by a fifth of the distance between the corners: 500 apart gives
  // 100.
  max.y = h + Distance3(m_dCornerX1, 0, m_dCornerZ1, m_dCornerX2, 0, m_dCornerZ2, 0) / 5;
}

void CPrimitive2Rect::SetClientData(const CString& data, CString key) {
  // Data without this exact tag switches pixel drawing off. Without an engine instance the value
  // is only stored, and the next Draw passes it on.
  const int pixel = data.Find("<DRAWINGTYPE>Pixel</DRAWINGTYPE>") >= 0 ? 1 : 0;
  if (pixel != m_bPixelDrawing) {
    m_bPixelDrawing = pixel;
    if (HasInstance()) m_pVectors->SetObjectParam(kParamPixelDrawing, pixel);
  }
  CPrimitive2::SetClientData(data, std::move(key));
}

CString CPrimitive2Rect::GetGeneralInfoString() {
  const CString unit = CUnits::GetAltitudeString();
  CString length, width, rowL, rowW, text;
  length.Format("%.2lf %s", CUnits::OVHAltitudeToUserAltitude(m_dLength, true), unit.operator const char*());
  width.Format("%.2lf %s", CUnits::OVHAltitudeToUserAltitude(m_dWidth, true), unit.operator const char*());
  rowL.Format("<p var=\"%s\">%s</p>", "Length", length.operator const char*());
  rowW.Format("<p var=\"%s\">%s</p>", "Width", width.operator const char*());
  text.Format("%s\n%s\n%s", CMoveable2::GetGeneralInfoString().operator const char*(), rowL.operator const char*(), rowW.operator const char*());
  return text;
}

CString CPrimitive2Rect::GetStringToSave() {
  CString part;
  // Load reads the first six numbers by position, so their order is fixed; the parts after them
  // are found by their labels.
  part.Format("%lf %lf %lf %lf %lf %lf (%s) %lf (%s) %lf %lf (%s) %lf %lf ", m_dCornerX1, m_dCornerZ1, m_dCornerX2,
              m_dCornerZ2, m_dCornerAngle, GetHeight(kHeightOwn, 0), "Ang", m_dYaw, "XZ", m_dX, m_dY, "LnWd",
              m_dLength, m_dWidth);
  part += TextRectPart();
  if (m_nHeightType == kHeightFlat) {
    CString relative;
    relative.Format(" (%s) %lf", "PvtRlt", GetHeight(kHeightAboveTerrain, 0));
    part += relative;
  }
  // The base class's part comes first because Load reads the common parameters before the six
  // numbers.
  return CPrimitive2::GetStringToSave() + part + CAttachmentMoveable::GetStringToSave();
}

int CPrimitive2Rect::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  if (!LoadCommonParams(&profile)) throw CProfileError("Error reading parameters");
  double n[6];
  for (double& value : n)
    if (!TryReadDouble(profile, value) || !std::isfinite(value)) throw CProfileError("Error reading parameters");
  // Converts each x and z pair in place, so the fields below receive converted coordinates.
  CUnits::ConvertCoord(n[0], n[1], 1);
  CUnits::ConvertCoord(n[2], n[3], 1);
  m_dCornerX1 = n[0], m_dCornerZ1 = n[1], m_dCornerX2 = n[2], m_dCornerZ2 = n[3];
  m_dCornerAngle = n[4];
  if (OvIsLoadingOlderVersionThen(kHeightsVersion)) {
    m_dHeight = n[5];
    COVProfile tagged;
    tagged.SetBuffer(record);
    // In these older records the presence of this part is what makes the height type flat, and its
    // value replaces the sixth number.
    if (tagged.SetLabelInBuffer(CString("PvtRlt"))) {
      m_dHeight = TaggedDouble(tagged);
      m_nHeightType = kHeightFlat;
    }
  } else if (m_nHeightType == kHeightAbsolute) {
    m_dAbsHeight = n[5];
  } else {
    m_dHeight = n[5];
  }
  COVProfile tagged;
  tagged.SetBuffer(record);
  if (tagged.SetLabelInBuffer(CString("Ang"))) {
    m_dYaw = TaggedDouble(tagged);
    // The yaw now carries the whole turn; a remaining corner angle would be applied as well if the
    // corner form has to be converted.
    m_dCornerAngle = 0;
  } else {
    // The angle is kept too, because the corner conversion needs it to work out the sides.
    m_dYaw = m_dCornerAngle;
  }
  if (tagged.SetLabelInBuffer(CString("RcTxr"))) ReadTextRect(tagged);
  if (tagged.SetLabelInBuffer(CString("XZ"))) {
    double x = TaggedDouble(tagged);
    double z = TaggedDouble(tagged);
    CUnits::ConvertCoord(x, z, 1);
    m_dX = x, m_dY = z;
  }
  if (tagged.SetLabelInBuffer(CString("LnWd"))) {
    // The record holds the length before the width.
    const double length = TaggedDouble(tagged);
    m_dWidth = TaggedDouble(tagged);
    m_dLength = length;
    m_bCornerForm = 0;
  } else {
    m_bCornerForm = 1;
  }
  if (!CPrimitive2::Load(record)) return 0;
  // Draw is virtual, so a subclass must have read its own part before calling this Load, as the
  // contour map does. A pending corner form is converted inside this call, unless redraw is off.
  return Draw() ? 1 : 0;
}

CString CPrimitive2Rect::TextRectPart() const {
  CString part;
  // Without a description the part is empty. The field order must match ReadTextRect, and line
  // breaks in the text are folded so that the record stays on one line.
  if (const tRectText* d = m_pTextRect.get())
    part.Format("(%s) <{>%s<}> %d %d %lf <{>%s<}> %d <{>%s<}> <{>%s<}> %d %lf %d %d %d %d", "RcTxr",
                static_cast<const char*>(CProfile::ConverMultiLineToLine(d->text)), int(d->textColor),
                int(d->backgroundColor), d->backgroundOpacity, static_cast<const char*>(d->fontName), d->fontStyle,
                static_cast<const char*>(d->imageFile), static_cast<const char*>(d->frameFile), d->frameNumber,
                d->scale, d->textRelativeToImage, d->alignHorizontal, d->alignVertical, d->justification);
  return part;
}

void CPrimitive2Rect::ReadTextRect(COVProfile& profile) {
  // An existing description is reused, so its font size, which the record does not hold, stays as
  // it was.
  if (!m_pTextRect) m_pTextRect = std::make_unique<tRectText>();
  tRectText& d = *m_pTextRect;
  CString text;
  int textColor = 0, backgroundColor = 0;
  profile.GetStringFromBuffer(text);
  d.text = CProfile::ConverLineToMultiLine(text);
  profile.GetIntegerFromBuffer(&textColor);
  profile.GetIntegerFromBuffer(&backgroundColor);
  // Going through unsigned stops a negative int from spreading its sign bit into a wider long: -1
  // becomes 0xFFFFFFFF.
  d.textColor = static_cast<unsigned long>(static_cast<unsigned>(textColor));
  d.backgroundColor = static_cast<unsigned long>(static_cast<unsigned>(backgroundColor));
  profile.GetDoubleFromBuffer(&d.backgroundOpacity);
  profile.GetStringFromBuffer(d.fontName);
  profile.GetIntegerFromBuffer(&d.fontStyle);
  profile.GetStringFromBuffer(d.imageFile);
  profile.GetStringFromBuffer(d.frameFile);
  profile.GetIntegerFromBuffer(&d.frameNumber);
  profile.GetDoubleFromBuffer(&d.scale);
  profile.GetIntegerFromBuffer(&d.textRelativeToImage);
  profile.GetIntegerFromBuffer(&d.alignHorizontal);
  profile.GetIntegerFromBuffer(&d.alignVertical);
  profile.GetIntegerFromBuffer(&d.justification);
}

int CPrimitive2Rect::ComCreateRectangle(double x, double z, double height, double width, double length,
                                        COLORREF lineColor, double fillOpacity, COLORREF fillColor, int heightType,
                                        unsigned long group, CString name, CPrimitive2Rect** out) {
  auto rect = std::make_unique<CPrimitive2Rect>(0);
  if (name.IsEmpty()) name = rect->m_strName;
  // With redraw off, the size and position calls below only store values.
  rect->SetRedraw(0);
  if (!rect->Init(fillOpacity, lineColor, fillColor, heightType, name, group, CString(), kDefaultRadius, -1))
    return static_cast<int>(0x80000000u);
  // The constructor took the angle from the camera; a rectangle created by call starts unturned.
  rect->m_dCornerAngle = 0;
  unsigned long flags = 7;
  rect->SetDimensions(width, length, 0.0, flags);
  rect->SetPosition(x, z, height, 0, 0, 0);
  if (auto* store = dynamic_cast<CArmy2*>(ObjectStore())) store->AddToArmy(rect.get(), nullptr);
  // Ends the unique_ptr's ownership; until here a failed Init frees the rectangle on return. A
  // null out is allowed.
  CPrimitive2Rect* made = rect.release();
  made->SetRedraw(1);
  if (out) *out = made;
  return 0;
}

CPrimitive2Square::CPrimitive2Square(int treeKind) : CPrimitive2Rect(treeKind) {
  m_nKind = kKindSquare;
  m_strName = OvMakeIndexedName("New Square");
  m_strPropertyCaption = "Square Properties";
}

CMoveable2* CPrimitive2Square::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CPrimitive2Square(kind)); }

// Reshapes only the outline; the length and width fields keep the rectangle's values. With
// corner-form vertices (30, 40), (30, -40), (-30, -40), (-30, 40) the side is 80, and from the
// fixed C the result is about B (50, -40), D (-30, 40), A (50, 40).
void CPrimitive2Square::CalcBasePoints(double* out) {
  CPrimitive2Rect::CalcBasePoints(out);
  double* A = out;
  double* B = out + 3;
  double* C = out + 6;
  double* D = out + 9;
  const double s = std::max(GroundDistance(A, B), GroundDistance(C, B));
  // q numbers the direction in which the square grows from C, in quarter turns. Two x comparisons
  // give the bits, and swapping 2 and 3 puts the four cases in order round the circle.
  int q = C[0] - B[0] > 0 ? 1 : 0;
  if (A[0] - B[0] < 0) q += 2;
  if (q == 2)
    q = 3;
  else if (q == 3)
    q = 2;
  // Read after the base call, which may have just reset the angle to 0.
  const double g = m_dCornerAngle;
  // The quarter turn the angle falls in, for any angle a caller gives.
  const double quarters = std::trunc((g + 360) / 90);
  // 45 degrees gives 4.5, cut to 4, so k is 0; 120 gives k 1 and -90 gives k 3. An angle that is
  // not finite counts as 0, since casting it to int would be undefined.
  const int k = std::isfinite(quarters) ? static_cast<int>(std::fmod(quarters, 4.0)) : 0;
  if (k == 1 || k == 3) q = 3 - q;
  if (k == 1 || k == 2) q = (q + 2) % 4;
  const double r = 90.0 * q;
  auto dcos = [](double a) { return std::cos(kDegree * a); };
  auto dsin = [](double a) { return std::sin(kDegree * a); };
  // B and D are placed from C, and A from D, so D has to be written before A.
  B[0] = C[0] + s * dcos(r - g), B[1] = 0, B[2] = C[2] + s * dsin(r - g);
  D[0] = C[0] + s * dcos(90 - g + r), D[1] = 0, D[2] = C[2] + s * dsin(90 - g + r);
  A[0] = D[0] + s * dcos(r - g), A[1] = 0, A[2] = D[2] + s * dsin(r - g);
}

void RegisterRectShapes() {
  // The kind given here must match the one the constructor stores in m_nKind.
  RegisterShapeCreator(1000, kKindRect, [](int treeKind) -> CMoveable2* { return new CPrimitive2Rect(treeKind); });
  RegisterShapeCreator(1000, kKindSquare,
                       [](int treeKind) -> CMoveable2* { return new CPrimitive2Square(treeKind); });
  RegisterShapeCreator(1000, kKindContourMap,
                       [](int treeKind) -> CMoveable2* { return new CPrimitiveContourMap(treeKind); });
}
