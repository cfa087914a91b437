// The routes' project-file sections ("ROUTES", "ROUTE_%d_SETTINGS",
// "ROUTE_%d_POINTS"), a new empty route from the page, the route line on
// the terrain and the selection from the object tree.
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/project/OVProfile.h"
#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"
#include "app/base/shared/EmptyEntries.h"
#include "app/base/shared/Messages.h"
#include "app/base/units/Units.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/view/route/Route.h"
#include "wximpl/dialogs/MessageBox.h"
#include "wximpl/inert/SafeArray.h"

namespace {

constexpr const char* kRoutes = "ROUTES";
constexpr const char* kPattern = "PATTERN";
// Index i here pairs with index i in SettingFlag. Loading and saving walk both by the same number,
// so a key added, removed or moved here needs the same change there.
constexpr const char* kSettingKeys[7] = {"Use Route Elevation", "Use Route Speed", "Use Route Camera Offset",
                                         "Change Flight Pitch", "Round Trip",      "Relative Height",
                                         "Show Route On Map"};
constexpr const char* kPointsComment =
    ";  X  Y    Height   Ground Height   Pitch   Yaw   Roll   Speed   Turn Speed   Speed Accel   Camera Yaw   "
    "Camera Pitch   Time from prev point MSGTag  ";

// Two passes: the first vsnprintf only measures, the second fills a string of that length. The
// measuring pass uses up its va_list, so it works on a copy and args stays fresh for the second. A
// formatting error gives an empty string.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

// The index must be 0 to 6; nothing checks it here. The pointer leads into item, so it is valid
// only while the item lives.
int* SettingFlag(CRouteData& item, int i) {
  int* flags[7] = {&item.m_bUseRouteElevation, &item.m_bUseRouteSpeed, &item.m_bUseRouteCameraOffset,
                   &item.m_bChangeFlightPitch, &item.m_bRoundTrip,     &item.m_bRelativeHeight,
                   &item.m_bShowRouteOnMap};
  return flags[i];
}

// The item's group, description, file name, tree and identity parts from
// its route line.
void TakeRouteLine(CRouteData& item, const CString& group, const CString& line, int type) {
  item.SetGroup(group);
  // The defaults go in before Load reads the line, so they can't overwrite what it sets. The type
  // goes in last, so the caller's choice stands.
  item.m_nItemIndex = 0;
  item.m_bShowInTree = 0;
  item.SetRouteDescription(line, 1);
  item.SetRouteFileName(line, 1);
  item.Load(line);
  item.SetType(type);
}

void WriteSetting(const char* name, int value) {
  if (CRegistry* registry = AppServices().GetRegistry()) registry->Write(REGISTRY_GLOBAL, name, value);
}

}  // namespace

// Only the first character counts: "1 <{>Tour<}>" gives 1, and a line starting with a letter or a
// minus gives -1. An empty line keeps the current type, so the answer then depends on what was set
// before.
int CRoute::GetRouteTypeFromString() const {
  const char* line = m_strRouteLine;
  if (!line || !*line) return m_nCurrentRouteType;
  return line[0] >= '0' && line[0] <= '9' ? line[0] - '0' : -1;
}

int CRoute::GetRouteString(int n, CString& out) const {
  // An n equal to the count passes on purpose: Load raises m_nRouteCount only after LoadRoute
  // succeeds, so the route being read can still stand one past the counted ones.
  if (n > m_nRouteCount) return 0;
  const std::string line = static_cast<const char*>(m_strRouteLine);
  const std::size_t at = line.find(kPattern);
  // What follows "PATTERN<}> "; a line without the word has no pattern.
  if (at == std::string::npos || at + 11 > line.size()) return 0;
  // The offset 11 is the 7 letters of PATTERN plus the 4 characters "<}> ". From "<{>PATTERN<}> 1
  // 0 3" this leaves "1 0 3".
  out = CString(line.substr(at + 11).c_str());
  return 1;
}

int CRoute::Load(COVProfile& profile, int /*unused*/) {
  // The number of routes already in the list, so that section numbers worked out from the running
  // counts start at 0 for this file.
  m_nLoadBase = static_cast<int>(m_Routes.size());
  profile.SetSection(kRoutes);
  for (int key = 0;; ++key) {
    OvEnableUserInterrupt();
    CString value;
    // Keys are read as 0, 1, 2 and so on, and the first missing one ends the list; lines after a
    // gap in the numbering are not read.
    if (!profile.GetNextString(Format("%d", key).c_str(), value)) break;
    int type = 0;
    // A value that doesn't start with a number ends the whole load with 0. Routes stored from
    // earlier lines stay in the list.
    if (std::sscanf(value, "%d", &type) != 1) {
      OvWarningMessage(kWarnBadRouteValue);
      m_nLoadCounter = 0;
      m_nLoadSection = -1;
      return 0;
    }
    m_nCurrentRoute = static_cast<int>(m_Routes.size());
    // LoadRouteInMemory takes its section number from here. It goes back to -1 on both ways out of
    // Load, which switches that method to the counters.
    m_nLoadSection = key;
    m_strRouteLine = value;
    if (LoadRoute(1, m_nCurrentRoute, &profile)) {
      m_strRouteLine.Empty();
      ++m_nRouteCount;
    } else {
      // A dropped route doesn't end the load; the loop goes on with the next key.
      m_nCurrentRoute = 0;
      m_nLoadCounter = m_nRouteCount + 1;
    }
  }
  m_nSelectedRoute = -1;
  ViewOnTerrain(m_bViewOnTerrain);
  m_nLoadCounter = 0;
  m_nLoadSection = -1;
  return 1;
}

int CRoute::LoadRoute(int read, int n, COVProfile* profile) {
  // The type must be taken while m_strRouteLine still holds the line, since the failure path below
  // empties it and an empty line only repeats the old type.
  m_nCurrentRouteType = GetRouteTypeFromString();
  if (!read) return LoadRoute(0, n);
  if (!profile || !LoadRouteInMemory(m_strRouteLine, *profile)) {
    m_strRouteLine.Empty();
    return 0;
  }
  return 1;
}

int CRoute::LoadRouteInMemory(const CString& line, COVProfile& profile) {
  // The writer numbers a route's sections by its line in "ROUTES", dropped
  // routes included: a count of the routes read falls behind the sections
  // after a dropped one, and the next route would read another's points.
  const int number = m_nLoadSection >= 0 ? m_nLoadSection : std::max(m_nRouteCount, m_nLoadCounter) - m_nLoadBase;
  // The item is freed on every way out until the list takes it.
  auto item = std::make_unique<CRouteData>(1);
  item->SetManager(this);
  // Shared way out for a route that can't be read. It selects "ROUTES" again because Load goes on
  // asking for numbered keys there.
  const auto unknown = [&]() {
    CString warning;
    warning.Format(kWarnUnknownRoute, static_cast<const char*>(line));
    OvWarningMessage(warning, MB_ICONSTOP);
    m_strRouteLine.Empty();
    profile.SetSection(kRoutes);
    return 0;
  };
  const int type = GetRouteTypeFromString();
  if (type == CRouteData::kTypeWaypoints) {
    // A missing settings section is no error: the flags keep the values the new item came with.
    // The same holds for a single missing key, while a nonzero value is stored as 1.
    if (profile.SetSection(Format("ROUTE_%d_SETTINGS", number).c_str())) {
      for (int i = 0; i < 7; ++i) {
        int value = 0;
        if (profile.GetInteger(kSettingKeys[i], &value)) *SettingFlag(*item, i) = value != 0;
      }
    }
    const std::string points = Format("ROUTE_%d_POINTS", number);
    if (!profile.SetSection(points.c_str())) return unknown();
    ForgetPoints();
    int last = -1;
    while (profile.GetNextStringToBuffer("WayPoint")) {
      CRoutePoint p;
      // The order is that of the numbers in the WayPoint line written by SaveInternalRoutes; the
      // two must change together.
      double* fields[14] = {&p.m_dX,          &p.m_dY,          &p.m_dHeight,     &p.m_dGroundHeight, &p.m_dPitch,
                            &p.m_dYaw,        &p.m_dRoll,       &p.m_dSpeed,      &p.m_dTurnSpeed,    &p.m_dSpeedAccel,
                            &p.m_dCameraYaw,  &p.m_dCameraPitch, &p.m_dReserved,  &p.m_dTimeFromPrev};
      for (int i = 0; i < 14; ++i) {
        profile.GetDoubleFromBuffer(fields[i]);
        // The conversion takes X and Y as a pair, so it waits until the second field has been read
        // and runs once per point.
        if (i == 1) CUnits::ConvertCoord(p.m_dX, p.m_dY, 1);
      }
      p.m_nMsg = -1;
      if (profile.SetLabelInBuffer(CString("Msg"))) {
        try {
          int msg = -1;
          profile.GetIntegerFromBuffer(&msg);
          // Saved message numbers are shifted by the current serial adjustment: with an adjustment
          // of 100, a saved 5 becomes 105. -1 means no message and must stay unshifted. If reading
          // throws, the point is kept without a message.
          p.m_nMsg = msg == -1 ? -1 : msg + static_cast<int>(CSerialNum::m_nSerialAdjust);
        } catch (const CProfileError&) {
          p.m_nMsg = -1;
        }
      }
      // last starts at -1, so the first point lands at index 0 and the array grows to 400 entries.
      // From then on the array's size says nothing about the number of points; last + 1 does.
      AppendRoutePoint(item->m_Points, last, p);
    }
    TakeRouteLine(*item, CString(points.c_str()), line, CRouteData::kTypeWaypoints);
    item->m_nKind = kMotionRoute;
    item->m_nLastPoint = last;
  } else if (type == CRouteData::kTypePattern) {
    CString part;
    if (!GetRouteString(m_nCurrentRoute, part)) return unknown();
    CProfile numbers;
    numbers.SetBuffer(part);
    int rounds = 3, kind = kMotionNone;
    // The reads follow the order in which Save writes a pattern's numbers: two flags, rounds,
    // kind, reference point, start point, elevation, speed.
    numbers.GetIntegerFromBuffer(&item->m_bUseRouteElevation);
    numbers.GetIntegerFromBuffer(&item->m_bUseRouteSpeed);
    numbers.GetIntegerFromBuffer(&rounds);
    numbers.GetIntegerFromBuffer(&kind);
    numbers.GetDoubleFromBuffer(&item->m_dRefX);
    numbers.GetDoubleFromBuffer(&item->m_dRefY);
    CUnits::ConvertCoord(item->m_dRefX, item->m_dRefY, 1);
    numbers.GetDoubleFromBuffer(&item->m_dStartX);
    numbers.GetDoubleFromBuffer(&item->m_dStartY);
    CUnits::ConvertCoord(item->m_dStartX, item->m_dStartY, 1);
    numbers.GetDoubleFromBuffer(&item->m_dElevation);
    numbers.GetDoubleFromBuffer(&item->m_dSpeed);
    // Zero or negative rounds become 3.
    item->m_nRounds = rounds < 1 ? 3 : rounds;
    // A kind outside the patterns makes an empty pattern route.
    item->m_nKind = kind >= kMotionCircle && kind <= kMotionNone ? kind : kMotionNone;
    TakeRouteLine(*item, part, line, CRouteData::kTypePattern);
  } else {
    return unknown();
  }
  profile.SetSection(kRoutes);
  m_bRoutesShown = 1;
  m_bPlaying = m_bPause = 0;
  // A waypoint route needs at least two points, that is a last index of 1 or more. A pattern has
  // no waypoints to count and passes. release() hands the item over to the list; a refused one is
  // freed on return.
  if (item->GetType() == CRouteData::kTypePattern || item->m_nLastPoint > 0) {
    StoreRoute(item.release());
    return 1;
  }
  ForgetPoints();
  return 0;
}

int CRoute::Save(COVProfile& profile, const CString& /*unused*/) {
  // With no routes at all, neither the "ROUTES" section nor the numbered sections are started.
  if (m_Routes.empty()) return 1;
  profile.StartWritingSection(kRoutes);
  // Counts only the lines written. SaveInternalRoutes skips and stops by the same tests, so its
  // number matches this one; Load relies on that to find a route's sections.
  int line = 0;
  for (CRouteData* item : m_Routes) {
    if (!item || !item->GetSaveInFlyFile()) continue;
    const int type = item->GetType();
    // Type -1 ends the list here, so routes behind it are not written either.
    if (type == -1) break;
    std::string text;
    const char* group = item->m_strGroupPath;
    if (type == CRouteData::kTypePattern) {
      text = Format("%d = %d <{>%s<}> <{>PATTERN<}> %d %d %d %d %lf %lf %lf %lf %lf %lf (InTr) <{>%s<}> %d %d", line,
                    type, static_cast<const char*>(item->GetRouteDescription()), item->m_bUseRouteElevation,
                    item->m_bUseRouteSpeed, item->m_nRounds, item->m_nKind, item->m_dRefX, item->m_dRefY,
                    item->m_dStartX, item->m_dStartY, item->m_dElevation, item->m_dSpeed, group, item->m_nItemIndex,
                    item->m_bShowInTree);
    } else if (type == CRouteData::kTypeWaypoints) {
      text = Format("%d = %d <{>%s<}> <{>%s<}> (InTr) <{>%s<}> %d %d", line, type,
                    static_cast<const char*>(item->GetRouteDescription()),
                    static_cast<const char*>(item->GetRouteFileName()), group, item->m_nItemIndex,
                    item->m_bShowInTree);
    } else {
      continue;
    }
    text += static_cast<const char*>(item->GetStringToSave());
    profile.AddLine(text.c_str());
    ++line;
  }
  profile.EndWrittingSection();
  SaveInternalRoutes(profile);
  return 1;
}

void CRoute::SaveInternalRoutes(COVProfile& profile) {
  int number = 0;
  for (CRouteData* item : m_Routes) {
    if (!item || !item->GetSaveInFlyFile()) continue;
    const int type = item->GetType();
    if (type == -1) break;
    if (type != CRouteData::kTypeWaypoints && type != CRouteData::kTypePattern) continue;
    if (item->IsEmpty() || (type == CRouteData::kTypeWaypoints && item->m_nLastPoint < 1)) {
      const std::string warning = Format("Route \"%s\" will not be saved (has less then two waypoints).",
                                         static_cast<const char*>(item->GetRouteDescription()));
      OvWarningMessage(warning.c_str(), 32);
    }
    if (type == CRouteData::kTypeWaypoints) {
      profile.StartWritingSection(Format("ROUTE_%d_SETTINGS", number).c_str());
      for (int i = 0; i < 7; ++i) profile.AddLine(Format("%s = %d", kSettingKeys[i], *SettingFlag(*item, i)).c_str());
      profile.EndWrittingSection();
      profile.StartWritingSection(Format("ROUTE_%d_POINTS", number).c_str());
      profile.AddLine(kPointsComment);
      // Runs to the last used index, not to the array's size, which includes spare entries.
      for (int i = 0; i <= item->m_nLastPoint; ++i) {
        const CRoutePoint& p = item->m_Points[static_cast<std::size_t>(i)];
        profile.AddLine(Format("WayPoint = %0.8lf %0.8lf %0.3lf %0.3lf %0.3lf %0.3lf %0.3lf %0.3lf %0.3lf %0.3lf "
                               "%0.3lf %0.3lf %0.3lf %0.3lf (Msg) %d",
                               p.m_dX, p.m_dY, p.m_dHeight, p.m_dGroundHeight, p.m_dPitch, p.m_dYaw, p.m_dRoll,
                               p.m_dSpeed, p.m_dTurnSpeed, p.m_dSpeedAccel, p.m_dCameraYaw, p.m_dCameraPitch,
                               p.m_dReserved, p.m_dTimeFromPrev, p.m_nMsg)
                            .c_str());
        // Marks the message as in use, since a saved waypoint refers to it.
        if (p.m_nMsg != -1 && m_pMessages) m_pMessages->SetMessageInUse(static_cast<unsigned long>(p.m_nMsg));
      }
      profile.EndWrittingSection();
    }
    ++number;
  }
}

CRouteData* CRoute::AddRoute(void* waypoints, int relativeHeight, const CString& name, void* parent,
                             CString& error) {
  IObjectTreeServices& tree = ObjectTreeServices();
  // One new empty route at a time: while the flag is set, a further call changes nothing and only
  // reports the error.
  if (m_bNewRoute) {
    error = "Empty route already exist";
    return nullptr;
  }
  Stop();
  SetTemporaryRoute(0, 0);
  ++m_nRouteCount;
  // Same layout as a saved route line: the type digit, then the name, then the file name. The
  // setters below take both names out of it.
  m_strRouteLine = CString(Format("1 <{>%s<}> <{>INTERNAL<}>", static_cast<const char*>(name)).c_str());
  m_Routes.resize(static_cast<std::size_t>(m_nRouteCount));
  const CRouteData* current = Current();
  m_pPoints = current && !current->m_Points.empty() ? const_cast<CRouteData*>(current)->m_Points.data() : nullptr;
  const int old = m_nCurrentRoute;
  // The new last slot is made current while SetNewRoute runs and the item is fetched; the former
  // index comes back afterwards.
  m_nCurrentRoute = static_cast<int>(m_Routes.size()) - 1;
  SetNewRoute(1);
  CRouteData* item = GetRouteData(m_nCurrentRoute);
  if (!tree.HasTree()) {
    error = "Initialization error";
    return nullptr;
  }
  m_nCurrentRoute = old;
  item->m_nItemIndex = -1;
  item->SetRouteFileName(m_strRouteLine, 1);
  item->SetRouteDescription(m_strRouteLine, 1);
  item->m_bRelativeHeight = relativeHeight;
  m_bRoutesShown = 1;
  tree.Add(item, 1, 0, parent);
  if (waypoints) {
    // The array's waypoints are never read: a one-dimensional array fails
    // on its lower bound, any other is refused. The new empty route stays.
    const unsigned dimensions =
        m_ArrayDimensions ? m_ArrayDimensions(waypoints) : SafeArrayGetDim(static_cast<SAFEARRAY*>(waypoints));
    error = dimensions == 1 ? "Unexpected Failure while getting array LBound"
                            : "Type Mismatch in Parameter. Pass a one-dimensional array";
    return nullptr;
  }
  // Reached only when no waypoints were passed; the branch above returns null before the
  // notification.
  AppServices().NotifyObjectAction(item->GetUniqSerial(), 17);
  return item;
}

void CRoute::ViewOnTerrain(int view) {
  // Until a route has been loaded or added, nothing happens here, and the setting isn't stored
  // either.
  if (!m_bRoutesShown) return;
  RemoveLine();
  m_bViewOnTerrain = view;
  WriteSetting("RouteViewOnTerrain", view);
  const CRoutePoint* points = nullptr;
  int last = -1;
  // During playback the line follows the playing route through m_pPoints, whatever is selected;
  // otherwise it follows the selected route. Patterns and routes with fewer than two points get no
  // line, but the old one is already gone by then.
  if (m_bPlaying) {
    if (m_nCurrentRouteType == CRouteData::kTypePattern || !view || m_nLastPoint <= 0) return;
    points = m_pPoints;
    last = m_nLastPoint;
  } else {
    const CRouteData* selected = GetRouteData(m_nSelectedRoute);
    if (!view || !selected || selected->GetType() == CRouteData::kTypePattern || selected->m_nLastPoint < 1) return;
    points = selected->m_Points.data();
    last = selected->m_nLastPoint;
  }
  if (!points) return;
  std::vector<double> vertices;
  // Three numbers per point, with the height in the middle. Points (10, 20) and (30, 40) give 10,
  // -7999999, 20, 30, -7999999, 40, passed on as last + 1 = 2 vertices.
  for (int i = 0; i <= last; ++i) vertices.insert(vertices.end(), {points[i].m_dX, -7999999.0, points[i].m_dY});
  void* line = nullptr;
  if (Lx().PrimitiveAddVector(&line, last + 1, vertices.data(), 0) != 0) return;
  m_pRoutePrimitive = line;
  m_pLinePoints = points;
  // The colour is split from the low byte up and scaled to 0..1: 0x0080FF gives 1, about 0.5 and
  // 0.
  Lx().PrimitiveSetOutlineColor(line, (m_clrRoute & 0xFF) / 255.0, ((m_clrRoute >> 8) & 0xFF) / 255.0,
                                ((m_clrRoute >> 16) & 0xFF) / 255.0, 1);
  Lx().PrimitiveSetFillMode(line, 0);
  Lx().PrimitiveSetDrawingMode(line, 1);
}

void CRoute::SetColors(unsigned long colour) {
  m_clrRoute = colour;
  WriteSetting("RouteColorRoute", static_cast<int>(colour));
  // The colour is applied only when a line is created, so the line is rebuilt with the view
  // setting unchanged.
  ViewOnTerrain(m_bViewOnTerrain);
}

void CRoute::NotifySelectionChanged(unsigned /*id*/) {
  auto* item = dynamic_cast<CRouteData*>(m_pTree ? m_pTree->GetSelectedTreeData() : nullptr);
  m_nPrevSelectedRoute = m_nSelectedRoute;
  // The index alone isn't enough: the list must hold this very item at that place, otherwise the
  // selection counts as no route.
  if (item && item->m_nListIndex >= 0 && GetRouteData(item->m_nListIndex) == item) {
    m_nSelectedRoute = item->m_nListIndex;
    // During playback the line belongs to the playing route, so a new selection is only
    // remembered.
    if (!m_bPlaying) ViewOnTerrain(m_bViewOnTerrain);
  } else {
    m_nSelectedRoute = -1;
    ViewOnTerrain(m_bViewOnTerrain);
  }
}
