/*
 * Fills one factory row per family, each pairing a function that makes the object with a test that
 * recognises it.
 */
#include "app/objects/models/ModelFamilies.h"

#include "app/objects/models/PointCloud.h"
#include "app/objects/models/Static3D.h"
#include "app/objects/store/ObjectFactory.h"

void RegisterModelFamilies() {
  tFamilyRow model;
  model.create = [](int, int treeKind) -> CMoveable2* { return new C3DStatic2(treeKind); };
  // A cloud also passes the cast to C3DStatic2, so it is excluded here to keep the two families
  // apart.
  model.is = [](CMoveable2* object) {
    return dynamic_cast<C3DStatic2*>(object) != nullptr && dynamic_cast<CCPT*>(object) == nullptr;
  };
  RegisterObjectFamily(kFamilyStaticModel, model);
  tFamilyRow cloud;
  cloud.create = [](int, int treeKind) -> CMoveable2* { return new CCPT(treeKind); };
  cloud.is = [](CMoveable2* object) { return dynamic_cast<CCPT*>(object) != nullptr; };
  RegisterObjectFamily(kFamilyPointCloud, cloud);
}
