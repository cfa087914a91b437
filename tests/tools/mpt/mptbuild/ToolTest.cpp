// The tools as a user runs them, and the image files they read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tools/mpt/mptbuild/HeightGen.h"
#include "tools/mpt/cli/ImageIO.h"

namespace {

using orvtest::ExpectToolCases;
using orvtest::RunTool;
using orvtest::tToolRun;

// Builds a grey ramp that runs left to right and is the same on each row. Being smooth, it
// compresses as JPEG with little error, which the JPEG checks below rely on. It starts at 0 and
// stops short of 255: at width 64 the last column is 63 * 255 / 64 = 251.
mpt::CRgbImage Gradient(int w, int h) {
  mpt::CRgbImage img;
  img.width = w;
  img.height = h;
  // The casts come before the product so that it is worked out in size_t, not int. Three bytes a
  // pixel, with no padding between rows.
  img.rgb.resize(size_t(w) * size_t(h) * 3);
  // i / 3 is the pixel's index, equal for its three bytes, so the colour is grey; the remainder by
  // w turns it into the column. In a 300-pixel row, byte 450 is pixel 150 and gets 150 * 255 / 300
  // = 127.
  for (size_t i = 0; i < img.rgb.size(); ++i) img.rgb[i] = uint8_t((i / 3 % size_t(w)) * 255 / size_t(w));
  return img;
}

// Runs the three tools in a chain: the height generator's PNG goes into the build, and the header
// tool then reads the database back from disk. Each step is asserted because the next one needs
// its file.
TEST(MptBuildTool, BuildsAndReportsWhatItWrote) {
  orvtest::TempDir dir;
  std::string error;
  ASSERT_TRUE(mpt::SaveJpegRgb(dir.file("in.jpg"), Gradient(300, 200), 90, &error)) << error;
  // The heights are 150 x 100, half the image's resolution each way, so the build must also accept
  // a height grid whose size differs from the image's.
  const tToolRun heights = RunTool(std::string(MPTHEIGHTGEN) + " 150 100 -o " + dir.file("h.png") + " --highest 900");
  ASSERT_EQ(heights.code, 0) << heights.err;
  const tToolRun r = RunTool(std::string(MPTBUILD) + " " + dir.file("in.jpg") + " -o " + dir.file("out.mpt") +
                             " --heights " + dir.file("h.png") + " --flat 3000 2000 --quality 60");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("wrote " + dir.file("out.mpt")), std::string::npos) << r.out;
  // The ground size over the image size gives the metres per pixel: 3000 / 300 = 10 and 2000 / 200
  // = 10. Changing the image or --flat changes this line.
  EXPECT_NE(r.out.find("Meters database, 2 levels, 10 metres per pixel"), std::string::npos) << r.out;
  // Only the text up to the PSNR is matched; the figure itself is left open, as it depends on the
  // encoder.
  EXPECT_NE(r.out.find("colour at quality 60: PSNR "), std::string::npos) << r.out;
  const tToolRun header = RunTool(std::string(MPTHEADER) + " " + dir.file("out.mpt"));
  ASSERT_EQ(header.code, 0) << header.err;
  EXPECT_NE(header.out.find("<Channels>C0H0T0E0</Channels>"), std::string::npos) << header.out;
  // The stored depth has to agree with the "2 levels" the builder printed above.
  EXPECT_NE(header.out.find("<MaxDepth>2</MaxDepth>"), std::string::npos);
}

// The coordinate-system file's text, line breaks and brackets included, is
// the header's "GeoCoordSys" key as the header reader gives it back.
TEST(MptBuildTool, CoordSysFileBecomesTheHeaderKey) {
  orvtest::TempDir dir;
  std::string error;
  ASSERT_TRUE(mpt::SavePngRgb(dir.file("in.png"), Gradient(64, 64), &error)) << error;
  // Four lines with brackets, spaces, equals signs and parentheses, but none of the markup
  // characters that the bad-input test below expects to be refused.
  const std::string text = "[CoordSysInfo]\nGroupKey = UTM\nSystemKey = UTM-33N (north)\nUnitKey = METERS\n";
  ASSERT_TRUE(orvtest::WriteFile(dir.file("cs.txt"), text));
  const tToolRun r = RunTool(std::string(MPTBUILD) + " " + dir.file("in.png") + " -o " + dir.file("out.mpt") +
                             " --coordsys " + dir.file("cs.txt"));
  ASSERT_EQ(r.code, 0) << r.err;
  const tToolRun header = RunTool(std::string(MPTHEADER) + " " + dir.file("out.mpt"));
  ASSERT_EQ(header.code, 0) << header.err;
  // The first line must follow the opening tag directly, so nothing may be added or escaped in
  // front of the text.
  EXPECT_NE(header.out.find("<GeoCoordSys>[CoordSysInfo]"), std::string::npos) << header.out;
  // The match spans a line break, so it fails if the breaks are dropped, turned into spaces or
  // written as another sequence.
  EXPECT_NE(header.out.find("SystemKey = UTM-33N (north)\nUnitKey"), std::string::npos) << header.out;
  // Without the option the header has no such key.
  const tToolRun plain = RunTool(std::string(MPTBUILD) + " " + dir.file("in.png") + " -o " + dir.file("plain.mpt"));
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(RunTool(std::string(MPTHEADER) + " " + dir.file("plain.mpt")).out.find("GeoCoordSys"), std::string::npos);
}

// Each row holds the arguments, the exit code and a text expected in the output. Bad arguments end
// with 2, files that cannot be read, used or written with 1, and --help with 0. Keep that split
// when adding rows.
TEST(MptBuildTool, BadInputFailsWithAClearMessage) {
  orvtest::TempDir dir;
  std::string error;
  // A good image, so that in the rows using it the argument or file under test is the only thing
  // wrong.
  ASSERT_TRUE(mpt::SavePngRgb(dir.file("in.png"), Gradient(64, 64), &error));
  // Starts with the real PNG signature and goes on with rubbish, so it is taken for a PNG and
  // fails as an unreadable one. The hex escape ends at the P, which is not a hex digit.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("junk.png"), "\x89PNG\r\n\x1a\nnot really"));
  // Plain text under a .jpg name: the expected message says it is neither format, so the extension
  // alone does not make it a JPEG.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("text.jpg"), "hello"));
  // Serves three rows: as an empty image, as an empty --coordsys file, and as a plain file
  // standing where the output path needs a folder.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("empty.png"), ""));
  // Angle brackets and an ampersand would clash with the header's own tags, so the build has to
  // refuse this text.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("markup.txt"), "[CoordSysInfo]\nGroupKey = <UTM> & more\n"));
  // out begins with a space so that it can be appended to other arguments; the row that puts it
  // first drops the space with substr(1).
  const std::string in = dir.file("in.png"), out = " -o " + dir.file("out.mpt");
  ExpectToolCases(MPTBUILD, {
      {"--help", 0, "usage: mptbuild"},
      {in, 2, "mptbuild: an image and -o OUT.mpt are needed"},
      {out.substr(1), 2, "mptbuild: an image and -o OUT.mpt are needed"},
      {in + out + " --bogus", 2, "mptbuild: unknown option --bogus"},
      {in + out + " --quality 0", 2, "mptbuild: --quality needs a number from 1 to 100"},
      {in + out + " --quality high", 2, "mptbuild: --quality needs a number from 1 to 100"},
      {in + out + " --levels 40", 2, "mptbuild: --levels needs a number"},
      {in + out + " --globe 10 0", 2, "mptbuild: --globe needs WEST SOUTH EAST NORTH"},
      {in + out + " --flat -3 5", 2, "mptbuild: --flat needs a positive WIDTH_M and HEIGHT_M"},
      {in + out + " --flat 5 5 --globe -1 -1 1 1", 2, "mptbuild: give one of --globe, --flat and --extent, once"},
      {in + out + " --extent 0 0 1 1 --flat 5 5", 2, "mptbuild: give one of --globe, --flat and --extent, once"},
      {in + out + " --extent 0 0 1", 2, "mptbuild: --extent needs X1 Y1 X2 Y2"},
      {in + out + " --units", 2, "mptbuild: --units needs Meters or LatLong"},
      {in + out + " --coordsys", 2, "mptbuild: --coordsys needs a file name"},
      {in + out + " --coordsys " + dir.file("missing.txt"), 1,
       "mptbuild: cannot open " + dir.file("missing.txt") + ": no such file"},
      {in + out + " --coordsys " + dir.file("empty.png"), 1, "the file is empty"},
      {in + out + " --coordsys " + dir.file("markup.txt"), 1, "a header cannot carry"},
      {in + out + " --units Feet", 2, "mptbuild: --units needs Meters or LatLong"},
      {in + out + " --globe -1 -1 1 1 --units LatLong", 2, "mptbuild: --units is for flat databases"},
      {dir.file("missing.png") + out, 1, "mptbuild: cannot open " + dir.file("missing.png") + ": no such file"},
      {dir.path() + out, 1, "mptbuild: cannot open " + dir.path() + ": it is a folder"},
      {dir.file("empty.png") + out, 1, "mptbuild: cannot open " + dir.file("empty.png") + ": the file is empty"},
      {in + out + " --heights " + dir.file("missing.png"), 1, "cannot open " + dir.file("missing.png") + ": no such file"},
      {dir.file("junk.png") + out, 1, "mptbuild: " + dir.file("junk.png") + ": not a readable PNG image"},
      {dir.file("text.jpg") + out, 1, "not a PNG or JPEG image"},
      {in + out + " --heights " + in, 1, "must be a 16-bit grey PNG"},
      // An empty or inverted extent is a bad argument, refused before any work.
      {in + out + " --globe 10 0 5 20", 2, "mptbuild: --globe needs -180 <= WEST < EAST <= 180"},
      {in + out + " --globe 10 10 0 0", 2, "mptbuild: --globe needs -180 <= WEST < EAST <= 180"},
      {in + out + " --globe 0 10 10 10", 2, "mptbuild: --globe needs -180 <= WEST < EAST <= 180"},
      {in + out + " --globe -190 0 0 10", 2, "mptbuild: --globe needs -180 <= WEST < EAST <= 180"},
      {in + out + " --extent 5 0 5 10", 2, "mptbuild: --extent needs finite X1 Y1 X2 Y2 with X1 != X2 and Y1 != Y2"},
      {in + out + " --extent 0 3 10 3", 2, "mptbuild: --extent needs finite X1 Y1 X2 Y2 with X1 != X2 and Y1 != Y2"},
      {in + out + " --extent nan 0 10 10", 2, "mptbuild: --extent needs finite X1 Y1 X2 Y2"},
      {in + out + " --extent 0 0 inf 10", 2, "mptbuild: --extent needs finite X1 Y1 X2 Y2"},
      // An output that cannot be written is named once, with the reason.
      {in + " -o " + dir.path(), 1, "mptbuild: cannot write " + dir.path() + ": it is a folder, not a file"},
      {in + " -o " + dir.path() + "/no/such/folder/out.mpt", 1,
       "mptbuild: cannot write " + dir.path() + "/no/such/folder/out.mpt: no such folder"},
      {in + " -o " + dir.file("empty.png") + "/out.mpt", 1, "a part of the path is not a folder"},
  });
  // Must stay after the table. Every row that names out.mpt is meant to fail, so none may leave
  // data in it.
  EXPECT_TRUE(orvtest::ReadFile(dir.file("out.mpt")).empty());
}

// The files a.mpt and b.mpt are not created here: two names must be refused as a bad argument,
// exit 2, before either is opened. The text file does open, so its message is about the content.
TEST(MptHeaderTool, BadInputFailsWithAClearMessage) {
  orvtest::TempDir dir;
  ASSERT_TRUE(orvtest::WriteFile(dir.file("empty.mpt"), ""));
  ASSERT_TRUE(orvtest::WriteFile(dir.file("text.mpt"), "not a database at all"));
  ExpectToolCases(MPTHEADER, {
      {"--help", 0, "usage: mptheader FILE"},
      {"", 2, "mptheader: a FILE is needed"},
      {"--bogus", 2, "mptheader: unknown option --bogus"},
      {dir.file("a.mpt") + " " + dir.file("b.mpt"), 2, "mptheader: more than one file given"},
      {dir.file("missing.mpt"), 1, "mptheader: cannot open " + dir.file("missing.mpt") + ": no such file"},
      {dir.path(), 1, "mptheader: cannot open " + dir.path() + ": it is a folder"},
      {dir.file("empty.mpt"), 1, "mptheader: cannot open " + dir.file("empty.mpt") + ": the file is empty"},
      {dir.file("text.mpt"), 1, "not a terrain database or header file"},
  });
}

// The last row is the only one that succeeds and writes h.png; the failing rows before it cover
// the arguments and the output path. Sizes run from 1 to 16384, so 0 is the nearest value below
// the range.
TEST(MptHeightGenTool, BadInputFailsWithAClearMessage) {
  orvtest::TempDir dir;
  const std::string out = " -o " + dir.file("h.png");
  ExpectToolCases(MPTHEIGHTGEN, {
      {"--help", 0, "usage: mptheightgen"},
      {"10 10" + out + " --bogus", 2, "mptheightgen: unknown option --bogus"},
      {"10" + out, 2, "mptheightgen: WIDTH and HEIGHT are needed"},
      {"10 10", 2, "mptheightgen: -o OUT.png is needed"},
      {"0 10" + out, 2, "WIDTH must be a number from 1 to 16384, not 0"},
      {"10 wide" + out, 2, "HEIGHT must be a number from 1 to 16384, not wide"},
      {"10 10 10" + out, 2, "mptheightgen: unexpected argument 10"},
      {"10 10" + out + " --highest -5", 2, "--highest needs metres from 0 to 65535"},
      {"10 10" + out + " --seed x", 2, "--seed needs a number"},
      {"10 10 -o " + dir.path() + "/no/such/folder/h.png", 1,
       "mptheightgen: cannot write " + dir.path() + "/no/such/folder/h.png: no such folder"},
      {"10 10 -o " + dir.path(), 1, "mptheightgen: cannot write " + dir.path() + ": it is a folder, not a file"},
      {"10 10" + out, 0, "wrote " + dir.file("h.png") + ": 10x10 synthetic heights"},
  });
}

// Calls the image functions directly, without a tool. Files written here are read back, then cut
// short to check that the loaders refuse them.
TEST(ImageFiles, ReadAndWrite) {
  orvtest::TempDir dir;
  std::string error;
  const mpt::CRgbImage img = Gradient(40, 30);
  ASSERT_TRUE(mpt::SavePngRgb(dir.file("a.png"), img, &error));
  mpt::CRgbImage back;
  ASSERT_TRUE(mpt::LoadImageFile(dir.file("a.png"), &back, &error)) << error;
  EXPECT_EQ(back.width, 40);
  EXPECT_EQ(back.height, 30);
  // PNG is lossless, so every byte must come back.
  EXPECT_EQ(back.rgb, img.rgb);
  ASSERT_TRUE(mpt::SaveJpegRgb(dir.file("a.jpg"), img, 95, &error));
  ASSERT_TRUE(mpt::LoadImageFile(dir.file("a.jpg"), &back, &error)) << error;
  // Asserted, not just expected, because the loop below indexes both arrays by one size.
  ASSERT_EQ(back.rgb.size(), img.rgb.size());
  int worst = 0;
  for (size_t i = 0; i < img.rgb.size(); ++i) worst = std::max(worst, std::abs(int(back.rgb[i]) - int(img.rgb[i])));
  // JPEG is lossy, so each byte may be off by up to 16 of 255, even at quality 95. Neighbouring
  // columns of this ramp differ by about 6.
  EXPECT_LE(worst, 16);

  const mpt::CHeightGrid grid = mpt::MakeSyntheticHeights(33, 17, 65535, 3);
  ASSERT_TRUE(mpt::SavePngGray16(dir.file("h.png"), grid, &error));
  mpt::CHeightGrid h;
  ASSERT_TRUE(mpt::LoadHeightGrid(dir.file("h.png"), &h, &error)) << error;
  EXPECT_EQ(h.samples, grid.samples);
  // As h equals grid, this and the next check also pin the generator's range: its heights must
  // span the full 16 bits, from 0 to 65535.
  EXPECT_EQ(*std::max_element(h.samples.begin(), h.samples.end()), 65535);
  EXPECT_EQ(*std::min_element(h.samples.begin(), h.samples.end()), 0);

  // A colour PNG is no height grid; a cut PNG is no image.
  EXPECT_FALSE(mpt::LoadHeightGrid(dir.file("a.png"), &h, &error));
  // The text shows that the file was refused for its pixel format, not as unreadable.
  EXPECT_NE(error.find("16-bit grey"), std::string::npos);
  const std::string bytes = orvtest::ReadFile(dir.file("h.png"));
  // The first half keeps the PNG signature, so the loader must report damage, not an unknown
  // format. The text check below also relies on error being replaced, as it still holds the
  // previous message.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("cut.png"), bytes.substr(0, bytes.size() / 2)));
  EXPECT_FALSE(mpt::LoadHeightGrid(dir.file("cut.png"), &h, &error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  const std::string jpeg = orvtest::ReadFile(dir.file("a.jpg"));
  // The first 200 bytes keep the JPEG's start marker but not the whole picture. Only the refusal
  // is checked here, not its wording.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("cut.jpg"), jpeg.substr(0, 200)));
  EXPECT_FALSE(mpt::LoadImageFile(dir.file("cut.jpg"), &back, &error));
}

}  // namespace
