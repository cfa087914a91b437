// CAnimIcon: the reader of icon files. This platform loads no icon images,
// so opening always fails and the image loader reports its error.
#pragma once

#include "engine/media/image/StillImage.h"

class CAnimIcon : public CStillImage {
 public:
  // 0: the platform has no icon images.
  int Open(char* name) override;
};
