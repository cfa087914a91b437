// CVideoOnTerrain: a video camera in the world whose video (a file or a
// stream) the engine projects from the camera's pose onto the terrain, with
// a camera line and a projector frustum, optional telemetry that moves the
// camera along its recorded flight, and playback control. The object keeps
// the pose, the projection settings and the playback state, and hands them
// to the engine's video calls; where those answer as unavailable (20008)
// the rules below still hold: no length, no position, no telemetry, and a
// rate direction given up after its first refusal.
//
// Draw is guarded against re-entry (an engine callback during creation
// cannot run it again). The camera asks CanSeek for its rewind and
// fast-forward controls, ShowProjector when it rides in the video, and
// IsMoving to tell a telemetry-driven video from a still one.
// Threads: the browser's thread only.
#pragma once

#include "app/base/bridge/LomixModel.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "engine/api/stubs/LomixStubs.h"
#include "wximpl/string/String.h"

class CMenu;

class CVideoOnTerrain : public CAttachmentMoveable {
 public:
  static constexpr unsigned kCmdPlayPause = 45136;
  static constexpr unsigned kCmdStop = 45137;
  static constexpr unsigned long kFlags = 0x88000;
  static constexpr int kLoadedCode = 40067;
  static constexpr long kLargeVideo = 0x500000;
  static constexpr int kStatusMessage = 7;

  explicit CVideoOnTerrain(int kind = 0);
  ~CVideoOnTerrain() override;

  // --- Playback (each answers 0 without a video instance unless said) ---
  int SetPlay(int play);
  int PlayVideo(int mode);
  int StopPlay();
  int CanSeek();
  double GetVideoLength();
  double GetVideoPosition();
  int SetVideoPosition(double seconds);
  int Seek(double speed);
  // 0 for rate 0; else whether the rate's direction may still be tried
  // (a refusal by the engine gives that direction up).
  int SetRate(double rate);
  // 1 playing, 0 paused, 2 stopped.
  int GetPlayStatus();
  int GetStop();
  int ShowProjector(int show);
  int SetImage(VARIANT image, long kind, VARIANT extra);
  void SetVideoFileName(const CString& address);
  // Whether telemetry drives the video (it is stepped every frame).
  int IsMoving() const { return !m_bStandsStill; }
  virtual int CanPlayVideo() { return !m_bPlaying; }

  // 1 when the largest local video file of the store passes 5 MiB.
  static int VeryLargeVideoObjectExist();
  static int VideoStatusCallback(void* object, _VideoStatus status);
  // The page's creation call; 0 with the new object in *out, else
  // 0x80000000.
  static int ComCreateVideoOnTerrain(const CString& address, double x, double y, double height, double yaw,
                                     double pitch, int heightType, long parent, const CString& name,
                                     CVideoOnTerrain** out);

  // --- The placeable object ---
  void Show(int show) override;
  int GetDefaultList() override { return m_nDefaultList; }
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override;
  int Move() override;
  int IsValid() override { return m_Video.GetInstance() != nullptr; }
  CString GetStringToSave() override;
  int Load(const CString& record) override;
  CString GetType() override { return CString("Video On Terrain"); }
  int Draw() override;
  void* GetNextInstance(int& cursor) const override {
    cursor = 0;
    return m_Video.GetInstance();
  }
  int MinimumRequirement() override { return !m_strVideoFile.IsEmpty(); }
  CMoveable2* CreateCopy(int kind) override;
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override { m_Video.GetWorldBox(&min, &max); }
  void OnCommand(unsigned command) override;
  int LoadMenu(CMenu* menu) override;
  int GetIconIndex() override { return 30; }
  void ObjectLoadCallback(int code) override;
  void RecalculateAttachPosition(CMoveable2* target) override;
  void GetAttachPoint(_MPTVIEWPOINT& out, int mode) override;
  void AddVideoMenu(CMenu* menu);

  CLomix3D m_Video;
  int m_nDefaultList = 1;
  CString m_strVideoFile;
  CString m_strLoadedVideoFile;
  double m_dFOV = 53.0;
  int m_bShowCameraLine = 1;
  unsigned m_nCameraLineColor = 0x00FF00;
  double m_dCameraLineLength = 1000000.0;
  int m_bShowProjector = 1;
  unsigned m_nProjectorColor = 0x404040;
  double m_dProjectorLength = 5.0;
  CString m_strTelemetryFile;
  int m_bUseTelemetry = 0;
  double m_dOpacity = 1.0;
  double m_dCameraLineAlpha = 0.8;
  double m_dProjectorAlpha = 0.6;
  int m_nVolume = 100;
  int m_bMute = 0;
  int m_bAppliedMute = 0;
  int m_bAutoPlay = 1;
  double m_dRate = 1.0;
  int m_bForwardRateOK = 1, m_bBackwardRateOK = 1;
  int m_bPlaying = 1;
  int m_bLoading = 0;
};

// Clear while a video's Draw runs: a Draw reached from inside it answers 1
// at once.
extern int g_AllowAccess;
// Cleared when a video cannot be created.
extern int g_bDisableInput;
