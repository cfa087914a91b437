// CHudControl: the navigation control over the top-right corner of the
// view: a compass ring turning with the camera, a joystick with four
// arrows, an elevation bar with six zoom stops, a pitch lever and a dimmer
// that sets the control's own transparency. The head-up display owns it,
// draws it once a frame and hands it the render window's mouse messages;
// everything it does to the view goes through the camera.
//
// Coordinates are control coordinates (pixels from the control's top-left,
// y down); the origin is set by every Draw. The control never trusts a
// message's point: it reads the cursor itself.
//
// The per-part arithmetic (placing, fading, the joystick step, the dimmer,
// the elevation bar, the masks) is in HudControlParts.h, HudElevation.h and
// HudMask.h; HudControlDrags.cpp holds the messages, the cursor and the
// drags.
// Threads: the browser's thread only.
#pragma once

#include <functional>

#include "app/view/hud/HudControlParts.h"
#include "app/view/hud/HudElevation.h"
#include "app/view/hud/HudMask.h"

class CPlane;
class CRender;
class IHudWindow;

class CHudControl {
 public:
  // The pictures, by their place in m_Img.
  enum Picture {
    kRing, kRingOverlay, kBar, kKnob, kFixed1, kFixed2, kHover, kDimmer, kJoyPan, kJoyTurn, kJoyKnob,
    kPitchScale, kPitchLever, kStopHighlight, kPitchLever2, kPitchScale2, kPictures
  };
  enum MaskIndex { kMaskOutline, kMaskRing, kMaskArrows, kMaskStops, kMasks };
  // The drag flags and the zoom-stop hover bits.
  static constexpr unsigned kDragElevation = 0x1, kDragCompass = 0x2, kDragJoystick = 0x4, kArrowUp = 0x8,
                            kArrowRight = 0x10, kArrowDown = 0x20, kArrowLeft = 0x40, kDragDimmer = 0x80,
                            kDragPitch = 0x100, kArrows = 0x78, kStopBits = 0x7E00;
  // The hover bit of each zoom stop, stop 0 to 5.
  static constexpr unsigned kStopBit[CHudElevationBar::kStops] = {0x4000, 0x1000, 0x800, 0x400, 0x2000, 0x200};
  // The mouse messages it takes and the left-button bit of their wParam.
  static constexpr unsigned kMsgMove = 8, kMsgLeftDown = 6, kMsgLeftUp = 4, kMsgDoubleClick = 3, kLeftButton = 0x100;
  // The cursor kinds it sets.
  static constexpr int kCursorArrow = 8, kCursorHand = 10, kCursorDrag = 30;
  // The control's width: the head-up display places it this far left of
  // the view's right edge.
  static constexpr int kWidth = 105;

  CHudControl();
  ~CHudControl();
  CHudControl(const CHudControl&) = delete;
  CHudControl& operator=(const CHudControl&) = delete;

  // What the control works with (each may be null): the window it draws
  // over, the camera, the render settings (picking), the command of the
  // ring's marker (the page's command 7008) and the tint to set when the
  // settings hold no transparency (CHud::SetColor(0xFFFFFF, 0xFFFFFF)).
  void SetView(IHudWindow* window, CPlane* plane, CRender* render) {
    m_pWindow = window, m_pPlane = plane, m_pRender = render;
  }
  void SetCommand(std::function<void(long)> command) { m_Command = std::move(command); }
  void SetWhiteTint(std::function<void()> tint) { m_WhiteTint = std::move(tint); }

  // Loads the pictures and masks and sets the control up; the initialised
  // flag is the AND of every load and of a sound zoom-stop mask.
  int Init();
  // Stores the transparency and deletes the textures.
  void Uninit();
  // One frame at origin (x, y): applies the joystick and draws the parts.
  void Draw(int x, int y);
  // One mouse message; 1 when consumed.
  int OnMessage(unsigned message, unsigned wParam, unsigned lParam);
  // Sets the window's cursor for the client point; 1 when it set one.
  int HandleCursor(int x, int y);
  // Whether the control point lies on the outline.
  bool PtInControl(int x, int y) const { return m_bInitialised && m_Mask[kMaskOutline].CheckMask(x, y, 255); }
  void TranslatePt(int& x, int& y) const { x -= m_nOriginX, y -= m_nOriginY; }
  // The tint of the eleven tinted pictures.
  void SetColor(unsigned long colour);

  bool IsInitialised() const { return m_bInitialised != 0; }
  int GetCapture() const { return m_bCaptured; }

  // The parts' state, read by the head-up display and tests.
  int m_bInitialised = 0;
  CControlImg m_Img[kPictures];
  void* m_Texture[kPictures] = {};
  CMask m_Mask[kMasks];
  int m_nOriginX = 0, m_nOriginY = 0;
  double m_dHoverAlpha = 1.0;
  int m_nBarPosition = 0, m_nGrabOffset = 0;
  int m_bCaptured = 0, m_bButtonHeld = 0;
  unsigned m_nDrag = 0;
  CHudElevationBar m_Bar;
  double m_dOrbitRadius = 0;
  double m_OrbitCentre[3] = {0, 0, 0};  // x, height, y
  double m_dCompassStartAngle = 0, m_dCompassStartYaw = 0, m_dCompassPitchOffset = 0;
  double m_dJoyOffsetX = 0, m_dJoyOffsetY = 0, m_dJoyTargetX = 0, m_dJoyTargetY = 0;
  double m_dTransparency = 1.0;
  double m_dDimmerAngle = 63.0;
  double m_dPitchAngle = 0;  // the lever's angle, -90..0
  int m_bPanMode = 1;
  double m_LastViewpoint[6] = {0, 0, 0, 0, 0, 0};
  // The bar keeps the user's position this long (ms) after a drag.
  double m_dBarTimeout = 0;
  unsigned long m_nDragFrame = 0;

 private:
  void GetCursorPos(int& x, int& y) const;
  bool NavigationMode2() const;
  double CalcAlpha(double alpha, bool active, double max, double min) const;
  int PlaneHeightToBarPosition();
  void CalcJoystickOffset();
  void CalcBarPitchOffset();
  void CalcDimmerOffset();
  bool StartOrbit();
  void OnLeftDown(int x, int y);
  int OnMove(unsigned wParam);
  int OnLeftUp(int x, int y);
  void OnDragJoystick(int x, int y);
  void OnDragElevation(int x, int y, int click);
  void OnDragCompass(int x, int y);
  void OnDragDimmer(int x, int y);
  void OnDragPitch(int x, int y);
  // Moves the camera round the orbit centre by the orbit radius along the
  // azimuth and elevation, looking at the centre (its view pitch off the
  // aim by pitchOffset).
  void OrbitTo(double azimuth, double elevation, double pitchOffset);
  int Render(Picture picture, double alpha, double angle);
  bool HitsAnyPart(int x, int y) const;

  IHudWindow* m_pWindow = nullptr;
  CPlane* m_pPlane = nullptr;
  CRender* m_pRender = nullptr;
  std::function<void(long)> m_Command;
  std::function<void()> m_WhiteTint;
};
