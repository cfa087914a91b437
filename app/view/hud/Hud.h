// CHud: the head-up display, one per application (OVGetHud). It owns the
// navigation control and draws it over the top-right corner of the view at
// the end of every frame, hands it the render window's mouse messages and
// cursor updates first, keeps the display's layer bits and colours with
// their settings, the message bar over the top 70 rows, the pan bars at the
// view's edges and the unloading picture shown while a project closes.
//
// Its 2D parts draw through a drawing context (HudDC.h) that draws nothing
// on this platform; the navigation control draws through the engine's
// screen textures and is visible. The flight instruments are in
// HudInstruments.h and HudDraw.cpp; nothing draws them.
//
// Sources: Hud.cpp (layers, colours, frame, mouse, message
// bar, unloading), HudDraw.cpp (instruments), HudPanBars.cpp (the pan
// bars, which DrawPanBars hands the drawing context).
// Threads: the browser's thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/view/hud/HudControl.h"
#include "app/view/hud/HudDC.h"
#include "app/view/hud/HudInstruments.h"
#include "app/view/hud/HudPanBars.h"
#include "app/view/hud/HudText.h"
#include "wximpl/geometry/Point.h"

class CBitmap;
class CPlane;
class CRender;
class IHudWindow;

// The view centre in screen coordinates as of the last DrawHud;
// (-1000, -1000) before.
extern int g_ptRenderCenterInScreenCoordsX, g_ptRenderCenterInScreenCoordsY;

class CHud {
 public:
  // The layer bits of the navigation control and of the pan bars.
  static constexpr int kLayerControl = 0x1;
  static constexpr int kLayerPanBars = 0x20;
  // The pan bars' cursor kinds: left, right, top, bottom.
  static constexpr int kCursorPanLeft = 35, kCursorPanRight = 36, kCursorPanTop = 37, kCursorPanBottom = 38;
  // The pens and brushes, by their place in m_Pen.
  enum PenIndex {
    kThinPlane, kThickPlane, kThickRed, kThinCamera, kHairCamera, kThinPlane2, kBrushPlane, kBrushRed,
    kBrushRecord,  // the brush made from a brush record of style 0
    kPens
  };
  // The display's fonts, by their place in m_Font: 13 x 8 and 13 x 10
  // (weight 0), 50 x 40 (weight 2) and "Arial" 14 x 6 (weight 1).
  enum FontIndex { kFontSmall, kFontWide, kFontLarge, kFontBar, kFonts };
  // The height of the message bar's strip.
  static constexpr int kMessageBarRows = 70;

  CHud();
  ~CHud();
  CHud(const CHud&) = delete;
  CHud& operator=(const CHud&) = delete;

  // What the display works with: the window it draws over, the camera and
  // the render settings (each may be null), passed on to the control.
  void SetView(IHudWindow* window, CPlane* plane, CRender* render);
  // The window goes away: the display and its control draw and take
  // nothing until a window is set again.
  void ForgetWindow(IHudWindow* window) {
    if (m_pWindow == window) SetView(nullptr, nullptr, nullptr);
  }
  // The command the ring's marker sends (the page's command 7008).
  void SetCommand(std::function<void(long)> command);
  // The drawing context of the 2D parts (null: the platform's, which draws
  // nothing). Not owned.
  void SetDC(IHudDC* dc) { m_pDC = dc; }
  // The window the display draws over; null without.
  IHudWindow* GetWindow() const { return m_pWindow; }
  IHudDC& DC();
  // Whether the central controller is loading or closing a project
  // (defaults: the application's services).
  std::function<bool()> m_IsLoading, m_IsClosing;

  // Reads the settings, makes the pens, brushes and fonts, prepares the
  // unloading picture and tints the control.
  void InitHud();
  // The frame's overlay step: sizes the view (the window's client area; with
  // useEngineSize the engine's render size) and draws the control.
  void DrawHud(int useEngineSize = 0);
  void ShowUnloadMessage();
  void Unload();
  void SetHudLayers(int layers);
  void SetColor(unsigned long plane, unsigned long camera);

  // Whether the window point (x, y) lies on the control or on a pan bar,
  // and whether the display holds the mouse.
  int IsPtInHudControl(int x, int y) const;
  int IsPtOnHudPanBar(int x, int y, unsigned* bars = nullptr) const;
  int GetCapture() const { return m_Control.GetCapture(); }
  // Shows (1) or hides (0) the pan bars while an object is edited; the
  // previous pan-bar bit (0 or kLayerPanBars).
  int ActivatePanBars(int on) {
    const int previous = m_nHudLayers & kLayerPanBars;
    m_bPanBarsActive = on;
    SetHudLayers(on ? (m_nHudLayers | kLayerPanBars) : (m_nHudLayers & ~kLayerPanBars));
    return previous;
  }
  // Shows (1) or hides (0) the navigation control (layer bit 0); whether
  // it is shown.
  void SetActiveHUD(int on) { SetHudLayers(on ? (m_nHudLayers | kLayerControl) : (m_nHudLayers & ~kLayerControl)); }
  int GetActiveHud() const { return m_nHudLayers & kLayerControl; }
  // Sets the display's own cursor for the window point; 1 when it did.
  int HandleCursor(int x, int y);
  // A mouse message of the view; 1 when the display handled it.
  int OnMessage(unsigned message, unsigned param, unsigned pointWord);

  // Switches the message bar over the view's top 70 rows on or off. The
  // measurement tools switch it on while they measure; their texts reach
  // the page as its "MessageBarText" (CMain::SetMessageText). With save
  // the top strip is kept to restore it under the bar; the engine gives no
  // drawing context here, so nothing is kept.
  void UseMessageBar(int on, int save);
  int IsMessageBarOn() const { return m_bMessageBar; }
  // Draws the bar: 1 when it drew (only with the bar flag set, the bar on
  // and a text to show).
  int DrawMessageBar();
  int ForceDrawMessageBar();
  // Outlined text: black at the eight neighbours, then the plane colour.
  void OffsetTextOut(const std::string& text, int x, int y, int right);
  bool HasUnloadPicture() const { return !m_Unload.pixels.empty(); }
  const CUnloadPicture& GetUnloadPicture() const { return m_Unload; }
  // Makes the unloading picture from bitmap bytes (the resource's).
  void PrepareUnloadMessage(const unsigned char* data, std::size_t length);

  // --- The instruments and the pan bars (HudDraw.cpp; nothing calls them)
  void SetHudDimensions();
  // The layout of the instruments (m_Instruments): the frame, the yaw tape,
  // the horizon ladder (sized by the render settings' zoom factor and the
  // window's client area) and the two counters.
  void SetHudFrame(int left, int top, int right, int bottom);
  void SetDirection(int width, int centreX, int y, int ticks, int span);
  void SetArtHorizon(int height, int degreesPerLine, int inner, int outer, int tick);
  void SetSpeedCounter(int x, int y);
  void SetElevationCounter(int x, int y);
  void DrawFrame();
  void DrawCenterSign();
  void DrawSmallCenter();
  void DrawBigCenter();
  void DrawYaw(double yaw, double target);
  void DrawArtHorizon(double pitch, double roll, double target);
  // The compass arrow towards the camera's view heading (nothing without
  // the camera), or towards the given view yaw.
  void DrawCompass();
  void DrawCompass(double viewYaw);
  void DrawSpeed(double v);
  void DrawHeight(double v);
  // The symbols of DrawSymbol.
  enum HUD_SYMBOL { kSymbolPlay = 0, kSymbolPause = 1, kSymbolRecord = 2 };
  // Status text right-aligned at the top and a symbol beside it; with blink
  // they show only while the blink timer (one second on, one off) is
  // positive.
  void DrawText(const char* text, int blink);
  void DrawSymbol(HUD_SYMBOL symbol, int blink);
  void DrawGpsDir(const std::string& text);
  // The direction, altitude and position lines at the top of the view.
  void DrawTextHud();
  // The measuring scale at the cursor.
  void DrawMeasureScale();
  // The position (x, y) as latitude and longitude or as X and Y, at the two
  // points.
  void TextOutPositionHelper(double x, double y, CPoint p1, CPoint p2);
  // A latitude or longitude in the user's location type and unit, with the
  // camera's height above the ground choosing the decimals.
  std::string LatLongToUser(double value, int& chars);
  void DrawPanBars();
  // A monochrome mask of the bitmap with the key colour as background (-1:
  // the colour of its first pixel), and the bitmap drawn through it.
  CBitmap* CreateMask(void* dc, CBitmap* bitmap, unsigned long key);
  void DrawTrans(void* dc, int x, int y, CBitmap* bitmap, unsigned long key, unsigned char alpha);

  // The layers the page last asked for (1000 of its SetParam).
  int m_nHudLayers = 0;
  int m_bPanBarsActive = 0;
  int m_bMessageBar = 0;
  // The application module's switch of the bar (nothing sets it here) and
  // the bar's text and alignment.
  int m_bDrawMessageBar = 0;
  std::string m_strMessage;
  int m_bLeftAligned = 0;
  int m_bEnabled = 1;
  int m_nOriginX = 0, m_nOriginY = 0;
  int m_nWidth = 0, m_nHeight = 0, m_nCenterX = 0, m_nCenterY = 0;
  unsigned long m_PlaneColor = 0xFFFFFF, m_CameraColor = 0xFF0000;
  CHudPen m_Pen[kPens];
  int m_nPenCreations = 0;
  CHudFont m_Font[kFonts];
  // The font selected for drawing (InitHud: the 13 x 8 font).
  int m_nCurrentFont = kFontSmall;
  int m_bNeedInitControl = 1;
  int m_bStripSaved = 0;
  CHudControl m_Control;
  CHudPanBars m_PanBars{this};
  CHudInstruments m_Instruments;
  double m_dBlink = 0;

 private:
  void MakePens();
  void MakeFonts();
  // One blink step: whether a blinking item shows in this frame.
  bool BlinkShows(int blink);
  // A centre mark: arms from..to on both sides and up to up, a circle of
  // the radius.
  void DrawCentreMark(int from, int to, int up, int radius);
  // Frames a counter's text rectangle with the plane brush.
  void FrameCounter(int left, int top, int right, int bottom);
  IHudWindow* m_pWindow = nullptr;
  CPlane* m_pPlane = nullptr;
  CRender* m_pRender = nullptr;
  IHudDC* m_pDC = nullptr;
  CUnloadPicture m_Unload;
};
