// A terrain database opened, set up, drawn and closed through the engine
// interface on an offscreen window: flat and globe databases built from the
// cell image show each probed cell's source colour, a database loads again
// after an unload (also in place of another) and draws the same picture,
// the threads and descriptors of a load go with its unload, and the
// shut-down closes a database still loaded.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixDatabase.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/Poll.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

using lomixdb::ExpectCellAtCentre;
using lomixdb::FlatNadir;
using lomixdb::GlobeNadir;
using lomixdb::kHeight;
using lomixdb::kWidth;
using lomixdb::tCell;
using orvtest::LomixSession;

orvtest::tLomixOptions Options() {
  orvtest::tLomixOptions o;
  o.width = kWidth;
  o.height = kHeight;
  return o;
}

const tCell kFlatCells[] = {{2, 3}, {9, 12}, {14, 1}};
const tCell kGlobeCells[] = {{17, 3}, {5, 9}, {28, 6}};

// Entries of a folder of /proc/self.
int Entries(const char* folder) {
  int n = 0;
  if (DIR* d = opendir(folder)) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n;
}

struct tCounts {
  int threads, descriptors;
  bool operator==(const tCounts& o) const { return threads == o.threads && descriptors == o.descriptors; }
};
tCounts Counts() { return tCounts{Entries("/proc/self/task"), Entries("/proc/self/fd")}; }

// One start, flat, globe, flat again, and shut-down. The two flat pictures
// from the same camera are the same.
void LoadFlatGlobeFlat() {
  LomixSession session(Options());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
  EXPECT_EQ(g_bUseLatLongEngine, 0);
  for (tCell c : kFlatCells) ExpectCellAtCentre(session, FlatNadir(c), c);
  const std::vector<uint8_t> first = session.Window().Port()->frame.rgba;
  ASSERT_EQ(session.Unload(), 0);

  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kGlobeName)), 0) << session.Error();
  EXPECT_EQ(g_bUseLatLongEngine, 1);
  for (tCell c : kGlobeCells) ExpectCellAtCentre(session, GlobeNadir(c), c);

  // Opened in place of the loaded globe: the globe is unloaded first.
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
  EXPECT_EQ(g_bUseLatLongEngine, 0);
  const tCell last = kFlatCells[std::size(kFlatCells) - 1];
  ExpectCellAtCentre(session, FlatNadir(last), last);
  EXPECT_TRUE(session.Window().Port()->frame.rgba == first) << "the second flat picture differs from the first";
  EXPECT_EQ(session.Unload(), 0);
  EXPECT_EQ(session.Stop(), 0);
}

TEST(LomixDatabaseLoad, LoadUnloadLoadShowsTheSourceEachTime) {
  ResetLomixGlobals();
  LoadFlatGlobeFlat();
}

// A second round of loads and unloads leaves the process with the threads
// and descriptors it had after the first (the first starts what stays for
// the process: the rasteriser, the toolkit's own).
TEST(LomixDatabaseLoad, ThreadsAndDescriptorsGoWithTheUnload) {
  ResetLomixGlobals();
  LoadFlatGlobeFlat();
  const tCounts before = Counts();
  LoadFlatGlobeFlat();
  tCounts after{};
  EXPECT_TRUE(orvtest::PollUntil([&] { return (after = Counts()) == before; }))
      << "threads " << before.threads << " -> " << after.threads << ", descriptors " << before.descriptors << " -> "
      << after.descriptors;
}

// The shut-down with a database still loaded closes it first, while the
// managers it uses are still there.
TEST(LomixDatabaseLoad, ShutDownClosesALoadedDatabase) {
  ResetLomixGlobals();
  LomixSession session(Options());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
  ASSERT_EQ(session.DrawComplete(FlatNadir(kFlatCells[0])), 0) << session.Error();
  EXPECT_EQ(session.Stop(), 0);
  EXPECT_EQ(g_MPTLoaded, 0);
  EXPECT_EQ(g_MPTOpened, 0);
  EXPECT_EQ(g_pMPTRender, nullptr);
  EXPECT_EQ(g_pMPTEngine, nullptr);
  EXPECT_EQ(g_pWorldManager, nullptr);
}

// The floor handed to LomixRender keeps the near plane up when the terrain
// is close to a low camera: below 2 m the far plane would be cut to 65536
// near planes, and a near plane of half a metre cuts away everything beyond
// 33 km.
TEST(LomixDatabaseLoad, TheRenderCallsFloorHoldsTheNearPlane) {
  ResetLomixGlobals();
  LomixSession session(Options());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
  // A metre above the ground, looking down along the ramp.
  _MPTVIEWPOINT low = FlatNadir(kFlatCells[0]);
  low.height -= 199;
  low.pitch = -20;
  ASSERT_EQ(session.DrawComplete(low), 0) << session.Error();
  const CGraphicsManager& gm = *g_pGraphicsManager;
  for (const double floor : {2.0, 6.0}) {
    SCOPED_TRACE(floor);
    _MPTVIEWPOINT vp = low;
    ASSERT_EQ(LomixRender(&vp, nullptr, floor), 0);
    EXPECT_DOUBLE_EQ(gm.m_NearPlane, std::max(gm.m_NearestDist / 2, floor));
    EXPECT_DOUBLE_EQ(gm.m_FarPlane, gm.m_FarthestDist) << "a near plane of 2 m or more leaves the far plane";
  }
  EXPECT_EQ(session.Stop(), 0);
}

}  // namespace
