/*
 * Specialises the ellipse to a single radius. Radius X is the one that counts: Draw copies it to
 * radius Z before the ellipse draws, and the record holds it once. Load reads its untagged record
 * by itself, without the arc's ReadTagged and FinishLoad, but uses the same base helpers for
 * prefix, count and height.
 */
#include "app/primitives/reg/Circle.h"

#include <initializer_list>
#include <memory>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/shared/Paths.h"
#include "app/base/units/Units.h"

// The base constructors have already run, so these values replace those of the ellipse, the arc
// and the regular shape.
CPrimitive2Circle::CPrimitive2Circle(int treeKind) : CPrimitive2Ellipse(treeKind) {
  m_nKind = 6;
  m_dwFlags = 0xC8;
  m_strName = OvMakeIndexedName("New Circle");
  m_strPropertyCaption = CString("Circle Properties");
  m_dShapeYaw = 0;
}

void CPrimitive2Circle::SetDimensions(double width, double depth, double height, unsigned long& flags) {
  SymetricSetDimensions(this, width, depth, height, flags);
}

int CPrimitive2Circle::Draw() {
  if (!m_bRedraw) return 1;
  // The copy happens only when drawing is on. Until then radius Z may differ from radius X, and a
  // radius Z set by itself is lost at the next drawing.
  m_dRadiusZ = m_dRadiusX;
  return CPrimitive2Ellipse::Draw();
}

int CPrimitive2Circle::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  // The values have no tag to search for, so the prefix must be read first to bring the reader to
  // the vertex count.
  ReadPrefix(profile);
  int count = 0;
  double x = 0, y = 0, height = 0, radius = 0;
  if (!ReadSegments(profile, count)) return 0;
  for (double* value : {&x, &y, &height, &radius}) profile.GetDoubleFromBuffer(value);
  CUnits::ConvertCoord(x, y, 1);
  m_nNumOfSegments = count;
  m_dX = x;
  m_dY = y;
  m_dRadiusX = m_dRadiusZ = radius;
  if (!ApplyRecordHeight(record, height)) return 0;
  COVProfile tags;
  tags.SetBuffer(record);
  if (tags.SetLabelInBuffer(CString("Ang"))) {
    double yaw = 0;
    if (!TryReadDouble(tags, yaw)) {
      // An unreadable yaw refuses the record with m_dHeight set to its leading height, whatever
      // ApplyRecordHeight stored there. A missing "Ang" tag is no error and leaves the yaw as it
      // was.
      m_dHeight = height;
      return 0;
    }
    m_dYaw = yaw;
  }
  if (!CPrimitive2::Load(record)) return 0;
  return Draw() ? 1 : 0;
}

CMoveable2* CPrimitive2Circle::CreateCopy(int kind) {
  return CMoveable2::CreateCopy(new CPrimitive2Circle(kind));
}

int CPrimitive2Circle::ComCreateCircle(double x, double y, double height, double radius, int segments,
                                       COLORREF lineColor, double fillOpacity, COLORREF fillColor, int heightType,
                                       unsigned long group, CString name, CPrimitive2Circle** out) {
  auto circle = std::make_unique<CPrimitive2Circle>(0);
  if (name.IsEmpty()) name = circle->m_strName;
  circle->SetRedraw(0);
  if (!circle->Init(fillOpacity, lineColor, fillColor, heightType, name, segments, group, CString(), 500.0, -1))
    return static_cast<int>(0x80000000u);
  // Setting radius X is enough, since the first real drawing copies it to radius Z.
  circle->SetRadiusX(radius);
  CPrimitive2Circle* made = circle.release();
  made->PlaceAndStore(x, y, height);
  if (out) *out = made;
  return 0;
}

CString CPrimitive2Circle::GetStringToSave() {
  CString part;
  part.Format("%d %lf %lf %lf %lf (%s) %lf", m_nNumOfSegments, m_dX, m_dY, GetHeight(kHeightOwn, 0), m_dRadiusX,
              "Ang", m_dYaw);
  // The part ends without a space, so the format for the relative height starts with one.
  return WholeRecord(part, " (%s) %lf");
}
