// Measuring static models: GetDimensions of 10,000 models, each a box
// turned by its own yaw, pitch and roll (the world box given as the engine
// would report it), against the same boxes' extents turned by a 3x3
// rotation matrix in plain code, in paired rounds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/objects/models/Static3D.h"
#include "bench/support/BenchRatio.h"

namespace {

constexpr int kModels = 10000;
constexpr double kDegToRad = 0.01745329;

// A model whose world box is fixed.
class BoxModel : public C3DStatic2 {
 public:
  BoxModel(double w, double h, double d) : C3DStatic2(1), m_Max{w, h, d} {}
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override {
    min = _LomixVec{0, 0, 0};
    max = m_Max;
  }
  _LomixVec m_Max;
};

std::vector<std::unique_ptr<BoxModel>>& Models() {
  static auto models = [] {
    std::vector<std::unique_ptr<BoxModel>> made;
    for (int i = 0; i < kModels; ++i) {
      made.push_back(std::make_unique<BoxModel>(1 + i % 17, 2 + i % 5, 3 + i % 11));
      made.back()->m_dYaw = (i * 37) % 360;
      made.back()->m_dPitch = (i * 11) % 90 - 45;
      made.back()->m_dRoll = (i * 7) % 60 - 30;
    }
    return made;
  }();
  return models;
}

bool MeasureModels() {
  double sum = 0;
  for (const auto& model : Models()) {
    double a = 0, b = 0, c = 0;
    model->GetDimensions(a, b, c);
    sum += a + b + c;
  }
  benchmark::DoNotOptimize(sum);
  return true;
}

// The same boxes: extents from the corners, turned by the transpose of the
// rotation built from the three angles.
bool TurnPlainly() {
  double sum = 0;
  for (const auto& model : Models()) {
    const double e[3] = {model->m_Max.x, model->m_Max.y, model->m_Max.z};
    const double p = model->m_dPitch * kDegToRad, y = model->m_dYaw * kDegToRad, r = -model->m_dRoll * kDegToRad;
    const double cp = std::cos(p), sp = std::sin(p), cy = std::cos(y), sy = std::sin(y), cr = std::cos(r),
                 sr = std::sin(r);
    // Rows of Roty(y) * Rotx(p) * Rotz(r), applied transposed.
    const double m[3][3] = {{cy * cr + sy * sp * sr, -cy * sr + sy * sp * cr, sy * cp},
                            {cp * sr, cp * cr, -sp},
                            {-sy * cr + cy * sp * sr, sy * sr + cy * sp * cr, cy * cp}};
    double out[3];
    for (int k = 0; k < 3; ++k) out[k] = m[0][k] * e[0] + m[1][k] * e[1] + m[2][k] * e[2];
    sum += out[0] + out[2] + out[1];
  }
  benchmark::DoNotOptimize(sum);
  return true;
}

void BM_ModelGetDimensions(benchmark::State& state) {
  for (auto _ : state) MeasureModels();
  state.SetItemsProcessed(state.iterations() * kModels);
}

void BM_PlainMatrixTurn(benchmark::State& state) {
  for (auto _ : state) TurnPlainly();
  state.SetItemsProcessed(state.iterations() * kModels);
}

BENCHMARK(BM_ModelGetDimensions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMatrixTurn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Paired rounds: the shared machine's load changes cancel.
  return orvbench::RunWithPairedRatios(
      argc, argv,
      {{"GetDimensions of 10,000 models", "the same box turned by a 3x3 matrix in plain code", MeasureModels,
        TurnPlainly}},
      11, 0.2);
}
