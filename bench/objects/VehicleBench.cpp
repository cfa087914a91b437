// One frame of motion of 1,000 ground vehicles over a ramp (the ground
// height answered by the view services) against the geodesy it is built
// on: 1,000 times two LomixGeoMove calls and two ground heights alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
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

void BM_MoveGroundVehicles(benchmark::State& state) {
  RampView view;
  InstallViewServices(&view);
  SetLomixEntries(&LomixEngineEntries());
  {
    std::vector<std::unique_ptr<CVehicle3>> vehicles;
    for (int i = 0; i < kVehicles; ++i) {
      auto vehicle = std::make_unique<CVehicle3>(1, 0);
      vehicle->m_bRedraw = 0;
      vehicle->AddTargetPoint(i, 0, 0, 12.5, -1);
      vehicle->AddTargetPoint(i, 1e7, 0, 12.5, -1);
      vehicle->AddTargetPoint(i + 5000, 1e7, 0, 12.5, -1);
      vehicles.push_back(std::move(vehicle));
    }
    for (auto _ : state)
      for (auto& vehicle : vehicles) vehicle->Move();
  }
  SetLomixEntries(nullptr);
  InstallViewServices(nullptr);
}

void BM_GeoMovesAndHeightsAlone(benchmark::State& state) {
  RampView view;
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kVehicles; ++i) {
      for (int k = 0; k < 2; ++k) {
        double x = i, h = 0, y = 100.0 * k, heading = 10.0 * k;
        LomixGeoMove(&x, &h, &y, 0, &heading, 0, 0, 0, 0.4, nullptr);
        double ground = 0;
        view.GetGroundHeight(x, y, &ground);
        sum += x + y + ground;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_MoveGroundVehicles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeoMovesAndHeightsAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return orvbench::RunWithRatios(
      argc, argv,
      {
          {"Move of 1,000 ground vehicles", "BM_MoveGroundVehicles", "BM_GeoMovesAndHeightsAlone",
           "1,000 × (two LomixGeoMove + two ground heights) alone"},
      });
}
