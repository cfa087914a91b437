// CMeasurement: the modes, the cursor pick and the distance tools. The
// vertical and location tools are in MeasurementTools.cpp.
#include "app/view/measure/Measurement.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/base/units/Units.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/view/Hud.h"
#include "app/view/camera/Plane.h"
#include "app/view/measure/MeasureArea.h"
#include "app/view/measure/MeasureTexts.h"
#include "app/view/render/Render.h"
#include "engine/api/geo/LomixGeo.h"
#include "engine/core/geo/GeoDatabase.h"
#include "wximpl/base/Assert.h"

namespace {

// The last drawn frame each tool rebuilt on (shared by every tool).
unsigned long dwFrameCounterAerial = 0;
unsigned long dwFrameCounterHorizontal = 0;

const char* const kAerialFirst =
    " Aerial Distance:\t\t%.2lf %s%c%c Elevation Difference:\t%.2lf %s%c%c Slope:\t\t\t%.2lf%c";
const char* const kAerialMore =
    " Aerial Distance:\t\t\t\t%.2lf %s%c%c Elevation Difference (First point to last point):\t%.2lf %s%c%c Slope "
    "(First point to last point):\t\t%.2lf%c";
const char* const kHorizontalFirst =
    " Horizontal Distance:\t%.2lf %s%c%c Elevation Difference:\t%.2lf %s%c%c Slope:\t\t\t%.2lf%c";
const char* const kHorizontalMore =
    " Horizontal Distance:\t\t\t%.2lf %s%c%c Elevation Difference (First point to last point):\t%.2lf %s%c%c "
    "Slope (First point to last point):\t\t%.2lf%c";

void Copy3(double* to, const double* from) { std::copy(from, from + 3, to); }

// The sphere that marks the point under the cursor (and the end points): a
// whole sphere above the terrain, redrawn after each of its settings.
std::unique_ptr<measure::SphereMarker> MakePointMarker() {
  auto sphere = measure::MakeMarker(2.0, CMoveable2::kHeightAboveTerrain);
  sphere->m_nStyle = kSphereWhole;
  sphere->Draw();
  sphere->m_nSegmentDensity = 3;
  sphere->Draw();
  sphere->m_nNumOfSegments = 50;
  sphere->Draw();
  sphere->SetRedraw(1);
  return sphere;
}

}  // namespace

CMeasurement::CMeasurement(CRenderWnd* window) : m_pWindow(window) {
  // A new tool has rebuilt on no frame yet and sent nothing. Its window may
  // be a new one (the next project's) that numbers its frames afresh: a
  // frame number the last window's tool rebuilt on would otherwise drop this
  // tool's first rebuild, and the last tool's location texts its first
  // message.
  dwFrameCounterAerial = dwFrameCounterHorizontal = ~0UL;
  ResetSharedToolState();
}

CMeasurement::~CMeasurement() { CleanUp(0); }

void CMeasurement::SetMode(unsigned mode) {
  m_bMeasuring = 0;
  m_nMode = mode;
}

void CMeasurement::Stop() {
  CleanUp(0);
  m_bMeasuring = 0;
  if (m_nMode == kModeAerialOnTerrain) {
    m_nMode = 0;
    if (m_pWindow) m_pWindow->SetInputMode(0);
  }
}

void CMeasurement::Draw(int type) {
  measure::UseMessageBar(m_pWindow ? m_pWindow->GetHud() : nullptr, 1, 0);
  switch (m_nMode) {
    case kModeLocation: DrawMeasureLocation(type); break;
    case kModeHorizontal: DrawMeasureHorizontalDist(type); break;
    case kModeAerial:
    case kModeAerialOnTerrain: DrawMeasureDist(type); break;
    case kModeVertical: DrawMeasureVertical(type); break;
    default: break;
  }
}

void CMeasurement::CleanUp(int lastOnly) {
  if (!m_Rulers.empty()) {
    if (lastOnly)
      m_Rulers.pop_back();
    else
      m_Rulers.clear();
    m_nPointCount = 0;
    m_dTotal = 0;
  }
  m_VerticalLabels.clear();
  m_pEndPoints[0].reset();
  m_pEndPoints[1].reset();
  m_pCursorSphere.reset();
  FreePoints();
  measure::UseMessageBar(m_pWindow ? m_pWindow->GetHud() : nullptr, 0, 0);
}

void CMeasurement::FreePoints() {
  m_bHavePoints = false;
  m_Points.clear();
  m_Heights.clear();
}

CPoint CMeasurement::Cursor() const {
  tagPOINT p{0, 0};
  GetCursorPos(&p);
  m_pWindow->ScreenToClient(&p);
  return CPoint(p.x, p.y);
}

double CMeasurement::Pitch(const double* a, const double* b) {
  double pitch = 0, yaw = 0;
  LomixGeoAim(a, b, &pitch, &yaw);
  return pitch;
}

double CMeasurement::Ground(double x, double y, int mode, int objectKinds) const {
  CRender* render = m_pWindow ? m_pWindow->GetRender() : nullptr;
  return render ? render->GetGroundHeight(x, y, 0, mode, 0, objectKinds, nullptr, 0) : 0;
}

measure::tRulerView CMeasurement::RulerView() const {
  measure::tRulerView view;
  if (CPlane* plane = m_pWindow ? m_pWindow->GetPlane() : nullptr) {
    view.camera[0] = plane->m_dX;
    view.camera[1] = plane->m_dHeight;
    view.camera[2] = plane->m_dY;
  }
  CRender* render = m_pWindow ? m_pWindow->GetRender() : nullptr;
  view.globe = render ? render->m_bGlobe != 0 : GeoDatabaseIsGlobe();
  return view;
}

bool CMeasurement::NewFrame(unsigned long& counter) const {
  const unsigned long frame = m_pWindow->GetFrameCounter();
  if (frame == counter) return false;
  counter = frame;
  return true;
}

bool CMeasurement::PickCursor(double* p, double* e, double* s) {
  OvAssert(m_pWindow != nullptr, __FILE__, __LINE__, "measurement without render window");
  const CPoint cursor = Cursor();
  const bool hide = m_nMode == kModeAerial || m_nMode == kModeHorizontal;
  CMeasurementRuller* ruler = m_Rulers.empty() ? nullptr : m_Rulers.back().get();
  if (hide) {
    if (ruler) ruler->Show(0);
    if (m_pCursorSphere) m_pCursorSphere->Show(0);
  }
  int mask = hide ? kPickObjectsAndTerrain : 0;
  unsigned object = static_cast<unsigned>(-1);
  double x = 0, y = 0, height = 0;
  CRender* render = m_pWindow->GetRender();
  // A failed pick leaves what was hidden hidden until a later pick succeeds.
  if (!render || !render->Screen2World(cursor.x, cursor.y, &x, &y, &height, &mask, object, nullptr)) return false;
  if (hide) {
    if (ruler) ruler->Show(1);
    if (m_pCursorSphere) m_pCursorSphere->Show(1);
  }
  p[0] = x;
  p[1] = height;
  p[2] = y;
  *e = measure::UserLength(height - m_First[1]);
  *s = Pitch(m_First, p);
  return true;
}

void CMeasurement::ShowInfo(double elevationDifference, double slope) {
  double d = measure::UserLength(m_dCurrent + m_dTotal);
  const CString altitude = CUnits::GetAltitudeString();
  CString unit = altitude;
  measure::ApplyUnitSwitch(d, unit);
  const bool first = m_nPointCount == 2;
  const char* format = m_nMode == kModeHorizontal ? (first ? kHorizontalFirst : kHorizontalMore)
                                                  : (first ? kAerialFirst : kAerialMore);
  CString text;
  text.Format(format, d, static_cast<const char*>(unit), 13, 10, elevationDifference,
              static_cast<const char*>(altitude), 13, 10, slope, 176);
  measure::SendResult(text);
}

void CMeasurement::CreateArealRuler(double x, double height, double y) {
  OvAssert(!m_Rulers.empty() && m_bHavePoints, __FILE__, __LINE__, "aerial ruler without points");
  Copy3(Slot(m_Points, 0), m_First);
  const double p[3] = {x, height, y};
  Copy3(Slot(m_Points, m_nPointCount - 1), p);
  CMeasurementRuller& ruler = *m_Rulers.back();
  if (m_nMode == kModeAerialOnTerrain || m_nMode == kModeOnTerrainAlias) ruler.m_bOnTerrain = 1;
  ruler.AddVector(m_nPointCount, m_Points.data(), 0, RulerView());
}

void CMeasurement::CreateHorizontalRuler(double x, double height, double y) {
  OvAssert(!m_Rulers.empty() && m_bHavePoints, __FILE__, __LINE__, "horizontal ruler without points");
  const double level = std::max(m_dLevel, height);
  Copy3(Slot(m_Points, 0), m_First);
  const double up[3] = {m_First[0], level, m_First[2]};
  Copy3(Slot(m_Points, 1), up);
  for (int i = 1; i <= m_nPointCount; ++i) Slot(m_Points, i)[1] = level;
  const double across[3] = {x, level, y}, down[3] = {x, height, y};
  Copy3(Slot(m_Points, m_nPointCount), across);
  Copy3(Slot(m_Points, m_nPointCount + 1), down);
  m_Rulers.back()->AddVector(m_nPointCount + 2, m_Points.data(), 1, RulerView());
}

void CMeasurement::DrawCursorPoint(double x, double height, double y) {
  if (m_nMode == kModeAerialOnTerrain || m_nMode == kModeOnTerrainAlias) return;
  if (!m_pCursorSphere) m_pCursorSphere = MakePointMarker();
  const double r = measure::SizeMarker(*m_pCursorSphere, RulerView(), x, height, y);
  m_pCursorSphere->SetPosition(x, y, height - Ground(x, y, 0, 0) - r, 0, 0, 0);
}

void CMeasurement::DrawEndPoints(double x, double height, double y) {
  const measure::tRulerView view = RulerView();
  const double* at[2] = {m_First, nullptr};
  const double second[3] = {x, height, y};
  at[1] = second;
  for (int k = 0; k < 2; ++k) {
    if (!m_pEndPoints[k]) m_pEndPoints[k] = MakePointMarker();
    const double r = measure::SizeMarker(*m_pEndPoints[k], view, at[k][0], at[k][1], at[k][2]);
    m_pEndPoints[k]->SetPosition(at[k][0], at[k][2], at[k][1] - Ground(at[k][0], at[k][2], 0, 0) - r, 0, 0, 0);
  }
}

void CMeasurement::RightClick(const double* p, void (CMeasurement::*makeRuler)(double, double, double)) {
  if (!m_bHavePoints) {
    // Nothing drawn yet: measuring ends.
    m_pWindow->SetInputMode(0);
  } else if (m_nPointCount == 2) {
    // Only the first point: the ruler goes.
    CleanUp(1);
  } else {
    // Finished at the last fixed point; the ruler stays.
    --m_nPointCount;
    (this->*makeRuler)(m_LastFixed[0], m_LastFixed[1], m_LastFixed[2]);
    m_dCurrent = 0;
    ShowInfo(measure::UserLength(m_LastFixed[1] - m_First[1]), Pitch(m_First, m_LastFixed));
    FreePoints();
    DrawCursorPoint(p[0], p[1], p[2]);
  }
}

void CMeasurement::StartRuler(const double* p, int slots) {
  Copy3(m_First, p);
  m_nPointCount = 1;
  m_dTotal = m_dCurrent = 0;
  m_Rulers.push_back(std::make_unique<CMeasurementRuller>());
  // The first click starts the points with the first point in slot 0 (there
  // is no earlier array to copy from).
  m_Points.assign(3 * static_cast<std::size_t>(slots), 0.0);
  Copy3(Slot(m_Points, 0), p);
  m_bHavePoints = true;
}

void CMeasurement::DrawMeasureDist(int type) {
  double p[3] = {0, 0, 0}, e = 0, s = 0;
  if (!PickCursor(p, &e, &s)) return;
  if (type == kMsgRightDown) {
    RightClick(p, &CMeasurement::CreateArealRuler);
    return;
  }
  if (type == kMsgLeftDown) {
    if (!m_bHavePoints) {
      StartRuler(p, 1);
    } else {
      Copy3(Slot(m_Points, m_nPointCount - 1), p);
      Copy3(m_LastFixed, p);
    }
    m_dTotal += m_dCurrent;
    ++m_nPointCount;
    // One more slot, the cursor's, which starts at the clicked point.
    m_Points.insert(m_Points.end(), p, p + 3);
    return;
  }
  if (!m_bHavePoints) {
    DrawCursorPoint(p[0], p[1], p[2]);
    return;
  }
  if (!NewFrame(dwFrameCounterAerial)) return;
  CreateArealRuler(p[0], p[1], p[2]);
  LomixGeoDist(&m_dCurrent, Slot(m_Points, m_nPointCount - 2), Slot(m_Points, m_nPointCount - 1));
  ShowInfo(e, s);
}

void CMeasurement::DrawMeasureHorizontalDist(int type) {
  double p[3] = {0, 0, 0}, e = 0, s = 0;
  if (!PickCursor(p, &e, &s)) return;
  if (type == kMsgRightDown) {
    RightClick(p, &CMeasurement::CreateHorizontalRuler);
    return;
  }
  if (type == kMsgLeftDown) {
    if (!m_bHavePoints) {
      // count + 2 slots; the heights start with the first point's.
      StartRuler(p, 3);
      m_dLevel = p[1];
      m_Heights.assign(1, p[1]);
    } else {
      Copy3(Slot(m_Points, m_nPointCount), p);
      Copy3(m_LastFixed, p);
    }
    m_dTotal += m_dCurrent;
    ++m_nPointCount;
    m_Points.resize(3 * static_cast<std::size_t>(m_nPointCount + 2), 0.0);
    m_Heights.resize(static_cast<std::size_t>(m_nPointCount), p[1]);
    m_Heights.back() = p[1];
    for (double h : m_Heights) m_dLevel = std::max(m_dLevel, h);
    return;
  }
  if (!m_bHavePoints) {
    DrawCursorPoint(p[0], p[1], p[2]);
    return;
  }
  if (!NewFrame(dwFrameCounterHorizontal)) return;
  m_pCursorSphere.reset();
  CreateHorizontalRuler(p[0], p[1], p[2]);
  const double level = Slot(m_Points, 1)[1];
  const double a[3] = {Slot(m_Points, m_nPointCount - 1)[0], level, Slot(m_Points, m_nPointCount - 1)[2]};
  const double b[3] = {Slot(m_Points, m_nPointCount)[0], level, Slot(m_Points, m_nPointCount)[2]};
  LomixGeoDist(&m_dCurrent, a, b);
  ShowInfo(e, s);
}

std::unique_ptr<IMeasurementTool> CMeasurementFactory::CreateMeasurement(CRenderWnd& window) {
  return std::make_unique<CMeasurement>(&window);
}

unsigned CMeasurementFactory::CreateAreaMeasure(CRenderWnd& window) {
  // The store owns the polygon from OnBeginEdit on; without a store there
  // is nothing to own it.
  if (!window.GetArmy()) return CRenderWnd::kNone;
  auto* area = new CMeasureArea(&window);
  area->OnBeginEdit();
  return area->GetObjectID();
}

IMeasurementFactory* MeasurementFactory() {
  static CMeasurementFactory factory;
  return &factory;
}
