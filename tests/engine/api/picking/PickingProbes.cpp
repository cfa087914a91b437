#include "tests/engine/api/picking/PickingProbes.h"

#include "engine/api/startup/LomixRenderSize.h"
#include "engine/render/gfx/GraphicsManager.h"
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
  CGraphicsManager* gm = g_pGraphicsManager;
  double p[3] = {point.x, point.y, point.z};
  if (gm->IsGlobe()) gm->LatLongToMeters(p);
  double depth = 0, scale = 0;
  gm->TransformVertex(p[0], p[1], p[2], sx, sy, &depth, &scale);
  return depth > 0;
}

}  // namespace picktest
