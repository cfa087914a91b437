/*
 * Maps engine instances to their store entries and answers an object's height in absolute or
 * relative form.
 */
#include "app/objects/Moveable2.h"

#include "app/base/geometry/Geometry.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"

IArmyMan* CMoveable2::FromLomixInstance(void* instance) {
  if (!instance) return nullptr;
  void* data = nullptr;
  if (LomixPrimitiveGetUserData(instance, &data) != 0) return nullptr;
  // The user data must have been stored as an IArmyMan pointer: with several bases, another base's
  // address would be wrong here.
  return static_cast<IArmyMan*>(data);
}

double CMoveable2::GetHeight(int type, int) const {
  if (m_nHeightType == kHeightAbsolute) {
    double height = m_dAbsHeight;
    if (type == kHeightAbsolute) return height;
    OvConvertHeight(0, m_dX, m_dY, &height, 0);
    return height;
  }
  double height = m_nHeightType == kHeightOnTerrain ? 0 : m_dHeight;
  if (type == kHeightAbsolute) OvConvertHeight(1, m_dX, m_dY, &height, 0);
  return height;
}
