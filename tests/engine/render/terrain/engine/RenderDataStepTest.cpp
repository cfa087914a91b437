// The render-data step of data-from-disk mode runs the manager's Update on
// the browser's thread while the update thread keeps stepping: the two are
// serialised by the render object's critical section (checked under
// ThreadSanitizer), and the steps on the browser's thread bring the view in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "engine/streaming/engineiface/ITerrainEngineFactory.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"

namespace render_data_step_test {
namespace {

TEST(RenderDataStep, RunsBesideTheUpdateThread) {
  streamtest::InstallTestReader();
  streamtest::ShortenTimings();
  ResetEngineGlobals();
  orvtest::TempDir dir;
  streamtest::tTestDb db;
  std::string error;
  ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("flat.mpt"), 1024, 1024, 4, &db, &error)) << error;
  CMPTRender render;
  EXPECT_EQ(render.RenderDataStep(0, 0, 2), -23) << "nothing open";
  render.SetTerrainGM(HeadlessTerrainGM());
  int types = 0;
  ASSERT_EQ(render.Open(db.path.c_str(), 40, nullptr, &types), 0);
  ASSERT_EQ(render.InitEngine(2, 1000), 0);
  ASSERT_EQ(render.GetUpdateState(), MPT_UPDATE_RUN);
  const long long before = render.GetUpdateSteps();
  CBlockCacheManager* m = render.GetManager();
  m->SetRenderDataFlag(1);
  int steps = 0;
  // Steps until the manager has nothing more to ask for and the reads are
  // done, with a bound on the steps.
  for (; steps < 100000; ++steps) {
    if (render.RenderDataStep(0, 0, 2) == 0 && m->ReadsIdle()) break;
  }
  EXPECT_LT(steps, 100000);
  EXPECT_GE(m->GetPool()->GetBlockIndex(0, 0, 0, 0), 0) << "the root";
  // Both threads keep stepping side by side for a while.
  const long long target = render.GetUpdateSteps() + 50;
  for (int i = 0; i < 1000000 && render.GetUpdateSteps() < target; ++i) render.RenderDataStep(0, 0, 2);
  EXPECT_GE(render.GetUpdateSteps(), target);
  EXPECT_GT(render.GetUpdateSteps(), before);
  EXPECT_EQ(render.Close(), 0);
}

}  // namespace
}  // namespace render_data_step_test
