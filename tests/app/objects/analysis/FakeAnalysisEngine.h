// An engine table for the analysis objects' tests: the ground is a ramp
// (height = slope * x, or 0 where x < 0), optionally with a wall of objects
// from wallX eastwards; moves are flat (x east, y north, heading clockwise
// from north); primitives are recorded, with their points and line
// indices, and removed by handle.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "engine/objects/primitive/Primitive.h"

namespace orvtest {

// Stands for the engine primitive (the bridges' callback sets its user
// data), with what was asked of it.
struct tRecordedPrimitive : CPrimitive {
  // Three doubles per point, in the order the caller passed them.
  std::vector<double> points;
  std::vector<unsigned short> lines;
  // Stays at -1 until an outline colour is set, which tells an uncoloured primitive from a black
  // one.
  double colour[4] = {-1, -1, -1, -1};
  int shown = 1;
  bool single = false;  // a single vector, not an indexed one
};

// Copies the engine's entry table, replaces the entries the analysis objects need and installs the
// result for its lifetime. The entries are plain function pointers, so the lambdas capture nothing
// and reach the instance through Self(); only one engine may therefore exist at a time.
class FakeAnalysisEngine {
 public:
  FakeAnalysisEngine() {
    table = LomixEngineEntries();
    // With slope 0.5, wallX 150 and wallHeight 30, x = 200 gives 100 + 30 = 130 and a non-null
    // object. A wallX of 0 means no wall. The height is written even when heightCode reports a
    // failure.
    table.MPTGetHeight = [](_MPTVIEWPOINT* at, double* height, int, double, double*, unsigned long, int*,
                            void** object) {
      Self().heightQueries++;
      const FakeAnalysisEngine& f = Self();
      *height = at->x < 0 ? 0 : f.slope * at->x;
      if (object) *object = nullptr;
      if (f.wallX > 0 && at->x >= f.wallX) {
        *height += f.wallHeight;
        if (object) *object = &Self();
      }
      return f.heightCode;
    };
    // Angles come in degrees. Heading 90 with pitch 0 and distance 100 adds 100 to x and
    // practically nothing to y; a null yaw counts as north.
    table.GeoMove = [](double* x, double* h, double* y, double pitch, double* yaw, double, double, double,
                       double c, void*) {
      const double p = pitch * 0.0174532925199, a = (yaw ? *yaw : 0) * 0.0174532925199;
      *x += c * std::cos(p) * std::sin(a);
      *y += c * std::cos(p) * std::cos(a);
      *h += c * std::sin(p);
      Self().moves.push_back({pitch, yaw ? *yaw : 0, c});
      return 0;
    };
    // Every handle is the address of the same counter, so systems tells how many are still
    // unreleased, not which ones.
    table.GeoCreateCoordSys = [](void** handle, const char*, const char*, const char*, const char*, const double*) {
      *handle = &Self().systems;
      Self().systems++;
      return 0;
    };
    table.GeoReleaseCoordSys = [](void*) {
      Self().systems--;
      return 0;
    };
    table.PrimitiveAddIndexedVector = [](void** handle, int n, double* vertices, int, unsigned short*, int edgeCount,
                                         unsigned short* edges) {
      // A refusal returns before anything is recorded and leaves the caller's handle untouched.
      if (Self().refuse) return Self().refuse;
      auto* p = new tRecordedPrimitive;
      p->points.assign(vertices, vertices + 3 * n);
      p->lines.assign(edges, edges + edgeCount);
      Self().primitives[p] = p;
      *handle = p;
      return 0;
    };
    table.PrimitiveAddVector = [](void** handle, int n, double* points, int) {
      auto* p = new tRecordedPrimitive;
      p->points.assign(points, points + 3 * n);
      p->single = true;
      Self().primitives[p] = p;
      *handle = p;
      return 0;
    };
    // Models (the video's engine object): a load gives a type, an add an
    // instance standing for it.
    table.D3DLoad = [](void** type, const char*, const char*, int, int) {
      // Counted before the refusal check, so failed loads are included.
      Self().loads++;
      if (Self().refuseLoad) return Self().refuseLoad;
      *type = &Self().loads;
      return 0;
    };
    table.D3DUnload = [](void*) { return 0; };
    table.D3DAdd = [](void** object, void*) {
      // Runs before the instance is recorded, so the callback does not yet see it in primitives.
      if (Self().onAdd) Self().onAdd();
      auto* p = new tRecordedPrimitive;
      Self().primitives[p] = p;
      *object = p;
      return 0;
    };
    table.D3DRemove = Self_Remove();
    table.D3DGetObject = [](void*, void** type) {
      *type = &Self().loads;
      return 0;
    };
    table.D3DPosition = [](void*, double, double, double) { return 0; };
    table.D3DRotateAngle = [](void*, double, double, double) { return 0; };
    table.D3DScale = [](void*, double, double, double) { return 0; };
    table.D3DSetVisible = [](void*, int) { return 0; };
    table.SetLoadingCompletedCallBack = [](void (*)(void*, int, int, int, char*)) { return 0; };
    table.SetTextureLoadingCallBack = [](void (*)(char*, char*)) { return 0; };
    table.PrimitiveSetFillMode = [](void*, int) { return 0; };
    table.PrimitiveRemove = Self_Remove();
    table.PrimitiveSetVisible = [](void* handle, int on) {
      // There is no lookup here, so the handle must be one that has not been removed.
      static_cast<tRecordedPrimitive*>(handle)->shown = on;
      return 0;
    };
    table.PrimitiveSetOutlineColor = [](void* handle, double r, double g, double b, double a) {
      auto* p = static_cast<tRecordedPrimitive*>(handle);
      p->colour[0] = r, p->colour[1] = g, p->colour[2] = b, p->colour[3] = a;
      return 0;
    };
    table.PrimitiveSetUserData = [](void*, void*) { return 0; };
    table.PrimitiveSetMinMaxVisibilityDistance = [](void*, double, double) { return 0; };
    table.D3DGetObjectParams = [](void*, unsigned long* params) {
      *params = 0;
      return 0;
    };
    table.D3DSetObjectParams = [](void*, unsigned long) { return 0; };
    // Set before the table is installed, because the entries dereference it.
    Current() = this;
    SetLomixEntries(&table);
  }
  ~FakeAnalysisEngine() {
    // The table is withdrawn first, then the primitives nobody removed are freed.
    SetLomixEntries(nullptr);
    for (auto& [handle, p] : primitives) delete p;
    Current() = nullptr;
  }
  // A copy would delete the same primitives twice.
  FakeAnalysisEngine(const FakeAnalysisEngine&) = delete;
  FakeAnalysisEngine& operator=(const FakeAnalysisEngine&) = delete;

  static FakeAnalysisEngine& Self() { return *Current(); }
  static int (*Self_Remove())(void*) {
    return [](void* handle) {
      auto it = Self().primitives.find(handle);
      // A handle that is unknown or already removed gives this code instead of a second delete.
      if (it == Self().primitives.end()) return 20004;
      delete it->second;
      Self().primitives.erase(it);
      return 0;
    };
  }
  // The headings of the forward moves, each once, in the order met.
  std::vector<double> Headings() const {
    // Headings are compared exactly and zero-distance moves are skipped: headings 0, 0, 90 at
    // distance 10 and 45 at distance 0 give {0, 90}.
    std::vector<double> out;
    for (const tMove& m : moves)
      if (m.distance != 0 && std::find(out.begin(), out.end(), m.heading) == out.end()) out.push_back(m.heading);
    return out;
  }
  // Null both when nothing exists and when there is more than one primitive.
  tRecordedPrimitive* Only() const { return primitives.size() == 1 ? primitives.begin()->second : nullptr; }

  double slope = 0.0;
  double wallX = 0, wallHeight = 0;
  int heightCode = 0;
  int refuse = 0;
  int refuseLoad = 0;
  int loads = 0;
  std::function<void()> onAdd;  // runs inside the engine's add
  int systems = 0;
  struct tMove {
    double pitch, heading, distance;
  };
  std::vector<tMove> moves;
  long heightQueries = 0;
  // Owns the live primitives, models included, keyed by the handle given out.
  std::map<void*, tRecordedPrimitive*> primitives;
  tLomixEntries table{};

 private:
  static FakeAnalysisEngine*& Current() {
    static FakeAnalysisEngine* current = nullptr;
    return current;
  }
};

}  // namespace orvtest
