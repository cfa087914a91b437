// A primitive handle of the interface is the engine primitive itself. A
// handle that is not a live primitive (a model's or a picture's type, an
// object that has gone) gives null, which every entry refuses with
// LOMIX_INSTANCE_IS_NULL, as it refuses a null handle: a plain cast would
// call through whatever the pointer names.
#pragma once

#include "engine/core/lomix/LomixHandles.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/objects/primitive/WorldObject.h"

// A primitive is a world object at the handle's address (its first and only
// base), so a live world object there is safely asked whether it is one.
inline CPrimitive* LomixPrimitiveFromHandle(void* handle) {
  if (!LomixHandleIs(handle, kLomixHandleWorldObject)) return nullptr;
  return static_cast<CWorldObject*>(handle)->AsPrimitive();
}

// The world object (model, light, primitive) behind a handle, or null.
inline CWorldObject* LomixWorldObjectFromHandle(void* handle) {
  if (!LomixHandleIs(handle, kLomixHandleWorldObject)) return nullptr;
  return static_cast<CWorldObject*>(handle);
}

// The loadable (a type) behind a handle, or null.
inline CLomixLoadable* LomixLoadableFromHandle(void* handle) {
  if (!LomixHandleIs(handle, kLomixHandleLoadable)) return nullptr;
  return static_cast<CLomixLoadable*>(handle);
}
