// The polygon's part of the shape seam, over the rectangle's: a label whose
// engine instance was replaced reaches the polygon it is the layer label of,
// which attaches the new instance (and lets the old one go).
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/rect/RectShapeServices.h"

class CPolyShapeServices : public CRectShapeServices {
 public:
  int AttachLayerLabel(unsigned long polygonId, int attach) override;
};
