// An engine entry table for the view's tests that answers the terrain's
// parameters, extent, heights and picks from values the test sets, and
// records every parameter pushed. Everything else goes to the engine's own
// functions. Installs itself while it lives; one at a time.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"

namespace orvtest {

class FakeTerrainEngine {
 public:
  FakeTerrainEngine() {
    s_current = this;
    m_table = LomixEngineEntries();
    m_table.GetParam = [](int id, double* value) {
      auto found = s_current->params.find(id);
      if (found == s_current->params.end() || s_current->failingGets.count(id)) return 20013;
      *value = found->second;
      return 0;
    };
    m_table.SetParam = [](int id, double value) {
      s_current->sets.emplace_back(id, value);
      if (s_current->failingSets.count(id)) return 20013;
      s_current->params[id] = value;
      return 0;
    };
    m_table.MPTOpen = [](const char*, int* types) {
      *types = s_current->engineTypes;
      return 0;
    };
    m_table.MPTSetEngineType = [](int) { return 0; };
    m_table.MPTUnload = [] { return 0; };
    m_table.MPTGetGeoCoords = [](_MPTGEOCOORD* geo) {
      *geo = s_current->extent;
      return 0;
    };
    m_table.MPTGetHeight = [](_MPTVIEWPOINT* at, double* height, int mode, double, double*, unsigned long, int*,
                              void**) {
      s_current->heightModes.push_back(mode);
      if (!s_current->height) return 20011;
      return s_current->height(at->x, at->y, mode, height) ? 0 : 20011;
    };
    m_table.ScreenToWorld = [](int x, int y, _LomixVec* point, int* type, void** object, unsigned long) {
      if (!s_current->pick) return 20011;
      return s_current->pick(x, y, point, type, object) ? 0 : 20011;
    };
    SetLomixEntries(&m_table);
  }
  ~FakeTerrainEngine() {
    SetLomixEntries(nullptr);
    s_current = nullptr;
  }
  FakeTerrainEngine(const FakeTerrainEngine&) = delete;
  FakeTerrainEngine& operator=(const FakeTerrainEngine&) = delete;

  // Opens a terrain of the units and corners through the bridge, as the
  // controller does.
  void OpenTerrain(CLomixGeneral& general, const char* units, double x1, double y1, double x2, double y2) {
    extent = _MPTGEOCOORD{};
    std::strncpy(extent.units, units, sizeof(extent.units) - 1);
    extent.x1 = x1;
    extent.y1 = y1;
    extent.x2 = x2;
    extent.y2 = y2;
    general.LoadTerrainFile("fake.mpt");
  }
  // The values pushed to a parameter, in order.
  std::vector<double> Pushed(int id) const {
    std::vector<double> out;
    for (const auto& [i, v] : sets)
      if (i == id) out.push_back(v);
    return out;
  }

  std::map<int, double> params;
  std::set<int> failingGets, failingSets;
  std::vector<std::pair<int, double>> sets;
  int engineTypes = 0x2;
  _MPTGEOCOORD extent{};
  // The height at (x, y) asked with mode; false: the engine has none.
  std::function<bool(double x, double y, int mode, double* height)> height;
  std::vector<int> heightModes;
  std::function<bool(int x, int y, _LomixVec* point, int* type, void** object)> pick;

 private:
  static inline FakeTerrainEngine* s_current = nullptr;
  tLomixEntries m_table{};
};

}  // namespace orvtest
