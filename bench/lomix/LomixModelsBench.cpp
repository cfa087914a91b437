// The model family's object calls on mesh objects: LomixD3DPosition and
// LomixD3DSetOrientation against the primitive's own SetPosition and
// SetOrientation with the same values, which shows what the interface adds
// per call (the handle check, the route and the degree conversion).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/lomix/LomixObjectsBench.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/primitives/LomixPrimitiveMesh.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/objects/primitive/PrimObj.h"

namespace {

constexpr int kMeshes = 100;
constexpr int kCalls = 10000;
constexpr double kRadiansPerDegree = M_PI / 180.0;

// kMeshes cubes of eight corners made from arrays, filed in a manager.
struct MeshScene {
  MeshScene() {
    double corners[24];
    for (int i = 0; i < 8; ++i) {
      corners[3 * i] = i & 1, corners[3 * i + 1] = (i >> 1) & 1, corners[3 * i + 2] = (i >> 2) & 1;
    }
    unsigned short faces[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    double uvs[16] = {};
    int materialOf[12] = {};
    _LomixMaterial material;
    material.red = 200, material.alpha = 255;
    void* parser = nullptr;
    if (LomixPrimitiveLoadUserMesh(&parser, 8, corners, 36, faces, uvs, 1, materialOf, &material) != 0) return;
    reader = static_cast<CMeshParser*>(parser);
    for (int i = 0; i < kMeshes; ++i) {
      CPrimitive* mesh = nullptr;
      if (prims.AddMesh(&mesh, reader) == 0 && mesh != nullptr) meshes.push_back(mesh);
    }
  }
  ~MeshScene() {
    prims.RemoveAllPrimitives();
    delete reader;
  }

  // Each call moves a mesh and turns it to a yaw of its own, so that no
  // call finds its orientation already set.
  bool Interface() {
    for (int i = 0; i < kCalls; ++i) {
      void* mesh = meshes[size_t(i % kMeshes)];
      LomixD3DPosition(mesh, i, 10, -i);
      LomixD3DSetOrientation(mesh, 5, ++turn * 0.001, 0);
    }
    return true;
  }
  bool Primitive() {
    for (int i = 0; i < kCalls; ++i) {
      CPrimitive* mesh = meshes[size_t(i % kMeshes)];
      mesh->SetPosition(i, 10, -i);
      mesh->SetOrientation(5 * kRadiansPerDegree, ++turn * 0.001 * kRadiansPerDegree, 0);
    }
    return true;
  }

  PrimObj prims{1};
  CMeshParser* reader = nullptr;
  std::vector<CPrimitive*> meshes;
  long turn = 0;
};

MeshScene& TheMeshScene() {
  static MeshScene scene;
  return scene;
}

[[maybe_unused]] const bool kAdded = orvbench::AddLomixObjectsPair(
    {"D3DPosition+Orientation", "CPrimitive",
     [] { return TheMeshScene().meshes.size() == kMeshes && TheMeshScene().Interface(); },
     [] { return TheMeshScene().meshes.size() == kMeshes && TheMeshScene().Primitive(); }});

}  // namespace
