// CLocationData: reading and writing a record, the commands and the jumps.
#include "app/locations/LocationData.h"

#include <algorithm>
#include <cmath>

#include "app/base/geometry/Geometry.h"
#include "app/base/project/OVProfile.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Numbers.h"
#include "app/base/units/Units.h"
#include "app/locations/Locations.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/inert/Menu.h"

namespace {

constexpr const char* kTagSpot = "Lct";
constexpr const char* kTagHeightType = "HT";
constexpr const char* kTagAction = "ACTION";
constexpr const char* kNotANumber = "Error reading parameters";
constexpr const char* kViewerName = "Viewer";
// The warning style of a record that cannot be read.
constexpr UINT kWarningStyle = 32;
// The kind a pick answers for the sky, and the least distance of a view
// made over the sky.
constexpr int kSky = 32;
constexpr double kLeastSkyDistance = 100;
constexpr double kRadiansPerDegree = 0.01745329;
// The camera's modes and kinds the commands set.
constexpr int kModeFree = 0, kKindFree = 0;
constexpr int kModePattern = 1, kKindPattern = 4;
constexpr int kModeFlyTo = 3, kKindFlyToPlayed = 9;
// The commands that stop a playing route.
constexpr unsigned kCmdStopRoute[] = {34005, 34008, 34009};

// The next number of the record; one that is not finite, or beyond any
// place or view, is malformed.
double ReadNumber(CProfile& profile) {
  double value = 0;
  profile.GetDoubleFromBuffer(&value);
  // Thrown as a profile error, so that Load handles a bad value and an unreadable one in the same
  // place.
  if (!OvUsablePlaceNumber(value)) throw CProfileError(kNotANumber);
  return value;
}

}  // namespace

CLocationData::CLocationData(int kind) : CTreeData(kind) { SetDefaultCommand(kCmdJump); }

// Reads one of two forms. With the Lct label the record holds x, y, height, yaw, pitch and
// distance for the spot; without it, a name and eight view-point numbers. The height type and the
// action are optional, and the base classes read the same record last. A bad number in the main
// part gives a warning and 0; the fields read before it keep their new values, and the base
// classes are not loaded.
int CLocationData::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  m_Spot.m_nHeightType = CSpot::kAboveGround;
  try {
    if (profile.SetLabelInBuffer(CString(kTagSpot))) {
      double x = ReadNumber(profile);
      double y = ReadNumber(profile);
      // The pair is converted with 1 here and with 0 in GetStringToSave, so the two places must
      // change together.
      CUnits::ConvertCoord(x, y, 1);
      m_Spot.m_dX = x;
      m_Spot.m_dY = y;
      m_Spot.m_dHeightAboveGround = ReadNumber(profile);
      m_Spot.m_dYaw = ReadNumber(profile);
      m_Spot.m_dPitch = ReadNumber(profile);
      m_Spot.m_dDistance = ReadNumber(profile);
      m_bHasSpot = 1;
    } else {
      // Set again so that reading starts at the beginning of the record, whatever the label search
      // did to the position.
      profile.SetBuffer(record);
      CString name;
      profile.GetStringFromBuffer(name);
      m_strName = name;
      for (double& value : m_ViewPoint) value = ReadNumber(profile);
      CUnits::ConvertCoord(m_ViewPoint[kVpX], m_ViewPoint[kVpY], 1);
      m_bHasSpot = 0;
    }
  } catch (const CProfileError& error) {
    CString text;
    text.Format(kMsgBadRecord, error.Text());
    OvWarningMessage(text, kWarningStyle);
    return 0;
  }

  if (profile.SetLabelInBuffer(CString(kTagHeightType))) {
    int type = CSpot::kAboveGround;
    try {
      profile.GetIntegerFromBuffer(&type);
    } catch (const CProfileError&) {
      // An unreadable height type does not spoil the record; it falls back to above ground.
      type = CSpot::kAboveGround;
    }
    m_Spot.m_nHeightType = type == CSpot::kAbsolute ? CSpot::kAbsolute : CSpot::kAboveGround;
    if (m_Spot.m_nHeightType == CSpot::kAbsolute) {
      // A record has a single height field, read above as a height above ground. With the absolute
      // type, a stored 250 moves over: the absolute height becomes 250 and the other one 0.
      m_Spot.m_dAbsoluteHeight = m_Spot.m_dHeightAboveGround;
      m_Spot.m_dHeightAboveGround = 0;
    }
  }

  if (profile.SetLabelInBuffer(CString(kTagAction))) {
    try {
      profile.GetIntegerFromBuffer(&m_nAction);
      profile.GetIntegerFromBuffer(&m_nActionParam);
    } catch (const CProfileError&) {
      // Both are reset together, because the action may have been read before its parameter
      // failed.
      m_nAction = kActionNone;
      m_nActionParam = -1;
    }
    // OnCommand later replaces kCmdFly by the action's own command.
    if (m_nAction != kActionNone) SetDefaultCommand(kCmdFly);
  }

  CTreeData::Load(record);
  CSerialNum::Load(record);
  CHotLinkData::Load(record);
  // Asked after CSerialNum::Load has had its chance to find a number in the record.
  if (!HasSerialNumber()) SetSerialNumber();

  // A distance of -1 under this name becomes 1, so that JumpToSpot does not move by a negative
  // distance.
  if (m_strName == kViewerName && m_Spot.m_dDistance == -1) m_Spot.m_dDistance = 1;
  return 1;
}

// Writes the form that Load tells apart by the Lct label. The order of the numbers must match the
// order in which Load reads them.
CString CLocationData::GetStringToSave() {
  CString text;
  if (m_bHasSpot) {
    // Copies are converted, so the members keep the units used in memory.
    double x = m_Spot.m_dX, y = m_Spot.m_dY;
    CUnits::ConvertCoord(x, y, 0);
    // The height goes into one field, and the number after the HT label tells Load which kind it
    // is.
    text.Format(" (%s) %lf %lf %lf %lf %lf %lf (%s) %d", kTagSpot, x, y, m_Spot.StoredHeight(), m_Spot.m_dYaw,
                m_Spot.m_dPitch, m_Spot.m_dDistance, kTagHeightType, m_Spot.m_nHeightType);
    if (m_nAction != kActionNone) {
      CString action;
      action.Format(" (%s) %d %d", kTagAction, m_nAction, m_nActionParam);
      text += action;
    }
  } else {
    const double* v = m_ViewPoint;
    double x = v[kVpX], y = v[kVpY];
    CUnits::ConvertCoord(x, y, 0);
    text.Format(" <{>%s<}> %lf %lf %lf %lf %lf %lf %lf %lf", static_cast<const char*>(m_strName), x, y,
                v[kVpHeight], v[kVpYaw], v[kVpPitch], v[kVpRoll], v[kVpCameraYaw], v[kVpCameraDeltaPitch]);
  }
  text += CTreeData::GetStringToSave();
  text += CSerialNum::GetStringToSave();
  text += CHotLinkData::GetStringToSave();
  return text;
}

unsigned CLocationData::ActionCommand() const {
  switch (m_nAction) {
    case kActionCircle: return kCmdCircle;
    case kActionOval: return kCmdOval;
    case kActionLine: return kCmdLine;
    case kActionArc: return kCmdArc;
    case kActionJump: return kCmdJump;
    // The action comes from the record unchecked, so a number without a case here plays as a plain
    // flight.
    default: return kCmdFly;
  }
}

// The page hears of each command through the object-action event, which
// carries nothing on this platform; the commands below send none.
void CLocationData::OnCommand(unsigned command) {
  // The base classes see the command as it came, before an action replaces it.
  CTreeData::OnCommand(command);
  CSerialNum::OnCommand(command);
  // A location with kActionCircle, for instance, answers kCmdFly by running kCmdCircle.
  // kCmdFlyToObject is not replaced and flies whatever the action is.
  if (command == kCmdFly && m_nAction != kActionNone) command = ActionCommand();
  IViewServices& view = ViewServices();
  switch (command) {
    case kCmdFly:
    case kCmdFlyToObject:
      view.SetCameraMode(kModeFlyTo, kKindFlyToPlayed);
      RunHotLink();
      return;
    case kCmdJump:
      RunHotLink();
      Jump();
      return;
    case kCmdStop:
      view.SetCameraMode(kModeFree, kKindFree);
      return;
    case kCmdDelete: {
      // The cast gives the same base pointer that RunPattern hands to SetCurrentPlay, so the two
      // can be compared. The view must drop it before the removal, or it would keep a pointer to a
      // deleted object.
      if (view.GetCurrentPlay() == static_cast<CTreeData*>(this)) {
        view.SetCameraMode(kModeFree, kKindFree);
        view.SetCurrentPlay(nullptr);
      }
      // Removing deletes this location: nothing may follow.
      if (CLocations* locations = OVGetLocations()) locations->Remove(m_pListPos);
      return;
    }
    case kCmdTakeView:
      // Cleared first, because the conversion without force returns at once while a spot is
      // present.
      m_bHasSpot = 0;
      ConvertPlaneViewPointToSpot(0);
      return;
    case kCmdCircle:
    case kCmdOval:
    case kCmdLine:
    case kCmdArc:
      RunPattern(command);
      return;
    default:
      break;
  }
  if (std::find(std::begin(kCmdStopRoute), std::end(kCmdStopRoute), command) != std::end(kCmdStopRoute) &&
      view.IsRoutePlaying()) {
    view.StopRoute();
    view.SetCameraMode(kModeFree, kKindFree);
  }
}

// Jumps to the location, then sets up a temporary route from the spot's target, distance and
// pitch. Making this location the current play comes last, and kCmdDelete relies on it to know
// that the camera must be released.
void CLocationData::RunPattern(unsigned command) {
  IViewServices& view = ViewServices();
  RunHotLink();
  Jump();
  view.SetTemporaryRoute(1, 1);
  view.SetCameraMode(kModePattern, kKindPattern);
  // The type is the command's offset from kCmdCircle, so a circle gives 0; renumbering the
  // commands would change the type sent.
  const int type = static_cast<int>(command - kCmdCircle);
  const double aboveGround = m_Spot.GetHeight(CSpot::kAboveGround, 0);
  view.SetRouteReference(type, m_Spot.m_dX, aboveGround, m_Spot.m_dY, m_Spot.m_dDistance, -m_Spot.m_dPitch);
  if (command == kCmdOval || command == kCmdLine) {
    // The pattern flies above what stands at the target, not through it.
    const double ground = view.GetGroundHeightWithObjects(m_Spot.m_dX, m_Spot.m_dY);
    // The cosine of 90 plus the pitch is positive for a negative pitch. With a pitch of -30 and a
    // distance of 1000 it adds 500; a target 20 above ground and a ground height of 100 then give
    // an elevation of 620.
    const double elevation =
        aboveGround + m_Spot.m_dDistance * std::cos((90 + m_Spot.m_dPitch) * kRadiansPerDegree) + ground;
    view.SetPatternRouteElevation(elevation);
  }
  view.SetCurrentPlay(static_cast<CTreeData*>(this));
}

void CLocationData::Jump() {
  if (m_bHasSpot)
    JumpToSpot(&m_Spot);
  else
    JumpToViewPoint();
}

// Finds the camera's place by moving from the target against the line of sight, then aims from
// there back at the target. For a yaw of 90, a pitch of -30 and a distance of 1000, the move goes
// 1000 along yaw 270 and pitch 30. The final angles come from the aim, not from the spot. A null
// spot is ignored.
void CLocationData::JumpToSpot(CSpot* spot) {
  if (!spot) return;
  IViewServices& view = ViewServices();
  view.StopCamera();
  double height = spot->m_dAbsoluteHeight;
  if (spot->m_nHeightType == CSpot::kAboveGround) {
    height = spot->m_dHeightAboveGround;
    // With 1 the height above ground becomes an absolute one, which the geometry calls below need;
    // ConvertPlaneViewPointToSpot passes 0 for the way back.
    OvConvertHeight(1, spot->m_dX, spot->m_dY, &height, 0);
  }
  // Copies, because the move writes its result through the pointers and the aim still needs the
  // target.
  double x = spot->m_dX, y = spot->m_dY, h = height;
  double reverseYaw = spot->m_dYaw + 180;
  OvLomixGeoMove(&x, &h, &y, -spot->m_dPitch, &reverseYaw, 0, 0, 0, spot->m_dDistance, 0);
  double pitch = 0, yaw = 0;
  OvLomixGeoAim(x, h, y, spot->m_dX, height, spot->m_dY, &pitch, &yaw, 1);
  // The pose takes x, y, height, while the geometry calls take x, height, y.
  const double pose[8] = {x, y, h, yaw, 0, 0, 0, pitch};
  view.MoveCamera(pose);
  view.SetCameraAngles(yaw, 0, 0, pitch);
}

void CLocationData::JumpToViewPoint() {
  IViewServices& view = ViewServices();
  const double* v = m_ViewPoint;
  // The pose counts yaw the other way round from the record: a stored 90 is passed as 270.
  const double pose[8] = {v[kVpX], v[kVpY], v[kVpHeight], 360 - v[kVpYaw], v[kVpPitch], v[kVpRoll], 0, 0};
  view.JumpCamera(pose);
  // The camera's yaw is passed relative to the view point's own: 100 against 90 gives 350. Equal
  // yaws give 360, not 0.
  view.SetCameraDeltas(360 - (v[kVpCameraYaw] - v[kVpYaw]), v[kVpCameraDeltaPitch]);
  view.AlignCamera(1, 1);
}

// Makes a spot from the current view: the point under the middle of the client area becomes the
// target, and distance and angles are measured between it and the camera. An existing spot is kept
// unless force is set. The view-point numbers stay as they are.
void CLocationData::ConvertPlaneViewPointToSpot(int force) {
  if (!force && m_bHasSpot) return;
  m_bHasSpot = 1;
  IViewServices& view = ViewServices();
  RECT client{};
  view.GetClientRect(&client);
  double target[3] = {};  // x, height, y
  int type = -1;
  void* object = nullptr;
  const bool picked =
      view.Screen2World((client.right - client.left) / 2, (client.bottom - client.top) / 2, target, &type, &object);
  double camera[3] = {};
  view.GetCameraPosition(camera);
  double distance = 0;
  if (!picked || type == kSky) {
    // Over the sky there is no target to pick, so one is placed along the view direction, as far
    // off as the camera is high but at least 100 away: a height of 30 gives 100, a height of 2500
    // gives 2500.
    distance = std::max(view.GetHeightAboveGround(), kLeastSkyDistance);
    target[0] = camera[0];
    target[1] = camera[1];
    target[2] = camera[2];
    double yaw = view.GetViewYaw();
    OvLomixGeoMove(&target[0], &target[1], &target[2], view.GetViewPitch(), &yaw, 0, 0, 0, distance, 0);
  } else {
    distance = Distance3(target[0], target[1], target[2], camera[0], camera[1], camera[2], 1);
  }
  double pitch = 0, yaw = 0;
  OvLomixGeoAim(target[0], target[1], target[2], camera[0], camera[1], camera[2], &pitch, &yaw, 1);
  m_Spot.m_dX = target[0];
  m_Spot.m_dY = target[2];
  m_Spot.m_dAbsoluteHeight = target[1];
  m_Spot.m_dDistance = distance;
  // The aim runs from the target to the camera, while a spot stores the opposite direction. An aim
  // with pitch 40 and yaw 200 is stored as -40 and 380; the sum is not wrapped.
  m_Spot.m_dPitch = -pitch;
  m_Spot.m_dYaw = yaw + 180;
  if (m_Spot.m_nHeightType == CSpot::kAboveGround) {
    double height = target[1];
    // When the conversion answers anything but 0, the earlier height above ground stays.
    if (OvConvertHeight(0, m_Spot.m_dX, m_Spot.m_dY, &height, 0) == 0) m_Spot.m_dHeightAboveGround = height;
  }
}

int CLocationData::SetHeightType(int type, int, int flags) {
  if (!m_bHasSpot) return 0;
  if (type == m_Spot.m_nHeightType) return 1;
  // As in Load, a type other than kAbsolute counts as above ground.
  const int wanted = type == CSpot::kAbsolute ? CSpot::kAbsolute : CSpot::kAboveGround;
  // Called while the old height type is still set; the answer itself is not used here.
  m_Spot.GetHeight(wanted, flags);
  m_Spot.m_nHeightType = wanted;
  return 1;
}

int CLocationData::LoadMenu(CMenu* menu) {
  if (!menu || !menu->LoadMenu(kMenuResource)) return 0;
  DisableMenuItems(menu);
  return 1;
}

void CLocationData::DisableMenuItems(CMenu* menu) {
  // RunPattern builds its route from the spot, so the pattern entries are touched just for a
  // location without one.
  if (!menu || m_bHasSpot) return;
  // Walks the ids as a range, so the ones between kCmdCircle and kCmdArc must all be pattern
  // commands.
  for (unsigned command = kCmdCircle; command <= kCmdArc; ++command) menu->EnableMenuItem(command, 0);
}
