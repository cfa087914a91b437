// CRenderWnd's keyboard: the table of held keys the camera reads, the
// release queue the next frame applies, the Control toggle of the
// navigation mode and the key sequence of the debug timings.
#include "app/base/services/AppServices.h"
#include "app/view/window/RenderWnd.h"
#include "wximpl/inert/WindowHandles.h"
#include "wximpl/util/Win32Util.h"

namespace {

// The key codes the table gives meaning to while a mouse button is held.
constexpr int kKeyControl = 0;
constexpr int kKeyShift = 16;
constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
constexpr int kKeyA = 65, kKeyQ = 81, kKeyS = 83, kKeyW = 87, kKeyX = 88, kKeyZ = 90;

// The debug key sequence and how many of its letters were typed in a row.
const char sDebugPassword[] = "QZWXV";
constexpr int kPasswordLength = 5;
int nIndexPassword = 0;

bool ValidKey(int code) { return code >= 0 && code < CViewInput::kKeyCount; }

}  // namespace

void CRenderWnd::SetKeyboard(int code) {
  if (!ValidKey(code)) return;
  if (m_nMouseState != 0) {
    switch (code) {
      case kKeyS: case kKeyX:
      case kKeyLeft: case kKeyUp: case kKeyRight: case kKeyDown:
      case kKeyA: case kKeyZ: case kKeyQ: case kKeyW: {
        // While a button is held, pan takes only climb and descend, the
        // point of interest only the slider.
        const bool climb = code == kKeyS || code == kKeyX;
        const bool slider = code == kKeyQ || code == kKeyW;
        if ((m_nNavMode == kNavPan && climb) || (m_nNavMode == kNavPoi && slider)) m_Keyboard[code] = 1;
        return;
      }
      default:
        break;
    }
  }
  m_Keyboard[code] = 1;
}

int CRenderWnd::GetKeyboard(int code) {
  if (!ValidKey(code)) return 0;
  if (GetAsyncKeyState(code) == 0 && m_Keyboard[code]) m_Keyboard[code] = 0;
  return m_Keyboard[code];
}

void CRenderWnd::OnKeyDown(UINT code, UINT repeat, UINT flags) {
  if (!AppServices().GetProjectPath().IsEmpty()) {
    SetKeyboard(static_cast<int>(code));
    if (code == kKeyControl) OnControlKey(1);
  }
  CWnd::OnKeyDown(code, repeat, flags);
}

void CRenderWnd::OnKeyUp(UINT code, UINT repeat, UINT flags) {
  if (AppServices().GetProjectPath().IsEmpty()) {
    ApplyReleases();
  } else {
    QueueRelease(static_cast<int>(code));
    // Shift released while Control is toggled on stops the arrows at once.
    // No key reads as toggled on this platform (GetKeyState), so each arrow
    // ends at its own release.
    if (code == kKeyShift && (GetKeyState(kKeyControl) & 1))
      m_Keyboard[kKeyLeft] = m_Keyboard[kKeyUp] = m_Keyboard[kKeyRight] = m_Keyboard[kKeyDown] = 0;
  }
  // The debug sequence, letter by letter.
  if ((code & 0xFF) == static_cast<unsigned char>(sDebugPassword[nIndexPassword])) {
    if (++nIndexPassword == kPasswordLength) {
      g_bShowDebug = 1;
      nIndexPassword = 0;
    }
  } else {
    nIndexPassword = 0;
  }
  CWnd::OnKeyUp(code, repeat, flags);
}

void CRenderWnd::QueueRelease(int code) {
  // A code beyond the key table is not queued: the frame clears the entry of
  // every queued code, which would write outside the table.
  if (!ValidKey(code)) return;
  if (m_nReleasedKeys < kReleaseQueue) {
    m_ReleasedKeys[m_nReleasedKeys++] = code;
  } else {
    // The queue is full for this frame: the release acts at once, so no key
    // stays held.
    m_Keyboard[code] = 0;
  }
}

void CRenderWnd::ApplyReleases() {
  for (int k = 0; k < m_nReleasedKeys; ++k) m_Keyboard[m_ReleasedKeys[k]] = 0;
  if (m_Keyboard[kKeyControl] == 0) OnControlKey(0);
  m_nReleasedKeys = 0;
}

void CRenderWnd::ClearKeyboard() { ApplyReleases(); }

void CRenderWnd::OnControlKey(int pressed) {
  if (m_Cursor.m_bMiddleSteering) return;
  if (pressed) {
    if (m_bControlToggled) return;
    m_bControlToggled = 1;
    if (m_nNavMode == 0)
      SetNavMode(kNavPan);
    else if (m_nNavMode == kNavPan)
      SetNavMode(0);
    else if (m_nNavMode == kNavDrag)
      SetNavMode(kNavRotateAround);
  } else if (m_bControlToggled) {
    SetNavMode(m_nPrevNavMode);
    m_bControlToggled = 0;
  }
}

void CRenderWnd::OnKillFocus(CWnd* window) {
  CWnd::OnKillFocus(window);
  m_Cursor.m_bLeftSteering = m_Cursor.m_bOtherSteering = m_Cursor.m_bMiddleSteering = 0;
  for (int& key : m_Keyboard) key = 0;
}
