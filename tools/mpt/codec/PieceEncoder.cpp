#include "tools/mpt/codec/PieceEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/mpt/codec/PieceWriter.h"

namespace mpt {
namespace {

// The decoder's row-pass result x gives the sample limit[(x >> 3) & 1023]:
// x in [8s, 8s + 7] gives s, x from -3072 to 7 gives 0, x from 2040 to 5119
// gives 255.
constexpr double kLowest = -3072.0;
constexpr double kHighest = 5119.0;

// Rounds of the tabu search for windowed planes. Planes that can meet their
// windows mostly do so within a few rounds; more rounds buy little for those
// that cannot (noise-like detail, sharp oblique edges at exact windows).
constexpr int kWindowRounds = 64;

struct CosineTable {
  double c[8][8];  // c[u][x] = C(u) / 2 * cos((2x + 1) u pi / 16)
  CosineTable() {
    const double pi = std::acos(-1.0);
    for (int u = 0; u < 8; ++u)
      for (int x = 0; x < 8; ++x)
        c[u][x] = (u == 0 ? std::sqrt(0.5) : 1.0) / 2.0 * std::cos((2 * x + 1) * u * pi / 16.0);
  }
};

const CosineTable& Cosines() {
  static const CosineTable table;
  return table;
}

// Change of the decoder's row-pass results per unit of the dequantised value
// of each coded position: 8 * basis(u, v) / (a[u] * a[v]).
struct ResultBasis {
  double perUnit[64][64];
  ResultBasis() {
    const CosineTable& t = Cosines();
    const float* scale = MMXJpeg::DctTable();
    for (int k = 0; k < 64; ++k) {
      int p = MMXJpeg::jpeg_natural_order[k];
      int u = p >> 3;  // the decoder's row is the transform's horizontal frequency
      int v = p & 7;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) perUnit[k][y * 8 + x] = 8.0 * t.c[u][x] * t.c[v][y] / scale[p];
    }
  }
};

const ResultBasis& Results() {
  static const ResultBasis basis;
  return basis;
}

inline int Limit(int k) { return k == 0 ? 2047 : 1023; }
inline int Clamp(int v, int limit) { return v < -limit ? -limit : (v > limit ? limit : v); }

// The coded values of a block (zigzag order, clamped to their limits) as the
// decoder dequantises them for the inverse transform.
void DequantiseCoded(const MMXJpeg& decoder, const int* coded, int index, short* t) {
  short coefficients[64];
  for (int k = 0; k < 64; ++k)
    coefficients[MMXJpeg::jpeg_natural_order[k]] = static_cast<short>(Clamp(coded[k], Limit(k)));
  decoder.Dequantise(coefficients, index & 1, t);
}

// The decoder's dequantised value of a coefficient.
inline int Dequantised(float factor, int c) {
  return static_cast<short>(static_cast<int>(factor * static_cast<float>(c)));
}

inline double Violation(double x, double lo, double hi) { return x < lo ? lo - x : (x > hi ? x - hi : 0.0); }

}  // namespace

// The state of one search: bounds on the decoder's row-pass results, the
// coefficients and their results, and the cost (sum of squared distances of
// the results outside their bounds).
struct CPieceEncoder::Search {
  double lo[64];
  double hi[64];
  int coded[64];
  int raw[64];
  double cost = 0;

  double Cost(const int* x) const {
    double c = 0;
    for (int i = 0; i < 64; ++i) {
      double v = Violation(x[i], lo[i], hi[i]);
      c += v * v;
    }
    return c;
  }
};

CPieceEncoder::CPieceEncoder(int quality) {
  Results();
  SetQuality(quality);
}

void CPieceEncoder::SetQuality(int quality) {
  if (quality < 0 || quality > 100) quality = 75;
  m_quality = quality;
  m_decoder.JpegSetQuality(quality);
}

float CPieceEncoder::Factor(int index, int k) const {
  int p = MMXJpeg::jpeg_natural_order[k];
  return static_cast<float>(m_decoder.QuantTable(index & 1)[p]) * MMXJpeg::DctTable()[p];
}

int CPieceEncoder::Nearest(int index, int k, double wanted) const {
  float f = Factor(index, k);
  if (f == 0.0f) return 0;
  int limit = Limit(k);
  int centre = Clamp(static_cast<int>(std::lround(wanted / f)), limit);
  int reach = static_cast<int>(std::ceil(1.0 / std::fabs(f))) + 1;
  int best = centre;
  double bestDistance = std::fabs(Dequantised(f, centre) - wanted);
  for (int c = std::max(-limit, centre - reach); c <= std::min(limit, centre + reach); ++c) {
    double d = std::fabs(Dequantised(f, c) - wanted);
    if (d < bestDistance || (d == bestDistance && std::abs(c) < std::abs(best))) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

void CPieceEncoder::ForwardDct(const double* samples, double* dct) {
  const CosineTable& t = Cosines();
  double rows[64];  // rows[y * 8 + u]: horizontal transform of each row
  for (int y = 0; y < 8; ++y)
    for (int u = 0; u < 8; ++u) {
      double s = 0;
      for (int x = 0; x < 8; ++x) s += t.c[u][x] * samples[y * 8 + x];
      rows[y * 8 + u] = s;
    }
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) {
      double s = 0;
      for (int y = 0; y < 8; ++y) s += t.c[v][y] * rows[y * 8 + u];
      dct[v * 8 + u] = s;
    }
}

void CPieceEncoder::Quantise(const double* dct, int index, int* coded) const {
  const float* scale = MMXJpeg::DctTable();
  for (int k = 0; k < 64; ++k) {
    int p = MMXJpeg::jpeg_natural_order[k];
    int r = p >> 3;
    int c = p & 7;
    // The decoder's (r, c) is the transform's (v = c, u = r); it dequantises
    // to the transform's value times the AAN scale of the position.
    coded[k] = Nearest(index, k, dct[c * 8 + r] * scale[p]);
  }
}

std::vector<uint8_t> CPieceEncoder::CodePiece(const int* coded, int index, int* kept) {
  int z[64];
  for (int k = 0; k < 64; ++k) z[k] = Clamp(coded[k], Limit(k));
  int last = 63;
  while (last > 0 && z[last] == 0) --last;
  const int lastOriginal = last;
  for (;;) {
    CPieceWriter w(index);
    w.PutDc(z[0]);
    int run = 0;
    for (int k = 1; k <= last; ++k) {
      if (z[k] == 0) {
        ++run;
        continue;
      }
      while (run > 15) {
        w.PutZrl();
        run -= 16;
      }
      w.PutAc(run, z[k]);
      run = 0;
    }
    if (last < 63) w.PutEob();
    if (w.Size() <= MMXJpeg::kMaxPieceSize) {
      if (kept) *kept = last == lastOriginal ? 64 : last + 1;
      return w.Finish();
    }
    // Too long: drop the highest coded coefficient and try again.
    z[last] = 0;
    while (last > 0 && z[last] == 0) --last;
  }
}

void CPieceEncoder::Reconstruct(const int* coded, int index, short* samples) const {
  short t[64];
  DequantiseCoded(m_decoder, coded, index, t);
  MMXJpeg::AAN_IDCTBlock_INT(t, samples);
}

void CPieceEncoder::RawReconstruct(const int* coded, int index, int* raw) const {
  short t[64];
  DequantiseCoded(m_decoder, coded, index, t);
  MMXJpeg::AAN_IDCTBlock_Raw(t, raw);
}

// Starts from the transform of the middle of the bounds, then (1) adds the
// transform of the distance to the bounds while that lowers the cost, and
// (2) runs a tabu search of up to descentRounds rounds over single steps: one
// coefficient moved to its next different dequantised value, up or down.
// Steps are ranked by the linear prediction of the basis and the best few are
// checked against the decoder's own arithmetic.
void CPieceEncoder::Refine(Search& s, int index, int descentRounds) const {
  index &= 1;
  const float* scale = MMXJpeg::DctTable();
  double target[64];
  for (int i = 0; i < 64; ++i) {
    double lo = std::max(s.lo[i], 0.0);
    double hi = std::min(s.hi[i], 2047.0);
    target[i] = (lo + hi) / 2.0 / 8.0;
  }
  double dct[64];
  ForwardDct(target, dct);
  Quantise(dct, index, s.coded);
  RawReconstruct(s.coded, index, s.raw);
  s.cost = s.Cost(s.raw);

  for (int round = 0; round < 6 && s.cost > 0; ++round) {
    double residual[64];
    for (int i = 0; i < 64; ++i) {
      double margin = std::min(2.0, (s.hi[i] - s.lo[i]) / 2.0);
      double x = s.raw[i];
      residual[i] = (std::clamp(x, s.lo[i] + margin, s.hi[i] - margin) - x) / 8.0;
    }
    ForwardDct(residual, dct);
    int candidate[64];
    bool moved = false;
    for (int k = 0; k < 64; ++k) {
      int p = MMXJpeg::jpeg_natural_order[k];
      double now = Dequantised(Factor(index, k), s.coded[k]);
      candidate[k] = Nearest(index, k, now + dct[(p & 7) * 8 + (p >> 3)] * scale[p]);
      moved |= candidate[k] != s.coded[k];
    }
    if (!moved) break;
    int raw[64];
    RawReconstruct(candidate, index, raw);
    double cost = s.Cost(raw);
    if (cost >= s.cost) break;
    std::copy(candidate, candidate + 64, s.coded);
    std::copy(raw, raw + 64, s.raw);
    s.cost = cost;
  }

  const ResultBasis& basis = Results();
  struct Move {
    double predicted;
    int k;
    int to;
  };
  // Tabu search: every round takes the best step whose reverse is not tabu,
  // even when it raises the cost, so that the search leaves local minima; the
  // best coefficients seen are kept.
  int bestCoded[64];
  int bestRaw[64];
  double bestCost = s.cost;
  std::copy(s.coded, s.coded + 64, bestCoded);
  std::copy(s.raw, s.raw + 64, bestRaw);
  int tabuUntil[64][2] = {};
  for (int round = 1; round <= descentRounds && bestCost > 0; ++round) {
    Move moves[128];
    int count = 0;
    for (int k = 0; k < 64; ++k) {
      float f = Factor(index, k);
      if (f == 0.0f) continue;
      int now = Dequantised(f, s.coded[k]);
      int reach = static_cast<int>(std::ceil(1.0 / std::fabs(f))) + 1;
      for (int dir = -1; dir <= 1; dir += 2) {
        if (tabuUntil[k][dir > 0] >= round) continue;
        // The nearest coefficient in this direction with another value.
        int to = s.coded[k];
        int change = 0;
        for (int step = 1; step <= reach; ++step) {
          int c = s.coded[k] + dir * step;
          if (c < -Limit(k) || c > Limit(k)) break;
          change = Dequantised(f, c) - now;
          if (change) {
            to = c;
            break;
          }
        }
        if (!change) continue;
        const double* b = basis.perUnit[k];
        double cost = 0;
        for (int i = 0; i < 64; ++i) {
          double v = Violation(s.raw[i] + change * b[i], s.lo[i], s.hi[i]);
          cost += v * v;
        }
        moves[count++] = {cost, k, to};
      }
    }
    if (count == 0) break;
    // Check the best predicted steps against the decoder's arithmetic.
    int tries = std::min(count, 4);
    std::partial_sort(moves, moves + tries, moves + count,
                      [](const Move& x, const Move& y) { return x.predicted < y.predicted; });
    int chosen = -1;
    double chosenCost = 0;
    int chosenRaw[64];
    for (int i = 0; i < tries; ++i) {
      int saved = s.coded[moves[i].k];
      s.coded[moves[i].k] = moves[i].to;
      int raw[64];
      RawReconstruct(s.coded, index, raw);
      s.coded[moves[i].k] = saved;
      double cost = s.Cost(raw);
      if (chosen < 0 || cost < chosenCost) {
        chosen = i;
        chosenCost = cost;
        std::copy(raw, raw + 64, chosenRaw);
      }
    }
    const Move& m = moves[chosen];
    bool up = m.to > s.coded[m.k];
    tabuUntil[m.k][!up] = round + 7;  // do not step straight back
    s.coded[m.k] = m.to;
    std::copy(chosenRaw, chosenRaw + 64, s.raw);
    s.cost = chosenCost;
    if (s.cost < bestCost) {
      bestCost = s.cost;
      std::copy(s.coded, s.coded + 64, bestCoded);
      std::copy(s.raw, s.raw + 64, bestRaw);
    }
  }
  std::copy(bestCoded, bestCoded + 64, s.coded);
  std::copy(bestRaw, bestRaw + 64, s.raw);
  s.cost = bestCost;
}

int CPieceEncoder::Emit(const int* coded, int index, std::vector<uint8_t>& out) const {
  std::vector<uint8_t> piece = CodePiece(coded, index);
  out.insert(out.end(), piece.begin(), piece.end());
  return static_cast<int>(piece.size());
}

int CPieceEncoder::EncodePlane(const double* samples, int index, std::vector<uint8_t>& out) const {
  // Colour gains next to nothing from the search beyond the first corrections.
  Search s;
  for (int i = 0; i < 64; ++i) {
    // The nearest sample to the target: results in [8t + 3.5 +- 0.5] round to it.
    double centre = 8.0 * samples[i] + 3.5;
    s.lo[i] = samples[i] <= 0.5 ? kLowest : centre - 0.5;
    s.hi[i] = samples[i] >= 254.5 ? kHighest : centre + 0.5;
  }
  Refine(s, index, 0);
  return Emit(s.coded, index, out);
}

int CPieceEncoder::EncodeWindowPlane(const uint8_t* lo, const uint8_t* hi, int index, std::vector<uint8_t>& out,
                                     bool* met) const {
  Search s;
  for (int i = 0; i < 64; ++i) {
    int a = std::min(lo[i], hi[i]);
    int b = std::max(lo[i], hi[i]);
    s.lo[i] = a == 0 ? kLowest : 8.0 * a;
    s.hi[i] = b == 255 ? kHighest : 8.0 * b + 7.0;
  }
  Refine(s, index, kWindowRounds);
  int kept = 64;
  std::vector<uint8_t> piece = CodePiece(s.coded, index, &kept);
  if (met) *met = s.cost == 0 && kept == 64;
  out.insert(out.end(), piece.begin(), piece.end());
  return static_cast<int>(piece.size());
}

int CPieceEncoder::EncodeExactPlane(const uint8_t* samples, int index, std::vector<uint8_t>& out, bool* met) const {
  return EncodeWindowPlane(samples, samples, index, out, met);
}

}  // namespace mpt
