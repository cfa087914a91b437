// CHud: the head-up display. In this form it draws nothing and holds
// nothing; the controller still starts, draws and unloads it in its order.
// Threads: the browser's thread only.
#pragma once

class CHud {
 public:
  void InitHud() {}
  void Unload() {}
  void DrawHud() {}
  void SetHudLayers(int layers) { m_nHudLayers = layers; }

  // The layers the page last asked for (1000 of its SetParam).
  int m_nHudLayers = 0;
};
