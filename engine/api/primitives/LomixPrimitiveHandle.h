// A primitive handle of the interface is the engine primitive itself.
#pragma once

#include "engine/objects/primitive/Primitive.h"

inline CPrimitive* LomixPrimitiveFromHandle(void* handle) { return static_cast<CPrimitive*>(handle); }
