#include "engine/api/terrain/LomixFrame.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/startup/LomixRenderSize.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixParams.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Saturate.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/LomixObjectsManager.h"

namespace {

// The lowest the camera goes above the terrain as drawn.
constexpr double kGroundClearance = 0.2;
// The cell-size marker that asks the terrain engine for the height of the
// terrain as it is drawn, not as the data has it.
double* const kHeightAsDrawn = reinterpret_cast<double*>(uintptr_t{1});

// The copy of the caller's viewpoint the camera moves to: with the polygonal
// engine raised to at least the clearance above the drawn terrain.
_MPTVIEWPOINT CameraViewpoint(const _MPTVIEWPOINT& viewpoint, const CGraphicsManager& gm) {
  _MPTVIEWPOINT copy = viewpoint;
  if (!gm.m_PolygonalEngine) return copy;
  double ground = 0;
  if (MPTGetHeight(&copy, &ground, 0, 0.0, kHeightAsDrawn) != 0) return copy;
  if (!gm.m_Underground && copy.height < ground + kGroundClearance) copy.height = ground + kGroundClearance;
  return copy;
}

// Parameter 5 follows whether the caller passes an orientation matrix; the
// terrain engine is told only when that changes.
int SetOrientation(const _MPTVIEWPOINT* viewpoint, _MPTMATRIX* matrix, const CGraphicsManager& gm) {
  const bool matrixMode = gm.m_UseExplicitMatrix != 0;
  if (matrix != nullptr) {
    if (!matrixMode) {
      g_MPTps[kMptParamMatrix] = 1.0;
      if (const int rc = MPTSetParam(MPTParamBlock()); rc != 0) return rc;
    }
    MPTSetMatrix(matrix);
    MPTSetNewPosition(viewpoint);
  } else if (matrixMode) {
    g_MPTps[kMptParamMatrix] = 0.0;
    if (const int rc = MPTSetParam(MPTParamBlock()); rc != 0) return rc;
  }
  return 0;
}

// The render surfaces follow the stored init record's new size.
int ResizeSurfaces(CGraphicsManager* gm) {
  _LomixInit& init = g_cLomixRenderSize.m_Init;
  init.renderWidth = g_cLomixRenderSize.m_Width;
  init.renderHeight = g_cLomixRenderSize.m_Height;
  if (CLomixObjectsManager* objects = LomixObjects()) objects->ReleaseObjects();
  if (int rc = gm->ResizeStart(); rc != 0) return rc;
  if (int rc = gm->ResizeEnd(&init); rc != 0) return rc;
  if (int rc = gm->SetSceneFog(MPTParamBlock()); rc != 0) return rc;
  if (gm->m_PolygonalEngine) return LomixResizeMptSurfaces(1.0, 1.0);
  return LomixResizeMptSurfaces(init.stretchX, init.stretchY);
}

// The draped data is repainted for a refresh asked for since the last frame:
// g_Refresh2 (a primitive's visibility or mode changed) before g_Refresh.
void RefreshDrapedData() {
  const double request = g_Refresh2 ? 2.0 : g_Refresh ? 1.0 : 0.0;
  if (request == 0) return;
  if (CExtraDataManager* extra = LomixExtraData()) extra->RefreshCache(1);
  LomixSetParam(kMptParamRefresh, request);
}

// Globe corners and points come as longitude, height, latitude.
bool TakesLatLong(const CGraphicsManager& gm) { return gm.m_PolygonalEngine && gm.m_LatLongEngine; }

// A viewpoint (and matrix, when given) of finite numbers only: the frame
// turns them into screen positions and block levels.
bool CameraFinite(const _MPTVIEWPOINT& v, const _MPTMATRIX* matrix, double extra) {
  return AllFinite({v.x, v.height, v.y, v.pitch, v.yaw, v.roll, extra}) &&
         (matrix == nullptr || AllFinite(matrix->m, 9));
}

}  // namespace

int LomixRender(_MPTVIEWPOINT* viewpoint, _MPTMATRIX* matrix, double minNearClip) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  if (viewpoint == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!CameraFinite(*viewpoint, matrix, minNearClip)) return LOMIX_OUT_OF_RANGE;
  _MPTVIEWPOINT camera = CameraViewpoint(*viewpoint, *gm);
  gm->m_MinNear = minNearClip;
  if (int rc = SetOrientation(viewpoint, matrix, *gm); rc != 0) return rc;
  if (g_pWorldManager != nullptr) g_pWorldManager->UpdateInetLoadables();
  if (g_bDirectDrawInLomix && g_cLomixRenderSize.NeedResize()) {
    if (int rc = ResizeSurfaces(gm); rc != 0) return rc;
  }
  // The manager's frame time, by which the terrain's fade-in and the labels'
  // exposure advance, is taken once a frame, before the camera moves.
  gm->MeasureFrameTime();
  if (int rc = gm->MoveInWorld(&camera, matrix != nullptr ? matrix->m : nullptr); rc != 0) return rc;
  RefreshDrapedData();
  // The scene's warnings (positive: parts of the terrain still streaming)
  // leave the frame complete; its failures end it here.
  if (CLomixObjectsManager* objects = LomixObjects()) {
    if (int rc = objects->RenderScene(nullptr); rc < 0) return rc;
  }
  if (g_Refresh) {
    g_Refresh = 0;
    if (CExtraDataManager* extra = LomixExtraData()) extra->RefreshCache(0);
  }
  g_Refresh2 = 0;
  if (g_bUseLatLongEngine) {
    double feedback = 0;
    if (LomixGetParam(kMptParamGlobeFeedback, &feedback) == 0 && SaturateCast<int>(feedback) != 0)
      *viewpoint = gm->m_LastViewpoint;
  }
  return 0;
}

int LomixViewRender() {
  if (g_pGraphicsManager != nullptr) g_pGraphicsManager->ViewRender();
  return 0;
}

int LomixSetCameraPosition(_MPTVIEWPOINT* viewpoint, _MPTMATRIX*) {
  if (viewpoint != nullptr && !CameraFinite(*viewpoint, nullptr, 0)) return LOMIX_OUT_OF_RANGE;
  if (!g_MPTLoaded || viewpoint == nullptr) return 0;
  const _MPTVIEWPOINT copy = *viewpoint;
  return MPTSetNewPosition(&copy);
}

int LomixSetFrameRate(double rate) { return MPTSetFrameRate(rate); }

int LomixSetFrustumAsymmetry(float x, float y) {
  return g_pGraphicsManager != nullptr ? g_pGraphicsManager->SetFrustumAsymmetry(x, y) : LOMIX_WORLD_NOT_INITIALIZED;
}

int LomixSetCameraLookAt(float ex, float ey, float ez, float tx, float ty, float tz) {
  if (g_pGraphicsManager != nullptr) g_pGraphicsManager->SetCameraLookAt(ex, ey, ez, tx, ty, tz);
  MPTSetCameraLookAt(ex, ey, ez, tx, ty, tz);
  return 0;
}

int LomixWorld2Screen(_Vec4D* in, _Vec4D* out) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  if (in == nullptr || out == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (TakesLatLong(*gm)) {
    double point[3] = {in->x, in->y, in->z};
    gm->LatLongToMeters(point);
    in->x = point[0], in->y = point[1], in->z = point[2];
  }
  gm->TransformVertex(in->x, in->y, in->z, &out->x, &out->y, &out->z, &out->w);
  return 0;
}

int LomixResizeMptSurfaces(double stretchX, double stretchY) {
  if (g_pGraphicsManager == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  if (int rc = MPTGetParam(MPTParamBlock()); rc != 0) return rc;
  g_MPTps[kMptParamAspect] = stretchY / stretchX;
  if (int rc = MPTSetParam(MPTParamBlock()); rc != 0) return rc;
  return g_pGraphicsManager->ResizeMptSurfaces(stretchX, stretchY, nullptr);
}

int LomixStartUpdateSurfaces() {
  if (g_pGraphicsManager == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  if (CLomixObjectsManager* objects = LomixObjects()) objects->ReleaseObjects();
  return g_pGraphicsManager->ResizeStart();
}

int LomixEndUpdateSurfaces(_LomixInit* init) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  if (init == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (int rc = gm->ResizeEnd(init); rc != 0) return rc;
  gm->SetSceneFog(MPTParamBlock());
  return LomixResizeMptSurfaces(init->stretchX, init->stretchY);
}

int LomixReleaseVideoMemory() {
  if (g_pGraphicsManager == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  return ResizeSurfaces(g_pGraphicsManager);
}

int LomixSetViewPort(_LomixInit* init) {
  return g_pGraphicsManager != nullptr ? g_pGraphicsManager->SetViewPort(init) : LOMIX_WORLD_NOT_INITIALIZED;
}

int LomixChangeYOffset(int offset) {
  return g_pGraphicsManager != nullptr ? g_pGraphicsManager->SetYOffset(offset) : LOMIX_WORLD_NOT_INITIALIZED;
}

int LomixLockZbuffer() { return g_pGraphicsManager != nullptr ? g_pGraphicsManager->LockZbuffer() : LOMIX_WORLD_NOT_INITIALIZED; }

int LomixUnLockZbuffer() {
  return g_pGraphicsManager != nullptr ? g_pGraphicsManager->UnLockZbuffer() : LOMIX_WORLD_NOT_INITIALIZED;
}

// The graphics manager keeps its depth as a double (the screen-to-world
// pick needs its fraction); the entry hands on its whole part, and nothing
// when the manager wrote none.
int LomixGetZbufferValue(int x, int y, int* value) {
  if (g_pGraphicsManager == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  double depth = std::numeric_limits<double>::quiet_NaN();
  const int code = g_pGraphicsManager->GetZbufferValue(x, y, &depth);
  if (value != nullptr && !std::isnan(depth)) *value = SaturateCast<int>(depth);
  return code;
}

int LomixGetZbuffer(_LomixInit* init, double* values) {
  if (!g_MPTLoaded) return LOMIX_MPT_NOT_LOADED;
  return g_pGraphicsManager != nullptr ? g_pGraphicsManager->GetAllZbuffer(init, values) : LOMIX_WORLD_NOT_INITIALIZED;
}

int LomixSetExposureTimeParams(int count, int* thresholds, int flag) {
  if (count <= 0 || thresholds == nullptr) return LOMIX_ERR_EXPOSURE;
  for (int i = 0; i + 1 < count; ++i)
    if (thresholds[i] < thresholds[i + 1]) return LOMIX_ERR_EXPOSURE;
  if (g_pGraphicsManager == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  g_pGraphicsManager->SetExposureTimeParams(count, thresholds, flag);
  return 0;
}

int LomixAddView(void* window, int* id) {
  return g_pGraphicsManager != nullptr ? g_pGraphicsManager->AddView(window, id) : LOMIX_WORLD_NOT_INITIALIZED;
}

int LomixSetCurrentView(int id) {
  return g_pGraphicsManager != nullptr ? g_pGraphicsManager->SetCurrentView(id) : LOMIX_WORLD_NOT_INITIALIZED;
}

int LomixIsWorkingWithHW(int* hardware, int* other) {
  return g_pGraphicsManager != nullptr ? g_pGraphicsManager->IsWorkingWithHW(hardware, other) : LOMIX_WORLD_NOT_INITIALIZED;
}

int LomixIsRenderVisible(int* visible) {
  return g_pGraphicsManager != nullptr ? g_pGraphicsManager->IsRenderVisible(visible) : LOMIX_WORLD_NOT_INITIALIZED;
}

int LomixGetRenderDC(void**) { return LOMIX_NOT_INPLEMENTED; }
int LomixReleaseRenderDC(void*) { return LOMIX_NOT_INPLEMENTED; }
int LomixGetRenderBuffer(int, int, void*, int, int) { return LOMIX_NOT_INPLEMENTED; }

int LomixSetVSyncInterval(int interval) {
  return g_pGraphicsManager != nullptr ? g_pGraphicsManager->SetVSyncInterval(interval) : LOMIX_ERR_LOAD_FAILED;
}

int LomixSetRenderedImageRatio(double ratio) {
  if (g_pGraphicsManager == nullptr) return LOMIX_ERR_LOAD_FAILED;
  g_pGraphicsManager->m_RenderedImageRatio = ratio;
  return 0;
}

int LomixEnableLighting(int on) {
  if (g_pGraphicsManager != nullptr) g_pGraphicsManager->m_Lighting = on;
  return 0;
}

int LomixRenderSingleSide(int on) {
  if (g_pGraphicsManager != nullptr) g_pGraphicsManager->m_SingleSide = on;
  return 0;
}

int LomixCanRednerShadow() { return g_pGraphicsManager != nullptr ? g_pGraphicsManager->m_CanRenderShadow : 0; }

// Outside the interface's contract before start-up; answered with 20007
// rather than reaching for a device that is not there.
int LomixSetZBufferTest(int on) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr || gm->m_pRenderDevice == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  gm->m_pRenderDevice->SetZBufferTest(on);
  return 0;
}

int LomixCheckBoxVisible(double box[24]) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  if (box == nullptr) return LOMIX_INSTANCE_IS_NULL;
  auto* corners = reinterpret_cast<double(*)[3]>(box);
  if (TakesLatLong(*gm))
    for (int i = 0; i < 8; ++i) gm->LatLongToMeters(corners[i]);
  double nearest = 0, farthest = 0;
  return gm->ComputeBoxVisibility(corners, &nearest, &farthest);
}

int LomixGetRange(_MPTVIEWPOINT* viewpoint, double maxRange, double* range, void** object) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  if (viewpoint == nullptr || range == nullptr || object == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!CameraFinite(*viewpoint, nullptr, maxRange)) return LOMIX_OUT_OF_RANGE;
  const _MPTVIEWPOINT saved = gm->m_LastViewpoint;
  const double yaw = viewpoint->yaw;
  // Every way out puts the caller's yaw and the manager's camera back.
  const auto finish = [&](int rc) {
    viewpoint->yaw = yaw;
    const int moved = gm->MoveInWorld(&saved, nullptr);
    return rc != 0 ? rc : moved;
  };
  viewpoint->yaw = 360.0 - yaw;
  if (int rc = gm->MoveInWorld(viewpoint, nullptr); rc != 0) return finish(rc);
  CLomixObjectsManager* objects = LomixObjects();
  if (objects != nullptr) objects->CheckAllVisible();
  viewpoint->yaw = yaw;
  *range = maxRange;
  MPTGetRange(viewpoint, maxRange, range);
  *object = nullptr;
  if (objects != nullptr) {
    double point[3] = {viewpoint->x, viewpoint->height, viewpoint->y};
    int kinds = kPickModels | kPickLabels | kPickPrimitives | kPickBuildings;
    double distance = maxRange;
    const int rc = objects->GetObjectAtScreenCoord(gm->m_ViewportWidth / 2, gm->m_ViewportHeight / 2, point, &kinds,
                                                   object, &distance, 1);
    if (rc != 0) return finish(rc);
    if (*object != nullptr) {
      if (distance > *range) *object = nullptr;
      else *range = distance;
    }
  }
  return finish(0);
}
