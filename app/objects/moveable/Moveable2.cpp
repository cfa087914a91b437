// The interface, heights, drawing and engine parameters here; creation by
// mouse, the information text and visibility after a load in
// MoveableCreate.cpp; the base record and copying in BaseRecord.cpp.
#include "app/objects/moveable/Moveable2.h"

#include <cstdint>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/base/units/Units.h"
#include "app/objects/fields/FieldRegistry.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/seams/ShapeServices.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "wximpl/base/Assert.h"
#include "wximpl/inert/Menu.h"

// The constructor copies both heights into the new object, so a change here reaches only objects
// built later.
double CMoveable2::m_dDefaultHeight = 20.0;
double CMoveable2::m_dDefaultAbsHeight = 0.0;
unsigned long CMoveable2::m_nCreateFrame = 0;

// --- The engine's callback ---

CMoveable2::CMoveableLomixCallback::CMoveableLomixCallback(CMoveable2* owner) : m_pOwner(owner) {
  OV_ASSERT(owner != nullptr);
}

// A null oldInstance means there is nothing to let go, and a null newInstance means nothing takes
// its place; each side is handled on its own, so one call can do both.
void CMoveable2::CMoveableLomixCallback::fLomixCallback(void* oldInstance, void* newInstance) {
  // A layer label follows its polygon's engine instance.
  const unsigned polygon = m_pOwner->GetLayerPolygonID();
  if (polygon != kNoObject) {
    if (oldInstance) ShapeServices().AttachLayerLabel(polygon, 0);
    if (newInstance) ShapeServices().AttachLayerLabel(polygon, 1);
  }
  if (oldInstance) {
    Lx().PrimitiveSetUserData(oldInstance, nullptr);
    ViewServices().InstanceChanged(oldInstance);
  }
  // The cast matters: FromLomixInstance turns the stored void pointer back into IArmyMan*, and
  // with several bases a pointer to another part of the object could hold a different address.
  if (newInstance) Lx().PrimitiveSetUserData(newInstance, static_cast<IArmyMan*>(m_pOwner));
}

// --- Construction and the store entry ---

CMoveable2::CMoveable2(int kind)
    : CTreeData(kind),
      m_pYawConverter(&CUnits::CallbackConvertYaw),
      m_pRollConverter(&CUnits::CallbackConvertYaw),
      m_LomixCallback(this),
      m_strPropertyCaption("Property sheet"),
      m_dHeight(m_dDefaultHeight),
      m_dAbsHeight(m_dDefaultAbsHeight) {}

CMoveable2::~CMoveable2() = default;

// The stored flag is what Draw hands to Show again, so the state survives until the next draw.
void CMoveable2::Show(int on) {
  CTreeData::Show(on);
  m_bShown = on;
}

unsigned CMoveable2::SetObjectID(unsigned id) {
  if (m_nObjectID != kNoObject) return kNoObject;
  m_nObjectID = id;
  return id;
}

// The cursor is a fresh local starting at 1, so repeated calls do not walk on. The result can be
// null, which callers have to check.
void* CMoveable2::GetLomixInstance() {
  int cursor = 1;
  return GetNextInstance(cursor);
}

void CMoveable2::SetParam(long id, VARIANT value) {
  SetInstanceParam(GetLomixInstance(), id, value);
  CTreeData::SetParam(id, value);
}

void CMoveable2::GetParam(long id, VARIANT* out) {
  GetInstanceParam(GetLomixInstance(), id, out);
  CTreeData::GetParam(id, out);
}

IArmyMan* CMoveable2::FromLomixInstance(void* instance) {
  if (!instance) return nullptr;
  // Starting from null makes an instance without user data answer null.
  void* data = nullptr;
  if (LomixPrimitiveGetUserData(instance, &data) != 0) return nullptr;
  return static_cast<IArmyMan*>(data);
}

void* CMoveable2::Detach() {
  void* instance = DetachLomixObject();
  // The caller now holds the instance, so its link back is cut; otherwise FromLomixInstance would
  // still lead to this object. The serial number is cleared even when there was no instance.
  if (instance) Lx().PrimitiveSetUserData(instance, nullptr);
  SetSerial(0);
  return instance;
}

// --- Heights ---

double CMoveable2::GetHeight(int asked, int accuracy) {
  OV_ASSERT(asked != kHeightFlat && asked != kHeightOnTerrain);
  const int own = m_nHeightType;
  // Flat and on-terrain objects also keep their height in m_dHeight, so no terrain query is
  // needed.
  if (asked == kHeightAboveTerrain && (own == kHeightFlat || own == kHeightOnTerrain)) return m_dHeight;
  if (asked == own || asked == kHeightOwn) return own == kHeightAbsolute ? m_dAbsHeight : m_dHeight;
  // The conversion works in place on the other member: a height of 20 over ground at 100 puts 120
  // into m_dAbsHeight and leaves m_dHeight at 20. This getter therefore changes the object.
  if (own != kHeightAbsolute) {
    m_dAbsHeight = m_dHeight;
    OvConvertHeight(1, m_dX, m_dY, &m_dAbsHeight, accuracy);
    return m_dAbsHeight;
  }
  // The reverse case: an absolute height of 120 over ground at 100 stores 20 in m_dHeight.
  m_dHeight = m_dAbsHeight;
  OvConvertHeight(0, m_dX, m_dY, &m_dHeight, accuracy);
  return m_dHeight;
}

int CMoveable2::IsValidHeightType(int type) {
  // Only 0 to 31 have a bit in the mask: a larger type would otherwise
  // pass any mask and leave every later conversion with a type no branch
  // knows.
  if (type < 0 || type > 31) return 0;
  // The default mask 9 is binary 1001, so types 0 and 3 pass while 1 and 2 are refused.
  return (static_cast<uint32_t>(1) << type) & GetValidHeightTypes() ? 1 : 0;
}

int CMoveable2::SetHeightType(int type, int convert, int accuracy) {
  if (!IsValidHeightType(type)) return 0;
  if (type == m_nHeightType) return 1;
  // GetHeight is called for its side effect of filling the member the new type will use. It has to
  // run before m_nHeightType changes, since the old type decides the direction of the conversion.
  // Without convert, whatever that member already holds becomes the height.
  if (type == kHeightOnTerrain)
    m_dHeight = 0;
  else if (convert)
    GetHeight(type == kHeightAbsolute ? kHeightAbsolute : kHeightAboveTerrain, accuracy);
  m_nHeightType = type;
  return 1;
}

// With an original height of 2.5, asking for 10 places the object at 12.5.
int CMoveable2::SetHeight(double h) {
  // A NaN original height counts as set, as any value that is not 0.
  if (!(m_dOriginalHeight == 0)) h += m_dOriginalHeight;
  return SetPosition(m_dX, m_dY, h, m_dYaw, m_dPitch, m_dRoll);
}

void CMoveable2::CheckAndUpdtaeAbsoluteHeightToGroundHeight() {
  if (m_nHeightType != kHeightAbsolute) return;
  // A failed query gives the fallback 0.
  double ground = 0.0;
  if (!ViewServices().GetGroundHeightAtResolution(m_dX, m_dY, 1.0, &ground)) ground = 0.0;
  // Ground at 120 lifts an absolute height of 100 to 120, while a height of 150 stays.
  if (ground > GetHeight(kHeightOwn, 0)) m_dAbsHeight = ground;
}

int CMoveable2::PreCreateScreen2Terrain(int point) {
  // Going through int16_t keeps the sign of a point left of or above the window's origin: a low
  // word of 0xFFFB becomes -5, not 65531.
  const int x = static_cast<int16_t>(static_cast<uint32_t>(point) & 0xFFFFu);
  const int y = static_cast<int16_t>((static_cast<uint32_t>(point) >> 16) & 0xFFFFu);
  // The engine's order is x, height, y, so m_dY belongs to index 2.
  double world[3] = {m_dX, 0, m_dY};
  int type = 0;
  if (!ViewServices().Screen2World(x, y, world, &type, nullptr)) return 0;
  m_dX = world[0];
  m_dY = world[2];
  return 1;
}

// --- Drawing ---

int CMoveable2::Step() { return m_nCreationState == kCreationNormal ? Move() : 1; }

// Switching the flag on draws at once, which passes on the state that Draw skipped while it was
// off.
int CMoveable2::SetRedraw(int on) {
  m_bRedraw = on;
  return on ? Draw() : 1;
}

int CMoveable2::Draw() {
  if (!m_bRedraw) return 1;
  // The result is ignored on purpose of flow: without an instance this answers 0 and Show still
  // runs.
  SetLomixObjectParams(kParamStreamedLayer, IsChildOfStreamingLayer());
  Show(m_bShown);
  return 1;
}

// The current word is read first so that the other bits survive: 5 with bit 256 set becomes 261,
// and clearing it gives 5 again. The engine answers 0 for success, this method 1.
int CMoveable2::SetLomixObjectParams(unsigned long bits, int on) {
  void* instance = GetLomixInstance();
  if (!instance) return 0;
  unsigned long params = 0;
  if (Lx().D3DGetObjectParams(instance, &params) != 0) return 0;
  params = on ? (params | bits) : (params & ~bits);
  return Lx().D3DSetObjectParams(instance, params) == 0 ? 1 : 0;
}

// --- Commands and menus ---

void CMoveable2::OnCommand(unsigned) {}

namespace {

// The same identifiers serve the binding, the query and the update below, so a new field needs an
// entry in all three.
constexpr unsigned kFieldHeightType = 0x20000;
constexpr unsigned kFieldHeight = 0x20001;
constexpr unsigned kFieldYaw = 0x20004;
constexpr unsigned kFieldPitch = 0x20005;
constexpr unsigned kFieldRoll = 0x20006;
constexpr unsigned kFieldGroundObject = 0x20007;
constexpr unsigned kFieldMaxVisibility = 0x2000A;
constexpr unsigned kFieldMinVisibility = 0x20065;
constexpr unsigned kFieldToolTip = 0x20058;
constexpr unsigned kFieldMessage = 0x2005A;

void BindMoveableFields(CMapField& r) {
  r.Bind<CTollTipData>(kFieldToolTip, &CTollTipData::SetTollTip);
  r.Bind<CHotLinkData>(kFieldMessage, &CHotLinkData::SetMessage);
  r.Bind<CMoveable2>(kFieldHeightType, &CMoveable2::SetHeightType);
  r.Bind<CMoveable2>(kFieldHeight, &CMoveable2::SetHeight);
  r.Bind<CMoveable2>(kFieldYaw, &CMoveable2::SetYaw);
  r.Bind<CMoveable2>(kFieldPitch, &CMoveable2::SetPitch);
  r.Bind<CMoveable2>(kFieldRoll, &CMoveable2::SetRoll);
  r.Bind<CMoveable2>(kFieldMaxVisibility, &CMoveable2::SetMaxVisibilityRadius);
  r.Bind<CMoveable2>(kFieldMinVisibility, &CMoveable2::SetMinVisibilityRadius);
  r.Bind<CMoveable2>(kFieldGroundObject, &CMoveable2::SetGroundObject);
}

// The value itself has no use; its initializer performs the registration during static
// initialization.
const int kMoveableFieldsRegistered = CMapField::AddRegistrar(&BindMoveableFields);

}  // namespace

// The three angle setters pass the object's own height straight to SetPosition. Going through
// SetHeight would add the original height again with each change of angle.
void CMoveable2::SetYaw(double yaw) {
  SetPosition(m_dX, m_dY, GetHeight(kHeightOwn, 0), yaw, m_dPitch, m_dRoll);
}

void CMoveable2::SetPitch(double pitch) {
  SetPosition(m_dX, m_dY, GetHeight(kHeightOwn, 0), m_dYaw, pitch, m_dRoll);
}

void CMoveable2::SetRoll(double roll) {
  SetPosition(m_dX, m_dY, GetHeight(kHeightOwn, 0), m_dYaw, m_dPitch, roll);
}

void CMoveable2::SetMaxVisibilityRadius(double distance, int redraw) {
  m_dMaxVisDist = distance;
  PassVisibilityDistances(redraw);
}

void CMoveable2::SetMinVisibilityRadius(double distance, int redraw) {
  m_dMinVisDist = distance;
  PassVisibilityDistances(redraw);
}

// The engine takes both distances in one call, so a change of either sends the pair, minimum
// first. Without an instance the values just stay in the members.
void CMoveable2::PassVisibilityDistances(int redraw) {
  if (redraw) {
    Draw();
    return;
  }
  if (void* instance = GetLomixInstance())
    Lx().PrimitiveSetMinMaxVisibilityDistance(instance, m_dMinVisDist, m_dMaxVisDist);
}

void CMoveable2::PropFieldUpdateData(CFieldValueMap* map) {
  (void)kMoveableFieldsRegistered;
  CTreeData::PropFieldUpdateData(map);
  // A query fills the map from the object and ends here; otherwise the map's values are applied to
  // the object.
  if (map->IsQuery()) {
    map->SetAt(kFieldHeightType, CFieldVariant::Int(m_nHeightType));
    map->SetAt(kFieldHeight, CFieldVariant::Double(GetHeight(kHeightOwn, 0)));
    map->SetAt(kFieldYaw, CFieldVariant::Double(m_dYaw));
    map->SetAt(kFieldPitch, CFieldVariant::Double(m_dPitch));
    map->SetAt(kFieldRoll, CFieldVariant::Double(m_dRoll));
    map->SetAt(kFieldGroundObject, CFieldVariant::Int(m_bGroundObject));
    map->SetAt(kFieldMaxVisibility, CFieldVariant::Double(m_dMaxVisDist), CFieldVariant::Int(0),
               CFieldVariant());
    map->SetAt(kFieldMinVisibility, CFieldVariant::Double(m_dMinVisDist), CFieldVariant::Int(0),
               CFieldVariant());
    map->SetAt(kFieldToolTip, CFieldVariant::Text(m_strTollTip));
    map->SetAt(kFieldMessage, CFieldVariant::Int(m_nMessageId));
    return;
  }
  // The order counts: the height type is applied before the height, so the new height is stored in
  // the member that the new type uses.
  for (unsigned id : {kFieldHeightType, kFieldHeight, kFieldYaw, kFieldPitch, kFieldRoll,
                      kFieldGroundObject, kFieldMaxVisibility, kFieldMinVisibility})
    CMapField::Apply<CMoveable2>(this, *map, id);
  // The tooltip and message fields were bound to their own part classes, so they are applied
  // through those types.
  CMapField::Apply<CTollTipData>(this, *map, kFieldToolTip);
  CMapField::Apply<CHotLinkData>(this, *map, kFieldMessage);
}

int CMoveable2::LoadMenu(CMenu* menu) {
  // The object menu's resource; the platform's menus load nothing.
  constexpr UINT kObjectMenu = 0;
  // A null menu or one that loads nothing answers 0 before any item is touched.
  if (!menu || !menu->LoadMenu(kObjectMenu)) return 0;
  DisableMenuItems(menu);
  return 1;
}

// The qualified names run each part's own version; an unqualified call would enter this override
// again.
void CMoveable2::DisableMenuItems(CMenu* menu) {
  CHotLinkData::DisableMenuItems(menu);
  CTreeData::DisableMenuItems(menu);
  CSerialNum::DisableMenuItems(menu);
}
