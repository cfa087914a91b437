/*
 * Sets up the picking tests' session at the database's picture size, draws it with a resize asked
 * for first, and turns database points into pixels by the engine's own projection.
 */
#include "tests/engine/api/picking/PickingProbes.h"

#include "engine/api/startup/LomixRenderSize.h"
#include "engine/api/terrain/LomixFrame.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"

namespace picktest {

orvtest::tLomixOptions Options() {
  orvtest::tLomixOptions o;
  o.width = lomixdb::kWidth;
  o.height = lomixdb::kHeight;
  return o;
}

int DrawView(orvtest::LomixSession& session, const _MPTVIEWPOINT& camera) {
  g_cLomixRenderSize.NeedResize();
  return session.DrawComplete(camera);
}

bool Project(const _LomixVec& point, double* sx, double* sy) {
  _Vec4D in{point.x, point.y, point.z, 0}, out{0, 0, 0, 0};
  if (LomixWorld2Screen(&in, &out) != 0) return false;
  *sx = out.x;
  *sy = out.y;
  // Both pixel outputs are already written here, even when the answer is false.
  return out.z > 0;
}

}  // namespace picktest
