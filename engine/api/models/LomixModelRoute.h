// How the model family chooses between its two routes, shared by its
// sources: the model route belongs to the graphics manager's own models and
// lights and runs only with model support (g_bUseGMXFile); every other
// object is a primitive that the mesh route placed.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/objects/primitive/WorldObject.h"

// The family of an object as the model family sees it: a model (1) or
// light (2) as marked; any primitive is 3, whatever its own mark says.
inline int LomixModelObjectType(CWorldObject* object) {
  const int kind = object->m_nObjectKind;
  if (kind == kObjectModel || kind == kObjectLight) return kind;
  return object->AsPrimitive() != nullptr ? kObjectPrimitive : kind;
}

// With model support, whether the object is one of the kinds given.
inline bool LomixModelRoute(CWorldObject* object, int kindA, int kindB = -1) {
  if (!g_bUseGMXFile) return false;
  const int kind = object->m_nObjectKind;
  return kind == kindA || kind == kindB;
}

// Takes on an object the graphics manager made, once it was added to the
// world with result rc: a failure deletes the object, clears the device's
// code and is returned; nothing made gives 40030; else the object is marked
// with its family; 0.
inline int LomixTakeModelObject(CWorldObject* made, int rc, int kind) {
  if (rc != 0) {
    delete made;
    g_LomixD3DErrorCode = 0;
    return rc;
  }
  if (made == nullptr) return LOMIX_ERR_NO_MODEL_OBJECT;
  made->m_nObjectKind = kind;
  return 0;
}

// The primitive behind a mesh-route object (null for anything else).
inline CPrimitive* LomixMeshPrimitive(CWorldObject* object) { return object->AsPrimitive(); }

// A change to a primitive painted into the terrain is shown by refreshing
// the whole terrain on the next frame.
inline void LomixMeshChanged(const CPrimitive* primitive) {
  if (primitive->m_nDrawingMode != kDrawIn3D) g_Refresh = 1;
}
