// The application's in-process road, as the benchmarks time it: a fresh
// application on an offscreen window, a project opened with OnFileOpen and
// drawn by OnIdle until enough frames in a row report quality 100, then
// idle frames of the complete view (each with its one-millisecond sleep).
// The blocks stream in between frames, as they do for a browser's frames
// (the terrain engine is made when OnFileOpen opens the database: a
// data-from-disk switch set before the open would not reach it).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/view/camera/Plane.h"
#include "engine/api/terrain/LomixFrame.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/gl/OffscreenWindow.h"

namespace orvbench {

struct tInProcessTimes {
  double openMs = 0;      // OnFileOpen to the complete view
  double fileOpenMs = 0;  // OnFileOpen alone (the database opened, the first frame at the home position)
  int openFrames = 0;     // the idle frames until the complete view
  double frameMs = 0;     // one idle frame of the complete view
  // One frame of the engine alone (LomixRender and LomixViewRender) on the
  // application's context from its camera, when asked for.
  double engineFrameMs = 0;
  // The median over the rounds of the engine's frames' time divided by
  // the idle frames' (when the engine's frames were asked for).
  double frameRatio = 0;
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

// engineFrames: time as many frames of the engine alone too, in rounds
// that alternate with the idle frames, so that a change in the machine's
// load falls on both alike. false when the view was not complete.
inline bool RunInProcess(const std::string& project, int width, int height, int completeFrames, int frames,
                         tInProcessTimes* out, bool engineFrames = false) {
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
      // Rounds of a few frames each, the idle frames then the engine's: the
      // ratio of the two in each round meets nearly the same load, and the
      // median over the rounds leaves out those a burst hit on one side.
      constexpr int kRounds = 20;
      constexpr double kMinNearClip = 2;  // metres, as the application passes it
      Clock::duration idle{}, engine{};
      std::vector<double> ratios;
      for (int r = 0; ok && r < kRounds; ++r) {
        const int n = frames * (r + 1) / kRounds - frames * r / kRounds;
        if (n == 0) continue;
        Clock::time_point t = Clock::now();
        for (int i = 0; i < n; ++i) app.OnIdle();
        const Clock::duration idleRound = Clock::now() - t;
        idle += idleRound;
        CPlane* plane = OVGetPlane();
        if (!engineFrames || plane == nullptr || plane->GetViewPoint() == nullptr) continue;
        const _MPTVIEWPOINT camera = *plane->GetViewPoint();
        t = Clock::now();
        for (int i = 0; i < n; ++i) {
          _MPTVIEWPOINT vp = camera;
          LomixRender(&vp, nullptr, kMinNearClip);
          LomixViewRender();
        }
        const Clock::duration engineRound = Clock::now() - t;
        engine += engineRound;
        ratios.push_back(ms(engineRound) / ms(idleRound));
      }
      if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        out->frameRatio = ratios[ratios.size() / 2];
      }
      out->frameMs = ms(idle) / frames;
      out->engineFrameMs = ms(engine) / frames;
      app.ExitInstance();
    }
  }
  _Module.SetSite(nullptr);
  return ok;
}

// Runs fn in a process of its own and hands back what it wrote: every side
// of every road starts as a first open does, and none finds what a side
// before it left in the process (the terrain engine's process-wide words,
// the GL driver's state).
template <class T, class F>
inline bool InChild(F fn, T* out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    T value{};
    const bool ok = fn(&value);
    const bool sent = ok && write(fds[1], &value, sizeof value) == static_cast<ssize_t>(sizeof value);
    std::fflush(nullptr);
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  const ssize_t got = read(fds[0], out, sizeof *out);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got == static_cast<ssize_t>(sizeof *out) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace orvbench
