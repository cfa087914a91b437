// Test doubles of the objects manager's tests: a graphics manager that draws
// through visual objects and records the frame's calls (with its shadow entry
// points scripted), managers that record their calls and report set
// distances and results, and managers with one object at a set distance for
// picking and heights. The fixture installs them as the process's graphics
// manager and as the objects manager's makers.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/models/building/BuildObj.h"
#include "engine/models/label/LabelObj.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/render/visual/VisualRoles.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace scenetest {

using Log = std::vector<std::string>;

// Records the frame's calls into a shared log.
class CSceneGraphicsManager : public orvtest::CNullGraphicsManager {
 public:
  explicit CSceneGraphicsManager(Log* log) : m_pLog(log) {}

  int BeforeRender(void* context, int flag) override {
    m_pLog->push_back("BeforeRender");
    const int rc = CNullGraphicsManager::BeforeRender(context, flag);
    return beforeResult ? beforeResult : rc;
  }
  int AfterRender() override {
    m_pLog->push_back("AfterRender");
    return afterResult;
  }
  int IsUsingUvis() override { return usingUvis; }
  int RenderObjects() override {
    m_pLog->push_back("gm.RenderObjects");
    return 0;
  }
  int SetFrontBackClip() override {
    m_pLog->push_back("SetFrontBackClip");
    clipNear = m_NearestDist;
    clipFar = m_FarthestDist;
    return 0;
  }
  int CopyAllZBuffer() override { return copyResult; }
  // Shadow pass: PreRenderShadow answers the scripted results in turn, then 0.
  int PreRenderShadow() override {
    m_pLog->push_back("PreRenderShadow");
    if (preShadow.empty()) return 0;
    const int rc = preShadow.front();
    preShadow.pop_front();
    return rc;
  }
  int RenderXFilesShadow() override {
    m_pLog->push_back("RenderXFilesShadow");
    return 0;
  }
  int RenderMeshShadow(void* handle, void*) override {
    m_pLog->push_back("mesh " + std::to_string(reinterpret_cast<uintptr_t>(handle)));
    return 0;
  }
  int PostRenderShadow() override {
    m_pLog->push_back("PostRenderShadow");
    return postShadow;
  }
  int TransformVertex(double, double, double, double* sx, double* sy, double* depth, double*) override {
    *sx = *sy = 0;
    *depth = terrainDepth;
    return 0;
  }
  int GetHeight(double, double, double, double, int, double* height, void** hit) override {
    m_pLog->push_back("gm.GetHeight");
    if (heightHit) {
      *height = 1;
      *hit = heightHit;
    }
    return 0;
  }

  int beforeResult = 0, afterResult = 0, copyResult = 0, postShadow = 0;
  int usingUvis = 0;
  std::deque<int> preShadow;
  double clipNear = -1, clipFar = -1;
  double terrainDepth = 0;
  void* heightHit = nullptr;

 private:
  Log* m_pLog;
};

// A manager that records its calls with its visual type and the render pass.
class CRecordingVisual : public UvisObj {
 public:
  CRecordingVisual(Log* log, int registered = 1) : UvisObj(registered), m_pLog(log) {}
  int Render(const tFrameContext& frame) override {
    const int pass = int(frame.pass);
    m_pLog->push_back("Render " + std::to_string(m_nVisualType) + (pass ? "/" + std::to_string(pass) : ""));
    return 1;
  }
  int CalculateScreenBox(const tFrameContext&) override {
    m_pLog->push_back("Box " + std::to_string(m_nVisualType));
    m_dNearest = nearest;
    m_dFarthest = farthest;
    return boxResult;
  }
  double nearest = kNoNearestDistance, farthest = 0;
  int boxResult = 0;

 protected:
  Log* m_pLog;
};

class CRecordingSky : public CRecordingVisual, public ISkyVisual {
 public:
  using CRecordingVisual::CRecordingVisual;
  void CalculateBackgroundColor() override {
    m_pLog->push_back("SkyColour");
    g_pGraphicsManager->SetSkyColor(colour);
  }
  void DrawLensFlare() override { m_pLog->push_back("Flare"); }
  uint32_t colour = 0xff336699u;
};

class CRecordingTerrain : public CRecordingVisual, public ITerrainVisual {
 public:
  using CRecordingVisual::CRecordingVisual;
  int RenderVoxelTerrain(const tFrameContext&) override {
    m_pLog->push_back("Voxel");
    return voxelResult;
  }
  int voxelResult = 0;
};

// One primitive at a set distance: picked by both primitive tests, and the
// highest object under every ground point.
class CPrimsAt : public PrimObj {
 public:
  CPrimsAt(Log* log, int registered = 1) : PrimObj(registered), m_pLog(log) {}
  CPrimitive* PointOnPrimitive(double, double, double* d, int, stVertex* vertex) override {
    *d = distance;
    if (vertex && vertex->z == -1.0f && hit) *vertex = {7, 8, 0.5f};
    return hit;
  }
  CPrimitive* PointOnPrimitive2(double x, double y, double* d, int all, int, stVertex* vertex) override {
    return PointOnPrimitive(x, y, d, all, vertex);
  }
  int GetHeight(double, double, double, double, unsigned long, double* height, void** h) override {
    m_pLog->push_back("GetHeight " + std::to_string(m_nVisualType));
    if (hit) {
      *height = 1;
      *h = hit;
    }
    return 0;
  }
  // perTile objects from every tile that holds any.
  int GetObjectsInTile(tTile* tile, void*, int, int* limit, tWorldObjectArray* out) override {
    for (int i = 0; tile->count > 0 && i < perTile && out->GetCount() < *limit; ++i) out->Add(hit);
    return 1;
  }
  CPrimitive* hit = nullptr;
  double distance = 0;
  int perTile = 0;

 private:
  Log* m_pLog;
};

class CLabelsAt : public LabelObj {
 public:
  CLabel* PointOnLabel(double, double, double* d, int) override {
    *d = distance;
    return hit;
  }
  CLabel* hit = nullptr;
  double distance = 0;
};

class CBuildingsAt : public BuildObj {
 public:
  CBuildingsAt(Log* log) : BuildObj(1), m_pLog(log) {}
  CPrimitive* PointOnBuilding(double, double, double* d, int) override {
    *d = distance;
    return hit;
  }
  int GetHeight(double, double, double, double* height, void** h) override {
    m_pLog->push_back("GetHeight 8");
    if (hit) {
      *height = 1;
      *h = hit;
    }
    return 0;
  }
  using BuildObj::GetHeight;
  CPrimitive* hit = nullptr;
  double distance = 0;

 private:
  Log* m_pLog;
};

// Installs the recording graphics manager; clears the makers afterwards.
class SceneTest : public testing::Test {
 protected:
  SceneTest() : gm(&log) {
    g_pGraphicsManager = &gm;
    gm.m_PolygonalEngine = 1;
    gm.InitTiles(0, 1024, 1024, 0, 0, 0);
  }
  ~SceneTest() override {
    objects.reset();
    CLomixObjectsManager::ResetVisualMakers();
    ResetGraphicsManagerGlobals();
  }
  // Makes every type with a manager class a recording manager (a sky and a
  // terrain in 1 and 2).
  void RecordAll() {
    for (tVisualType t : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14}) {
      const int registered = t == 7 || t == 10 ? 0 : 1;
      CLomixObjectsManager::SetVisualMaker(t, [this, t, registered]() -> UvisObj* {
        if (t == 1) return new CRecordingSky(&log, registered);
        if (t == 2) return new CRecordingTerrain(&log, registered);
        return new CRecordingVisual(&log, registered);
      });
      manager().CreateVisualObject(t);
    }
    log.clear();
  }
  CLomixObjectsManager& manager() {
    if (!objects) objects = std::make_unique<CLomixObjectsManager>(&types);
    return *objects;
  }
  template <class T>
  T* Slot(tVisualType t) {
    return dynamic_cast<T*>(manager().GetObject(t, 0));
  }

  Log log;
  CSceneGraphicsManager gm;
  CLomixTypesManager types;
  std::unique_ptr<CLomixObjectsManager> objects;
};

}  // namespace scenetest
