// The writers of the project file's object sections: the other side of
// ObjectSections.cpp. Only objects whose tree data carries the
// save-in-project bit are written; writing the records fills the resource
// lists, which are written after the object sections and emptied.
#include <initializer_list>
#include <string>

#include "app/base/project/Profile.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Paths.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "engine/api/graphics/LomixStreams.h"
#include "wximpl/base/Assert.h"
#include "wximpl/file/File.h"
#include "wximpl/file/FileStatus.h"
#include "wximpl/util/Win32Util.h"

namespace {

// Writes the object sections and then the resource sections they refer to. A table row describes
// each object section; SaveSection walks the row's lists and hands each object to WriteSingle,
// which filters it, asks for its record and adds the line. Save must write objects first, since
// the resource lists are filled on the way, and each resource writer empties its list when done.
// The bitmap writer can also copy the image files into the save folder, and a failed copy makes
// the save fail.
std::string NumberedLine(int n, const CString& value) {
  return std::to_string(n) + " = " + static_cast<const char*>(value);
}

std::string KeyedLine(const char* key, const CString& value) {
  return std::string(key) + " = " + static_cast<const char*>(value);
}

// The enumerators are also the indexes into kSections, so both must keep the same order.
enum tSectionKind { kFlatShapes, kSolidShapes, kLabels, kStatics, kDynamics, kComms, kDomes, kSights, kVideos };

bool Belongs(tSectionKind kind, CMoveable2* object) {
  auto in = [object](tObjectFamily family) {
    // A family without a registered row has a null test and matches nothing, so its objects are
    // left out of the file.
    const tFamilyRow& row = ObjectFamily(family);
    return row.is && row.is(object);
  };
  switch (kind) {
    case kFlatShapes: return ShapeServices().IsShape(object) && !ShapeServices().IsSolidShape(object);
    case kSolidShapes: return ShapeServices().IsShape(object) && ShapeServices().IsSolidShape(object);
    case kLabels: return in(kFamilyTextLabel) || in(kFamilyPictureLabel);
    case kStatics: return in(kFamilyStaticModel) || in(kFamilyPointCloud);
    // The kFamilyComm test keeps an object that both rows accept out of DYNAMIC_OBJECTS; otherwise
    // it would be written there and again in COMM_OBJECTS, as both sections walk LIST_DYNAMIC.
    case kDynamics: return in(kFamilyDynamic) && !in(kFamilyComm);
    case kComms: return in(kFamilyComm);
    case kDomes: return in(kFamilyThreatDome);
    case kSights: return in(kFamilyLineOfSight);
    case kVideos: return in(kFamilyVideo);
  }
  return false;
}

struct tSectionPlan {
  const char* name;
  tSectionKind kind;
  // An initializer_list does not own its numbers. They live as long as the table because the rows
  // are initialised in place; a row assigned from a temporary list would dangle.
  std::initializer_list<int> lists;
  const char* key;     // null: numbered lines
  bool skipEmpty;      // objects with an empty record are not written
  bool lazyHeader;     // the header only before the first line
};

// The order within lists is the order of the records in the section. An object in a list that its
// row does not name is not written by SaveSection.
const tSectionPlan kSections[] = {
    {"2D_PRIMITIVES", kFlatShapes, {LIST_DEFAULT, LIST_ATTACHED}, nullptr, false, false},
    {"3D_PRIMITIVES", kSolidShapes, {LIST_DEFAULT, LIST_ATTACHED}, nullptr, false, false},
    {"LABELS", kLabels, {LIST_DEFAULT, LIST_ATTACHED}, nullptr, false, false},
    {"STATIC_3D_OBJECTS", kStatics, {LIST_DEFAULT, LIST_DYNAMIC, LIST_ATTACHED}, nullptr, true, true},
    {"DYNAMIC_OBJECTS", kDynamics, {LIST_DYNAMIC, LIST_ATTACHED}, nullptr, true, false},
    {"COMM_OBJECTS", kComms, {LIST_DYNAMIC}, nullptr, false, false},
    {"THREAT_DOMES", kDomes, {LIST_DEFAULT}, "ThreatDome", true, false},
    {"LINE_OF_SIGHT", kSights, {LIST_DEFAULT}, "LineOfSight", true, false},
    {"VIDEO_ON_TERRAIN", kVideos, {LIST_DEFAULT, LIST_DYNAMIC, LIST_ATTACHED}, "VideoOnTerrain", true, true},
};

}  // namespace

// One table row drives every object section; the named section and
// per-object writers below are its entries.
int CArmy2::WriteSingle(CProfile& profile, int section, CMoveable2* object, int& line, bool& open) {
  const tSectionPlan& plan = kSections[section];
  if (!object || !object->GetSaveInFlyFile() || !Belongs(plan.kind, object)) return 0;
  // Asking for the record can add to the resource lists, so it is done only for objects that
  // passed the filter, and once for each.
  const CString record = object->GetStringToSave();
  if (plan.skipEmpty && record.IsEmpty()) return 0;
  if (!open) open = profile.StartWritingSection(plan.name) != 0;
  profile.AddLine((plan.key ? KeyedLine(plan.key, record) : NumberedLine(line, record)).c_str());
  // The number advances only for a line really written. The reader stops at the first missing
  // number, so a gap left by a skipped object would lose the records after it.
  ++line;
  UpdateLoadSaveMessage(0);
  return 1;
}

int CArmy2::SaveSection(CProfile& profile, int section) {
  const tSectionPlan& plan = kSections[section];
  bool open = false;
  if (!plan.lazyHeader) open = profile.StartWritingSection(plan.name) != 0;
  int line = 0;
  for (const int list : plan.lists)
    ForEachInList(list, [&](IArmyMan* entry) { WriteSingle(profile, section, entry->GetMoveable(), line, open); });
  // With a lazy header and no matching object nothing was started, so there is nothing to end.
  if (open) profile.EndWrittingSection();
  return 1;
}

// In this and the following per-object writers the caller keeps line and open between calls. The
// first written object starts the section when open is false, whatever the row's lazyHeader says;
// ending the section is left to the caller.
int CArmy2::WriteSingle2DPrimitive(CProfile& profile, CMoveable2* object, int& line, bool& open) {
  return WriteSingle(profile, kFlatShapes, object, line, open);
}
int CArmy2::WriteSingle3DPrimitive(CProfile& profile, CMoveable2* object, int& line, bool& open) {
  return WriteSingle(profile, kSolidShapes, object, line, open);
}
int CArmy2::WriteSingleLable(CProfile& profile, CMoveable2* object, int& line, bool& open) {
  return WriteSingle(profile, kLabels, object, line, open);
}
int CArmy2::WriteSingle3DStatic(CProfile& profile, CMoveable2* object, int& line, bool& open) {
  return WriteSingle(profile, kStatics, object, line, open);
}
int CArmy2::WriteSingleDynamic(CProfile& profile, CMoveable2* object, int& line, bool& open) {
  return WriteSingle(profile, kDynamics, object, line, open);
}
int CArmy2::WriteSingleCommObject(CProfile& profile, CMoveable2* object, int& line, bool& open) {
  return WriteSingle(profile, kComms, object, line, open);
}
int CArmy2::WriteSingleThreatDome(CProfile& profile, CMoveable2* object, int& line, bool& open) {
  return WriteSingle(profile, kDomes, object, line, open);
}
int CArmy2::WriteSingleLineOfSight(CProfile& profile, CMoveable2* object, int& line, bool& open) {
  return WriteSingle(profile, kSights, object, line, open);
}
int CArmy2::WriteSingleVideoObj(CProfile& profile, CMoveable2* object, int& line, bool& open) {
  return WriteSingle(profile, kVideos, object, line, open);
}

int CArmy2::SavePrimitiveObjects(CProfile& profile) {
  return SaveSection(profile, kFlatShapes) && SaveSection(profile, kSolidShapes) ? 1 : 0;
}
int CArmy2::SaveLabels(CProfile& profile) { return SaveSection(profile, kLabels); }
int CArmy2::Save3DStaticObjectsSection(CProfile& profile) { return SaveSection(profile, kStatics); }
int CArmy2::SaveDynamicObjectsSection(CProfile& profile) { return SaveSection(profile, kDynamics); }
int CArmy2::SaveCommObjectsSection(CProfile& profile) { return SaveSection(profile, kComms); }
int CArmy2::SaveThreatDomes(CProfile& profile) { return SaveSection(profile, kDomes); }
int CArmy2::SaveLineOfSights(CProfile& profile) { return SaveSection(profile, kSights); }
int CArmy2::SaveVideoOnTerrain(CProfile& profile) { return SaveSection(profile, kVideos); }

// SaveSection answers 1 in every case, so the chain runs through all the sections.
int CArmy2::SaveSections(CProfile& profile) {
  return SavePrimitiveObjects(profile) && SaveLabels(profile) && Save3DStaticObjectsSection(profile) &&
                 SaveDynamicObjectsSection(profile) && SaveCommObjectsSection(profile) && SaveThreatDomes(profile) &&
                 SaveLineOfSights(profile) && SaveVideoOnTerrain(profile)
             ? 1
             : 0;
}

int CArmy2::SaveModelSection(CProfile& profile) {
  if (!m_Models.GetSize()) return 1;
  profile.StartWritingSection("MODELS");
  for (int i = 0; i < m_Models.GetSize(); ++i) {
    const CString name = OvGetSavedResourceName(m_Models[i].m_strName, 0);
    // Gives lines such as "0 = <{>name<}> 0". The number is the model's position in the list, by
    // which object records name it, so entries must not be skipped or reordered here.
    profile.AddLine((std::to_string(i) + " = <{>" + static_cast<const char*>(name) + "<}> 0").c_str());
  }
  profile.EndWrittingSection();
  LomixLODReleaseBuffer();
  m_Models.RemoveAll();
  return 1;
}

int CArmy2::SaveFileObjectSection(CProfile& profile) {
  // An empty list writes no section at all, not even the header.
  if (!m_FileObjects.GetSize()) return 1;
  profile.StartWritingSection("FILE_COM_NAMES");
  for (int i = 0; i < m_FileObjects.GetSize(); ++i)
    profile.AddLine((std::to_string(i) + " = <{>" + static_cast<const char*>(m_FileObjects[i]) + "<}> 3").c_str());
  profile.EndWrittingSection();
  m_FileObjects.RemoveAll();
  return 1;
}

int CArmy2::SaveBitmapSection(CProfile& profile) {
  if (!m_Images.GetSize()) return 1;
  int result = 1;
  profile.StartWritingSection("BITMAPS");
  for (int i = 0; i < m_Images.GetSize(); ++i) {
    // With no save folder the files stay where they are and only names are written. A failed copy
    // stops the list there, but the section is still ended and the list emptied before 0 is
    // returned.
    if (!m_strSaveFolder.IsEmpty() && !CopyBitmap(i, m_strSaveFolder)) {
      result = 0;
      break;
    }
    // An image without a name still takes a line, so later images keep their index;
    // LoadBitmapSection turns the marker back into an empty name.
    const CString name = m_Images[i].IsEmpty() ? CString("<<Empty>>") : OvGetSavedResourceName(m_Images[i], 1);
    profile.AddLine(NumberedLine(i, name).c_str());
  }
  profile.EndWrittingSection();
  m_Images.RemoveAll();
  return result;
}

int CArmy2::SaveTextSection(CProfile& profile) {
  if (!m_Texts.GetSize()) return 1;
  profile.StartWritingSection("TEXT");
  // Labels name texts by index, so the line number must equal the position in m_Texts.
  for (int i = 0; i < m_Texts.GetSize(); ++i) profile.AddLine(NumberedLine(i, m_Texts[i].GetStringToSave()).c_str());
  profile.EndWrittingSection();
  m_Texts.RemoveAll();
  return 1;
}

int CArmy2::Save(CProfile& profile, const CString& folder) {
  ReOrderLists();
  m_strSaveFolder = folder;
  // Leftovers from earlier work must go before the records are written, or they would be saved
  // among this project's resources.
  ClearResources();
  // With both flags at 0, CopyBitmap shows neither of its imagery notices during a save.
  m_bFirstImageryCopy = 0;
  m_bLargeImageryCopy = 0;
  m_nProgress = 0;
  m_strProgressPrefix = "Saving (Objects - ";
  SaveSections(profile);

  // The forced call shows a final count that is not a multiple of ten, and counts itself: after 23
  // records the messages show 10, 20 and 24. With no record written the count is only 1 and
  // nothing is shown.
  UpdateLoadSaveMessage(1);
  m_nProgress = 0;
  m_strProgressPrefix = "Saving (Objects Resources - ";
  // The chain stops at the first failure: when a bitmap cannot be copied, the TEXT section is not
  // written and Save answers 0.
  const int result = SaveModelSection(profile) && SaveFileObjectSection(profile) && SaveBitmapSection(profile) &&
                             SaveTextSection(profile)
                         ? 1
                         : 0;
  // Drops what a writer that failed or was not reached left behind.
  ClearResources();
  return result;
}

namespace {

// The copy's path: the folder and the source's file name; empty when the
// source has no plain file name (it would name the folder or its parent).
CString CopyTarget(const CString& source, const CString& folder) {
  const CString name = OvGetFileName(source);
  if (name.IsEmpty() || name == "." || name == "..") return CString();
  CString target = folder;
  // The length is tested first so that an empty folder never reads the character before the start.
  // "C:/maps" and "C:/maps/" both give "C:/maps/sky.bmp" for a source named sky.bmp.
  if (target.GetLength() && target.GetAt(target.GetLength() - 1) != '/' &&
      target.GetAt(target.GetLength() - 1) != '\\')
    target += "/";
  target += name;
  return target;
}

}  // namespace

int CArmy2::CopyBitmap(int index, const CString& folder) {
  OV_ASSERT(!folder.IsEmpty());
  const CString source = GetImage(index);
  CFileStatus status;
  const bool readable = !source.IsEmpty() && CFile::GetStatus(source, status);
  // The large-file notice clears both flags, so the general notice does not follow it. Each notice
  // appears at most once until its flag is set again.
  if (m_bLargeImageryCopy && readable && status.m_size > kLargeImageryBytes) {
    OvMessageBox(kMsgCopyLargeImagery, kMsgCopyCaption, 128);
    m_bLargeImageryCopy = 0;
    m_bFirstImageryCopy = 0;
  }
  if (m_bFirstImageryCopy) {
    OvMessageBox(kMsgCopyImagery, kMsgCopyCaption, 128);
    m_bFirstImageryCopy = 0;
  }
  // A nameless or missing source counts as done, so one lost image does not end the save; the
  // failure answer is kept for a copy that was tried or had no usable target.
  if (!readable) return 1;
  const CString target = CopyTarget(source, folder);
  // FALSE lets the copy replace a file of the same name already in the folder, so two sources with
  // equal file names end up as one file, the later one.
  if (target.IsEmpty() || !::CopyFile(source, target, FALSE)) {
    OvDisplayLastError();
    CString text;
    text.Format(kMsgCopyFailed, static_cast<const char*>(source), static_cast<const char*>(target));
    OvWarningMessage(text, 0);
    return 0;
  }
  return 1;
}

int CArmy2::SaveIndependentObjectsResources(const CString& folder) {
  AppServices().SetMessageText("Coping resources ...", 0, 0);
  // An empty folder skips the copying, yet the lists are still emptied below. A failed copy
  // returns before that, leaving the images and models in place.
  if (!folder.IsEmpty())
    for (int i = 0; i < m_Images.GetSize(); ++i)
      if (!CopyBitmap(i, folder)) return 0;
  m_Images.RemoveAll();
  m_Models.RemoveAll();
  LomixLODReleaseBuffer();
  return 1;
}
