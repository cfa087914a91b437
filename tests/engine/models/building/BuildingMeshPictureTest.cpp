// Building meshes drawn through the OpenGL world offscreen: seen from above
// the roof shows its material colour inside the projected roof; seen
// obliquely with the light along a wall's normal, that wall and the wall at
// right angles show their colours times the shading factors 1.0 and 0.7.
// Expectations come from the outline projected with the camera's matrices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/api/primitives/LomixPrimitiveBuilding.h"
#include "engine/api/primitives/LomixPrimitiveBuildingMesh.h"
#include "engine/core/lomix/Lomix.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/engine/models/ModelPicture.h"

namespace building_mesh_picture_test {
namespace {

using orvtest::tPixel;

constexpr int kWidth = 160, kHeight = 120;

class BuildingMeshPicture : public ::testing::Test {
 protected:
  BuildingMeshPicture() : world(kWidth, kHeight) { LomixPrimitiveSetBuildingObjects(&objects); }
  void TearDown() override {
    world.Stop();
    LomixPrimitiveSetBuildingObjects(nullptr);
  }

  // Draws the building meshes the entry filed in the objects manager.
  SwappedFrame Draw(const std::string& name) {
    return world.Draw(*static_cast<PrimObj*>(objects.GetObject(kVisualBuildingMeshes, 1)), name);
  }

  // A box-shaped building from (x0, 0, z0) to (x0 + 10, height, z0 + 10),
  // its outline listed in either order; walls orange, the roof blue.
  CMesh* Build(double x0, double z0, double height, bool reversed = false) {
    std::vector<std::vector<double>> outline = {{x0, z0}, {x0 + 10, z0}, {x0 + 10, z0 + 10}, {x0, z0 + 10}};
    if (reversed) std::reverse(outline.begin(), outline.end());
    points.clear();
    for (double y : {height, 0.0})
      for (const auto& c : outline) points.insert(points.end(), {c[0], y, c[1]});
    faces.assign(5, LomixFaceMaterial{});
    for (int f = 0; f < 4; ++f) faces[size_t(f)] = {0.8, 0.4, 0.2, 1};
    faces[4] = {0.2, 0.6, 0.9, 1};
    std::vector<LomixFaceMaterial*> pointers;
    for (LomixFaceMaterial& f : faces) pointers.push_back(&f);
    void* handle = nullptr;
    EXPECT_EQ(LomixPrimitiveAddBuildingMesh(&handle, 8, points.data(), pointers.data()), 0);
    return static_cast<CMesh*>(handle);
  }

  static Rgba Shaded(const LomixFaceMaterial& f, double k) {
    auto b = [k](double v) { return uint8_t(int(int(v * 255) * k)); };
    return Rgba{b(f.red), b(f.green), b(f.blue), 0xFF};
  }

  // Pixels well inside the polygon (engine points) that differ from colour by more than tolerance.
  int WrongInside(const SwappedFrame& frame, const std::vector<std::vector<double>>& polygon, Rgba colour,
                  int tolerance, int* inside) const {
    std::vector<tPixel> corners;
    for (const auto& p : polygon) corners.push_back(world.Project(p[0], p[1], p[2]));
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (orvtest::InsideBy(corners, {x + 0.5, y + 0.5}) <= 1.5) continue;
        ++*inside;
        wrong += !orvtest::Near(frame.At(x, y), colour, tolerance);
      }
    return wrong;
  }

  orvtest::ModelPictureWorld world;
  // After the world: its building-mesh object leaves the world's list of
  // visuals when the manager goes.
  CLomixObjectsManager objects;
  std::vector<double> points;
  std::vector<LomixFaceMaterial> faces;
};

// Straight down on a building: at the origin, away from it, and away from
// it with the camera over it.
TEST_F(BuildingMeshPicture, SeenFromAboveTheRoofShowsItsMaterialColour) {
  const struct {
    double x0, z0, cameraX, cameraZ;
  } places[] = {{-5, -5, 0, 0}, {8, -20, 0, 0}, {195, -305, 200, -300}, {1995, 3005, 2000, 3010}};
  for (const auto& at : places) {
    SCOPED_TRACE("building at " + std::to_string(at.x0) + ", " + std::to_string(at.z0));
    ASSERT_EQ(world.Start(60, 90, at.cameraX, at.cameraZ), 0);
    const double light[3] = {1, 0, 0};  // across the roof: factor 0.7
    std::copy(light, light + 3, world.gl.world.m_LightDir);
    ASSERT_NE(Build(at.x0, at.z0, 10), nullptr);
    const SwappedFrame frame = Draw("BuildingMeshPicture.Roof");
    int inside = 0;
    const double x1 = at.x0 + 10, z1 = at.z0 + 10;
    const int wrong = WrongInside(frame, {{at.x0, 10, at.z0}, {x1, 10, at.z0}, {x1, 10, z1}, {at.x0, 10, z1}},
                                  Shaded(faces[4], 0.7), 2, &inside);
    EXPECT_EQ(wrong, 0) << "of " << inside;
    EXPECT_GT(inside, 300);
    frame.SaveIfTestFailed();
    world.Stop();
  }
}

// Seen obliquely with the light along the outward normal of the wall at
// z = 5: that wall keeps its colour (1.0) and the wall at right angles gets
// 0.7, whichever way the outline is listed.
TEST_F(BuildingMeshPicture, WallFacingTheLightAndTheWallAtRightAnglesDifferByTheirFactors) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed outline" : "given outline");
    // The camera 60 m before the building and 30 m to the side of its
    // centre, so that it sees the front wall and the wall on its side.
    ASSERT_EQ(world.Start(40, 35, -30, 60), 0);
    const double light[3] = {0, 0, 1};
    std::copy(light, light + 3, world.gl.world.m_LightDir);
    ASSERT_NE(Build(-5, -5, 10, reversed), nullptr);
    const SwappedFrame frame = Draw("BuildingMeshPicture.Walls");
    int front = 0, side = 0;
    EXPECT_EQ(WrongInside(frame, {{-5, 10, 5}, {5, 10, 5}, {5, 0, 5}, {-5, 0, 5}}, Shaded(faces[0], 1.0), 3, &front),
              0)
        << "of " << front << " pixels of the lit wall";
    EXPECT_EQ(WrongInside(frame, {{-5, 10, -5}, {-5, 10, 5}, {-5, 0, 5}, {-5, 0, -5}}, Shaded(faces[0], 0.7), 3,
                          &side),
              0)
        << "of " << side << " pixels of the wall at right angles";
    EXPECT_GT(front, 200);
    EXPECT_GT(side, 50);
    frame.SaveIfTestFailed();
    world.Stop();
  }
}

}  // namespace
}  // namespace building_mesh_picture_test
