// CRoute: the routes of a project. In this form there are none: nothing is
// read, nothing is found, nothing plays. The calls the saved locations and
// the camera make on the motion-pattern route are recorded as text in
// m_Calls, for tests; the routes subsystem replaces them.
// Threads: the browser's thread only.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

class CSerialNum;

class CRoute {
 public:
  void UnLoad() {}
  // The route of an identity; null (there are none).
  CSerialNum* FindSerial(unsigned long /*serial*/, unsigned long /*instance*/) { return nullptr; }
  // Whether any route plays (index -1: any).
  int IsPlaying(int /*index*/) {
    Record("IsPlaying");
    return 0;
  }
  void Stop() { Record("Stop"); }
  void SetTemporaryRoute(int on, int kind) { Record("SetTemporaryRoute", {double(on), double(kind)}); }
  void SetReference(int type, double x, double height, double y, double distance, double pitch) {
    Record("SetReference", {double(type), x, height, y, distance, pitch});
  }
  void SetPatternRouteElevation(double elevation) { Record("SetPatternRouteElevation", {elevation}); }

  std::vector<std::string> m_Calls;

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
