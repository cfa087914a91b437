/*
 * Keeps the process's objects manager pointer and adds extruded buildings through it. Both adders
 * check the count, the points and their values before they ask the manager for its buildings
 * layer, so refused input never causes a layer to be made. The pointer is borrowed: nothing here
 * deletes the manager, and whoever installed it must replace the pointer before the manager goes.
 */
#include "engine/api/primitives/LomixPrimitiveBuildings.h"

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Saturate.h"
#include "engine/models/building/BuildObj.h"
#include "engine/models/building/Building.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/scene/LomixObjectsManager.h"

namespace {
CLomixObjectsManager* g_pPrimitiveObjects = nullptr;
constexpr unsigned long kNewBuildingParam = 0x01;
}  // namespace

void SetLomixPrimitiveObjects(CLomixObjectsManager* objects) { g_pPrimitiveObjects = objects; }
CLomixObjectsManager* GetLomixPrimitiveObjects() { return g_pPrimitiveObjects; }

PrimObj* LomixPrimitiveVisual(tVisualType type) {
  // A visual object that is not a PrimObj also gives null, so callers test the result even with a
  // manager installed.
  return g_pPrimitiveObjects ? dynamic_cast<PrimObj*>(g_pPrimitiveObjects->GetObject(type, 1)) : nullptr;
}

int LomixPrimitiveAddBuilding(void** handle, int n, double* points) {
  if (handle != nullptr) *handle = nullptr;
  // The points must split into two equal outlines of at least three corners: 6 is a triangular
  // building, 7 is refused.
  if (n < 6 || (n & 1) || points == nullptr) return LOMIX_ERR_BUILDING_VERTICES;
  // The 3LL widens the product before it is formed, so a large n does not overflow an int.
  if (!AllFinite(points, 3LL * n)) return LOMIX_OUT_OF_RANGE;
  CLomixObjectsManager* objects = g_pPrimitiveObjects;
  auto* layer = objects ? dynamic_cast<BuildObj*>(objects->GetObject(kVisualBuildings, 1)) : nullptr;
  CBuilding* building = nullptr;
  if (layer == nullptr || layer->AddBuilding(&building, n, points, nullptr) != 0 || building == nullptr)
    return LOMIX_COULD_NOT_ADD_PRIMITIVE;
  building->SetParam(kNewBuildingParam);
  if (handle != nullptr) *handle = building;
  return 0;
}

int LomixPrimitiveAddIndexedBuilding(void** handle, int n, double* points, int count, int* first, int* second) {
  // The output starts null: a handle that held an old building must not
  // read as a new one when the layer makes nothing.
  if (handle != nullptr) *handle = nullptr;
  if (n < 6 || (n & 1) || points == nullptr) return LOMIX_ERR_BUILDING_VERTICES;
  if (!AllFinite(points, 3LL * n)) return LOMIX_OUT_OF_RANGE;
  CLomixObjectsManager* objects = g_pPrimitiveObjects;
  auto* layer = objects ? dynamic_cast<BuildObj*>(objects->GetObject(kVisualBuildings, 1)) : nullptr;
  CBuilding* building = nullptr;
  // The layer's return value is not used; building starts null and alone tells whether something
  // was made.
  if (layer != nullptr) layer->AddBuilding(&building, n, points, count, first, second, nullptr);
  if (building == nullptr) return LOMIX_COULD_NOT_ADD_PRIMITIVE;
  building->SetParam(kNewBuildingParam);
  if (handle != nullptr) *handle = building;
  return 0;
}
