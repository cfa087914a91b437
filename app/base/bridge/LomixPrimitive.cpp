/*
 * Builds, changes and removes the one engine primitive held in m_pPrimitive. The adds and Create
 * share a path: Destroy reports and removes the old primitive, the engine call fills the pointer,
 * a failed call clears it again, and Created reports the new one. Some of them let CustomizeHeight
 * rewrite the caller's points on the way. BreakLines takes its distances and directions from
 * virtual methods, which lets CLomixPrimitiveVectors put planar arithmetic in place of the
 * engine's geodesic calls in pivot mode.
 */
#include "app/base/bridge/LomixPrimitive.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/bridge/Palettes.h"
#include "app/base/services/AppServices.h"

namespace {

// Heights below this carry the ground mark.
constexpr double kGroundMarkLimit = -4000000.0;
// The limit above lies halfway between 0 and the negated mark, which keeps the two kinds of height
// far apart: 50 m above the terrain travels as -7999950.
constexpr double kGroundMark = 8000000.0;
// BreakLines: one piece per this many metres, and at most this many pieces.
constexpr double kPieceLength = 200.0;
constexpr int kMostPieces = 21;
// The engine's warnings that a textured building mesh still counts as made.
constexpr int kMeshWarningFirst = 22000, kMeshWarningLast = 22200;
// The smallest texture tiling handed to the engine.
constexpr double kLeastTiling = 0.000001;
// The longest text handed to the engine for a geo-texture's source.
constexpr std::size_t kGeoTextLength = 1023;

// The face material of a texture file; a plain white one without a file.
LomixFaceMaterial TextureMaterial(const CString& file, double tileU, double tileV, int negate, double value) {
  LomixFaceMaterial material;
  material.red = material.green = material.blue = material.alpha = 1.0;
  if (file.IsEmpty()) return material;
  // The material borrows the character buffer of file instead of copying it, so file must live
  // until the engine call that uses the material has returned.
  material.texture = const_cast<char*>(static_cast<const char*>(file));
  material.roofAngle = value;
  // Zero and negative tilings are raised to the least value before the sign is applied, so a
  // negative scale comes from negate alone: tileU -2 with negate set gives uScale -0.000001.
  const double u = tileU < kLeastTiling ? kLeastTiling : tileU;
  const double v = tileV < kLeastTiling ? kLeastTiling : tileV;
  material.uScale = negate ? -u : u;
  material.vScale = negate ? -v : v;
  return material;
}

// The engine's geodesic distance between two points.
double GeoDistance(double x1, double h1, double y1, double x2, double h2, double y2) {
  const double a[3] = {x1, h1, y1}, b[3] = {x2, h2, y2};
  double d = 0;
  Lx().GeoDist(&d, a, b, nullptr);
  return d;
}

// The terrain height at (x, y) through the terrain bridge (0 without one);
// with objects, the highest object there counts too.
double GroundHeight(double x, double y, int objects) {
  CLomixGeneral* bridge = AppServices().GetLomixGeneral();
  if (bridge == nullptr) return 0;
  _MPTVIEWPOINT at{x, 0, y, 0, 0, 0};
  double height = 0;
  void* object = nullptr;
  if (bridge->GetTerrainHeight(&at, &height, 0, 0, nullptr, objects, objects ? &object : nullptr) != 0) return 0;
  return height;
}

}  // namespace

CLomixPrimitive::CLomixPrimitive(CLomixCallback* callback, int groundRelative, int offsetHeights)
    : CLomixObject(callback), m_bGroundRelative(groundRelative), m_bOffsetHeights(offsetHeights) {
  m_bVisible = 1;
}

// Inside a destructor the virtual call resolves to this class's Destroy, not to an override in a
// derived class. The callback is invoked from there, so it must outlive the bridge.
CLomixPrimitive::~CLomixPrimitive() { Destroy(); }

// Runs after an add has filled m_pPrimitive. Destroy has reported the old primitive by then, so a
// rebuild reaches the callback as two reports, (old, null) and then (null, new), not as one
// replacement.
bool CLomixPrimitive::Created() {
  InstaceChanged(nullptr, m_pPrimitive);
  return true;
}

void CLomixPrimitive::Destroy() {
  // The report goes out before the removal, while GetInstance still returns the old primitive.
  // With no primitive held the callback runs all the same, with two nulls, and has to accept that.
  InstaceChanged(m_pPrimitive, nullptr);
  if (m_pPrimitive == nullptr) return;
  Lx().PrimitiveRemove(m_pPrimitive);
  m_pPrimitive = nullptr;
}

// Hands the primitive over without removing or reporting it. From then on its removal is up to the
// caller, since Destroy and the destructor find a null pointer.
void* CLomixPrimitive::Detach() {
  void* primitive = m_pPrimitive;
  m_pPrimitive = nullptr;
  return primitive;
}

// Repeating the conversion changes nothing, because each branch first tests on which side of the
// limit a height lies. On a ground-relative bridge 50 becomes -7999950 and a second pass leaves it
// there; on a plain bridge -7999950 becomes 50. Only the middle value of each triple is touched.
void CLomixPrimitive::CustomizeHeight(int count, double* points) {
  if (points == nullptr) return;
  for (int i = 0; i < count; ++i) {
    double& h = points[3 * i + 1];
    if (m_bGroundRelative) {
      if (h > kGroundMarkLimit) h -= kGroundMark;
    } else if (h < kGroundMarkLimit) {
      h += kGroundMark;
    }
  }
}

// m_LastPosition keeps the height as the caller gave it, and only the engine sees the mark: with
// m_bOffsetHeights set, 120 is stored as 120 and sent as -7999880. The caller must therefore pass
// a height without the mark, or it is subtracted twice.
int CLomixPrimitive::SetPositionCode(double x, double height, double y) {
  m_LastPosition[0] = x;
  m_LastPosition[1] = height;
  m_LastPosition[2] = y;
  return Lx().PrimitiveSetPosition(m_pPrimitive, x, m_bOffsetHeights ? height - kGroundMark : height, y);
}

int CLomixPrimitive::SetPivot(double x, double height, double y) {
  m_LastPosition[0] = x;
  m_LastPosition[1] = height;
  m_LastPosition[2] = y;
  return Lx().PrimitiveSetPivot(m_pPrimitive, x, m_bOffsetHeights ? height - kGroundMark : height, y);
}

int CLomixPrimitive::MovePosition(double dx, double dheight, double dy) {
  m_LastPosition[0] += dx;
  m_LastPosition[1] += dheight;
  m_LastPosition[2] += dy;
  return Lx().PrimitiveMovePosition(m_pPrimitive, dx, dheight, dy);
}

bool CLomixPrimitive::SetOrientation(double yaw, double pitch, double roll) {
  return TryLomix(Lx().PrimitiveSetOrientation(m_pPrimitive, pitch, yaw, roll)) == 0;
}

bool CLomixPrimitive::Scale(double scale) {
  return TryLomix(Lx().PrimitiveScale(m_pPrimitive, scale, scale, scale)) == 0;
}

bool CLomixPrimitive::RotateMat(double matrix[3][3]) {
  return TryLomix(Lx().PrimitiveRotateMat(m_pPrimitive, &matrix[0][0])) == 0;
}

bool CLomixPrimitive::Show(int show) {
  if (NoInstance()) return false;
  if (TryLomix(Lx().PrimitiveSetVisible(m_pPrimitive, show)) != 0) return false;
  m_bVisible = show;
  return true;
}

bool CLomixPrimitive::SetDrawingMode(int mode) {
  return TryLomix(Lx().PrimitiveSetDrawingMode(m_pPrimitive, mode)) == 0;
}
bool CLomixPrimitive::SetFillMode(int mode) { return TryLomix(Lx().PrimitiveSetFillMode(m_pPrimitive, mode)) == 0; }
bool CLomixPrimitive::SetOutlineColor(double r, double g, double b, double a) {
  return TryLomix(Lx().PrimitiveSetOutlineColor(m_pPrimitive, r, g, b, a)) == 0;
}
bool CLomixPrimitive::SetFillColor(double r, double g, double b, double a) {
  return TryLomix(Lx().PrimitiveSetFillColor(m_pPrimitive, r, g, b, a)) == 0;
}
bool CLomixPrimitive::SetLineBackColor(double r, double g, double b, double a) {
  return TryLomix(Lx().PrimitiveSetLineBackColor(m_pPrimitive, r, g, b, a)) == 0;
}
bool CLomixPrimitive::SetLineWidth(double width) {
  return TryLomix(Lx().PrimitiveSetLineWidth(m_pPrimitive, width)) == 0;
}
bool CLomixPrimitive::SetLinePattern(unsigned long pattern) {
  return TryLomix(Lx().PrimitiveSetLinePattern(m_pPrimitive, (unsigned int)pattern)) == 0;
}
bool CLomixPrimitive::SetOrder(double order) { return TryLomix(Lx().PrimitiveSetOrder(m_pPrimitive, order)) == 0; }
bool CLomixPrimitive::BuildingSetWallColor(int wall, double r, double g, double b, double a) {
  return TryLomix(Lx().BuildingSetWallColor(m_pPrimitive, wall, r, g, b, a)) == 0;
}
bool CLomixPrimitive::BuildingSetWallTexture(int wall, void* texture) {
  return TryLomix(Lx().BuildingSetWallTexture(m_pPrimitive, wall, texture)) == 0;
}

bool CLomixPrimitive::AddVector(int count, double* points, int closed, int spline) {
  Destroy();
  // Heights are converted before the line is broken, because BreakLines interpolates them as they
  // stand and adds no mark of its own to its output.
  CustomizeHeight(count, points);
  double* broken = nullptr;
  int n = count;
  double* use = points;
  if (m_bBreakLines) {
    BreakLines(count, points, closed, &n, &broken);
    use = broken;
  }
  const int code = spline ? Lx().PrimitiveAddSplineVector(&m_pPrimitive, n, use, closed)
                          : Lx().PrimitiveAddVector(&m_pPrimitive, n, use, closed);
  delete[] broken;
  m_nLastResult = code;
  if (code != 0) {
    // The engine was given the address of m_pPrimitive, so the pointer is cleared after a failure;
    // otherwise a leftover value could reach PrimitiveRemove at the next Destroy. The other adds
    // do the same.
    m_pPrimitive = nullptr;
    return false;
  }
  return Created();
}

bool CLomixPrimitive::AddBuilding(int count, double* points) {
  Destroy();
  if (TryLomix(Lx().PrimitiveAddBuilding(&m_pPrimitive, count, points)) != 0) {
    m_pPrimitive = nullptr;
    return false;
  }
  return Created();
}

bool CLomixPrimitive::AddBuildingMesh2(int faceCount, LomixFaceMaterial2** faces, int vertexCount, double* vertices,
                                       int indexCount, unsigned short* indices, int uvCount, double* uvs,
                                       double* pivot) {
  Destroy();
  const int code = TryLomix(Lx().PrimitiveAddBuildingMesh2(&m_pPrimitive, faceCount, faces, vertexCount, vertices,
                                                           indexCount, indices, uvCount, uvs, pivot));
  // A code such as 22100 keeps the pointer and goes on to Created, while 21999 or 22201 clears it
  // and reports failure.
  if (code != 0 && !(code >= kMeshWarningFirst && code <= kMeshWarningLast)) {
    m_pPrimitive = nullptr;
    return false;
  }
  return Created();
}

bool CLomixPrimitive::AddIndexedBuilding(int count, double* points, int n, int* indices1, int* indices2) {
  Destroy();
  CustomizeHeight(count, points);
  if (TryLomix(Lx().PrimitiveAddIndexedBuilding(&m_pPrimitive, count, points, n, indices1, indices2)) != 0) {
    m_pPrimitive = nullptr;
    return false;
  }
  return Created();
}

bool CLomixPrimitive::AddCircle(double* centre, double radius, int flag) {
  Destroy();
  CustomizeHeight(1, centre);
  if (TryLomix(Lx().PrimitiveAddCircle(&m_pPrimitive, centre, radius, flag)) != 0) {
    m_pPrimitive = nullptr;
    return false;
  }
  return Created();
}

bool CLomixPrimitive::AddArc(double* centre, double radius, double startAngle, double endAngle, double /*value*/,
                             int flag) {
  Destroy();
  CustomizeHeight(1, centre);
  if (TryLomix(Lx().PrimitiveAddArc(&m_pPrimitive, centre, radius, radius, startAngle, endAngle, flag)) != 0) {
    m_pPrimitive = nullptr;
    return false;
  }
  return Created();
}

bool CLomixPrimitive::AddPoint(double* point, int flag) {
  Destroy();
  CustomizeHeight(1, point);
  if (TryLomix(Lx().PrimitiveAddPoint(&m_pPrimitive, point, flag)) != 0) {
    m_pPrimitive = nullptr;
    return false;
  }
  return Created();
}

bool CLomixPrimitive::AddVectorGradient(int count, double* points, int closed, int palette, int contourInt,
                                        double contourValue, unsigned char opacity) {
  Destroy();
  CustomizeHeight(count, points);
  m_nLastResult = Lx().PrimitiveAddTerrainVectorGradient(&m_pPrimitive, count, points, closed);
  if (m_nLastResult != 0) {
    m_pPrimitive = nullptr;
    return false;
  }
  const std::string text = GetPaletteDocument(palette);
  void* table = nullptr;
  if (!text.empty()) {
    m_nLastResult = Lx().GradientCreate(&table, text.c_str());
    if (m_nLastResult != 0) return false;
  }
  m_nLastResult = Lx().PrimitiveSetGradient(m_pPrimitive, table, opacity);
  // The gradient holds its own reference to the table now; the one
  // GradientCreate handed over is given back, or the table outlives every
  // gradient that used it.
  if (table) Lx().GradientRelease(table);
  if (m_nLastResult != 0) return false;
  m_nLastResult = Lx().PrimitiveSetContureInfo(m_pPrimitive, contourValue, 0, contourInt);
  if (m_nLastResult != 0) return false;
  // Reported last, so the callback learns of the new primitive only after its gradient and contour
  // settings have been accepted.
  return Created();
}

bool CLomixPrimitive::SetTexture(CString file, double tileU, double tileV, int negate, double value) {
  LomixFaceMaterial material = TextureMaterial(file, tileU, tileV, negate, value);
  return TryLomix(Lx().PrimitiveSetTexture(m_pPrimitive, &material)) == 0;
}

bool CLomixPrimitive::SetGeoTexture(CString file, double tileU, double tileV, int negate, double value,
                                    char* source, char* p1, char* p2, char* p3, char* p4, char* p5, char* p6,
                                    char* p7, int flag, int* pluginId, CString& text, int kind, double scale,
                                    double offset) {
  LomixFaceMaterial material = TextureMaterial(file, tileU, tileV, negate, value);
  // The buffer is one byte longer than strncpy may fill and starts zeroed, so the text is
  // terminated even when it is cut at 1023 characters.
  char working[kGeoTextLength + 1] = {0};
  std::strncpy(working, static_cast<const char*>(text), kGeoTextLength);
  // The engine gets the address of pointer and can redirect it, so the resulting text is read
  // through pointer, not from working. An empty text goes in as null.
  char* pointer = text.IsEmpty() ? nullptr : working;
  if (TryLomix(Lx().PrimitiveSetGeoTexture(m_pPrimitive, &material, kind, source, p1, p2, p3, p4, p5, p6, p7, flag,
                                           pluginId, &pointer)) != 0)
    return false;
  if (kind == 4 && TryLomix(Lx().PrimitiveSetGeoTextureScaleAndOffset(m_pPrimitive, scale, offset)) != 0)
    return false;
  text = pointer != nullptr ? CString(pointer) : CString();
  return true;
}

int CLomixPrimitive::GetTextureGeoInfo(double& a, double& b, double& c, double& d, CString& name) {
  int id = 0;
  char* text = nullptr;
  if (TryLomix(Lx().PrimitiveGetTextureGeoInfo(m_pPrimitive, &id, &a, &b, &c, &d, &text)) != 0) return 0;
  if (text == nullptr) {
    name.Empty();
    return id;
  }
  name = text;
  // strpbrk finds the first of the two marks and the name starts with that mark: "abc]d|e" gives
  // "]d|e". A text with neither mark leaves the name empty.
  if (text[0] != '<') {
    const char* cut = std::strpbrk(text, "|]");
    name = cut != nullptr ? CString(cut) : CString();
  }
  return id;
}

double CLomixPrimitive::InternalDist(double x1, double y1, double x2, double y2) {
  return GeoDistance(x1, 0, y1, x2, 0, y2);
}

double CLomixPrimitive::InternalDist3(double x1, double h1, double y1, double x2, double h2, double y2) {
  return GeoDistance(x1, h1, y1, x2, h2, y2);
}

int CLomixPrimitive::GeoAim(double x1, double h1, double y1, double x2, double h2, double y2, double* elevation,
                            double* heading) {
  const double first[3] = {x1, h1, y1}, second[3] = {x2, h2, y2};
  return Lx().GeoAim(first, second, elevation, heading, nullptr);
}

int CLomixPrimitive::GeoMove(double* x, double* h, double* y, double elevation, double* heading, double a3,
                             double d1, double d2, double distance) {
  return Lx().GeoMove(x, h, y, elevation, heading, a3, d1, d2, distance, nullptr);
}

// Works in two passes: the first measures the segments and counts pieces so that one array of the
// right size can be allocated, the second fills it. Each segment writes its start and inner points
// but not its end, which the next segment writes; only an open line has its last point added. Two
// points 450 m apart in an open line give 3 pieces, starting at 0, one third and two thirds of the
// way, plus the end: 4 points.
void CLomixPrimitive::BreakLines(int count, const double* points, int closed, int* outCount, double** outPoints) {
  *outCount = 0;
  *outPoints = nullptr;
  if (count < 2 || points == nullptr) return;
  const int segments = closed ? count : count - 1;
  std::vector<int> pieces(segments);
  int total = closed ? 0 : 1;
  for (int s = 0; s < segments; ++s) {
    const double* p = points + 3 * s;
    const double* q = points + 3 * ((s + 1) % count);
    const double length = InternalDist(p[0], p[2], q[0], q[2]);
    // A length that is not a finite number (a coordinate that is not one)
    // must not choose the allocation: such a segment keeps one piece.
    int n = 1;
    // The quotient is compared as a double before the cast, so an enormous length cannot overflow
    // int. 450 m gives int(2.25) + 1 = 3 pieces, 4000 m gives 21, and longer segments stay at 21.
    if (std::isfinite(length)) n = length / kPieceLength > kMostPieces - 1 ? kMostPieces : int(length / kPieceLength) + 1;
    pieces[s] = n;
    total += n;
  }
  double* out = new double[3 * std::size_t(total)];
  int k = 0;
  for (int s = 0; s < segments; ++s) {
    const double* p = points + 3 * s;
    const double* q = points + 3 * ((s + 1) % count);
    // a and b are the values interpolated along the segment; hP and hQ are plain heights for
    // distance and direction. On a ground-relative bridge a and b keep their mark, while hP and hQ
    // lose it and gain the terrain height: -7999950 over terrain at 300 gives hP = 350.
    double a = 0, b = 0, hP = p[1], hQ = q[1];
    if (m_bGroundRelative) {
      a = p[1];
      b = q[1];
      if (hP < kGroundMarkLimit) hP += kGroundMark;
      if (hQ < kGroundMarkLimit) hQ += kGroundMark;
      hP += GroundHeight(p[0], p[2], 0);
      hQ += GroundHeight(q[0], q[2], 0);
    } else {
      a = p[1] - GroundHeight(p[0], p[2], 0);
      b = q[1] - GroundHeight(q[0], q[2], 0);
    }
    const double length = InternalDist3(p[0], hP, p[2], q[0], hQ, q[2]);
    double elevation = 0, heading = 0;
    GeoAim(p[0], hP, p[2], q[0], hQ, q[2], &elevation, &heading);
    const int n = pieces[s];
    for (int j = 0; j < n; ++j) {
      double x = p[0], h = hP, y = p[2];
      // The first piece begins exactly at the given point and needs no move. A segment whose
      // length is not finite has just this one piece and so stays away from GeoMove.
      if (j > 0) {
        // GeoMove takes the heading by pointer, so each piece works on a copy and starts with the
        // segment's own heading. Distances are measured from the segment's start, not from the
        // previous piece, which keeps rounding errors from adding up.
        double aim = heading;
        GeoMove(&x, &h, &y, elevation, &aim, 0, 0, 0, length * j / n);
      }
      const double along = a + (b - a) * j / n;
      out[3 * k] = x;
      out[3 * k + 1] = m_bGroundRelative ? along : GroundHeight(x, y, 1) + along;
      out[3 * k + 2] = y;
      ++k;
    }
  }
  if (!closed) {
    const double* last = points + 3 * (count - 1);
    out[3 * k] = last[0];
    out[3 * k + 1] = last[1];
    out[3 * k + 2] = last[2];
    ++k;
  }
  *outCount = k;
  *outPoints = out;
}

CLomixPrimitiveVectors::CLomixPrimitiveVectors(CLomixCallback* callback, int groundRelative, int offsetHeights,
                                               int pivotMode)
    : CLomixPrimitive(callback, groundRelative, offsetHeights), m_bPivotMode(pivotMode) {}

void CLomixPrimitiveVectors::CustomizeHeight(int count, double* points) {
  CLomixPrimitive::CustomizeHeight(count, points);
}

int CLomixPrimitiveVectors::SetPivot(double x, double height, double y) {
  m_LastPosition[0] = x;
  m_LastPosition[1] = height;
  m_LastPosition[2] = y;
  const int code =
      TryLomix(Lx().PrimitiveSetPivot(m_pPrimitive, x, m_bOffsetHeights ? height - kGroundMark : height, y));
  if (code != 0) return code;
  m_bPivotSet = 1;
  if (m_bPivotMode) Lx().PrimitiveSetPivotMode(m_pPrimitive, 1);
  return 0;
}

double CLomixPrimitiveVectors::InternalDist(double x1, double y1, double x2, double y2) {
  if (!m_bPivotMode) return CLomixPrimitive::InternalDist(x1, y1, x2, y2);
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

double CLomixPrimitiveVectors::InternalDist3(double x1, double h1, double y1, double x2, double h2, double y2) {
  if (!m_bPivotMode) return CLomixPrimitive::InternalDist3(x1, h1, y1, x2, h2, y2);
  const double plane = InternalDist(x1, y1, x2, y2);
  return std::sqrt((h1 - h2) * (h1 - h2) + plane * plane);
}

int CLomixPrimitiveVectors::GeoAim(double x1, double h1, double y1, double x2, double h2, double y2,
                                   double* elevation, double* heading) {
  if (!m_bPivotMode) return CLomixPrimitive::GeoAim(x1, h1, y1, x2, h2, y2, elevation, heading);
  *elevation = 0;
  if (x1 > x2)
    *heading = -90;
  else if (x1 < x2)
    *heading = 90;
  else
    *heading = y1 > y2 ? 180 : 0;
  return 0;
}

int CLomixPrimitiveVectors::GeoMove(double* x, double* h, double* y, double elevation, double* heading, double a3,
                                    double d1, double d2, double distance) {
  if (!m_bPivotMode) return CLomixPrimitive::GeoMove(x, h, y, elevation, heading, a3, d1, d2, distance);
  // The exact comparisons work because GeoAim stores these very constants in pivot mode. A heading
  // computed elsewhere could miss them and land in the last branch, which adds to x.
  if (*heading == 0)
    *y += distance;
  else if (*heading == 180)
    *y -= distance;
  else if (*heading == -90)
    *x -= distance;
  else
    *x += distance;
  return 0;
}

// Follows the path of the adds but does not consult m_bBreakLines: the indices refer to positions
// in points, and inserted points would shift them.
bool CLomixPrimitiveVectors::Create(int count, double* points, int count1, unsigned short* indices1, int count2,
                                    unsigned short* indices2) {
  Destroy();
  CustomizeHeight(count, points);
  if (TryLomix(Lx().PrimitiveAddIndexedVector(&m_pPrimitive, count, points, count1, indices1, count2, indices2)) !=
      0) {
    m_pPrimitive = nullptr;
    return false;
  }
  return Created();
}
