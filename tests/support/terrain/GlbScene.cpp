/*
 * Ties a fake cache, a graphics manager and an earth model together so that a test can call Frame
 * and then read the boxes with Drawn. The model state and the mesh device are shared globally, so
 * only one scene should be alive at a time.
 */
#include "tests/support/terrain/GlbScene.h"

namespace orvtest {

GlbScene::GlbScene(CFakeBlockCache c, bool globe, int width, int height, double field) : cache(std::move(c)) {
  ResetGlbModelState();
  gm.m_PolygonalEngine = 1;
  gm.m_LatLongEngine = globe ? 1 : 0;
  // The opening's rule: left-handed when the database's y runs up the map
  // (y1 > y2).
  gm.m_LeftHanded = globe ? 0 : !cache.southward;
  gm.m_FarPlane = 1e9;
  gm.SetView(width, height, field);
  gm.m_FocalScaleX = width;
  gm.m_FocalScaleY = 1 / field;
  gm.m_FogEndDistance = 1e9;
  m_Device = new CCpuGlbDevice32;
  gm.SetGlbVertexDevice(m_Device);
  model = std::make_unique<CGlbEarthModel>(&cache, &gm, globe ? 1 : 0);
  model->SetViewport(static_cast<unsigned short>(width), static_cast<unsigned short>(height));
  model->SetZoom(static_cast<float>(1 / field));
  model->SetLeftHanded(gm.m_LeftHanded);
}

GlbScene::~GlbScene() {
  // The model is destroyed while the device pointer is still set; clearing it afterwards leaves no
  // stale pointer for later meshes.
  model.reset();
  CRectMesh::m_Device = nullptr;
}

void GlbScene::Frame(const _MPTVIEWPOINT& vp) {
  gm.MoveInWorld(&vp, nullptr);
  gm.MoveFrustum();
  // CreateModel takes a non-const pointer, so it gets a copy and the caller's viewpoint stays
  // unchanged.
  _MPTVIEWPOINT copy = vp;
  model->CreateModel(&copy);
}

std::vector<GlbBox*> GlbScene::Drawn() const {
  std::vector<GlbBox*> out;
  for (GlbBox* head : GlbModelState().renderList)
    for (GlbBox* b = head; b; b = b->next) out.push_back(b);
  return out;
}

_MPTVIEWPOINT View(double x, double height, double y, double pitch, double yaw, double roll) {
  return _MPTVIEWPOINT{x, height, y, pitch, yaw, roll};
}

}  // namespace orvtest
