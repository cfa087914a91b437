// The frame with a thousand objects over Europe in the application against
// the bare frame: the same objects as the engine's scene benchmark, here as
// a project the plug-in opens (250 polygons painted on the ground, 250
// lines at 5,000 m, 250 labels in a frame picture, 250 buildings 15 km
// high, tests/support/scenes/EuropeProject.h), against the same project without them
// (same database, same start position), at 1024 x 768 with the plug-in's
// own texels, from two cameras: 300 km up looking 30 degrees down over
// 10 E 45 N, and straight down from 3,000 km over 10 E 50 N.
//
// Each side runs in a process of its own (the application is one per
// process): a fresh application on an offscreen window opens its project
// with OnFileOpen and idles (OnIdle) until ten frames in a row reported
// quality 100, then draws a few more frames; the two processes then stay
// open together and time, in paired rounds (bench/support/PairedRounds.h),
// the bare side then the side with objects, each a number of steady frames
// of the complete view (the application's frame, CMain::MainLoop, without
// the idle pause between frames). The time to the complete view is outside
// the rounds.
//
//   bench_appeurope [--rounds N] [--frames N] [--camera 0|1] [--png FOLDER] [--families]
//
// --png writes each side's last frame as PNG into FOLDER
// (app-europe-300km.png, app-europe-300km-bare.png, ...); --camera times
// one camera only (0 the oblique view, 1 the overhead one); --families
// times each family alone too (its 250 objects in a project of their own,
// in rounds of their own against the same bare side), printed as its cost
// over the bare frame.
// Labels need the toolkit's fonts: run under xvfb-run without a display.
// Prints, for each camera, each side's median frame, its mean processor
// time a frame (all its threads: the software rasteriser's too, which a
// loaded machine shares out unevenly), how often its quality fell below
// 100 while timed, and
//   ratio frame with 1,000 objects (<camera>) vs bare frame
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/types.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "tests/support/scenes/EuropeProject.h"
#include "bench/support/PairedRounds.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/models/framewrite/FrameWriter.h"
#include "tools/mpt/cli/ImageIO.h"
#include "wximpl/util/LayerInit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kCompleteFrames = 10;  // frames in a row at quality 100
constexpr int kSettleFrames = 20;    // frames drawn after that, untimed
constexpr double kOpenBoundSeconds = 300;

struct tCamera {
  const char* name;
  const char* png;
  europeproject::tStart start;
};

const tCamera kCameras[] = {
    {"300 km, 30 degrees down", "app-europe-300km", {10, 45, 300000, -30}},
    {"3,000 km, straight down", "app-europe-3000km", {10, 50, 3000000, -90}},
};

// Counts the frames in a row at quality 100 and the falls below it.
class Sink : public orvtest::QualitySink {
 public:
  int OnRenderQualityChanged(int quality) override {
    if (quality < 100 && last == 100) ++falls;
    inRow = quality == 100 ? inRow + 1 : 0;
    return QualitySink::OnRenderQualityChanged(quality);
  }
  int inRow = 0;
  int falls = 0;
};

// What a side's process answers once its view is complete.
struct tReady {
  int ok = 0;
  double openMs = 0;
  int openFrames = 0;
};

// What it answers for each measure.
struct tTimed {
  double seconds = -1;
  double cpuSeconds = 0;  // the process's processor time, all its threads (the rasteriser's too)
  int falls = 0;          // times the quality fell below 100 during the frames
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = read(fd, p, size);
    if (got <= 0) return false;
    p += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t size) {
  return write(fd, data, size) == static_cast<ssize_t>(size);
}

// The body of a side's process: open the project, wait for the complete
// view, answer tReady; then for each number of frames read, draw and time
// them and answer tTimed; a number below 1 ends it (after the PNG, when a
// path was given).
int SideProcess(const std::string& project, const std::string& png, int in, int out) {
  tReady ready;
  if (WxImplInitialize() != 1 || !WxImplHasGui()) {
    std::fprintf(stderr, "bench_appeurope: needs an X display (run under xvfb-run)\n");
    WriteAll(out, &ready, sizeof ready);
    return 1;
  }
  int code = 1;
  {
    OffscreenWindow window(kWidth, kHeight);
    Sink sink;
    _Module.SetSite(&sink);
    {
      COrvandelXApp app;
      if (app.InitInstance(window.Info(), nullptr) == 1) {
        const Clock::time_point start = Clock::now();
        bool ok = OVGetMain()->OnFileOpen(CString(project.c_str())) == 1;
        while (ok && sink.inRow < kCompleteFrames &&
               std::chrono::duration<double>(Clock::now() - start).count() < kOpenBoundSeconds) {
          app.OnIdle();
          ++ready.openFrames;
        }
        ok = ok && sink.inRow >= kCompleteFrames;
        for (int i = 0; ok && i < kSettleFrames; ++i) app.OnIdle();
        ready.openMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ready.ok = ok ? 1 : 0;
        if (WriteAll(out, &ready, sizeof ready) && ok) {
          CMain* main = OVGetMain();
          int frames = 0;
          while (ReadAll(in, &frames, sizeof frames) && frames > 0) {
            tTimed timed;
            const int falls = sink.falls;
            const double cpu = ProcessCpuSeconds();
            const Clock::time_point t = Clock::now();
            for (int i = 0; i < frames; ++i) main->MainLoop();
            timed.seconds = std::chrono::duration<double>(Clock::now() - t).count();
            timed.cpuSeconds = ProcessCpuSeconds() - cpu;
            timed.falls = sink.falls - falls;
            if (!WriteAll(out, &timed, sizeof timed)) break;
          }
          code = png.empty() || SwappedFrame(window.Port()).WritePng(png) ? 0 : 1;
        }
        app.ExitInstance();
      } else {
        WriteAll(out, &ready, sizeof ready);
      }
    }
    _Module.SetSite(nullptr);
  }
  WxImplUninitialize();
  return code;
}

// A side's process seen from the bench.
class Side {
 public:
  Side(const std::string& project, const std::string& png) {
    int down[2], up[2];
    if (pipe(down) != 0) return;
    if (pipe(up) != 0) {
      close(down[0]);
      close(down[1]);
      return;
    }
    std::fflush(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
      close(down[1]);
      close(up[0]);
      const int code = SideProcess(project, png, down[0], up[1]);
      std::fflush(nullptr);
      _exit(code);
    }
    close(down[0]);
    close(up[1]);
    m_to = down[1];
    m_from = up[0];
  }
  ~Side() { Finish(); }

  // Waits for the complete view.
  bool Ready(tReady* ready) { return m_pid > 0 && ReadAll(m_from, ready, sizeof *ready) && ready->ok; }

  // Seconds of one frame of the complete view, over frames frames; negative
  // on failure.
  double Time(int frames) {
    tTimed timed;
    if (m_pid <= 0 || !WriteAll(m_to, &frames, sizeof frames) || !ReadAll(m_from, &timed, sizeof timed)) return -1;
    m_falls += timed.falls;
    m_cpuSeconds += timed.cpuSeconds;
    m_frames += frames;
    return timed.seconds / frames;
  }
  int Falls() const { return m_falls; }
  // The mean processor time of a timed frame, all the process's threads.
  double CpuSecondsPerFrame() const { return m_frames > 0 ? m_cpuSeconds / m_frames : 0; }

  // Ends the process; true when it ended well.
  bool Finish() {
    if (m_pid <= 0) return false;
    const int stop = 0;
    WriteAll(m_to, &stop, sizeof stop);
    close(m_to);
    close(m_from);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t m_pid = -1;
  int m_to = -1, m_from = -1;
  int m_falls = 0;
  double m_cpuSeconds = 0;
  int m_frames = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15, frames = 8, onlyCamera = -1;
  bool families = false;
  std::string pngFolder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--camera") == 0 && i + 1 < argc) onlyCamera = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) pngFolder = argv[++i];
    else if (std::strcmp(argv[i], "--families") == 0) families = true;
  }
  if (onlyCamera >= static_cast<int>(std::size(kCameras))) {
    std::fprintf(stderr, "bench_appeurope: --camera takes 0 or 1\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
  SetMessageBoxPresenter([](const char* text, const char*, long) {
    std::fprintf(stderr, "bench_appeurope: message: %s\n", text ? text : "");
    return 1;
  });
  orvtest::TempDir dir;
  const std::string database = viewdbs::Folder() + "/" + viewdbs::kGlobeName;  // built here, before the sides
  std::string error;
  if (!mpt::SavePngRgb(dir.file("frame.png"), framewrite::FrameImage(3, 0x203040), &error)) {
    std::fprintf(stderr, "bench_appeurope: cannot write the frame picture: %s\n", error.c_str());
    return 1;
  }
  struct tFamily {
    const char* name;
    unsigned bits;
  };
  const tFamily kFamilies[] = {{"polygons", europeproject::kPolygons},
                               {"lines", europeproject::kLines},
                               {"labels", europeproject::kLabels},
                               {"buildings", europeproject::kBuildings}};
  int code = 0;
  for (const tCamera& camera : kCameras) {
    if (onlyCamera >= 0 && &camera != &kCameras[onlyCamera]) continue;
    // A side with the objects of families, its project written beside the
    // others; its picture, when asked for, is named after suffix.
    const auto project = [&](unsigned families, const std::string& suffix) {
      const std::string path = dir.file(std::string(camera.png) + suffix + ".ovh");
      std::ofstream(path, std::ios::binary) << europeproject::ProjectText(database, camera.start, families);
      return path;
    };
    const auto png = [&](const std::string& suffix) {
      return pngFolder.empty() ? std::string() : pngFolder + "/" + camera.png + suffix + ".png";
    };
    const auto line = [](const char* what, double ms, const Side& side, const tReady& ready, double bareMs) {
      std::printf("  %-14s %8.2f ms", what, ms);
      if (bareMs > 0) std::printf("  (%+.2f ms over bare)", ms - bareMs);
      std::printf("  processor %.2f ms; complete after %.0f ms, %d idle frames; quality fell %d times\n",
                  side.CpuSecondsPerFrame() * 1e3, ready.openMs, ready.openFrames, side.Falls());
    };
    // The sides open one after the other, so that no open meets another's
    // streaming; the bare side stays open for every measure.
    tReady bareReady, objectsReady;
    Side bare(project(0, "-bare"), png("-bare"));
    const bool bareOk = bare.Ready(&bareReady);
    Side objects(project(europeproject::kAllFamilies, ""), png(""));
    if (!bareOk || !objects.Ready(&objectsReady)) {
      std::fprintf(stderr, "bench_appeurope: %s: a view did not become complete\n", camera.name);
      code = 1;
      continue;
    }
    orvbench::PairedRounds paired;
    bool ok = paired.Run(rounds, {[&](int) { return bare.Time(frames); }, [&](int) { return objects.Time(frames); }});
    ok = objects.Finish() && ok;
    if (!ok) {
      std::fprintf(stderr, "bench_appeurope: %s: a side failed\n", camera.name);
      code = 1;
      continue;
    }
    std::printf("%s, frame at %dx%d, median of %d rounds of %d frames:\n", camera.name, kWidth, kHeight,
                paired.Rounds(), frames);
    const double bareMs = paired.MedianSeconds(0) * 1e3;
    line("bare", bareMs, bare, bareReady, 0);
    line("1,000 objects", paired.MedianSeconds(1) * 1e3, objects, objectsReady, bareMs);
    // Each family alone, in rounds of its own with the bare side.
    for (const tFamily& family : kFamilies) {
      if (!families) break;
      tReady ready;
      Side alone(project(family.bits, std::string("-") + family.name), png(std::string("-") + family.name));
      orvbench::PairedRounds pair;
      bool aloneOk = alone.Ready(&ready) &&
                     pair.Run(rounds, {[&](int) { return bare.Time(frames); }, [&](int) { return alone.Time(frames); }});
      aloneOk = alone.Finish() && aloneOk;
      if (!aloneOk) {
        std::fprintf(stderr, "bench_appeurope: %s: the %s alone failed\n", camera.name, family.name);
        code = 1;
        continue;
      }
      // Each family's own rounds' bare frame: its cost is over that.
      const double pairBareMs = pair.MedianSeconds(0) * 1e3;
      line(family.name, pair.MedianSeconds(1) * 1e3, alone, ready, pairBareMs);
    }
    if (!bare.Finish()) {
      std::fprintf(stderr, "bench_appeurope: %s: the bare side failed\n", camera.name);
      code = 1;
      continue;
    }
    const std::string what = std::string("frame with 1,000 objects (") + camera.name + ")";
    orvbench::PrintRatio(what.c_str(), "bare frame", paired.MedianRatio(1, 0));
  }
  return code;
}
