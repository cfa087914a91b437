// The face settings of a building: the roof's, all walls', one face's and
// the selected face's setters and getters, and the exchange of the
// building's property fields. A setter does nothing before the building
// has faces; it draws only when the change can be seen (RedrawFaces).
#include <cfloat>
#include <cmath>

#include "app/objects/fields/FieldRegistry.h"
#include "app/primitives/building/Building.h"

namespace {

// The building's property fields.
constexpr unsigned kFieldHeightType = 131074;
// On a query this field carries two numbers, the altitude of the base and that of the top.
constexpr unsigned kFieldBaseAndTop = 131075;
// Reported on a query but absent from kAppliedFields, so ApplyField is not called for it. Its
// value is the pivot height, the same number as the top in kFieldBaseAndTop.
constexpr unsigned kFieldRoofAltitude = 131112;
constexpr unsigned kFieldRooftopHeight = 131113;
constexpr unsigned kFieldBuildingStyle = 131114;
constexpr unsigned kFieldRoofStyle = 131115;
// Read straight into m_nSelectedFace ahead of the applied fields rather than through ApplyField.
constexpr unsigned kFieldSelectedFace = 131116;
constexpr unsigned kFieldFillType = 131117;
constexpr unsigned kFieldColor = 131118;
constexpr unsigned kFieldTexture = 131119;
constexpr unsigned kFieldTerrainTexture = 131120;
constexpr unsigned kFieldTilingMethod = 131121;
constexpr unsigned kFieldRoofRotation = 131124;

// The fields a change set applies, in this order, after the selected face.
constexpr unsigned kAppliedFields[] = {
    kFieldHeightType, kFieldBaseAndTop, kFieldRooftopHeight,  kFieldBuildingStyle, kFieldRoofStyle,   kFieldFillType,
    kFieldColor,      kFieldTexture,    kFieldTerrainTexture, kFieldTilingMethod,  kFieldRoofRotation};

// Whether the face really shows its texture file. The fill type alone is not enough: InitMaterial
// gives a texture fill without a file one flat shade, on which scales and tiling have no effect.
bool Textured(const CFace& face) { return face.m_nFillType == CFace::kFillTexture && !face.m_strTextureFile.IsEmpty(); }

// Relies on kFillColor and kFillTerrain being the two ends of an unbroken range; a new fill type
// has to be placed between them or this test changed.
bool ValidFill(int type) { return type >= CFace::kFillColor && type <= CFace::kFillTerrain; }
// Method 0 takes the scales as repeat counts along a wall; method 1 takes them as the size of one
// tile (BuildUV).
bool ValidTiling(int method) { return method == 0 || method == 1; }
// A scale or angle a setter takes: not the no-change marker, and a number
// (values come from layer descriptions).
bool TakesDouble(double v) { return v != CPrimitive2Building::kNoDouble && std::isfinite(v); }

// Whether some wall (faces 1 to n) passes the test.
template <class Test>
bool AnyWall(const std::vector<CFace>& faces, Test test) {
  // Face 0 is the roof, so the search starts at 1. With no walls the answer is false.
  for (size_t i = 1; i < faces.size(); ++i)
    if (test(faces[i])) return true;
  return false;
}

// Wall 1's value of the field when every wall has it, else the marker.
template <class T, class Get>
T CommonWall(const std::vector<CFace>& faces, Get get, T marker) {
  // One face or none means there is no wall to ask.
  if (faces.size() < 2) return marker;
  const T first = get(faces[1]);
  // One differing wall is enough for the marker: tiling methods 0, 0, 1 give the marker, while 1,
  // 1, 1 give 1.
  for (size_t i = 2; i < faces.size(); ++i)
    if (!(get(faces[i]) == first)) return marker;
  return first;
}

}  // namespace

// DBL_MAX is itself a finite number, so the isfinite test in TakesDouble lets it through; that is
// why the marker is compared separately there.
const double CPrimitive2Building::kNoDouble = DBL_MAX;

// The common end of the face setters. The caller says whether the change shows on some face; the
// rest is checked here, as face looks reach the screen only through the mesh style and with at
// least three corners.
void CPrimitive2Building::RedrawFaces(bool visible) {
  if (visible && m_nNumOfVertices > 2 && m_nBuildingStyle == kStyleMesh) Draw();
}

// --- Property setters ---

void CPrimitive2Building::SetBuildingStyle(int style) {
  // An unknown style is dropped and the current one stays.
  if (style != kStylePlain && style != kStyleMesh) return;
  m_nBuildingStyle = style;
  // Drawn in either style, unlike the face setters: a switch to the plain block must replace the
  // mesh that is on screen.
  if (m_nNumOfVertices > 2) Draw();
}

// InitAngularTop does more than test: it stores a new m_RoofOutline, which the pitched drawing
// needs. When it fails, both the old style and the old outline stay. Going back to flat keeps the
// outline, and MakeRecordPart still saves it.
void CPrimitive2Building::SetRoofStyle(int style) {
  if (style != kRoofFlat && style != kRoofPitched) return;
  // A roof of fewer than three corners has nothing to pitch: it stays flat.
  if (style == kRoofPitched && !InitAngularTop()) return;
  m_nRoofStyle = style;
  if (m_nNumOfVertices > 2 && m_nBuildingStyle == kStyleMesh) Draw();
}

// The height is kept whatever the roof style, so a roof pitched later uses it at once.
void CPrimitive2Building::SetRooftopHeight(double h) {
  if (!TakesDouble(h)) return;
  m_dRooftopHeight = h;
  // The rooftop height only raises the top of a pitched roof above the walls (src.top in Draw3D),
  // so a flat roof needs no redraw.
  if (m_nNumOfVertices > 2 && m_nBuildingStyle == kStyleMesh && m_nRoofStyle == kRoofPitched) Draw();
}

// --- The roof ---

int CPrimitive2Building::SetRoofFillType(int type) {
  // The terrain fill is taken here whatever the terrain texture count: a flat roof's terrain
  // points are the footprint itself and need no marked wall.
  if (m_Faces.empty() || !ValidFill(type)) return 0;
  m_Faces[0].m_nFillType = type;
  RedrawFaces(true);
  return 1;
}

int CPrimitive2Building::SetRoofColor(COLORREF color) {
  // Like the other setters, returns 1 when the value was stored, even if nothing had to be drawn,
  // and 0 when it was refused.
  if (m_Faces.empty() || color == kNoColor) return 0;
  m_Faces[0].m_Color = color;
  // The colour is stored under any fill type but shows only under the colour fill.
  RedrawFaces(m_Faces[0].m_nFillType == CFace::kFillColor);
  return 1;
}

// The fill type is left alone: on a colour-filled roof the file is only remembered until
// SetRoofFillType selects the texture fill.
int CPrimitive2Building::SetRoofTexture(const CString& file) {
  if (m_Faces.empty() || file.IsEmpty()) return 0;
  m_Faces[0].m_strTextureFile = file;
  RedrawFaces(Textured(m_Faces[0]));
  return 1;
}

int CPrimitive2Building::SetRoofScaleX(double scale) {
  if (m_Faces.empty() || !TakesDouble(scale)) return 0;
  m_Faces[0].m_dScaleX = scale;
  RedrawFaces(Textured(m_Faces[0]));
  return 1;
}

int CPrimitive2Building::SetRoofScaleY(double scale) {
  if (m_Faces.empty() || !TakesDouble(scale)) return 0;
  m_Faces[0].m_dScaleY = scale;
  RedrawFaces(Textured(m_Faces[0]));
  return 1;
}

int CPrimitive2Building::SetRoofTilingMethod(int method) {
  if (m_Faces.empty() || !ValidTiling(method)) return 0;
  m_Faces[0].m_nTilingMethod = method;
  RedrawFaces(Textured(m_Faces[0]));
  return 1;
}

// The angle lives on the building and not in CFace, as walls have none: InitMaterial gives faces
// other than 0 an angle of 0.
int CPrimitive2Building::SetRoofRotateAngle(double angle) {
  if (m_Faces.empty() || !TakesDouble(angle)) return 0;
  m_dRoofRotate = angle;
  RedrawFaces(Textured(m_Faces[0]));
  return 1;
}

// Before there are faces the roof getters return the no-change markers, which the setters for
// colour, scale and angle refuse; a value read then and written back changes nothing.
int CPrimitive2Building::GetRoofFillType() { return m_Faces.empty() ? kNoValue : m_Faces[0].m_nFillType; }
COLORREF CPrimitive2Building::GetRoofColor() { return m_Faces.empty() ? kNoColor : m_Faces[0].m_Color; }
CString CPrimitive2Building::GetRoofTexture() { return m_Faces.empty() ? CString() : m_Faces[0].m_strTextureFile; }
int CPrimitive2Building::GetRoofTilingMethod() { return m_Faces.empty() ? kNoValue : m_Faces[0].m_nTilingMethod; }
double CPrimitive2Building::GetRoofScaleX() { return m_Faces.empty() ? kNoDouble : m_Faces[0].m_dScaleX; }
double CPrimitive2Building::GetRoofScaleY() { return m_Faces.empty() ? kNoDouble : m_Faces[0].m_dScaleY; }
double CPrimitive2Building::GetRoofRotateAngle() { return m_Faces.empty() ? kNoDouble : m_dRoofRotate; }

// --- All walls ---

int CPrimitive2Building::SetSideFillType(int type, int redraw) {
  if (m_Faces.empty() || !ValidFill(type)) return 0;
  // Walls take their terrain points from the strips of marked walls, so the terrain fill is
  // refused while the building has no terrain textures.
  if (type == CFace::kFillTerrain && m_nTerrainTextureCount == 0) return 0;
  for (size_t i = 1; i < m_Faces.size(); ++i) m_Faces[i].m_nFillType = type;
  if (redraw) RedrawFaces(true);
  return 1;
}

int CPrimitive2Building::SetSideColor(COLORREF color, int redraw) {
  if (m_Faces.empty() || color == kNoColor) return 0;
  for (size_t i = 1; i < m_Faces.size(); ++i) m_Faces[i].m_Color = color;
  // Tested after the loop, since a single wall with the colour fill makes the change visible.
  if (redraw) RedrawFaces(AnyWall(m_Faces, [](const CFace& f) { return f.m_nFillType == CFace::kFillColor; }));
  return 1;
}

int CPrimitive2Building::SetSideTexture(const CString& file, int redraw) {
  if (m_Faces.empty() || file.IsEmpty()) return 0;
  for (size_t i = 1; i < m_Faces.size(); ++i) m_Faces[i].m_strTextureFile = file;
  // The walls' fill types are not changed here, so walls filled with colour or terrain keep their
  // look and may leave nothing to draw.
  if (redraw) RedrawFaces(AnyWall(m_Faces, Textured));
  return 1;
}

int CPrimitive2Building::SetSideScaleX(double scale, int redraw) {
  if (m_Faces.empty() || !TakesDouble(scale)) return 0;
  for (size_t i = 1; i < m_Faces.size(); ++i) m_Faces[i].m_dScaleX = scale;
  if (redraw) RedrawFaces(AnyWall(m_Faces, Textured));
  return 1;
}

int CPrimitive2Building::SetSideScaleY(double scale, int redraw) {
  if (m_Faces.empty() || !TakesDouble(scale)) return 0;
  for (size_t i = 1; i < m_Faces.size(); ++i) m_Faces[i].m_dScaleY = scale;
  if (redraw) RedrawFaces(AnyWall(m_Faces, Textured));
  return 1;
}

int CPrimitive2Building::SetSideTilingMethod(int method, int redraw) {
  if (m_Faces.empty() || !ValidTiling(method)) return 0;
  // With the roof selected this call changes the roof and no wall. The redraw argument is then not
  // used: the roof setter draws by its own rule.
  if (m_nSelectedFace == 0) return SetRoofTilingMethod(method);
  for (size_t i = 1; i < m_Faces.size(); ++i) m_Faces[i].m_nTilingMethod = method;
  if (redraw) RedrawFaces(AnyWall(m_Faces, Textured));
  return 1;
}

int CPrimitive2Building::SetSideTerrainTexture(int index, int redraw) {
  // With two terrain textures, 0 and 1 are taken; with none, every index is refused.
  if (m_Faces.empty() || index < 0 || index >= m_nTerrainTextureCount) return 0;
  for (size_t i = 1; i < m_Faces.size(); ++i) m_Faces[i].m_nTerrainTexture = index;
  if (redraw) RedrawFaces(AnyWall(m_Faces, [](const CFace& f) { return f.m_nFillType == CFace::kFillTerrain; }));
  return 1;
}

// The getters for all walls return a value only when the walls agree; otherwise they return the
// marker, which stands for a mixed setting.
int CPrimitive2Building::GetSideFillType() {
  return CommonWall(
      m_Faces, [](const CFace& f) { return f.m_nFillType; }, kNoValue);
}
COLORREF CPrimitive2Building::GetSideColor() {
  return CommonWall(
      m_Faces, [](const CFace& f) { return f.m_Color; }, kNoColor);
}
// An empty name has two meanings here: the walls differ, or none of them has a file.
CString CPrimitive2Building::GetSideTexture() {
  return CommonWall(
      m_Faces, [](const CFace& f) { return f.m_strTextureFile; }, CString());
}
int CPrimitive2Building::GetSideTilingMethod() {
  return CommonWall(
      m_Faces, [](const CFace& f) { return f.m_nTilingMethod; }, kNoValue);
}
double CPrimitive2Building::GetSideScaleX() {
  return CommonWall(
      m_Faces, [](const CFace& f) { return f.m_dScaleX; }, kNoDouble);
}
double CPrimitive2Building::GetSideScaleY() {
  return CommonWall(
      m_Faces, [](const CFace& f) { return f.m_dScaleY; }, kNoDouble);
}
int CPrimitive2Building::GetSideTerrainTexture() {
  if (m_nTerrainTextureCount == 0) return kNoValue;
  return CommonWall(
      m_Faces, [](const CFace& f) { return f.m_nTerrainTexture; }, kNoValue);
}

// --- All faces ---

void CPrimitive2Building::SetTilingMethod(int method) {
  if (m_Faces.empty() || !ValidTiling(method)) return;
  for (CFace& face : m_Faces) face.m_nTilingMethod = method;
  // AnyWall leaves out face 0, so the roof is tested on its own.
  RedrawFaces(Textured(m_Faces[0]) || AnyWall(m_Faces, Textured));
}

// The roof's method is the reference: a roof of 1 over walls of 1, 1, 0 gives kNoValue. A building
// with a roof face and no walls gives the roof's method.
int CPrimitive2Building::GetTilingMethod() {
  if (m_Faces.empty()) return kNoValue;
  const int roof = m_Faces[0].m_nTilingMethod;
  return AnyWall(m_Faces, [roof](const CFace& f) { return f.m_nTilingMethod != roof; }) ? kNoValue : roof;
}

// --- One face ---

int CPrimitive2Building::SetSideFillType(int face, int type, int quiet) {
  // The overloads for one face count the roof as face 0 and wall c as face c + 1. Their last
  // argument is quiet, the reverse of redraw in the overloads for all walls: a non-zero value here
  // suppresses the drawing.
  if (face < 0 || face >= static_cast<int>(m_Faces.size()) || !ValidFill(type)) return 0;
  if (type == CFace::kFillTerrain && m_nTerrainTextureCount == 0) return 0;
  m_Faces[size_t(face)].m_nFillType = type;
  if (!quiet) RedrawFaces(true);
  return 1;
}

int CPrimitive2Building::GetSideFillType(int face) {
  if (face < 0 || face >= static_cast<int>(m_Faces.size())) return kNoValue;
  return m_Faces[size_t(face)].m_nFillType;
}

// Unlike SetSideTexture for all walls, this also switches the face to the texture fill. Only a bad
// face number or an empty file refuses the call; an invalid tiling method or scale is skipped by
// itself, so passing kNoDouble for scaleX keeps the old scale and still sets the rest.
int CPrimitive2Building::SetSideTexture(int face, const CString& file, int tiling, double scaleX, double scaleY,
                                        int quiet) {
  if (face < 0 || face >= static_cast<int>(m_Faces.size()) || file.IsEmpty()) return 0;
  CFace& f = m_Faces[size_t(face)];
  f.m_strTextureFile = file;
  f.m_nFillType = CFace::kFillTexture;
  if (ValidTiling(tiling)) f.m_nTilingMethod = tiling;
  if (TakesDouble(scaleX)) f.m_dScaleX = scaleX;
  if (TakesDouble(scaleY)) f.m_dScaleY = scaleY;
  if (!quiet) RedrawFaces(true);
  return 1;
}

int CPrimitive2Building::GetSideTexture(int face, CString& file, int& tiling, double& scaleX, double& scaleY) {
  // On a bad face number the four outputs are left as the caller had them.
  if (face < 0 || face >= static_cast<int>(m_Faces.size())) return 0;
  const CFace& f = m_Faces[size_t(face)];
  file = f.m_strTextureFile;
  tiling = f.m_nTilingMethod;
  scaleX = f.m_dScaleX;
  scaleY = f.m_dScaleY;
  return 1;
}

int CPrimitive2Building::SetSideColor(int face, COLORREF color, int quiet) {
  if (face < 0 || face >= static_cast<int>(m_Faces.size()) || color == kNoColor) return 0;
  // The fill type changes with the colour, so the new colour is sure to be visible and the redraw
  // needs no test.
  m_Faces[size_t(face)].m_nFillType = CFace::kFillColor;
  m_Faces[size_t(face)].m_Color = color;
  if (!quiet) RedrawFaces(true);
  return 1;
}

COLORREF CPrimitive2Building::GetSideColor(int face) {
  if (face < 0 || face >= static_cast<int>(m_Faces.size())) return 0;
  return m_Faces[size_t(face)].m_Color;
}

// --- The selected face ---

int CPrimitive2Building::SetFillType(int type, int redraw) {
  // Any selection other than 0 stands for all walls together, not for the one wall of that number.
  // SetColor and SetTexture split the same way, and for the roof none of the three passes redraw
  // on.
  if (m_nSelectedFace != 0) return SetSideFillType(type, redraw);
  return SetRoofFillType(type);
}

int CPrimitive2Building::SetColor(COLORREF color, int redraw) {
  return m_nSelectedFace == 0 ? SetRoofColor(color) : SetSideColor(color, redraw);
}

int CPrimitive2Building::SetTexture(const CString& file, int redraw) {
  return m_nSelectedFace == 0 ? SetRoofTexture(file) : SetSideTexture(file, redraw);
}

// --- Property fields ---

void CPrimitive2Building::PropFieldUpdateData(CFieldValueMap* map) {
  CPrimitive2Poly::PropFieldUpdateData(map);
  if (map == nullptr) return;
  if (!map->IsQuery()) {
    // Must come before the loop: SetFillType, SetColor and SetTexture choose between roof and
    // walls by m_nSelectedFace, so the values of one change set have to meet the new selection.
    map->UpdateValue(kFieldSelectedFace, m_nSelectedFace);
    for (unsigned id : kAppliedFields)
      if (map->IsFieldExist(id)) ApplyField(*map, id);
    return;
  }
  // From here on the map is a query, filled from the building's current state.
  const double pivot = PivotHeight();
  const bool roof = m_nSelectedFace == 0;
  map->SetAt(kFieldHeightType, CFieldVariant::Int(m_nHeightType));
  // The pivot is at the top, so the base is found by subtraction: a pivot of 30 and a height of 12
  // give 18 and 30.
  map->SetAt(kFieldBaseAndTop, CFieldVariant::Double(pivot - m_dBuildingHeight), CFieldVariant::Double(pivot),
             CFieldVariant());
  map->SetAt(kFieldRoofAltitude, CFieldVariant::Double(pivot));
  map->SetAt(kFieldRooftopHeight, CFieldVariant::Double(m_dRooftopHeight));
  map->SetAt(kFieldBuildingStyle, CFieldVariant::Int(m_nBuildingStyle));
  map->SetAt(kFieldRoofStyle, CFieldVariant::Int(m_nRoofStyle));
  map->SetAt(kFieldSelectedFace, CFieldVariant::Int(m_nSelectedFace));
  // The look fields follow the selection: the roof's own value, or the walls' common value, which
  // is the marker when they differ.
  map->SetAt(kFieldFillType, CFieldVariant::Int(roof ? GetRoofFillType() : GetSideFillType()));
  map->SetAt(kFieldColor, CFieldVariant::Unsigned(roof ? GetRoofColor() : GetSideColor()));
  map->SetAt(kFieldTexture, CFieldVariant::Text(roof ? GetRoofTexture() : GetSideTexture()));
  // Taken from the walls even when the roof is selected, as the roof drawing does not use a
  // terrain texture index.
  map->SetAt(kFieldTerrainTexture, CFieldVariant::Int(GetSideTerrainTexture()));
  map->SetAt(kFieldTilingMethod, CFieldVariant::Int(roof ? GetRoofTilingMethod() : GetSideTilingMethod()));
  map->SetAt(kFieldRoofRotation, CFieldVariant::Double(m_dRoofRotate));
}

void CPrimitive2Building::ApplyField(const CFieldValueMap& map, unsigned id) {
  // The ids are the fixed list above, but their setters are bound into the
  // registry by the application at start-up (they live above the registry's
  // layer): a building exchanged before that skips the field rather than
  // ending the viewer.
  const CFieldBase* field = CMapField::GetObject().GetField(id);
  if (field == nullptr || !field->HasPFUNC()) return;
  CMapField::Apply(this, map, id);
}
