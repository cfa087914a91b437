// The project file's object sections, read into the object store: the
// resource sections first (MODELS, BITMAPS, TEXT, ANIMS, FILE_COM_NAMES),
// then the object sections in their fixed order, then the re-attach pass
// and the saved visibility. The writers are in ObjectSectionWriters.cpp.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/base/bridge/LomixModel.h"
#include "app/base/project/OVProfile.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/EmptyEntries.h"
#include "app/base/shared/Messages.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "app/objects/util/MediaAddress.h"

namespace {

// The answers of CheckFile.
constexpr int kFileFound = 2;
constexpr int kFileGiveUp = 3;
constexpr int kFileMissing = 4;
constexpr int kFileFoundBeside = 5;
constexpr UINT kWarningStyle = 32;

struct tNumberKey {
  char text[16];
  explicit tNumberKey(int n) { std::snprintf(text, sizeof text, "%d", n); }
};

// Calls line(n, value) for the numbered lines 0, 1, ... of section, read
// forward as whole values, until a number is missing or line answers false.
template <class F>
void ForEachNumberedValue(COVProfile& profile, const char* section, F&& line) {
  if (!profile.SetSection(section)) return;
  for (int n = 0;; ++n) {
    OvEnableUserInterrupt();
    CString value;
    if (!profile.GetNextString(tNumberKey(n).text, value)) return;
    if (!line(n, value)) return;
  }
}

// The same with each line's value as the profile's current record.
template <class F>
void ForEachNumberedRecord(COVProfile& profile, const char* section, F&& line) {
  if (!profile.SetSection(section)) return;
  for (int n = 0;; ++n) {
    OvEnableUserInterrupt();
    if (!profile.GetNextStringToBuffer(tNumberKey(n).text)) return;
    if (!line(n)) return;
  }
}

// Every line of section with key, read forward as whole values.
template <class F>
void ForEachKeyedValue(COVProfile& profile, const char* section, const char* key, F&& line) {
  if (!profile.SetSection(section)) return;
  for (;;) {
    OvEnableUserInterrupt();
    CString value;
    if (!profile.GetNextString(key, value)) return;
    line(value);
  }
}

// Locates a resource file that the project names. The located name passed in
// is the name itself, so that the locator reports a missing file as missing
// instead of asking to give the load up; a missing file gets one warning
// naming it (once per name and section) and an empty name, so that the
// objects using it load without it and every other object loads.
// Answers the located name, empty when missing; false for an answer of the
// locator that ends the load.
bool LocateResource(const CString& name, const char* section, std::set<std::string>& warned, CString& located) {
  located = name;
  switch (AppServices().CheckFile(name, located, 0)) {
    case kFileFound:
    case kFileFoundBeside: return true;
    case kFileGiveUp:
    case kFileMissing: {
      located.Empty();
      CString lower = name;
      lower.MakeLower();
      if (!warned.insert(static_cast<const char*>(lower)).second) return true;
      CString text;
      text.Format("The file \"%s\" of the project's %s section was not found; the objects that use it are "
                  "loaded without it.",
                  static_cast<const char*>(name), section);
      OvWarningMessage(text, kWarningStyle);
      return true;
    }
    default: return false;
  }
}

bool HasWebAddress(const CString& lower) { return lower.Find("http://") >= 0 || lower.Find("https://") >= 0; }

// The record's first integer; false when none stands there.
bool FirstInteger(const CString& record, int& value) {
  try {
    CProfile reader;
    reader.SetBuffer(record);
    reader.GetIntegerFromBuffer(&value);
    return true;
  } catch (const CProfileError&) {
    return false;
  }
}

bool IsPointCloudModel(const CString& model) {
  CString file = model;
  const int at = file.Find('@');
  if (at >= 0) file = file.Left(static_cast<unsigned long>(at));
  file.MakeLower();
  return file.GetLength() >= 4 && file.Right(4) == ".cpt";
}

}  // namespace

int CArmy2::Load(COVProfile& profile, int) {
  CLomix3D::m_BadXFiles.RemoveAll();
  m_nProgress = 0;
  m_strProgressPrefix = "Buffering (Objects Resources - ";
  if (!LoadModelSection(profile) || !LoadBitmapSection(profile) || !LoadTextSection(profile) ||
      !LoadAnimationSection(profile) || !LoadFileObjectSection(profile))
    return 0;

  m_nProgress = 0;
  m_strProgressPrefix = "Buffering (Objects - ";
  if (!Load3DStaticObjects(profile) || !LoadPrimitiveObjects(profile) || !LoadLabels(profile) ||
      !LoadDynamicObjects(profile) || !LoadCommObjects(profile) || !LoadThreatDomes(profile) ||
      !LoadLineOfSights(profile) || !LoadVideoOnTerrain(profile) || !LoadIndepenndentObjects(profile))
    return 0;

  UpdateLoadSaveMessage(1);
  ClearResources();
  CLomix3D::m_BadXFiles.RemoveAll();
  ReattachLoaded();
  LoadVisibleStatus();
  return 1;
}

void CArmy2::ReattachLoaded() {
  std::vector<std::pair<unsigned, unsigned>> links;
  for (POSITION at = m_Map.GetStartPosition(); at;) {
    DWORD key = 0;
    IArmyMan* entry = nullptr;
    m_Map.GetNextAssoc(at, key, entry);
    auto* object = dynamic_cast<CAttachmentMoveable*>(entry->GetMoveable());
    if (!object || !object->m_bAttached || object->m_nAttachedSerial == -1) continue;
    const auto serial = static_cast<unsigned long>(static_cast<unsigned>(object->m_nAttachedSerial));
    links.emplace_back(key, FindObject(serial, object->m_nInstance));
  }
  for (const auto& [id, target] : links) AttachIdToId(id, target, 1, 1);
}

// --- Resource sections ---

int CArmy2::LoadModelSection(COVProfile& profile) {
  m_Models.RemoveAll();
  int result = 1;
  std::set<std::string> warned;
  ForEachNumberedRecord(profile, "MODELS", [&](int) {
    CString name;
    try {
      profile.GetStringFromBuffer(name);
    } catch (const CProfileError&) {
      OvWarningMessage(kMsgBadModel);
      name.Empty();
    }
    CString lower = name;
    lower.MakeLower();
    // An unreadable name stays an empty entry without asking the locator,
    // which would give the whole load up for it and lose every object.
    if (name.IsEmpty() || HasWebAddress(lower) || IsMMS(lower) || lower.Find(".cpt@") >= 0) {
      AddModel(name, 0);
    } else {
      CString located;
      if (!LocateResource(name, "MODELS", warned, located)) {
        result = 0;
        return false;
      }
      AddModel(located, 0);
    }
    UpdateLoadSaveMessage(0);
    return true;
  });
  return result;
}

int CArmy2::LoadBitmapSection(COVProfile& profile) {
  m_Images.RemoveAll();
  int result = 1;
  std::set<std::string> warned;
  ForEachNumberedValue(profile, "BITMAPS", [&](int, const CString& value) {
    CString name;
    if (value == "<<Empty>>" || value.IsEmpty()) {
      name.Empty();
    } else if (HasWebAddress(value) || value.Find("&&") == 0 || value.Find('<') == 0) {
      name = value;
    } else {
      if (!LocateResource(value, "BITMAPS", warned, name)) {
        result = 0;
        return false;
      }
    }
    m_Images.Add(name);
    UpdateLoadSaveMessage(0);
    return true;
  });
  return result;
}

int CArmy2::LoadTextSection(COVProfile& profile) {
  m_Texts.RemoveAll();
  bool warned = false;
  ForEachNumberedRecord(profile, "TEXT", [&](int) {
    try {
      COrvandelLabel2 label;
      label.LoadFromBuffer(profile);
      m_Texts.Add(label);
    } catch (const CProfileError&) {
      if (!warned) OvWarningMessage(kMsgBadText);
      warned = true;
      // The record keeps its place (an empty text): labels name texts by
      // index, and every later text would move down one.
      m_Texts.Add(COrvandelLabel2());
      return true;
    }
    UpdateLoadSaveMessage(0);
    return true;
  });
  return 1;
}

int CArmy2::LoadAnimationSection(COVProfile&) { return 1; }

int CArmy2::LoadFileObjectSection(COVProfile& profile) {
  m_FileObjects.RemoveAll();
  if (!profile.SetSection("FILE_COM_NAMES")) return 1;
  for (int n = 0;; ++n) {
    OvEnableUserInterrupt();
    if (!profile.GetStringToBuffer(tNumberKey(n).text)) break;
    try {
      CString name;
      int unused = 0;
      profile.GetStringFromBuffer(name);
      profile.GetIntegerFromBuffer(&unused);
      if (AddFileObject(name) != n) {
        OvWarningMessage(kMsgBadFileObject);
        break;
      }
    } catch (const CProfileError&) {
      OvWarningMessage(kMsgBadFileObject);
    }
    UpdateLoadSaveMessage(0);
  }
  return 1;
}

// --- Object sections ---

bool CArmy2::PlacedOrWarned(const CMoveable2& object, const CString& record) {
  for (double v : {object.m_dX, object.m_dY, object.m_dHeight, object.m_dAbsHeight, object.m_dYaw, object.m_dPitch,
                   object.m_dRoll})
    if (!std::isfinite(v)) {
      CString text;
      text.Format("The object \"%s\" has a position or angle that is not a number and is skipped: %s",
                  static_cast<const char*>(object.m_strName), static_cast<const char*>(record));
      OvWarningMessage(text, kWarningStyle);
      return false;
    }
  return true;
}

int CArmy2::RegisterLoaded(CMoveable2* made, const CString& record) {
  std::unique_ptr<CMoveable2> object(made);
  if (!object) return 0;
  int loaded = 0;
  try {
    loaded = object->Load(record);
  } catch (...) {
    return 0;
  }
  // An object whose place or angles are no numbers would turn the view to
  // nowhere when flown to: it is skipped with a warning naming it. A record
  // may refuse such a place itself; the warning is given here, for every
  // kind of object alike. An object whose own reading throws is skipped too,
  // rather than end the whole load.
  if (!PlacedOrWarned(*object, record)) return 0;
  if (!loaded || AddToArmy(object.get(), nullptr) == kNoObject) return 0;
  object.release()->Draw();
  return 1;
}

int CArmy2::Load3DStaticObjects(COVProfile& profile) {
  ForEachNumberedValue(profile, "STATIC_3D_OBJECTS", [&](int, const CString& record) {
    tObjectFamily family = kFamilyStaticModel;
    if (g_bCPT) {
      CProfile reader;
      reader.SetBuffer(record);
      int model = -1;
      reader.GetIntegerFromBuffer(&model);  // a malformed index leaves Load
      if (model >= 0 && IsPointCloudModel(GetModel(model).m_strName)) family = kFamilyPointCloud;
    }
    RegisterLoaded(CreateFamilyObject(family, 0, 1), record);
    UpdateLoadSaveMessage(0);
    return true;
  });
  return 1;
}

int CArmy2::LoadShapeSection(COVProfile& profile, const char* section, int code) {
  ForEachNumberedValue(profile, section, [&](int n, const CString& record) {
    int kind = 0;
    if (!FirstInteger(record, kind)) return false;
    CMoveable2* shape = CreatePrimitive(code, kind);
    if (!shape) return false;
    SetLoadingRecord(section, n);
    RegisterLoaded(shape, record);
    SetLoadingRecord(nullptr, -1);
    UpdateLoadSaveMessage(0);
    return true;
  });
  return 1;
}

int CArmy2::LoadPrimitiveObjects(COVProfile& profile) {
  LoadShapeSection(profile, "2D_PRIMITIVES", kStreamFlatShape);
  LoadShapeSection(profile, "3D_PRIMITIVES", kStreamSolidShape);
  return 1;
}

int CArmy2::LoadLabels(COVProfile& profile) {
  int kind = 0, textIndex = 0;  // a record without integers keeps the last ones
  ForEachNumberedValue(profile, "LABELS", [&](int, const CString& record) {
    CProfile reader;
    reader.SetBuffer(record);
    int newKind = kind, newIndex = textIndex;
    try {
      if (!reader.GetIntegerFromBuffer(&newKind)) return false;  // ends before the text index
      reader.GetIntegerFromBuffer(&newIndex);
      kind = newKind;
      textIndex = newIndex;
    } catch (const CProfileError&) {
      if (reader.GetBuffer().IsEmpty()) return false;
    }
    CMoveable2* label = nullptr;
    if (kind == 0) {
      if (textIndex >= 0 && textIndex < m_Texts.GetSize()) label = CreateLabel(0);
    } else if (kind == 1 || kind == 2) {
      label = CreateLabel(kind);
    }
    if (label) RegisterLoaded(label, record);
    UpdateLoadSaveMessage(0);
    return true;
  });
  return 1;
}

int CArmy2::LoadObjectSection(COVProfile& profile, const char* section, int family, bool stopOnFailure,
                              bool progress, const char* key) {
  auto readOne = [&](const CString& record) {
    const int loaded = RegisterLoaded(CreateFamilyObject(static_cast<tObjectFamily>(family), 0, 1), record);
    if (progress) UpdateLoadSaveMessage(0);
    return loaded || !stopOnFailure;
  };
  if (key)
    ForEachKeyedValue(profile, section, key, [&](const CString& record) { readOne(record); });
  else
    ForEachNumberedValue(profile, section, [&](int, const CString& record) { return readOne(record); });
  return 1;
}

int CArmy2::LoadDynamicObjects(COVProfile& profile) {
  return LoadObjectSection(profile, "DYNAMIC_OBJECTS", kFamilyDynamic, true, true, nullptr);
}

int CArmy2::LoadCommObjects(COVProfile& profile) {
  return LoadObjectSection(profile, "COMM_OBJECTS", kFamilyComm, true, true, nullptr);
}

int CArmy2::LoadThreatDomes(COVProfile& profile) {
  return LoadObjectSection(profile, "THREAT_DOMES", kFamilyThreatDome, false, false, "ThreatDome");
}

int CArmy2::LoadLineOfSights(COVProfile& profile) {
  return LoadObjectSection(profile, "LINE_OF_SIGHT", kFamilyLineOfSight, false, false, "LineOfSight");
}

int CArmy2::LoadVideoOnTerrain(COVProfile& profile) {
  return LoadObjectSection(profile, "VIDEO_ON_TERRAIN", kFamilyVideo, false, false, "VideoOnTerrain");
}

int CArmy2::LoadIndepenndentObjects(COVProfile& profile) {
  ForEachNumberedValue(profile, "INDEPENDENT_OBJECTS", [&](int, const CString& value) {
    CString stream = value;
    LoadObjectFromStream(stream);
    UpdateLoadSaveMessage(0);
    return true;
  });
  return 1;
}

void CArmy2::UpdateLoadSaveMessage(int force) {
  ++m_nProgress;
  if (m_nProgress == 1 || (!force && m_nProgress % 10 != 0)) return;
  CString suffix;
  if (AppServices().IsLoading()) suffix.Format("%c%cPress ESC to abort the loading process", 13, 10);
  CString text;
  text.Format("%c%c%s%d)%s", 13, 10, static_cast<const char*>(m_strProgressPrefix), m_nProgress,
              static_cast<const char*>(suffix));
  AppServices().SetMessageText(text, 0, 0);
}
