// The ear clipper's rules where a polygon is awkward (turned the wrong way,
// corners repeated) and the two ways of laying a face flat.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/geometry/EarClip.h"

namespace ear_clip_test {
namespace {

// Counter-clockwise (y up) corners turn -1 for direction_of_triangle2D.
constexpr int kCounterClockwise = -1;

// A square with its top edge dented down to (2, 1), counter-clockwise. Taken
// as turning the other way, only the dent's candidate turns right: it is cut
// (a triangle outside the polygon), and the square left has no corner
// turning that way.
const std::vector<dPoint2D> kDented = {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}};

TEST(EarClip, WhatIsKeptAfterAFullRoundOfWrongTurns) {
  const struct {
    eEarOnGiveUp keep;
    std::vector<int> triangles;
  } cases[] = {
      {eEarOnGiveUp::kDropAll, {}},
      {eEarOnGiveUp::kKeepPartial, {2, 3, 4}},
      {eEarOnGiveUp::kFanRest, {2, 3, 4, 0, 1, 2, 0, 2, 4}},
  };
  for (const auto& c : cases) {
    tEarClipOptions options;
    options.step = -kCounterClockwise;
    options.onWrongTurns = c.keep;
    std::vector<int> t = {7, 7, 7};  // appended to, never cleared past what was there
    EXPECT_EQ(ClipEars(kDented.data(), 5, -kCounterClockwise, options, &t), eEarResult::kWrongTurns);
    std::vector<int> expected = {7, 7, 7};
    expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
    EXPECT_EQ(t, expected) << int(c.keep);
  }
}

TEST(EarClip, RepeatedCornersLeftOutByTheRule) {
  // The first corner comes back second to last and last. Kept all, every
  // candidate is flat: a round of wrong turns. Without the second to last,
  // or without the last as a repeat, three corners stay (flat, so no
  // triangle). Without the repeat and then the closing copy, two stay.
  const std::vector<dPoint2D> ring = {{0, 0}, {4, 0}, {0, 0}, {0, 0}};
  const struct {
    eEarDuplicates rule;
    eEarResult result;
  } cases[] = {
      {eEarDuplicates::kKeepAll, eEarResult::kWrongTurns},
      {eEarDuplicates::kRepeatsAndSecond, eEarResult::kClipped},
      {eEarDuplicates::kRepeatsAndLast, eEarResult::kClipped},
      {eEarDuplicates::kRepeatsAndClosing, eEarResult::kTooFewCorners},
  };
  for (const auto& c : cases) {
    tEarClipOptions options;
    options.duplicates = c.rule;
    std::vector<int> t;
    EXPECT_EQ(ClipEars(ring.data(), 4, 1, options, &t), c.result) << int(c.rule);
    EXPECT_TRUE(t.empty()) << int(c.rule);
  }
}

TEST(EarClip, RestartingCentresEveryCutOnTheFirstCorner) {
  // A convex hexagon: restarting after each cut fans it around its last
  // corner, each cut taking the first corner left.
  const std::vector<dPoint2D> hexagon = {{2, 0}, {4, 1}, {4, 3}, {2, 4}, {0, 3}, {0, 1}};
  tEarClipOptions options;
  options.afterCut = eEarAfterCut::kRestart;
  std::vector<int> t;
  ASSERT_EQ(ClipEars(hexagon.data(), 6, kCounterClockwise, options, &t), eEarResult::kClipped);
  EXPECT_EQ(t, (std::vector<int>{5, 0, 1, 5, 1, 2, 5, 2, 3, 3, 4, 5}));
}

TEST(EarClip, FlattensAFaceByItsExtentOrByItsNormal) {
  const auto corners = [](const std::vector<std::vector<double>>& face) {
    return [face](int i) { return face[size_t(i)].data(); };
  };
  const struct {
    std::vector<std::vector<double>> face;
    eFlattenRule rule;
    std::vector<dPoint2D> flat;
  } cases[] = {
      // Long in x, rising one in z over that length: the extents of y and z
      // tie, so (x, z); the normal points up z, so (x, y).
      {{{0, 0, 0}, {10, 0, 1}, {10, 1, 1}, {0, 1, 0}},
       eFlattenRule::kByExtent,
       {{0, 0}, {10, 1}, {10, 1}, {0, 0}}},
      {{{0, 0, 0}, {10, 0, 1}, {10, 1, 1}, {0, 1, 0}}, eFlattenRule::kByNormal, {{0, 0}, {10, 0}, {10, 1}, {0, 1}}},
      // A wall across x: (y, z) both ways.
      {{{5, 0, 0}, {5, 2, 0}, {5, 2, 3}}, eFlattenRule::kByExtent, {{0, 0}, {2, 0}, {2, 3}}},
      {{{5, 0, 0}, {5, 2, 0}, {5, 2, 3}}, eFlattenRule::kByNormal, {{0, 0}, {2, 0}, {2, 3}}},
      // A wall across y: (x, z) by extent, (z, x) by the normal.
      {{{0, 5, 0}, {2, 5, 0}, {2, 5, 3}}, eFlattenRule::kByExtent, {{0, 0}, {2, 0}, {2, 3}}},
      {{{0, 5, 0}, {2, 5, 0}, {2, 5, 3}}, eFlattenRule::kByNormal, {{0, 0}, {0, 2}, {3, 2}}},
      // All corners in one place: nothing to lay flat by extent.
      {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, eFlattenRule::kByExtent, {}},
  };
  for (const auto& c : cases) {
    const std::vector<dPoint2D> flat = FlattenToPlane(int(c.face.size()), corners(c.face), c.rule);
    ASSERT_EQ(flat.size(), c.flat.size());
    for (size_t i = 0; i < flat.size(); ++i) {
      EXPECT_EQ(flat[i].x, c.flat[i].x) << i;
      EXPECT_EQ(flat[i].y, c.flat[i].y) << i;
    }
  }
}

}  // namespace
}  // namespace ear_clip_test
