/*
 * Makes primitives from the caller's points and gives polylines and polygons new ones. An adder
 * clears the handle, checks its input, derives further points where the shape needs them, then
 * asks the primitives visual object and ends in LomixPrimitiveFinishAdd. The reshaping entries
 * make similar checks but end in Reshape, which redraws the terrain around the change. Counts are
 * checked before the points are read, because they set how far the reading goes. Derived points
 * live in a local vector that ends with the call.
 */
#include "engine/api/primitives/LomixPrimitiveCreate.h"

#include <new>

#include "engine/api/primitives/LomixPrimitiveHandle.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Saturate.h"
#include "engine/models/building/Building.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/TerrainRefresh.h"

namespace {

// At the limit of 65536 segments an open spline has 655361 samples, which is 1966083 doubles.
constexpr int kSamplesPerSegment = 10;

// The most segments a circle, arc or spline may ask for: more than a frame
// can draw, and far less than the memory a caller's int could demand.
constexpr int kMaxSegments = 65536;

// Sizes a buffer of doubles without throwing; false when it cannot be had.
bool Reserve(std::vector<double>* buffer, size_t count) {
  try {
    // Replaces whatever the vector held; a count of 0 succeeds and leaves it empty.
    buffer->assign(count, 0.0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// n points of x, height and y, all finite numbers.
bool PointsFinite(int n, const double* points) { return AllFinite(points, 3LL * n); }

// An empty list passes, since there is no index to refuse.
bool IndicesBelow(const unsigned short* indices, int count, int n) {
  for (int i = 0; i < count; ++i)
    if (indices[i] >= n) return false;
  return true;
}

}  // namespace

void LomixPrimitiveClearHandle(void** handle) {
  if (handle) *handle = nullptr;
}

int LomixPrimitiveFinishAdd(void** handle, CPrimitive* made) {
  // *handle is not touched on this path; it is null only because the adders cleared it at their
  // start.
  if (!made) return LOMIX_COULD_NOT_ADD_PRIMITIVE;
  if (handle) *handle = made;
  return 0;
}

int LomixPrimitiveCheckLine(int n, int closed) {
  if (closed != 0 && n < 3) return LOMIX_ERR_POLYGON_TOO_SHORT;
  if (closed == 0 && n < 2) return LOMIX_ERR_POLYLINE_TOO_SHORT;
  return 0;
}

int LomixPrimitiveCheckIndices(int n, int indexCount, const unsigned short* indices, int edgeCount,
                               const unsigned short* edges) {
  // The count tests come before the lists are read. With n = 4, the indices 0 1 2 0 2 3 pass, a
  // seventh index breaks the rule of three, and an index of 4 is out of range.
  if (indexCount < 3 || n < 3) return LOMIX_ERR_POLYGON_TOO_SHORT;
  if (indexCount % 3 != 0) return LOMIX_ERR_INDICES_NOT_TRIANGLES;
  if (!indices || !IndicesBelow(indices, indexCount, n)) return LOMIX_ERR_INDEX_OUT_OF_RANGE;
  // With no second list, edgeCount is not looked at.
  if (edges && !IndicesBelow(edges, edgeCount, n)) return LOMIX_ERR_INDEX_OUT_OF_RANGE;
  return 0;
}

// The weights add up to 1 for every t. At t = 0 they are 0, 1, 0, 0 and give p1; at t = 1 they are
// 0, 0, 1, 0 and give p2; at t = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625. The negative outer
// weights let the curve swing outside the span between p1 and p2.
int CalcSpline(double t, const double* p0, const double* p1, const double* p2, const double* p3, double* out) {
  const double t2 = t * t, t3 = t2 * t;
  const double w0 = (-t3 + 2 * t2 - t) / 2;
  const double w1 = (3 * t3 - 5 * t2 + 2) / 2;
  const double w2 = (-3 * t3 + 4 * t2 + t) / 2;
  const double w3 = (t3 - t2) / 2;
  for (int k = 0; k < 3; ++k) out[k] = w0 * p0[k] + w1 * p1[k] + w2 * p2[k] + w3 * p3[k];
  return 0;
}

bool LomixSampleSpline(int n, const double* points, int closed, std::vector<double>* samples) {
  const bool wraps = closed != 0;
  const int segments = wraps ? n : n - 1;
  // Fewer than two points give an empty result and true. The return also guards the mirror points
  // below, which read a second point.
  if (n < 2 || segments < 1) return Reserve(samples, 0);
  if (segments > kMaxSegments) return false;
  // Four points give 40 samples when closed and 31 when open, the extra one being the last point
  // itself.
  const size_t count = size_t(kSamplesPerSegment) * size_t(segments) + (wraps ? 0 : 1);
  if (!Reserve(samples, 3 * count)) return false;
  const double* P = points;
  double start[3], end[3];
  for (int k = 0; k < 3; ++k) {
    // Each mirror point continues the end segment straight outwards: for two points at 0 and 10 on
    // an axis, start is -10 and end is 20.
    start[k] = 2 * P[k] - P[3 + k];
    end[k] = 2 * P[3 * (n - 1) + k] - P[3 * (n - 2) + k];
  }
  // Every non-zero flag wraps: the control points come round from the
  // start, so no segment reads beyond the caller's n points.
  auto at = [&](int i) { return P + 3 * ((i % n + n) % n); };
  double* out = samples->data();
  for (int i = 0; i < segments; ++i) {
    const double *c0, *c3;
    if (wraps) {
      // With n = 4, segment 0 takes point 3 as its outer control (-1 becomes 3), and segment 3
      // takes point 1 (5 becomes 1).
      c0 = at(i - 1);
      c3 = at(i + 2);
    } else {
      // In the last open segment i + 2 equals n, one past the caller's points, so end stands in;
      // start does the same for i - 1 in the first.
      c0 = i == 0 ? start : P + 3 * (i - 1);
      c3 = i == segments - 1 ? end : P + 3 * (i + 2);
    }
    const double* c1 = P + 3 * i;
    const double* c2 = wraps ? at(i + 1) : P + 3 * (i + 1);
    // t runs from 0 to 0.9. The value 1 is left out because it is the next segment's first sample,
    // so joints are not doubled and a closed curve does not repeat its start.
    for (int j = 0; j < kSamplesPerSegment; ++j, out += 3)
      CalcSpline(double(j) / kSamplesPerSegment, c0, c1, c2, c3, out);
  }
  // The loop leaves out on the one slot still free, which only an open curve has.
  if (!wraps)
    for (int k = 0; k < 3; ++k) out[k] = P[3 * (n - 1) + k];
  return true;
}

bool LomixBandOutline(int n, const double* points, std::vector<double>* outline) {
  if (!Reserve(outline, 6 * size_t(n))) return false;
  double* out = outline->data();
  for (int k = 0; k < n; ++k) {
    const double* p = points + 3 * k;
    double* left = out + 3 * k;
    // With n = 3, points 0, 1, 2 fill slots 0, 1, 2 on the left and slots 5, 4, 3 on the right, so
    // the ring goes along one side and back along the other. The shift is along x whatever the
    // line's direction.
    double* right = out + 3 * (2 * n - 1 - k);
    left[0] = p[0] - 1, left[1] = p[1], left[2] = p[2];
    right[0] = p[0] + 1, right[1] = p[1], right[2] = p[2];
  }
  return true;
}

namespace {

// A polyline or polygon from points that passed the vertex rule.
int AddLine(void** handle, int n, double* points, int closed) {
  PrimObj* prims = LomixPrimitiveVisual(kVisualPrimitives);
  CPrimitive* made = nullptr;
  // The return value is not used: made stays null without a visual object or when nothing was
  // made, and the finish turns that into the error.
  if (prims) prims->AddVector(&made, n, points, closed);
  return LomixPrimitiveFinishAdd(handle, made);
}

}  // namespace

int LomixPrimitiveAddVector(void** handle, int n, double* points, int closed) {
  LomixPrimitiveClearHandle(handle);
  if (const int rc = LomixPrimitiveCheckLine(n, closed)) return rc;
  if (!PointsFinite(n, points)) return LOMIX_OUT_OF_RANGE;
  return AddLine(handle, n, points, closed);
}

int LomixPrimitiveAddSplineVector(void** handle, int n, double* points, int closed) {
  LomixPrimitiveClearHandle(handle);
  if (const int rc = LomixPrimitiveCheckLine(n, closed)) return rc;
  // Tested here although the sampler has the same limit, so that too many segments answer as out
  // of range and not as a primitive that could not be added.
  if ((closed != 0 ? n : n - 1) > kMaxSegments) return LOMIX_OUT_OF_RANGE;
  if (!PointsFinite(n, points)) return LOMIX_OUT_OF_RANGE;
  std::vector<double> samples;
  if (!LomixSampleSpline(n, points, closed, &samples)) return LOMIX_COULD_NOT_ADD_PRIMITIVE;
  // The vector holds three doubles a sample, so an open line of two points arrives here as 11.
  return AddLine(handle, int(samples.size() / 3), samples.data(), closed);
}

int LomixPrimitiveAddWidthVector(void** handle, int n, double* points, int closed) {
  LomixPrimitiveClearHandle(handle);
  if (const int rc = LomixPrimitiveCheckLine(n, closed)) return rc;
  if (!PointsFinite(n, points)) return LOMIX_OUT_OF_RANGE;
  std::vector<double> band;
  if (!LomixBandOutline(n, points, &band)) return LOMIX_COULD_NOT_ADD_PRIMITIVE;
  // The caller's flag only chose the minimum count above: an open line of two points becomes a
  // closed polygon of four corners.
  return AddLine(handle, 2 * n, band.data(), 1);
}

int LomixPrimitiveAddIndexedVector(void** handle, int n, double* vertices, int indexCount,
                                   unsigned short* indices, int edgeCount, unsigned short* edges) {
  LomixPrimitiveClearHandle(handle);
  if (const int rc = LomixPrimitiveCheckIndices(n, indexCount, indices, edgeCount, edges)) return rc;
  if (!PointsFinite(n, vertices)) return LOMIX_OUT_OF_RANGE;
  PrimObj* prims = LomixPrimitiveVisual(kVisualPrimitives);
  CPrimitive* made = nullptr;
  if (prims) prims->AddIndexedVector(&made, n, vertices, indexCount, indices, edgeCount, edges);
  return LomixPrimitiveFinishAdd(handle, made);
}

int LomixPrimitiveAddCircle(void** handle, double* centre, double radius, int segments) {
  LomixPrimitiveClearHandle(handle);
  if (!PointsFinite(1, centre) || !AllFinite({radius})) return LOMIX_OUT_OF_RANGE;
  // Checked before the visual object is asked for, so an excessive count makes nothing.
  if (segments > kMaxSegments) return LOMIX_OUT_OF_RANGE;
  PrimObj* prims = LomixPrimitiveVisual(kVisualPrimitives);
  CPrimitive* made = nullptr;
  if (prims) prims->AddCircle(&made, centre, radius, segments);
  return LomixPrimitiveFinishAdd(handle, made);
}

int LomixPrimitiveAddArc(void** handle, double* centre, double radiusX, double radiusY, double start, double end,
                         int segments) {
  LomixPrimitiveClearHandle(handle);
  if (!PointsFinite(1, centre) || !AllFinite({radiusX, radiusY, start, end})) return LOMIX_OUT_OF_RANGE;
  if (segments > kMaxSegments) return LOMIX_OUT_OF_RANGE;
  PrimObj* prims = LomixPrimitiveVisual(kVisualPrimitives);
  CPrimitive* made = nullptr;
  if (prims) prims->AddArc(&made, centre, radiusX, radiusY, start, end, 0.0, segments);
  return LomixPrimitiveFinishAdd(handle, made);
}

int LomixPrimitiveAddPoint(void** handle, double* position, int style) {
  LomixPrimitiveClearHandle(handle);
  if (!PointsFinite(1, position)) return LOMIX_OUT_OF_RANGE;
  PrimObj* prims = LomixPrimitiveVisual(kVisualPrimitives);
  CPrimitive* made = nullptr;
  if (prims) prims->AddPoint(&made, position, style);
  return LomixPrimitiveFinishAdd(handle, made);
}

namespace {

// A building's walls, roof and screen box are made from its outline when it
// is added; new points would leave them sized for the old outline, so a
// building is not reshaped.
bool IsBuilding(void* handle) { return dynamic_cast<CBuilding*>(LomixPrimitiveFromHandle(handle)) != nullptr; }

// Replaces the points of a primitive: its terrain is redrawn where it lay
// and where it lies after; it is filed again so its tile follows the box.
int Reshape(CPrimitive* primitive, int n, double* points, int closed) {
  // Has to run while the old points are in place, as they tell which terrain the primitive leaves.
  if (primitive->m_nDrawingMode != kDrawIn3D) primitive->ClipRefresh(kRefreshBeforeChange);
  auto* manager = dynamic_cast<PrimObj*>(primitive->GetObjManager());
  // The primitive is taken out before SetVector changes its points and filed again only
  // afterwards, so it is never filed under one outline while carrying another.
  if (manager) manager->RemovePrimitive(primitive);
  if (manager) {
    manager->SetVector(primitive, n, points, closed);
    manager->AddPrimitive(primitive, 1);
  }
  if (primitive->m_nDrawingMode != kDrawIn3D) primitive->ClipRefresh(kRefreshAfterChange);
  return 0;
}

}  // namespace

int LomixPrimitiveSetVector(void* handle, int n, double* points, int closed) {
  if (const int rc = LomixPrimitiveCheckLine(n, closed)) return rc;
  CPrimitive* primitive = LomixPrimitiveFromHandle(handle);
  if (!primitive) return LOMIX_INSTANCE_IS_NULL;
  // The code is the one for bad numbers, though here it refuses the kind of primitive whatever the
  // points are.
  if (IsBuilding(handle)) return LOMIX_OUT_OF_RANGE;
  if (!PointsFinite(n, points)) return LOMIX_OUT_OF_RANGE;
  return Reshape(primitive, n, points, closed);
}

int LomixPrimitiveSetSplineVector(void* handle, int n, double* points, int closed) {
  if (const int rc = LomixPrimitiveCheckLine(n, closed)) return rc;
  CPrimitive* primitive = LomixPrimitiveFromHandle(handle);
  if (!primitive) return LOMIX_INSTANCE_IS_NULL;
  if (IsBuilding(handle)) return LOMIX_OUT_OF_RANGE;
  if ((closed != 0 ? n : n - 1) > kMaxSegments) return LOMIX_OUT_OF_RANGE;
  if (!PointsFinite(n, points)) return LOMIX_OUT_OF_RANGE;
  std::vector<double> samples;
  // Sampling ends before Reshape begins, so a failure here leaves the primitive and its terrain as
  // they were.
  if (!LomixSampleSpline(n, points, closed, &samples)) return LOMIX_COULD_NOT_ADD_PRIMITIVE;
  return Reshape(primitive, int(samples.size() / 3), samples.data(), closed);
}
