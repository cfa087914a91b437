#include "app/objects/moveable/ArmyMan.h"

#include <cstdint>

#include "app/objects/moveable/Moveable2.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"

bool IArmyMan::SetInstanceParam(void* instance, long id, const VARIANT& value) {
  if (id != kParamObjectParams || instance == nullptr) return false;
  LomixD3DSetObjectParams(instance, static_cast<unsigned long>(static_cast<uint32_t>(value.llVal)));
  return true;
}

bool IArmyMan::GetInstanceParam(void* instance, long id, VARIANT* out) {
  if (id != kParamObjectParams || instance == nullptr || out == nullptr) return false;
  unsigned long params = 0;
  if (LomixD3DGetObjectParams(instance, &params) != 0) return true;
  *out = VARIANT{};
  out->vt = kVariantInt;
  out->llVal = static_cast<int32_t>(static_cast<uint32_t>(params));
  return true;
}

CArmyMan::~CArmyMan() { Destroy(); }

void CArmyMan::Init() {
  m_pInstance = nullptr;
  m_strLinkedObjectID = CString();
  m_strFID = CString();
  m_nObjectID = kNoObject;
}

int CArmyMan::Connect2LomixInstance(void* instance) {
  m_pInstance = instance;
  return LomixPrimitiveSetUserData(instance, static_cast<IArmyMan*>(this));
}

int CArmyMan::InitFromMoveable(CMoveable2* object) {
  if (object == nullptr) return 1;
  void* instance = object->GetLomixInstance();
  if (instance == nullptr) return 2;
  m_pInstance = instance;
  LomixPrimitiveSetUserData(instance, static_cast<IArmyMan*>(this));
  m_strLinkedObjectID = object->GetLinkedObjectID();
  m_strFID = object->GetFID();
  return 0;
}

void CArmyMan::Destroy() {
  if (m_pInstance != nullptr) LomixPrimitiveRemove(m_pInstance);
  m_pInstance = nullptr;
  m_strLinkedObjectID = CString();
  m_strFID = CString();
}

void CArmyMan::Show(int on) {
  if (m_pInstance != nullptr) LomixPrimitiveSetVisible(m_pInstance, on);
}

unsigned CArmyMan::SetObjectID(unsigned id) {
  if (m_nObjectID != kNoObject) return kNoObject;
  m_nObjectID = id;
  return id;
}

void CArmyMan::SetParam(long id, VARIANT value) { SetInstanceParam(m_pInstance, id, value); }
void CArmyMan::GetParam(long id, VARIANT* out) { GetInstanceParam(m_pInstance, id, out); }
