// The fixture of the solids' tests: the shape fixture's recording engine
// entries (indexed meshes and rotations answered on made-up handles, the
// meshes' arrays captured whole) over a
// flat metric database, a store, the solid rows registered, and the
// application as a record of a given project version sees it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/shared/Paths.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/solids/SolidShapes.h"
#include "tests/app/primitives/base/ShapeFixture.h"
#include "tests/app/primitives/base/ShapeTerrain.h"

namespace orvtest {

// The application while a project of a version loads.
class LoadingProjectApp : public FakeAppServices {
 public:
  CString GetFlyFileVersion() override { return version; }
  CString version = "5.00.002";
};

// What the last indexed mesh handed to the engine held: its vertices (x,
// height, y around the pivot) and both index lists.
struct tSentMesh {
  int vertices = -1, triangleIndices = -1, lineIndices = -1;
  std::vector<double> points;
  std::vector<unsigned short> triangles, lines;
};

// Sits in front of the recording table and keeps the whole arrays of each
// indexed mesh, which the recording keeps only the first values of.
class MeshCapture {
 public:
  MeshCapture() {
    s_inner = &Lx();
    m_table = *s_inner;
    m_table.PrimitiveAddIndexedVector = &Capture;
    SetLomixEntries(&m_table);
    s_last = tSentMesh{};
  }
  ~MeshCapture() { SetLomixEntries(s_inner); }
  MeshCapture(const MeshCapture&) = delete;
  MeshCapture& operator=(const MeshCapture&) = delete;

  static const tSentMesh& Last() { return s_last; }

 private:
  static int Capture(void** handle, int n, double* vertices, int triangleCount, unsigned short* triangles,
                     int lineCount, unsigned short* lines) {
    s_last.vertices = n;
    s_last.triangleIndices = triangleCount;
    s_last.lineIndices = lineCount;
    s_last.points.assign(vertices, vertices + 3 * n);
    s_last.triangles.assign(triangles, triangles + triangleCount);
    s_last.lines.assign(lines, lines + lineCount);
    return s_inner->PrimitiveAddIndexedVector(handle, n, vertices, triangleCount, triangles, lineCount, lines);
  }

  tLomixEntries m_table{};
  inline static const tLomixEntries* s_inner = nullptr;
  inline static tSentMesh s_last;
};

// Triangles whose (B - A) x (C - A) does not point towards the centre
// (x, height, y): none for a convex solid wound as the solids are.
inline int OutwardTriangles(const tSentMesh& mesh, const double centre[3]) {
  int outward = 0;
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const double* a = &mesh.points[3 * size_t(mesh.triangles[t])];
    const double* b = &mesh.points[3 * size_t(mesh.triangles[t + 1])];
    const double* c = &mesh.points[3 * size_t(mesh.triangles[t + 2])];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    double toCentre = 0;
    for (int k = 0; k < 3; ++k) toCentre += n[k] * (centre[k] - (a[k] + b[k] + c[k]) / 3);
    if (!(toCentre > 0)) ++outward;
  }
  return outward;
}

// Directed edges of the triangles that are used more than once or whose
// reverse is not used exactly once: none for a closed surface.
inline int UnpairedEdges(const std::vector<unsigned short>& triangles) {
  std::map<std::pair<int, int>, int> uses;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    for (int k = 0; k < 3; ++k) ++uses[{triangles[t + k], triangles[t + (k + 1) % 3]}];
  int unpaired = 0;
  for (const auto& [edge, count] : uses) {
    const auto back = uses.find({edge.second, edge.first});
    if (count != 1 || back == uses.end() || back->second != 1) ++unpaired;
  }
  return unpaired;
}

// The largest index of the lists (-1 for none).
inline int LargestIndex(const tSentMesh& mesh) {
  int largest = -1;
  for (unsigned short i : mesh.triangles) largest = std::max(largest, int(i));
  for (unsigned short i : mesh.lines) largest = std::max(largest, int(i));
  return largest;
}

class SolidTest : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    ResetIndexedNamesForTests();
    OpenShapeTerrain(view);
    InstallObjectStore(&army);
    entries.Answer({"PrimitiveAddIndexedVector", "PrimitiveRotateAngle"}, 0);
    entries.handles["PrimitiveAddIndexedVector"] = Handle(3);
    RegisterSolidShapes();
    capture = std::make_unique<MeshCapture>();
  }
  void TearDown() override {
    capture.reset();
    army.UnLoad();
    InstallObjectStore(nullptr);
    ResetShapeCreators();
    CloseShapeTerrain();
    ShapeTest::TearDown();
  }

  static const tSentMesh& LastMesh() { return MeshCapture::Last(); }
  // The height of the last pivot handed to the engine.
  double LastPivotHeight() const {
    const auto args = Last("PrimitiveSetPivot").args;
    return args.size() < 4 ? -1e300 : args[2];
  }

  LoadingProjectApp loading;
  CArmy2 army;
  std::unique_ptr<MeshCapture> capture;
};

}  // namespace orvtest
