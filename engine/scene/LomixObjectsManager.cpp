// The managers and the objects: creation on first use, the passes over every
// manager, reloads, removal and drawing modes. The frame is in
// LomixObjectsManagerFrame.cpp; picking, heights and collection in
// LomixObjectsManagerQuery.cpp.
#include "engine/scene/LomixObjectsManager.h"

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/building/BuildObj.h"
#include "engine/models/label/LabelObj.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/FirstObj.h"
#include "engine/scene/ShadowObj.h"
#include "engine/render/visual/VisualRoles.h"
#include "engine/scene/XFileObj.h"

namespace {

CLomixObjectsManager::tVisualMaker g_Makers[kVisualSlots];

bool HasManagerClass(tVisualType type) {
  return (type >= kVisualSky && type <= kVisualLabels) || type == kVisualShadow;
}

// Loadable kinds and the managers that draw them, in the order they are told.
struct tKindToVisual {
  tLoadableType kind;
  tVisualType visual;
};
constexpr tKindToVisual kTypeToObject[] = {
    {5, kVisualLabels}, {5, kVisualPrimitives}, {5, kVisualPaintedPrimitives},
    {5, kVisualBuildingMeshes}, {1, kVisualModels}, {4, kVisualMeshes}};

}  // namespace

CLomixObjectsManager::CLomixObjectsManager(CLomixTypesManager* types)
    : m_pResult(std::make_unique<tWorldObjectArray>()), m_pTypes(types) {
  SetBlockObjects(&m_BlockHandler);
  if (m_pTypes) m_pTypes->SetRefreshSink(this);
}

CLomixObjectsManager::~CLomixObjectsManager() {
  if (GetBlockObjects() == &m_BlockHandler) SetBlockObjects(nullptr);
  if (m_pTypes) m_pTypes->SetRefreshSink(nullptr);
  ClearTiles();
  for (UvisObj*& manager : m_pObjects) {
    delete manager;
    manager = nullptr;
  }
}

void CLomixObjectsManager::ForgetTypes() {
  if (m_pTypes) m_pTypes->SetRefreshSink(nullptr);
  m_pTypes = nullptr;
  // The labels hold the registry too, to release their types through it.
  if (LabelObj* labels = Labels(0)) labels->ForgetTypes();
}

void CLomixObjectsManager::SetVisualMaker(tVisualType type, tVisualMaker maker) {
  if (HasManagerClass(type)) g_Makers[type] = std::move(maker);
}

void CLomixObjectsManager::ResetVisualMakers() {
  for (tVisualMaker& maker : g_Makers) maker = nullptr;
}

UvisObj* CLomixObjectsManager::CreateVisualObject(tVisualType type) {
  // A negative type is refused like a type beyond the slots: it would index
  // outside them.
  if (type < 0 || type >= kVisualSlots) return nullptr;
  if (m_pObjects[type]) return m_pObjects[type];
  ++m_nCreateAttempts;
  UvisObj* made = nullptr;
  if (HasManagerClass(type) && g_Makers[type]) {
    made = g_Makers[type]();
  } else {
    switch (type) {
      case kVisualFirst: made = new CFirstObj; break;
      case kVisualModels: made = new CXFileObj; break;
      case kVisualMeshes:
      case kVisualPrimitives:
      case kVisualBuildingMeshes: made = new PrimObj(1); break;
      case kVisualPaintedPrimitives: made = new PrimObj(0); break;
      case kVisualBuildings: made = new BuildObj(1); break;
      case kVisualPaintedBuildings: made = new BuildObj(0); break;
      case kVisualLabels: made = new LabelObj; break;
      case kVisualShadow: made = new CShadowObj(); break;
      default: break;  // the sky and terrain without a maker; 0, 12, 13
    }
  }
  if (!made) return nullptr;
  made->m_nVisualType = type;
  if (type == kVisualSky) m_pSky = dynamic_cast<ISkyVisual*>(made);
  if (type == kVisualTerrain) m_pTerrain = dynamic_cast<ITerrainVisual*>(made);
  m_pObjects[type] = made;
  if (auto* labels = dynamic_cast<LabelObj*>(made)) {
    // Leader lines are primitives drawn in 3D; the labels' types go back
    // through the registry.
    labels->m_pLines = Prims(kVisualPrimitives, 1);
    labels->m_pTypes = m_pTypes;
  }
  if (type == kVisualTerrain && m_pTerrain)
    m_pTerrain->SetFirstObjectMaker([this] { return CreateVisualObject(kVisualFirst); });
  return made;
}

UvisObj* CLomixObjectsManager::GetObject(tVisualType type, int create) {
  if (create) return CreateVisualObject(type);
  return type >= 0 && type < kVisualSlots ? m_pObjects[type] : nullptr;
}

PrimObj* CLomixObjectsManager::Prims(tVisualType type, int create) {
  return dynamic_cast<PrimObj*>(GetObject(type, create));
}

BuildObj* CLomixObjectsManager::Buildings(tVisualType type, int create) {
  return dynamic_cast<BuildObj*>(GetObject(type, create));
}

LabelObj* CLomixObjectsManager::Labels(int create) {
  return dynamic_cast<LabelObj*>(GetObject(kVisualLabels, create));
}

void CLomixObjectsManager::OptimizeObjects() {
  for (UvisObj* manager : m_pObjects)
    if (manager) manager->OptimizeObjects();
  if (g_pGraphicsManager) g_pGraphicsManager->OptimizeObjects();
}

// Labels go first: they take their leader lines out of the primitives'
// manager, which would otherwise delete those lines under them.
void CLomixObjectsManager::ClearTiles() {
  if (m_pObjects[kVisualLabels]) m_pObjects[kVisualLabels]->ClearTiles();
  for (UvisObj* manager : m_pObjects)
    if (manager) manager->ClearTiles();
  if (g_pGraphicsManager) g_pGraphicsManager->ClearTiles();
}

int CLomixObjectsManager::ReleaseObjects() {
  for (UvisObj* manager : m_pObjects)
    if (manager) manager->ReleaseObjects();
  return 0;
}

int CLomixObjectsManager::RestoreHeights() {
  if (PrimObj* labels = Labels(0)) labels->RestoreHeights();
  for (tVisualType type : {kVisualPrimitives, kVisualBuildingMeshes, kVisualMeshes})
    if (PrimObj* prims = Prims(type, 0)) prims->RestoreHeights();
  if (BuildObj* buildings = Buildings(kVisualBuildings, 0)) buildings->RestoreHeights();
  return 0;
}

void CLomixObjectsManager::ResetExposureTime() {
  if (g_pGraphicsManager) g_pGraphicsManager->ResetExposureTime();
  if (LabelObj* labels = Labels(0)) labels->ResetExposureTime();
}

int CLomixObjectsManager::Refresh(CLomixLoadable* loadable) {
  if (!loadable) return 0;
  for (const tKindToVisual& row : kTypeToObject) {
    if (row.kind != loadable->GetKind()) continue;
    UvisObj* manager = m_pObjects[row.visual];
    if (manager && manager->Refresh(loadable)) break;
  }
  return g_pGraphicsManager ? g_pGraphicsManager->Refresh(loadable) : 0;
}

int CLomixObjectsManager::PrimitiveAdd(CWorldObject* object) {
  if (UvisObj* manager = object ? object->GetObjManager() : nullptr) manager->AddObject(object);
  return 0;
}

int CLomixObjectsManager::PrimitiveRemove(CWorldObject* object) {
  if (!object) return 0;
  if (UvisObj* manager = object->GetObjManager()) manager->RemoveObject(object);
  if (!object->CanUnload()) return LOMIX_ERR_NOT_UNLOADABLE;
  delete object;
  return 0;
}

// The label's fields are read before the label manager deletes it.
int CLomixObjectsManager::LabelRemove(CLabel* label, int release) {
  if (!label) return 0;
  CLomixLoadable* type = label->m_pAnimType;
  CLomixTexture* texture = nullptr;
  bool due = release || label->m_bOwnsPicture;
  if (!type && label->m_bTextureIsType) {
    type = label->m_pTextureType;
    due = release != 0;  // a registry type in the private slot: only the caller releases it
  } else if (!type) {
    texture = label->m_pTexture;
  }
  if (LabelObj* labels = Labels(0)) labels->RemoveLabel(label);
  else delete label;
  if (!due) return 0;
  if (!type && !texture) return LOMIX_ERR_LOAD_FAILED;
  if (type && m_pTypes) m_pTypes->Release(type);
  if (texture) texture->Release();
  return 0;
}

int CLomixObjectsManager::MoveToPainted(CPrimitive* primitive) {
  if (primitive->m_nKind == kPrimBuilding) {
    if (BuildObj* from = Buildings(kVisualBuildings, 0)) from->RemoveBuilding(primitive);
    if (BuildObj* to = Buildings(kVisualPaintedBuildings, 1)) to->AddBuilding(primitive, 1);
  } else if (primitive->m_nKind == kPrimBuildingMesh) {
    if (PrimObj* from = Prims(kVisualBuildingMeshes, 0)) from->RemovePrimitive(primitive);
    if (BuildObj* to = Buildings(kVisualPaintedBuildings, 1)) to->AddBuilding(primitive, 1);
  } else {
    // A primitive leaves the manager that lists it: a model mesh is listed
    // by the meshes' manager, not the 3D primitives'; left there, it would
    // stay listed after it was painted, removed and deleted.
    PrimObj* from = dynamic_cast<PrimObj*>(primitive->GetObjManager());
    if (from == nullptr) from = Prims(kVisualPrimitives, 0);
    if (from != nullptr) from->RemovePrimitive(primitive);
    if (PrimObj* to = Prims(kVisualPaintedPrimitives, 1)) to->AddPrimitive(primitive, 1);
  }
  return 0;
}

int CLomixObjectsManager::MoveTo3D(CPrimitive* primitive) {
  if (primitive->m_nKind == kPrimBuilding) {
    if (BuildObj* from = Buildings(kVisualPaintedBuildings, 0)) from->RemoveBuilding(primitive);
    if (BuildObj* to = Buildings(kVisualBuildings, 1)) to->AddBuilding(primitive, 1);
  } else if (primitive->m_nKind == kPrimBuildingMesh) {
    if (BuildObj* from = Buildings(kVisualPaintedBuildings, 0)) from->RemoveBuilding(primitive);
    if (PrimObj* to = Prims(kVisualBuildingMeshes, 1)) to->AddPrimitive(primitive, 1);
  } else {
    if (PrimObj* from = Prims(kVisualPaintedPrimitives, 0)) from->RemovePrimitive(primitive);
    if (PrimObj* to = Prims(kVisualPrimitives, 1)) to->AddPrimitive(primitive, 1);
  }
  return 0;
}

int CLomixObjectsManager::PrimitiveSetDrawingMode(CPrimitive* primitive, int mode) {
  if (!primitive) return 0;
  const int old = primitive->m_nDrawingMode;
  if (old == mode) return 0;
  const bool polygonal = g_pGraphicsManager && g_pGraphicsManager->m_PolygonalEngine;
  if (primitive->m_nKind == kPrimBuilding && polygonal && mode != kDrawIn3D && mode != kDrawBuildingPainted)
    return 0;
  if (old == kDrawIn3D) MoveToPainted(primitive);
  else if (mode == kDrawIn3D) MoveTo3D(primitive);
  primitive->SetDrawingMode(mode);
  return 0;
}

void CLomixObjectsManager::CBlockHandler::Show(void* primitive, int show) {
  if (primitive) static_cast<CPrimitive*>(primitive)->Show(show);
}

void CLomixObjectsManager::CBlockHandler::PrimitiveRemove(void* primitive) {
  m_pObjects->PrimitiveRemove(static_cast<CPrimitive*>(primitive));
}

// A label that leaves the blocks releases its picture.
void CLomixObjectsManager::CBlockHandler::LabelRemove(void* label) {
  m_pObjects->LabelRemove(static_cast<CLabel*>(label), 1);
}
