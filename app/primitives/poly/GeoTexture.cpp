/*
 * Places a raster over a rectangle of the terrain, gives it to the engine as the texture of a
 * polygon and keeps it as a record. ComCreateGeoTexture builds a layer from a caller's values and
 * lets UpdateGeoTexture settle the rectangle, while Load takes the rectangle from the record.
 * Placing, saving and texturing share the rectangle and projection in m_GeoTexture.
 * InternalSetTexture names the source and both coordinate systems; Draw then sets the extent and
 * the null value or key colour, which need an existing primitive instance.
 */
#include "app/primitives/poly/GeoTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixPrimitive.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Paths.h"
#include "app/base/shared/Resources.h"
#include "app/base/units/Units.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "app/primitives/poly/BestPath.h"
#include "app/primitives/reg/RegHelpers.h"
#include "engine/objects/rasterpool/PlugShell.h"

namespace {

constexpr unsigned long kFlagsGeoTexture = 0x2C050F;
constexpr unsigned kLayerHeightTypes = 4;
// The engine's flag of the geo-texture call.
constexpr int kGeoTextureFlag = 32;
// Half the horizontal field of view of the default rectangle (radians).
constexpr double kHalfView = 0.462512185;
// The pick kind of the sky.
constexpr int kPickSky = 32;
constexpr double kMaxLongitude = 179.999999;
constexpr double kMaxLatitude = 89.999999;
constexpr double kDefaultRadius = 500.0;

// Gives the writable pointer that the engine call takes. It holds only while the string lives and
// is not changed, so the caller must keep the string in a local until the call returns.
char* Text(std::string& s) { return s.data(); }

}  // namespace

CGeoTexture::CGeoTexture(int kind, int flag) : CPrimitive2Poly(1, flag) {
  m_nLayerType = kind == kLayerElevation ? kLayerElevation : kLayerImagery;
  m_nKind = kKindGeoTexture;
  m_nHeightType = kHeightOnTerrain;
  m_nValidHeightTypes = kLayerHeightTypes;
  const bool elevation = m_nLayerType == kLayerElevation;
  m_strPropertyCaption = elevation ? "Elevation Layer" : "Imagery Layer";
  m_strName = OvMakeIndexedName(elevation ? "New Elevation Layer" : "New Imagery Layer");
  m_OutlineOpacity = 0.0;
  m_FillOpacity = 1.0;
  m_strTextureFilter = OvGetPlugFilter(kind);
  m_dwFlags = kFlagsGeoTexture;
}

// A double travels as raw bits in llVal, so it is copied out bytewise; converting llVal would turn
// the bit pattern into a huge integer value. Every other kind is read as an integer.
double CGeoTexture::ValueOf(const VARIANT& value) {
  if (value.vt == kVariantDouble) {
    double d = 0;
    std::memcpy(&d, &value.llVal, sizeof d);
    return d;
  }
  return static_cast<double>(value.llVal);
}

bool CGeoTexture::TextOf(const VARIANT& value, CString& text) {
  // The text kind is the one GetParam answers a text with: in these
  // variants (numbered as the shape base reads them) 1 is the null kind,
  // which carries no text.
  if (value.vt != kVariantText || value.llVal == 0) return false;
  text = CString(reinterpret_cast<const char*>(static_cast<intptr_t>(value.llVal)));
  return true;
}

// --- Parameters ---

void CGeoTexture::SetParam(long id, VARIANT value) { CPrimitive2::SetParam(id, value); }

void CGeoTexture::GetParam(long id, VARIANT* out) {
  if (!out) return;
  auto integer = [&](long long v) {
    *out = VARIANT{};
    out->vt = kVariantInt;
    out->llVal = v;
  };
  auto number = [&](double v) {
    *out = VARIANT{};
    out->vt = kVariantDouble;
    std::memcpy(&out->llVal, &v, sizeof v);
  };
  switch (id) {
    case 1:
      *out = VARIANT{};
      out->vt = kVariantText;
      out->llVal = static_cast<LONGLONG>(reinterpret_cast<intptr_t>(static_cast<const char*>(m_strInit)));
      return;
    case 2:
    case 3: {
      void* shell = nullptr;
      int levels = -1;
      void* instance = m_pVectors ? m_pVectors->GetInstance() : nullptr;
      // Without a primitive, a successful query or a shell the answer is -1, so a caller can tell
      // "no plug-in" from the 0 that means a plug-in without several levels.
      if (!instance || Lx().PrimitiveGetGeoTexturePlug(instance, &shell, &levels) != 0 || !shell) {
        integer(-1);
        return;
      }
      if (id == 2)
        integer(static_cast<CPlugShell*>(shell)->HaveMulti() ? 1 : 0);
      else
        integer(levels);
      return;
    }
    case 4:
    case 5:
    case 6:
    case 7:
      number(m_GeoTexture.m_dLocation[id - 4]);
      return;
    default:
      CPrimitive2::GetParam(id, out);
  }
}

// Only stores the values. The engine receives them with the next Draw or InternalSetTexture, so a
// caller who wants to see the change must cause one of these.
void CGeoTexture::SetHScaleAndHOffset(double scale, double offset) {
  m_dHScale = scale;
  m_dHOffset = offset;
}

void CGeoTexture::SetUseNull(int use) {
  if (use == m_bUseNull) return;
  m_bUseNull = use;
  Draw();
}

VARIANT CGeoTexture::GetNullValue() const {
  VARIANT out{};
  if (m_nLayerType == kLayerElevation) {
    out.vt = kVariantDouble;
    std::memcpy(&out.llVal, &m_dNullValue, sizeof m_dNullValue);
  } else {
    out.vt = kVariantInt;
    out.llVal = static_cast<int>(m_dNullValue);
  }
  return out;
}

void CGeoTexture::SetNullValue(VARIANT value) {
  const double raw = ValueOf(value);
  double v = 0;
  if (m_nLayerType == kLayerElevation) {
    // Rounded to float, the precision Draw passes to the engine, so the stored value is the one in
    // use: 0.1 is kept as about 0.100000001.
    v = static_cast<float>(raw);
  } else {
    // A key colour that is no number has no integer form: the stored one
    // stays.
    if (std::isnan(raw)) return;
    // Clamped first: a colour beyond the integer range has no conversion.
    v = static_cast<double>(static_cast<int>(std::clamp(raw, -2147483648.0, 2147483647.0)));
  }
  // NaN never equals itself, so without the second test setting a NaN null value again would count
  // as a change and redraw each time.
  if (v == m_dNullValue || (std::isnan(v) && std::isnan(m_dNullValue))) return;
  m_dNullValue = v;
  if (m_bUseNull) Draw();
}

void CGeoTexture::SetProjection(CString group, CString system, CString datum, CString unit) {
  if (group.IsEmpty() && system.IsEmpty() && datum.IsEmpty() && unit.IsEmpty()) {
    // Four empty texts return the layer to the view's coordinate system. The old texts stay in
    // their members but are neither used nor saved while the flag is 0.
    m_GeoTexture.m_bProjectionSet = 0;
  } else {
    m_GeoTexture.m_strGroupKey = group;
    m_GeoTexture.m_strSystemKey = system;
    m_GeoTexture.m_strDatumKey = datum;
    m_GeoTexture.m_strUnitKey = unit;
    m_GeoTexture.m_bProjectionSet = 1;
  }
  UpdateGeoTexture(1, 0);
}

void CGeoTexture::FixDisplayName(CString* name) {
  if (!name || name->Left(4) != "<!!!") return;
  // For "<!!!map>rest" the bracket is found at 7, and Mid(4, 3) gives "map".
  const int close = name->Find('>');
  // A name without its ">" has no end to cut at: the rest of it is taken.
  *name = close < 0 ? name->Mid(4) : name->Mid(4, close - 4);
}

int CGeoTexture::ReadFromInitParam(CString& /*init*/, CString& /*source*/) { return 0; }

// --- The record ---

CString CGeoTexture::GetStringToSave() {
  const double* r = m_GeoTexture.m_dLocation;
  CString gtd, gtl, proj, last;
  gtd.Format(" (%s) <{>%s<}> <{>%s<}> (%s) %d %lf %lf", "GTD", static_cast<const char*>(m_strSource),
             static_cast<const char*>(m_strInit), "GTT", m_nLayerType, m_dHScale, m_dHOffset);
  gtl.Format(" (%s) %lf %lf %lf %lf", "GTL", r[0], r[1], r[2], r[3]);
  if (m_GeoTexture.m_bProjectionSet)
    proj.Format(" (%s) <{>%s<}> <{>%s<}> <{>%s<}> <{>%s<}>", "Proj",
                static_cast<const char*>(m_GeoTexture.m_strGroupKey),
                static_cast<const char*>(m_GeoTexture.m_strSystemKey),
                static_cast<const char*>(m_GeoTexture.m_strDatumKey),
                static_cast<const char*>(m_GeoTexture.m_strUnitKey));
  if (m_nLayerType == kLayerImagery)
    last.Format(" (%s) %d %d", "KC", m_bUseNull, static_cast<int>(m_dNullValue));
  else if (m_nLayerType == kLayerElevation)
    last.Format(" (%s) %d %lf", "NV", m_bUseNull, m_dNullValue);
  CString text;
  text.Format("%s%s%s%s%s", static_cast<const char*>(CPrimitive2Poly::GetStringToSave()),
              static_cast<const char*>(gtd), static_cast<const char*>(gtl), static_cast<const char*>(proj),
              static_cast<const char*>(last));
  // Saving also has this effect on the store. If the store is of another class, or there is none,
  // the cast gives null and the text is returned all the same.
  if (auto* store = dynamic_cast<CArmy2*>(ObjectStore())) store->SetImageryCopyWarnings();
  return text;
}

int CGeoTexture::Load(const CString& record) {
  // Redraw is held back so that the layer is not drawn from the polygon's part alone, before its
  // source, projection and null value are known. The SetRedraw(1) at the end supplies the method's
  // answer.
  SetRedraw(0);
  CPrimitive2Poly::Load(record);
  COVProfile profile;
  profile.SetBuffer(record);
  try {
    CString source, init;
    if (profile.SetLabelInBuffer(CString("GTD"))) {
      profile.GetStringFromBuffer(source);
      profile.GetStringFromBuffer(init);
    }
    m_strSource = source;
    m_strInit = init;
    // These defaults stand for a record without "GTT": an imagery layer with scale 1 and offset 0.
    // A label that is there but cannot be read raises CProfileError and fails the load instead.
    int type = kLayerImagery;
    double scale = 1.0, offset = 0.0;
    if (profile.SetLabelInBuffer(CString("GTT"))) {
      profile.GetIntegerFromBuffer(&type);
      profile.GetDoubleFromBuffer(&scale);
      profile.GetDoubleFromBuffer(&offset);
    }
    m_nLayerType = type;
    m_dHScale = scale;
    m_dHOffset = offset;
    // The factory builds the layer before its record is read, so the constructor may have chosen
    // the imagery caption for what turns out to be an elevation layer.
    if (m_nLayerType == kLayerElevation) m_strPropertyCaption = "Elevation Layer";
    if (!profile.SetLabelInBuffer(CString("GTL"))) return 0;
    double r[4] = {0, 0, 0, 0};
    for (double& v : r) profile.GetDoubleFromBuffer(&v);
    // A corner that is no number places the layer nowhere: the record fails
    // as an unreadable one does.
    for (double v : r)
      if (!std::isfinite(v)) return 0;
    CUnits::ConvertCoord(r[0], r[1], 1);
    CUnits::ConvertCoord(r[2], r[3], 1);
    SetGeoTextureLocation(r[0], r[1], r[2], r[3]);
    m_GeoTexture.m_bProjectionSet = 0;
  } catch (const CProfileError&) {
    return 0;
  }
  try {
    if (profile.SetLabelInBuffer(CString("Proj"))) {
      // Read into locals first, so that an error halfway leaves no mixture of old and new texts.
      // The flag then stays 0, and the layer loads with the view's coordinate system.
      CString a, b, c, d;
      profile.GetStringFromBuffer(a);
      profile.GetStringFromBuffer(b);
      profile.GetStringFromBuffer(c);
      profile.GetStringFromBuffer(d);
      m_GeoTexture.m_strGroupKey = a;
      m_GeoTexture.m_strSystemKey = b;
      m_GeoTexture.m_strDatumKey = c;
      m_GeoTexture.m_strUnitKey = d;
      m_GeoTexture.m_bProjectionSet = 1;
    }
  } catch (const CProfileError&) {
  }
  // Reset first, so that a record with the part missing or unreadable loads with the null value
  // switched off rather than failing or keeping earlier settings.
  m_bUseNull = 0;
  m_dNullValue = 0;
  if (m_nLayerType == kLayerImagery || m_nLayerType == kLayerElevation) {
    const bool elevation = m_nLayerType == kLayerElevation;
    if (profile.SetLabelInBuffer(CString(elevation ? "NV" : "KC"))) {
      int use = 0, colour = 0;
      double value = 0;
      const bool read =
          TryReadInt(profile, use) && (elevation ? TryReadDouble(profile, value) : TryReadInt(profile, colour));
      if (read) {
        m_bUseNull = use;
        m_dNullValue = elevation ? value : colour;
      }
    }
  }
  return SetRedraw(1) ? 1 : 0;
}

// --- Drawing ---

int CGeoTexture::Draw() {
  const int result = CPrimitive2Poly::Draw();
  void* instance = m_pVectors ? m_pVectors->GetInstance() : nullptr;
  if (!instance) return result;
  const double* r = m_GeoTexture.m_dLocation;
  Lx().PrimitiveSetTextureGeoInfo(instance, r[0], r[1], r[2], r[3]);
  m_pVectors->SetDrawingMode(1);
  if (m_nLayerType == kLayerElevation) {
    Lx().PrimitiveSetGeoTextureScaleAndOffset(instance, m_dHScale, m_dHOffset);
    Lx().PrimitiveSetTextureElevationNullValue(instance, m_bUseNull, static_cast<float>(m_dNullValue));
  } else {
    // The value goes through int because converting a negative double straight to unsigned is
    // undefined; this way -1 becomes 0xFFFFFFFF.
    Lx().PrimitiveSetTextureImageKeyColor(instance, m_bUseNull, static_cast<unsigned>(static_cast<int>(m_dNullValue)));
  }
  m_pVectors->SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
  return result;
}

void CGeoTexture::InternalSetTexture() {
  if (!m_pVectors) return;
  // File "a.tif" with source "|x" gives "a.tif|x", while a source starting with "<" replaces the
  // file name. An empty source leaves the file name alone.
  const CString path = m_strSource.Left(1) == "<" ? m_strSource : m_TextureFileName + m_strSource;
  CString vg, vs, vd, vu;
  ViewServices().GetCoordinateSystemKeys(vg, vs, vd, vu);
  // The source system is taken whole, either all four texts from the layer or all four from the
  // view. The target texts are the view's in both cases, so a layer without its own projection has
  // equal source and target.
  const bool own = m_GeoTexture.m_bProjectionSet != 0;
  std::string sg(own ? m_GeoTexture.m_strGroupKey : vg), ss(own ? m_GeoTexture.m_strSystemKey : vs),
      sd(own ? m_GeoTexture.m_strDatumKey : vd), su(own ? m_GeoTexture.m_strUnitKey : vu);
  std::string tg(vg), ts(vs), td(vd), tu(vu);
  // The engine's arguments: the source's four texts, then the view's
  // (the last one the engine's own unit text).
  m_pVectors->SetGeoTexture(path, m_TextureScaleX, m_TextureScaleY, m_TilingMethod, m_TextureRotate, Text(sg),
                            Text(ss), Text(sd), Text(su), Text(tg), Text(ts), Text(td), Text(tu), kGeoTextureFlag,
                            nullptr, m_strInit, m_nLayerType, m_dHScale, m_dHOffset);
}

// --- Placing ---

void CGeoTexture::UpdateGeoTexture(int /*unused*/, int useStored) {
  // Four placeholder corners at 0 let the shape exist with its texture before the rectangle is
  // known. Redraw is on again before the extent query, and ModifyVertex puts in the real corners
  // afterwards.
  SetRedraw(0);
  SetVertices(0, nullptr);
  for (int i = 0; i < 4; ++i) AddVertex(0, 0, 0, i < 3 ? kVertexNoDraw : 0);
  SetTextureFileName(m_TextureFileName);
  SetRedraw(1);
  double r[4] = {0, 0, 0, 0};
  bool placedAtPick = false;
  if (useStored) {
    for (int k = 0; k < 4; ++k) r[k] = m_GeoTexture.m_dLocation[k];
  } else if (GetInternalTextureGeoInfo(r[0], r[1], r[2], r[3], m_strSource)) {
    SetGeoTextureLocation(r[0], r[1], r[2], r[3]);
  } else if (m_nCreationState != kCreationNormal) {
    // The query left the raster's width and height: the default rectangle
    // keeps their ratio (1 when they are of no use, so that no height
    // comes out infinite).
    double aspect = r[3] != 0 ? r[2] / r[3] : r[2];
    if (!(std::isfinite(aspect) && aspect > 0)) aspect = 1;
    IViewServices& view = ViewServices();
    RECT client{0, 0, 0, 0};
    view.GetClientRect(&client);
    double camera[3] = {0, 0, 0};
    view.GetCameraPosition(camera);
    double centre[3] = {camera[0], 0, camera[2]};
    int type = 0;
    const bool picked = view.Screen2World((client.left + client.right) / 2, (client.top + client.bottom) / 2,
                                          centre, &type, nullptr) &&
                        type != kPickSky;
    // A failed pick or a sky pick may have changed the centre, so it is set back to the point
    // below the camera at height 0. The distance used next is then the camera's height.
    if (!picked) centre[0] = camera[0], centre[1] = 0, centre[2] = camera[2];
    placedAtPick = picked;
    // The tangent is about 0.4986, so w is half the width seen at that distance. With the camera
    // 1000 from the centre, w is about 499, and a raster twice as wide as high gets h of about
    // 249.
    const double w =
        Distance3(camera[0], camera[1], camera[2], centre[0], centre[1], centre[2], 0) * std::tan(kHalfView);
    const double h = w / aspect;
    // Each edge through the middle of its side, moved from the centre along
    // one axis: on a projected terrain the corners the diagonal moves would
    // give; on a globe a move over the date line or a pole comes back
    // wrapped, and is taken as reaching beyond it (clamped below) rather
    // than as a turned-over rectangle.
    auto along = [&](double east, double north, int axis) {
      double x = centre[0], height = centre[1], y = centre[2], yaw = 0;
      OvLomixGeoMove(&x, &height, &y, 0, &yaw, 0, east, 0, north, 0);
      return axis == 0 ? x : y;
    };
    r[0] = along(-w / 2, 0, 0), r[1] = along(0, h / 2, 1), r[2] = along(w / 2, 0, 0), r[3] = along(0, -h / 2, 1);
    if (ViewServices().IsGeographic()) {
      // With the centre at longitude 179, an east edge that comes back as -179 becomes 181 here
      // and 179.999999 after the clamp below.
      if (r[0] > centre[0]) r[0] -= 360;
      if (r[2] < centre[0]) r[2] += 360;
      if (r[1] < centre[2]) r[1] = 90;
      if (r[3] > centre[2]) r[3] = -90;
    }
    SetGeoTextureLocation(r[0], r[1], r[2], r[3]);
  }
  // Twice the diagonal, measured before the clamp to the globe's limits. The fallback camera pose
  // below uses the resulting m_dRadius.
  SetRadius(2 * Distance(r[0], r[1], r[2], r[3]));
  if (ViewServices().IsGeographic()) {
    r[0] = std::max(r[0], -kMaxLongitude);
    r[1] = std::min(r[1], kMaxLatitude);
    r[2] = std::min(r[2], kMaxLongitude);
    r[3] = std::max(r[3], -kMaxLatitude);
    SetGeoTextureLocation(r[0], r[1], r[2], r[3]);
  }
  // The corners run north-west, north-east, south-east, south-west. Only the last call goes
  // without kVertexNoDraw, so that no drawing is asked for while some corners still hold the
  // placeholder position.
  ModifyVertex(0, r[0], 0, r[1], kVertexNoDraw);
  ModifyVertex(1, r[2], 0, r[1], kVertexNoDraw);
  ModifyVertex(2, r[2], 0, r[3], kVertexNoDraw);
  ModifyVertex(3, r[0], 0, r[3], 0);
  SetTextureFileName(m_TextureFileName);
  if (m_nCreationState == kCreationNormal) {
    SetRedraw(1);
    return;
  }
  if (m_nCreationState == kCreationPlacing) {
    OnEndCreate();
    m_nCreationState = kCreationCreated;
  }
  SetRedraw(1);
  // A layer in its normal state has already returned, so changing its projection does not move the
  // camera. The jump command serves a rectangle placed at a picked point; the others get a pose
  // made from the layer's position and radius.
  if (placedAtPick) {
    OnCommand(kCmdJumpToObject);
  } else {
    const double pose[8] = {m_dX, m_dY, m_dRadius, 0, -90, 0, 0, 0};
    ViewServices().JumpCamera(pose);
  }
}

void CGeoTexture::BuildVertices(double x1, double y1, double x2, double y2) {
  // The first corner is repeated so that edge e runs from corner e to corner e + 1. Each start is
  // moved the length of its edge along the aimed yaw, so vertex e lies at the far end: edge 0
  // starts at (x1, y1) and yields the corner near (x2, y1).
  const double corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  auto* v = new double[12];
  for (int e = 0; e < 4; ++e) {
    const double ax = corners[e][0], ay = corners[e][1], bx = corners[e + 1][0], by = corners[e + 1][1];
    const double d = Distance(ax, ay, bx, by);
    double pitch = 0, yaw = 0;
    OvLomixGeoAim(ax, 0, ay, bx, 0, by, &pitch, &yaw, 0);
    double x = ax, h = 0, y = ay;
    OvLomixGeoMove(&x, &h, &y, 0, &yaw, 0, 0, 0, d, 0);
    v[3 * e] = x, v[3 * e + 1] = 0, v[3 * e + 2] = y;
  }
  SetVertices(4, v);
}

int CGeoTexture::ComCreateGeoTexture(int kind, CString file, double x1, double y1, double x2, double y2,
                                     VARIANT initValue, VARIANT sourceValue, long parent, CString name,
                                     CGeoTexture** out) {
  if (out) *out = nullptr;
  auto layer = std::make_unique<CGeoTexture>(kind, 0);
  if (name.IsEmpty()) name = layer->m_strName;
  layer->SetRedraw(0);
  if (!layer->Init(1.0, 0, 0, kHeightOnTerrain, name, static_cast<unsigned long>(parent), CString(), kDefaultRadius,
                   -1))
    return static_cast<int>(0x80000000u);
  int stored = 0;
  // Four zeros mean that no rectangle was given. UpdateGeoTexture then asks the raster for its
  // extent and, failing that, uses the default rectangle.
  if (x1 != 0 || y1 != 0 || x2 != 0 || y2 != 0) {
    layer->SetGeoTextureLocation(x1, y1, x2, y2);
    stored = 1;
  }
  CString init, source;
  // The texts land crosswise: initValue feeds m_strSource and sourceValue feeds m_strInit. An
  // initValue starting with "<EXT>" ends in the failure code, since ReadFromInitParam answers 0;
  // one starting with "|" is kept, and other texts are passed over. Both members must be set
  // before UpdateGeoTexture, which queries the raster through them.
  if (TextOf(initValue, init) && !init.IsEmpty()) {
    if (init.Left(5) == "<EXT>") {
      if (!ReadFromInitParam(init, file)) return static_cast<int>(0x80000000u);
    } else if (init.Left(1) == "|") {
      layer->m_strSource = init;
    }
  }
  if (TextOf(sourceValue, source)) layer->m_strInit = source;
  layer->m_TextureFileName = file;
  layer->UpdateGeoTexture(0, stored);
  if (auto* store = dynamic_cast<CArmy2*>(ObjectStore())) store->AddToArmy(layer.get(), nullptr);
  CGeoTexture* made = layer.release();
  made->SetRedraw(1);
  if (out) *out = made;
  return 0;
}

// The layer creator reads g_bGeoTexture when a layer is made, not at registration, so its value at
// that moment chooses between elevation (4) and imagery. A record loaded afterwards sets the type
// again from its own "GTT" part.
void RegisterPathAndLayerShapes() {
  RegisterShapeCreator(1000, CBestPath::kKindBestPath,
                       [](int treeKind) -> CMoveable2* { return new CBestPath(treeKind); });
  RegisterShapeCreator(1000, CGeoTexture::kKindGeoTexture,
                       [](int treeKind) -> CMoveable2* { return new CGeoTexture(g_bGeoTexture, treeKind); });
}
