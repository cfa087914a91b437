/*
 * Chains build, open and engine start through db, whose path the build fills and Open reads; each
 * step asserts fatally, so a failure returns before the next step runs.
 */
#include "tests/engine/render/terrain/engine/EngineTestDb.h"

#include <gtest/gtest.h>

#include <string>

namespace enginetest {

void OpenTestDb(CMPTRender& render, const orvtest::TempDir& dir, bool globe, streamtest::tTestDb* db) {
  std::string error;
  if (globe)
    ASSERT_TRUE(streamtest::BuildGlobeDb(dir.file("globe.mpt"), 2048, 1024, -180, -90, 180, 90, 4, db, &error))
        << error;
  else
    ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("flat.mpt"), 1024, 1024, 4, db, &error)) << error;
  int types = 0;
  ASSERT_EQ(render.Open(db->path.c_str(), 40, nullptr, &types), 0);
  ASSERT_EQ(render.InitEngine(2, 1000), 0);
}

}  // namespace enginetest
