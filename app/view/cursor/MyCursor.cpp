#include "app/view/cursor/MyCursor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "wximpl/inert/WindowHandles.h"
#include "wximpl/resource/Resource.h"
#include "wximpl/util/Win32Util.h"

namespace {

// The resource id of each kind's shape; 0: no shape (the platform's empty
// cursor), -1: the system arrow.
constexpr int kArrow = -1;
constexpr int kShapeIds[CMyCursor::kKindCount] = {
    151, 164, 148, 160, 154, 162, 143, 166,  // the sectors
    kArrow, 185, 158, 0, 483, kArrow, 0, 261, 0, 0, 465, 168, 484, 515, 0, 0, 0, 0,
    0,  // 26: the client's shape, chosen when applied
    7007, 7008, 7082, 7083, 7100, 7101, 7119, 7120, 7140, 7141, 7142, 7143};

// The factor of degrees per radian the sectors are computed with.
constexpr double kDegrees = 57.29578778556;

// The system arrow's id.
constexpr std::uintptr_t kSystemArrow = 32512;

// A shape by resource id, passed as a numbered name.
void* LoadShape(int id) {
  if (id == 0) return nullptr;
  const std::uintptr_t number = id == kArrow ? kSystemArrow : static_cast<std::uintptr_t>(id);
  return LoadCursor(id == kArrow ? nullptr : AfxGetInstanceHandle(), reinterpret_cast<const char*>(number));
}

}  // namespace

void CMyCursor::Init() {
  for (int kind = 0; kind < kKindCount; ++kind) m_hCursor[kind] = LoadShape(kShapeIds[kind]);
  m_DefaultCursor = CURSOR_VIEW;
  m_PrevCursor = CURSOR_NONE;
  m_hClientCursor = nullptr;
}

void CMyCursor::SetCursor(CURSOR_TYPE kind) {
  m_Cursor = kind;
  if (kind == CURSOR_NONE || kind < 0 || kind > CURSOR_LAST) return;
  if (kind == CURSOR_HIDDEN) m_bHidden = 1;
  void* shape = m_hCursor[kind];
  if (kind == CURSOR_CLIENT) shape = m_hClientCursor ? m_hClientCursor : m_hCursor[CURSOR_DRAW];
  m_hShown = shape;
  m_nShownKind = kind;
  ::SetCursor(static_cast<HCURSOR>(shape));
}

int CMyCursor::GetMouseInfo(double* pitchInput, double* yawInput, double* third, int force) {
  double pitch = 0, yaw = 0;
  if (GetAsyncKeyState(0) == 0 && m_bLeftSteering) m_bLeftSteering = m_bMiddleSteering = 0;
  const auto answer = [&] {
    if (pitchInput) *pitchInput = pitch;
    if (yawInput) *yawInput = yaw;
    if (third) *third = 0;
    return 1;
  };
  if (!force && !m_bLeftSteering && !m_bMiddleSteering) return answer();

  const int w = m_nClientWidth, h = m_nClientHeight;
  if (!m_bHardCursor) m_Cursor = CURSOR_ARROW;
  // A hidden or collapsed view has no centre to steer from.
  if (w < 1 || h < 1) {
    if (!m_bHardCursor) m_Cursor = static_cast<CURSOR_TYPE>(m_DefaultCursor);
    return answer();
  }
  const int mx = std::clamp(m_nMouseX, 0, w), my = std::clamp(m_nMouseY, 0, h);
  if (!m_bHardCursor) m_Cursor = static_cast<CURSOR_TYPE>(m_DefaultCursor);

  const double dx = w / 2 - mx, dy = h / 2 - my;
  const double rx = w / m_dDeadAreaDivisor, ry = h / m_dDeadAreaDivisor;
  if (dx * dx / (rx * rx) + dy * dy / (ry * ry) < 1) return answer();

  // Where the ray from the centre through the mouse leaves the ellipse.
  double ex = 0, ey = ry;
  if (dx != 0) {
    ex = 1 / std::sqrt(1 / (rx * rx) + dy * dy / (ry * ry * dx * dx));
    ey = std::fabs(dy / dx * ex);
  }
  yaw = std::min(1.0, (std::fabs(dx) - ex) * 4 / w);
  if (dx < 0) yaw = -yaw;
  pitch = std::min(1.0, (std::fabs(dy) - ey) * 4 / h);
  if (dy < 0) pitch = -pitch;

  const int angle = static_cast<int>(std::atan2(dx, dy) * kDegrees + 382.5) % 360;
  const int sector = angle / 45;
  if (sector == 2 || sector == 6) pitch = 0;
  if (sector == 0 || sector == 4) yaw = 0;
  if (!m_bHardCursor) m_Cursor = static_cast<CURSOR_TYPE>(sector);
  return answer();
}

int CMyCursor::IsInCenterDeadArea() {
  double pitch = 0, yaw = 0, third = 0;
  GetMouseInfo(&pitch, &yaw, &third, 0);
  return pitch == 0 && yaw == 0 ? 1 : 0;
}

int CMyCursor::SetViewCursor() {
  if (m_bHidden) return 1;
  double pitch = 0, yaw = 0, third = 0;
  GetMouseInfo(&pitch, &yaw, &third, 1);
  SetCursor(m_Cursor);
  m_PrevCursor = m_Cursor;
  return 0;
}

void CMyCursor::ClearCursorClock() {
  m_bHidden = 0;
  m_bLeftSteering = 0;
  m_PrevCursor = CURSOR_NONE;
  SetViewCursor();
}
