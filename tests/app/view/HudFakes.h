// The head-up display's surroundings for tests without a graphics context:
// a window with a cursor, capture, focus and cursor kinds of its own, and
// screen textures that record every draw (picture, corners, colour).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/view/hud/HudTextures.h"
#include "app/view/hud/HudWindow.h"

namespace orvtest {

class FakeHudWindow : public IHudWindow {
 public:
  bool IsHudWindowValid() override { return valid; }
  void GetHudClientSize(int& w, int& h) override { w = width, h = height; }
  void GetHudCursor(int& x, int& y) override { x = cursorX, y = cursorY; }
  void HudClientToScreen(int& x, int& y) override { x += screenX, y += screenY; }
  bool IsHudCursorOverWindow() override { return cursorOver; }
  bool IsHudWindowUnderPoint(int, int) override { return windowUnderPoint; }
  void HudSetCapture() override { capture = true; }
  bool HudHasCapture() override { return capture; }
  void HudReleaseCapture() override { capture = false; }
  void HudTakeFocus() override { ++focus; }
  void HudSetCursor(int kind) override { cursors.push_back(kind); }
  int GetHudNavMode() override { return navMode; }
  void GetHudViewCentre(double* c) override {
    for (int k = 0; k < 3; ++k) c[k] = centre[k];
  }

  bool valid = true;
  int width = 640, height = 480, screenX = 0, screenY = 0;
  int cursorX = 0, cursorY = 0;
  bool cursorOver = true, capture = false;
  // Whether the window under any point is this one.
  bool windowUnderPoint = true;
  int focus = 0, navMode = 0;
  double centre[3] = {-1, -1, -1};
  std::vector<int> cursors;
};

// Textures as their PNG headers give them; draws recorded by resource
// order of creation.
class RecordingHudTextures : public IHudTextures {
 public:
  struct Draw {
    int texture;  // the order of its creation, from 1
    float corners[8];
    std::uint32_t colour;
    int mode;
  };
  RecordingHudTextures() { InstallHudTextures(this); }
  ~RecordingHudTextures() override { InstallHudTextures(nullptr); }
  RecordingHudTextures(const RecordingHudTextures&) = delete;
  RecordingHudTextures& operator=(const RecordingHudTextures&) = delete;

  int Create(unsigned char* data, int size, int* w, int* h, void** texture) override {
    if (!data || size < 24 || data[1] != 'P') return 20010;
    auto be = [&](int at) { return (data[at] << 24) | (data[at + 1] << 16) | (data[at + 2] << 8) | data[at + 3]; };
    *w = be(16), *h = be(20);
    handles.push_back(std::make_unique<int>(int(handles.size()) + 1));
    *texture = handles.back().get();
    ++live;
    return 0;
  }
  int Delete(void*) override {
    --live;
    return 0;
  }
  int Render(void* texture, _LomixTextureParams* p, int mode) override {
    Draw d{*static_cast<int*>(texture), {}, p->colour, mode};
    for (int i = 0; i < 4; ++i) d.corners[2 * i] = p->corners[i].x, d.corners[2 * i + 1] = p->corners[i].y;
    draws.push_back(d);
    return 0;
  }
  int PreRender() override {
    draws.clear();
    return 0;
  }
  int PostRender() override { return 0; }
  bool IsKeyHeld(int) override { return keyHeld; }

  // The last draw of the texture made n-th (from 1); null when none.
  const Draw* Last(int texture) const {
    for (auto it = draws.rbegin(); it != draws.rend(); ++it)
      if (it->texture == texture) return &*it;
    return nullptr;
  }
  std::vector<std::unique_ptr<int>> handles;
  std::vector<Draw> draws;
  int live = 0;
  bool keyHeld = false;
};

}  // namespace orvtest
