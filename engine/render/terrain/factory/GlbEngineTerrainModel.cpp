#include "engine/render/terrain/factory/GlbEngineTerrainModel.h"

#include <algorithm>

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/globe/GlbEarthModel.h"
#include "engine/render/terrain/factory/JPEGEngineBlockCache.h"
#include "engine/render/terrain/globecache/JPEGGlbBlockCache.h"

CGlbEngineTerrainModel::CGlbEngineTerrainModel(IEngineBlockCache* cache, CGraphicsManager* manager, int globe)
    : m_pManager(manager) {
  CJPEGGlbBlockCache* glbCache = TakeCache(cache);
  m_pModel = std::make_unique<CGlbEarthModel>(glbCache, manager, globe);
}

CGlbEngineTerrainModel::~CGlbEngineTerrainModel() {
  // The model deletes its boxes from the cache's records while both live.
  m_pModel.reset();
  if (m_pEngineCache != nullptr) m_pEngineCache->SetReleaseHook(nullptr);
}

CJPEGGlbBlockCache* CGlbEngineTerrainModel::TakeCache(IEngineBlockCache* cache) {
  m_pEngineCache = dynamic_cast<CJPEGEngineBlockCache*>(cache);
  if (m_pEngineCache == nullptr) return nullptr;
  m_pGlbCache = std::make_unique<CJPEGGlbBlockCache>(m_pEngineCache->Cache(), m_pEngineCache->Manager());
  m_pEngineCache->SetReleaseHook([this] { ReleaseCache(); });
  return m_pGlbCache.get();
}

void CGlbEngineTerrainModel::ReleaseCache() {
  if (m_pModel) m_pModel->ReleaseCache();
  m_pGlbCache.reset();
  m_pEngineCache = nullptr;
}

void CGlbEngineTerrainModel::Init(IEngineBlockCache* cache) {
  if (m_pEngineCache != nullptr && m_pEngineCache != cache) {
    m_pEngineCache->SetReleaseHook(nullptr);
    ReleaseCache();
  }
  if (CJPEGGlbBlockCache* glbCache = TakeCache(cache)) m_pModel->Init(glbCache);
}

// The projection spreads the field over the larger side: at unit depth one
// metre covers that side over the field in pixels.
void CGlbEngineTerrainModel::TakeViewFigures() {
  CGraphicsManager* gm = m_pManager;
  const double side = gm->m_ProjectionWidth > 0 ? gm->m_ProjectionWidth
                                                : std::max(gm->m_ViewportWidth, gm->m_ViewportHeight);
  gm->m_FocalScaleX = side;
  gm->m_FocalScaleY = 1.0 / gm->m_Field;
  if (gm->m_FogEnd > 0) gm->m_FogEndDistance = gm->m_FogEnd;
}

int CGlbEngineTerrainModel::CreateModel(_MPTVIEWPOINT* viewpoint) {
  if (!m_pModel->HasCache()) return 0;
  TakeViewFigures();
  // The model's flat-map frame must be the camera's: it follows the
  // manager's left-handed flag, whoever set it last (the engine when it made
  // the model, the opening from the database's corners).
  m_pModel->SetLeftHanded(m_pManager->m_LeftHanded);
  return m_pModel->CreateModel(viewpoint);
}

double* CGlbEngineTerrainModel::GetCameraPositionMeter() { return m_pModel->GetCameraPositionMeter(); }

void CGlbEngineTerrainModel::SetViewport(unsigned short width, unsigned short height) {
  m_pModel->SetViewport(width, height);
}

// Quality, the data-from-disk mode and the vertex device reach the cache's
// records: without a cache they wait for the next one.
void CGlbEngineTerrainModel::SetQuality(double quality) {
  if (m_pModel->HasCache()) m_pModel->SetQuality(quality);
}

void CGlbEngineTerrainModel::SetZoom(float zoom) { m_pModel->SetZoom(zoom); }

void CGlbEngineTerrainModel::SetFrontBackClip(double nearDistance, double farDistance) {
  m_pModel->SetFrontBackClip(nearDistance, farDistance);
}

void CGlbEngineTerrainModel::GetFrontBackClip(double* nearDistance, double* farDistance) {
  m_pModel->GetFrontBackClip(nearDistance, farDistance);
}

void CGlbEngineTerrainModel::GetFrontBackFloat(float* front, float* back) { m_pModel->GetFrontBackFloat(front, back); }

int CGlbEngineTerrainModel::ScreenToWorld(double* pixel, double* out) {
  return m_pModel->HasCache() ? m_pModel->ScreenToWorld(pixel, out) : kGlbNoHit;
}

double CGlbEngineTerrainModel::GetHeight(double x, double z) {
  return m_pModel->HasCache() ? m_pModel->GetHeight(x, z) : -99999.0;
}

int CGlbEngineTerrainModel::GetDataFromDisk(int on) { return m_pModel->HasCache() ? m_pModel->GetDataFromDisk(on) : 0; }

int CGlbEngineTerrainModel::RefreshVertexDevice(int force) {
  return m_pModel->HasCache() ? m_pModel->RefreshVertexDevice(force) : 0;
}

int CGlbEngineTerrainModel::SetTextureFadeIn(int on) { return m_pModel->SetTextureFadeIn(on); }

void* CGlbEngineTerrainModel::SetVideoObjectList(void* list) { return m_pModel->SetVideoObjectList(list); }

int CGlbEngineTerrainModel::GetVideoIntersect(double* point, void** out) {
  return m_pModel->GetVideoIntersect(point, out);
}

void CGlbEngineTerrainModel::SetRefreshFrame() { m_pModel->SetRefreshFrame(); }

void CGlbEngineTerrainModel::SetFrameRate(double rate) { m_pModel->SetFrameRate(rate); }

void CGlbEngineTerrainModel::SetRenderState(int mode, int value) { m_pModel->SetRenderState(mode, value); }
