// The common base of the types a composite image is drawn from (frame
// images, borders, texts and fonts): a loadable that, when its composite is
// rebuilt, draws its part into the composite's frame bitmaps.
// Threads: the browser's thread only.
#pragma once

#include "engine/streaming/loadable/LomixLoadable.h"

class Anim3DType;

class CResourceType : public CLomixLoadable {
 public:
  using CLomixLoadable::CLomixLoadable;

  // Draws this type's part into the composite's frame bitmaps; 0 or an
  // engine error code.
  virtual int Combine(Anim3DType* composite) = 0;
};
