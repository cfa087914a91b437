// The fixture of the building and 3D polygon tests: the polygon fixture
// (fake services, recording engine entries, a projected database) with a
// terrain whose ground is a ramp (100 m plus 1 m per metre of x, the
// resolution 0.7) that can be made to fail, and an engine that keeps the
// points of every building and indexed mesh it is handed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/building/Building.h"
#include "tests/app/primitives/poly/PolyFixture.h"

namespace orvtest {

inline constexpr int kNoDraw = CPrimitive2Poly::kVertexNoDraw;
inline std::string Text(const CString& text) { return static_cast<const char*>(text); }
// x and z of every corner of a shape's outline (its top ring).
inline std::vector<double> TopRing(const CPrimitive2Poly& shape) {
  std::vector<double> xz;
  for (int i = 0; i < shape.m_nNumOfVertices; ++i) {
    xz.push_back(shape.m_Vertices[3 * static_cast<size_t>(i)]);
    xz.push_back(shape.m_Vertices[3 * static_cast<size_t>(i) + 2]);
  }
  return xz;
}

// What the fake engine was handed.
struct tBuildingEngine {
  static inline std::vector<std::vector<double>> buildings;
  struct tMesh {
    std::vector<double> vertices;
    int triangleIndices = 0, lineIndices = 0;
  };
  static inline std::vector<tMesh> meshes;
  // The face meshes of building style 1: their vertices and position.
  struct tFaceMesh {
    int faces = 0;
    std::vector<double> vertices;
    double position[3] = {0, 0, 0};
  };
  static inline std::vector<tFaceMesh> faceMeshes;
  // Nothing handed to the engine, neither a block nor a face mesh.
  static bool NothingDrawn() { return buildings.empty() && faceMeshes.empty(); }
  // The answer of the terrain height query (0: the ramp).
  static inline int heightCode = 0;
  static inline int heightQueries = 0;
  // The answer of the building entry.
  static inline int buildingCode = 0;

  static void Reset() {
    buildings.clear();
    meshes.clear();
    faceMeshes.clear();
    heightCode = 0;
    heightQueries = 0;
    buildingCode = 0;
  }
  static double Ramp(double x) { return 100 + x; }
  static constexpr double kResolution = 0.7;
};

class BuildingTest : public PolyTest {
 public:
  void SetUp() override {
    PolyTest::SetUp();
    tBuildingEngine::Reset();
    table = Lx();
    table.PrimitiveAddBuilding = [](void** handle, int n, double* points) {
      if (tBuildingEngine::buildingCode != 0) return tBuildingEngine::buildingCode;
      tBuildingEngine::buildings.emplace_back(points, points + 3 * n);
      *handle = Handle(7);
      return 0;
    };
    table.PrimitiveAddBuildingMesh2 = [](void** handle, int faces, LomixFaceMaterial2**, int n, double* vertices, int,
                                         unsigned short*, int, double*, double* position) {
      if (tBuildingEngine::buildingCode != 0) return tBuildingEngine::buildingCode;
      tBuildingEngine::faceMeshes.push_back(
          {faces, std::vector<double>(vertices, vertices + 3 * n), {position[0], position[1], position[2]}});
      *handle = Handle(6);
      return 0;
    };
    table.PrimitiveAddIndexedVector = [](void** handle, int n, double* vertices, int indexCount, unsigned short*,
                                         int edgeCount, unsigned short*) {
      tBuildingEngine::meshes.push_back({std::vector<double>(vertices, vertices + 3 * n), indexCount, edgeCount});
      *handle = Handle(8 + static_cast<int>(tBuildingEngine::meshes.size()));
      return 0;
    };
    table.MPTGetHeight = [](_MPTVIEWPOINT* at, double* height, int, double, double* resolution, unsigned long,
                            int*, void** object) {
      ++tBuildingEngine::heightQueries;
      if (object) *object = nullptr;
      if (tBuildingEngine::heightCode != 0) return tBuildingEngine::heightCode;
      *height = tBuildingEngine::Ramp(at->x);
      if (resolution) *resolution = tBuildingEngine::kResolution;
      return 0;
    };
    table.MPTOpen = [](const char*, int* types) {
      *types = 1;
      return 0;
    };
    table.MPTGetGeoCoords = [](_MPTGEOCOORD*) { return 0; };
    table.MPTSetEngineType = [](int) { return 0; };
    table.SetParam = [](int, double) { return 0; };
    SetLomixEntries(&table);
    CLomixGeneral::ResetForTests();
    CLomixGeneral::m_bTerrainLoaded = 1;
    app.lomixGeneral = &bridge;
    InstallObjectStore(&army);
    CPrimitive2Building::m_nNetworkResolutionBypass = -1.0;
  }
  void TearDown() override {
    army.UnLoad();
    InstallObjectStore(nullptr);
    CPrimitive2Building::m_nNetworkResolutionBypass = -1.0;
    CLomixGeneral::ResetForTests();
    PolyTest::TearDown();
  }

  tLomixEntries table{};
  CLomixGeneral bridge;
  CArmy2 army;
};

}  // namespace orvtest
