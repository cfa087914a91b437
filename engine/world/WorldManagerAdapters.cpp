#include "engine/world/WorldManagerAdapters.h"

#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/scene/LomixObjectsManager.h"

CWorldTypes::~CWorldTypes() {
  if (m_pUser) m_pUser->ForgetTypes();
  delete m_pTypes;
}

int CWorldTypes::Refresh(CLomixLoadable* loadable) { return m_pTypes->Refresh(loadable); }

CWorldObjects::~CWorldObjects() { delete m_pObjects; }

CLomixLoadable* CWorldObjects::GetClosestObj(double distance) { return m_pObjects->GetClosestObj(&distance); }
