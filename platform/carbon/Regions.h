// Region operations over the rectangle regions of QuickDraw.h: making a
// region one rectangle, the difference of two regions, and the tests a
// caller needs to read the result. A region's rectangles never overlap; its
// bounds are their bounding box, and an empty region has no rectangle.
// Threads: any; a region is not locked.
#pragma once

#include "platform/carbon/QuickDraw.h"

// Empties the region. A null region is ignored.
void SetEmptyRgn(RgnHandle region);
// Makes the region the rectangle; an empty rectangle (left not less than
// right, or top not less than bottom) makes it empty.
void RectRgn(RgnHandle region, const QDRect* rect);
// The same with the corners given as left, top, right, bottom.
void SetRectRgn(RgnHandle region, int16_t left, int16_t top, int16_t right, int16_t bottom);
// out := a minus b. out may be a or b.
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle out);
// Whether the point (h across, v down) lies in the region.
bool PtInRgn(QDPoint point, RgnHandle region);
// Whether the region holds no point (a null region is empty).
bool EmptyRgn(RgnHandle region);
