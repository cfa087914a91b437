/*
 * Looks a polygon up by its id in the object store and has it attach or release its label; an
 * unknown id gives 0.
 */
#include "app/primitives/poly/PolyShapeServices.h"

#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/poly/Primitive2Poly.h"

int CPolyShapeServices::AttachLayerLabel(unsigned long polygonId, int attach) {
  auto* store = dynamic_cast<CArmy2*>(ObjectStore());
  auto* polygon = store ? dynamic_cast<CPrimitive2Poly*>(store->GetObject(polygonId)) : nullptr;
  return polygon ? polygon->LomixAttachLabel(attach) : 0;
}
