// The layer bounding-box rectangle: the centre of a box, the rectangle
// placed on a layer's box with its sides the box's extent in metres (on a
// projected and on a geographic terrain), its corners written back into the
// description, and a draw with redraw off that leaves the description alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/layers/featurelayer/BoundingBox.h"
#include "tests/app/layers/featurelayer/LayerFixture.h"
#include "tests/app/primitives/base/ShapeTerrain.h"

namespace {

using orvtest::LayerTest;

std::string Box(double minX, double minY, double maxX, double maxY) {
  return "<UserBoundingBox><MinX>" + std::to_string(minX) + "</MinX><MinY>" + std::to_string(minY) +
         "</MinY><MaxX>" + std::to_string(maxX) + "</MaxX><MaxY>" + std::to_string(maxY) + "</MaxY></UserBoundingBox>";
}

constexpr double kRad = 3.14159265358979323846 / 180;

// The haversine distance on the sphere of radius 6378137 m.
double GreatCircle(double lon1, double lat1, double lon2, double lat2) {
  const double dLat = (lat2 - lat1) * kRad;
  const double dLon = (lon2 - lon1) * kRad;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * 6378137.0 * std::asin(std::sqrt(h));
}

TEST(BoundingBoxRect, CentreOfARectangleGivenEitherWay) {
  const ERect<double> flipped{10, 20, 4, 8};
  EXPECT_DOUBLE_EQ(flipped.GetCenter().x, 7);
  EXPECT_DOUBLE_EQ(flipped.GetCenter().y, 14);
  const ERect<double> empty{};
  EXPECT_DOUBLE_EQ(empty.GetCenter().x, 0);
  EXPECT_DOUBLE_EQ(empty.GetCenter().y, 0);
}

class BoundingBoxTest : public LayerTest {
 protected:
  void TearDown() override {
    orvtest::CloseShapeTerrain();
    LayerTest::TearDown();
  }
  double Key(const char* path) {
    CLayerXML view(group.get());
    double value = -1;
    view.m_Description.m_pRoot->GetKey(path, &value);
    return value;
  }
};

TEST_F(BoundingBoxTest, RectangleSpansTheLayersBoxInMetres) {
  struct Case {
    const char* what;
    bool globe;
    double minX, minY, maxX, maxY;
    double width, depth;  // metres, worked out independently
  };
  // The engine's globe is the sphere of the equatorial radius: through the
  // box's middle at 45 degrees north the width follows the great circle
  // between the two sides, the depth the meridian.
  const double width45 = GreatCircle(10, 45.005, 10.01, 45.005);
  const Case cases[] = {
      {"projected", false, 100, 200, 600, 1000, 500, 800},
      {"geographic", true, 10, 45, 10.01, 45.01, width45, 6378137.0 * 0.01 * kRad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    orvtest::OpenShapeTerrain(view, c.globe);
    MakeLayer(0, Box(c.minX, c.minY, c.maxX, c.maxY));
    auto* rect = new CPrimitive2BoundingBox(group.get());
    rect->CreateBoundingBox();  // the store owns it now
    EXPECT_NE(rect->GetObjectID(), static_cast<unsigned>(-1));
    EXPECT_NEAR(rect->m_dWidth, c.width, 0.01);
    EXPECT_NEAR(rect->m_dLength, c.depth, 0.01);
    EXPECT_NEAR(rect->m_dX, (c.minX + c.maxX) / 2, 1e-9);
    EXPECT_NEAR(rect->m_dY, (c.minY + c.maxY) / 2, 1e-9);
    // The drawn corners are written under PlugData.
    const double tolerance = c.globe ? 1e-6 : 0.01;
    EXPECT_NEAR(Key("PlugData\\MinX"), c.minX, tolerance);
    EXPECT_NEAR(Key("PlugData\\MinY"), c.minY, tolerance);
    EXPECT_NEAR(Key("PlugData\\MaxX"), c.maxX, tolerance);
    EXPECT_NEAR(Key("PlugData\\MaxY"), c.maxY, tolerance);
    orvtest::CloseShapeTerrain();
  }
}

TEST_F(BoundingBoxTest, DescriptionWithoutBoxGivesZerosAndRedrawOffWritesNothing) {
  orvtest::OpenShapeTerrain(view, false);
  MakeLayer(0);
  CPrimitive2BoundingBox rect(group.get());
  const ERect<double> box = rect.GetBox();
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 0);
  EXPECT_EQ(box.bottom, 0);
  const CString before = group->GetAllClientData();
  rect.SetRedraw(0);
  EXPECT_EQ(rect.Draw(), 1);
  EXPECT_EQ(std::string(group->GetAllClientData()), std::string(before));
}

}  // namespace
