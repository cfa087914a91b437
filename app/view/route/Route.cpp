// The route manager's list, accessors and the commands of route items.
#include "app/view/route/Route.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"
#include "app/base/shared/Messages.h"
#include "app/locations/Locations.h"
#include "app/objects/store/Army2.h"
#include "app/view/render/Render.h"

namespace {
// The last route command (34000 play, 34001 stop): a play that saw the stop
// run meanwhile restores the camera.
unsigned g_nMsgID = 0;
}  // namespace

// Holds 0 until the first play or stop command; the other commands leave it unchanged.
unsigned CRoute::GetLastCommand() { return g_nMsgID; }

CRoute::CRoute() = default;

// The list owns its items. SetNewRoute can leave null entries in it, and deleting those does
// nothing.
CRoute::~CRoute() {
  for (CRouteData* item : m_Routes) delete item;
  m_Routes.clear();
  m_MidPoints.clear();
  RemoveLine();
}

// Null until a camera is set, so callers test the result before using it.
CRender* CRoute::Render() const { return m_pPlane ? m_pPlane->GetRender() : nullptr; }
CArmy2* CRoute::Army() const { return m_pPlane ? m_pPlane->GetArmy() : nullptr; }
bool CRoute::IsGlobe() const { return Render() && Render()->m_bGlobe; }

// Asks for the height in the terrain data, not as drawn, and for no objects. Without a render the
// caller gets its fallback, just as when the query fails.
double CRoute::Ground(double x, double y, double value, int accurate, double fallback) const {
  CRender* render = Render();
  return render ? render->GetGroundHeight(x, y, value, accurate, fallback, 0, nullptr, 0) : fallback;
}

CRouteData* CRoute::Current() const { return GetRouteData(m_nCurrentRoute); }

// m_pLinePoints records which points the line was drawn from, and the delete command compares it
// with the item's points, so it has to be cleared together with the line.
void CRoute::RemoveLine() {
  if (m_pRoutePrimitive) Lx().PrimitiveRemove(m_pRoutePrimitive);
  m_pRoutePrimitive = nullptr;
  m_pLinePoints = nullptr;
}

// m_pPoints is borrowed: it points into a route's waypoint vector or into a playback copy. Call
// this before either is freed or emptied, or later reads would go through a dangling pointer. It
// also ends the playing and paused states, but only as flags; the camera is not told.
void CRoute::ForgetPoints() {
  RemoveLine();
  m_pPoints = nullptr;
  m_nLastPoint = -1;
  m_bPlaying = m_bPause = 0;
}

// The defaults are set first, and a registry value replaces one only if its read succeeds.
void CRoute::Init() {
  m_clrRoute = 0x8000FF;
  m_bViewOnTerrain = 0;
  if (CRegistry* registry = AppServices().GetRegistry()) {
    int colour = 0, view = 0;
    if (registry->Read(REGISTRY_GLOBAL, "RouteColorRoute", colour)) m_clrRoute = static_cast<unsigned long>(colour);
    if (registry->Read(REGISTRY_GLOBAL, "RouteViewOnTerrain", view)) m_bViewOnTerrain = view;
  }
}

void CRoute::UnLoad() {
  m_strRouteLine.Empty();
  // For each item the order matters: first drop the borrowed pointers, then the playback copy they
  // may refer to, then the item itself.
  for (CRouteData* item : m_Routes) {
    ForgetPoints();
    DropPlaybackCopy(item);
    delete item;
  }
  m_Routes.clear();
  m_Routes.shrink_to_fit();
  m_nRouteCount = 0;
  m_nLastPoint = -1;
  m_pPoints = nullptr;
  m_bNewRoute = m_bRoutesShown = 0;
  m_nSelectedRoute = m_nPrevSelectedRoute = m_nCurrentRoute = -1;
  m_MidPoints.clear();
}

CSerialNum* CRoute::FindSerial(unsigned long serial, unsigned long instance) {
  for (CRouteData* item : m_Routes)
    if (item && item->IsEqualSerial(serial, instance)) return item;
  return nullptr;
}

// Numbers are handed out on demand: an item without one gets it here, and one that has a number
// keeps it. An index without an item gives -1.
long CRoute::SetSerial(int n) {
  CRouteData* item = GetRouteData(n);
  if (!item) return -1;
  if (!item->HasSerialNumber()) item->SetSerialNumber();
  return static_cast<long>(item->m_nSerialNumber);
}

// One step of a walk over the objects, returning one route's id per call. The token's position is
// not an address but the list index stored in a pointer, so null means the first route. With three
// routes the calls see 0, 1 and 2; the last one also moves the token to the next phase and resets
// the position.
CString CRoute::GetNextObject(POS_TOKEN& token) const {
  if (token.phase != kRoutesPhase) return CString();
  const auto index = reinterpret_cast<std::intptr_t>(token.position);
  if (m_Routes.empty()) {
    ++token.phase;
    token.position = nullptr;
    return CString();
  }
  // The index can be out of range if the list shrank between two calls, and the walk is then
  // broken off with an exception.
  if (index < 0 || index >= static_cast<std::intptr_t>(m_Routes.size())) throw 1;
  const CString id = m_Routes[static_cast<std::size_t>(index)]->GetUniqSerial();
  if (index + 1 >= static_cast<std::intptr_t>(m_Routes.size())) {
    ++token.phase;
    token.position = nullptr;
  } else {
    token.position = reinterpret_cast<void*>(index + 1);
  }
  return id;
}

CString CRoute::GetRouteFileName(int n) const {
  const CRouteData* item = GetRouteData(n);
  return item ? item->GetRouteFileName() : CString();
}

CString CRoute::GetRouteDescription(int n) const {
  const CRouteData* item = GetRouteData(n);
  return item ? item->GetRouteDescription() : CString();
}

void CRoute::SetRouteDescription(const CString& text, int n) {
  if (CRouteData* item = GetRouteData(n)) item->SetRouteDescription(text, 0);
}

// While playing, the map shows the played points; otherwise it shows the selected route, which
// need not be the current one. The last-point fields hold an index, with -1 for none, so the count
// is one more. A pattern has no waypoints to show and gives 0.
int CRoute::GetNumPointsForMap() const {
  if (!m_bRoutesShown) return 0;
  if (m_bPlaying) return m_nLastPoint + 1;
  const CRouteData* selected = GetRouteData(m_nSelectedRoute);
  if (!selected || selected->GetType() == CRouteData::kTypePattern || selected->IsEmpty()) return 0;
  return selected->m_nLastPoint + 1;
}

// Chooses between played and selected points just as GetNumPointsForMap does, so the valid indexes
// run from 0 to that count less one. The point is left unchanged when 0 is returned.
int CRoute::GetRoutePointForMap(int i, CRoutePoint& point) const {
  if (!m_bRoutesShown) return 0;
  if (m_bPlaying) return GetRoutePoint(i, point);
  const CRouteData* selected = GetRouteData(m_nSelectedRoute);
  if (!selected || i < 0 || i > selected->m_nLastPoint) return 0;
  point = selected->m_Points[static_cast<std::size_t>(i)];
  return 1;
}

void CRoute::ClearRoute() {
  // The borrowed pointer goes first, because clearing the vector ends the life of the points it
  // refers to.
  ForgetPoints();
  if (CRouteData* item = Current()) {
    item->m_nLastPoint = -1;
    item->m_Points.clear();
  }
}

int CRoute::GetRouteType(int n) const {
  const CRouteData* item = GetRouteData(n);
  return item ? item->GetType() : -1;
}

// The range check the other methods rely on: an index outside the list, such as -1 for "none",
// gives null. An entry inside the list can be null as well, so the result has to be tested either
// way.
CRouteData* CRoute::GetRouteData(int n) const {
  if (n < 0 || n >= static_cast<int>(m_Routes.size())) return nullptr;
  return m_Routes[static_cast<std::size_t>(n)];
}

int CRoute::WithSpeed(int n) const {
  const CRouteData* item = GetRouteData(n);
  return item ? item->m_bUseRouteSpeed : 0;
}

int CRoute::RoundTrip(int n) const {
  const CRouteData* item = GetRouteData(n);
  return item ? item->m_bRoundTrip : 0;
}

int CRoute::GetNumOfRounds() const {
  const CRouteData* item = Current();
  return item ? item->m_nRounds : 0;
}

int CRoute::GetRoutePoint(int i, CRoutePoint& point) const {
  // The pointer needs its own test, as the last index alone does not show that points are loaded.
  if (!m_pPoints || i < 0 || i > m_nLastPoint) return 0;
  point = m_pPoints[i];
  return 1;
}

// Without a current route the caller gets the defaults of tRouteSettings.
tRouteSettings CRoute::GetSettings() const {
  tRouteSettings settings;
  if (const CRouteData* item = Current()) {
    settings.useRouteElevation = item->m_bUseRouteElevation;
    settings.useRouteSpeed = item->m_bUseRouteSpeed;
    settings.useRouteCameraOffset = item->m_bUseRouteCameraOffset;
    settings.changeFlightPitch = item->m_bChangeFlightPitch;
    settings.roundTrip = item->m_bRoundTrip;
  }
  return settings;
}

// Turning it on puts a new, empty waypoint route at the current index and deletes the one that was
// there. Turning it off only clears the flag.
void CRoute::SetNewRoute(int on) {
  if (on) {
    ForgetPoints();
    auto* item = new CRouteData(1);
    item->SetType(CRouteData::kTypeWaypoints);
    item->m_nListIndex = m_nCurrentRoute;
    item->SetSerialNumber();
    item->SetManager(this);
    // The current index may lie past the end of the list, and the gap is filled with null entries.
    // With two routes and a current index of 4, the list grows to five and entries 2 and 3 are
    // null.
    if (m_nCurrentRoute >= static_cast<int>(m_Routes.size())) m_Routes.resize(static_cast<std::size_t>(m_nCurrentRoute) + 1);
    if (m_nCurrentRoute >= 0) {
      delete m_Routes[static_cast<std::size_t>(m_nCurrentRoute)];
      m_Routes[static_cast<std::size_t>(m_nCurrentRoute)] = item;
      m_pPoints = item->m_Points.data();
    } else {
      // With no current index there is no place to store the new route, so it is freed again.
      delete item;
    }
  }
  m_bNewRoute = on;
}

// Counts the route as well as storing it. StoreRoute alone leaves m_nRouteCount unchanged, and
// StartRoute refuses to play while that count is 0.
int CRoute::AppendRoute(CRouteData* item) {
  ++m_nRouteCount;
  return StoreRoute(item);
}

// Takes ownership of the item, makes it the current route and returns its index, which is the
// list's size before the call.
int CRoute::StoreRoute(CRouteData* item) {
  m_nCurrentRoute = static_cast<int>(m_Routes.size());
  item->m_nListIndex = m_nCurrentRoute;
  item->SetManager(this);
  m_Routes.push_back(item);
  m_bRoutesShown = 1;
  m_nCurrentRouteType = item->GetType();
  if (item->GetType() == CRouteData::kTypeWaypoints) {
    m_pPoints = item->m_Points.data();
    m_nLastPoint = item->m_nLastPoint;
  } else {
    // A pattern has no waypoints. The last index of -1 makes GetRoutePoint refuse every index,
    // whatever m_pPoints still holds.
    m_nLastPoint = -1;
  }
  return m_nCurrentRoute;
}

// Makes a route's data the active one without starting it. A pattern sets up the motion mode from
// its stored reference, start, elevation and kind; a waypoint route lends its points and selects
// the route mode. The result is 1 even if there is no such route.
int CRoute::LoadRoute(int /*read*/, int n) {
  CRouteData* item = GetRouteData(n);
  if (!item) return 1;
  m_nCurrentRouteType = item->GetType();
  if (item->GetType() == CRouteData::kTypePattern) {
    SetMotionMode(item->m_dRefX, item->m_dRefY, item->m_dStartX, item->m_dStartY, item->m_dElevation, item->m_nKind);
    m_pPoints = nullptr;
    m_nLastPoint = -1;
  } else {
    // This points at the vector's own storage, so it has to be set again after anything that makes
    // the vector reallocate.
    m_pPoints = item->m_Points.empty() ? nullptr : item->m_Points.data();
    m_nLastPoint = item->m_nLastPoint;
    m_nModeIndex = kMotionRoute;
  }
  return 1;
}

// --- Commands ---

void CRoute::CommandID(unsigned command, unsigned n, const CString& /*text*/) {
  const int route = static_cast<int>(n);
  CRouteData* item = GetRouteData(route);
  switch (command) {
    case 34000: {
      if (!item || item->IsEmpty()) return;
      // During a pause the play command is handed to Pause() and does not start the route again
      // from here.
      if (m_bPause) {
        Pause();
        return;
      }
      // Set before the route starts, so that a stop command handled while StartRoute runs can
      // overwrite it and be noticed by the test below.
      g_nMsgID = 34000;
      if (m_pPlane) m_pPlane->PushPopPosition(1);
      if (m_pPlane && m_bPlaying) m_pPlane->Stop();
      SetTemporaryRoute(0, 0);
      if (m_bBusy) return;
      m_nSelectedRoute = route;
      if (m_pPlane) m_pPlane->SetMode(IRouteCamera::kModeRoute, kMotionRoute);
      StartRoute(n);
      if (m_pPlane) m_pPlane->SetCurrentPlay(item);
      AppServices().NotifyObjectAction(item->GetUniqSerial(), 18);
      if (g_nMsgID == 34001 && m_pPlane) m_pPlane->PushPopPosition(0);
      return;
    }
    case 34002:
      Pause();
      return;
    case 34001:
      // Recorded before Stop() runs, so that a play command still in progress finds it when it
      // regains control.
      g_nMsgID = 34001;
      Stop();
      if (m_pPlane) {
        m_pPlane->AlignPlaneToCamera(0);
        m_pPlane->AlignPlane(1, 1);
      }
      // The notice goes to the selected route, whatever index came with the command.
      if (CRouteData* selected = GetRouteData(m_nSelectedRoute))
        AppServices().NotifyObjectAction(selected->GetUniqSerial(), 13);
      return;
    case 34004: {
      if (!item) return;
      if (m_bPlaying || m_bRecording) Stop();
      // The camera must let go of the item before it is deleted, or it would keep a pointer to
      // freed memory.
      if (m_pPlane && m_pPlane->GetCurrentPlay() == item) {
        m_pPlane->SetMode(IRouteCamera::kModeFree, 0);
        m_pPlane->SetCurrentPlay(nullptr);
      }
      if (item->IsEmpty()) SetNewRoute(0);
      // The id is read from the item, so the notice has to go out before the delete. The messages
      // follow while the waypoints still hold their numbers.
      AppServices().NotifyObjectAction(item->GetUniqSerial(), 15);
      item->DeleteMessages();
      // The played points may be this item's waypoints, or the playback
      // copy made of them: forget them with it, whether or not routes remain.
      const auto ofItem = [item](const CRoutePoint* points) {
        return points && ((!item->m_Points.empty() && points == item->m_Points.data()) || IsPlaybackCopy(points, item));
      };
      if (ofItem(m_pPoints)) ForgetPoints();
      // The line drawn on the terrain may show it as the selected route or
      // as the played one.
      if (ofItem(m_pLinePoints)) RemoveLine();
      DropPlaybackCopy(item);
      m_Routes.erase(m_Routes.begin() + route);
      delete item;
      m_Routes.shrink_to_fit();
      --m_nRouteCount;
      // Items hand their list index back to the manager in OnCommand and CanEdit, so every item
      // behind the erased one needs its new number.
      for (std::size_t i = 0; i < m_Routes.size(); ++i) m_Routes[i]->m_nListIndex = static_cast<int>(i);
      // The selection follows its route: with route 3 selected, deleting route 1 makes it 2. If
      // the selected route itself goes, nothing is selected.
      if (m_nSelectedRoute == route) m_nSelectedRoute = -1;
      else if (m_nSelectedRoute > route) --m_nSelectedRoute;
      if (!m_Routes.empty()) {
        m_nCurrentRoute = 0;
        // The first remaining route becomes the current one, and loading it replaces the active
        // points and mode.
        LoadRoute(0, 0);
      } else {
        m_nCurrentRoute = -1;
        m_nRouteCount = 0;
        m_bRoutesShown = 0;
        m_pPoints = nullptr;
        m_nLastPoint = -1;
        m_nSelectedRoute = -1;
      }
      return;
    }
    case 34012:
      GoToLastPoint();
      return;
    case 34013:
      GoToFirstPoint();
      return;
    case 34014:
      if (!m_bRoutesShown) OvWarningMessage(kWarnNoRouteShown);
      return;
    case 34026:
    case 34027:
    case 34028:
    case 34029:
      if (m_bTemporaryRoute) SetTemporaryRoute(0, 0);
      if (m_bPlaying) Stop();
      // The pattern is meant for the selected route, so that becomes the current one before the
      // callback runs. The callback gets 0 to 3 for the commands 34026 to 34029.
      m_nCurrentRoute = m_nSelectedRoute;
      // The render window lets the user mark the reference point; its click
      // then starts the pattern through the camera's route mode.
      if (m_OnMotionStart) m_OnMotionStart(static_cast<int>(command) - 34026);
      m_bMotionSelection = 1;
      return;
    default:
      return;
  }
}

// An empty or missing route stops whatever is playing. Otherwise the old points are forgotten
// first, which also clears the playing and paused flags; then LoadRoute lends the new ones and
// Play() starts from them.
void CRoute::StartRoute(unsigned n) {
  CRouteData* item = GetRouteData(static_cast<int>(n));
  if (!item || item->IsEmpty()) {
    Stop();
    return;
  }
  if (m_nRouteCount == 0) return;
  m_nCurrentRoute = static_cast<int>(n);
  ForgetPoints();
  m_nCurrentRouteType = item->GetType();
  LoadRoute(0, static_cast<int>(n));
  Play();
  ViewOnTerrain(m_bViewOnTerrain);
}

namespace {
// Works on the selected route, and only if that is a waypoint route with at least one point.
// Playback is stopped before the jump, even if there is no camera to move.
void JumpToWaypoint(CRoute& route, bool last) {
  CRouteData* item = route.GetRouteData(route.GetSelectedRoute());
  if (!item || item->GetType() != CRouteData::kTypeWaypoints || item->m_nLastPoint < 0) return;
  route.Stop();
  const CRoutePoint& p = item->m_Points[static_cast<std::size_t>(last ? item->m_nLastPoint : 0)];
  if (IRouteCamera* camera = route.GetCamera()) {
    camera->JumpToPosition(p.m_dX, p.m_dY, p.m_dHeight, p.m_dYaw, p.m_dPitch, p.m_dRoll);
    camera->SetCameraDeltas(p.m_dCameraYaw, p.m_dCameraPitch);
  }
}
}  // namespace

void CRoute::GoToFirstPoint() { JumpToWaypoint(*this, false); }
void CRoute::GoToLastPoint() { JumpToWaypoint(*this, true); }

// Menu resources load nothing on this platform.
int CRoute::LoadMenu(void* /*menu*/, unsigned /*n*/) const { return 0; }

// --- Route items ---

CRouteData::CRouteData(int entry) : CTreeData(entry) {
  m_nItemIndex = 0;
  m_bShowInTree = 1;
}

CRouteData::~CRouteData() { m_Points.clear(); }

// A pattern never has waypoints, so it counts as empty while no motion kind is set. Other routes
// are empty when the last index is -1.
int CRouteData::IsEmpty() const {
  if (m_nRouteType == kTypePattern) return m_nKind == kMotionNone;
  return m_nLastPoint == -1;
}

// A route is locked only while the manager is playing it; an item without a manager can be edited.
int CRouteData::CanEdit() { return !(m_pManager && m_pManager->IsPlaying(m_nListIndex)); }
int CRouteData::CanPlay() { return CanEdit() && !IsEmpty(); }
int CRouteData::CanAddWaypoint() { return CanEdit() && m_nRouteType == kTypeWaypoints; }

namespace {
// The marked strings "<{>...<}>" of a value, in order.
std::vector<CString> MarkedStrings(const CString& value) {
  std::vector<CString> out;
  const std::string text = static_cast<const char*>(value);
  std::size_t at = 0;
  while ((at = text.find("<{>", at)) != std::string::npos) {
    // The marks are three characters long, hence the offsets of 3. An opening mark without a
    // closing one ends the search, and the strings found before it are kept.
    const std::size_t end = text.find("<}>", at + 3);
    if (end == std::string::npos) break;
    out.emplace_back(text.substr(at + 3, end - at - 3).c_str());
    at = end + 3;
  }
  return out;
}
}  // namespace

// When parsing, the first marked string is the description; SetRouteFileName takes the second one.
// A value without marks gives an empty description, and without parsing the text is taken as it
// stands.
void CRouteData::SetRouteDescription(const CString& value, int parse) {
  if (!parse) {
    m_strDescription = value;
    return;
  }
  const std::vector<CString> marked = MarkedStrings(value);
  m_strDescription = marked.empty() ? CString() : marked[0];
}

void CRouteData::SetRouteFileName(const CString& value, int parse) {
  if (!parse) {
    m_strFileName = value;
    return;
  }
  const std::vector<CString> marked = MarkedStrings(value);
  // The file name comes second in the value, so a single marked string is only a description and
  // leaves the name empty.
  m_strFileName = marked.size() < 2 ? CString() : marked[1];
}

int CRouteData::Load(const CString& record) {
  CSerialNum::Load(record);
  CTreeData::Load(record);
  // A record that brings no serial number gets a fresh one, so a loaded route can be identified
  // afterwards.
  if (!HasSerialNumber()) SetSerialNumber();
  return 1;
}

CString CRouteData::GetStringToSave() { return CSerialNum::GetStringToSave() + CTreeData::GetStringToSave(); }

void CRouteData::OnCommand(unsigned command) {
  if (IsEmpty() && command == kCmdFly) return;
  CTreeData::OnCommand(command);
  CSerialNum::OnCommand(command);
  // The manager comes last because the delete command 34004 frees this very item. No member may be
  // touched after this call.
  if (m_pManager) m_pManager->CommandID(command, static_cast<unsigned>(m_nListIndex), CString());
}

int CRouteData::LoadMenu(CMenu* menu) {
  if (!m_pManager || !m_pManager->LoadMenu(menu, static_cast<unsigned>(m_nListIndex))) return 0;
  CTreeData::DisableMenuItems(menu);
  CSerialNum::DisableMenuItems(menu);
  return 1;
}

// Returns the number of waypoints, not of messages deleted. A message number of -1 means the point
// has none, and without a message centre nothing is deleted.
int CRouteData::DeleteMessages() {
  IRouteMessages* center = m_pManager ? m_pManager->GetMessages() : nullptr;
  const int count = m_nLastPoint + 1;
  for (int i = 0; i < count; ++i) {
    const int msg = m_Points[static_cast<std::size_t>(i)].m_nMsg;
    if (msg != -1 && center) center->DeleteMessage(0, static_cast<unsigned long>(msg));
  }
  return count;
}

void CRouteData::AddWaypoint(double x, double height, double y, double yaw, double pitch, double roll, double speed,
                             double cameraYaw, double cameraPitch, const CString& strMsg) {
  CRoutePoint point;
  point.m_dX = x;
  point.m_dY = y;
  double seaLevel = 0;
  if (m_pManager && m_pManager->GetCamera() && m_pManager->GetCamera()->GetRender())
    seaLevel = m_pManager->GetCamera()->GetRender()->m_dDeltaToSeaLevel;
  // An absolute height is stored less the render's sea-level offset: 120 with an offset of 20
  // becomes 100. A relative height is kept as it is, and without a render the offset is 0.
  point.m_dHeight = m_bRelativeHeight ? height : height - seaLevel;
  point.m_dGroundHeight = 0;
  point.m_dPitch = pitch;
  point.m_dYaw = yaw;
  point.m_dRoll = roll;
  point.m_dSpeed = speed;
  point.m_dTurnSpeed = 0;
  point.m_dSpeedAccel = 0;
  point.m_dCameraYaw = cameraYaw;
  point.m_dCameraPitch = cameraPitch;
  point.m_dReserved = 0;
  point.m_dTimeFromPrev = -1;
  point.m_nMsg = -1;
  if (!strMsg.IsEmpty()) {
    const std::string text = static_cast<const char*>(strMsg);
    // The message number is what follows the first underscore: "Msg_12" gives 12. Without an
    // underscore the point keeps -1, and if no digits follow it, atoi gives 0.
    const std::size_t underscore = text.find('_');
    if (underscore != std::string::npos) point.m_nMsg = std::atoi(text.c_str() + underscore + 1);
  }
  AppendRoutePoint(m_Points, m_nLastPoint, point);
  m_nKind = kMotionRoute;
}
