// Box meshes: building a 33 x 33 mesh against a plain copy of the same
// vertex, morph and index arrays into preallocated buffers, and the three
// stitching passes over a 64-box patchwork against two plain references: a
// loop that interpolates the same side vertices onto precomputed segments,
// and one that does the whole work each frame (a hash of the drawn boxes,
// the search for each side's neighbour up to three levels coarser, welding
// the shared corners and finding each side vertex's segment).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/render/terrain/mesh/GlbConnectTheBox.h"
#include "engine/render/terrain/mesh/GlbIndicesGrid.h"
#include "engine/render/terrain/mesh/RectMesh.h"
#include "tests/support/terrain/CpuGlbDevices.h"
#include "tests/support/terrain/MeshPatchwork.h"

namespace {

orvtest::CCpuGlbDevice24& Device() {
  static orvtest::CCpuGlbDevice24 device;
  CRectMesh::m_Device = &device;
  return device;
}

// A 33 x 33 grid (t = 5) of a 1.6 km box.
struct Grid33 {
  Grid33() {
    const int n = 32;
    for (int r = 0; r <= n; ++r) {
      for (int c = 0; c <= n; ++c) {
        const float u = float(c) / n, v = float(r) / n;
        const float x = (u - 0.5f) * 1600, z = (v - 0.5f) * 1600;
        const float h = static_cast<float>(orvtest::PatchHeight(x, z));
        target.push_back({x, h, z, kGlbVertexColour, u, v, u / 2, v / 2});
        source.push_back({x, h * 0.8f, z, kGlbVertexColour, u, v, u / 2, v / 2});
      }
    }
    indices.assign(GlbGridIndices(5), GlbGridIndices(5) + 3 * GlbGridTriangles(5));
  }
  std::vector<GlbFullVertex> target, source;
  std::vector<unsigned short> indices;
};

Grid33& TheGrid() {
  static Grid33 g;
  return g;
}

void BM_SetData33(benchmark::State& state) {
  Device();
  Grid33& g = TheGrid();
  CRectMesh mesh;
  for (auto _ : state) {
    mesh.SetData(g.target.data(), g.source.data(), static_cast<int>(g.target.size()), g.indices.data(),
                 GlbGridTriangles(5));
    benchmark::DoNotOptimize(mesh.VertexBuffer());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_PlainCopy33(benchmark::State& state) {
  Grid33& g = TheGrid();
  const size_t count = g.target.size();
  std::vector<unsigned char> vertices(count * 24);
  std::vector<GlbSmallVertex> from(count), to(count);
  std::vector<unsigned short> indices(g.indices.size());
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) {
      std::memcpy(&vertices[i * 24], &g.target[i], 24);
      const GlbFullVertex &s = g.source[i], &t = g.target[i];
      from[i] = {s.x, s.y, s.z, s.u, s.v};
      to[i] = {t.x, t.y, t.z, t.u, t.v};
    }
    std::memcpy(indices.data(), g.indices.data(), g.indices.size() * sizeof(unsigned short));
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(from.data());
    benchmark::DoNotOptimize(to.data());
    benchmark::DoNotOptimize(indices.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// A balanced random patchwork of exactly 64 drawn boxes.
orvtest::CMeshPatchwork& Patchwork() {
  static std::unique_ptr<orvtest::CMeshPatchwork> p = [] {
    Device();
    for (uint32_t seed = 1;; ++seed) {
      orvtest::PatchworkOptions o;
      o.seed = seed;
      o.baseColumns = o.baseRows = 1;
      o.leafTarget = 64;
      auto made = std::make_unique<orvtest::CMeshPatchwork>(o);
      if (made->drawn.size() == 64) return made;
      if (seed > 10000) std::abort();
    }
  }();
  return *p;
}

// One moved side vertex: where it goes, its segment and weight, and the
// move from the segment's centre to its own.
struct Interpolation {
  float* dst;
  const float* p0;
  const float* p1;
  double w;
  double offset[3];
};

double SideSpan(const GlbBox& b, int side, double& lo, double& hi) {
  const double s = orvtest::PatchSide(b.Level());
  lo = ((side & 1) ? b.Row() : b.Column()) * s;
  hi = lo + s;
  return s;
}

// The side vertices the snap pass places, on their final segments.
std::vector<Interpolation> PrecomputedSegments(orvtest::CMeshPatchwork& p) {
  std::vector<Interpolation> out;
  for (GlbBox* a : p.drawn) {
    for (GlbBox* b : p.drawn) {
      for (int s = 0; s < 4; ++s) {
        if (a == b || !a->mesh.MovesWhenConnected(&b->mesh)) continue;
        const int sb = (s + 2) % 4;
        double alo, ahi, blo, bhi;
        const double sa = SideSpan(*a, s, alo, ahi), sbSide = SideSpan(*b, sb, blo, bhi);
        // Touching along side s: b's opposite side on the same line.
        const double lineA = (s == 0 || s == 3) ? 0 : 1, lineB = (sb == 0 || sb == 3) ? 0 : 1;
        const double posA = ((s & 1) ? a->Column() + lineA : a->Row() + lineA) * sa;
        const double posB = ((sb & 1) ? b->Column() + lineB : b->Row() + lineB) * sbSide;
        if (posA != posB || std::fmin(ahi, bhi) <= std::fmax(alo, blo)) continue;
        const CRectMesh::tSideEntry* ea = a->mesh.Side(s);
        const CRectMesh::tSideEntry* eb = b->mesh.Side(sb);
        for (int i = 0; i <= a->mesh.m_SideCount[s]; ++i) {
          const double at = alo + ea[i].coord * sa;
          if (at <= blo || at >= bhi) continue;  // shared corners are welded, not snapped
          int j = 0;
          while (j + 1 < b->mesh.m_SideCount[sb] && blo + eb[j + 1].coord * sbSide <= at) ++j;
          const double c0 = blo + eb[j].coord * sbSide, c1 = blo + eb[j + 1].coord * sbSide;
          Interpolation k{a->mesh.VertexPosition(ea[i].vertex), b->mesh.VertexPosition(eb[j].vertex),
                          b->mesh.VertexPosition(eb[j + 1].vertex), (at - c0) / (c1 - c0), {0, 0, 0}};
          for (int c = 0; c < 3; ++c) k.offset[c] = b->mesh.m_Centre[c] - a->mesh.m_Centre[c];
          out.push_back(k);
        }
      }
    }
  }
  return out;
}

void BM_StitchPasses64(benchmark::State& state) {
  orvtest::CMeshPatchwork& p = Patchwork();
  for (auto _ : state) {
    p.Stitch();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// One pass alone, for the cost of each step.
void BM_StitchPass(benchmark::State& state) {
  orvtest::CMeshPatchwork& p = Patchwork();
  const int flags = static_cast<int>(state.range(0));
  for (auto _ : state) {
    p.index.NewFrame();
    for (GlbBox* box : p.drawn) GlbConnectTheBox(box, flags, p.index);
    benchmark::ClobberMemory();
  }
}

void BM_PlainInterpolation64(benchmark::State& state) {
  orvtest::CMeshPatchwork& p = Patchwork();
  const std::vector<Interpolation> work = PrecomputedSegments(p);
  state.counters["vertices"] = static_cast<double>(work.size());
  for (auto _ : state) {
    for (const Interpolation& k : work) {
      for (int c = 0; c < 3; ++c) {
        const double v = k.p0[c] + (static_cast<double>(k.p1[c]) - k.p0[c]) * k.w;
        k.dst[c] = static_cast<float>(v + k.offset[c]);
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The plain whole stitching of a frame, on the same boxes and vertices.
struct PlainStitch {
  static uint64_t Key(int level, int64_t column, int64_t row) {
    return (uint64_t(level) << 58) ^ (uint64_t(column & 0x1FFFFFFF) << 29) ^ uint64_t(row & 0x1FFFFFFF);
  }

  // Moves side s of box m onto the opposite side of box o: the corners that
  // meet o's side's ends are welded to them, the vertices inside o's span are
  // put on o's segment under them.
  static int Snap(GlbBox* m, int s, GlbBox* o) {
    const int so = (s + 2) % 4;
    double mlo, mhi, olo, ohi;
    const double sm = SideSpan(*m, s, mlo, mhi), sizeO = SideSpan(*o, so, olo, ohi);
    if (std::fmin(mhi, ohi) <= std::fmax(mlo, olo)) return 0;
    int moved = 0;
    const CRectMesh::tSideEntry* em = m->mesh.Side(s);
    const CRectMesh::tSideEntry* eo = o->mesh.Side(so);
    const int countO = o->mesh.m_SideCount[so];
    double offset[3];
    for (int c = 0; c < 3; ++c) offset[c] = o->mesh.m_Centre[c] - m->mesh.m_Centre[c];
    for (int i = 0; i <= m->mesh.m_SideCount[s]; ++i) {
      const double at = mlo + em[i].coord * sm;
      float* dst = m->mesh.VertexPosition(em[i].vertex);
      if (at == olo || at == ohi) {  // a shared corner: welded
        const float* src = o->mesh.VertexPosition(eo[at == olo ? 0 : countO].vertex);
        for (int c = 0; c < 3; ++c) dst[c] = static_cast<float>(src[c] + offset[c]);
        ++moved;
        continue;
      }
      if (at < olo || at > ohi) continue;
      ++moved;
      int j = 0;
      while (j + 1 < countO && olo + eo[j + 1].coord * sizeO <= at) ++j;
      const double c0 = olo + eo[j].coord * sizeO, c1 = olo + eo[j + 1].coord * sizeO;
      const float* p0 = o->mesh.VertexPosition(eo[j].vertex);
      const float* p1 = o->mesh.VertexPosition(eo[j + 1].vertex);
      const double w = (at - c0) / (c1 - c0);
      for (int c = 0; c < 3; ++c)
        dst[c] = static_cast<float>(p0[c] + (static_cast<double>(p1[c]) - p0[c]) * w + offset[c]);
    }
    return moved;
  }

  // The vertices moved (welded or snapped).
  int Frame(const std::vector<GlbBox*>& drawn) {
    int moved = 0;
    boxes.clear();
    for (GlbBox* b : drawn) boxes[Key(b->Level(), b->Column(), b->Row())] = b;
    static const int dc[4] = {0, 1, 0, -1}, dr[4] = {-1, 0, 1, 0};
    for (GlbBox* a : drawn) {
      for (int s = 0; s < 4; ++s) {
        const int64_t column = a->Column() + dc[s], row = a->Row() + dr[s];
        for (int k = 0; k <= 3 && k <= a->Level(); ++k) {
          // A neighbour of the same level is met from both sides: once.
          if (k == 0 && (s == 0 || s == 3)) continue;
          auto it = boxes.find(Key(a->Level() - k, column >> k, row >> k));
          if (it == boxes.end()) continue;
          GlbBox* b = it->second;
          if (a->mesh.MovesWhenConnected(&b->mesh)) {
            moved += Snap(a, s, b);
          } else if (b->mesh.MovesWhenConnected(&a->mesh)) {
            moved += Snap(b, (s + 2) % 4, a);
          }
          break;
        }
      }
    }
    return moved;
  }

  std::unordered_map<uint64_t, GlbBox*> boxes;
};

void BM_PlainWholeStitch64(benchmark::State& state) {
  orvtest::CMeshPatchwork& p = Patchwork();
  PlainStitch plain;
  plain.boxes.reserve(256);
  state.counters["vertices"] = plain.Frame(p.drawn);
  for (auto _ : state) {
    plain.Frame(p.drawn);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

BENCHMARK(BM_SetData33);
BENCHMARK(BM_PlainCopy33);
BENCHMARK(BM_StitchPasses64);
BENCHMARK(BM_PlainInterpolation64);
BENCHMARK(BM_PlainWholeStitch64);
BENCHMARK(BM_StitchPass)->Arg(2)->Arg(4)->Arg(7);

}  // namespace

int main(int argc, char** argv) {
  return orvbench::RunWithRatios(argc, argv,
                                 {{"SetData 33 x 33", "BM_SetData33", "BM_PlainCopy33", "plain array copy"},
                                  {"stitching passes 64 boxes", "BM_StitchPasses64", "BM_PlainInterpolation64",
                                   "plain segment interpolation"},
                                  {"stitching passes 64 boxes", "BM_StitchPasses64", "BM_PlainWholeStitch64",
                                   "plain search, weld and interpolation"}});
}
