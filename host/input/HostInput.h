// CHostInput: plays mouse and key input into the plug-in's window as the
// browser would. Each call first updates the window system's state (the
// global mouse position and the button), then hands one event record to the
// sink that the owner sets: in tests, the event translation on the
// registered main window; in the host program, the plug-in's event entry.
//
// Points are in plug-in coordinates; the host window converts them to the
// screen. While a button is held, the modifiers of its press stay down, so
// idle events carry them. Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/input/HostWindow.h"
#include "platform/carbon/Events.h"

enum class EMouseButton {
  kLeft,    // a plain click
  kRight,   // a control-click
  kMiddle,  // a command-click
};

class CHostInput {
 public:
  // Receives each event; returns what the plug-in returns for it.
  using Sink = std::function<int(const EventRecord&)>;

  // The window must outlive the input.
  explicit CHostInput(CHostWindow* window) : m_window(window) {}

  void SetSink(Sink sink) { m_sink = std::move(sink); }

  // The browser delivers neither key events nor the wheel to the plug-in on
  // this platform; tests play them into the render window's handlers
  // through this sink: a key going down or up (its code and whether it goes
  // down), and a wheel turn (flags, delta and the mouse in plug-in
  // coordinates, answering the handler's result).
  struct TestSink {
    std::function<void(int code, bool down)> key;
    std::function<int(unsigned flags, int delta, HostPoint where)> wheel;
  };
  void SetTestSink(TestSink sink) { m_testSink = std::move(sink); }

  // Moves the mouse to (x, y) and sends an idle event.
  int MoveTo(int x, int y);
  // Presses or releases a button at the mouse position; extraModifiers are
  // held in addition to the button's own (command with control, say).
  int Press(EMouseButton button, uint16_t extraModifiers = 0);
  int Release(EMouseButton button, uint16_t extraModifiers = 0);
  // Presses at the path's first point, moves through the rest and releases
  // at the last; returns the release's result. An empty path does nothing.
  int Drag(const std::vector<HostPoint>& path, EMouseButton button = EMouseButton::kLeft);
  // A key-down and a key-up of the code; returns the key-up's result.
  int Key(uint32_t code);
  // An idle (null) event at the mouse position. Afterwards keys pressed and
  // released before it read as up.
  int Idle();

  // Holds a key (the key state the plug-in reads says so) and tells the
  // test sink; releases it. Codes outside 0-255 are ignored.
  void HoldKey(int code);
  void ReleaseKey(int code);
  // Turns the wheel by delta at the mouse position (0 without a sink).
  int Wheel(int delta, unsigned flags = 0);

 private:
  int Send(uint16_t what, uint32_t message = 0);

  CHostWindow* m_window;
  Sink m_sink;
  TestSink m_testSink;
  HostPoint m_mouse{0, 0};
  uint16_t m_heldModifiers = 0;
  uint32_t m_ticks = 0;
};
