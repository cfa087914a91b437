/*
 * Looks up the head-up display or main window afresh on each message bar or focus call, so no
 * pointer is kept here that could outlive them.
 */
#include "app/core/ViewAnalysisDisplay.h"

#include "app/core/Accessors.h"
#include "app/view/Hud.h"
#include "app/view/cursor/ViewInput.h"
#include "wximpl/window/Wnd.h"

void CViewAnalysisDisplay::UseMessageBar(int on, int keepTop) {
  if (CHud* hud = OVGetHud()) hud->UseMessageBar(on, keepTop);
}

void CViewAnalysisDisplay::ForceDrawMessageBar() {
  if (CHud* hud = OVGetHud()) hud->ForceDrawMessageBar();
}

void CViewAnalysisDisplay::FocusMainWindow() {
  if (CWnd* main = OvGetMainWnd()) main->SetFocus();
}

double CViewAnalysisDisplay::FrameSeconds() { return g_nCycleCount; }
