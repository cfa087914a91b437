/*
 * Keeps a polyline or polygon as one flat array of x, height, y triples and creates, places,
 * edits, draws, loads and saves it. The height type decides what a triple means: under kHeightFlat
 * it is an offset in metres from the pivot, under the other types it holds world x and y. Edits
 * change the stored array, and Draw then builds new engine vectors from a copy of it. For world
 * coordinates the pivot is the mean of the vertices and is derived again at each drawing, while
 * offsets are meaningless without the pivot they were made for, so the two must change together.
 */
#include "app/primitives/poly/Primitive2Poly.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixPrimitive.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Paths.h"
#include "app/base/shared/Versions.h"
#include "app/base/units/Units.h"
#include "app/objects/labels/Label2.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "app/primitives/base/SignedDist.h"
#include "app/primitives/poly/GeoTexture.h"
#include "app/primitives/reg/RegHelpers.h"
#include "wximpl/base/Assert.h"
#include "wximpl/dialogs/MessageBox.h"

namespace {

constexpr unsigned long kFlagsPolygon = 0xC;
constexpr unsigned long kFlagsPolyline = 0x120040C;
// Labels the pivot height at the end of a kHeightFlat record; GetStringToSave writes it and Load
// looks for it.
constexpr const char* kPivotTag = "PvtRlt";
constexpr const char* kPivotTagVersion = "4.06.000";
// Heights at or below this are the engine's encoding of heights above the
// terrain (lowered by kGroundMark).
constexpr double kGroundMarkLimit = -4000000.0;
constexpr double kGroundMark = 8000000.0;
// The accuracy of the terrain heights the conversions ask for.
constexpr int kAccurate = 2;
// The layer flag of dynamic annotation placement.
constexpr int kLayerDynamicAnnotation = 1;

// The pointer goes stale when the array is resized, so callers fetch it again after
// ResizeVertices.
double* Vertex(std::vector<double>& v, int i) { return v.data() + 3 * i; }

// Moves (x, h, y) by metres east, up and north through the engine.
void GeoMoveBy(double& x, double& h, double& y, double east, double up, double north) {
  Lx().GeoMove(&x, &h, &y, 0, nullptr, 0, east, up, north, nullptr);
}

// The vertex (x, height, y) given with the flags relative to vertex from:
// the height added to its height, x and y metric offsets from it.
void FromVertex(const double* from, double x, double height, double y, int flags, double* out) {
  out[0] = x, out[1] = height, out[2] = y;
  if (flags & CPrimitive2Poly::kVertexAddHeight) out[1] += from[1];
  if (flags & CPrimitive2Poly::kVertexOffsets) {
    // The offsets are metres, which cannot be added to degrees, so the engine moves the base point
    // instead. It works on a copy of the height, so out[1] keeps the value settled above.
    out[0] = from[0], out[2] = from[2];
    double h = out[1];
    GeoMoveBy(out[0], h, out[2], x, 0, y);
  }
}

}  // namespace

// Shared by all shapes of the class: the terrain point Create last acted on, used to drop a
// repeated message at an unmoved cursor.
double CPrimitive2Poly::dOldX = 0;
double CPrimitive2Poly::dOldZ = 0;

CPrimitive2Poly::CPrimitive2Poly(int polygon, int treeKind) : CPrimitive2(treeKind), m_bPolygon(polygon ? 1 : 0) {
  m_nKind = m_bPolygon ? kKindPolygon : kKindPolyline;
  // Stored directly, because SetFillOpacity ignores the call for a polyline.
  if (!m_bPolygon) m_FillOpacity = 0;
  m_dwFlags = m_bPolygon ? kFlagsPolygon : kFlagsPolyline;
  m_strName = OvMakeIndexedName(m_bPolygon ? "New Polygon" : "New Polyline");
  m_strPropertyCaption = m_bPolygon ? "Polygon Properties" : "Polyline Properties";
  m_dHeight = 0;
}

CPrimitive2Poly::~CPrimitive2Poly() = default;

// Keeps the array at exactly three numbers per counted vertex. Added vertices start as zeros and a
// negative count means none; m_nCurrentVertex is left to the caller.
void CPrimitive2Poly::ResizeVertices(int n) {
  if (n < 0) n = 0;
  m_Vertices.resize(3 * static_cast<std::size_t>(n), 0.0);
  m_nNumOfVertices = n;
}

// A failed or non-finite terrain query counts as ground 0, so the heights built on it stay
// numbers.
double CPrimitive2Poly::GroundHeight(double x, double y) {
  double ground = 0;
  if (!ViewServices().GetGroundHeight(x, y, &ground) || !std::isfinite(ground)) ground = 0;
  return ground;
}

// Direction 1 turns heights above the terrain into absolute ones and 0 turns them back, each at
// its vertex's own place, so a level outline over a slope does not stay level.
void CPrimitive2Poly::ConvertVerticesHeight(int direction, double* v, int n) {
  if (!v) return;
  for (int i = 0; i < n; ++i) OvConvertHeight(direction, v[3 * i], v[3 * i + 2], &v[3 * i + 1], kAccurate);
}

void CPrimitive2Poly::SetFillOpacity(double opacity) {
  if (m_bPolygon) CPrimitive2::SetFillOpacity(opacity, 0);
}

// --- The pivot ---

void CPrimitive2Poly::CalcBasePoints(double* v) {
  // Only for vertices in world coordinates: the mean of offsets would overwrite the very pivot
  // they are measured from, which is why Draw and SetPosition leave kHeightFlat out.
  const int n = m_nNumOfVertices;
  if (!v || n <= 0) return;
  double sx = 0, sh = 0, sy = 0;
  for (int i = 0; i < n; ++i) {
    sx += v[3 * i];
    sh += v[3 * i + 1];
    sy += v[3 * i + 2];
  }
  // The pivot is the plain mean of the vertices, not the centre of the area: x values 10, 20 and
  // 60 give 30.
  m_dX = sx / n;
  m_dY = sy / n;
  if (m_nHeightType == kHeightOnTerrain) {
    m_dHeight = 0;
  } else if (!m_b3D) {
    if (m_nHeightType == kHeightAboveTerrain) m_dHeight = sh / n;
    if (m_nHeightType == kHeightAbsolute) m_dAbsHeight = sh / n;
  }
}

// Each horizontal offset is measured with the other coordinate held at the pivot's. The height
// offset counts from the pivot's ground plus m_dHeight: with ground 200 and m_dHeight 50, an
// absolute height of 300 gives 50. The pivot must be set before the call.
void CPrimitive2Poly::AbsoluteToRelative(double x, double height, double y, double& ox, double& oh, double& oy,
                                         double* aboveGround) {
  ox = SignedDist(x, m_dY, m_dX, m_dY);
  oy = SignedDist(m_dX, y, m_dX, m_dY);
  oh = height - (GroundHeight(m_dX, m_dY) + m_dHeight);
  if (aboveGround) *aboveGround = height - GroundHeight(x, y);
}

void CPrimitive2Poly::AbsoluteToRelative(int vertex, double& ox, double& oh, double& oy, double* aboveGround) {
  if (vertex < 0 || vertex >= m_nNumOfVertices) return;
  const double* p = Vertex(m_Vertices, vertex);
  AbsoluteToRelative(p[0], p[1], p[2], ox, oh, oy, aboveGround);
}

// The inverse of AbsoluteToRelative: starts at the pivot's absolute place and moves it by the
// offsets. These come by value, so the results may be written over the numbers they were read
// from, as GetLength does.
void CPrimitive2Poly::RelativeToAbsolute(double ox, double oh, double oy, double& x, double& height, double& y,
                                         double* aboveGround) {
  x = m_dX;
  y = m_dY;
  height = GroundHeight(m_dX, m_dY) + m_dHeight;
  GeoMoveBy(x, height, y, ox, oh, oy);
  if (aboveGround) *aboveGround = height - GroundHeight(x, y);
}

void CPrimitive2Poly::RelativeToAbsolute(int vertex, double& x, double& height, double& y, double* aboveGround) {
  // A bad index leaves the outputs as the caller set them.
  if (vertex < 0 || vertex >= m_nNumOfVertices) return;
  const double* p = Vertex(m_Vertices, vertex);
  RelativeToAbsolute(p[0], p[1], p[2], x, height, y, aboveGround);
}

// Without vertices min stays the largest double and max the lowest, so a caller must check the
// count before subtracting them.
void CPrimitive2Poly::GetAbsoluteMinMaxHeights(double& min, double& max) {
  min = std::numeric_limits<double>::max();
  max = -std::numeric_limits<double>::max();
  for (int i = 0; i < m_nNumOfVertices; ++i) {
    const double* p = Vertex(m_Vertices, i);
    double h = p[1];
    if (m_nHeightType == kHeightFlat) {
      double x = 0, y = 0;
      RelativeToAbsolute(i, x, h, y);
    } else if (m_nHeightType != kHeightAbsolute) {
      // The stored height has no say on the terrain; 0 above the ground converts to the ground
      // height itself.
      if (m_nHeightType == kHeightOnTerrain) h = 0;
      OvConvertHeight(1, p[0], p[2], &h, 0);
    }
    min = std::min(min, h);
    max = std::max(max, h);
  }
}

void CPrimitive2Poly::RefreshLastPoint() {
  if (m_nNumOfVertices <= 0) return;
  // The index may lie outside the array after vertices were removed, hence the clamp.
  const int i = std::clamp(m_nCurrentVertex, 0, m_nNumOfVertices - 1);
  const double* p = Vertex(m_Vertices, i);
  if (m_nHeightType == kHeightFlat) {
    double h = 0;
    RelativeToAbsolute(i, m_dLastX, h, m_dLastY);
  } else {
    m_dLastX = p[0];
    m_dLastY = p[2];
  }
  // Under kHeightFlat this is the height offset from the pivot, not a world height; the h computed
  // above is dropped.
  m_dCurrentHeight = p[1];
}

// --- Drawing ---

int CPrimitive2Poly::Draw() {
  const int n = m_nNumOfVertices;
  // Fewer than two points count as drawn, so Load succeeds for such a record instead of discarding
  // the shape.
  if (!m_bRedraw || n < 2 || m_Vertices.empty()) return 1;
  std::unique_ptr<CLomixPrimitiveVectors> fresh;
  if (m_nHeightType == kHeightFlat) {
    fresh = std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), 0, 1, 1);
  } else {
    const int terrain = m_nHeightType == kHeightAbsolute ? 0 : 1;
    fresh = std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), terrain, terrain, 0);
    // Edits such as ModifyVertex do not touch the pivot; it catches up with the vertices here.
    CalcBasePoints(m_Vertices.data());
  }
  fresh->m_bBreakLines = m_bBreakLines;
  // After the swap fresh holds the former vectors, which stay alive until the base has drawn the
  // new ones and are freed just after.
  std::swap(m_pVectors, fresh);
  // The bridge encodes the heights for the engine in place: it gets a copy,
  // so the stored heights never change (a stored height the encoding could
  // not take back would otherwise be lost or stop the viewer).
  std::vector<double> copy = m_Vertices;
  // Two points are never closed, even for a polygon, since the closing edge would only run back
  // over the first.
  if (n == 2)
    m_pVectors->AddVector(2, copy.data(), 0, m_bLineSpline);
  else
    m_pVectors->AddVector(n, copy.data(), m_bPolygon, m_bLineSpline);
  if (m_nHeightType == kHeightFlat) m_pVectors->SetPivot(m_dX, m_dHeight, m_dY);
  const int result = CPrimitive2::Draw();
  fresh.reset();
  // The label was attached to the replaced vectors' instance, so it has to be attached again to
  // the new one.
  if (result) LomixAttachLabel(1);
  return result;
}

// Returns 1 when the label was detached or attached, and 0 when the layer does not ask for it or
// no linked object is found.
int CPrimitive2Poly::LomixAttachLabel(int attach) {
  void* own = m_pVectors ? m_pVectors->GetInstance() : nullptr;
  if (!attach) {
    Lx().PrimitiveAttachLabel(own, nullptr);
    return 1;
  }
  // Only a layer with dynamic annotation placement keeps its labels on
  // their polygons.
  const int flags = ObjectTreeServices().GetLayerFlagsOfItem(this);
  // The -1 needs its own test: all its bits are set, so it would pass the mask.
  if (flags == -1 || !(flags & kLayerDynamicAnnotation)) return 0;
  const CString linked = GetLinkedObjectID();
  if (linked.IsEmpty()) return 0;
  auto* store = dynamic_cast<CArmy2*>(ObjectStore());
  auto* object = store ? dynamic_cast<CMoveable2*>(store->FindSerial(linked)) : nullptr;
  if (!object) return 0;
  // A linked object that is not a CLabel2 is attached too, only without being told this polygon's
  // id.
  if (auto* label = dynamic_cast<CLabel2*>(object)) label->SetAttachedPolygonID(static_cast<int>(GetObjectID()));
  Lx().PrimitiveAttachLabel(own, object->GetLomixInstance());
  return 1;
}

// --- Placement ---

int CPrimitive2Poly::SetPosition(double x, double y, double height, double yaw, double pitch, double roll) {
  // Read before the base call, which overwrites the position these are compared with.
  const double oldX = m_dX, oldY = m_dY, oldHeight = GetHeight(kHeightOwn, 0);
  const int result = CPrimitive2::SetPosition(x, y, height, yaw, pitch, roll);
  // Offsets follow the pivot by themselves, so moving the pivot is enough.
  if (m_nHeightType == kHeightFlat || m_nNumOfVertices <= 0) return result;
  // The height the base stored (a ground mark already taken as the height
  // above the terrain). On the terrain that is always 0: an outline lying on
  // the terrain stays there, since moving it by the height asked would raise
  // it again at every call.
  const double newHeight = GetHeight(kHeightOwn, 0);
  if (oldX == m_dX && oldY == m_dY && oldHeight == newHeight) return result;
  // The base has already put the pivot at the target, so it is first taken back to the vertices'
  // mean to find the shift. With x values 10 and 20 and a target of 25, the mean is 15, dx is 10,
  // and the vertices become 20 and 30. newHeight had to be read earlier, because this call can
  // overwrite the height too.
  CalcBasePoints(m_Vertices.data());
  const double dx = x - m_dX, dy = y - m_dY, dh = newHeight - GetHeight(kHeightOwn, 0);
  for (int i = 0; i < m_nNumOfVertices; ++i) {
    double* p = Vertex(m_Vertices, i);
    p[0] += dx;
    p[1] += dh;
    p[2] += dy;
  }
  m_dX += dx;
  m_dY += dy;
  if (m_nHeightType == kHeightAbsolute)
    m_dAbsHeight += dh;
  else
    m_dHeight += dh;
  return result;
}

int CPrimitive2Poly::SetHeight(double h) {
  const bool atOrigin = m_dX == 0 && m_dY == 0;
  // Away from the origin h counts from m_dOriginalHeight: 20 over an original 100 asks for 120.
  if (!atOrigin) h += m_dOriginalHeight;
  // The base version is named on purpose: this class's SetPosition would move the vertices itself,
  // and the loop below would then raise them a second time.
  CPrimitive2::SetPosition(m_dX, m_dY, h, m_dYaw, m_dPitch, m_dRoll);
  if (m_nHeightType == kHeightFlat || m_nNumOfVertices <= 0) return 1;
  double raise = h;
  if (!atOrigin) {
    double mean = 0;
    for (int i = 0; i < m_nNumOfVertices; ++i) mean += m_Vertices[3 * i + 1];
    // One raise for all vertices brings their mean to h and keeps the outline's shape: heights 90
    // and 130 with h 120 give a raise of 10, so 100 and 140.
    raise = h - mean / m_nNumOfVertices;
    if (m_nHeightType == kHeightAbsolute)
      m_dAbsHeight += raise;
    else
      m_dHeight += raise;
  }
  for (int i = 0; i < m_nNumOfVertices; ++i) m_Vertices[3 * i + 1] += raise;
  return 1;
}

// With vertices present, 0 asks for their mean height: 10, 20 and 60 store 30. Any other value is
// stored as given.
void CPrimitive2Poly::SetOriginalHeight(double h) {
  if (h != 0 || m_nNumOfVertices <= 0) {
    // Without vertices there is no mean to take: 0 stays 0.
    m_dOriginalHeight = h;
    return;
  }
  double mean = 0;
  for (int i = 0; i < m_nNumOfVertices; ++i) mean += m_Vertices[3 * i + 1];
  m_dOriginalHeight = mean / m_nNumOfVertices;
}

// Rewrites the vertices after m_nHeightType has already changed; oldType tells what the numbers
// still mean. It draws nothing, so the caller has to.
void CPrimitive2Poly::DrawBackVertexType(unsigned long oldType) {
  const int old = static_cast<int>(oldType), now = m_nHeightType, n = m_nNumOfVertices;
  if (n <= 0 || old == now) return;
  double* v = m_Vertices.data();
  if (old == kHeightFlat) {
    if (now == kHeightAbsolute) {
      // m_dHeight is relative to the terrain at the pivot, so it is made absolute before the
      // offsets are laid out from it.
      double absolute = m_dHeight;
      OvConvertHeight(1, m_dX, m_dY, &absolute, kAccurate);
      m_dAbsHeight = absolute;
      MakeAbsoluteCoordinates(v, n, m_dX, absolute, m_dY, kHeightsAbsolute);
    } else {
      const double relative = now == kHeightOnTerrain ? m_dSavedHeight : m_dHeight;
      MakeAbsoluteCoordinates(v, n, m_dX, relative, m_dY, kHeightsRelative);
    }
  } else if (now == kHeightFlat) {
    // The last argument tells how the heights in the array are to be read, which the already
    // changed height type no longer shows.
    MakeCoordinatesRealtiveToPivot(v, n, m_dX, m_dHeight, m_dY,
                                   old == kHeightAbsolute ? kHeightsAbsolute : kHeightsRelative);
  } else if (old == kHeightAbsolute || now == kHeightAbsolute) {
    // A change between the two terrain types needs no conversion and falls through with the
    // numbers as they are.
    ConvertVerticesHeight(now == kHeightAbsolute ? 1 : 0, v, n);
  }
  RefreshLastPoint();
}

// In the result y is the height and z the northward coordinate, unlike the parameter order used
// for positions. Without vertices both corners are zero.
void CPrimitive2Poly::GetMinMaxBox(_LomixVec& min, _LomixVec& max) {
  min = max = _LomixVec{0, 0, 0};
  if (m_nNumOfVertices <= 0) return;
  auto world = [&](int i, double& x, double& h, double& y) {
    const double* p = Vertex(m_Vertices, i);
    if (m_nHeightType == kHeightFlat) {
      if (i == 0) {
        x = m_dX, y = m_dY, h = GetHeight(kHeightOwn, 0);
        GeoMoveBy(x, h, y, p[0], p[1], p[2]);
      } else {
        RelativeToAbsolute(i, x, h, y);
      }
    } else {
      x = p[0], h = p[1], y = p[2];
    }
    // Takes the engine's ground mark off again: -7999950 becomes 50.
    if (h < kGroundMarkLimit) h += kGroundMark;
    if (m_nHeightType == kHeightOnTerrain) h = 0;
  };
  double x = 0, h = 0, y = 0;
  world(0, x, h, y);
  min = max = _LomixVec{x, h, y};
  for (int i = 1; i < m_nNumOfVertices; ++i) {
    world(i, x, h, y);
    min.x = std::min(min.x, x), max.x = std::max(max.x, x);
    min.y = std::min(min.y, h), max.y = std::max(max.y, h);
    min.z = std::min(min.z, y), max.z = std::max(max.z, y);
  }
  // All heights were set to 0 above, so the box would have no thickness; it gets a fifth of its
  // horizontal diagonal, 100 for a diagonal of 500.
  if (m_nHeightType == kHeightOnTerrain) max.y = Distance(min.x, min.z, max.x, max.z) / 5;
}

void CPrimitive2Poly::GetDimensions(double& sx, double& sy, double& sz) {
  _LomixVec min{}, max{};
  GetMinMaxBox(min, max);
  // The width is measured along the box's max.z side and the depth along its max.x side; on a
  // geographic terrain the opposite sides may differ in length.
  sx = Distance(max.x, max.z, min.x, max.z);
  sy = Distance(max.x, max.z, max.x, min.z);
  if (m_b3D) {
    sz = max.y - min.y;
  } else {
    // A shape that is not 3D is measured by absolute heights, so the slope of the ground beneath
    // it counts towards its height.
    double low = 0, high = 0;
    GetAbsoluteMinMaxHeights(low, high);
    sz = m_nNumOfVertices > 0 ? high - low : 0;
  }
}

// --- Vertices ---

void CPrimitive2Poly::AddVertex(double x, double height, double y, int flags) {
  if (m_nNumOfVertices <= 0) {
    // A relative point has no vertex to be relative to yet, so it is dropped.
    if (flags & (kVertexAddHeight | kVertexOffsets)) return;
    ResizeVertices(1);
    double* p = Vertex(m_Vertices, 0);
    p[0] = x, p[1] = height, p[2] = y;
    return;
  }
  double v[3];
  // Worked out into a local array before the resize, which may move the storage that the last
  // vertex is read from.
  FromVertex(Vertex(m_Vertices, m_nNumOfVertices - 1), x, height, y, flags, v);
  ResizeVertices(m_nNumOfVertices + 1);
  double* p = Vertex(m_Vertices, m_nNumOfVertices - 1);
  p[0] = v[0], p[1] = v[1], p[2] = v[2];
  if (!(flags & kVertexNoDraw)) Draw();
}

// Under kHeightFlat a shape that is not 3D gets world x and y, but the height returned is still
// the offset from the pivot; a 3D one gets all three numbers as stored.
int CPrimitive2Poly::GetVertex(int i, double& x, double& height, double& y) {
  if (m_nNumOfVertices <= 0 || i < 0 || i >= m_nNumOfVertices) return 0;
  const double* p = Vertex(m_Vertices, i);
  x = p[0], height = p[1], y = p[2];
  if (m_nHeightType == kHeightFlat && !m_b3D) {
    double h = 0;
    RelativeToAbsolute(i, x, h, y);
  }
  return 1;
}

int CPrimitive2Poly::ModifyVertex(int i, double x, double height, double y, int flags) {
  if (m_nNumOfVertices <= 0 || i < 0 || i >= m_nNumOfVertices) return 0;
  double* p = Vertex(m_Vertices, i);
  // FromVertex writes its output before it reads the base vertex, so the result needs a buffer
  // apart from the vertex being changed.
  double v[3];
  FromVertex(p, x, height, y, flags, v);
  p[0] = v[0], p[1] = v[1], p[2] = v[2];
  if (!(flags & kVertexNoDraw)) Draw();
  return 1;
}

// Replaces all vertices without drawing. The array is taken over only when n is positive; with n 0
// or below it remains the caller's.
void CPrimitive2Poly::SetVertices(int n, double* vertices) {
  if (n == 0) {
    ResizeVertices(0);
    m_nCurrentVertex = 0;
    return;
  }
  if (n < 0 || !vertices) return;
  // The array is the caller's new[] one, handed over.
  std::unique_ptr<double[]> taken(vertices);
  m_Vertices.assign(taken.get(), taken.get() + 3 * static_cast<std::size_t>(n));
  m_nNumOfVertices = n;
  if (m_nCurrentVertex >= n) m_nCurrentVertex = n - 1;
}

void CPrimitive2Poly::DeleteVertex(int i) {
  // With nothing selected the index is -1 and the range check below ends the call.
  if (i == kSelectedVertex) i = m_nSelectedVertex;
  if (i < 0 || i >= m_nNumOfVertices) return;
  if (m_nNumOfVertices == 1) {
    ResizeVertices(0);
    m_nCurrentVertex = 0;
    // Draw returns early without two points and would leave the old vectors in place, so they are
    // dropped here.
    m_pVectors.reset();
    return;
  }
  m_Vertices.erase(m_Vertices.begin() + 3 * i, m_Vertices.begin() + 3 * i + 3);
  --m_nNumOfVertices;
  // The vertex before the removed one becomes current, or the first when there is none before.
  m_nCurrentVertex = std::max(0, i - 1);
  Draw();
  m_nSelectedVertex = -1;
}

// --- Interactive creation ---

int CPrimitive2Poly::Create(unsigned message, int /*flags*/, int point) {
  // The two halves are signed: 0xFFFF must read as -1, as happens with a cursor left of or above
  // the window's origin.
  const int sx = static_cast<int16_t>(static_cast<uint32_t>(point) & 0xFFFFu);
  const int sy = static_cast<int16_t>((static_cast<uint32_t>(point) >> 16) & 0xFFFFu);
  double world[3] = {0, 0, 0};
  int type = 0;
  // A cursor that meets no world point changes nothing. Create returns 1 only once the outline is
  // finished.
  if (!ViewServices().Screen2World(sx, sy, world, &type, nullptr)) return 0;
  const double tx = world[0], ty = world[2];
  if (message == kMsgKeepCursor && tx == dOldX && ty == dOldZ) return 0;
  dOldX = tx;
  dOldZ = ty;
  if (m_nNumOfVertices <= 0) {
    ResizeVertices(1);
    double* p = Vertex(m_Vertices, 0);
    if (m_nHeightType == kHeightFlat)
      p[0] = p[1] = p[2] = 0;
    else
      p[0] = tx, p[1] = GetHeight(kHeightOwn, 0), p[2] = ty;
  }
  // A left click keeps the points so far and adds one that follows the cursor: when
  // m_nCreatePoints reaches 2 the array holds 3 vertices.
  if (message == kMsgLeftDown) {
    ++m_nCreatePoints;
    m_nCurrentVertex = m_nCreatePoints;
    const int before = m_nNumOfVertices;
    ResizeVertices(m_nCreatePoints + 1);
    // New vertices copy their predecessor instead of staying zero, which also carries its height
    // along.
    for (int i = std::max(before, 1); i < m_nNumOfVertices; ++i) {
      double* p = Vertex(m_Vertices, i);
      const double* q = Vertex(m_Vertices, i - 1);
      p[0] = q[0], p[1] = q[1], p[2] = q[2];
    }
  }
  const int last = m_nNumOfVertices - 1;
  double* p = Vertex(m_Vertices, last);
  p[0] = tx, p[2] = ty;
  m_dLastX = tx, m_dLastY = ty;
  if (m_nHeightType == kHeightFlat) {
    // The last vertex has just received world coordinates while the others are still offsets.
    // Those are made world coordinates first, then the whole array becomes offsets again in one
    // go.
    MakeAbsoluteCoordinates(m_Vertices.data(), last, m_dX, m_dHeight, m_dY, kHeightsFlat);
    MakeCoordinatesRealtiveToPivot(m_Vertices.data(), m_nNumOfVertices, m_dX, m_dHeight, m_dY, kHeightsFlat);
    m_dCurrentHeight = 0;
  }
  if (message == kMsgLeftDown) {
    if (m_nHeightType == kHeightFlat) {
      // The pivot's absolute height seen from the ground under the cursor: ground 200 plus 10
      // against 190 there gives 20.
      m_dCurrentHeight = GroundHeight(m_dX, m_dY) + m_dHeight - GroundHeight(tx, ty);
    } else {
      double h = Vertex(m_Vertices, std::clamp(m_nCurrentVertex, 0, last))[1];
      // A ground-marked height stands for the height above the terrain.
      if (h <= kGroundMarkLimit) h += kGroundMark;
      m_dCurrentHeight = h;
    }
  }
  Draw();
  if (message != kMsgRightDown) return 0;
  const int needed = m_bPolygon ? 3 : 2;
  // The count includes the vertex still following the cursor, so a polygon needs 4 here to keep 3.
  // With fewer, the creation goes on.
  if (m_nNumOfVertices <= needed) return 0;
  ResizeVertices(m_nNumOfVertices - 1);
  --m_nCurrentVertex;
  if (m_nHeightType == kHeightFlat) {
    // The offsets are derived anew from the remaining vertices, without the dropped one.
    MakeAbsoluteCoordinates(m_Vertices.data(), m_nNumOfVertices, m_dX, m_dHeight, m_dY, kHeightsFlat);
    MakeCoordinatesRealtiveToPivot(m_Vertices.data(), m_nNumOfVertices, m_dX, m_dHeight, m_dY, kHeightsFlat);
    Draw();
  }
  return 1;
}

// --- The record ---

bool CPrimitive2Poly::ReadPoints(COVProfile& profile, std::vector<double>& points, const char*& reason) {
  // Reads the count and then x, height, y per point. On failure reason is set and points keeps its
  // former content; on success reason is not touched, which Load relies on.
  int n = 0;
  if (!TryReadInt(profile, n)) {
    reason = "the point count is not a number";
    return false;
  }
  if (n < 0) {
    reason = "the point count is negative";
    return false;
  }
  // The count is not trusted to size anything: the points are read into a
  // growing array until the count is reached or the record ends.
  std::vector<double> read;
  for (int i = 0; i < n; ++i) {
    double x = 0, h = 0, y = 0;
    if (!TryReadDouble(profile, x) || !TryReadDouble(profile, h) || !TryReadDouble(profile, y)) {
      reason = "a point is missing or is not a number";
      return false;
    }
    if (!std::isfinite(x) || !std::isfinite(h) || !std::isfinite(y)) {
      reason = "a point is not a finite number";
      return false;
    }
    if (h <= kLowestRecordHeight) {
      reason = "a point's height lies at or below -12,000,000";
      return false;
    }
    CUnits::ConvertCoord(x, y, 1);
    read.push_back(x);
    read.push_back(h);
    read.push_back(y);
  }
  points = std::move(read);
  return true;
}

void CPrimitive2Poly::WarnUnreadable(const char* reason) {
  const tLoadingRecord& at = LoadingRecord();
  CString text;
  // Without a section there is no place to name, so the warning gives the type alone.
  if (at.section.IsEmpty())
    text.Format("A %s record cannot be read: %s. The object is left out.", static_cast<const char*>(GetType()),
                reason);
  else
    text.Format("The %s record %d of the section %s cannot be read: %s. The object is left out.",
                static_cast<const char*>(GetType()), at.number, static_cast<const char*>(at.section), reason);
  OvWarningMessage(text, MB_OK | MB_ICONWARNING);
}

int CPrimitive2Poly::Load(const CString& record) {
  OV_ASSERT(m_nNumOfVertices == 0);
  COVProfile profile;
  profile.SetBuffer(record);
  const char* reason = nullptr;
  std::vector<double> points;
  // LoadCommonParams must come first: it leaves the profile at the point count, and it supplies
  // the height type tested below.
  if (!LoadCommonParams(&profile))
    reason = "its leading items cannot be read";
  else
    ReadPoints(profile, points, reason);
  // An unreadable record leaves this shape out with a warning naming its
  // line: ending the whole project's load for one bad line would lose every
  // other object of the project.
  if (reason) {
    WarnUnreadable(reason);
    return 0;
  }
  m_Vertices = std::move(points);
  m_nNumOfVertices = static_cast<int>(m_Vertices.size() / 3);
  // A newer record is searched for the tag only if its type is already kHeightFlat. An older one
  // may carry the tag under another type, and the tag then decides.
  if (OvIsLoadingOlderVersionThen(kPivotTagVersion) || m_nHeightType == kHeightFlat) {
    COVProfile tagged;
    tagged.SetBuffer(record);
    double relative = 0;
    const bool tag = tagged.SetLabelInBuffer(CString(kPivotTag)) && TryReadDouble(tagged, relative) &&
                     std::isfinite(relative);
    // A record of height type 1 without its tag still holds world
    // coordinates: they become offsets around a pivot on the terrain.
    if (tag || m_nHeightType == kHeightFlat) {
      m_nHeightType = kHeightFlat;
      m_dHeight = tag ? relative : 0;
      // The points were read as world coordinates and must become offsets before Draw, which would
      // otherwise take degrees for metres.
      MakeCoordinatesRealtiveToPivot(m_Vertices.data(), m_nNumOfVertices, m_dX, m_dHeight, m_dY, kHeightsKept);
    }
  }
  if (!CPrimitive2::Load(record)) return 0;
  return Draw() ? 1 : 0;
}

CString CPrimitive2Poly::GetStringToSave() {
  const int n = m_nNumOfVertices;
  std::vector<double> v = m_Vertices;
  // Offsets are saved as world coordinates, converted in a copy so the live shape is untouched.
  // The pivot's own height is passed as 0 here and travels in the tag instead.
  if (m_nHeightType == kHeightFlat) MakeAbsoluteCoordinates(v.data(), n, m_dX, 0, m_dY, kHeightsKept);
  // One growing buffer rather than a string added to per vertex.
  std::string text;
  text.reserve(63 * static_cast<std::size_t>(n) + 200);
  char item[512];
  std::snprintf(item, sizeof item, "%d ", n);
  text += item;
  for (int i = 0; i < n; ++i) {
    // This format keeps six decimals; anything finer is rounded off in the record.
    std::snprintf(item, sizeof item, "%lf %lf %lf ", v[3 * i], v[3 * i + 1], v[3 * i + 2]);
    text += item;
  }
  if (m_nHeightType == kHeightFlat) {
    std::snprintf(item, sizeof item, " (%s) %lf", kPivotTag, m_dHeight);
    text += item;
  }
  CString out;
  // The base's items must precede the points, since ReadPoints goes on where LoadCommonParams
  // stops.
  out.Format("%s%s%s", static_cast<const char*>(CPrimitive2::GetStringToSave()), text.c_str(),
             static_cast<const char*>(CAttachmentMoveable::GetStringToSave()));
  return out;
}

// The argument is the copy's tree kind; whether it is a polygon comes from this shape, and the
// base does the copying into the new object.
CMoveable2* CPrimitive2Poly::CreateCopy(int kind) {
  return CMoveable2::CreateCopy(new CPrimitive2Poly(m_bPolygon, kind));
}

// One class serves both kinds; the creator's first argument tells them apart. The path and layer
// shapes are registered along with them.
void RegisterPolyShapes() {
  RegisterShapeCreator(1000, CPrimitive2Poly::kKindPolyline,
                       [](int treeKind) -> CMoveable2* { return new CPrimitive2Poly(0, treeKind); });
  RegisterShapeCreator(1000, CPrimitive2Poly::kKindPolygon,
                       [](int treeKind) -> CMoveable2* { return new CPrimitive2Poly(1, treeKind); });
  RegisterPathAndLayerShapes();
}
