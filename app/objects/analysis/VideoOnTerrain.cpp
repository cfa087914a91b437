/*
 * Plays a video through the engine's entries and keeps its settings in members. Draw sends those
 * settings to the engine, and opens the file first when the requested name differs from the loaded
 * one. SetPosition stores a pose and passes it on, while Move reads the engine's current pose back
 * into the members. Load fills the members from a record and then draws; GetStringToSave copies
 * the files into the save folder before it writes the same fields in the same order.
 */
#include "app/objects/analysis/VideoOnTerrain.h"

#include <algorithm>
#include <cmath>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/EmptyEntries.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Paths.h"
#include "app/base/shared/ResourceCopy.h"
#include "app/base/units/Units.h"
#include "app/objects/analysis/AnalysisDisplay.h"
#include "app/objects/moveable/BaseRecordReader.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "wximpl/inert/Menu.h"

// Zero while a video's Draw is running. The flag is shared by all videos, so a Draw started from
// inside another one returns 1 without doing anything.
int g_AllowAccess = 1;
int g_bDisableInput = 0;

namespace {

constexpr const char* kTagVideo = "VidObj";
constexpr double kVideoDegrees = 57.29578778556;
// Offset that marks a height passed to the engine as relative to the ground; SetPosition subtracts
// it.
constexpr double kRelative = 8000000.0;
constexpr unsigned kCmdProjectorView = 34206;
constexpr int kActivationVideo = 5;

// Clears the re-entry flag for a scope and sets it again on every way out.
class CAccessGuard {
 public:
  CAccessGuard() { g_AllowAccess = 0; }
  // The destructor sets 1 rather than the earlier value. That is right only because Draw tests the
  // flag before it makes a guard, so guards never nest.
  ~CAccessGuard() { g_AllowAccess = 1; }
  CAccessGuard(const CAccessGuard&) = delete;
  CAccessGuard& operator=(const CAccessGuard&) = delete;
};

// Copies a file the record names into the save folder, showing the
// progress text; false, after showing the system's error, when it exists
// and cannot be copied. A file that is not there (a stream, a missing
// file) is left alone. The existence is asked of the file as the video
// opens it: a name relative to the project names no file as it stands.
bool CopyIntoSaveFolder(const CString& name, const CString& folder) {
  // An unset name, such as that of a video without telemetry, counts as success and does not block
  // the save.
  if (name.IsEmpty()) return true;
  const tResourceCopy copy = OvResourceCopyOf(name, folder);
  if (!copy.exists) return true;
  CString text;
  text.Format("Copying %s to %s", static_cast<const char*>(copy.destination), static_cast<const char*>(copy.source));
  AppServices().SetMessageText(text, 0, 0);
  // A real copy, not the platform's CopyFile: that one copies nothing and
  // always answers failure, so every save of a project with a video in an
  // existing file would show an error and write the video's record empty,
  // losing the video from the saved project.
  if (OvCopyResourceFile(copy)) return true;
  OvDisplayLastError();
  return false;
}

// Splits a colour with red in the lowest byte into fractions of 256: 0x80 gives 0.5 and 0xFF gives
// 0.99609375, so 1.0 is never reached.
void Bytes(unsigned colour, double& r, double& g, double& b) {
  r = (colour & 0xFF) / 256.0;
  g = ((colour >> 8) & 0xFF) / 256.0;
  b = ((colour >> 16) & 0xFF) / 256.0;
}

}  // namespace

CVideoOnTerrain::CVideoOnTerrain(int kind) : CAttachmentMoveable(kind), m_Video(GetLomixCallback()) {
  m_nHeightType = kHeightAbsolute;
  m_strPropertyCaption = "Video On Terrain";
  m_strDescription = OvMakeIndexedName("New Video On Terrain");
  // Assigned, not or-ed, so flags set by the base constructor do not survive.
  m_dwFlags = kFlags;
  m_nActivationCode = kActivationVideo;
  m_dPitch = -80.0;
}

CVideoOnTerrain::~CVideoOnTerrain() = default;

// --- Playback ---

int CVideoOnTerrain::SetPlay(int play) {
  // The state is kept even without an engine video, so the play status and the menu follow the
  // request; the answer is then 0.
  m_bPlaying = play;
  void* video = m_Video.GetInstance();
  return video ? LomixVideoPlay(video, play) : 0;
}

// Mode 0 pauses, 1 plays and 2 stops; another value changes nothing and is handed back.
int CVideoOnTerrain::PlayVideo(int mode) {
  if (mode == 0 || mode == 1) return SetPlay(mode);
  if (mode == 2) return StopPlay();
  return mode;
}

// Pauses first and then rewinds. A video that cannot seek is only paused, and the answer is that
// of the pause, not of the rewind.
int CVideoOnTerrain::StopPlay() {
  const int rc = SetPlay(0);
  if (CanSeek()) SetVideoPosition(0);
  return rc;
}

// Also serves as the test for an engine video: the position methods use the instance without a
// check of their own once this has answered non-zero. The value starts at 1, so a video counts as
// seekable unless the engine says otherwise.
int CVideoOnTerrain::CanSeek() {
  void* video = m_Video.GetInstance();
  if (!video) return 0;
  int can = 1;
  LomixVideoCanSeek(video, &can);
  return can;
}

double CVideoOnTerrain::GetVideoLength() {
  void* video = m_Video.GetInstance();
  double length = 0.0;
  if (video) LomixVideoGetLength(video, &length);
  return length;
}

double CVideoOnTerrain::GetVideoPosition() {
  if (!CanSeek()) return 0.0;
  double position = 0.0;
  LomixVideoGetVideoPosition(m_Video.GetInstance(), &position);
  return position;
}

int CVideoOnTerrain::SetVideoPosition(double seconds) {
  // Both ends are allowed: with a length of 60, 60 is accepted and 60.1 refused. The negated form
  // also refuses NaN, for which both comparisons are false.
  if (!CanSeek() || !(seconds >= 0 && seconds <= GetVideoLength())) return 0;
  return LomixVideoSetVideoPosition(m_Video.GetInstance(), seconds);
}

// The speed is in video seconds per second of real time: 10 at a frame of 0.02 s moves 0.2 s
// ahead, and a negative speed moves back. A target beyond either end is refused by
// SetVideoPosition, not clamped, so the position then stays where it is.
int CVideoOnTerrain::Seek(double speed) {
  if (!CanSeek()) return 0;
  return SetVideoPosition(GetVideoPosition() + speed * AnalysisDisplay().FrameSeconds());
}

int CVideoOnTerrain::SetRate(double rate) {
  void* video = m_Video.GetInstance();
  if (rate == 0 || !video) return 0;
  // Each direction has its own flag. If -1 fails, later negative rates answer 0 without an engine
  // call while positive ones still work; Draw sets both flags again when it opens another file.
  int& allowed = rate > 0 ? m_bForwardRateOK : m_bBackwardRateOK;
  int answer = allowed;
  if (allowed && rate != m_dRate) {
    if (LomixVideoSetRate(video, rate) != 0) {
      allowed = 0;
      answer = 0;
    }
  }
  m_dRate = rate;
  return answer;
}

// Answers 1 for playing, 0 for paused part-way and 2 for stopped at the start. A paused video that
// cannot seek has no readable position and therefore also answers 2.
int CVideoOnTerrain::GetPlayStatus() {
  if (m_bPlaying) return 1;
  if (CanSeek() && GetVideoPosition() > 0) return 0;
  return 2;
}

// Non-zero in exactly the cases where GetPlayStatus does not answer 2.
int CVideoOnTerrain::GetStop() { return m_bPlaying || (CanSeek() && GetVideoPosition() > 0); }

// Changes the engine only. The members keep their values, so the next Draw puts the stored
// settings back.
int CVideoOnTerrain::ShowProjector(int show) {
  void* video = m_Video.GetInstance();
  if (!video) return 0;
  LomixVideoShowCameraLine(video, show);
  return LomixVideoShowCameraProjector(video, show);
}

int CVideoOnTerrain::SetImage(VARIANT image, long kind, VARIANT extra) {
  return LomixVideoSetExternalImage(m_Video.GetInstance(), image, extra, static_cast<int>(kind));
}

void CVideoOnTerrain::SetVideoFileName(const CString& address) {
  m_strVideoFile = address;
  // Draw notices the changed name and opens the file, or destroys the engine video when the name
  // is empty. While m_bRedraw is off the name just waits in the member.
  Draw();
}

int CVideoOnTerrain::VeryLargeVideoObjectExist() {
  IObjectStore* store = ObjectStore();
  return store && store->FindLargestLocalVideoObj() > kLargeVideo;
}

int CVideoOnTerrain::VideoStatusCallback(void* object, _VideoStatus status) {
  // Posting to the main window does nothing on this platform.
  (void)status;
  (void)object;
  return 0;
}

int CVideoOnTerrain::ComCreateVideoOnTerrain(const CString& address, double x, double y, double height, double yaw,
                                             double pitch, int heightType, long parent, const CString& name,
                                             CVideoOnTerrain** out) {
  constexpr int kRefused = static_cast<int>(0x80000000u);
  // The tiled terrain engine (type 1) shows no video.
  CLomixGeneral* general = AppServices().GetLomixGeneral();
  // This refusal leaves the output untouched; those after the null check leave it null.
  if (general && general->GetEngineType() == 1) return kRefused;
  if (!out) return kRefused;
  *out = nullptr;
  CVideoOnTerrain* video = new CVideoOnTerrain(0);
  const CString useName = name.IsEmpty() ? video->m_strDescription : name;
  if (video->m_pYawConverter) video->m_pYawConverter(&yaw, 1);
  // With redrawing off, Draw returns early, so SetVideoFileName below does not open the file
  // before the object is complete.
  video->SetRedraw(0);
  video->CAttachmentMoveable::Init(useName, static_cast<unsigned long>(parent), CString(), 500.0, -1);
  // The height type has to be set before the position, because SetPosition picks the height it
  // sends by that type.
  video->SetHeightType(heightType, 0, 2);
  video->SetPosition(x, y, height, yaw, pitch, 0);
  video->SetVideoFileName(address);
  IObjectStore* store = ObjectStore();
  const unsigned id = store ? store->AddToArmy(video) : kNoObject;
  if (!video->SetRedraw(1)) {
    // The store owns what it took: it removes and destroys the object.
    if (id != kNoObject && store->RemoveObject(id, 1, nullptr)) return kRefused;
    // Reached only when the store did not take the object or did not remove it; after a successful
    // removal this would free it twice.
    delete video;
    return kRefused;
  }
  *out = video;
  return 0;
}

// --- The placeable object ---

void CVideoOnTerrain::Show(int show) {
  CTreeData::Show(show);
  m_bShown = show;
  m_Video.Show(show);
  void* video = m_Video.GetInstance();
  // The line and the projector have their own switches in the engine, so showing the video applies
  // the stored settings again.
  if (show && video) {
    LomixVideoShowCameraLine(video, m_bShowCameraLine);
    LomixVideoShowCameraProjector(video, m_bShowProjector);
  }
}

// Answers 0 when there is neither an engine video nor a file name, or when a file fails to open
// during Load; otherwise 1, also when the call was skipped.
int CVideoOnTerrain::Draw() {
  if (!g_AllowAccess) return 1;
  CAccessGuard guard;
  if (!m_bRedraw) return 1;
  if (!m_Video.GetInstance() && m_strVideoFile.IsEmpty()) return 0;
  // The file is opened only when the name changed. Other calls go straight on to sending the
  // settings.
  if (m_strVideoFile != m_strLoadedVideoFile) {
    if (m_strVideoFile.IsEmpty()) {
      m_Video.Destroy();
      m_strVideoFile.Empty();
      m_strLoadedVideoFile.Empty();
      return 1;
    }
    if (!m_Video.GetInstance() && m_nCreationState != kCreationNormal) {
      // A new video is placed halfway between the camera and the ground.
      const double above = ViewServices().GetHeightAboveGround();
      // With the camera at height 1000 and 400 above the ground, an absolute height becomes 1000 -
      // 200 = 800 and a relative one 200. The radius below is taken from the height just set, so
      // it must come after.
      if (m_nHeightType == kHeightAbsolute) {
        double camera[3] = {0, 0, 0};
        ViewServices().GetCameraPosition(camera);
        m_dAbsHeight = camera[1] - 0.5 * above;
      } else {
        m_dHeight = 0.5 * above;
      }
      m_dRadius = 1.5 * GetHeight(kHeightOwn);
    }
    // Refusals noted by SetRate concerned the former file.
    m_bForwardRateOK = m_bBackwardRateOK = 1;
    if (!m_Video.Create(OvConvertRelativeToAbsolutPath(m_strVideoFile), 1.0, 0, 0, 0, 0, 0, 0, 0, 1)) {
      // Both names are cleared so that a later Draw does not try the same file again. Only a load
      // reports the failure.
      m_strVideoFile.Empty();
      m_strLoadedVideoFile.Empty();
      g_bDisableInput = 0;
      return m_bLoading ? 0 : 1;
    }
    LomixVideoSetStatusCallback(m_Video.GetInstance(), VideoStatusCallback);
    // Recorded only after the file opened, since equal names mean that nothing needs opening.
    m_strLoadedVideoFile = m_strVideoFile;
  }
  void* video = m_Video.GetInstance();
  double r = 0, g = 0, b = 0;
  LomixVideoSetFOV(video, m_dFOV);
  LomixVideoShowCameraLine(video, m_bShowCameraLine);
  Bytes(m_nCameraLineColor, r, g, b);
  LomixVideoSetCameraLineColor(video, r, g, b, m_dCameraLineAlpha);
  // The line is never shorter than the projector: 100 with a projector of 500 is sent as 500,
  // while the member keeps 100.
  LomixVideoSetCameraLineLength(video, std::max(m_dCameraLineLength, m_dProjectorLength));
  LomixVideoShowCameraProjector(video, m_bShowProjector);
  Bytes(m_nProjectorColor, r, g, b);
  LomixVideoSetCameraProjectorColor(video, r, g, b, m_dProjectorAlpha);
  LomixVideoSetCameraProjectorLength(video, m_dProjectorLength);
  LomixVideoOpacity(video, m_dOpacity);
  // The clamped value is stored back, so it is also what gets saved: 150 becomes 100 and is sent
  // as 1.0.
  m_nVolume = std::clamp(m_nVolume, 0, 100);
  LomixVideoSetAudioVolume(video, m_nVolume / 100.0);
  // Sound is switched only when the setting changed, as each switch brings a wait cursor for the
  // next render.
  if (m_bMute != m_bAppliedMute) {
    OvSetWaitCursorForNextRender();
    LomixVideoEnableSound(video, !m_bMute);
    m_bAppliedMute = m_bMute;
  }
  // Sends the stored pose again, which also puts a newly created video in its place.
  SetPosition(m_dX, m_dY, GetHeight(kHeightOwn), m_dYaw, m_dPitch, m_dRoll);
  m_Video.SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
  CAttachmentMoveable::Draw();
  IObjectStore* store = ObjectStore();
  // Telemetry is used only once creation is finished. Until then, or without it, the video counts
  // as standing still.
  if (m_nCreationState == kCreationNormal && m_bUseTelemetry) {
    LomixVideoUseTelemetry(video, m_bUseTelemetry);
    if (!m_strTelemetryFile.IsEmpty()) {
      CString path = OvConvertRelativeToAbsolutPath(m_strTelemetryFile);
      LomixVideoSetTelemetryFile(video, path.GetBuffer(path.GetLength()));
      path.ReleaseBuffer();
    }
    double x = 0, h = 0, y = 0, yaw = 0, pitch = 0, roll = 0, fov = 0;
    // Only when the engine can give an original position is the video treated as moving and
    // transferred to list 0.
    if (LomixVideoGetOriginalPosition(video, &x, &h, &y, &yaw, &pitch, &roll, &fov) == 0) {
      m_bStandsStill = 0;
      if (!store || !store->TransferIDtoList(GetObjectID(), 0)) m_nDefaultList = 0;
    }
  } else {
    LomixVideoUseTelemetry(video, 0);
    m_bStandsStill = 1;
    // An attached video stays in the list it is in.
    if (!m_bAttached) {
      if (store) store->TransferIDtoList(GetObjectID(), 1);
      m_nDefaultList = 1;
    }
  }
  return 1;
}

int CVideoOnTerrain::SetPosition(double x, double y, double height, double yaw, double pitch, double roll) {
  if (height < -kRelative) height += kRelative;
  // Stored first, because the engine height below is computed from the members.
  StorePose(x, y, height, yaw, pitch, roll);
  // A relative height of 50 goes out as 50 - 8000000 = -7999950.
  const double engineHeight = m_nHeightType == kHeightAbsolute ? GetHeight(kHeightAbsolute) : m_dHeight - kRelative;
  m_Video.SetPosition(x, engineHeight, y);
  m_Video.SetOrientation(yaw, pitch, roll);
  return 1;
}

// Writes the members directly instead of calling SetPosition, so the pose just read is not sent
// back to the engine. If the engine cannot give one, the old pose stays.
int CVideoOnTerrain::Move() {
  void* video = m_Video.GetInstance();
  if (!video) return 1;
  double x = 0, h = 0, y = 0, roll = 0, pitch = 0, yaw = 0, fov = 0;
  if (LomixVideoGetCurrentPosition(video, &x, &y, &h, &roll, &pitch, &yaw, &fov) != 0) return 1;
  CUnits::ConvertCoord(x, y, 1);
  m_dX = x;
  m_dY = y;
  if (m_nHeightType == kHeightAbsolute) {
    m_dAbsHeight = h;
  } else {
    double ground = 0;
    if (!ViewServices().GetGroundHeight(x, y, &ground)) ground = 0;
    m_dHeight = h + ground;
  }
  m_dFOV = fov;
  // The engine gives radians here: 1.5708 becomes about 90 degrees. Yaw and roll then pass through
  // the converters, pitch does not.
  m_dYaw = yaw * kVideoDegrees;
  m_dPitch = pitch * kVideoDegrees;
  m_dRoll = roll * kVideoDegrees;
  CUnits::CallbackConvertYaw(&m_dYaw, 0);
  CUnits::CallbackConvertRoll(&m_dRoll, 0);
  return 1;
}

// Starts at the target's position and lets GeoMove shift it in place by the attach offsets, using
// the target's yaw and roll but the video's own pitch.
void CVideoOnTerrain::RecalculateAttachPosition(CMoveable2* target) {
  if (!target) return;
  double x = target->m_dX, y = target->m_dY;
  const double targetAbs = target->GetHeight(kHeightAbsolute);
  double h = 0;
  if (m_nHeightType == kHeightAbsolute) {
    h = targetAbs;
  } else {
    double ground = 0;
    if (!ViewServices().GetGroundHeight(m_dX, m_dY, &ground)) ground = 0;
    // A relative height is measured from the ground under the video's present position, not under
    // the target: an absolute 500 over ground at 120 gives 380.
    h = targetAbs - ground;
  }
  double yaw = target->m_dYaw;
  const double roll = target->m_dRoll;
  Lx().GeoMove(&x, &h, &y, m_dPitch, &yaw, roll, -m_dAttachDeltaX, m_dAttachDeltaHeight, -m_dAttachDeltaZ,
               nullptr);
  SetPosition(x, y, h, yaw, m_dPitch, roll);
}

void CVideoOnTerrain::GetAttachPoint(_MPTVIEWPOINT& out, int mode) {
  CAttachmentMoveable::GetAttachPoint(out, mode);
  if (mode == 6) return;
  double D = GetHeight(kHeightAboveTerrain);
  const double sine = std::sin(m_dPitch * 0.01745329);
  // Looking down, the distance along the line of sight to level ground is the height over the
  // sine: 100 at a pitch of -30 gives 100 / 0.5 = 200. At a level or upward pitch the height
  // itself is used, which also avoids dividing by zero.
  if (m_dPitch < 0 && sine != 0) D = std::fabs(D / sine);
  Lx().GeoMove(&out.x, &out.height, &out.y, m_dPitch, &out.yaw, 0, 0, 0, D, nullptr);
}

CMoveable2* CVideoOnTerrain::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CVideoOnTerrain(kind)); }

void CVideoOnTerrain::OnCommand(unsigned command) {
  CAttachmentMoveable::OnCommand(command);
  if (command == kCmdPlayPause) {
    // Has the same effect as SetPlay with the opposite state.
    m_bPlaying = !m_bPlaying;
    if (void* video = m_Video.GetInstance()) LomixVideoPlay(video, m_bPlaying);
  } else if (command == kCmdStop) {
    StopPlay();
  }
}

int CVideoOnTerrain::LoadMenu(CMenu* menu) {
  if (!CMoveable2::LoadMenu(menu)) return 0;
  AddVideoMenu(menu ? menu->GetSubMenu(0) : nullptr);
  return 1;
}

void CVideoOnTerrain::AddVideoMenu(CMenu* menu) {
  if (!menu) return;
  menu->AppendMenu(0);
  // The play entry is named after the state at the time the menu is built, so it says what the
  // command will do next.
  const int status = GetPlayStatus();
  const char* play = status == 2 ? "Play Video" : status == 0 ? "Resume Video" : "Pause Video";
  menu->AppendMenu(0, kCmdPlayPause, play);
  menu->AppendMenu(0, kCmdStop, "Stop Video");
  menu->ModifyMenu(kCmdProjectorView, 0, kCmdProjectorView, "Projector View");
}

void CVideoOnTerrain::ObjectLoadCallback(int code) {
  // Other codes are ignored. After loading, the video is taken as moving and goes to list 0; the
  // member is set here only when no store made the transfer.
  if (code != kLoadedCode) return;
  m_bStandsStill = 0;
  IObjectStore* store = ObjectStore();
  if (!store || !store->TransferIDtoList(GetObjectID(), 0)) m_nDefaultList = 0;
}

// --- The record ---

int CVideoOnTerrain::Load(const CString& record) {
  using baserecord::ReadDouble;
  using baserecord::ReadInt;
  // Makes Draw answer 0 when the file cannot be opened, so that Load can fail. It has to be
  // cleared on every way out.
  m_bLoading = 1;
  CProfile profile;
  profile.SetBuffer(record);
  int type = 0;
  double x = 0, y = 0, height = 0;
  // The type, position and height count only together: if one is missing, the old pose is kept. An
  // unknown type is read as 0.
  if (ReadInt(profile, type) && ReadDouble(profile, x) && ReadDouble(profile, y) && ReadDouble(profile, height)) {
    if (!IsValidHeightType(type)) type = 0;
    m_nHeightType = type;
    CUnits::ConvertCoord(x, y, 1);
    m_dX = x;
    m_dY = y;
    if (type == kHeightAbsolute) m_dAbsHeight = height;
    else m_dHeight = height;
    // The chain stops at the first angle that cannot be read and leaves the rest unchanged.
    ReadDouble(profile, m_dYaw) && ReadDouble(profile, m_dPitch) && ReadDouble(profile, m_dRoll);
  }
  if (profile.SetLabelInBuffer(CString(kTagVideo))) {
    // The sixteen values in order; a malformed one ends the part and keeps
    // what was read before it.
    int ints[8] = {m_bShowCameraLine, static_cast<int>(m_nCameraLineColor), m_bShowProjector,
                   static_cast<int>(m_nProjectorColor), m_bUseTelemetry, m_nVolume, m_bMute, m_bAutoPlay};
    // The numbers start from the current members and so survive a short record, but these two
    // names start empty, so an unread name clears its member.
    CString file, telemetry;
    bool ok = TryReadString(profile, file) && ReadDouble(profile, m_dFOV) && ReadInt(profile, ints[0]) &&
              ReadInt(profile, ints[1]) && ReadDouble(profile, m_dCameraLineLength) && ReadInt(profile, ints[2]) &&
              ReadInt(profile, ints[3]) && ReadDouble(profile, m_dProjectorLength) &&
              TryReadString(profile, telemetry) && ReadInt(profile, ints[4]) && ReadDouble(profile, m_dOpacity) &&
              ReadDouble(profile, m_dCameraLineAlpha) && ReadDouble(profile, m_dProjectorAlpha) &&
              ReadInt(profile, ints[5]) && ReadInt(profile, ints[6]) && ReadInt(profile, ints[7]);
    (void)ok;
    m_strVideoFile = file;
    m_strTelemetryFile = telemetry;
    m_bShowCameraLine = ints[0];
    m_nCameraLineColor = static_cast<unsigned>(ints[1]);
    m_bShowProjector = ints[2];
    m_nProjectorColor = static_cast<unsigned>(ints[3]);
    m_bUseTelemetry = ints[4];
    m_nVolume = ints[5];
    m_bMute = ints[6];
    m_bAutoPlay = ints[7];
  }
  if (CAttachmentMoveable::Load(record)) {
    if (!Draw()) {
      m_bLoading = 0;
      return 0;
    }
    // Without auto play the video is left paused, and at its start if it can seek.
    if (!m_bAutoPlay) StopPlay();
  }
  m_bLoading = 0;
  return 1;
}

CString CVideoOnTerrain::GetStringToSave() {
  if (m_strVideoFile.IsEmpty()) return CString();
  // The cast gives null for a missing store or one of another class. The folder is then empty and
  // no file is copied.
  CArmy2* store = dynamic_cast<CArmy2*>(ObjectStore());
  const CString folder = store ? store->GetSaveFolder() : CString();
  // The files travel with the project; a video whose files cannot follow
  // it is not saved.
  if (!folder.IsEmpty() &&
      (!CopyIntoSaveFolder(m_strVideoFile, folder) || !CopyIntoSaveFolder(m_strTelemetryFile, folder)))
    return CString();
  const int folderSet = folder.IsEmpty() ? 0 : 1;
  CString settings;
  // The order must match the reads in Load, which takes the values by position after the label.
  settings.Format("(%s) <{>%s<}> %lf %d %d %lf %d %d %lf <{>%s<}> %d %lf %lf %lf %d %d %d", kTagVideo,
                  static_cast<const char*>(OvGetSavedResourceName(m_strVideoFile, folderSet)), m_dFOV,
                  m_bShowCameraLine, static_cast<int>(m_nCameraLineColor), m_dCameraLineLength, m_bShowProjector,
                  static_cast<int>(m_nProjectorColor), m_dProjectorLength,
                  static_cast<const char*>(OvGetSavedResourceName(m_strTelemetryFile, folderSet)), m_bUseTelemetry,
                  m_dOpacity, m_dCameraLineAlpha, m_dProjectorAlpha, m_nVolume, m_bMute, m_bAutoPlay);
  CString own;
  // The pose comes first and without a label, because Load reads it from the start of the record
  // before it looks for the video's label.
  own.Format("%s%d %lf %lf %lf  %lf %lf %lf %s", "", m_nHeightType, m_dX, m_dY, GetHeight(kHeightOwn), m_dYaw,
             m_dPitch, m_dRoll, static_cast<const char*>(settings));
  return own + CAttachmentMoveable::GetStringToSave();
}
