/*
 * Drives one static 3D model: it keeps file name, scale, pose and model type as members, and
 * pushes them to the engine object m_Model. Most setters store a value and lead to Draw, which
 * rebuilds the engine model only when file, flip or type differ from what was last created, then
 * places it again. Load and GetStringToSave turn the same members from and to a text record, with
 * the object store translating between file names and model indexes. The model type has to be
 * settled before the engine model exists, because SetModelType refuses it afterwards.
 */
#include "app/objects/models/Static3D.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "app/base/geometry/Geometry.h"
#include "app/base/project/Profile.h"
#include "app/base/shared/Paths.h"
#include "app/base/units/Units.h"
#include "app/objects/fields/FieldRegistry.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/models/Mat1.h"
#include "app/objects/models/ModelEngine.h"
#include "app/objects/moveable/BaseRecordReader.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"

namespace {

constexpr const char* kTagModelType = "Xmt";
constexpr const char* kTagBestFit = "BF";
constexpr double kRadToDeg = 57.29578778556;
constexpr const char* kStandardExtensions[] = {".x", ".xpc", ".xpl", ".flt", ".fpc", ".cpt"};

// Only the text is lowered, so the ending passed in must already be lower case, as the entries of
// kStandardExtensions are.
bool EndsWithNoCase(const CString& text, const char* ending) {
  CString lower = text;
  lower.MakeLower();
  const int length = static_cast<int>(std::char_traits<char>::length(ending));
  return lower.GetLength() >= length && lower.Right(length) == ending;
}

// The engine's model kind of a model type.
int EngineKind(int modelType) {
  switch (modelType) {
    case 1: return 3;
    case 2: return 2;
    default: return 1;
  }
}

}  // namespace

C3DStatic2::C3DStatic2(int kind) : CAttachmentMoveable(kind), m_Model(GetLomixCallback()) {
  m_strName = OvMakeIndexedName("New 3D Model");
  m_strPropertyCaption = "Static 3D Model Properties";
  m_bGroundObject = 1;
  m_pRollConverter = &CUnits::CallbackConvertRoll;
}

C3DStatic2::~C3DStatic2() = default;

void C3DStatic2::Show(int show) {
  CAttachmentMoveable::Show(show);
  m_Model.Show(show);
}

// Answers the instance only when the cursor comes in as 1, and moves the cursor on by one at every
// call; any other cursor value gives null.
void* C3DStatic2::GetNextInstance(int& cursor) const { return cursor++ == 1 ? m_Model.GetInstance() : nullptr; }

void C3DStatic2::GetMinMaxBox(_LomixVec& min, _LomixVec& max) { m_Model.GetWorldBox(&min, &max); }

int C3DStatic2::GetExposureQuality(double* seconds) { return m_Model.GetExposureTime(seconds) ? 1 : 0; }

int C3DStatic2::ResetExposureQuality() { return m_Model.ResetExposureTime() ? 1 : 0; }

// The flag is stored even when there is no engine model yet and 0 is answered; PlaceModel hands it
// over once one has been made.
int C3DStatic2::SetGroundObject(int ground) {
  m_bGroundObject = ground;
  if (!m_Model.GetInstance()) return 0;
  return m_Model.SetObjectParam(kParamGround, ground) ? 1 : 0;
}

void C3DStatic2::SetScale(double scale) {
  m_dScale = scale;
  Draw();
}

void C3DStatic2::SetFlipTexture(int flip) {
  m_bFlipTexture = flip;
  Draw();
}

// An existing engine model was created with the kind of its type, so a new type is refused with 0
// from then on, as is one out of range.
int C3DStatic2::SetModelType(int type) {
  if (m_Model.GetInstance() || type < 0 || type >= kModelTypeCount) return 0;
  m_nModelType = type;
  return 1;
}

void C3DStatic2::SetModelBestFit(double size) {
  if (!EndsWithNoCase(m_strModelFile, ".xpl")) return;
  m_dBestFitSize = size;
  ModelEngine().SetBestFitSize(m_Model.GetInstance(), size);
}

CString C3DStatic2::GetFilter() {
  return CString(
      "3D Model files (*.x;*.xpc;*.xpl;*.flt;*.fpc)|*.x;*.xpc;*.xpl;*.flt;*.fpc|X Files "
      "(*.x;*.xpc;*.xpl)|*.x;*.xpc;*.xpl|FLT Files (*.flt;*.fpc)|*.flt;*.fpc||");
}

// Trims white space and draws at once. The answer is 1 whatever Draw returned, so a caller cannot
// tell a failed load from it.
int C3DStatic2::SetModelFileName(CString file) {
  file.TrimLeft("\t\n\r ");
  file.TrimRight("\t\n\r ");
  m_strModelFile = file;
  Draw();
  return 1;
}

// Stores the name without trimming or drawing; the model changes at the next Draw. An empty name
// is stored too, but answers 0.
int C3DStatic2::SetModelFileName2(CString file) {
  m_strModelFile = file;
  return file.IsEmpty() ? 0 : 1;
}

// The sense is inverted: 0 means the extension is a known one, 1 that it is not.
int C3DStatic2::IsNotStandardModel(const CString& file) {
  for (const char* extension : kStandardExtensions)
    if (EndsWithNoCase(file, extension)) return 0;
  return 1;
}

// --- Dimensions ---

void C3DStatic2::GetDimensions(double& a, double& b, double& c) {
  _LomixVec first{0, 0, 0}, second{0, 0, 0};
  GetMinMaxBox(first, second);
  CMat1 frame;
  frame.RotZYX(m_dPitch * kDegToRad, m_dYaw * kDegToRad, -m_dRoll * kDegToRad);
  const double lo[3] = {first.x, first.y, first.z};
  const double hi[3] = {second.x, second.y, second.z};
  double extent[3];
  for (int axis = 0; axis < 3; ++axis) {
    double moved[3] = {hi[0], hi[1], hi[2]};
    // The second point differs from the high corner on this axis alone, so the distance is the
    // length of one box edge. A distance has no sign, so reversed corners get it back below: lo 5
    // and hi 2 give -3.
    moved[axis] = lo[axis];
    extent[axis] = Distance3(hi[0], hi[1], hi[2], moved[0], moved[1], moved[2], 0);
    if (lo[axis] > hi[axis]) extent[axis] = -extent[axis];
  }
  double first2 = 0, second2 = 0, third2 = 0;
  frame.Vec2View(extent[0], extent[1], extent[2], first2, second2, third2);
  // The engine's second axis is height, so the last two results change places: a and b lie on the
  // ground and c is the height.
  a = first2;
  b = third2;
  c = second2;
}

// Scaling is uniform, so one factor has to serve all wishes. Flag 4 (height) wins over the others;
// flags of exactly 3 follow the larger wanted side. With a 5, b 4, wanted 10 and 4, the factor is
// 10 / 5 = 2. A measured size of zero keeps the factor at 1, which avoids a division by zero.
void C3DStatic2::SetDimensions(double wantA, double wantB, double wantC, unsigned long& flags) {
  double a = 0, b = 0, c = 0;
  GetDimensions(a, b, c);
  double factor = 1;
  if (flags & 4)
    factor = c == 0 ? 1 : wantC / c;
  else if (a == 0 || b == 0)
    factor = 1;
  else if (flags == 3)
    factor = wantA > wantB ? wantA / a : wantB / b;
  else if (flags & 1)
    factor = wantA / a;
  else if (flags & 2)
    factor = wantB / b;
  SetRedraw(0);
  // The factor is relative to the current size, so it multiplies the scale: factor 2 on scale 1.5
  // gives 3.
  m_dScale *= factor;
  Draw();
  SetRedraw(1);
}

// --- Placement ---

int C3DStatic2::SetPosition(double x, double y, double height, double yaw, double pitch, double roll) {
  // A height below minus the marker already carries the marker, which is taken off before storing:
  // with marker M, -M - 5 becomes -5.
  if (height < -kRelativeMarker) height += kRelativeMarker;
  StorePose(x, y, height, yaw, pitch, roll);
  // Absolute heights go to the engine as they are; the other height types go lowered by the
  // marker. The engine takes height as its second coordinate.
  const double engineHeight = m_nHeightType == kHeightAbsolute ? m_dAbsHeight : m_dHeight - kRelativeMarker;
  m_Model.SetPosition(x, engineHeight, y);
  m_Model.SetOrientation(yaw, pitch, roll);
  return 1;
}

// Models with a known extension take the target's pitch; others keep their own.
double C3DStatic2::AttachedPitch(const CMoveable2& target) {
  return IsNotStandardModel(m_strModelFile) == 0 ? target.m_dPitch : m_dPitch;
}

// Copies the engine's current video pose back into the members. Without an instance, or when the
// engine answers non-zero, the members stay as they were; the result is 1 in each case.
int C3DStatic2::Move() {
  void* instance = m_Model.GetInstance();
  if (!instance) return 1;
  double x = 0, height = 0, y = 0, yaw = 0, pitch = 0, roll = 0, fov = 0;
  if (ModelEngine().VideoGetCurrentPosition(instance, &x, &height, &y, &yaw, &pitch, &roll, &fov) != 0) return 1;
  m_dX = x;
  m_dY = y;
  if (m_nHeightType == kHeightAbsolute) {
    m_dAbsHeight = height;
  } else {
    m_dHeight = height;
    // The engine's height is converted for the ground position, so m_dX and m_dY must hold the new
    // place before this call.
    OvConvertHeight(0, m_dX, m_dY, &m_dHeight, 0);
  }
  // The engine gives radians while the members hold degrees; yaw also passes through the unit
  // converter, with 0 here where ComCreateModel passes 1.
  double degrees = yaw * kRadToDeg;
  CUnits::CallbackConvertYaw(&degrees, 0);
  m_dYaw = degrees;
  m_dPitch = pitch * kRadToDeg;
  m_dRoll = roll * kRadToDeg;
  return 1;
}

// --- Drawing ---

bool C3DStatic2::CreateModel(const CString& path, int kind) {
  // Scale 1 and a zero pose are enough here because PlaceModel sets the real ones. On failure both
  // names are emptied, so a later Draw does not try the same file again.
  if (!m_Model.Create(path, 1.0, 0, 0, 0, 0, 0, 0, m_bFlipTexture, kind)) {
    m_strModelFile.Empty();
    m_strCreatedFile.Empty();
    return false;
  }
  return true;
}

void C3DStatic2::PlaceModel() {
  m_Model.Scale(m_dScale);
  m_Model.SetObjectParam(kParamGround, m_bGroundObject);
  // This is a virtual call, so a derived class's SetPosition also sees each placement made by
  // Draw.
  SetPosition(m_dX, m_dY, OwnHeight(), m_dYaw, m_dPitch, m_dRoll);
  m_Model.SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
}

// Answers 1 also when there was nothing to do: redraw switched off, or an empty file name, which
// destroys the engine model. 0 means the minimum requirement was not met, the extension is
// unknown, or creation failed during loading.
int C3DStatic2::Draw() {
  if (!m_bRedraw) return 1;
  if (!m_Model.GetInstance() && !MinimumRequirement()) return 0;
  if (m_strModelFile != m_strCreatedFile || m_bFlipTexture != m_bCreatedFlipTexture ||
      m_nModelType != m_nCreatedModelType) {
    const CString path = OvConvertRelativeToAbsolutPath(m_strModelFile);
    if (m_strModelFile.IsEmpty()) {
      m_Model.Destroy();
      m_strModelFile.Empty();
      m_strCreatedFile.Empty();
      return 1;
    }
    // Leaves before anything is touched, so an engine model made earlier stays.
    if (IsNotStandardModel(path)) return 0;
    if (!CreateModel(path, EngineKind(m_nModelType))) return m_bLoading ? 0 : 1;
    // The created values are noted only after success; they are what the comparison above uses to
    // skip a rebuild when just scale or pose has changed.
    m_strCreatedFile = m_strModelFile;
    m_bCreatedFlipTexture = m_bFlipTexture;
    m_nCreatedModelType = m_nModelType;
  }
  PlaceModel();
  CAttachmentMoveable::Draw();
  void* instance = m_Model.GetInstance();
  // If the engine has an original video position for the model, the object becomes a moving one.
  // An object that cannot be transferred, for instance with no store, keeps the dynamic list as
  // its default instead.
  if (m_bFollowVideo && instance) {
    double x = 0, height = 0, y = 0, yaw = 0, pitch = 0, roll = 0, fov = 0;
    if (ModelEngine().VideoGetOriginalPosition(instance, &x, &height, &y, &yaw, &pitch, &roll, &fov) == 0) {
      m_bFollowVideo = 0;
      m_bStandsStill = 0;
      CArmy2* store = Store();
      if (!store || !store->TransferIDtoList(GetObjectID(), LIST_DYNAMIC)) m_nDefaultList = LIST_DYNAMIC;
    }
  }
  // Sent again at each Draw, since a rebuild gives a new engine model that has not been told the
  // size or the rate.
  if (m_dBestFitSize > 0) ModelEngine().SetBestFitSize(instance, m_dBestFitSize);
  if (m_nModelType == kModelTypeAnimated) ModelEngine().SetAnimationRate(instance, m_dAnimationRate);
  return 1;
}

// --- The record ---

C3DStatic2::tPositional C3DStatic2::ReadPositional(const CString& record) {
  // These values have no labels and are read purely by position, so the order must match the
  // format string in GetStringToSave.
  CProfile profile;
  profile.SetBuffer(record);
  tPositional items;
  profile.GetIntegerFromBuffer(&items.index);
  profile.GetDoubleFromBuffer(&items.scale);
  profile.GetIntegerFromBuffer(&items.heightType);
  profile.GetDoubleFromBuffer(&items.rate);
  profile.GetDoubleFromBuffer(&items.x);
  profile.GetDoubleFromBuffer(&items.y);
  profile.GetDoubleFromBuffer(&items.height);
  profile.GetDoubleFromBuffer(&items.yaw);
  profile.GetDoubleFromBuffer(&items.pitch);
  profile.GetDoubleFromBuffer(&items.roll);
  return items;
}

bool C3DStatic2::tPositional::Finite() const {
  for (double v : {scale, rate, x, y, height, yaw, pitch, roll})
    if (!std::isfinite(v)) return false;
  return true;
}

void C3DStatic2::ApplyPositional(const tPositional& items) {
  m_dScale = items.scale;
  // An unknown height type falls back to above terrain. The type must be settled first, as it
  // picks which member receives the height.
  m_nHeightType = IsValidHeightType(items.heightType) ? items.heightType : kHeightAboveTerrain;
  double x = items.x, y = items.y;
  CUnits::ConvertCoord(x, y, 1);
  m_dX = x;
  m_dY = y;
  (m_nHeightType == kHeightAbsolute ? m_dAbsHeight : m_dHeight) = items.height;
  m_dYaw = items.yaw;
  m_dPitch = items.pitch;
  m_dRoll = items.roll;
}

// Null when there is no store or it is of another class, so callers check the result.
CArmy2* C3DStatic2::Store() { return dynamic_cast<CArmy2*>(ObjectStore()); }

// A missing label means 1, because GetStringToSave writes the label only for 0. A label with an
// unreadable value gives 0.
void C3DStatic2::ReadFlipTexture(const CString& record) {
  CProfile profile;
  profile.SetBuffer(record);
  if (!profile.SetLabelInBuffer(CString(kTagFlip)))
    m_bFlipTexture = 1;
  else if (!baserecord::ReadInt(profile, m_bFlipTexture))
    m_bFlipTexture = 0;
}

// The result tells whether the label is present, and readable whether its text could be read.
// Without the label readable is not touched, so the caller must initialise it.
bool C3DStatic2::ReadModelSource(const CString& record, CString& file, bool& readable) {
  CProfile profile;
  profile.SetBuffer(record);
  if (!profile.SetLabelInBuffer(CString(kTagModelSource))) return false;
  readable = true;
  try {
    profile.GetStringFromBuffer(file);
  } catch (const CProfileError&) {
    readable = false;
  }
  return true;
}

int C3DStatic2::Load(const CString& record) {
  using baserecord::ReadDouble;
  using baserecord::ReadInt;
  CLoadingScope loading(this);
  const tPositional items = ReadPositional(record);
  ApplyPositional(items);
  m_dAnimationRate = items.rate;
  int index = items.index;
  // The pose has been applied by now, so a record refused here for a negative index or a NaN or
  // infinite value has still changed the members.
  if (index < 0 || !items.Finite()) return 0;
  CArmy2* store = Store();
  ReadFlipTexture(record);
  CString source;
  bool readable = false;
  // A readable source name in the record overrides the stored index: the store answers the index
  // for that name.
  if (ReadModelSource(record, source, readable) && readable && store) index = store->AddModel(source, m_nModelType);
  CProfile profile;
  profile.SetBuffer(record);
  // A missing or unreadable type becomes 0. It is set before Draw, which chooses the engine kind
  // from it.
  if (!profile.SetLabelInBuffer(CString(kTagModelType)) || !ReadInt(profile, m_nModelType)) m_nModelType = 0;
  if (profile.SetLabelInBuffer(CString(kTagBestFit)) && !ReadDouble(profile, m_dBestFitSize)) m_dBestFitSize = 0;
  m_strModelFile = store ? store->GetModel(index).m_strName : CString();
  if (m_strModelFile.IsEmpty() && !IsDummyObject()) return 0;
  // When the base part cannot be read, the load still answers 1 but ends without drawing.
  if (!CAttachmentMoveable::Load(record)) return 1;
  return Draw();
}

// An object with neither a file nor dummy status saves as an empty string. Without a store the
// index is written as -1, which Load refuses.
CString C3DStatic2::GetStringToSave() {
  if (m_strModelFile.IsEmpty() && !IsDummyObject()) return CString();
  CArmy2* store = Store();
  const int index = store ? store->AddModel(m_strModelFile, m_nModelType) : -1;
  CString flip, type, bestFit, own;
  if (!m_bFlipTexture) flip.Format(" (%s) %d", kTagFlip, 0);
  type.Format(" (%s) %d", kTagModelType, m_nModelType);
  bestFit.Format(" (%s) %lf", kTagBestFit, m_dBestFitSize);
  own.Format("%d %lf %d %lf  %lf %lf %lf  %lf %lf %lf%s%s%s", index, m_dScale, m_nHeightType, m_dAnimationRate,
             m_dX, m_dY, OwnHeight(), m_dYaw, m_dPitch, m_dRoll, static_cast<const char*>(flip),
             static_cast<const char*>(type), static_cast<const char*>(bestFit));
  // The model's own part comes first because ReadPositional starts at the beginning of the record;
  // the base items follow it.
  return own + CAttachmentMoveable::GetStringToSave();
}

namespace {

constexpr unsigned kFieldFlipTexture = 0x2005C;
constexpr unsigned kFieldModelType = 0x2005D;
constexpr unsigned kFieldAnimationRate = 0x2005E;
constexpr unsigned kFieldScale = 0x2005F;
constexpr unsigned kFieldBestLodSize = 0x20060;
constexpr unsigned kFieldSetBestLod = 0x20061;

// Both best-fit ids share one setter. The animation rate has no setter here, as
// PropFieldUpdateData writes that member directly.
void BindModelFields(CMapField& r) {
  r.Bind<C3DStatic2>(C3DStatic2::kFieldFileName, &C3DStatic2::SetModelFileName2);
  r.Bind<C3DStatic2>(kFieldFlipTexture, &C3DStatic2::SetFlipTexture);
  r.Bind<C3DStatic2>(kFieldModelType, &C3DStatic2::SetModelType);
  r.Bind<C3DStatic2>(kFieldScale, &C3DStatic2::SetScale);
  r.Bind<C3DStatic2>(kFieldBestLodSize, &C3DStatic2::SetModelBestFit);
  r.Bind<C3DStatic2>(kFieldSetBestLod, &C3DStatic2::SetModelBestFit);
}

// The initialiser does the registration during static initialisation; the value itself is only
// mentioned later so that it counts as used.
const int kModelFieldsRegistered = CMapField::AddRegistrar(&BindModelFields);

}  // namespace

void C3DStatic2::PropFieldUpdateData(CFieldValueMap* map) {
  (void)kModelFieldsRegistered;
  CAttachmentMoveable::PropFieldUpdateData(map);
  if (map->IsQuery()) {
    map->SetAt(kFieldFileName, CFieldVariant::Text(m_strModelFile));
    map->SetAt(kFieldFlipTexture, CFieldVariant::Int(m_bFlipTexture));
    map->SetAt(kFieldModelType, CFieldVariant::Int(m_nModelType));
    map->SetAt(kFieldAnimationRate, CFieldVariant::Double(m_dAnimationRate));
    map->SetAt(kFieldScale, CFieldVariant::Double(m_dScale));
    map->SetAt(kFieldBestLodSize, CFieldVariant::Double(m_dBestFitSize));
    map->SetAt(kFieldSetBestLod, CFieldVariant::Double(m_dBestFitSize));
    return;
  }
  // Stored ahead of the setters below, so a redraw they cause already uses the new rate.
  map->UpdateValue(kFieldAnimationRate, m_dAnimationRate);
  // The model type goes before the setters that redraw: once the engine
  // model exists its type is refused, and a set carrying both a type and a
  // redrawing field would lose the type.
  for (unsigned id : {static_cast<unsigned>(kFieldFileName), kFieldModelType, kFieldFlipTexture,
                      kFieldScale, kFieldBestLodSize, kFieldSetBestLod})
    CMapField::Apply<C3DStatic2>(this, *map, id);
}

CMoveable2* C3DStatic2::CreateCopy(int kind) { return CMoveable2::CreateCopy(new C3DStatic2(kind)); }

C3DStatic2* C3DStatic2::ComCreateModel(double x, double y, double height, double yaw, double pitch, double roll,
                                       double scale, CString file, int heightType, int modelType, long parentGroup,
                                       CString name) {
  // Owned here until release, so the early null return also frees the object.
  auto model = std::make_unique<C3DStatic2>(0);
  if (name.IsEmpty()) name = model->m_strName;
  // Yaw and roll are converted from the caller's units before anything is stored; pitch is taken
  // as given.
  model->m_pYawConverter(&yaw, 1);
  model->m_pRollConverter(&roll, 1);
  model->SetRedraw(0);
  model->SetModelType(modelType);
  model->Init(name, static_cast<unsigned long>(parentGroup), CString(), kDefaultRadius, -1);
  // The height type precedes the position, because SetPosition uses it to work out the engine
  // height.
  model->SetHeightType(heightType, 0, 2);
  model->SetPosition(x, y, height, yaw, pitch, roll);
  if (!model->SetModelFileName(file)) return nullptr;
  model->m_dScale = scale;
  model->Draw();
  if (CArmy2* store = Store()) store->AddToArmy(model.get(), nullptr);
  model->SetRedraw(1);
  // Ownership leaves this function here; the store, if there is one, was given the same pointer.
  return model.release();
}

// A qsort-style comparison: each argument points to an array element that is itself an IArmyMan
// pointer. A pair in which either side has no moveable counts as equal.
int TreeCompare(const void* a, const void* b) {
  IArmyMan* first = *static_cast<IArmyMan* const*>(a);
  IArmyMan* second = *static_cast<IArmyMan* const*>(b);
  CMoveable2* one = first ? first->GetMoveable() : nullptr;
  CMoveable2* two = second ? second->GetMoveable() : nullptr;
  if (!one || !two) return 0;
  // Compared as unsigned, so a negative order sorts after all the others: -1 becomes the largest
  // value and comes after 5.
  const unsigned keyA = static_cast<unsigned>(one->m_nTreeOrder);
  const unsigned keyB = static_cast<unsigned>(two->m_nTreeOrder);
  return keyA > keyB ? 1 : (keyA < keyB ? -1 : 0);
}
