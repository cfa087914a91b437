// Fog by altitude: the globe cases at their borders, the base values outside
// globe mode, and a base fog start of 0 or below staying finite.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/RecordingRenderDevice.h"

namespace fog_test {
namespace {

using orvtest::CNullGraphicsManager;
using orvtest::CRecordingRenderDevice;

// Each move of the camera makes the manager work out its fog distances from the height and hand
// them to the device, start first and end second. The fixture switches on both globe flags and
// keeps a pointer to the recording device, whose call list is compared with distances worked out
// here by formula. Outside globe mode the device gets no call and the manager's own members hold
// the result.
constexpr double R = kEarthRadius;

struct tFogCase {
  double h;
  double start;
  double end;
};

class GraphicsFog : public testing::Test {
 protected:
  void SetUp() override {
    device = new CRecordingRenderDevice;
    gm.m_pRenderDevice = device;  // owned by the manager
    gm.m_PolygonalEngine = gm.m_LatLongEngine = 1;
  }
  void MoveTo(double height) {
    const _MPTVIEWPOINT vp = {5, height, 45, 0, 0, 0};
    // Emptied before the move, so that the two calls counted afterwards belong to this height
    // alone.
    device->calls.clear();
    gm.MoveInWorld(&vp, nullptr);
  }
  CNullGraphicsManager gm;
  CRecordingRenderDevice* device = nullptr;
};

// Length of the tangent from the eye to the globe, by Pythagoras with R + h as the long side; it
// is 0 on the ground.
double Horizon(double h) { return std::sqrt((h + R) * (h + R) - R * R); }

TEST_F(GraphicsFog, GlobeFollowsTheAltitudeCases) {
  const double S = 3000, E = 12000;
  gm.m_BaseFogStart = S;
  gm.m_BaseFogEnd = E;
  auto high = [&](double h, double f) {
    // t runs from 0.5 at 10000 to 1 at 1e7, where the start is the horizon distance alone.
    const double t = (h - 10000) / 9990000 * 0.5 + 0.5;
    const double start = std::max((1 - t) * S + t * t * Horizon(h), S);
    // The end keeps the base ratio, here 12000 / 3000 = 4, times f, which grows from 1 at 10000 to
    // 2 at 20000.
    return tFogCase{h, start, E / S * start * f};
  };
  // A straight line that leaves S at 1024; 8976 is 10000 - 1024. At 9999 it gives 90825 / 8976 *
  // 8975 + 3000, about 93815.
  const double mid9999 = (S * 0.5 + 89325) / 8976 * (9999 - 1024) + S;
  const tFogCase table[] = {
      {0, S, E},
      {1023, S, E},
      {1024, S, E},  // the rising case starts at S
      {9999, mid9999, mid9999 * E / S},
      high(10000, 1),
      high(19999, 1 + 9999.0 / 10000),
      high(20000, 2),
      {1e7, std::max(Horizon(1e7), S), E / S * std::max(Horizon(1e7), S) * 2},
  };
  for (const tFogCase& c : table) {
    SCOPED_TRACE(c.h);
    MoveTo(c.h);
    ASSERT_EQ(device->calls.size(), 2u);
    EXPECT_EQ(device->calls[0].name, "SetFogStart");
    EXPECT_NEAR(device->calls[0].value, c.start, 1e-6 * c.start);
    EXPECT_EQ(device->calls[1].name, "SetFogEnd");
    EXPECT_NEAR(device->calls[1].value, c.end, 1e-6 * c.end);
    // The device takes the distances in single precision.
    EXPECT_FLOAT_EQ(static_cast<float>(gm.m_FogStart), static_cast<float>(device->calls[0].value));
    EXPECT_FLOAT_EQ(static_cast<float>(gm.m_FogEnd), static_cast<float>(device->calls[1].value));
  }
}

TEST_F(GraphicsFog, ResultIsTheFogEndCall) {
  gm.m_BaseFogStart = 100;
  gm.m_BaseFogEnd = 200;
  device->result = 77;
  const _MPTVIEWPOINT vp = {0, 5000, 0, 0, 0, 0};
  // UpdateFog takes no viewpoint and reads the height from the last one, so it is set here without
  // a move.
  gm.m_LastViewpoint = vp;
  EXPECT_EQ(gm.UpdateFog(), 77);
}

TEST_F(GraphicsFog, FlatMapKeepsTheBaseValues) {
  // The polygonal flag stays 1: that flag alone does not bring in the altitude cases.
  gm.m_LatLongEngine = 0;
  gm.m_BaseFogStart = 3000;
  gm.m_BaseFogEnd = 12000;
  MoveTo(50000);
  EXPECT_TRUE(device->calls.empty());
  EXPECT_EQ(gm.m_FogStart, 3000);
  EXPECT_EQ(gm.m_FogEnd, 12000);
}

TEST_F(GraphicsFog, UnsetStartStaysFinite) {
  // The end is scaled by E / S, which has no finite value for S = 0, so the base values must come
  // through unchanged at heights from every altitude case.
  for (double S : {0.0, -50.0}) {
    gm.m_BaseFogStart = S;
    gm.m_BaseFogEnd = 12000;
    for (double h : {0.0, 5000.0, 15000.0, 30000.0, 2e7}) {
      SCOPED_TRACE(testing::Message() << "S " << S << " h " << h);
      MoveTo(h);
      ASSERT_EQ(device->calls.size(), 2u);
      EXPECT_EQ(device->calls[0].value, S);
      EXPECT_EQ(device->calls[1].value, 12000);
    }
  }
}

}  // namespace
}  // namespace fog_test
