// CMeasurement: the vertical tool (a label that follows the cursor up and
// down the vertical line through the first point) and the location tool
// (the coordinates and altitude under the cursor, sent when they change).
#include <cmath>
#include <memory>

#include "app/base/shared/EmptyEntries.h"
#include "app/base/units/Units.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/store/Army2.h"
#include "app/view/measure/MeasureTexts.h"
#include "app/view/measure/Measurement.h"
#include "app/view/render/Render.h"
#include "wximpl/base/Assert.h"

namespace {

// The last drawn frame the vertical tool followed the cursor on, and the
// ground height at its first point (shared by every tool).
unsigned long dwFrameCounterVertical = 0;
double AccurateGroundHeightAtPoint = 0;
// The texts the location tool sent last.
CString OldStrX, OldStrZ, OldStrValHeight;

// Height type of an object lying on the terrain.
constexpr int kHeightOnTerrain = 2;
// Below this a picked x or y is no terrain point.
constexpr double kNoTerrain = -1e9;

const char* const kVerticalMessage =
    " First point height:\t\t%.2lf %s%c%c Second point height:\t%.2lf %s%c%c Elevation difference:\t%.2lf %s";
const char* const kLocationMessage = " %s: \t%s%c%c %s: \t%s%c%c Altitude: \t%s";

}  // namespace

void CMeasurement::ResetSharedToolState() {
  dwFrameCounterVertical = ~0UL;
  OldStrX.Empty();
  OldStrZ.Empty();
  OldStrValHeight.Empty();
}

void CMeasurement::DrawMeasureVertical(int type) {
  OvAssert(m_pWindow != nullptr, __FILE__, __LINE__, "measurement without render window");
  if (type == kMsgRightDown) {
    if (m_bMeasuring)
      m_bMeasuring = 0;
    else
      m_pWindow->SetInputMode(0);
    return;
  }
  if (type == kMsgLeftDown) {
    if (m_bMeasuring) {
      m_bMeasuring = 0;
      return;
    }
    m_bMeasuring = 1;
    const CPoint cursor = Cursor();
    int mask = kPickObjectsAndTerrain;
    unsigned object = static_cast<unsigned>(-1);
    double x = 0, y = 0, height = 0;
    CRender* render = m_pWindow->GetRender();
    if (!render || !render->Screen2World(cursor.x, cursor.y, &x, &y, &height, &mask, object, nullptr)) return;
    m_First[0] = x;
    m_First[1] = height;
    m_First[2] = y;
    const double g = Ground(x, y, 1, 1);
    AccurateGroundHeightAtPoint = g;
    m_pWindow->m_ScreenToWorldSync.Init(1, x, height, y, height - g, cursor.x, cursor.y, nullptr);
    CString text;
    text.Format("0 %s", static_cast<const char*>(CUnits::GetAltitudeString()));
    const double at[3] = {x, height - g, y};
    auto label = std::make_unique<CTextLabel2>(0);
    measure::SetUpLabel(*label, at, text, false);
    m_VerticalLabels.push_back(std::move(label));
    return;
  }
  if (!m_bMeasuring || !NewFrame(dwFrameCounterVertical)) return;
  const CPoint cursor = Cursor();
  double sx = cursor.x, sy = cursor.y;
  m_pWindow->m_ScreenToWorldSync.Update(&sx, &sy);
  const double a = m_pWindow->m_ScreenToWorldSync.m_ptLast[1];
  const double b = m_pWindow->m_ScreenToWorldSync.m_dLastAboveGround;
  if (m_VerticalLabels.empty()) return;
  CTextLabel2& label = *m_VerticalLabels.back();
  label.SetRedraw(0);
  label.SetPosition(m_First[0], m_First[2], b, 0, 0, 0);
  label.SetLineToGroundLength(a - m_First[1]);
  const double g = AccurateGroundHeightAtPoint;
  double h1 = measure::UserLength(m_First[1] - g);
  double h2 = measure::UserLength(a - g);
  double dv = measure::UserLength(a - m_First[1]);
  CString unit(measure::ShortUnit());
  const char* format = "%.1lf %s";
  if (dv > measure::kUnitSwitch) {
    const double divisor = measure::SwitchDivisor();
    h1 /= divisor;
    h2 /= divisor;
    dv /= divisor;
    unit = measure::SwitchUnit();
    format = "%.2lf %s";
  }
  CString text;
  text.Format(format, dv, static_cast<const char*>(unit));
  label.SetText(text);
  label.SetRedraw(1);
  measure::MarkLabel(label);
  CString message;
  message.Format(kVerticalMessage, h1, static_cast<const char*>(unit), 13, 10, h2, static_cast<const char*>(unit),
                 13, 10, dv, static_cast<const char*>(unit));
  measure::SendResult(message);
}

void CMeasurement::DrawMeasureLocation(int type) {
  OvAssert(m_pWindow != nullptr, __FILE__, __LINE__, "measurement without render window");
  const double x = m_pWindow->m_ptWorldUnderCursor[0];
  const double h = m_pWindow->m_ptWorldUnderCursor[1];
  const double y = m_pWindow->m_ptWorldUnderCursor[2];
  const unsigned object = m_pWindow->m_nObjectUnderCursor;
  const bool hit = object != CRenderWnd::kNone;
  const bool sky = static_cast<int>(m_pWindow->m_nPickMask) == CRenderWnd::kPickSky;
  if (type == kMsgLeftDown) {
    OvSetWaitCursorForNextRender();
    if (!hit && !sky && (x < kNoTerrain || y < kNoTerrain)) {
      CString text;
      text.LoadString(kTextNoTerrain);
      measure::SendResult(text, 0, 0);
    }
    return;
  }
  if (type != kMsgFrame) return;
  CString xText, yText, xCaption, yCaption;
  CUnits::BuildLocationString(x, y, xText, yText, xCaption, yCaption);
  double height = 0;
  bool onTerrain = false;
  if (hit) {
    height = h;
    CArmy2* army = m_pWindow->GetArmy();
    CMoveable2* moveable = army ? army->GetObject(object) : nullptr;
    onTerrain = moveable && moveable->GetHeightType() == kHeightOnTerrain;
  } else if (!(x == 0 && y == 0 && h == 0)) {
    height = Ground(x, y, 0, 0);
  }
  const CString altitude = CUnits::GetAltitudeString();
  CString heightText;
  heightText.Format("%.2lf %s %s", measure::UserLength(height), static_cast<const char*>(altitude), "");
  if (hit && !onTerrain) {
    CString above;
    above.Format("       (%.2lf %s AGL)", measure::UserLength(h - Ground(x, y, 1, 0)),
                 static_cast<const char*>(altitude));
    heightText += above;
  }
  if (xText == OldStrX && yText == OldStrZ && heightText == OldStrValHeight) return;
  OldStrX = xText;
  OldStrZ = yText;
  OldStrValHeight = heightText;
  if (!hit && sky) xText = yText = heightText = CString("NA");
  CString message;
  message.Format(kLocationMessage, static_cast<const char*>(xCaption), static_cast<const char*>(xText), 13, 10,
                 static_cast<const char*>(yCaption), static_cast<const char*>(yText), 13, 10,
                 static_cast<const char*>(heightText));
  measure::SendResult(message);
}
