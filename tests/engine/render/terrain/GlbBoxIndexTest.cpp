// The frame's box index: whole columns and rows, levels apart, clearing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/terrain/mesh/GlbBox.h"
#include "engine/render/terrain/mesh/GlbBoxIndex.h"

namespace glb_box_index_test {
namespace {

std::unique_ptr<GlbBox> MakeBox(int level, int column, int row) {
  auto box = std::make_unique<GlbBox>();
  box->mesh.m_Level = level;
  box->mesh.m_Column = column;
  box->mesh.m_Row = row;
  return box;
}

TEST(GlbBoxIndex, BoxesAMultipleOf64ApartKeepTheirOwnEntries) {
  CGlbBoxIndex index;
  auto near = MakeBox(7, 5, 9);
  auto far = MakeBox(7, 5 + 64, 9);
  auto below = MakeBox(7, 5, 9 + 128);
  for (GlbBox* b : {near.get(), far.get(), below.get()}) ASSERT_TRUE(index.Insert(b));
  EXPECT_EQ(index.Find(7, 5, 9), near.get());
  EXPECT_EQ(index.Find(7, 69, 9), far.get());
  EXPECT_EQ(index.Find(7, 5, 137), below.get());
  EXPECT_EQ(index.Find(7, 6, 9), nullptr);
  EXPECT_EQ(index.Find(6, 5, 9), nullptr);
  EXPECT_EQ(index.Count(7), 3);
}

TEST(GlbBoxIndex, GrowsClearsAndReplaces) {
  CGlbBoxIndex index;
  std::vector<std::unique_ptr<GlbBox>> boxes;
  for (int i = 0; i < 1000; ++i) {
    boxes.push_back(MakeBox(12, i * 37 - 500, i % 13 - 6));
    ASSERT_TRUE(index.Insert(boxes.back().get()));
  }
  auto other = MakeBox(3, 1, 1);
  index.Insert(other.get());
  for (const auto& b : boxes) EXPECT_EQ(index.Find(12, b->Column(), b->Row()), b.get());
  auto replacement = MakeBox(12, boxes[5]->Column(), boxes[5]->Row());
  index.Insert(replacement.get());
  EXPECT_EQ(index.Find(12, boxes[5]->Column(), boxes[5]->Row()), replacement.get());
  EXPECT_EQ(index.Count(12), 1000);
  index.ClearLevel(12);
  EXPECT_EQ(index.Count(12), 0);
  EXPECT_EQ(index.Find(12, boxes[0]->Column(), boxes[0]->Row()), nullptr);
  EXPECT_EQ(index.Find(3, 1, 1), other.get());
  index.Clear();
  EXPECT_EQ(index.Find(3, 1, 1), nullptr);
}

// A close group of boxes is looked up through the level's grid: places
// inside its rectangle without a box, places just outside it, a box entered
// after lookups (the grid is made again) and a far box that makes the level
// too sparse for a grid all answer as the table does.
TEST(GlbBoxIndex, CloseBoxesAnswerLikeTheTableAsTheLevelChanges) {
  CGlbBoxIndex index;
  std::vector<std::unique_ptr<GlbBox>> boxes;
  auto enter = [&](int column, int row) {
    boxes.push_back(MakeBox(9, column, row));
    ASSERT_TRUE(index.Insert(boxes.back().get()));
  };
  for (int row = -3; row < 5; ++row)
    for (int column = -40; column < -30; ++column)
      if ((row + column) % 3 != 0) enter(column, row);
  auto expectAll = [&] {
    for (int row = -6; row < 8; ++row) {
      for (int column = -45; column < -25; ++column) {
        GlbBox* expected = nullptr;
        for (const auto& b : boxes)
          if (b->Column() == column && b->Row() == row) expected = b.get();
        EXPECT_EQ(index.Find(9, column, row), expected) << column << ", " << row;
      }
    }
  };
  expectAll();
  enter(-30, 5);  // widens the rectangle
  expectAll();
  enter(1 << 20, 1 << 20);  // far away: the level is looked up by probing
  expectAll();
  EXPECT_EQ(index.Find(9, 1 << 20, 1 << 20), boxes.back().get());
  index.ClearLevel(9);
  EXPECT_EQ(index.Find(9, -35, 0), nullptr);
  boxes.clear();
  enter(-35, 0);
  expectAll();
}

TEST(GlbBoxIndex, BaseBoxesAndLevelsBeyond31AreNotEntered) {
  CGlbBoxIndex index;
  auto base = MakeBox(-1, 0, 0);
  auto deep = MakeBox(32, 0, 0);
  EXPECT_FALSE(index.Insert(base.get()));
  EXPECT_FALSE(index.Insert(deep.get()));
  EXPECT_EQ(index.Find(-1, 0, 0), nullptr);
  EXPECT_EQ(index.Find(32, 0, 0), nullptr);
}

}  // namespace
}  // namespace glb_box_index_test
