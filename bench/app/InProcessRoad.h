// The application's in-process road, as the benchmarks time it: a fresh
// application on an offscreen window, a project opened with OnFileOpen and
// drawn by OnIdle until enough frames in a row report quality 100, then
// idle frames of the complete view (each with its one-millisecond sleep).
// The blocks stream in between frames, as they do for a browser's frames
// (the terrain engine is made when OnFileOpen opens the database: a
// data-from-disk switch set before the open would not reach it).
#pragma once

#include <chrono>
#include <string>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/gl/OffscreenWindow.h"

namespace orvbench {

struct tInProcessTimes {
  double openMs = 0;      // OnFileOpen to the complete view
  double fileOpenMs = 0;  // OnFileOpen alone (the database opened, the first frame at the home position)
  int openFrames = 0;     // the idle frames until the complete view
  double frameMs = 0;     // one idle frame of the complete view
};

// Counts the frames in a row that reported quality 100.
class CompleteSink : public orvtest::QualitySink {
 public:
  int OnRenderQualityChanged(int quality) override {
    inRow = quality == 100 ? inRow + 1 : 0;
    return QualitySink::OnRenderQualityChanged(quality);
  }
  int inRow = 0;
};

// false when the view was not complete.
inline bool RunInProcess(const std::string& project, int width, int height, int completeFrames, int frames,
                         tInProcessTimes* out) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  constexpr int kIdleBound = 100000;
  OffscreenWindow window(width, height);
  CompleteSink sink;
  _Module.SetSite(&sink);
  bool ok = false;
  {
    COrvandelXApp app;
    if (app.InitInstance(window.Info(), nullptr) == 1) {
      const Clock::time_point start = Clock::now();
      ok = OVGetMain()->OnFileOpen(CString(project.c_str())) == 1;
      out->fileOpenMs = ms(Clock::now() - start);
      for (int i = 0; ok && sink.inRow < completeFrames && i < kIdleBound; ++i) {
        app.OnIdle();
        ++out->openFrames;
      }
      ok = ok && sink.inRow >= completeFrames;
      out->openMs = ms(Clock::now() - start);
      const Clock::time_point first = Clock::now();
      for (int i = 0; ok && i < frames; ++i) app.OnIdle();
      out->frameMs = ms(Clock::now() - first) / frames;
      app.ExitInstance();
    }
  }
  _Module.SetSite(nullptr);
  return ok;
}

}  // namespace orvbench
