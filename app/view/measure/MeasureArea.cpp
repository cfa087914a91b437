// CMeasureArea: the area polygon's messages and its result text.
#include "app/view/measure/MeasureArea.h"

#include <algorithm>

#include "app/base/units/Units.h"
#include "app/objects/store/Army2.h"
#include "app/view/camera/Plane.h"
#include "app/view/measure/MeasureTexts.h"
#include "app/view/render/Render.h"
#include "app/view/window/RenderWnd.h"
#include "wximpl/base/Assert.h"

namespace {

constexpr unsigned kMsgFrame = 24;
constexpr unsigned kMsgLeftDown = 6;
const char* const kCannotCalculate = "Can not calculate area";

}  // namespace

// Claims the message bar for the lifetime of the object; the destructor gives it back. The
// starting height here is replaced by StartHeight when editing begins.
CMeasureArea::CMeasureArea(CRenderWnd* window) : CPrimitive2Poly(1, 0), m_pWindow(window) {
  m_LineColor = kLineWhite;
  m_dHeight = kStartHeight;
  m_FillOpacity = kFillOpacity;
  m_FillColor = kFill;
  measure::UseMessageBar(m_pWindow ? m_pWindow->GetHud() : nullptr, 1, 0);
}

CMeasureArea::~CMeasureArea() {
  measure::UseMessageBar(m_pWindow ? m_pWindow->GetHud() : nullptr, 0, 0);
  if (m_pWindow) m_pWindow->UnRegisterInputMoveable(m_nObjectID);
}

double CMeasureArea::StartHeight() const {
  CPlane* plane = m_pWindow ? m_pWindow->GetPlane() : nullptr;
  // One hundredth of the camera's height, but at least 5: a camera at 2000 gives 20, one at 300
  // gives 5, and so does a missing plane.
  return std::max(kMinHeight, kHeightPerCameraHeight * (plane ? plane->GetHeightAboveGround() : 0));
}

void CMeasureArea::OnBeginEdit() {
  if (!m_pWindow) return;
  CArmy2* army = m_pWindow->GetArmy();
  // The store comes first because the window registers the object under the id it returns.
  const unsigned id = army ? army->AddToArmy(this, nullptr) : CArmy2::kNoObject;
  OvAssert(id != CArmy2::kNoObject, __FILE__, __LINE__, "area measurement without an id");
  m_pWindow->RegisterInputMoveable(id);
  m_nCreationState = kWaiting;
  m_dHeight = StartHeight();
}

void CMeasureArea::OnEndEdit() {
  if (!m_pWindow) return;
  m_nCreationState = kFinished;
  SendResult(GetAreaString());
}

void CMeasureArea::SendResult(const CString& areaText) {
  CString perimeter;
  perimeter.Format("Perimeter: %.2lf %s", measure::UserLength(GetLength()),
                   static_cast<const char*>(CUnits::GetAltitudeString()));
  CString text;
  // The casts matter: a variadic format takes a plain character pointer for %s.
  text.Format("Area: %s%c%c%s", static_cast<const char*>(areaText), 13, 10, static_cast<const char*>(perimeter));
  measure::SendResult(text);
}

bool CMeasureArea::CursorTerrain(int position, double* height) const {
  CRender* render = m_pWindow->GetRender();
  if (!render) return false;
  // The position packs two signed 16-bit values, x in the low half. For 0x0064FFFB this gives x =
  // -5 and y = 100; without the signed cast a point left of the window would read as 65531.
  const int sx = static_cast<int16_t>(static_cast<uint32_t>(position) & 0xFFFFu);
  const int sy = static_cast<int16_t>((static_cast<uint32_t>(position) >> 16) & 0xFFFFu);
  double px = 0, py = 0;
  return render->Screen2Terrain(sx, sy, &px, &py, height) != 0;
}

// With ground at 100 under the pivot, 130 under the highest vertex and 120 under the cursor, the
// height becomes 30. It cannot fall below 0, since the pivot's own ground takes part in the
// maximum.
bool CMeasureArea::ClearTerrain(double cursorGround) {
  CRender* render = m_pWindow->GetRender();
  if (!render) return false;
  const auto ground = [render](double x, double y) { return render->GetGroundHeight(x, y, 1, 0, 0, 1, nullptr, 0); };
  const double base = ground(m_dX, m_dY);
  double top = std::max(cursorGround, base);
  for (int i = 0; i < m_nNumOfVertices; ++i) {
    double x = 0, h = 0, y = 0;
    RelativeToAbsolute(i, x, h, y);
    top = std::max(top, ground(x, y));
  }
  // Compared before the assignment, so that the caller redraws only after a real change.
  const bool changed = m_dHeight != top - base;
  m_dHeight = top - base;
  return changed;
}

// Until drawing starts, messages go to the base class. During drawing, each message checks for
// crossing edges, adjusts the height, lets Create process the input and sends the current result.
int CMeasureArea::OnMessage(unsigned type, int flags, int position) {
  if (!m_pWindow) return 0;
  if (type != kMsgFrame) m_pWindow->SetCursor(kCursor);
  // The click is not used up by the reset: the state is now waiting, so the same message goes on
  // to the base class below.
  if (type == kMsgLeftDown && m_nCreationState == kFinished) {
    // A new area in place of the finished one.
    m_nCreationState = kWaiting;
    SetVertices(0, nullptr);
    m_nCreatePoints = 0;
    m_nCurrentVertex = 0;
    if (m_nHeightType == kHeightFlat) {
      if (CRender* render = m_pWindow->GetRender()) {
        const int sx = static_cast<int16_t>(static_cast<uint32_t>(position) & 0xFFFFu);
        const int sy = static_cast<int16_t>((static_cast<uint32_t>(position) >> 16) & 0xFFFFu);
        double h = 0;
        // Moves the pivot to the clicked ground point, since flat heights are measured from the
        // ground at the pivot.
        render->Screen2Terrain(sx, sy, &m_dX, &m_dY, &h);
      }
    }
    m_dHeight = StartHeight();
  }
  if (m_nCreationState != kDrawing) return CPrimitive2Poly::OnMessage(type, flags, position);
  int degenerate = 0;
  const bool crossing = CheckIntersection(degenerate, -1, nullptr) != 0 && degenerate == 0;
  m_LineColor = crossing ? kLineRed : kLineWhite;
  double cursorGround = 0;
  if (m_nHeightType == kHeightFlat) {
    // Away from the terrain the message is dropped before Create, so it cannot add a vertex.
    if (!CursorTerrain(position, &cursorGround)) return 0;
    ClearTerrain(cursorGround);
  }
  const int created = Create(type, flags, position);
  // The new vertex may move the pivot, and the height is kept over the
  // ground at the pivot: clear the terrain again from the new pivot.
  if (m_nHeightType == kHeightFlat && ClearTerrain(cursorGround)) Draw();
  SendResult(crossing ? CString(kCannotCalculate) : GetAreaString());
  // The finished area's colour depends on its own area text. OnEndEdit then sends that text again,
  // replacing the one just sent, and Draw shows the final colour.
  if (created) {
    m_LineColor = GetAreaString() == "NA" ? kLineRed : kLineWhite;
    OnEndEdit();
    Draw();
  }
  return 0;
}
