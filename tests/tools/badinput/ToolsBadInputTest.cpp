// The tools refuse what they cannot draw or read, each with its exit code
// and the words of its reason, and a view that was refused leaves no
// picture behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/net/FreePort.h"
#include "tests/support/ToolRun.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/sky/SkyPictures.h"

namespace {

// One command line and its expected outcome: args follows tool after a space, code is the exit
// code, and reason is the text handed to ExpectToolCases. A row with code 0 leaves reason empty,
// because the loop below checks only its exit code.
struct tBadInput {
  const char* tool;
  std::string args;
  int code;
  std::string reason;
};

// First writes the input files, then builds a table of commands that refer to them by name, then
// runs the rows one by one. The ASSERTs stop the test if an input cannot be written, as a row
// would otherwise be refused for a missing file and not for the fault it is meant to show.
TEST(ToolsBadInput, EachIsRefusedWithItsReason) {
  orvtest::TempDir dir;
  const std::string globe = viewdbs::Folder() + "/" + viewdbs::kGlobeName;
  const std::string flat = viewdbs::Folder() + "/" + viewdbs::kFlatName;
  // The views share this output path, which is what lets the loop check after each refusal that no
  // picture was left.
  const std::string out = dir.file("view.png");
  // Two discs that differ in size: 64 is a power of two and 100 is not, so only uneven.png draws
  // the refusal about its sides. sun.png also serves as the readable input of the build, pack and
  // picture rows, and its side is the 64 in the expected box limits.
  const std::string sun = dir.file("sun.png"), uneven = dir.file("uneven.png");
  ASSERT_TRUE(orvtest::WritePicturePng(orvtest::DiscPicture(64, orvtest::kSunRgb), sun));
  ASSERT_TRUE(orvtest::WritePicturePng(orvtest::DiscPicture(100, orvtest::kSunRgb), uneven));
  // nothere.x is never written. The expected reason gives its path inside dir, so a relative model
  // name must be resolved against the folder of the scene file.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("model.scene"), "model file=nothere.x at=500,0,-500\n"));
  // 1e300 is a valid double, so this line tests the range check of -10000000 to 10000000 and not
  // the parsing of numbers.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("far.scene"), "polygon 1e300,0,-1 2,0,-1 2,0,-2\n"));
  ASSERT_TRUE(orvtest::WriteFile(dir.file("good.scene"), "polygon 1,0,-1 2,0,-1 2,0,-2\n"));
  // Indices count from 0: two vertices allow 0 and 1, so the face's 2 is the first one past the
  // end.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("past.txt"), "vertex 0 0 0\nvertex 1 0 0\nface 0 1 2\n"));
  // With a single vertex only index 0 exists, so the expected reason names vertex 1, the first
  // index past it, and not the 2 that follows.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("past.flt.txt"), "vertex 68 0 0 0\nface 0 0 0 1 2\n"));
  // Writes box-5.flt.txt, box0.flt.txt, boxnan.flt.txt and boxbig.flt.txt. The table spells these
  // names out, so a size changed here must be changed there as well.
  for (const char* size : {"-5", "0", "nan", "big"})
    ASSERT_TRUE(orvtest::WriteFile(dir.file(std::string("box") + size + ".flt.txt"), std::string("box ") + size + "\n"));
  // Starts with a space because it is appended directly to the arguments before it.
  const std::string o = " --size 160x120 -o " + out;
  const std::string scene = flat + " --scene " + dir.file("good.scene");
  // The port goes into both the address and the expected reason, so the two agree whatever number
  // is picked. The row relies on nothing listening there when the tool connects.
  const std::string dead = std::to_string(orvtest::FreeLoopbackPort());
  // Each refused row should break one thing and keep the rest valid, or another check may answer
  // first with a different reason. For example, 2001-02-29 is well formed and fails only because
  // 2001 is not a leap year. In these rows code 2 goes with arguments or contents that are
  // rejected, and code 1 mostly with a file, folder or server that cannot be opened or read.
  const std::vector<tBadInput> cases = {
      // Cameras and sky pictures a view cannot draw.
      {MPTVIEW, globe + " --camera 400 50 2000 0 0 0" + o, 2, "a longitude of 400 degrees cannot be drawn"},
      {MPTVIEW, globe + " --camera -181 50 2000 0 0 0" + o, 2, "it runs from -180 to 360"},
      {MPTVIEW, globe + " --camera 10 95 2000 0 0 0" + o, 2, "a latitude of 95 degrees cannot be drawn"},
      {MPTVIEW, globe + " --camera 10 50 2000 100 0 0" + o, 2, "a PITCH of 100 degrees cannot be drawn"},
      {MPTVIEW, flat + " --camera 500 -500 -5 0 0 0" + o, 2, "below the height zero of the database (the sea)"},
      {MPTVIEW, flat + " --camera 900 -500 100 0 0 0" + o, 2, "below the ground under it"},
      {MPTVIEW, globe + " --sun " + sun + o, 2, "--sun draws a picture in the sky: it needs --sky"},
      {MPTVIEW, globe + " --moon " + sun + o, 2, "--moon draws a picture in the sky: it needs --sky"},
      {MPTVIEW, globe + " --sky --sun " + uneven + o, 2, "100 x 100 pixels: the sky draws pictures whose sides are powers of two"},
      {MPTVIEW, globe + " --sky --sun " + globe + o, 1, "not a readable PNG: the engine cannot decode it (code 40046)"},
      {MPTVIEW, "serverlist@" + dir.file("nolist") + o, 1, "no source of the database could be opened (-37)"},
      // An address form is a server too: the reason names the server the engine read from it.
      {MPTVIEW, "quorr://127.0.0.1:" + dead + "/alps.mpt" + o, 1, "cannot connect to the server 127.0.0.1:" + dead + ": "},
      {MPTSCENE, scene + " --camera 400 50 2000 0 0 0 --size 160x120 -o " + out, 0, ""},
      {MPTSCENE, scene + " --camera 500 -500 200 120 0 0" + o, 2, "a PITCH of 120 degrees cannot be drawn"},
      {MPTSCENE, scene + " --camera 900 -500 100 0 0 0" + o, 2, "below the ground under it"},
      {MPTSCENE, flat + " --scene " + dir.file("missing.scene") + o, 1, "cannot open " + dir.file("missing.scene")},
      {MPTSCENE, dir.file("none.mpt") + " --scene " + dir.file("good.scene") + o, 1, "cannot open " + dir.file("none.mpt")},
      {MPTSCENE, flat + " --scene " + dir.file("far.scene") + o, 1, "each number from -10000000 to 10000000"},
      {MPTSCENE, flat + " --scene " + dir.file("model.scene") + o, 1,
       "model: cannot open " + dir.path() + "/nothere.x: no such file"},
      // Extents, descriptions and packages that cannot be drawn or read.
      {MPTBUILD, dir.file("sun.png") + " -o " + dir.file("x.mpt") + " --flat 1e300 1e300", 2,
       "--flat needs WIDTH_M and HEIGHT_M from above 0 to 10000000 metres"},
      {MPTBUILD, dir.file("sun.png") + " -o " + dir.file("x.mpt") + " --extent 0 0 2e7 -5", 2,
       "--extent needs X1 Y1 X2 Y2 from -10000000 to 10000000"},
      {XWRITE, dir.file("x.x") + " " + dir.path(), 1, "cannot read " + dir.path() + ": it is a folder, not a file"},
      {XWRITE, dir.file("x.x") + " " + dir.file("past.txt"), 2, "face names vertex 2, past the 2 vertices"},
      {XWRITE, dir.file("x.x") + " --bogus", 2, "unknown option --bogus"},
      {FLTWRITE, dir.file("x.flt") + " " + dir.path(), 1, "it is a folder, not a file"},
      {FLTWRITE, dir.file("x.flt") + " " + dir.file("past.flt.txt"), 2, "face names vertex 1, past the 1 vertices"},
      {FLTWRITE, dir.file("x.flt") + " --bogus", 2, "unknown option --bogus"},
      {FLTWRITE, dir.file("x.flt") + " " + dir.file("box-5.flt.txt"), 2, "box takes an edge length above 0 and at most 1000000, not -5"},
      {FLTWRITE, dir.file("x.flt") + " " + dir.file("box0.flt.txt"), 2, "not 0"},
      {FLTWRITE, dir.file("x.flt") + " " + dir.file("boxnan.flt.txt"), 2, "not nan"},
      {FLTWRITE, dir.file("x.flt") + " " + dir.file("boxbig.flt.txt"), 2, "not big"},
      {XPCPACK, dir.file("p.xpc") + " ../up.png=" + sun, 2, "the entry name ../up.png would leave the package's folder"},
      {XPCPACK, dir.file("p.xpc") + " /abs.png=" + sun, 2, "the entry name /abs.png would leave the package's folder"},
      {XPCPACK, dir.file("p.xpc") + " a.png=" + sun + " a.png=" + sun, 2, "the entry name a.png is given twice"},
      // Dates, boxes and server options.
      {MPTSUN, "0 0 --sunset 2000-02-30", 2, "2000-02-30 is not a date of the calendar"},
      {MPTSUN, "0 0 --sunset 2001-02-29", 2, "2001-02-29 is not a date of the calendar"},
      {MPTSUN, "0 0 --sunset 2000-06-21 --time 961610511", 2, "--time and --sunset conflict"},
      {MPTSUN, "0 95 --time 961610511", 2, "LAT takes degrees from -90 to 90"},
      {MPTPICTURE, sun + " --mean 0 0 65 10", 2, "is not a box inside the picture: it needs 0 <= X0 < X1 <= 64"},
      {MPTPICTURE, sun + " --seams 10 10 5 20", 2, "is not a box inside the picture"},
      {MPTSERVE, dir.path() + " --header-error 404", 2, "--header-error needs a number from 50001 to 50254"},
      {MPTSERVE, dir.path() + " --drop 0", 2, "--drop needs a number from 1 to 1000000"},
  };
  for (const tBadInput& c : cases) {
    // Clears what an earlier row wrote: the row with code 0 draws to this same path, and its
    // picture would count against the next refusal. Removing a file that does not exist is not an
    // error.
    std::filesystem::remove(out);
    if (c.code == 0) {
      // The one good line among them: a camera off the flat map's extent
      // draws (only a globe's longitude has a range).
      const orvtest::tToolRun r = orvtest::RunTool(std::string(c.tool) + " " + c.args);
      // A mismatch prints the arguments and the tool's error output, and the loop goes on to the
      // next row.
      EXPECT_EQ(r.code, 0) << c.args << "\n" << r.err;
      continue;
    }
    // Passes a list of one case, so that the check for a leftover picture runs after each command
    // and not once after them all.
    orvtest::ExpectToolCases(c.tool, {{c.args, c.code, c.reason}});
    // This says something only for rows that name out; the build, pack and write rows name other
    // files, for which it holds trivially.
    EXPECT_FALSE(std::filesystem::exists(out)) << "a refused view left " << out << " behind: " << c.args;
  }
}

}  // namespace
