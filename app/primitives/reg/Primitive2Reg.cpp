/*
 * Holds what the centre-and-radii shapes share: vertex computation, size requests, record reading
 * and writing, and the hand-over to the drawing bridge. Setters store a value and call the virtual
 * Draw; the concrete shape builds its points and returns them through DrawOutline. The record
 * helpers read in sequence from one reader, so their order must follow the record. Creation
 * switches redraw off, fills the shape and ends in PlaceAndStore, which switches it on again.
 */
#include "app/primitives/reg/Primitive2Reg.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "app/base/bridge/LomixPrimitive.h"
#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Paths.h"
#include "app/base/shared/Versions.h"
#include "app/base/units/Units.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/fields/MapField.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/reg/RegHelpers.h"

namespace {
// Projects older than this version have their record heights read by the "PvtRlt" tag instead of
// the height type.
constexpr const char* kHeightTypesVersion = "4.06.000";
constexpr UINT kWarningStyle = 32;
}  // namespace

CPrimitive2Reg::CPrimitive2Reg(int treeKind) : CPrimitive2(treeKind) {
  m_dwFlags = 0xC;
  m_strName = OvMakeIndexedName("New Regular");
  m_strPropertyCaption = CString("Regular Properties");
}

int CPrimitive2Reg::Init(double fillOpacity, COLORREF lineColor, COLORREF fillColor, int heightType,
                         const CString& name, int segments, unsigned long group, const CString& tooltip,
                         double radius, int flags) {
  // A count below 1 would size the outline to nothing (or, negative, beyond
  // any memory); 1 and 2 are stored as they are.
  if (segments < kMinRecordSegments) return 0;
  m_nNumOfSegments = BoundSegments(segments);
  return CPrimitive2::Init(fillOpacity, lineColor, fillColor, heightType, name, group, tooltip, radius, flags);
}

CMoveable2* CPrimitive2Reg::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CPrimitive2Reg(kind)); }

void CPrimitive2Reg::SetRadiusX(double radius) {
  m_dRadiusX = radius;
  Draw();
}

void CPrimitive2Reg::SetRadiusZ(double radius) {
  m_dRadiusZ = radius;
  Draw();
}

void CPrimitive2Reg::SetNumOfSegments(int count) {
  // An unusable count is dropped silently, leaving the old outline in place; it is not clamped to
  // the nearest limit.
  if (count < kMinSegments || count > kMaxSegments) return;
  m_nNumOfSegments = count;
  Draw();
}

// The flags go in as the request and come out as what was done. Flags 7 with width 10 and depth 4
// set the radii to 5 and 2 and return 3, as height is not supported.
void CPrimitive2Reg::SetDimensions(double width, double depth, double, unsigned long& flags) {
  SetRedraw(0);
  unsigned long result = 0;
  if (flags & 1) {
    SetRadiusX(width * 0.5);
    result |= 1;
  }
  if (flags & 2) {
    m_dRadiusZ = depth * 0.5;
    Draw();
    result |= 2;
  }
  flags = result;
  // Redraw is on afterwards even if the caller had switched it off before.
  SetRedraw(1);
}

void CPrimitive2Reg::SymetricSetDimensions(CPrimitive2Reg* shape, double width, double depth, double,
                                           unsigned long& flags) {
  double value = 0;
  unsigned long report = 0;
  if ((flags & 1) && (flags & 2)) {
    // Only the extent that decided the radius is reported. Width 10 and depth 6 give report 2 and
    // a radius of 3.
    report = width < depth ? 1 : 2;
    value = width < depth ? width : depth;
  } else if (flags & 1) {
    report = 1;
    value = width;
  } else if (flags & 2) {
    report = 2;
    value = depth;
  }
  if (report == 0 || value == 0) {
    flags = 0;
    return;
  }
  const double r = value * 0.5;
  // This already draws, while radius Z may still hold its old value, so another Draw must follow
  // once both are set.
  shape->SetRadiusX(r);
  shape->m_dRadiusZ = r;
  shape->Draw();
  shape->Draw();
  flags = report;
}

void CPrimitive2Reg::GetDimensions(double& width, double& depth, double& height) {
  // Radii are stored with their sign, but an extent is reported as positive.
  width = std::fabs(2 * m_dRadiusX);
  depth = std::fabs(2 * m_dRadiusZ);
  height = 0;
}

// The caller provides room for three doubles per vertex. With 4 segments and radii 2 and 1 the
// points are (2,0,0), (0,0,1), (-2,0,0) and (0,0,-1), relative to the centre.
void CPrimitive2Reg::CalcBasePoints(double* out) {
  const double step = 360.0 / m_nNumOfSegments;
  for (int i = 0; i < m_nNumOfSegments; ++i) {
    const double a = i * step;
    out[3 * i] = m_dRadiusX * CUnits::DCOS(a);
    out[3 * i + 1] = 0;
    out[3 * i + 2] = m_dRadiusZ * CUnits::DSIN(a);
  }
}

void CPrimitive2Reg::GetMinMaxBox(_LomixVec& min, _LomixVec& max) {
  double x0 = m_dX, y0 = m_dY, x1 = m_dX, y1 = m_dY;
  // Both corners start at the centre and are moved apart by the radii. The yaw is not taken into
  // account.
  AddOffset(&x0, &y0, -m_dRadiusX, -m_dRadiusZ);
  AddOffset(&x1, &y1, m_dRadiusX, m_dRadiusZ);
  min.x = x0;
  min.y = m_dHeight;
  min.z = y0;
  max.x = x1;
  // The flat shape gets a nominal thickness of a fifth of radius X, so a radius of 100 makes the
  // box 20 high. Ground y goes into the box's z, since its y is the height.
  max.y = m_dHeight + m_dRadiusX / 5;
  max.z = y1;
}

CString CPrimitive2Reg::RadiusRow(const char* caption, double metres) {
  CString value;
  value.Format("%.2lf %s", CUnits::OVHAltitudeToUserAltitude(std::fabs(metres), true),
               static_cast<const char*>(CUnits::GetAltitudeString()));
  CString row;
  row.Format("<p var=\"%s\">%s</p>", caption, static_cast<const char*>(value));
  return row;
}

CString CPrimitive2Reg::GetGeneralInfoString() {
  CString text;
  text.Format("%s\n%s", static_cast<const char*>(CMoveable2::GetGeneralInfoString()),
              static_cast<const char*>(RadiusRow("Radius", m_dRadiusX)));
  return text;
}

int CPrimitive2Reg::BoundSegments(int count) {
  // Only the upper limit is handled here; Init and ReadSegments refuse counts that are too low
  // themselves.
  if (count <= kMaxRecordSegments) return count;
  CString text;
  text.Format("A shape asks for %d outline points; it is drawn with %d.", count, kMaxRecordSegments);
  OvWarningMessage(text, kWarningStyle);
  return kMaxRecordSegments;
}

void CPrimitive2Reg::ReadPrefix(COVProfile& profile) {
  if (!LoadCommonParams(&profile)) throw CProfileError("Error reading parameters");
}

bool CPrimitive2Reg::ReadSegments(COVProfile& profile, int& count, int minimum) {
  int n = 0;
  profile.GetIntegerFromBuffer(&n);
  if (n < minimum) return false;
  count = BoundSegments(n);
  return true;
}

bool CPrimitive2Reg::ReadOlderCentre(COVProfile& profile, double& height) {
  int count = 0;
  double cx = 0, cy = 0, ax = 0, ay = 0;
  profile.GetIntegerFromBuffer(&count);
  for (double* value : {&cx, &cy, &ax, &ay, &height}) profile.GetDoubleFromBuffer(value);
  // Keeping 16 bits turns 65540 into 4 and 65536 into 0, which is then refused. The result cannot
  // exceed 65535, so BoundSegments is not needed.
  count = static_cast<int>(static_cast<unsigned>(count) & 0xFFFFu);
  if (count < kMinRecordSegments) return false;
  CUnits::ConvertCoord(cx, cy, 1);
  CUnits::ConvertCoord(ax, ay, 1);
  m_nNumOfSegments = count;
  m_dX = cx;
  m_dY = cy;
  // Each distance changes one coordinate only, so the single point gives both half-axes.
  m_dRadiusX = Distance(cx, cy, ax, cy);
  m_dRadiusZ = Distance(cx, cy, cx, ay);
  return true;
}

bool CPrimitive2Reg::ApplyRecordHeight(const CString& record, double height) {
  COVProfile profile;
  profile.SetBuffer(record);
  if (OvIsLoadingOlderVersionThen(kHeightTypesVersion)) {
    // The record's height stays the relative height when the tag fails.
    m_dHeight = height;
    if (profile.SetLabelInBuffer(CString("PvtRlt"))) {
      // A tag whose number cannot be read (or is no finite number) fails the
      // record as its leading numbers do, rather than passing as a missing
      // tag: the shape would stand at the record's height with the wrong
      // height type.
      double relative = 0;
      if (!TryReadDouble(profile, relative) || !std::isfinite(relative)) return false;
      m_dHeight = relative;
      m_nHeightType = kHeightFlat;
    }
  } else if (m_nHeightType == kHeightAbsolute) {
    m_dAbsHeight = height;
  } else {
    m_dHeight = height;
  }
  return true;
}

CString CPrimitive2Reg::WholeRecord(const CString& part, const char* relativeFormat) {
  CString relative;
  // The caller's format must take a string and then a double, and its spacing must suit the end of
  // the part. Other height types add nothing.
  if (m_nHeightType == kHeightFlat) relative.Format(relativeFormat, "PvtRlt", m_dHeight);
  return CPrimitive2::GetStringToSave() + part + relative + CAttachmentMoveable::GetStringToSave();
}

void CPrimitive2Reg::PlaceAndStore(double x, double y, double height) {
  SetPosition(x, y, height, 0, 0, 0);
  // Without a CArmy2 store the shape is placed but not added, and the creation call still
  // succeeds.
  if (auto* store = dynamic_cast<CArmy2*>(ObjectStore())) store->AddToArmy(this, nullptr);
  SetRedraw(1);
}

int CPrimitive2Reg::DrawOutline(const double* points, int count, int closed) {
  // Emptied first on purpose: assigning straight away would build the new bridge while the old one
  // still exists.
  m_pVectors.reset();
  m_pVectors = std::make_unique<CLomixPrimitiveVectors>(
      GetLomixCallback(), m_nHeightType != kHeightFlat && m_nHeightType != kHeightAbsolute,
      m_nHeightType == kHeightFlat, 1);
  m_pVectors->AddVector(count, const_cast<double*>(points), closed, 0);
  // The pivot takes the height in the middle, between the two ground coordinates.
  m_pVectors->SetPivot(m_dX, GetHeight(kHeightOwn, 0), m_dY);
  // The call names the base class because the virtual Draw would lead back into the concrete shape
  // and recurse without end.
  return CPrimitive2::Draw();
}

void CPrimitive2Reg::PropFieldUpdateData(CFieldValueMap* map) {
  CPrimitive2::PropFieldUpdateData(map);
  if (map->IsQuery()) {
    // Radii are given with their stored sign, unlike in GetDimensions.
    map->SetAt(0x20037, CFieldVariant::Double(m_dRadiusX));
    map->SetAt(0x20038, CFieldVariant::Double(m_dRadiusZ));
    map->SetAt(0x2003E, CFieldVariant::Int(m_nNumOfSegments));
    return;
  }
  for (unsigned id : {0x20037u, 0x20038u, 0x2003Eu}) CMapField::Apply<CPrimitive2Reg>(this, *map, id);
}
