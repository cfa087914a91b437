/*
 * Answers with the installed display or, while none is, with a static default built on first use.
 */
#include "app/objects/analysis/AnalysisDisplay.h"

namespace {
IAnalysisDisplay* g_display = nullptr;
IAnalysisDisplay& DefaultDisplay() {
  static IAnalysisDisplay display;
  return display;
}
}  // namespace

IAnalysisDisplay& AnalysisDisplay() { return g_display ? *g_display : DefaultDisplay(); }
void InstallAnalysisDisplay(IAnalysisDisplay* display) { g_display = display; }
