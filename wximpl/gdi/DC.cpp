/*
 * Measures text with a screen context and a cached font, and passes paint calls on to a target
 * context. SetPaintTarget sets a shared pointer that each CPaintDC copies once, so the target must
 * be installed before the paint context is made. Without one, the forwarding calls return zero or
 * null.
 */
#include "wximpl/gdi/DC.h"

#include <wx/dcscreen.h>
#include <wx/font.h>

#include "wximpl/gdi/FontCache.h"
#include "wximpl/gdi/Toolkit.h"

CSize CDC::GetTextExtent(const CString& text) const {
  // A screen context needs the running GUI, so this test comes before one is made.
  if (!ToolkitGuiUp()) return CSize(0, 0);
  wxScreenDC dc;
  // The null face selects default_face_name; the cache owns the font, so it is not deleted here.
  dc.SetFont(*static_cast<wxFont*>(find_or_create(12, 0, 0, 0, 0, 0, 0, nullptr)));
  wxCoord width = 0;
  wxCoord height = 0;
  dc.GetTextExtent(ToolkitText(static_cast<const char*>(text), text.GetLength()), &width, &height);
  return CSize(width, height);
}

namespace {
CDC* g_pPaintTarget = nullptr;
}  // namespace

void SetPaintTarget(CDC* target) { g_pPaintTarget = target; }

// Only the pointer is kept: the target must outlive this object while it draws.
CPaintDC::CPaintDC(CWnd*) : m_pTarget(g_pPaintTarget) {}

int CPaintDC::SelectStockObject(int object) { return m_pTarget ? m_pTarget->SelectStockObject(object) : 0; }
DWORD CPaintDC::SetBkColor(DWORD colour) { return m_pTarget ? m_pTarget->SetBkColor(colour) : 0; }
DWORD CPaintDC::SetTextColor(DWORD colour) { return m_pTarget ? m_pTarget->SetTextColor(colour) : 0; }
BOOL CPaintDC::TextOut(int x, int y, const CString& text) { return m_pTarget ? m_pTarget->TextOut(x, y, text) : 0; }
CPen* CPaintDC::SelectObject(CPen* pen) { return m_pTarget ? m_pTarget->SelectObject(pen) : nullptr; }
DWORD CPaintDC::SetPixel(int x, int y, DWORD colour) { return m_pTarget ? m_pTarget->SetPixel(x, y, colour) : 0; }
BOOL CPaintDC::LineTo(int x, int y) { return m_pTarget ? m_pTarget->LineTo(x, y) : 0; }
void CPaintDC::FillSolidRect(const RECT* rect, DWORD colour) {
  if (m_pTarget) m_pTarget->FillSolidRect(rect, colour);
}
void CPaintDC::FrameRect(const RECT* rect, CBrush* brush) {
  if (m_pTarget) m_pTarget->FrameRect(rect, brush);
}
CPoint CPaintDC::MoveTo(int x, int y) { return m_pTarget ? m_pTarget->MoveTo(x, y) : CPoint(0, 0); }
