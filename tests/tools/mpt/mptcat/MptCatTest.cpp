// mptcat as a user runs it: the PNG of a level around a position matches the
// image the database was built from at that level, the heights PNG its
// heights in metres; damaged databases and bad arguments end with a message
// and an exit code, never a crash.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tools/mpt/cli/ImageIO.h"

namespace {

using tRun = orvtest::tToolRun;

class MptCatTest : public ::testing::Test {
 protected:
  static tRun Run(const std::string& args) { return orvtest::RunTool(std::string(MPTCAT) + " " + args); }
  // The region mptcat reports: "pixels X0 Y0 to X1 Y1".
  static bool Region(const std::string& out, int* x0, int* y0, int* x1, int* y1) {
    const size_t at = out.find("pixels ");
    return at != std::string::npos && std::sscanf(out.c_str() + at, "pixels %d %d to %d %d", x0, y0, x1, y1) == 4;
  }
  // Compares the written PNGs with the builder's level: the colour's
  // root-mean-square error and the largest height difference in metres.
  void Compare(int level, int x0, int y0, int x1, int y1, double* rmse, double* worstMetres) {
    mpt::CRgbImage image;
    mpt::CHeightGrid heights;
    std::string error;
    ASSERT_TRUE(mpt::LoadImageFile(dir.file("out.png"), &image, &error)) << error;
    ASSERT_TRUE(mpt::LoadHeightGrid(dir.file("heights.png"), &heights, &error)) << error;
    const int w = x1 - x0, h = y1 - y0;
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    ASSERT_EQ(heights.width, w);
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    std::vector<uint16_t> samples(size_t(w) * size_t(h));
    db.pyramid.Window(level, x0, y0, w, h, rgb.data(), samples.data());
    const mpt::tHeightStorage& storage = db.pyramid.Storage();
    double squared = 0, worst = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      for (int c = 0; c < 3; ++c) {
        const double d = double(image.rgb[i * 3 + size_t(c)]) - rgb[i * 3 + size_t(c)];
        squared += d * d;
      }
      worst = std::max(worst, std::fabs(heights.samples[i] - (samples[i] * storage.factor + storage.offset)));
    }
    *rmse = std::sqrt(squared / (double(samples.size()) * 3));
    *worstMetres = worst;
  }

  orvtest::TempDir dir;
  streamtest::tTestDb db;
};

TEST_F(MptCatTest, WritesEachLevelOfAFlatDatabase) {
  std::string error;
  ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("flat.mpt"), 1024, 1024, 4, &db, &error)) << error;
  for (int level = 0; level < 4; ++level) {
    SCOPED_TRACE(level);
    const tRun r = Run(db.path + " --at 600 -400 --level " + std::to_string(level) + " -o " + dir.file("out.png") +
                       " --heights " + dir.file("heights.png"));
    ASSERT_EQ(r.code, 0) << r.err;
    int x0, y0, x1, y1;
    ASSERT_TRUE(Region(r.out, &x0, &y0, &x1, &y1)) << r.out;
    // The square around the camera's block, cut to the database.
    const int size = 1024 >> (3 - level);
    const int cbx = (600 >> (3 - level)) / 256, cby = (400 >> (3 - level)) / 256;
    EXPECT_EQ(x0, std::max(0, (cbx - 2) * 256));
    EXPECT_EQ(y0, std::max(0, (cby - 2) * 256));
    EXPECT_EQ(x1, std::min(size, (cbx + 2) * 256));
    EXPECT_EQ(y1, std::min(size, (cby + 2) * 256));
    double rmse = 0, worst = 0;
    Compare(level, x0, y0, x1, y1, &rmse, &worst);
    EXPECT_LT(rmse, streamtest::kColourTolerance);
    // Heights keep 8 bits per 16 x 16 unit: on coarse levels of hills up to
    // 3,000 m a step is several metres.
    EXPECT_LT(worst, 32.0);
  }
}

TEST_F(MptCatTest, WritesTheFinestLevelOfAGlobeAroundAPosition) {
  std::string error;
  ASSERT_TRUE(streamtest::BuildGlobeDb(dir.file("globe.mpt"), 2048, 1024, -180, -90, 180, 90, 4, &db, &error))
      << error;
  const tRun r = Run(db.path + " --at 10 50 -o " + dir.file("out.png") + " --heights " + dir.file("heights.png"));
  ASSERT_EQ(r.code, 0) << r.err;
  int x0, y0, x1, y1;
  ASSERT_TRUE(Region(r.out, &x0, &y0, &x1, &y1)) << r.out;
  const int cx = int((180 + 10) / (360.0 / 2048)) / 256;
  EXPECT_EQ(x0, (cx - 2) * 256);
  EXPECT_EQ(x1, (cx + 2) * 256);
  EXPECT_EQ(y0, 0);
  EXPECT_EQ(y1, 512);
  double rmse = 0, worst = 0;
  Compare(3, x0, y0, x1, y1, &rmse, &worst);
  EXPECT_LT(rmse, streamtest::kColourTolerance);
  EXPECT_LT(worst, 200.0);  // a globe's pixels are kilometres wide: its height steps are coarse
}

TEST_F(MptCatTest, DamagedDatabasesEndWithAMessageNotACrash) {
  std::string error;
  ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("flat.mpt"), 512, 512, 3, &db, &error)) << error;
  const std::string bytes = orvtest::ReadFile(db.path);
  const size_t n = bytes.size();
  // Damage that the open detects (the file is empty, cut short or its header
  // is broken) fails with exit 1 and the reason; damage inside blocks may go
  // unseen (a flipped colour byte decodes to another colour) and only must
  // not crash.
  struct Damage {
    const char* what;
    size_t keep;          // bytes kept (the file is cut there)
    size_t at;            // where bytes are flipped
    size_t flipped;       // how many
    const char* reason;   // what the message says; null: exit 0 or 1 with any message
  };
  const char* const kDamaged = "not a terrain database, or the file is damaged or cut short";
  const Damage cases[] = {
      {"empty", 0, 0, 0, "the file is empty"},
      {"only the magic", 4, 0, 0, kDamaged},
      {"cut in half", n / 2, 0, 0, kDamaged},
      {"one byte short", n - 1, 0, 0, kDamaged},
      {"magic flipped", n, 0, 1, kDamaged},
      {"header length flipped", n, 5, 1, kDamaged},
      {"first block's record flipped", n, 8, 96, nullptr},
      {"a block's data flipped", n, n / 3, 64, nullptr},
      {"blocks overwritten", n, 8, n / 2, nullptr},
      {"the entry block flipped", n, size_t(db.report.entryOffset), 40, nullptr},
      {"the end flipped", n, n - 64, 64, nullptr},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    std::string damaged = bytes.substr(0, d.keep);
    for (size_t i = d.at; i < d.at + d.flipped && i < damaged.size(); ++i) damaged[i] = char(damaged[i] ^ 0xA5);
    const std::string path = dir.file("damaged.mpt");
    ASSERT_TRUE(orvtest::WriteFile(path, damaged));
    const tRun r = Run(path + " --timeout 3000 -o " + dir.file("out.png"));
    ASSERT_NE(r.code, -1) << "mptcat was ended by a signal";
    if (d.reason != nullptr) {
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.err.find("mptcat: cannot open " + path + ": "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(d.reason), std::string::npos) << r.err;
      continue;
    }
    EXPECT_TRUE(r.code == 0 || r.code == 1) << r.code;
    if (r.code != 0) {
      EXPECT_EQ(r.err.rfind("mptcat: ", 0), 0u) << r.err;
    }
  }
}

TEST_F(MptCatTest, BadArgumentsAreRefusedWithAMessage) {
  std::string error;
  ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("flat.mpt"), 256, 256, 2, &db, &error)) << error;
  ASSERT_TRUE(orvtest::WriteFile(dir.file("empty.mpt"), ""));
  // A port that is bound and not listening: a connection to it is refused.
  const int bound = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(bound, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(getsockname(bound, reinterpret_cast<sockaddr*>(&addr), &length), 0);
  const std::string refusing = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  const std::string out = " -o " + dir.file("out.png");
  orvtest::ExpectToolCases(MPTCAT, {
      {"--help", 0, "usage: mptcat"},
      {db.path, 2, "-o OUT.png are needed"},
      {out.substr(1), 2, "a database NAME"},
      {db.path + " --level -1" + out, 2, "--level"},
      {db.path + " --at 5" + out, 2, "--at"},
      {db.path + " --bogus" + out, 2, "unknown option --bogus"},
      // Values the database cannot serve are bad arguments too.
      {db.path + " --level 7" + out, 2, "--level 7: the database has levels 0 to 1"},
      {db.path + " --at 5000 5000" + out, 2, "--at 5000 5000: the position lies outside the database"},
      {dir.file("missing.mpt") + out, 1, "cannot open " + dir.file("missing.mpt") + ": no such file"},
      {dir.path() + out, 1, "cannot open " + dir.path() + ": it is a folder"},
      {dir.file("empty.mpt") + out, 1, "cannot open " + dir.file("empty.mpt") + ": the file is empty"},
      {"flat.mpt@" + refusing + " --timeout 5000" + out, 1,
       "mptcat: cannot open flat.mpt@" + refusing + ": cannot connect to the server " + refusing +
           ": connection refused"},
      // Outputs are checked before the database is opened: the missing
      // database is not reached.
      {dir.file("missing.mpt") + " -o " + dir.path(), 1,
       "mptcat: cannot write " + dir.path() + ": it is a folder, not a file"},
      {db.path + " -o " + dir.file("no/such/folder/out.png"), 1,
       "mptcat: cannot write " + dir.file("no/such/folder/out.png") + ": no such folder"},
      {db.path + out + " --heights " + dir.path(), 1,
       "mptcat: cannot write " + dir.path() + ": it is a folder, not a file"},
  });
  close(bound);
  EXPECT_TRUE(orvtest::ReadFile(dir.file("out.png")).empty());
}

}  // namespace
