/*
 * Keeps a shape's line, fill and texture settings and passes them to the engine bridge in
 * m_pVectors. The setters store their value first, then either push it to an existing bridge or
 * call Draw, which is virtual and so enters at the concrete shape. Draw here sends the stored
 * appearance again, so colours, widths and textures set while there is no bridge take effect
 * later. Position and height-type changes also decide which height member holds the value, and do
 * a full redraw only when the change needs one. Clearing m_bRedraw turns Draw into a no-op that
 * still answers 1.
 */
#include "app/primitives/base/Primitive2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/services/AppServices.h"

namespace {

// Not a number gives 0.
double Clamp01(double v) { return v > 0 ? (v > 1 ? 1 : v) : 0; }

// The ground-relative height encoding of the engine: heights at or below
// this are a height above the terrain lowered by kGroundMark.
constexpr double kGroundMarkLimit = -4000000.0;
// For example, -7999900 is below the limit and decodes to -7999900 + 8000000 = 100 metres above
// the terrain.
constexpr double kGroundMark = 8000000.0;

}  // namespace

// Index 0 must stay the solid pattern, because ConvertLineStyleHelper answers 0 for a pattern it
// does not find.
const unsigned long CPrimitive2::m_LineStyles[kLineStyleCount] = {0xFFFFFFFF, 0xFFF00FFF, 0xFF0000FF,
                                                                   0xF00FF00F, 0xC3C3C3C3, 0x99999999,
                                                                   0xAAAAAAAA, 0xFF0180FF, 0xFF0C30FF};
const COLORREF CPrimitive2::m_DefaultLineColor = 0x00FF00;
const COLORREF CPrimitive2::m_DefaultFillColor = 0x646464;
const double CPrimitive2::m_DefaultFillOpacity = 0.0;
const unsigned long CPrimitive2::m_DefaultLineStyle = 0xFFFFFFFF;
const double CPrimitive2::m_DefaultLineWidth = 0.0;
const COLORREF CPrimitive2::m_DefaultLineBackColor = 0;
const int CPrimitive2::m_DefaultLineBackColorOpacity = 0;
const int CPrimitive2::m_DefaultHeightType = 0;
const char* const CPrimitive2::kImageFilter =
    "Image (*.bmp;*.gif;*.jpg;*.jpeg;*.png)|*.bmp;*.gif;*.jpg;*.jpeg;*.png|Bitmap(*.bmp)|*.bmp|GIF(*.gif)|*.gif|"
    "JPEG(*.jpg;*.jpeg)|*.jpg;*.jpeg|PNG(*.png)|*.png||";

void CPrimitive2::GEO_TEXTURE::Init() {
  m_bLocationSet = 0;
  std::fill(std::begin(m_dLocation), std::end(m_dLocation), 0.0);
  m_bProjectionSet = 0;
  ViewServices().GetCoordinateSystemKeys(m_strGroupKey, m_strSystemKey, m_strDatumKey, m_strUnitKey);
}

CPrimitive2::CPrimitive2(int treeKind) : CAttachmentMoveable(treeKind), m_strTextureFilter(kImageFilter) {
  m_nHeightType = kHeightOnTerrain;
  m_nValidHeightTypes = 15;
  // Bit 0x100 (kFlagNotDraped) is clear in this value, so a new shape lying on the terrain gets
  // drawing mode 1 in Draw.
  m_dwFlags = 0xD;
  m_strDescription = "New Primitive";
  m_strPropertyCaption = "Primitives Properties";
  m_GeoTexture.Init();
}

CPrimitive2::~CPrimitive2() = default;

int CPrimitive2::Init(double fillOpacity, COLORREF lineColor, COLORREF fillColor, int heightType,
                      const CString& name, unsigned long group, const CString& tooltip, double radius, int flags) {
  // 2.0 has to be tested before the clamp, which would otherwise turn it into 1.
  m_FillOpacity = fillOpacity == 2.0 ? 0.5 : Clamp01(fillOpacity);
  m_LineColor = lineColor;
  m_FillColor = fillColor;
  m_nHeightType = IsValidHeightType(heightType) ? heightType : 0;
  return CAttachmentMoveable::Init(name, group, tooltip, radius, flags);
}

void CPrimitive2::ToEngineColor(COLORREF c, double& r, double& g, double& b) {
  // So 100 (0x64, the default fill component) becomes 0.390625 and 128 becomes exactly 0.5.
  constexpr double kStep = 0.00390625;  // 1 / 256: 255 gives 0.99609375
  r = (c & 0xFF) * kStep;
  g = ((c >> 8) & 0xFF) * kStep;
  b = ((c >> 16) & 0xFF) * kStep;
}

double CPrimitive2::BackOpacity() const { return Clamp01(m_LineBackColorOpacity / 100.0); }

void CPrimitive2::SetOutlineColor(COLORREF color) {
  m_LineColor = color;
  if (!m_pVectors) return;
  double r, g, b;
  ToEngineColor(color, r, g, b);
  m_pVectors->SetOutlineColor(r, g, b, m_OutlineOpacity);
}

void CPrimitive2::SetLineWidth(double width) {
  m_LineWidth = width;
  if (m_pVectors) m_pVectors->SetLineWidth(width);
}

void CPrimitive2::SetLineBackColor(COLORREF color) {
  m_LineBackColor = color;
  if (!m_pVectors) return;
  double r, g, b;
  ToEngineColor(color, r, g, b);
  m_pVectors->SetLineBackColor(r, g, b, BackOpacity());
}

void CPrimitive2::SetLineBackColorOpacity(int percent) {
  // The engine takes the back colour and its opacity in one call, so a new opacity is sent by
  // setting the unchanged colour again.
  m_LineBackColorOpacity = percent;
  SetLineBackColor(m_LineBackColor);
}

void CPrimitive2::SetOutlineOpacity(double v, int percent) {
  // With percent set, 50 becomes 0.5, but 1 is not above 1 and stays fully opaque rather than
  // becoming one percent.
  if (percent && v > 1) v /= 100;
  m_OutlineOpacity = Clamp01(v);
  SetOutlineColor(m_LineColor);
}

void CPrimitive2::SetFillColor(COLORREF color) {
  m_FillColor = color;
  if (!m_pVectors) return;
  double r, g, b;
  ToEngineColor(color, r, g, b);
  m_pVectors->SetFillColor(r, g, b, m_FillOpacity);
}

void CPrimitive2::SetFillColor2(COLORREF color) {
  m_FillColor = color;
  // The colour is already stored, so a shape that is unfilled or has redrawing off picks it up in
  // a later Draw.
  if (m_FillOpacity == 0 || !m_bRedraw || !m_pVectors) return;
  double r, g, b;
  ToEngineColor(color, r, g, b);
  m_pVectors->SetFillColor(r, g, b, m_FillOpacity);
}

void CPrimitive2::SetFillOpacity(double v, int percent) {
  if (percent && v > 1) v /= 100;
  // Runs after the percent division, so a percent value of 2 is already 0.02 here and does not
  // match.
  if (v == 2.0) v = 0.5;
  m_FillOpacity = Clamp01(v);
  // The mode goes out even at opacity 0, since that is what switches the fill off; the colour,
  // which carries the opacity, follows only for a filled shape.
  if (m_pVectors) m_pVectors->SetFillMode(m_FillOpacity != 0);
  if (m_FillOpacity > 0) SetFillColor(m_FillColor);
}

void CPrimitive2::SetTilingMethod(int method) {
  m_TilingMethod = method;
  Draw();
}

void CPrimitive2::SetTextureFileName(const CString& name) {
  m_TextureFileName = name;
  // A texture on a shape with fill opacity 0 would not be filled, so naming one makes the fill
  // opaque. Clearing the name leaves the opacity as it is.
  if (!name.IsEmpty() && m_FillOpacity == 0) m_FillOpacity = 1.0;
  Draw();
}

void CPrimitive2::SetTextureScaleX(double v) {
  m_TextureScaleX = v;
  Draw();
}

void CPrimitive2::SetTextureScaleY(double v) {
  m_TextureScaleY = v;
  Draw();
}

void CPrimitive2::SetTextureRotate(double v) {
  m_TextureRotate = v;
  Draw();
}

void CPrimitive2::SetOrder(double order) {
  m_Order = order;
  Draw();
}

void CPrimitive2::SetLineStyle(unsigned long pattern) {
  m_LineStyle = pattern;
  if (IsValid()) m_pVectors->SetLinePattern(pattern);
}

int CPrimitive2::SetGroundObject(int ground) {
  // Stored before the instance check, so the flag survives an answer of 0 and Draw can send it.
  m_bGroundObject = ground;
  // The engine parameter needs an instance, which a refused geometry leaves
  // the bridge without; the next draw passes the flag on.
  if (!IsValid() || !HasInstance()) return 0;
  return m_pVectors->SetObjectParam(kObjectParamGround, ground) ? 1 : 0;
}

void CPrimitive2::SetGeoTextureLocation(double a, double b, double c, double d) {
  m_GeoTexture.m_dLocation[0] = a;
  m_GeoTexture.m_dLocation[1] = b;
  m_GeoTexture.m_dLocation[2] = c;
  m_GeoTexture.m_dLocation[3] = d;
  m_GeoTexture.m_bLocationSet = 1;
}

int CPrimitive2::GetInternalTextureGeoInfo(double& a, double& b, double& c, double& d, CString& source) {
  return m_pVectors ? m_pVectors->GetTextureGeoInfo(a, b, c, d, source) : 0;
}

void CPrimitive2::InternalSetTexture() {
  if (m_pVectors)
    m_pVectors->SetTexture(m_TextureFileName, m_TextureScaleX, m_TextureScaleY, m_TilingMethod, m_TextureRotate);
}

void CPrimitive2::SetClientData(const CString& data, CString key) {
  const int ignore = data.Find("<OBJECTPARAM>IgnorTerrainZBuffer</OBJECTPARAM>") >= 0 ||
                             data.Find("<OBJECTPARAM>IgnoreTerrainZBuffer</OBJECTPARAM>") >= 0
                         ? 1
                         : 0;
  // Compared before the member is overwritten, so that client data without a change of the marker
  // costs no engine call.
  const bool changed = ignore != m_bIgnoreTerrainDepth;
  m_bIgnoreTerrainDepth = ignore;
  if (changed && HasInstance()) m_pVectors->SetObjectParam(kObjectParamIgnoreDepth, ignore);
  CTreeData::SetClientData(data, key);
}

void CPrimitive2::Show(int on) {
  // Without a bridge m_bShown keeps its old value too, so the request is dropped rather than
  // remembered.
  if (!m_pVectors) return;
  m_bShown = on;
  m_pVectors->Show(on);
}

void CPrimitive2::SetParam(long id, VARIANT value) {
  if (id != kParamLineSpline) return CMoveable2::SetParam(id, value);
  m_bLineSpline = static_cast<int>(VariantToLong(value));
  Draw();
}

void CPrimitive2::GetParam(long id, VARIANT* out) {
  if (id != kParamLineSpline) return CMoveable2::GetParam(id, out);
  if (!out) return;
  *out = VARIANT{};
  out->vt = kVariantInt;
  out->llVal = m_bLineSpline;
}

int CPrimitive2::SetHeightType(int type, int convert, int accuracy) {
  // Read before the base call replaces the type; both the height restore and DrawBackVertexType
  // need the old one.
  const int old = m_nHeightType;
  // SetPosition zeroes m_dHeight while the shape is on the terrain, so the height is put aside
  // here. A shape at 25 that goes onto the terrain and is then moved has height 0, and gets 25
  // back on leaving, before the base class handles the new type.
  if (type == kHeightOnTerrain)
    m_dSavedHeight = m_dHeight;
  else if (old == kHeightOnTerrain)
    m_dHeight = m_dSavedHeight;
  const int accepted = CMoveable2::SetHeightType(type, convert, accuracy);
  if (accepted) {
    // Comes before Draw so that the redraw works with vertices already expressed for the new type.
    DrawBackVertexType(static_cast<unsigned long>(old));
    Draw();
  }
  return accepted;
}

int CPrimitive2::SetPosition(double x, double y, double height, double yaw, double pitch, double roll) {
  // A height at or below the limit is the engine's encoding of a height
  // above the terrain: take it as that height.
  if (height <= kGroundMarkLimit) height += kGroundMark;
  m_dX = x;
  m_dY = y;
  // The height type picks the member: on the terrain the argument is ignored and the height is 0,
  // an absolute height goes to m_dAbsHeight, and other types use m_dHeight.
  if (m_nHeightType == kHeightOnTerrain)
    m_dHeight = 0;
  else if (m_nHeightType == kHeightAbsolute)
    m_dAbsHeight = height;
  else
    m_dHeight = height;
  // Must be worked out before the three angles are overwritten below, or a turn would never be
  // noticed.
  const bool turned = yaw != m_dYaw || pitch != m_dPitch || roll != m_dRoll;
  m_dYaw = yaw;
  m_dPitch = pitch;
  m_dRoll = roll;
  // Sends the height through GetHeight rather than the argument, because the argument may have
  // been ignored for the current height type.
  if (m_pVectors && m_bRedraw) m_pVectors->SetPosition(x, GetHeight(kHeightOwn, 0), y);
  // The orientation reaches the engine only in the full Draw, so a turn needs it. A plain move has
  // already been passed to the bridge and needs just the attachable part's Draw, unless the shape
  // asks for a redraw on every move.
  if (turned || m_bRedrawOnPosition) return Draw();
  return CAttachmentMoveable::Draw();
}

int CPrimitive2::Draw() {
  if (!m_bRedraw) return 1;
  if (m_pVectors) {
    CLomixPrimitiveVectors& v = *m_pVectors;
    v.SetOrientation(m_dYaw, m_dPitch, m_dRoll);
    SetOutlineColor(m_LineColor);
    SetLineWidth(m_LineWidth);
    double r, g, b;
    ToEngineColor(m_LineBackColor, r, g, b);
    v.SetLineBackColor(r, g, b, BackOpacity());
    v.SetFillMode(m_FillOpacity != 0);
    if (m_FillOpacity > 0) SetFillColor(m_FillColor);
    // Both conditions count: a shape on the terrain with kFlagNotDraped set keeps the bridge's own
    // drawing mode.
    if (!(m_dwFlags & kFlagNotDraped) && m_nHeightType == kHeightOnTerrain) v.SetDrawingMode(1);
    // These two need an engine instance, which a refused geometry leaves
    // the bridge without.
    if (HasInstance()) {
      v.SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
      v.SetObjectParam(kObjectParamGround, m_bGroundObject);
      v.SetObjectParam(kObjectParamIgnoreDepth, m_bIgnoreTerrainDepth);
    }
    v.SetLinePattern(m_LineStyle);
    v.SetOrder(m_Order);
    // A texture name beginning with "&&" is not handed to the bridge here. An empty name is, which
    // gives a material without an image.
    if (m_TextureFileName.Left(2) != "&&") InternalSetTexture();
  }
  return CAttachmentMoveable::Draw();
}

void* CPrimitive2::GetNextInstance(int& cursor) const {
  // A shape has at most one instance, so the cursor is reset and carries no position.
  cursor = 0;
  return m_pVectors ? m_pVectors->GetInstance() : nullptr;
}

void* CPrimitive2::DetachLomixObject() {
  if (!m_pVectors) return nullptr;
  // The instance is taken out of the bridge before the bridge is deleted. Afterwards IsValid
  // answers 0 and setters store values only, until a bridge is made again.
  void* instance = m_pVectors->Detach();
  m_pVectors.reset();
  return instance;
}

void CPrimitive2::AddOffset(double* x, double* y, double dx, double dy) {
  // GeoMove needs a height as well; this one is a throwaway, and x and y are changed in place.
  double h = 0;
  Lx().GeoMove(x, &h, y, 0, nullptr, 0, dx, 0, dy, nullptr);
}

void CPrimitive2::ConvertLineStyleHelper(int toIndex, int& index, unsigned long& pattern) {
  if (toIndex) {
    // Preset for a pattern outside the table: it gives index 0, and converting that back yields
    // the solid line, not the original pattern.
    index = 0;
    for (int i = 0; i < kLineStyleCount; ++i)
      if (m_LineStyles[i] == pattern) {
        index = i;
        break;
      }
    return;
  }
  // Index 4 gives 0xC3C3C3C3, while 0, -1 and 9 all give the solid pattern, so a bad index never
  // reads outside the table.
  pattern = index > 0 && index < kLineStyleCount ? m_LineStyles[index] : kSolidLine;
}
