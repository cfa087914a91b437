// Level-of-detail packages: a package with three levels is copied with its
// level files, its last level is unpacked, and hostile packages write
// nothing outside the target folder and leave no temporary folder behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tools/models/package/PackageWriter.h"
#include "wximpl/file/Folders.h"

namespace lod_package_test {
namespace {

using orvtest::CNullGraphicsManager;
using orvtest::ReadFile;
using orvtest::TempDir;

// Each test writes a package into src, runs a copy or an unpacking into dst, and then compares
// whole folder listings, so that a stray file shows up as well as a missing one. The level files
// lie beside the package in src, and lod.xml inside it names them in order. SetUp points the
// temporary folder into the test's own tree, which lets the same listings show what the manager
// leaves there.
std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A set makes the order of readdir irrelevant. A folder that cannot be opened gives an empty set,
// just like an empty one.
std::set<std::string> List(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// Names go in as they are, without escaping, and their order matters: the last one is the level
// that gets unpacked.
std::string LodXml(const std::vector<std::string>& levels) {
  std::string xml = "<D3Model><LOD>";
  for (const std::string& l : levels) xml += "<Level><File>" + l + "</File></Level>";
  return xml + "</LOD></D3Model>";
}

class LodPackage : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(root.file("tmp").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(root.file("src").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(root.file("dst").c_str(), 0700), 0);
    // Has to be set before GetTempPath is asked, or tempBase would name a folder outside the
    // test's tree.
    setenv("TMPDIR", root.file("tmp").c_str(), 1);
    char base[1024];
    ASSERT_GT(GetTempPath(sizeof(base), base), 0);
    tempBase = base;
    // Each level file holds its own name, so a copy can be traced to its source.
    for (const char* level : {"m0.x", "m1.x"}) orvtest::WriteFile(root.file(std::string("src/") + level), level);
    // The last level is itself a package, because unpacking has to open it and bring out final.x.
    ASSERT_TRUE(WriteModelPackage(root.file("src/m2.x"), {{"final.x", Bytes("finest"), true}}));
  }
  std::string Package(const std::vector<tPackageEntry>& entries) {
    const std::string path = root.file("src/model.xpc");
    // EXPECT, since an ASSERT returns without a value and cannot stand in a function that returns
    // a string.
    EXPECT_TRUE(WriteModelPackage(path, entries));
    return path;
  }
  // Nothing but the expected entries in the target, the source and the
  // temporary folder, and nothing new anywhere in the test's folder.
  void ExpectContained(const std::set<std::string>& dst) {
    EXPECT_EQ(List(root.file("dst")), dst);
    EXPECT_EQ(List(tempBase), tempBefore);
    EXPECT_EQ(List(root.path()), (std::set<std::string>{"dst", "src", "tmp"}));
    // model.xpc is always expected here, so a test must write one, even if it is not a valid
    // package, before calling this.
    EXPECT_EQ(List(root.file("src")), (std::set<std::string>{"m0.x", "m1.x", "m2.x", "model.xpc"}));
  }

  // Members are destroyed in reverse order: the manager goes before the folder it worked in, and
  // this one goes last.
  orvtest::SavedEnvironment saved;
  TempDir root;
  std::string tempBase;
  // Empty unless a test puts something in the temporary folder itself; it must then list the
  // folder again before the call.
  std::set<std::string> tempBefore;
  CNullGraphicsManager gm;
};

TEST_F(LodPackage, CopiesThePackageAndItsLevels) {
  const std::string path = Package({{"lod.xml", Bytes(LodXml({"m0.x", "m1.x", "m2.x"})), true},
                                    {"model.x", Bytes("model"), true}});
  EXPECT_EQ(gm.CopyLODXFile(path.c_str(), root.file("dst").c_str()), 0);
  // The entries inside the package, such as model.x, are not written to the target by a copy.
  ExpectContained({"model.xpc", "m0.x", "m1.x", "m2.x"});
  EXPECT_EQ(ReadFile(root.file("dst/m1.x")), "m1.x");
  EXPECT_EQ(ReadFile(root.file("dst/model.xpc")), ReadFile(path));
}

TEST_F(LodPackage, UnpacksTheLastLevel) {
  const std::string path = Package({{"lod.xml", Bytes(LodXml({"m0.x", "m1.x", "m2.x"})), true},
                                    {"model.x", Bytes("model"), true}});
  EXPECT_EQ(gm.UncompressLODXFile(path.c_str(), root.file("dst").c_str()), 0);
  // model.x comes from the outer package and final.x from m2.x; lod.xml and the earlier levels do
  // not appear.
  EXPECT_EQ(List(root.file("dst")), (std::set<std::string>{"model.x", "final.x"}));
  EXPECT_EQ(ReadFile(root.file("dst/final.x")), "finest");
}

TEST_F(LodPackage, RefusesWhatIsNotAPackage) {
  orvtest::WriteFile(root.file("src/model.xpc"), "plain text");
  EXPECT_EQ(gm.CopyLODXFile(root.file("src/model.xpc").c_str(), root.file("dst").c_str()), -1);
  EXPECT_EQ(gm.UncompressLODXFile(root.file("src/model.xpc").c_str(), root.file("dst").c_str()), -1);
  EXPECT_EQ(gm.CopyLODXFile("no-separator.xpc", root.file("dst").c_str()), -1);
  ExpectContained({});
}

TEST_F(LodPackage, WithoutLodXmlNothingStays) {
  const std::string path = Package({{"model.x", Bytes("model"), true}});
  EXPECT_EQ(gm.CopyLODXFile(path.c_str(), root.file("dst").c_str()), -1);
  // Here even the package itself is absent from the target, unlike a copy that fails later at a
  // level name.
  ExpectContained({});
}

TEST_F(LodPackage, HostileLevelNamesFailTheirCopy) {
  const std::string absolute = root.file("src/m0.x");  // exists, but absolute
  for (const std::string& bad : {std::string("../x.x"), std::string("a/../../x.x"), absolute,
                                 std::string(".."), std::string("")}) {
    SCOPED_TRACE(bad);
    // Seen from src, ../x.x leads to this file, so that name cannot fail merely because nothing is
    // there.
    orvtest::WriteFile(root.file("x.x"), "outside");
    const std::string path = Package({{"lod.xml", Bytes(LodXml({"m0.x", bad})), true}});
    EXPECT_EQ(gm.CopyLODXFile(path.c_str(), root.file("dst").c_str()), -1);
    // Removed before the check, which accepts just dst, src and tmp in the test's folder.
    std::remove(root.file("x.x").c_str());
    // The copy stops at the bad name: the package and the level before it stay, although the
    // result is -1.
    ExpectContained({"model.xpc", "m0.x"});
    EXPECT_EQ(gm.UncompressLODXFile(path.c_str(), root.file("dst").c_str()), -1);
    ExpectContained({"model.xpc", "m0.x"});
  }
}

TEST_F(LodPackage, HostileEntriesAndSizesStayInside) {
  const std::string lod = LodXml({"m0.x"});
  std::vector<unsigned char> cut =
      BuildModelPackage({{"lod.xml", Bytes(lod), true}, {"big.x", Bytes(std::string(5000, 'q')), true}});
  // Without its last 100 bytes the package ends before its contents do.
  cut.resize(cut.size() - 100);
  const std::vector<std::vector<unsigned char>> packages = {
      BuildModelPackage({{"lod.xml", Bytes(lod), true}, {"../../x", Bytes("evil"), true}}),
      BuildModelPackage({{"lod.xml", Bytes(lod), false}, {"/x", Bytes("evil"), true}}),
      cut,
  };
  for (const auto& bytes : packages) {
    orvtest::WriteFile(root.file("src/model.xpc"), std::string(bytes.begin(), bytes.end()));
    // A copy needs lod.xml, the first entry in each package, so the bad entries after it do not
    // make the call fail.
    EXPECT_EQ(gm.CopyLODXFile(root.file("src/model.xpc").c_str(), root.file("dst").c_str()), 0);
    ExpectContained({"model.xpc", "m0.x"});
    // The listings cover the test's own tree alone, so the absolute name needs a look of its own.
    EXPECT_FALSE(access("/x", F_OK) == 0);
  }
}

// The old predictable folder name, made in advance as a folder or as a link
// to somewhere else, is neither used nor touched.
TEST_F(LodPackage, PremadeFolderOrLinkIsNotUsed) {
  const std::string path = Package({{"lod.xml", Bytes(LodXml({"m0.x"})), true}, {"x.x", Bytes("x"), true}});
  // Joined without a separator, so tempBase must end in one for the name to lie inside that
  // folder.
  const std::string predictable = tempBase + std::to_string(getpid()) + "_model.xpc";
  ASSERT_EQ(mkdir(root.file("elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(symlink(root.file("elsewhere").c_str(), predictable.c_str()), 0);
  // Listed after the link is made, so the link counts as expected and has to be there still after
  // the copy.
  tempBefore = List(tempBase);
  EXPECT_EQ(gm.CopyLODXFile(path.c_str(), root.file("dst").c_str()), 0);
  EXPECT_TRUE(List(root.file("elsewhere")).empty());
  EXPECT_EQ(List(tempBase), tempBefore);
  // Removes the link and not the folder it points to, which frees the name for a real folder.
  std::remove(predictable.c_str());
  ASSERT_EQ(mkdir(predictable.c_str(), 0700), 0);
  orvtest::WriteFile(predictable + "/planted", "p");
  tempBefore = List(tempBase);
  EXPECT_EQ(gm.CopyLODXFile(path.c_str(), root.file("dst").c_str()), 0);
  // The planted file alone remains: nothing was unpacked into the folder, and no clean-up emptied
  // it.
  EXPECT_EQ(List(predictable), (std::set<std::string>{"planted"}));
  EXPECT_EQ(List(tempBase), tempBefore);
}

}  // namespace
}  // namespace lod_package_test
