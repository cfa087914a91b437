// The viewer in a page against the same application in-process:
// orvandel-host (the plug-in loaded by dlopen) runs a page whose OnFrame
// handler counts frames, and the page's own clock times the frames and the
// load; the reference opens the same project in a process of its own
// (OnFileOpen, then OnIdle) on an offscreen window of the same size. A view
// is complete after ten frames in a row at quality 100. The two sides run in
// turn five times, after one run of each that is not counted; the first two
// ratios are the medians of the runs' ratios, the third is of one paced run.
// Prints
//   ratio host frame vs in-process frame
//   ratio page load to complete view vs in-process open
//   ratio requested frame interval vs p95 frame interval
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/app/InProcessRoad.h"
#include "bench/support/BenchDatabase.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/ToolRun.h"

namespace {

constexpr int kFrames = 200;         // frames of a complete view timed
constexpr int kPacedFrames = 300;    // frames at the requested interval
constexpr int kIntervalMs = 33;
constexpr int kCompleteFrames = 10;  // frames in a row at quality 100
constexpr int kRuns = 5;             // of each side, in turn

std::string Page(const std::string& project, int frames) {
  return "var inRow = 0, frames = 0, times = [];\n"
         "plugin.setEventSite({\n"
         "  OnFrame: function () { frames++; times.push(host.elapsedMs()); },\n"
         "  OnRenderQualityChanged: function (q) { inRow = q == 100 ? inRow + 1 : 0; }\n"
         "});\n"
         "var start = host.elapsedMs();\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "host.runUntil(function () { return inRow >= " + std::to_string(kCompleteFrames) + "; });\n"
         "host.log('open ' + (host.elapsedMs() - start));\n"
         "frames = 0; times = [];\n"
         "var first = host.elapsedMs();\n"
         "host.runUntil(function () { return frames >= " + std::to_string(frames) + "; });\n"
         "host.log('frame ' + (host.elapsedMs() - first) / frames);\n"
         "var gaps = [];\n"
         "for (var i = 1; i < times.length; i++) gaps.push(times[i] - times[i - 1]);\n"
         "gaps.sort(function (a, b) { return a - b; });\n"
         "host.log('p95 ' + gaps[Math.floor(gaps.length * 0.95)]);\n";
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Ratio(const char* what, const char* reference, double value) {
  std::printf("ratio %s vs %s: %.3f\n", what, reference, value);
}

}  // namespace

int main() {
  setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
  SetMessageBoxPresenter([](const char* text, const char*, long) {
    std::fprintf(stderr, "bench_host: message: %s\n", text ? text : "");
    return 1;
  });
  const orvbench::BenchDatabase db = orvbench::BuildBenchDatabase("host");
  const std::string project = db.folder + "/view.ovh";
  std::ofstream(project) << "[MPT]\nFileName=" << db.path
                         << "\n[START_POSITION]\nX=1024\nY=-1024\nHeight=3000\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n";
  const std::string page = db.folder + "/bench.js";
  std::ofstream(page) << Page(project, kFrames);
  const std::string paced = db.folder + "/paced.js";
  std::ofstream(paced) << Page(project, kPacedFrames);
  const std::string env = "HOME=" + db.folder + " ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR " " HOST_PATH " ";

  // Runs of both sides in turn, the in-process side in a process of its own
  // so that every run starts as a first open does; the ratios are the
  // medians of the runs' ratios, each run's two sides taken close together
  // in time. A first run of each side is not counted: the first process
  // alone meets cold caches (the GL driver's and the database's pages).
  int code = 0;
  std::vector<double> frameRatios, openRatios;
  for (int run = -1; run < kRuns && code == 0; ++run) {
    orvbench::tInProcessTimes in;
    const bool inOk = orvbench::InChild([&](orvbench::tInProcessTimes* out) {
      return orvbench::RunInProcess(project, 1024, 768, kCompleteFrames, kFrames, out);
    }, &in);
    const orvtest::tToolRun host = orvtest::RunTool(env + "--page " + page + " --size 1024x768 --timeout 600");
    auto h = hosttest::Logged(host.out);
    if (!inOk || host.code != 0 || h["frame"].empty() || h["open"].empty()) {
      std::fprintf(stderr, "bench_host: a run failed (in-process %s; host %d: %s)\n", inOk ? "done" : "failed",
                   host.code, host.err.c_str());
      code = 1;
      break;
    }
    if (run < 0) continue;
    std::printf("in-process: open %.1f ms, frame %.2f ms; host: open %.1f ms, frame %.2f ms\n", in.openMs,
                in.frameMs, h["open"][0], h["frame"][0]);
    frameRatios.push_back(in.frameMs / h["frame"][0]);
    openRatios.push_back(in.openMs / h["open"][0]);
  }
  const orvtest::tToolRun slow = orvtest::RunTool(env + "--page " + paced + " --size 320x240 --idle-ms " +
                                                  std::to_string(kIntervalMs) + " --timeout 600");
  auto s = hosttest::Logged(slow.out);
  if (slow.code != 0 || s["p95"].empty()) {
    std::fprintf(stderr, "bench_host: the paced run failed (%d: %s)\n", slow.code, slow.err.c_str());
    code = 1;
  }
  if (code == 0) {
    std::printf("over %d runs, frame ratios %.3f to %.3f, load ratios %.3f to %.3f; paced p95 %.1f ms\n", kRuns,
                *std::min_element(frameRatios.begin(), frameRatios.end()),
                *std::max_element(frameRatios.begin(), frameRatios.end()),
                *std::min_element(openRatios.begin(), openRatios.end()),
                *std::max_element(openRatios.begin(), openRatios.end()), s["p95"][0]);
    Ratio("host frame", "in-process frame", Median(frameRatios));
    Ratio("page load to complete view", "in-process open", Median(openRatios));
    Ratio("requested frame interval", "p95 frame interval", kIntervalMs / s["p95"][0]);
  }
  orvbench::RemoveBenchDatabase(db);
  return code;
}
