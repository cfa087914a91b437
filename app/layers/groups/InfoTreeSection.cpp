#include "app/layers/groups/InfoTreeSection.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Versions.h"
#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/GroupTree.h"
#include "app/locations/LocationData.h"
#include "app/locations/Spot.h"

namespace {

constexpr const char* kSection = "INFO_TREE";
// The newest project version that may lack the section.
constexpr const char* kLastVersionWithoutTree = "2.06.002";
constexpr const char* kParseError = "Error reading parameters";

// The values of one group line, with their defaults.
struct tGroupLine {
  int parent = -1;
  CString name;
  int state = 0;
  int locked = 0;
  int colour = 0xFFFFFF;
  int command = 0;
  int parameter = -1;
  double x = 0, y = 0, height = 0, distance = 0, yaw = 0, pitch = -50.0;
  int icon = 0;
  bool grp3Read = false;
  int heightKind = 0;
  double grp3Height = 0;
  int sortMode = 3;
  double minimum = 0, maximum = 0;
  CString clientData;
};

// A number of a tagged part; a value that is not finite is malformed: the
// numbers are a viewpoint and visibility distances, and a flight to or a
// distance test against a value that is no number has no outcome.
double ReadDouble(COVProfile& profile) {
  double value = 0;
  profile.GetDoubleFromBuffer(&value);
  if (!std::isfinite(value)) throw CProfileError(kParseError);
  return value;
}

int ReadInt(COVProfile& profile) {
  int value = 0;
  profile.GetIntegerFromBuffer(&value);
  return value;
}

void ReadLock(COVProfile& profile, tGroupLine& line) {
  if (!profile.SetLabelInBuffer(CString("Grp"))) return;
  try {
    line.locked = ReadInt(profile);
    line.colour = ReadInt(profile);
  } catch (const CProfileError&) {
    line.colour = 0xFFFFFF;
  }
}

void ReadAction(COVProfile& profile, tGroupLine& line) {
  if (!profile.SetLabelInBuffer(CString("ACTION"))) return;
  try {
    line.command = ReadInt(profile);
    line.parameter = ReadInt(profile);
  } catch (const CProfileError&) {
    line.command = 0;
    line.parameter = -1;
  }
}

// "(Grp2)", "(Grp3)", "(Grp4)" and "(Vis)": a malformed one ends them all;
// the viewpoint and the height kind return to their defaults, the sort
// mode and the range read so far stay.
void ReadView(COVProfile& profile, tGroupLine& line) {
  try {
    if (profile.SetLabelInBuffer(CString("Grp2"))) {
      line.x = ReadDouble(profile);
      line.y = ReadDouble(profile);
      line.height = ReadDouble(profile);
      line.distance = ReadDouble(profile);
      line.yaw = ReadDouble(profile);
      line.pitch = ReadDouble(profile);
      line.icon = ReadInt(profile);
    }
    if (profile.SetLabelInBuffer(CString("Grp3"))) {
      line.heightKind = ReadInt(profile);
      line.grp3Height = ReadDouble(profile);
      line.grp3Read = true;
    }
    if (profile.SetLabelInBuffer(CString("Grp4"))) line.sortMode = ReadInt(profile);
    if (profile.SetLabelInBuffer(CString("Vis"))) {
      line.minimum = ReadDouble(profile);
      line.maximum = ReadDouble(profile);
    }
  } catch (const CProfileError&) {
    line.x = line.y = line.height = line.distance = line.yaw = 0;
    line.pitch = -50.0;
    line.icon = 0;
    line.heightKind = 0;
  }
}

void ReadClientData(COVProfile& profile, tGroupLine& line) {
  if (!profile.SetLabelInBuffer(CString("XML"))) return;
  try {
    profile.GetStringFromBuffer(line.clientData);
  } catch (const CProfileError&) {
    line.clientData = CString();
  }
  RemoveOVData(line.clientData);
}

// Reads line i; false when the section has no such line. The leading
// items' parse errors leave the reader.
bool ReadGroupLine(COVProfile& profile, int i, tGroupLine& line) {
  char key[16];
  std::snprintf(key, sizeof key, "%d", i);
  if (!profile.GetStringToBuffer(key)) return false;
  line.parent = ReadInt(profile);
  profile.GetStringFromBuffer(line.name);
  line.state = ReadInt(profile);
  ReadLock(profile, line);
  ReadAction(profile, line);
  ReadView(profile, line);
  ReadClientData(profile, line);
  return true;
}

// The group's viewpoint, action and icon, when the line gives any of them.
void ApplyView(CGroupData& group, const tGroupLine& line) {
  if (line.distance == 0 && line.command == 0 && line.clientData.IsEmpty()) return;
  CLocationData& location = group.GetLoaction();
  group.SetLockedGroupIconIndex(line.icon);
  if (line.command != 0) location.m_nAction = line.command;
  if (line.distance != 0) {
    CSpot& spot = location.m_Spot;
    spot.m_dX = line.x;
    spot.m_dY = line.y;
    spot.m_dHeightAboveGround = line.height;
    spot.m_dAbsoluteHeight = 0;
    spot.m_dDistance = line.distance;
    spot.m_dYaw = line.yaw;
    spot.m_dPitch = line.pitch;
    spot.m_nHeightType = CSpot::kAboveGround;
    if (line.grp3Read) {
      spot.m_nHeightType = line.heightKind;
      const bool absolute = line.heightKind == CSpot::kAbsolute;
      spot.m_dAbsoluteHeight = absolute ? line.grp3Height : 0;
      spot.m_dHeightAboveGround = absolute ? 0 : line.grp3Height;
    }
  }
  if (!line.clientData.IsEmpty()) group.SetClientData(line.clientData, CString(), 0);
}

void ShowProgress(int i) {
  char text[128];
  std::snprintf(text, sizeof text, "%c%c%s %d%c%c%s", 13, 10, "Building Tree -", i, 13, 10,
                AppServices().IsLoading() ? "Press ESC to abort the loading process" : "");
  AppServices().SetMessageText(text, 0, 0);
}

// The "Container", "NameIndex" and "RootSort" lines, each searched after
// the one before. False when the name index is malformed.
bool ReadHeader(CInfoTree& tree, COVProfile& profile) {
  if (!profile.GetStringToBuffer("Container")) return true;
  grouptree::LoadContainer(tree, profile);
  CString value;
  if (!profile.GetNextString("NameIndex", value)) return true;
  // The profile outlives this reader's texts: each record is moved in.
  profile.SetBuffer(std::move(value));
  if (profile.SetLabelInBuffer(CString("INDEX"))) {
    int index = 0;
    try {
      profile.GetIntegerFromBuffer(&index);
    } catch (const CProfileError&) {
      return false;
    }
    const int old = grouptree::GetNameIndex(tree);
    grouptree::SetNameIndex(tree, profile.m_bImport && old > index ? old : index);
  }
  value = CString();
  if (!profile.GetNextString("RootSort", value)) return true;
  profile.SetBuffer(std::move(value));
  CGroupData::m_RootSortMode = ReadInt(profile);
  return true;
}

// The section is missing: an older project counts as one without groups.
int NoSection(CInfoTree& tree, COVProfile& profile) {
  if (!profile.m_bImport && std::strcmp(OvGetFlyFileVersion(), kLastVersionWithoutTree) <= 0) {
    grouptree::SetDefaultContainer(tree);
    grouptree::SetTableValid(tree, true);
    return 1;
  }
  grouptree::SetTableValid(tree, false);
  return 0;
}

}  // namespace

int LoadInfoTreeSection(CInfoTree& tree, COVProfile& profile, int table) {
  grouptree::BeginSection(tree, table);
  if (!profile.SetSection(kSection)) return NoSection(tree, profile);
  if (!ReadHeader(tree, profile)) return 0;
  const CString base = grouptree::ImportBasePath(tree);
  // For each line read: the node its path reaches from the top level (the
  // first group of each name on the way, which later lines keep finding
  // first, since every group the section makes goes last among its
  // siblings), or null; and whether its path starts with an empty name,
  // which makes no group for it nor for any line below it. A line under an
  // earlier one continues the walk from that node with its own name, so a
  // nested group costs its own name, not its whole path.
  std::vector<void*> reached;
  std::vector<char> emptyStart;
  for (int i = 0;; ++i) {
    tGroupLine line;
    if (!ReadGroupLine(profile, i, line)) break;
    // A parent number that names no earlier line puts the group at the top
    // level, as -1 does. The table keeps the parent's entry and the name, not
    // the whole path.
    int parent = -1;
    CString own;
    void* from = nullptr;
    CString path;
    bool empty = false;
    if (line.parent >= 0 && line.parent < i && grouptree::HasTableEntry(tree, table, line.parent)) {
      parent = line.parent;
      own = line.name;
      const auto p = static_cast<std::size_t>(parent);
      empty = emptyStart[p] != 0;
      from = reached[p];
      // A node that has gone meanwhile (a page may delete groups while the
      // progress texts reach it) is walked to again from the top level.
      if (from && !grouptree::IsNode(tree, from)) from = nullptr;
      if (from) {
        path = line.name;
      } else if (!empty) {
        // The parent's line made no group (the tree refused one) or its
        // group has gone: its whole path, walked from the top level.
        grouptree::TablePath(tree, table, parent, path);
        path = path + "\\" + line.name;
      }
    } else {
      own = base.IsEmpty() ? line.name : base + "\\" + line.name;
      path = own;
      empty = path.IsEmpty() || static_cast<const char*>(path)[0] == '\\';
    }
    void* found = nullptr;
    void* node = empty ? nullptr : grouptree::InsertGroupLine(tree, from, path, line.state, line.locked, line.colour, found);
    reached.push_back(found);
    emptyStart.push_back(empty ? 1 : 0);
    if (CGroupData* group = node ? grouptree::GroupOf(tree, node) : nullptr) {
      group->SetVisibilityConditions(line.minimum, line.maximum);
      ApplyView(*group, line);
      group->SetSortMode(line.sortMode);
    }
    grouptree::AddTableEntry(tree, table, parent, own, node);
    if (i % 10 == 0) ShowProgress(i);
  }
  grouptree::SetTableValid(tree, true);
  return 1;
}

void RemoveOVData(CString& text) {
  if (OvIsLoadingOlderVersionThen("4.06.000")) return;
  if (OvCompareVersions(OvGetFlyFileVersion(), "4.06.001") == 1) return;
  std::string plain(static_cast<const char*>(text));
  if (plain.size() >= 11 && plain.compare(0, 10, "<PlugData>") == 0 &&
      plain.compare(plain.size() - 11, 11, "</PlugData>") == 0)
    return;
  static constexpr std::size_t kOpenLength = 8;   // "<OVData>"
  static constexpr std::size_t kCloseLength = 9;  // "</OVData>"
  std::size_t from = 0;
  for (;;) {
    const std::size_t open = plain.find("<OVData>", from);
    if (open == std::string::npos) break;
    const std::size_t close = plain.find("</OVData>", open);
    // An unclosed block: the rest of the text stays as it is.
    if (close == std::string::npos) break;
    plain.erase(open, close + kCloseLength - open);
    // Only a tag made across the join can come first now.
    from = open >= kOpenLength - 1 ? open - (kOpenLength - 1) : 0;
  }
  text = CString(plain.c_str());
}
