/*
 * Draws and stores a closed outline with two independent half-axes. It builds on the arc for the
 * tagged values, the yaw and the final load step, but takes its vertices from the base's
 * CalcBasePoints, so the inherited angles do not affect the outline. Its record accordingly
 * carries no angles.
 */
#include "app/primitives/reg/Ellipse.h"

#include <memory>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/shared/Paths.h"

CPrimitive2Ellipse::CPrimitive2Ellipse(int treeKind) : CPrimitive2Arc(treeKind) {
  m_nKind = 7;
  m_dwFlags = 0x68;
  m_strName = OvMakeIndexedName("New Ellipse");
  m_strPropertyCaption = CString("Ellipse Properties");
}

int CPrimitive2Ellipse::Draw() {
  if (!m_bRedraw) return 1;
  // CalcBasePoints writes three doubles for each vertex and is given no buffer size, so the array
  // must match m_nNumOfSegments exactly.
  std::vector<double> points(3 * size_t(m_nNumOfSegments));
  CalcBasePoints(points.data());
  // The outline is always closed, so the last vertex joins the first and no repeated vertex is
  // needed.
  return DrawOutline(points.data(), m_nNumOfSegments, 1);
}

int CPrimitive2Ellipse::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  // When the tag is found, the reader stands just behind it, where ReadTagged expects the vertex
  // count.
  if (!profile.SetLabelInBuffer(CString("Elp"))) {
    // The older form: the centre and a point on the axes for the radii.
    COVProfile older;
    older.SetBuffer(record);
    double height = 0, shapeYaw = 0;
    ReadPrefix(older);
    if (!ReadOlderCentre(older, height)) return 0;
    // The shape yaw directly follows the height here, whereas the older arc record has two points
    // in between. It must be stored before FinishLoad, which falls back on it.
    older.GetDoubleFromBuffer(&shapeYaw);
    m_dShapeYaw = shapeYaw;
    if (!ApplyRecordHeight(record, height)) throw CProfileError("Error reading parameters");
    return FinishLoad(record);
  }
  if (!ReadTagged(profile, record)) return 0;
  return FinishLoad(record);
}

CMoveable2* CPrimitive2Ellipse::CreateCopy(int kind) {
  return CMoveable2::CreateCopy(new CPrimitive2Ellipse(kind));
}

int CPrimitive2Ellipse::ComCreateEllipse(double x, double y, double height, double radiusX, double radiusZ,
                                         int segments, COLORREF lineColor, double fillOpacity, COLORREF fillColor,
                                         int heightType, unsigned long group, CString name,
                                         CPrimitive2Ellipse** out) {
  auto ellipse = std::make_unique<CPrimitive2Ellipse>(0);
  if (name.IsEmpty()) name = ellipse->m_strName;
  // Drawing is held back until PlaceAndStore has given the ellipse its position, so the setters
  // only store values.
  ellipse->SetRedraw(0);
  if (!ellipse->Init(fillOpacity, lineColor, fillColor, heightType, name, segments, group, CString(), 500.0, -1))
    return static_cast<int>(0x80000000u);
  ellipse->m_dShapeYaw = 0;
  ellipse->SetRadiusX(radiusX);
  ellipse->m_dRadiusZ = radiusZ;
  ellipse->Draw();
  CPrimitive2Ellipse* made = ellipse.release();
  made->PlaceAndStore(x, y, height);
  if (out) *out = made;
  return 0;
}

CString CPrimitive2Ellipse::GetStringToSave() {
  // Brings the shape yaw in line with the yaw before both are written; the object itself is
  // changed by saving.
  m_dShapeYaw = m_dYaw;
  CString part;
  part.Format(" (Elp) %d %lf %lf %lf %lf %lf %lf (%s) %lf ", m_nNumOfSegments, m_dX, m_dY, GetHeight(kHeightOwn, 0),
              m_dRadiusX, m_dRadiusZ, m_dShapeYaw, "Ang", m_dYaw);
  return WholeRecord(part, "(%s) %lf ");
}
