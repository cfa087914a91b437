// CAttachmentMoveable: attachment, radius and record here; the commands in
// AttachmentCommands.cpp.
#include "app/objects/moveable/AttachmentMoveable.h"

#include <cmath>
#include <set>

#include "app/base/geometry/Geometry.h"
#include "app/base/project/Profile.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/objects/fields/FieldRegistry.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/moveable/BaseRecordReader.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "engine/api/geo/LomixGeo.h"

unsigned CAttachmentMoveable::MsgID = 0;

namespace {

constexpr const char* kTagRadius = "Rds";
constexpr const char* kTagAttached = "AO";
constexpr const char* kTagAction = "ACTION";
constexpr double kSmallestDiagonal = 0.01;
constexpr double kSmallestRadius = 0.02;
constexpr UINT kWarningStyle = 32;

// Gives null for a missing store, a missing entry or an entry that is not placeable. Targets are
// looked up by identifier at each use instead of being kept as pointers, so a target removed from
// the store is noticed, not touched.
CMoveable2* StoreObject(unsigned long id) {
  IObjectStore* store = ObjectStore();
  IArmyMan* entry = store ? store->GetArmyMan(id) : nullptr;
  return entry ? entry->GetMoveable() : nullptr;
}

}  // namespace

CAttachmentMoveable::CAttachmentMoveable(int kind) : CMoveable2(kind) {}

int CAttachmentMoveable::Init(const CString& name, unsigned long parentGroup, const CString& tooltip, double radius,
                              int hotLinkInit) {
  // A radius of 0 means not yet measured: Draw then works one out from the model's box.
  m_dRadius = radius;
  return CMoveable2::Init(name, parentGroup, tooltip, hotLinkInit);
}

int CAttachmentMoveable::InitAttach(unsigned targetId, int keepOffsets, int jumpCamera) {
  // A fresh attachment sits straight above the target by half the radius, so radius 40 gives
  // offsets 0, 0 and 20. With keepOffsets the flag and offsets are taken as they stand, for
  // instance as Load read them.
  if (!keepOffsets) {
    m_bAttached = 1;
    m_dAttachDeltaX = m_dAttachDeltaZ = 0;
    m_dAttachDeltaHeight = m_dRadius / 2;
  }
  SetGroundObject(0);
  m_nAttachedObjectID = targetId;
  CMoveable2* target = StoreObject(targetId);
  if (!target) {
    m_bAttached = 0;
    return 0;
  }
  // The serial is kept beside the identifier because the record stores the serial, and Step
  // refuses to follow without one.
  m_nAttachedSerial = static_cast<int>(target->m_nSerialNumber);
  RecalculateAttachPosition(target);
  // Only a fresh attachment moves the camera; with kept offsets the result merely echoes
  // jumpCamera as 1 or 0.
  if (!keepOffsets && jumpCamera) return ViewServices().JumpToID(GetObjectID());
  return jumpCamera ? 1 : 0;
}

// --- Following ---

int CAttachmentMoveable::Step() {
  // An object in the created state, a detached one or one without a target serial takes the
  // ordinary step. So does one whose target is gone, though its link is kept.
  if (m_nCreationState == kCreationCreated || !m_bAttached || m_nAttachedSerial == -1) return CMoveable2::Step();
  CMoveable2* target = StoreObject(m_nAttachedObjectID);
  if (!target) return CMoveable2::Step();
  RecalculateAttachPosition(target);
  return 1;
}

void CAttachmentMoveable::RecalculateAttachPosition(CMoveable2* target) {
  if (!target) return;
  double x = target->m_dX;
  double y = target->m_dY;
  // Read as an absolute height because the two objects may use different height types; for a type
  // other than absolute it is then converted in place.
  const double targetHeight = target->GetHeight(kHeightAbsolute);
  if (m_nHeightType == kHeightAbsolute) {
    m_dAbsHeight = targetHeight;
  } else {
    m_dHeight = targetHeight;
    OvConvertHeight(0, m_dX, m_dY, &m_dHeight, 0);
  }
  double yaw = target->m_dYaw;
  const double pitch = AttachedPitch(*target);
  const double roll = target->m_dRoll;
  m_dYaw = yaw;
  m_dPitch = pitch;
  m_dRoll = roll;
  double h = GetHeight(kHeightOwn);
  // Starts at the target's point and moves by the offsets in the target's turned frame. x, h, y
  // and yaw are passed by address, so SetPosition must use them after this call.
  LomixGeoMove(&x, &h, &y, pitch, &yaw, roll, -m_dAttachDeltaX, m_dAttachDeltaHeight, -m_dAttachDeltaZ, nullptr);
  SetPosition(x, y, h, yaw, pitch, roll);
}

unsigned CAttachmentMoveable::GetAttachedRootObjectID() const {
  // A broken link (a target missing from the store, or not attachable)
  // ends the chain at the last object reached; a chain that comes back on
  // itself ends where it would repeat, instead of walking for ever.
  const CAttachmentMoveable* current = this;
  // Holds each object already passed. If A hangs on B, B on C and C on B again, the walk stops at
  // C, whose identifier is returned.
  std::set<const CAttachmentMoveable*> reached{this};
  while (current->m_bAttached) {
    const auto* next = dynamic_cast<const CAttachmentMoveable*>(StoreObject(current->m_nAttachedObjectID));
    if (!next || !reached.insert(next).second) break;
    current = next;
  }
  return const_cast<CAttachmentMoveable*>(current)->GetObjectID();
}

void CAttachmentMoveable::GetAttachPoint(_MPTVIEWPOINT& out, int) {
  out.x = m_dX;
  out.height = GetHeight(kHeightAbsolute);
  out.y = m_dY;
  out.pitch = m_dPitch;
  out.yaw = m_dYaw;
  out.roll = m_dRoll;
}

// --- Radius and drawing ---

int CAttachmentMoveable::Draw() {
  if (!m_bRedraw) return 1;
  if (m_dRadius == 0) SetDefaultRadius();
  return CMoveable2::Draw();
}

CAttachmentMoveable* CAttachmentMoveable::SetRadius(double radius) {
  m_dRadius = radius;
  // A radius of 0 does not last through a redraw, since Draw replaces it with the measured
  // default.
  Draw();
  return this;
}

int CAttachmentMoveable::SetDefaultRadius() {
  _LomixVec lo{0, 0, 0}, hi{0, 0, 0};
  GetMinMaxBox(lo, hi);
  // A box of 3 by 4 by 0 has diagonal 5 and gives radius 10. A diagonal under 0.01 gives the floor
  // of 0.02, so the radius never becomes 0, which would mean unmeasured.
  const double d = std::sqrt((hi.x - lo.x) * (hi.x - lo.x) + (hi.y - lo.y) * (hi.y - lo.y) +
                             (hi.z - lo.z) * (hi.z - lo.z));
  // A box that is not finite has no size to go by either.
  m_dRadius = std::isfinite(d) && d > 0 && d >= kSmallestDiagonal ? 2 * d : kSmallestRadius;
  // A detached object gets half the radius as its default offsets, 5 in that example. An attached
  // one keeps its own, because they decide where it sits on its target.
  if (!m_bAttached) m_dAttachDeltaX = m_dAttachDeltaZ = m_dAttachDeltaHeight = m_dRadius / 2;
  return m_bAttached;
}

// --- The record ---

int CAttachmentMoveable::Load(const CString& record) {
  using baserecord::ReadDouble;
  using baserecord::ReadInt;
  CProfile profile;
  profile.SetBuffer(record);
  // Each tag is looked up separately, and a missing one leaves its fields as they were. The radius
  // comes first because a broken attachment below falls back to it.
  if (profile.SetLabelInBuffer(CString(kTagRadius))) {
    double radius = 0;
    if (ReadDouble(profile, radius)) m_dRadius = radius;
  }
  if (profile.SetLabelInBuffer(CString(kTagAttached))) {
    bool readable = ReadInt(profile, m_bAttached);
    // The items after the flag matter only when it is set. Their order, serial, x, z, height, must
    // match the one GetStringToSave writes.
    if (readable && m_bAttached) {
      int serial = 0;
      readable = ReadInt(profile, serial) && serial != -1;
      if (readable) {
        // Shifts the stored serial by the current adjustment, so 5 with an adjustment of 100
        // becomes 105; the unsigned sum wraps instead of overflowing. The target's identifier is
        // not set here but by InitAttach.
        m_nAttachedSerial = static_cast<int>(static_cast<unsigned>(serial) + CSerialNum::m_nSerialAdjust);
        readable = ReadDouble(profile, m_dAttachDeltaX) && ReadDouble(profile, m_dAttachDeltaZ) &&
                   ReadDouble(profile, m_dAttachDeltaHeight);
      }
    }
    // An unreadable item drops the link but does not fail the load: the object comes back
    // detached.
    if (!readable) {
      m_bAttached = 0;
      m_nAttachedSerial = -1;
      m_dAttachDeltaX = m_dAttachDeltaZ = m_dAttachDeltaHeight = m_dRadius;
    }
  }
  if (profile.SetLabelInBuffer(CString(kTagAction))) {
    int code = 0, param = 0;
    // Code and parameter are taken together or not at all, so a half-read pair cannot leave an
    // activation behind.
    if (ReadInt(profile, code) && ReadInt(profile, param)) {
      m_nActivationCode = code;
      m_nActivationParam = param;
    } else {
      m_nActivationCode = 0;
      m_nActivationParam = -1;
    }
  }
  return CMoveable2::Load(record);
}

CString CAttachmentMoveable::GetStringToSave() {
  // The user is only warned; the record is still written, with the serial as it stands.
  if (m_bAttached && (m_nAttachedSerial == -1 || m_nAttachedObjectID == kNoObject)) {
    CString text;
    text.Format(kMsgNoTarget, static_cast<const char*>(m_strDescription));
    OvWarningMessage(text, kWarningStyle);
  }
  CString attachment;
  // The leading space separates this part from the base record it is appended to. Radius 10 is
  // written as "(Rds) 10.000000", so digits past the sixth decimal are lost on saving.
  attachment.Format(" (%s) %lf (%s) %d %d %lf %lf %lf", kTagRadius, m_dRadius, kTagAttached, m_bAttached,
                    m_nAttachedSerial, m_dAttachDeltaX, m_dAttachDeltaZ, m_dAttachDeltaHeight);
  CString action;
  if (m_nActivationCode != 0) action.Format(" (%s) %d %d", kTagAction, m_nActivationCode, m_nActivationParam);
  return CMoveable2::GetStringToSave() + attachment + action;
}

namespace {

constexpr unsigned kFieldActivation = 0x20008;
constexpr unsigned kFieldRadius = 0x20009;
constexpr unsigned kFieldDeltaHeight = 0x2000B;
constexpr unsigned kFieldDeltaX = 0x2000C;
constexpr unsigned kFieldDeltaZ = 0x2000D;

void BindAttachmentFields(CMapField& r) {
  r.Bind<CAttachmentMoveable>(kFieldRadius, &CAttachmentMoveable::SetRadius);
  r.Bind<CAttachmentMoveable>(kFieldDeltaHeight, &CAttachmentMoveable::SetAttachDeltaHeight);
  r.Bind<CAttachmentMoveable>(kFieldDeltaX, &CAttachmentMoveable::SetAttachDeltaX);
  r.Bind<CAttachmentMoveable>(kFieldDeltaZ, &CAttachmentMoveable::SetAttachDeltaZ);
}

// Initialising this constant is what enrols the binder, before any object asks for its fields. The
// mention in PropFieldUpdateData keeps it in use.
const int kAttachmentFieldsRegistered = CMapField::AddRegistrar(&BindAttachmentFields);

}  // namespace

void CAttachmentMoveable::PropFieldUpdateData(CFieldValueMap* map) {
  (void)kAttachmentFieldsRegistered;
  CMoveable2::PropFieldUpdateData(map);
  // A query fills the map from the object and ends there; otherwise the map's values are written
  // back to the object.
  if (map->IsQuery()) {
    map->SetAt(kFieldActivation, CFieldVariant::Int(m_nActivationCode));
    map->SetAt(kFieldRadius, CFieldVariant::Double(m_dRadius));
    map->SetAt(kFieldDeltaHeight, CFieldVariant::Double(m_dAttachDeltaHeight));
    map->SetAt(kFieldDeltaX, CFieldVariant::Double(m_dAttachDeltaX));
    map->SetAt(kFieldDeltaZ, CFieldVariant::Double(m_dAttachDeltaZ));
    return;
  }
  // The activation code goes straight into its member, while the four fields below pass through
  // their bound setters, so that a new radius also redraws the object.
  map->UpdateValue(kFieldActivation, m_nActivationCode);
  for (unsigned id : {kFieldRadius, kFieldDeltaHeight, kFieldDeltaX, kFieldDeltaZ})
    CMapField::Apply<CAttachmentMoveable>(this, *map, id);
}
