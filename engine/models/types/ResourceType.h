// The common base of the types a composite image is drawn from (frame
// images, borders, texts and fonts): a loadable that, when its composite is
// rebuilt, draws its part into the composite's frame bitmaps.
// Threads: the browser's thread only.
#pragma once

#include "engine/streaming/loadable/LomixLoadable.h"

class Anim3DType;

// Results of the resource types and composites.
constexpr int kTypeNoSurface = 20003;     // a bitmap could not get a surface
constexpr int kTypeBadResource = 40046;   // a border image or frame number that cannot be used

class CResourceType : public CLomixLoadable {
 public:
  using CLomixLoadable::CLomixLoadable;

  // Draws this type's part into the composite's frame bitmaps; 0 or an
  // engine error code.
  virtual int Combine(Anim3DType* composite) = 0;
};
