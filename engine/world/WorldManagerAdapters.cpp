/*
 * Forwards the world manager's calls to the real managers and ties the extra-data manager to the
 * objects manager through callbacks. These look their layer up afresh on every call, so they keep
 * no pointer to it, but they do hold the objects manager's bare pointer and must not run once it
 * is deleted.
 */
#include "engine/world/WorldManagerAdapters.h"

#include "engine/models/building/BuildObj.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/scene/LomixObjectsManager.h"

CWorldTypes::~CWorldTypes() {
  if (m_pUser) m_pUser->ForgetTypes();
  delete m_pTypes;
}

int CWorldTypes::Refresh(CLomixLoadable* loadable) { return m_pTypes->Refresh(loadable); }

CWorldObjects::~CWorldObjects() { delete m_pObjects; }

// The search takes its distance by address, so anything it writes there stays in this call's copy.
CLomixLoadable* CWorldObjects::GetClosestObj(double distance) { return m_pObjects->GetClosestObj(&distance); }

CWorldExtraData::CWorldExtraData(CLomixObjectsManager* objects) : m_pManager(new CExtraDataManager) {
  m_pManager->SetPainterLookup([objects] {
    return objects != nullptr ? dynamic_cast<PrimObj*>(objects->GetObject(kVisualPaintedPrimitives, 0)) : nullptr;
  });
  InstallTerrainBuildings(m_pManager, objects);
  SetExtraDataManager(m_pManager);
}

void InstallTerrainBuildings(CExtraDataManager* extraData, CLomixObjectsManager* objects) {
  // An adapter made without an objects manager ends here, with no building callbacks set.
  if (extraData == nullptr || objects == nullptr) return;
  auto layer = [objects] { return dynamic_cast<BuildObj*>(objects->GetObject(kVisualPaintedBuildings, 0)); };
  CExtraDataManager::tTerrainBuildings buildings;
  buildings.paint = [layer](tJPEGCacheBlock* block, int level, int slot, void* colours) {
    if (BuildObj* b = layer()) b->DrawBuildingsOnTerrain(block, level, slot, nullptr, nullptr, colours);
  };
  buildings.pick = [layer](const tJPEGCacheBlock& block, int level, double x, double z) -> CPrimitive* {
    BuildObj* b = layer();
    return b != nullptr ? b->PointOnBuildingOnTerrain(GetTerrainPaintParams(), block, level, x, z, nullptr) : nullptr;
  };
  extraData->SetTerrainBuildings(std::move(buildings));
}

CWorldExtraData::~CWorldExtraData() {
  // If a second adapter has registered its own manager since, that registration stays.
  if (GetExtraDataManager() == m_pManager) SetExtraDataManager(nullptr);
  delete m_pManager;
}
