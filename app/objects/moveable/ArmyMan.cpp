/*
 * Carries a number between a page's variant and an engine instance's object parameters, and runs
 * the tie between a light store entry and its engine instance. The static helpers do the parameter
 * work for whichever instance they are handed; CArmyMan passes its own and drops their result. An
 * entry gains its instance through Connect2LomixInstance or InitFromMoveable. From then on Show
 * and the parameter calls reach the engine, until Destroy, which the destructor also runs, removes
 * it.
 */
#include "app/objects/moveable/ArmyMan.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/objects/moveable/Moveable2.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"

namespace {

// The variant kinds a page may give a number in.
constexpr VARTYPE kVtI2 = 2, kVtI4 = 3, kVtR4 = 4, kVtR8 = 5, kVtBool = 11, kVtI1 = 16, kVtUI1 = 17,
                  kVtUI2 = 18, kVtUI4 = 19, kVtI8 = 20, kVtUI8 = 21, kVtInt = 22, kVtUInt = 23;

}  // namespace

long IArmyMan::VariantToLong(const VARIANT& v) {
  // The value is taken once as 64 raw bits and each kind uses only its own low part, so leftover
  // high bits do no harm: a low byte of 0xFF gives -1 as kVtI1 and 255 as kVtUI1.
  const auto bits = static_cast<uint64_t>(v.llVal);
  switch (v.vt) {
    case kVtI1:
      return static_cast<int8_t>(bits);
    case kVtUI1:
      return static_cast<uint8_t>(bits);
    case kVtI2:
    case kVtBool:
      return static_cast<int16_t>(bits);
    case kVtUI2:
      return static_cast<uint16_t>(bits);
    case kVtI4:
    case kVtInt:
    case kVtUI4:
    case kVtUInt:
    case kVtI8:
    case kVtUI8:
      return static_cast<int32_t>(static_cast<uint32_t>(bits));
    case kVtR4: {
      const auto low = static_cast<uint32_t>(bits);
      float f = 0;
      std::memcpy(&f, &low, sizeof f);
      // The range test must come before the cast, since converting a real that does not fit an
      // integer is undefined.
      return std::isfinite(f) && std::fabs(f) < 2147483648.0f ? static_cast<long>(std::nearbyint(f)) : 0;
    }
    case kVtR8: {
      double d = 0;
      std::memcpy(&d, &bits, sizeof d);
      return std::isfinite(d) && std::fabs(d) < 2147483648.0 ? static_cast<long>(std::nearbyint(d)) : 0;
    }
    default:
      return 0;
  }
}

bool IArmyMan::SetInstanceParam(void* instance, long id, const VARIANT& value) {
  if (id != kParamObjectParams || instance == nullptr) return false;
  // The parameters are the variant's number as a 32-bit word, whatever
  // kind the page gave it in.
  LomixD3DSetObjectParams(instance, static_cast<unsigned long>(static_cast<uint32_t>(VariantToLong(value))));
  return true;
}

bool IArmyMan::GetInstanceParam(void* instance, long id, VARIANT* out) {
  if (id != kParamObjectParams || instance == nullptr || out == nullptr) return false;
  unsigned long params = 0;
  // When the engine refuses, the identifier still counts as answered and *out stays as the caller
  // left it.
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
  // Both refusals come before the first write, so a failed call leaves the entry unchanged.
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
  // Forgetting the instance makes a second call harmless, as when the destructor follows an
  // explicit Destroy. The object identifier is kept, unlike in Init.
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
