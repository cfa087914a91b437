// One frame of motion of 1,000 ground vehicles over a ramp (the ground
// height answered by the view services) against the geodesy it is built
// on: 1,000 times two LomixGeoMove calls and two ground heights alone.
//
// A ground vehicle's Move is made of steps the reference has fewer of: six
// geodesic moves (the advance, the arrival probe, four slope probes), one
// aim, one ground distance (to the destination, shared by the height rule
// and the arrival test; waypoints of one height need no leg length), four
// ground heights and one height conversion (the vehicle's own height; the
// aim goes from ground to ground), against two moves and two heights. Each step is measured
// alone too, 1,000 times with the vehicles' own arguments, against the same
// reference, so that the cost of the whole road can be read step by step:
// a step's line gives the reference's time over the step's, and the sum of
// count / ratio over the steps is the time of the road in units of the
// reference.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/objects/vehicles/Vehicle3.h"
#include "bench/support/BenchRatio.h"
#include "engine/api/geo/LomixGeo.h"

namespace {

constexpr int kVehicles = 1000;

class RampView : public IViewServices {
 public:
  bool GetGroundHeight(double, double y, double* height) override {
    *height = 0.05 * y;
    return true;
  }
  double GetFrameDuration() override { return 1.0 / 30; }
};

// The view and the engine's entries installed for the whole run, the
// vehicles on their way, and the poses the steps measured alone start from
// (as spread as the vehicles': positions, headings and a pitch on the ramp).
struct Scene {
  RampView view;
  std::vector<std::unique_ptr<CVehicle3>> vehicles;
  std::vector<double> x, y, yaw;
  Scene() {
    InstallViewServices(&view);
    SetLomixEntries(&LomixEngineEntries());
    for (int i = 0; i < kVehicles; ++i) {
      auto vehicle = std::make_unique<CVehicle3>(1, 0);
      vehicle->m_bRedraw = 0;
      vehicle->AddTargetPoint(i, 0, 0, 12.5, -1);
      vehicle->AddTargetPoint(i, 1e7, 0, 12.5, -1);
      vehicle->AddTargetPoint(i + 5000, 1e7, 0, 12.5, -1);
      vehicles.push_back(std::move(vehicle));
      x.push_back(i);
      y.push_back(100.0 * (i % 50));
      yaw.push_back(10.0 * (i % 36));
    }
  }
  ~Scene() {
    SetLomixEntries(nullptr);
    InstallViewServices(nullptr);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

constexpr double kPitch = 2.86;

bool MoveAll() {
  for (auto& vehicle : TheScene().vehicles) vehicle->Move();
  return true;
}

// Runs step once for each vehicle (its index into the scene's poses),
// summing what it answers so that nothing is optimised away.
template <typename Step>
bool ForEachVehicle(Step step) {
  Scene& s = TheScene();
  double sum = 0;
  for (int i = 0; i < kVehicles; ++i) sum += step(s, i);
  benchmark::DoNotOptimize(sum);
  return true;
}

bool Reference() {
  return ForEachVehicle([](Scene& s, int i) {
    double sum = 0;
    for (int k = 0; k < 2; ++k) {
      double x = i, h = 0, y = 100.0 * k, heading = 10.0 * k;
      LomixGeoMove(&x, &h, &y, 0, &heading, 0, 0, 0, 0.4, nullptr);
      double ground = 0;
      s.view.GetGroundHeight(x, y, &ground);
      sum += x + y + ground;
    }
    return sum;
  });
}

// The steps of a ground Move, each once per vehicle, through the calls the
// motion makes. First the advance along the heading and the arrival probe
// (its frame without angles).
bool AdvanceAndProbeStep() {
  return ForEachVehicle([](const Scene& s, int i) {
    double x = s.x[i], h = 0, y = s.y[i], yaw = s.yaw[i];
    OvLomixGeoMove(&x, &h, &y, 0, &yaw, 0, 0, 0, 0.4, 0);
    double px = x, ph = 0, py = y, pyaw = 0;
    OvLomixGeoMove(&px, &ph, &py, 0, &pyaw, 0, 0.8, 0, 0.8, 0);
    return x + y + yaw + px + py;
  });
}

// The four slope probes, ahead and behind, right and left, all in the frame
// of the vehicle's pitch and heading.
bool SlopeProbesStep() {
  return ForEachVehicle([](const Scene& s, int i) {
    const double probes[4][2] = {{0, 10}, {0, -10}, {5, 0}, {-5, 0}};
    double sum = 0;
    for (const auto& p : probes) {
      double x = s.x[i], h = 0, y = s.y[i], yaw = s.yaw[i];
      OvLomixGeoMove(&x, &h, &y, kPitch, &yaw, 0, p[0], 0, p[1], 0);
      sum += x + y;
    }
    return sum;
  });
}

bool AimStep() {
  return ForEachVehicle([](const Scene& s, int i) {
    double pitch = 0, yaw = 0;
    OvLomixGeoAim(s.x[i], 0, s.y[i], s.x[i] + 5000, 0, 1e7, &pitch, &yaw, 0);
    return pitch + yaw;
  });
}

bool DistanceStep() {
  return ForEachVehicle([](const Scene& s, int i) { return Distance3(s.x[i], 0, s.y[i], s.x[i] + 5000, 0, 1e7, 0); });
}

bool GroundHeightStep() {
  return ForEachVehicle([](const Scene& s, int i) {
    double height = 0;
    ViewServices().GetGroundHeight(s.x[i], s.y[i], &height);
    return height;
  });
}

bool ConversionStep() {
  return ForEachVehicle([](const Scene& s, int i) {
    double height = 10;
    OvConvertHeight(1, s.x[i], s.y[i], &height, 0);
    return height;
  });
}

void Measure(benchmark::State& state, const std::function<bool()>& work) {
  TheScene();
  for (auto _ : state) work();
}

void BM_MoveGroundVehicles(benchmark::State& state) { Measure(state, MoveAll); }
void BM_GeoMovesAndHeightsAlone(benchmark::State& state) { Measure(state, Reference); }

BENCHMARK(BM_MoveGroundVehicles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeoMovesAndHeightsAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string reference = "1,000 × (two LomixGeoMove + two ground heights) alone";
  return orvbench::RunWithPairedRatios(
      argc, argv,
      {
          {"Move of 1,000 ground vehicles", reference, MoveAll, Reference},
          {"step: 1,000 × (advance + arrival probe), 2 geodesic moves", reference, AdvanceAndProbeStep, Reference},
          {"step: 1,000 × four slope probes, 4 geodesic moves", reference, SlopeProbesStep, Reference},
          {"step: 1,000 aims, 1 per Move", reference, AimStep, Reference},
          {"step: 1,000 ground distances, 1 per Move", reference, DistanceStep, Reference},
          {"step: 1,000 ground heights, 4 per Move", reference, GroundHeightStep, Reference},
          {"step: 1,000 height conversions, 1 per Move", reference, ConversionStep, Reference},
      },
      31, 0.02);
}
