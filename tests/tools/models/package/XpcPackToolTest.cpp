// xpcpack as a user runs it: the package it writes from files holds the
// bytes the package writer makes of the same entries (packed, stored with
// the =NAME form, empty); bad arguments, entries that are not readable files
// and an output that cannot be written end with the reason and an exit code,
// never an abort, and leave no package behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tools/models/package/PackageWriter.h"

namespace {

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(XpcPackTool, WritesThePackageOfItsEntries) {
  const orvtest::TempDir dir;
  std::string model;
  for (int i = 0; i < 100; ++i) model += "Mesh { 3; 0.0; 1.0; 2.0; }\n";
  ASSERT_TRUE(orvtest::WriteFile(dir.file("house.x"), model));
  ASSERT_TRUE(orvtest::WriteFile(dir.file("readme.txt"), "stored as it is"));
  ASSERT_TRUE(orvtest::WriteFile(dir.file("empty.bin"), ""));
  const orvtest::tToolRun r = orvtest::RunTool(std::string(XPCPACK) + " " + dir.file("p.xpc") + " House.X=" +
                                               dir.file("house.x") + " =docs/readme.txt=" + dir.file("readme.txt") +
                                               " empty.bin=" + dir.file("empty.bin"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "wrote " + dir.file("p.xpc") + ": 3 entries\n");
  const std::vector<unsigned char> want = BuildModelPackage({
      {"House.X", Bytes(model), true},
      {"docs/readme.txt", Bytes("stored as it is"), false},
      {"empty.bin", {}, true},
  });
  EXPECT_EQ(orvtest::ReadFile(dir.file("p.xpc")), std::string(want.begin(), want.end()));
}

TEST(XpcPackTool, BadArgumentsAndEntriesExitWithTheReason) {
  const orvtest::TempDir dir;
  const std::string file = dir.file("a.txt"), out = dir.file("z.xpc");
  ASSERT_TRUE(orvtest::WriteFile(file, "a"));
  orvtest::ExpectToolCases(XPCPACK, {
      {"--help", 0, "=NAME=FILE  the same entry stored as it is, not packed"},
      {"-h", 0, "usage: xpcpack OUT.xpc NAME=FILE"},
      {"", 2, "xpcpack: OUT.xpc and at least one NAME=FILE are needed"},
      {out, 2, "xpcpack: at least one NAME=FILE is needed"},
      {out + " --bogus", 2, "xpcpack: unknown option --bogus"},
      {out + " " + file, 2, "xpcpack: " + file + " is not NAME=FILE or =NAME=FILE"},
      {out + " =" + file, 2, "is not NAME=FILE or =NAME=FILE"},
      {out + " a=" + dir.path(), 1, "xpcpack: cannot read " + dir.path() + " for the entry a: it is a folder, not a file"},
      {out + " a=" + dir.file("missing"), 1, "xpcpack: cannot read " + dir.file("missing") + " for the entry a: no such file"},
      {out + " ==" + file, 2, "is not NAME=FILE or =NAME=FILE"},
      {dir.path() + " a=" + file, 1, "xpcpack: cannot write " + dir.path() + ": it is a folder, not a file"},
      {dir.file("no/such/z.xpc") + " a=" + file, 1,
       "xpcpack: cannot write " + dir.file("no/such/z.xpc") + ": no such folder"},
  });
  EXPECT_TRUE(orvtest::ReadFile(out).empty());
}

}  // namespace
