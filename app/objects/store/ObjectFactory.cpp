// The factory of the object store: shapes and labels by number, objects from
// object streams, and the tables the families register in.
#include "app/objects/store/ObjectFactory.h"

#include <memory>

#include "app/base/project/OVProfile.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/seams/MessageServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"

// Makes objects from numbers through a table of function pointers indexed by family, and turns an
// object stream into a live member of the store. The table starts with null pointers, so creation
// gives null until a family registers its row. The stream path reads the code, blanks it out,
// reads a kind where one is needed, then creates, loads, checks, adds and draws the object. A
// failed step or an exception ends that path with null.
int g_bGeoTexture = 1;

namespace {
tLoadingRecord s_LoadingRecord;
}  // namespace

const tLoadingRecord& LoadingRecord() { return s_LoadingRecord; }

void SetLoadingRecord(const char* section, int number) {
  s_LoadingRecord.section = CString(section ? section : "");
  s_LoadingRecord.number = section ? number : -1;
}
int g_bCPT = 0;

namespace {

constexpr int kGeoTextureKind = 11;

tFamilyRow s_Families[kFamilyCount];

bool ValidFamily(tObjectFamily family) { return family >= 0 && family < kFamilyCount; }

// The family that a stream code makes directly (not shapes, labels or
// messages).
bool StreamFamily(int code, tObjectFamily& family) {
  // No code leads to kFamilyComm, so streams cannot make that family here. On false, family keeps
  // the caller's value.
  switch (code) {
    case kStreamStaticModel: family = kFamilyStaticModel; return true;
    case kStreamDynamicObject: family = kFamilyDynamic; return true;
    case kStreamThreatDome: family = kFamilyThreatDome; return true;
    case kStreamLineOfSight: family = kFamilyLineOfSight; return true;
    case kStreamVideo: family = kFamilyVideo; return true;
    case kStreamPointCloud: family = kFamilyPointCloud; return true;
    default: return false;
  }
}

// The first integer of text (leading blanks skipped); throws the text
// layer's error when none stands there.
int FirstInteger(const CString& text) {
  CProfile reader;
  reader.SetBuffer(text);
  int value = 0;
  reader.GetIntegerFromBuffer(&value);
  return value;
}

}  // namespace

void RegisterObjectFamily(tObjectFamily family, const tFamilyRow& row) {
  // The row is copied, so a later registration replaces the earlier one whole; a number out of
  // range is ignored.
  if (ValidFamily(family)) s_Families[family] = row;
}

const tFamilyRow& ObjectFamily(tObjectFamily family) {
  static const tFamilyRow kNone;
  return ValidFamily(family) ? s_Families[family] : kNone;
}

CMoveable2* CreateFamilyObject(tObjectFamily family, int kind, int treeKind) {
  const tFamilyRow& row = ObjectFamily(family);
  return row.create ? row.create(kind, treeKind) : nullptr;
}

tObjectFamily FamilyOf(CMoveable2* object) {
  // The lowest family number wins: an object that both the kFamilyDynamic and kFamilyComm rows
  // accept is reported as kFamilyDynamic.
  for (int family = 0; family < kFamilyCount; ++family)
    if (s_Families[family].is && s_Families[family].is(object)) return static_cast<tObjectFamily>(family);
  return kFamilyCount;
}

void ResetObjectFactory() {
  g_bGeoTexture = 1;
  g_bCPT = 0;
  for (tFamilyRow& row : s_Families) row = tFamilyRow{};
}

CMoveable2* CArmy2::CreatePrimitive(int code, int kind) {
  if (code == kStreamFlatShape && kind == kGeoTextureKind && !g_bGeoTexture) return nullptr;
  return CreateShape(code, kind, 1);
}

CMoveable2* CArmy2::CreateLabel(int kind) {
  switch (kind) {
    case 0: return CreateFamilyObject(kFamilyTextLabel, kind, 1);
    case 1:
    case 2: return CreateFamilyObject(kFamilyPictureLabel, kind, 1);
    default: return nullptr;
  }
}

void* CArmy2::LoadObjectFromStream(CString& text) {
  try {
    const int code = FirstInteger(text);
    // The code is overwritten with spaces so that the next FirstInteger finds the number after it:
    // "3000 1 ..." then yields 1. Five places are needed for 10000, four for the other codes. This
    // counts from the first character, so the code must stand there.
    const int blanks = code > 9999 ? 5 : 4;
    for (int i = 0; i < blanks && i < text.GetLength(); ++i) text.SetAt(i, ' ');

    // A message is not a CMoveable2, which is why the result is a void pointer; the caller must
    // know from the code which type it holds.
    if (code == kStreamMessage) {
      COVProfile record;
      record.SetBuffer(text);
      void* message = nullptr;
      return MessageServices().LoadSingleMessage(record, 0, &message) ? message : nullptr;
    }

    std::unique_ptr<CMoveable2> object;
    tObjectFamily family = kFamilyCount;
    if (code == kStreamFlatShape || code == kStreamSolidShape)
      object.reset(CreatePrimitive(code, FirstInteger(text)));
    else if (code == kStreamLabel)
      object.reset(CreateLabel(FirstInteger(text)));
    else if (StreamFamily(code, family))
      object.reset(CreateFamilyObject(family, 0, 1));
    if (!object) return nullptr;
    const int loaded = object->Load(text);
    // The placement check runs before the load result is looked at, so a bad position is warned
    // about even when Load refused the record.
    if (!PlacedOrWarned(*object, text) || !loaded) return nullptr;
    if (AddToArmy(object.get(), nullptr) == kNoObject) return nullptr;
    // Ownership is given up only after the store has accepted the object; on each earlier return
    // the unique_ptr destroys it.
    CMoveable2* made = object.release();
    made->Draw();
    return made;
  } catch (...) {
    return nullptr;
  }
}
