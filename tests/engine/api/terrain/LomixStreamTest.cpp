// A database on our streaming server on loopback, opened through the engine
// interface by both server name forms, draws exactly the picture of the
// local file; the database's read and update threads stream while the
// frames draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/mptserve/TestServers.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

using lomixdb::tCell;
using orvtest::LomixSession;

const tCell kCell{9, 12};

// The picture of the database name from the nadir camera over kCell, after
// checking that the cell shows.
std::vector<uint8_t> Picture(const std::string& name) {
  orvtest::tLomixOptions options;
  options.width = lomixdb::kWidth;
  options.height = lomixdb::kHeight;
  options.network = true;
  LomixSession session(options);
  EXPECT_EQ(session.Start(), 0) << session.Error();
  EXPECT_EQ(session.Load(name), 0) << session.Error();
  lomixdb::ExpectCellAtCentre(session, lomixdb::FlatNadir(kCell), kCell);
  std::vector<uint8_t> rgba = session.Window().Port()->frame.rgba;
  EXPECT_EQ(session.Unload(), 0);
  EXPECT_EQ(session.Stop(), 0);
  return rgba;
}

TEST(LomixStream, ServerNamesDrawTheLocalPicture) {
  ResetLomixGlobals();
  orvtest::TestServers servers(viewdbs::Folder());
  const std::string host = servers.Start().HostPort();
  const std::vector<uint8_t> local = Picture(lomixdb::Db(viewdbs::kFlatName));
  ASSERT_FALSE(local.empty());
  for (const std::string& name : {"quorr://" + host + "/" + viewdbs::kFlatName,
                                  std::string(viewdbs::kFlatName) + "@" + host}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Picture(name) == local);
  }
}

}  // namespace
