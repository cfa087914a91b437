#include "engine/world/WorldManagerAdapters.h"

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

CLomixLoadable* CWorldObjects::GetClosestObj(double distance) { return m_pObjects->GetClosestObj(&distance); }

CWorldExtraData::CWorldExtraData(CLomixObjectsManager* objects) : m_pManager(new CExtraDataManager) {
  m_pManager->SetPainterLookup([objects] {
    return objects != nullptr ? dynamic_cast<PrimObj*>(objects->GetObject(kVisualPaintedPrimitives, 0)) : nullptr;
  });
  SetExtraDataManager(m_pManager);
}

CWorldExtraData::~CWorldExtraData() {
  if (GetExtraDataManager() == m_pManager) SetExtraDataManager(nullptr);
  delete m_pManager;
}
