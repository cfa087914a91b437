// The tools as a user runs them, and the image files they read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/support/TempDir.h"
#include "tools/mpt/mptbuild/HeightGen.h"
#include "tools/mpt/mptbuild/ImageIO.h"

namespace {

struct tRun {
  int status;
  std::string output;
};

tRun RunCommand(const std::string& command) {
  tRun r{-1, std::string()};
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
  r.status = pclose(p);
  return r;
}

mpt::CRgbImage Gradient(int w, int h) {
  mpt::CRgbImage img;
  img.width = w;
  img.height = h;
  img.rgb.resize(size_t(w) * size_t(h) * 3);
  for (size_t i = 0; i < img.rgb.size(); ++i) img.rgb[i] = uint8_t((i / 3 % size_t(w)) * 255 / size_t(w));
  return img;
}

TEST(MptBuildTool, BuildsAndReportsWhatItWrote) {
  orvtest::TempDir dir;
  std::string error;
  ASSERT_TRUE(mpt::SaveJpegRgb(dir.file("in.jpg"), Gradient(300, 200), 90, &error)) << error;
  const tRun heights = RunCommand(std::string(MPTHEIGHTGEN) + " 150 100 -o " + dir.file("h.png") + " --highest 900");
  ASSERT_EQ(heights.status, 0) << heights.output;
  const tRun r = RunCommand(std::string(MPTBUILD) + " " + dir.file("in.jpg") + " -o " + dir.file("out.mpt") + " --heights " +
                     dir.file("h.png") + " --flat 3000 2000 --quality 60");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("wrote " + dir.file("out.mpt")), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Meters database, 2 levels, 10 metres per pixel"), std::string::npos) << r.output;
  const tRun header = RunCommand(std::string(MPTHEADER) + " " + dir.file("out.mpt"));
  ASSERT_EQ(header.status, 0) << header.output;
  EXPECT_NE(header.output.find("<Channels>C0H0T0E0</Channels>"), std::string::npos) << header.output;
  EXPECT_NE(header.output.find("<MaxDepth>2</MaxDepth>"), std::string::npos);
}

TEST(MptBuildTool, BadInputFailsWithAClearMessage) {
  orvtest::TempDir dir;
  std::string error;
  ASSERT_TRUE(mpt::SavePngRgb(dir.file("in.png"), Gradient(64, 64), &error));
  ASSERT_TRUE(orvtest::WriteFile(dir.file("junk.png"), "\x89PNG\r\n\x1a\nnot really"));
  ASSERT_TRUE(orvtest::WriteFile(dir.file("text.jpg"), "hello"));
  const std::string in = dir.file("in.png"), out = " -o " + dir.file("out.mpt");
  const struct {
    std::string args;
    const char* message;
  } cases[] = {
      {in, "-o OUT.mpt are needed"},
      {out.substr(1), "an image and -o OUT.mpt are needed"},
      {in + out + " --bogus", "unknown option --bogus"},
      {dir.file("missing.png") + out, "cannot open the image"},
      {dir.file("junk.png") + out, "not a readable PNG image"},
      {dir.file("text.jpg") + out, "not a PNG or JPEG image"},
      {in + out + " --heights " + in, "must be a 16-bit grey PNG"},
      {in + out + " --quality 0", "--quality needs a number from 1 to 100"},
      {in + out + " --quality high", "--quality needs a number from 1 to 100"},
      {in + out + " --levels 40", "--levels needs a number"},
      {in + out + " --globe 10 0 5 20", "--globe needs -180 <= WEST < EAST <= 180"},
      {in + out + " --globe 10 0", "--globe needs WEST SOUTH EAST NORTH"},
      {in + out + " --flat -3 5", "--flat needs a positive WIDTH_M and HEIGHT_M"},
      {in + out + " --flat 5 5 --globe -1 -1 1 1", "give --globe or --flat once"},
      {in + " -o " + dir.path() + "/no/such/folder/out.mpt", "cannot create the file"},
  };
  for (const auto& c : cases) {
    const tRun r = RunCommand(std::string(MPTBUILD) + " " + c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.output.find("mptbuild: "), std::string::npos) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
  }
  EXPECT_TRUE(orvtest::ReadFile(dir.file("out.mpt")).empty());
}

TEST(ImageFiles, ReadAndWrite) {
  orvtest::TempDir dir;
  std::string error;
  const mpt::CRgbImage img = Gradient(40, 30);
  ASSERT_TRUE(mpt::SavePngRgb(dir.file("a.png"), img, &error));
  mpt::CRgbImage back;
  ASSERT_TRUE(mpt::LoadImageFile(dir.file("a.png"), &back, &error)) << error;
  EXPECT_EQ(back.width, 40);
  EXPECT_EQ(back.height, 30);
  EXPECT_EQ(back.rgb, img.rgb);
  ASSERT_TRUE(mpt::SaveJpegRgb(dir.file("a.jpg"), img, 95, &error));
  ASSERT_TRUE(mpt::LoadImageFile(dir.file("a.jpg"), &back, &error)) << error;
  ASSERT_EQ(back.rgb.size(), img.rgb.size());
  int worst = 0;
  for (size_t i = 0; i < img.rgb.size(); ++i) worst = std::max(worst, std::abs(int(back.rgb[i]) - int(img.rgb[i])));
  EXPECT_LE(worst, 16);

  const mpt::CHeightGrid grid = mpt::MakeSyntheticHeights(33, 17, 65535, 3);
  ASSERT_TRUE(mpt::SavePngGray16(dir.file("h.png"), grid, &error));
  mpt::CHeightGrid h;
  ASSERT_TRUE(mpt::LoadHeightGrid(dir.file("h.png"), &h, &error)) << error;
  EXPECT_EQ(h.samples, grid.samples);
  EXPECT_EQ(*std::max_element(h.samples.begin(), h.samples.end()), 65535);
  EXPECT_EQ(*std::min_element(h.samples.begin(), h.samples.end()), 0);

  // A colour PNG is no height grid; a cut PNG is no image.
  EXPECT_FALSE(mpt::LoadHeightGrid(dir.file("a.png"), &h, &error));
  EXPECT_NE(error.find("16-bit grey"), std::string::npos);
  const std::string bytes = orvtest::ReadFile(dir.file("h.png"));
  ASSERT_TRUE(orvtest::WriteFile(dir.file("cut.png"), bytes.substr(0, bytes.size() / 2)));
  EXPECT_FALSE(mpt::LoadHeightGrid(dir.file("cut.png"), &h, &error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  const std::string jpeg = orvtest::ReadFile(dir.file("a.jpg"));
  ASSERT_TRUE(orvtest::WriteFile(dir.file("cut.jpg"), jpeg.substr(0, 200)));
  EXPECT_FALSE(mpt::LoadImageFile(dir.file("cut.jpg"), &back, &error));
}

}  // namespace
