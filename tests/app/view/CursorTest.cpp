// The mouse's steering law: the dead ellipse around the view's centre, the
// inputs growing from its edge, the eight sectors, the steering flags, and
// the cursor kinds stored without a shape to show.
#include "app/view/cursor/MyCursor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/view/cursor/ViewInput.h"

namespace cursor_test {
namespace {

struct Input {
  double pitch = 0, yaw = 0, third = 0;
};

Input Read(CMyCursor& cursor, int x, int y, int force = 0) {
  Input in;
  cursor.m_nMouseX = x;
  cursor.m_nMouseY = y;
  EXPECT_EQ(cursor.GetMouseInfo(&in.pitch, &in.yaw, &in.third, force), 1);
  EXPECT_EQ(in.third, 0);
  return in;
}

TEST(CursorSteering, DeadEllipseInputsAndSectors) {
  CMyCursor cursor;
  cursor.Init();
  cursor.SetClientSize(600, 600);
  struct Row {
    int x, y;
    double pitch, yaw;
    int kind;
  } rows[] = {
      {300, 300, 0, 0, 12},           // the centre
      {340, 260, 0, 0, 12},           // inside the dead ellipse
      {300, 100, 2.0 / 3, 0, 0},      // above: pitch only
      {0, 300, 0, 1, 2},              // left edge: full yaw
      {600, 300, 0, -1, 6},           // right edge
      {300, 600, -1, 0, 4},           // bottom edge
      {-50, 300, 0, 1, 2},            // outside the window: clamped
  };
  for (const Row& row : rows) {
    cursor.m_bLeftSteering = 0;
    cursor.m_bMiddleSteering = 1;
    const Input in = Read(cursor, row.x, row.y);
    EXPECT_NEAR(in.pitch, row.pitch, 1e-9) << row.x << "," << row.y;
    EXPECT_NEAR(in.yaw, row.yaw, 1e-9) << row.x << "," << row.y;
    EXPECT_EQ(cursor.m_Cursor, row.kind) << row.x << "," << row.y;
  }
  // A diagonal gives both inputs.
  const Input diagonal = Read(cursor, 100, 100);
  EXPECT_GT(diagonal.pitch, 0);
  EXPECT_GT(diagonal.yaw, 0);
  EXPECT_EQ(cursor.m_Cursor, 1);
}

// A sweep in one-pixel steps across either axis, within the sectors on that
// axis, never jumps: the input grows from the dead ellipse's edge.
TEST(CursorSteering, InputIsContinuousAcrossTheAxes) {
  CMyCursor cursor;
  cursor.Init();
  cursor.SetClientSize(600, 600);
  cursor.m_bMiddleSteering = 1;
  // Rows above and below the centre, columns left and right of it: each
  // sweep stays within 22.5 degrees of the axis it crosses.
  for (int offset : {-250, -200, -120, 120, 200, 250}) {
    const int half = static_cast<int>(std::fabs(offset) * std::tan(22.4 * M_PI / 180));
    Input lastRow = Read(cursor, 300 - half, 300 + offset);
    Input lastColumn = Read(cursor, 300 + offset, 300 - half);
    for (int step = -half + 1; step <= half; ++step) {
      const Input row = Read(cursor, 300 + step, 300 + offset);
      EXPECT_LE(std::fabs(row.yaw - lastRow.yaw), 4.0 / 600 + 1e-12) << step << "," << offset;
      EXPECT_LE(std::fabs(row.pitch - lastRow.pitch), 4.0 / 600 + 1e-12) << step << "," << offset;
      lastRow = row;
      const Input column = Read(cursor, 300 + offset, 300 + step);
      EXPECT_LE(std::fabs(column.yaw - lastColumn.yaw), 4.0 / 600 + 1e-12) << offset << "," << step;
      EXPECT_LE(std::fabs(column.pitch - lastColumn.pitch), 4.0 / 600 + 1e-12) << offset << "," << step;
      lastColumn = column;
    }
  }
  // Crossing the dead ellipse's edge on an axis starts from 0.
  EXPECT_EQ(Read(cursor, 300, 201).pitch, 0);
  EXPECT_NEAR(Read(cursor, 300, 199).pitch, 4.0 / 600, 1e-12);
}

TEST(CursorSteering, FlagsForceAndEmptyViews) {
  CMyCursor cursor;
  cursor.Init();
  cursor.SetClientSize(600, 600);
  // No button is down on this platform: left steering ends at once...
  cursor.m_bLeftSteering = 1;
  Input in = Read(cursor, 0, 300);
  EXPECT_EQ(in.yaw, 0);
  EXPECT_EQ(cursor.m_bLeftSteering, 0);
  // ...middle steering lasts until its button goes up.
  cursor.m_bMiddleSteering = 1;
  EXPECT_EQ(Read(cursor, 0, 300).yaw, 1);
  EXPECT_EQ(cursor.m_bMiddleSteering, 1);
  cursor.m_bMiddleSteering = 0;
  EXPECT_EQ(Read(cursor, 0, 300).yaw, 0);
  EXPECT_EQ(Read(cursor, 0, 300, 1).yaw, 1) << "forced";

  // A hidden or collapsed view has no steering.
  struct Size {
    int w, h;
  } sizes[] = {{0, 0}, {600, 0}, {0, 600}};
  for (const Size& size : sizes) {
    cursor.SetClientSize(size.w, size.h);
    in = Read(cursor, 0, 0, 1);
    EXPECT_EQ(in.pitch, 0) << size.w << "x" << size.h;
    EXPECT_EQ(in.yaw, 0) << size.w << "x" << size.h;
    EXPECT_EQ(cursor.m_Cursor, 12);
  }
}

TEST(CursorKinds, StoredHiddenAndCleared) {
  CMyCursor cursor;
  cursor.Init();
  cursor.SetClientSize(600, 600);
  EXPECT_EQ(cursor.m_DefaultCursor, 12);
  EXPECT_EQ(cursor.m_PrevCursor, 14);
  cursor.SetCursor(static_cast<CURSOR_TYPE>(3));
  EXPECT_EQ(cursor.m_nShownKind, 3);
  for (int kind : {14, 40}) {
    cursor.SetCursor(static_cast<CURSOR_TYPE>(kind));
    EXPECT_EQ(cursor.m_Cursor, kind);
    EXPECT_EQ(cursor.m_nShownKind, 3) << kind << " shows nothing new";
  }
  cursor.SetCursor(CURSOR_HIDDEN);
  cursor.m_nMouseX = 0;
  cursor.m_nMouseY = 300;
  cursor.SetViewCursor();
  EXPECT_EQ(cursor.m_Cursor, CURSOR_HIDDEN) << "inert while hidden";
  cursor.ClearCursorClock();
  EXPECT_EQ(cursor.m_Cursor, 2);
  EXPECT_EQ(cursor.m_PrevCursor, 2);
  // A hard cursor is not changed by navigation.
  cursor.SetHardCursor(static_cast<CURSOR_TYPE>(30));
  cursor.SetViewCursor();
  EXPECT_EQ(cursor.m_Cursor, 30);
  cursor.ClrHardCursor();
  cursor.m_nMouseX = 300;
  EXPECT_EQ(cursor.IsInCenterDeadArea(), 1);
}

// The render window's steering in navigation mode 0 is the cursor's while a
// button steers; other modes and no button give nothing.
TEST(ViewInputSteering, ForwardsOnlyWhileSteering) {
  CViewInput input;
  input.m_Cursor.SetClientSize(600, 600);
  input.m_Cursor.m_nMouseX = 0;
  input.m_Cursor.m_nMouseY = 300;
  double pitch = 0, yaw = 0, third = 0;
  EXPECT_EQ(input.GetMouseInfo(&pitch, &yaw, &third, 0), 0);
  input.m_Cursor.m_bMiddleSteering = 1;
  EXPECT_EQ(input.GetMouseInfo(&pitch, &yaw, &third, 0), 1);
  EXPECT_EQ(yaw, 1);
  input.m_nNavMode = 3;
  EXPECT_EQ(input.GetMouseInfo(&pitch, &yaw, &third, 0), 0);
  EXPECT_EQ(yaw, 0);
}

}  // namespace
}  // namespace cursor_test
