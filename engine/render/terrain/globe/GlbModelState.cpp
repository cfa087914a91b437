/*
 * Creates the one state record on first use and can replace it afresh.
 */
#include "engine/render/terrain/globe/GlbModelState.h"

namespace {
tGlbModelState* g_State = nullptr;
}

tGlbModelState& GlbModelState() {
  if (!g_State) g_State = new tGlbModelState;
  return *g_State;
}

void ResetGlbModelState() {
  delete g_State;
  g_State = new tGlbModelState;
}
