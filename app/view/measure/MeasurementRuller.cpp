// CMeasurementRuller: the polyline, its spheres and its segment labels.
#include "app/view/measure/MeasurementRuller.h"

#include <algorithm>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/geometry/Geometry.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/view/measure/MeasureTexts.h"
#include "engine/api/geo/LomixGeo.h"
#include "wximpl/base/Assert.h"

namespace {

// The engine object parameter the labels get after each rebuild.
constexpr unsigned long kLabelObjectParams = 128;
// Label colours (0x00BBGGRR): yellow text and leader line on near black.
constexpr unsigned long kYellow = 0xFFFF;
constexpr unsigned long kLabelBackground = 0x141414;
constexpr int kLabelFontSize = 8;
constexpr unsigned kBold = 1;
constexpr double kLabelScale = 100000;

// The middle of the segment a-b: on a globe through earth-centred metres.
void Midpoint(const double* a, const double* b, bool globe, double* m) {
  for (int k = 0; k < 3; ++k) m[k] = (a[k] + b[k]) / 2;
  if (!globe) return;
  double ea[3] = {0, 0, 0}, eb[3] = {0, 0, 0};
  if (LomixGeoLatLong2Metric(a[0], a[1], a[2], &ea[0], &ea[1], &ea[2]) != 0 ||
      LomixGeoLatLong2Metric(b[0], b[1], b[2], &eb[0], &eb[1], &eb[2]) != 0)
    return;  // a point the geodesy refuses: the plain average, not a label at the earth's centre
  LomixGeoMetric2LatLong((ea[0] + eb[0]) / 2, (ea[1] + eb[1]) / 2, (ea[2] + eb[2]) / 2, &m[0], &m[1], &m[2]);
}

}  // namespace

namespace measure {

double MarkerRadius(const tRulerView& view, double x, double height, double y) {
  const double r = Distance3(view.camera[0], view.camera[1], view.camera[2], x, height, y, 0) * 0.003;
  return std::max(r, 0.001);
}

std::unique_ptr<SphereMarker> MakeMarker(double fillOpacity, int heightType) {
  auto sphere = std::make_unique<SphereMarker>(0);
  sphere->SetRedraw(0);
  sphere->Init(fillOpacity, 0, 0, heightType, CString(), 10, static_cast<unsigned long>(-1), CString(), 500, -1);
  return sphere;
}

double SizeMarker(SphereMarker& sphere, const tRulerView& view, double x, double height, double y) {
  const double r = MarkerRadius(view, x, height, y);
  sphere.m_dRadiusX = sphere.m_dRadiusZ = r;
  sphere.m_dHeight = 2 * r;
  sphere.Draw();
  return r;
}

void SetUpLabel(CTextLabel2& label, const double* at, const CString& text, bool absolute) {
  label.SetRedraw(0);
  if (absolute) label.SetHeightType(3, 1, 1);
  label.SetPivotAlignHorizontal(0);
  label.SetPosition(at[0], at[2], at[1], 0, 0, 0);
  label.SetFontSize(kLabelFontSize);
  label.SetFontStyle(kBold);
  label.SetFillOpacity(0, 0);
  label.SetTextForegroundColor(kYellow);
  label.SetTextBackgroundColor(kLabelBackground);
  label.SetLineColor(kYellow);
  label.SetLineToGroundType(2);
  label.SetMinSize(0);
  label.SetScale(kLabelScale);
  label.SetText(text);
  label.SetRedraw(1);
  MarkLabel(label);
}

void MarkLabel(CTextLabel2& label) {
  if (void* instance = label.GetLomixInstance()) Lx().D3DSetObjectParams(instance, kLabelObjectParams);
}

}  // namespace measure

CMeasurementRuller::CMeasurementRuller() { Create(); }

CMeasurementRuller::~CMeasurementRuller() {
  CleanNodes();
  CleanLabels();
  if (m_pPolyline) m_pPolyline->Destroy();
}

int CMeasurementRuller::Create() {
  OvAssert(m_pPolyline == nullptr, __FILE__, __LINE__, "ruler polyline made twice");
  // A plain polyline: absolute heights, no pivot of its own.
  m_pPolyline = std::make_unique<CLomixPrimitiveVectors>(nullptr, 0, 0, 0);
  return 1;
}

void CMeasurementRuller::Show(int on) {
  if (m_pPolyline) m_pPolyline->Show(on);
  for (auto& sphere : m_Spheres) sphere->Show(on);
  for (auto& label : m_Labels) label->Show(on);
}

void CMeasurementRuller::CleanNodes() { m_Spheres.clear(); }

void CMeasurementRuller::CleanLabels() { m_Labels.clear(); }

int CMeasurementRuller::AddVector(int count, double* points, int horizontal, const measure::tRulerView& view) {
  OvAssert(m_pPolyline != nullptr, __FILE__, __LINE__, "ruler without polyline");
  m_pPolyline->AddVector(count, points, 0, 0);
  if (m_bOnTerrain) m_pPolyline->SetDrawingMode(1);
  m_pPolyline->SetOutlineColor(1, 1, 0, 1);
  m_pPolyline->SetMinMaxVisibilityDistance(0, 1e9);
  CleanNodes();
  CleanLabels();
  for (int i = 0; i < count; ++i) {
    const double* p = points + 3 * i;
    // The sphere at the point.
    auto sphere = measure::MakeMarker(1, CMoveable2::kHeightAbsolute);
    sphere->SetOutlineOpacity(1.0, 0);
    sphere->m_nStyle = kSphereWhole;
    sphere->m_nSegmentDensity = 3;
    sphere->m_nNumOfSegments = 50;
    sphere->SetRedraw(1);
    const double r = measure::SizeMarker(*sphere, view, p[0], p[1], p[2]);
    sphere->SetPosition(p[0], p[2], m_bOnTerrain ? -r : p[1] - r, 0, 0, 0);
    m_Spheres.push_back(std::move(sphere));
    // The segment to the next point, unless it is a leg of a horizontal
    // ruler or there is no next point.
    const bool labelled = horizontal ? (i >= 1 && i < count - 2) : (i < count - 1);
    if (!labelled) continue;
    const double* q = p + 3;
    const double length = Distance3(p[0], p[1], p[2], q[0], q[1], q[2], 0);
    double m[3] = {0, 0, 0};
    Midpoint(p, q, view.globe, m);
    m[1] += std::max(1.0, length / 100);
    double value = measure::UserLength(length);
    CString unit(measure::ShortUnit());
    CString text;
    if (measure::ApplyUnitSwitch(value, unit))
      text.Format("%.2lf %s", value, static_cast<const char*>(unit));
    else
      text.Format("%.1lf %s", value, static_cast<const char*>(unit));
    auto label = std::make_unique<CTextLabel2>(0);
    measure::SetUpLabel(*label, m, text, true);
    m_Labels.push_back(std::move(label));
  }
  return 1;
}
