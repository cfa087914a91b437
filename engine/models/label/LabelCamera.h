// What the label code reads of the camera: the focal length in pixels and the
// projection of a label's anchor. Anchors live in the engine's frame; the
// view frame that the graphics manager projects negates z unless its axis
// flag or its left-handed flag is set.
// Threads: the browser's thread only.
#pragma once

class CGraphicsManager;

// The projection width over the field: pixels at unit depth (0 without a
// manager or field).
double LabelFocalLength(const CGraphicsManager* gm);
// The point p of the engine's frame in the view frame.
void LabelViewPoint(const CGraphicsManager* gm, const double* p, double* out);
// TransformVertex of p taken into the view frame.
int LabelProject(const CGraphicsManager* gm, const double* p, double* sx, double* sy, double* depth, double* scale);
// The offset of a label's box from its anchor along one axis for an
// alignment: 0 the box starts at the anchor, 1 it ends there, any other
// value centres it.
inline double LabelAlignOffset(int align, double size) { return align == 0 ? 0 : align == 1 ? -size : -size / 2; }
