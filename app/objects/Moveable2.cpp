#include "app/objects/Moveable2.h"

#include "engine/api/primitives/LomixPrimitiveSetters.h"

IArmyMan* CMoveable2::FromLomixInstance(void* instance) {
  if (!instance) return nullptr;
  void* data = nullptr;
  if (LomixPrimitiveGetUserData(instance, &data) != 0) return nullptr;
  return static_cast<IArmyMan*>(data);
}
