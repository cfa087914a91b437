/*
 * Builds, edits and draws a building as a footprint polygon with a second ring of vertices under
 * it. Whenever the footprint is replaced or rebuilt, the base ring is made first, because the
 * orientation and the footprint copy both need it. The height operations shift the pivot height
 * and the building height against each other, and some of them leave the drawing to the caller.
 * Draw then writes the ring heights and fills a new engine object with either the plain block or
 * the face mesh. Terrain questions go through one helper whose failure callers must check.
 */
#include "app/primitives/building/Building.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <utility>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/bridge/LomixPrimitive.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Paths.h"
#include "app/base/units/Units.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/primitives/mesh/MakeTriangles.h"

namespace {

constexpr unsigned long kFlagsBuilding = 0x172071E;
// A bit for each height type: 9 is bit 0 plus bit 3, the relative and the absolute type.
constexpr unsigned kValidHeightTypes = 9;
// The engine's mark of heights above the terrain.
constexpr double kGroundMark = 8000000.0;
// The least height a face mesh is drawn with.
constexpr double kLeastMeshHeight = 0.01;
// The resolution of a streamed terrain and of a failed query.
constexpr double kStreamedResolution = 0.2;
// The accuracy of the building's terrain queries.
constexpr int kQueryAccuracy = 2;

// The terrain height and resolution at (x, z); false when the engine
// reports an error. Without a terrain both are 0.
bool TerrainAt(double x, double z, double& height, double& resolution) {
  // Cleared before the bridge is tested, so a caller that gets true without a terrain reads 0 for
  // both and not a leftover.
  height = 0;
  resolution = 0;
  CLomixGeneral* bridge = AppServices().GetLomixGeneral();
  if (bridge == nullptr) return true;
  _MPTVIEWPOINT at{x, 0, z, 0, 0, 0};
  return bridge->GetTerrainHeight(&at, &height, kQueryAccuracy, 0, &resolution, 0, nullptr) == 0;
}

// Reverses the first n records of size values each.
template <class T>
void ReverseRecords(std::vector<T>& list, std::size_t first, int n, int size) {
  // Swaps whole records from both ends inwards and keeps the order of the values inside each. Four
  // records of three values swap 0 with 3 and 1 with 2; a list of one record or none is left
  // alone.
  for (int a = 0, b = n - 1; a < b; ++a, --b)
    for (int k = 0; k < size; ++k)
      std::swap(list[first + static_cast<std::size_t>(a * size + k)], list[first + static_cast<std::size_t>(b * size + k)]);
}

}  // namespace

const CFace CPrimitive2Building::m_DefaultRoofFace(CFace::kFillTerrain, 0, CString(), 1.0, 1.0, 0, 0x646464);
const CFace CPrimitive2Building::m_DefaultSideFace(CFace::kFillColor, 0, CString(), 1.0, 1.0, 0, 0x9EB1A6);
const double CPrimitive2Building::m_DefaultBuildingHeight = 30.0;
const double CPrimitive2Building::m_DefaultRoofRotate = 0.0;
// The starting -1 is neither 0 or more nor below -1, so Resolution asks the terrain until another
// value is set.
double CPrimitive2Building::m_nNetworkResolutionBypass = -1.0;
int CPrimitive2Building::m_nNumRoofTopFaces = 0;

CPrimitive2Building::CPrimitive2Building(int treeKind) : CPrimitive2Poly(1, treeKind) {
  m_nKind = kKindBuilding;
  m_strPropertyCaption = "Building Properties";
  m_strName = OvMakeIndexedName("New Building");
  m_FillOpacity = 1.0;
  m_b3D = 1;
  m_dHeight = m_DefaultBuildingHeight;
  // A building stands above the terrain (or at an altitude): the shape
  // base's "on the terrain" is no type of it and would flatten it to the
  // ground at its first drawing.
  m_nHeightType = kHeightAboveTerrain;
  m_bGroundObject = 1;
  m_nValidHeightTypes = kValidHeightTypes;
  m_dwFlags = kFlagsBuilding;
}

CPrimitive2Building::~CPrimitive2Building() = default;

CMoveable2* CPrimitive2Building::CreateCopy(int treeKind) {
  return CMoveable2::CreateCopy(new CPrimitive2Building(treeKind));
}

// The polygon's own height is overwritten, so the answer does not depend on the heights Draw last
// wrote into the rings.
void CPrimitive2Building::GetDimensions(double& width, double& length, double& height) {
  CPrimitive2Poly::GetDimensions(width, length, height);
  height = m_dBuildingHeight;
}

// --- Rings, faces, footprint ---

void CPrimitive2Building::BuildBaseRing(int n) {
  // The top ring must already fill the first 3n values, since resizing keeps just the front of the
  // list. For four corners the list becomes 24 values and the base of corner 1 starts at 3 * (4 +
  // 1) = 15. The pointers are taken after the resize because it may move the storage.
  m_Vertices.resize(6 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    double* base = &m_Vertices[3 * static_cast<std::size_t>(n + i)];
    const double* top = &m_Vertices[3 * static_cast<std::size_t>(i)];
    base[0] = top[0], base[1] = 0, base[2] = top[2];
  }
}

// Reads the base ring, so BuildBaseRing has to run first, and any change of orientation must come
// before this or be applied to m_XZ as well.
void CPrimitive2Building::ResetFootprint(int n) {
  m_XZ.clear();
  for (int i = 0; i < n; ++i) {
    const double* base = &m_Vertices[3 * static_cast<std::size_t>(n + i)];
    m_XZ.push_back(base[0]);
    m_XZ.push_back(base[2]);
  }
  m_TerrainTextureMarks.assign(static_cast<std::size_t>(n), -1);
}

void CPrimitive2Building::SetDefaultFaces(int n, bool shapeColours) {
  // Every earlier face is overwritten, so textures and colours set on single walls are lost here.
  // Four corners give five faces.
  m_Faces.assign(static_cast<std::size_t>(n) + 1, m_DefaultSideFace);
  m_Faces[0] = m_DefaultRoofFace;
  m_dRoofRotate = m_DefaultRoofRotate;
  if (!shapeColours) return;
  m_Faces[0].m_Color = m_FillColor;
  for (std::size_t k = 1; k < m_Faces.size(); ++k) m_Faces[k].m_Color = m_LineColor;
}

void CPrimitive2Building::SetBuildingDir(int n) {
  // Both rings must be in the list, as the second reversal below reaches up to value 6n.
  if (n <= 0 || m_Vertices.size() < 6 * static_cast<std::size_t>(n)) return;
  if (CPrimitive2MakeTriangles::TriPoly(n, m_Vertices.data()) >= 0) return;
  // An outline that turns against itself either way (a corner repeated, an
  // outline folded back) has no orientation to restore: turning it would
  // only flip it again at the next load.
  std::vector<double> reversed(m_Vertices.begin(), m_Vertices.begin() + 3 * static_cast<std::ptrdiff_t>(n));
  ReverseRecords(reversed, 0, n, 3);
  if (CPrimitive2MakeTriangles::TriPoly(n, reversed.data()) < 0) return;
  // Each ring is reversed by itself, so vertex n + i stays under vertex i. Reversing the whole
  // list at once would put the base ring in front.
  ReverseRecords(m_Vertices, 0, n, 3);
  ReverseRecords(m_Vertices, 3 * static_cast<std::size_t>(n), n, 3);
  // The footprint copy and the marks are turned only when their size fits n. Callers that have
  // just emptied them therefore get them back untouched and fill them afterwards.
  if (m_XZ.size() == 2 * static_cast<std::size_t>(n)) ReverseRecords(m_XZ, 0, n, 2);
  if (m_TerrainTextureMarks.size() == static_cast<std::size_t>(n)) ReverseRecords(m_TerrainTextureMarks, 0, n, 1);
  // An outline of another number of points than the corners belongs to no
  // footprint of this building: it cannot follow the corners, so the roof
  // becomes flat.
  if (RoofOutlineCount() == n) {
    ReverseRecords(m_RoofOutline, 0, n, 2);
  } else if (!m_RoofOutline.empty()) {
    m_RoofOutline.clear();
    m_nRoofStyle = kRoofFlat;
  }
  // Create arrives here with the faces just cleared; a list that is not n + 1 long has no wall for
  // each corner and is left as it is.
  if (m_Faces.size() != static_cast<std::size_t>(n) + 1) return;
  std::reverse(m_Faces.begin() + 1, m_Faces.end());
  for (std::size_t k = 1; k < m_Faces.size(); ++k) {
    // Computed wide: the count comes from a record and may be anything.
    const long long t = static_cast<long long>(m_nTerrainTextureCount) - 1 - m_Faces[k].m_nTerrainTexture;
    // The index is mirrored within the count: with 6 textures index 1 becomes 4. A result beyond
    // the range of int is held at its limit and does not wrap.
    m_Faces[k].m_nTerrainTexture = static_cast<int>(std::clamp<long long>(t, INT_MIN, INT_MAX));
  }
}

// --- Corners ---

void CPrimitive2Building::AddVertex(double x, double y, double z, int flags) {
  // The first corner has no corner before it, so heights to add and offsets have nothing to refer
  // to and are refused. It is stored twice, as top and base, and y is dropped because drawing sets
  // the heights.
  if (m_nNumOfVertices <= 0 || m_Vertices.empty()) {
    if (flags & (kVertexAddHeight | kVertexOffsets)) return;
    m_Vertices = {x, 0, z, x, 0, z};
    m_nNumOfVertices = 1;
    m_dResolution = Resolution(x, z);
    return;
  }
  // The polygon places the new corner after the top ring (which leads the
  // list) against the corner before it; the base ring follows again.
  CPrimitive2Poly::AddVertex(x, y, z, flags | kVertexNoDraw);
  const int n = m_nNumOfVertices;
  BuildBaseRing(n);
  if (n > 2) {
    // From the third corner on, each added corner resets the faces, the footprint copy and the
    // roof, so face settings have to be made after the last corner.
    SetDefaultFaces(n, true);
    ResetFootprint(n);
    m_RoofOutline.clear();
    m_nRoofStyle = kRoofFlat;
    m_Faces[0].m_nFillType = CFace::kFillTerrain;
  }
  if (flags & kVertexNoDraw) return;
  if (n > 2) {
    SetBuildingDir(n);
    Draw();
  }
}

int CPrimitive2Building::ModifyVertex(int i, double x, double y, double z, int flags) {
  const int n = m_nNumOfVertices;
  if (m_Vertices.size() < 6 * static_cast<std::size_t>(n)) return 0;
  // The polygon refuses an index outside the corners, so this call must come before the pointers
  // are formed. m_XZ is not touched and still holds the footprint from before the move.
  if (!CPrimitive2Poly::ModifyVertex(i, x, y, z, flags | kVertexNoDraw)) return 0;
  const double* corner = &m_Vertices[3 * static_cast<std::size_t>(i)];
  double* base = &m_Vertices[3 * static_cast<std::size_t>(n + i)];
  base[0] = corner[0], base[1] = 0, base[2] = corner[2];
  if (!(flags & kVertexNoDraw) && n > 2) Draw();
  return 1;
}

void CPrimitive2Building::SetVertices(int n, double* vertices) {
  if (n <= 0 || vertices == nullptr) return;
  const std::unique_ptr<double[]> owned(vertices);
  // Faces of an earlier footprint are released: the new ones follow the
  // new corners.
  m_Faces.clear();
  m_nNumOfVertices = n;
  m_Vertices.assign(vertices, vertices + 3 * static_cast<std::size_t>(n));
  BuildBaseRing(n);
  SetDefaultFaces(n, true);
  // Emptied so that SetBuildingDir finds nothing of the earlier footprint to turn; ResetFootprint
  // fills the footprint and the marks again from the turned ring.
  m_XZ.clear();
  m_TerrainTextureMarks.clear();
  m_RoofOutline.clear();
  SetBuildingDir(n);
  BuildBaseRing(n);
  SetDefaultFaces(n, true);
  ResetFootprint(n);
  m_RoofOutline.clear();
  m_nRoofStyle = kRoofFlat;
  CalcBasePoints(m_Vertices.data());
  double ground = 0, resolution = 0;
  if (TerrainAt(m_dX, m_dY, ground, resolution)) {
    m_dResolution = resolution;
    // The roof altitude stays and the height follows from the ground: an altitude of 130 over
    // ground at 100 gives a building of 30. Other height types keep their building height.
    if (m_nHeightType == kHeightAbsolute) m_dBuildingHeight = m_dAbsHeight - ground;
  }
  m_Faces[0].m_nFillType = CFace::kFillTerrain;
}

void CPrimitive2Building::CreatePolylineHelper(const VARIANT& value) {
  CPrimitive2Poly::CreatePolylineHelper(value);
  if (m_nNumOfVertices >= 1) Create();
}

int CPrimitive2Building::Create() {
  const int n = m_nNumOfVertices;
  if (n <= 0) return 1;
  // Only the top ring is kept, whatever followed it in the list, and the base ring is made again
  // from it.
  std::vector<double> corners(m_Vertices.begin(), m_Vertices.begin() + 3 * static_cast<std::ptrdiff_t>(n));
  m_Vertices = std::move(corners);
  BuildBaseRing(n);
  // Cleared before the orientation so that no old wall or mark is turned with the new corners. The
  // roof outline is kept on purpose: SetBuildingDir reverses it with them, or drops it when its
  // point count differs.
  m_Faces.clear();
  m_XZ.clear();
  m_TerrainTextureMarks.clear();
  SetBuildingDir(n);
  ResetFootprint(n);
  SetDefaultFaces(n, false);
  return 1;
}

// --- Resolution and heights ---

double CPrimitive2Building::Resolution(double x, double z) {
  // The order of the tests matters: a bypass of 0.5 is answered as it is, -2 gives 0.2 on a
  // streamed terrain, and -1 falls through to the query. Without a bridge the query succeeds and
  // the answer is 0.
  if (m_nNetworkResolutionBypass >= 0) return m_nNetworkResolutionBypass;
  CLomixGeneral* bridge = AppServices().GetLomixGeneral();
  if (bridge != nullptr && bridge->IsNetworkMPT() && m_nNetworkResolutionBypass < -1) return kStreamedResolution;
  double ground = 0, resolution = 0;
  return TerrainAt(x, z, ground, resolution) ? resolution : kStreamedResolution;
}

double CPrimitive2Building::PivotHeight() const {
  return m_nHeightType == kHeightAbsolute ? m_dAbsHeight : m_dHeight;
}

// Only the member of the current height type is written; the other one is not converted and keeps
// its old value.
void CPrimitive2Building::SetPivotHeight(double h) {
  if (m_nHeightType == kHeightAbsolute)
    m_dAbsHeight = h;
  else
    m_dHeight = h;
}

// For a relative type both heights become h, which puts the base on the ground. For the absolute
// type h is the altitude of the wall tops, and the building height is worked out from the terrain
// only once there are three corners.
void CPrimitive2Building::SetBuildingHeight(double h) {
  if (m_nHeightType == kHeightAbsolute) {
    m_dAbsHeight = h;
  } else {
    m_dBuildingHeight = h;
    m_dHeight = h;
  }
  if (m_nNumOfVertices < 3) return;
  if (m_nHeightType == kHeightAbsolute) {
    CalcBasePoints(m_Vertices.data());
    double ground = 0, resolution = 0;
    // A failed query leaves the building height as it was.
    if (TerrainAt(m_dX, m_dY, ground, resolution)) {
      m_dResolution = resolution;
      m_dBuildingHeight = m_dAbsHeight - ground;
    }
  }
  Draw();
}

int CPrimitive2Building::SetObjectHeight(double h, int keepBase) {
  // Must run before the old building height is overwritten. With pivot 50 and height 30 the base
  // is at 20; a new height of 40 moves the pivot to 60 and the base stays at 20. Without keepBase
  // the pivot stays and the base sinks to 10.
  if (keepBase) SetPivotHeight(PivotHeight() + h - m_dBuildingHeight);
  m_dBuildingHeight = h;
  if (m_nNumOfVertices >= 3) return Draw();
  return keepBase;
}

void CPrimitive2Building::SetRoofHeight(double h) {
  // Taken before the pivot changes, as it is the distance moved. Raising the pivot from 50 to 65
  // turns a height of 30 into 45, so the base stays put. Nothing is drawn here.
  const double rise = h - PivotHeight();
  SetPivotHeight(h);
  m_dBuildingHeight += rise;
}

// Both values are read in the terms of the current height type, so that type has to be set
// beforehand. The caller draws.
void CPrimitive2Building::SetHeightFromLayer(double base, double top) {
  SetPivotHeight(top);
  m_dBuildingHeight = top - base;
}

void CPrimitive2Building::SetHeightStyleCode(int type) {
  m_nHeightType = type;
  if (type == kHeightAbsolute) {
    // The altitude is copied and then converted in place at the building's position, so
    // m_dAbsHeight itself is not changed.
    m_dHeight = m_dAbsHeight;
    OvConvertHeight(0, m_dX, m_dY, &m_dHeight, kQueryAccuracy);
    if (m_nBuildingStyle == kStylePlain) m_dHeight += m_dBuildingHeight;
  }
  if (GetCreateState() != kCreationPlacing) Draw();
}

void CPrimitive2Building::SetOutlineColor(COLORREF) {}
void CPrimitive2Building::SetFillColor(COLORREF) {}
void CPrimitive2Building::SetFillColor2(COLORREF) {}

// --- Drawing ---

int CPrimitive2Building::Draw() {
  const int n = m_nNumOfVertices;
  // Fewer than three corners make no building the engine can take.
  if (!m_bRedraw || n < 3 || m_Vertices.size() < 6 * static_cast<std::size_t>(n)) return 1;
  // Released before the next one is made; a plain assignment would build the new engine object
  // while the old one still existed.
  m_pVectors.reset();
  m_dYaw = m_dPitch = m_dRoll = 0;
  m_pVectors = std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), 1, 0, 0);
  CalcBasePoints(m_Vertices.data());
  // The plain block takes its top from the pivot height, the mesh from the building height alone.
  // A mesh of height 0 or less is raised to 0.01, so it never collapses into its base.
  const double top = m_nBuildingStyle == kStylePlain ? PlainTopHeight() : std::max(m_dBuildingHeight, kLeastMeshHeight);
  for (int i = 0; i < n; ++i) {
    double* corner = &m_Vertices[3 * static_cast<std::size_t>(i)];
    double* base = &m_Vertices[3 * static_cast<std::size_t>(n + i)];
    base[0] = corner[0], base[1] = 0, base[2] = corner[2];
    corner[1] = top;
  }
  if (m_nBuildingStyle == kStylePlain) {
    if (!DrawPlainBlock(m_Vertices.data())) return 0;
  } else if (m_nBuildingStyle == kStyleMesh) {
    if (!Draw3D()) return 0;
  }
  // Reached only when the engine has not refused the geometry, so the shared drawing step never
  // works on a refused building.
  return CPrimitive2::Draw();
}

double CPrimitive2Building::PlainTopHeight() {
  const double pivot = GetHeight(kHeightOwn, 0);
  // A relative pivot of 30 becomes -7999970, which the engine reads as 30 above the terrain; an
  // absolute pivot goes through unmarked.
  return m_nHeightType == kHeightAbsolute ? pivot : pivot - kGroundMark;
}

int CPrimitive2Building::DrawPlainBlock(double* rings) {
  // The count covers both rings, so a building of four corners passes 8 vertices.
  if (!m_pVectors->AddBuilding(2 * m_nNumOfVertices, rings)) return 0;
  m_pVectors->SetDrawingMode(2);
  return 1;
}

// --- Texts ---

namespace {

CString Row(const char* caption, const CString& value) {
  CString row;
  row.Format("<p var=\"%s\">%s</p>", caption, static_cast<const char*>(value));
  return row;
}

CString Length(double metres) {
  // Converted to the user's altitude unit, so the perimeter is shown in the same unit as the
  // height.
  CString text;
  text.Format("%.2lf %s", CUnits::OVHAltitudeToUserAltitude(metres, true),
              static_cast<const char*>(CUnits::GetAltitudeString()));
  return text;
}

}  // namespace

CString CPrimitive2Building::GetGeneralInfoString() {
  CString xText, yText, xCaption, yCaption;
  CUnits::BuildLocationString(m_dX, m_dY, xText, yText, xCaption, yCaption);
  const CString unit = CUnits::GetAltitudeString();
  CString altitude;
  // The pivot is at the wall tops, so the building height is taken off to show the base: a top at
  // 130 with a height of 30 reads 100.
  altitude.Format("%.2lf %s %s (%.2lf %s AGL)",
                  CUnits::OVHAltitudeToUserAltitude(GetHeight(kHeightAbsolute, 2) - m_dBuildingHeight, true),
                  static_cast<const char*>(unit), "",
                  CUnits::OVHAltitudeToUserAltitude(GetHeight(kHeightAboveTerrain, 2) - m_dBuildingHeight, true),
                  static_cast<const char*>(unit));
  const CString area = GetAreaString();
  return Row("Description", m_strDescription) + Row(CString("Pivot ") + xCaption, xText) +
         Row(CString("Pivot ") + yCaption, yText) + Row("Pivot Altitude", altitude) +
         Row("Base Perimeter", Length(GetLength())) + (area.IsEmpty() ? CString() : Row("Base Area", area)) +
         Row("Height", Length(m_dBuildingHeight));
}

CString CPrimitive2Building::GetAltitudeString() {
  // Stays 0 unless altitudes are shown as absolute. Then it is the ground at the building's
  // position, or 0 when that is not known, plus the sea level offset; the building's own heights
  // play no part.
  double v = 0;
  if (CUnits::m_AltitudeType == kAltitudeAbsolute) {
    if (!ViewServices().GetGroundHeight(m_dX, m_dY, &v)) v = 0;
    v += ViewServices().GetSeaLevelOffset();
  }
  CString text;
  text.Format("Altitude:\t\t%.2lf %s %s", CUnits::OVHAltitudeToUserAltitude(v, true),
              static_cast<const char*>(CUnits::GetAltitudeString()),
              CUnits::m_AltitudeType == kAltitudeAboveGround ? "AGL" : "");
  return text;
}

void RegisterBuildingShapes() {
  // The kind is the same constant the constructor stores in m_nKind, so the registered row and the
  // shapes it makes agree.
  RegisterShapeCreator(2000, CPrimitive2Building::kKindBuilding,
                       [](int treeKind) -> CMoveable2* { return new CPrimitive2Building(treeKind); });
}
