// The vertex-object interface's own bodies: the point and transform slots do
// nothing until an implementation overrides them.
#include "engine/render/gfx/3DObject.h"

C3DObject::~C3DObject() = default;

int C3DObject::GetSizeOf() {
  return 4;
}

int C3DObject::CreatePointBuffer(int, tRenderPoint**) {
  return 0;
}

int C3DObject::DeletePointBuffer(tRenderPoint*) {
  return 0;
}

int C3DObject::FillPointBuffer(tRenderPoint*, const tRenderPoint*, int) {
  return 0;
}

int C3DObject::DrawPointPrimitive(tRenderPoint*, int) {
  return 0;
}

int C3DObject::SetTranslation(const float*, float*) {
  return 0;
}

int C3DObject::RestoreTranslation(const float*) {
  return 0;
}

int C3DObject::SetPointSize(float) {
  return 0;
}

int C3DObject::SetMaxPointSize(float) {
  return 0;
}
