// CRoute: the routes of a project. In this form no route is read or found;
// what plays is a scripted list of points (m_Script) with the route's
// settings, the jump flag and the motion pattern's radius and speed, which
// the camera's frame step follows. The calls the saved locations and the
// camera make on the motion-pattern route are recorded as text in m_Calls,
// for tests; the routes subsystem replaces them.
// Threads: the browser's thread only.
#pragma once

#include <cstdio>
#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/lomix/Lomix.h"

class CSerialNum;

// The camera's settings of a route ("ROUTE_%d_SETTINGS").
struct tRouteSettings {
  int useRouteElevation = 0;
  int useRouteSpeed = 0;
  int useRouteCameraOffset = 0;
  int changeFlightPitch = 0;
  int roundTrip = 0;
};

// One point of a scripted playback: the viewpoint and camera deltas it
// gives, its jump request and speed; terminate throws "ImmediateTermination"
// instead.
struct tRouteScriptPoint {
  _MPTVIEWPOINT viewpoint{};
  double cameraDeltaYaw = 0, cameraDeltaPitch = 0;
  int jump = 0;
  double speed = 0;
  bool terminate = false;
};

class CRoute {
 public:
  // The pattern kinds: 0 circle .. 3 arc, 4 a route, 5 none.
  static constexpr int kPatternRoute = 4;
  static constexpr int kPatternNone = 5;
  void UnLoad() {}
  // The route of an identity; null (there are none).
  CSerialNum* FindSerial(unsigned long /*serial*/, unsigned long /*instance*/) { return nullptr; }
  // Whether any route plays (index -1: any).
  int IsPlaying(int /*index*/) {
    Record("IsPlaying");
    return m_bPlaying;
  }
  int IsPause(int /*index*/) const { return m_bPause; }
  int IsJump() const { return m_bJump; }
  void SetJump(int jump) { m_bJump = jump; }
  int IsTemporaryRoute() const { return m_bTemporary; }
  int GetCurrentRoute() const { return m_bPlaying || m_bTemporary ? 0 : -1; }
  // The index of the point played last; -1 before the first.
  int GetCurrentPoint() const { return int(m_nNext) - 1; }
  int IsLastPoint(int point) const { return point >= 0 && std::size_t(point) + 1 == m_Script.size(); }
  int RoundTrip(int route) const { return route >= 0 ? m_Settings.roundTrip : 0; }
  const tRouteSettings& GetSettings() const { return m_Settings; }
  int GetModeIndex() const { return m_nPatternKind; }
  // The next scripted point: 1 with its viewpoint, deltas and jump request,
  // 0 at the end; a terminating point throws "ImmediateTermination".
  int PlayNextPoint(_MPTVIEWPOINT& viewpoint, double& cameraDeltaYaw, double& cameraDeltaPitch, int& jump) {
    if (m_nNext >= m_Script.size()) {
      if (m_Settings.roundTrip && !m_Script.empty()) m_nNext = 0;
      return 0;
    }
    const tRouteScriptPoint& point = m_Script[m_nNext++];
    if (point.terminate) throw "ImmediateTermination";
    viewpoint = point.viewpoint;
    cameraDeltaYaw = point.cameraDeltaYaw;
    cameraDeltaPitch = point.cameraDeltaPitch;
    jump = point.jump;
    return 1;
  }
  double GetCurrentPointSpeed() const {
    return m_Settings.useRouteSpeed && m_nNext > 0 ? m_Script[m_nNext - 1].speed : m_dPatternSpeed;
  }
  // The pattern speed within [min, max]; 0 without a pattern kind 0 to 4.
  double SetSpeed(double min, double max, double speed) {
    if (m_nPatternKind < 0 || m_nPatternKind > kPatternRoute) return m_dPatternSpeed = 0;
    return m_dPatternSpeed = std::clamp(speed, min, max);
  }
  // The speed that keeps the pattern's period for a new radius.
  double CalculatePatternNewSpeed(int kind, double radius) const {
    const double perTurn = kind == 0 || kind == 1 ? 2 * 3.14159265358979323846 : 2;
    return m_dPatternRadius > 0 ? m_dPatternSpeed * radius * perTurn / (m_dPatternRadius * perTurn) : m_dPatternSpeed;
  }
  void SetRadius(double radius) { m_dPatternRadius = radius; }
  // The camera asks for a motion pattern around a terrain point, from its
  // own place; the pattern's first point then.
  void SetMotionMode(double x, double y, double cameraX, double cameraY, double cameraHeight, int kind) {
    Record("SetMotionMode", {x, y, cameraX, cameraY, cameraHeight, double(kind)});
    m_nPatternKind = kind;
  }
  // The first scripted point (x, y, height, yaw); 0 without one.
  int GetFirstPoint(double& x, double& y, double& height, double& yaw) const {
    if (m_Script.empty()) return 0;
    const _MPTVIEWPOINT& v = m_Script.front().viewpoint;
    x = v.x, y = v.y, height = v.height, yaw = v.yaw;
    return 1;
  }
  void Stop() {
    Record("Stop");
    m_bPlaying = m_bRecording = 0;
  }
  // Whether a route is being recorded.
  int IsRecording() const { return m_bRecording; }
  // The camera stopped following: its roll, roll rate and speed become 0,
  // unless the played route keeps its own speed (a route, not a pattern).
  void StopFlight(double& roll, double& rollRate, double& speed) {
    Record("StopFlight");
    if (m_Settings.useRouteSpeed && m_nPatternKind >= kPatternRoute) return;
    roll = rollRate = speed = 0;
  }
  void SetTemporaryRoute(int on, int kind) {
    Record("SetTemporaryRoute", {double(on), double(kind)});
    m_bTemporary = on;
  }
  void SetReference(int type, double x, double height, double y, double distance, double pitch) {
    Record("SetReference", {double(type), x, height, y, distance, pitch});
  }
  void SetPatternRouteElevation(double elevation) {
    Record("SetPatternRouteElevation", {elevation});
    m_dPatternElevation = elevation;
  }

  std::vector<std::string> m_Calls;
  std::vector<tRouteScriptPoint> m_Script;
  std::size_t m_nNext = 0;
  tRouteSettings m_Settings;
  int m_bPlaying = 0, m_bPause = 0, m_bJump = 0, m_bTemporary = 0, m_bRecording = 0;
  int m_nPatternKind = kPatternNone;
  double m_dPatternRadius = 0, m_dPatternSpeed = 0, m_dPatternElevation = 0;

 private:
  void Record(const char* name, std::initializer_list<double> args = {}) {
    std::string call = name;
    call += "(";
    const char* separator = "";
    for (double value : args) {
      char text[32];
      std::snprintf(text, sizeof text, "%s%g", separator, value);
      call += text;
      separator = ",";
    }
    m_Calls.push_back(call + ")");
  }
};
