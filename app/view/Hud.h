// CHud: the head-up display. In this form it draws nothing and holds
// nothing; the controller still starts, draws and unloads it in its order,
// and the render window asks it whether it takes the mouse (it never does:
// it has no controls, no capture and no pan bars to be on).
// Threads: the browser's thread only.
#pragma once

class CHud {
 public:
  // The layer bits of the navigation control and of the pan bars.
  static constexpr int kLayerControl = 0x1;
  static constexpr int kLayerPanBars = 0x20;

  void InitHud() {}
  void Unload() {}
  void DrawHud() {}
  void ShowUnloadMessage() {}
  void SetHudLayers(int layers) { m_nHudLayers = layers; }

  // Whether the window point (x, y) lies on a control or on a pan bar, and
  // whether the display holds the mouse.
  int IsPtInHudControl(int /*x*/, int /*y*/) const { return 0; }
  int IsPtOnHudPanBar(int /*x*/, int /*y*/) const { return 0; }
  int GetCapture() const { return 0; }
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
  int HandleCursor(int /*x*/, int /*y*/) { return 0; }
  // A mouse message of the view; 1 when the display handled it.
  int OnMessage(unsigned /*message*/, unsigned /*param*/, unsigned /*pointWord*/) { return 0; }

  // Switches the message bar over the view's top 70 rows on or off. The
  // measurement tools switch it on while they measure; their texts reach
  // the page as its "MessageBarText" (CMain::SetMessageText), since nothing
  // on this platform draws the bar itself. With save, the top strip would
  // be kept to restore it under the bar; the engine gives no drawing
  // context here, so nothing is kept.
  void UseMessageBar(int on, int /*save*/) { m_bMessageBar = on; }
  // Whether the bar is on.
  int IsMessageBarOn() const { return m_bMessageBar; }

  // The layers the page last asked for (1000 of its SetParam).
  int m_nHudLayers = 0;
  int m_bPanBarsActive = 0;
  int m_bMessageBar = 0;
};
