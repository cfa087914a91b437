// CMoveable2's base record: reading and writing the items every object
// record carries, and copying an object through its record.
#include <cmath>
#include <cstdint>

#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/shared/Paths.h"
#include "app/objects/moveable/BaseRecordReader.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/seams/MessageServices.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/seams/MessageServices.h"
#include "wximpl/base/Assert.h"

namespace {

// These labels mark this class's own items in a record. GetStringToSave writes them in parentheses
// and Load looks them up by the bare text, so a label changed here no longer matches records
// already saved.
constexpr const char* kTagShow = "SHW";
constexpr const char* kTagGround = "GObj";
constexpr const char* kTagOriginalHeight = "ZV";
constexpr const char* kTagVisibility = "MMVD";

}  // namespace

namespace baserecord {

bool ReadInt(CProfile& profile, int& value) { return TryReadInt(profile, value); }

// The number goes into a local first, so value keeps what it held when the item is malformed or
// not finite, and the caller picks the fallback.
bool ReadDouble(CProfile& profile, double& value) {
  double number = 0;
  if (!TryReadDouble(profile, number) || !std::isfinite(number)) return false;
  value = number;
  return true;
}

}  // namespace baserecord

int CMoveable2::Load(const CString& record) {
  using baserecord::ReadDouble;
  using baserecord::ReadInt;
  CSerialNum::Load(record);
  CProfile profile;
  profile.SetBuffer(record);
  if (profile.SetLabelInBuffer(CString(kTagShow))) {
    int show = 0;
    // This is the one item here whose bad number ends the load. Because it is read into a local,
    // m_bSavedShow keeps its earlier value then.
    if (!ReadInt(profile, show)) return 0;
    m_bSavedShow = show;
  }
  CDescriptionData::Load(record);
  if (profile.SetLabelInBuffer(CString(kTagGround)) && !ReadInt(profile, m_bGroundObject)) m_bGroundObject = 0;
  if (profile.SetLabelInBuffer(CString(kTagOriginalHeight)) && !ReadDouble(profile, m_dOriginalHeight))
    m_dOriginalHeight = 0;
  CTollTipData::Load(record);
  CHotLinkData::Load(record);
  CTreeData::Load(record);
  if (profile.SetLabelInBuffer(CString(kTagVisibility))) {
    // The maximum is kept as soon as it is read: a missing minimum then
    // resets both.
    if (!ReadDouble(profile, m_dMaxVisDist) || !ReadDouble(profile, m_dMinVisDist)) {
      // With "(MMVD) 500" and no second number, the maximum is already 500 when the minimum fails,
      // so the pair goes back to 1000000000 and 0.
      m_dMaxVisDist = kMaxVisibilityDistance;
      m_dMinVisDist = 0;
    }
  }
  return 1;
}

CString CMoveable2::GetStringToSave() {
  CString visibility;
  // The maximum comes first because Load reads it first. With the flag set the text stays empty
  // and adds nothing to the record.
  if (!(m_dwFlags & kNoVisibilityItem)) visibility.Format(" (%s) %lf %lf", kTagVisibility, m_dMaxVisDist, m_dMinVisDist);
  CString ground;
  if (!(m_dwFlags & kNoGroundItem)) ground.Format(" (%s) %d", kTagGround, m_bGroundObject);
  const CString extra = GetStringToSaveExtraParam();
  const CString tree = CTreeData::GetStringToSave();
  const CString tooltip = CTollTipData::GetStringToSave();
  const CString hotLink = CHotLinkData::GetStringToSave();
  const CString serial = CSerialNum::GetStringToSave();
  CString record;
  // The optional texts bring their own leading space, so the format has none before them and an
  // omitted one leaves no gap. An original height of 2.5 ends the record as " (ZV) 2.500000";
  // decimals past the sixth are lost.
  record.Format("%s (%s) %d%s%s%s%s%s %s (%s) %lf", static_cast<const char*>(serial), kTagShow, m_bSavedShow,
                static_cast<const char*>(hotLink), static_cast<const char*>(tooltip), static_cast<const char*>(tree),
                static_cast<const char*>(visibility), static_cast<const char*>(ground),
                static_cast<const char*>(extra), kTagOriginalHeight, m_dOriginalHeight);
  return record;
}

// The copy is made by loading this object's record into fresh, so whatever the family's overrides
// write and read is carried over. State outside the record is set by hand afterwards.
CMoveable2* CMoveable2::CreateCopy(CMoveable2* fresh) {
  const int treeEntry = fresh->m_nTreeEntry;
  // The entry is put aside so that Load and the renaming run on an object without one; it is
  // restored below.
  fresh->m_nTreeEntry = 0;
  fresh->Load(GetStringToSave());

  if (m_bCopyName) {
    // "Name ##3" is named again from "Name", not "Name ##3 ##4".
    CString name = fresh->m_strDescription;
    // For "Tower ##3" the last '#' is at 7 and the space at 5, which leaves "Tower". The test p >
    // 2 keeps p - 2 in range and at least one character of the name.
    const int p = name.ReverseFind('#');
    if (p > 2 && name[p - 1] == '#' && name[p - 2] == ' ') name = name.Left(p - 2);
    fresh->SetDescription(OvMakeIndexedName(name));
  }

  fresh->m_nTreeEntry = treeEntry;
  if (treeEntry != 0) {
    IObjectTreeServices& tree = ObjectTreeServices();
    OV_ASSERT(tree.HasTree());
    // While the selected group is locked, the copy is added with the root marker instead of null.
    // The marker is a number in a pointer's place and must not be dereferenced.
    const bool locked = tree.IsGroupLocked(tree.GetSelectedGroupID());
    fresh->m_nItemIndex = -1;
    tree.Add(fresh, 1, 1, locked ? reinterpret_cast<void*>(static_cast<uintptr_t>(kTreeRoot)) : nullptr);
  }

  // The new serial number must come after Load, which runs the serial part over the source's
  // record.
  fresh->SetSerial(NextSerial());
  fresh->m_nInstance = m_nInstance;
  fresh->m_nMessageId = MessageServices().DuplicateMessage(m_nInstance, m_nMessageId);
  fresh->m_strPropertyCaption = m_strPropertyCaption;
  // The renaming request holds for one copy and is cleared on the source.
  m_bCopyName = 0;
  return fresh;
}
