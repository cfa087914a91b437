// mptscene as a user runs it: a scene file that is missing or a line that
// does not read ends with the reason (and the line's number; exit 1, as for
// a database that cannot be opened), a failing interface call with its code's text and the
// scene line (exit 1), and a scene that places draws (exit 0), with mptview's
// options (the sky among them); a label without a display fails. Without
// --imagine, a draped shape is painted into six levels made below the
// database's finest one.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

TEST(MptScene, ExitCodesAndMessages) {
  orvtest::TempDir dir;
  auto scene = [&](const char* name, const char* text) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(orvtest::WriteFile(path, text));
    return path;
  };
  const std::string db = viewdbs::Folder() + "/" + viewdbs::kFlatName;
  const std::string bad = scene("bad.scene", "# fine\nbuilding height=10 1,0,-1 2,0,-1 2,0,-2\ntriangle 1,0,1\n");
  // Two base corners: four points, which the building call refuses.
  const std::string refused = scene("refused.scene", "\nbuilding height=10 100,0,-100 200,0,-100\n");
  const std::string good = scene("good.scene", "building height=40 400,0,-400 600,0,-400 600,0,-600 400,0,-600\n");
  // 245 circles of 4,096 segments pass the budget of a million vertices.
  std::string circles;
  for (int i = 0; i < 245; ++i) circles += "circle at=500,0,-500 radius=50 segments=4096\n";
  const std::string heavy = scene("heavy.scene", circles.c_str());
  const std::string out = dir.file("out.png");
  const std::string camera = " --camera 512 -512 1500 -90 0 0 --size 160x120 -o " + out;
  orvtest::ExpectToolCases(
      MPTSCENE,
      {
          {"--help", 0, "usage: mptscene NAME --scene SCENE"},
          {db + " -o " + out, 2, "a scene is needed (--scene SCENE)"},
          {db + " --scene", 2, "--scene needs a scene file"},
          {db + " --scene " + good, 2, "a database NAME and -o OUT.png are needed"},
          {db + " --scene " + good + " --time soon" + camera, 2, "--time takes whole seconds"},
          {db + " --scene " + dir.file("missing.scene") + camera, 1, "cannot open " + dir.file("missing.scene")},
          {db + " --scene " + bad + camera, 1, bad + ":3: unknown object 'triangle'"},
          {db + " --scene " + heavy + camera, 1, heavy + ":245: the scene's objects pass its budget of 1000000"},
          {db + " --scene " + refused + camera, 1,
           refused + ":2: building: LomixPrimitiveAddBuilding: A building requires at least 6 vertices"},
          {dir.file("none.mpt") + " --scene " + good + camera, 1, "cannot open " + dir.file("none.mpt")},
          {db + " --scene " + good + camera, 0, "mptscene: wrote " + out + ": 160 x 120, 1 objects"},
          // mptview's sky options reach the view.
          {db + " --scene " + good + " --sky --time 961612200" + camera, 0, "mptscene: wrote " + out},
      });

  // A label without a display would be placed and never drawn: the run
  // fails and says so.
  const std::string labelled = scene("label.scene", "# a label\nlabel at=500,100,-500 text=\"x\"\n");
  const orvtest::tToolRun headless =
      orvtest::RunTool("env -u DISPLAY " MPTSCENE " " + db + " --scene " + labelled + camera);
  EXPECT_EQ(headless.code, 1) << headless.err;
  EXPECT_NE(headless.err.find(labelled + ":2: a label's text needs an X display, and DISPLAY is not set"), std::string::npos) << headless.err;

  // A frame image the readers refuse (54 bytes asking for 20000 x 20000
  // pixels) fails the run, naming the file and the reason.
  std::string bmp(54, '\0');
  bmp[0] = 'B', bmp[1] = 'M', bmp[10] = 54, bmp[14] = 40, bmp[26] = 1, bmp[28] = 24;
  for (int at : {18, 22}) bmp[size_t(at)] = char(20000 & 0xff), bmp[size_t(at) + 1] = char(20000 >> 8);
  ASSERT_TRUE(orvtest::WriteFile(dir.file("huge.bmp"), bmp));
  const std::string framed = scene("framed.scene", "label at=500,100,-500 text=\"x\" frame=huge.bmp\n");
  const orvtest::tToolRun refusedFrame = orvtest::RunTool(MPTSCENE " " + db + " --scene " + framed + camera);
  EXPECT_EQ(refusedFrame.code, 1) << refusedFrame.err;
  EXPECT_NE(refusedFrame.err.find(framed + ":1: label: frame " + dir.file("huge.bmp") + ": "), std::string::npos)
      << refusedFrame.err;
  EXPECT_NE(refusedFrame.err.find("20000 x 20000 pixels"), std::string::npos) << refusedFrame.err;
}

// A draped polygon over the cell globe, overhead from 250 km, where its
// finest texels are tens of pixels wide: without --imagine the picture is the
// one drawn with six levels below the finest, not the blurred one of none.
TEST(MptScene, DrapedShapesArePaintedBelowTheFinestLevelByDefault) {
  orvtest::TempDir dir;
  const std::string scene = dir.file("lake.scene");
  ASSERT_TRUE(orvtest::WriteFile(scene, "polygon fill=#ff00ffff line=#ff00ff drape=1 "
                                        "9.9,0,49.5 11.5,0,49.5 11.5,0,50.3 9.9,0,50.3\n"));
  const std::string db = viewdbs::Folder() + "/" + viewdbs::kGlobeName;
  auto draw = [&](const std::string& name, const std::string& depth) {
    const std::string out = dir.file(name);
    const orvtest::tToolRun run = orvtest::RunTool(MPTSCENE " " + db + " --scene " + scene +
                                                   " --camera 10.2 49.85 250000 -90 0 0 --size 320x240" +
                                                   depth + " -o " + out);
    EXPECT_EQ(run.code, 0) << run.err;
    return orvtest::ReadFile(out);
  };
  const std::string byDefault = draw("default.png", ""), six = draw("six.png", " --imagine 6"),
                    none = draw("none.png", " --imagine 0");
  ASSERT_FALSE(byDefault.empty());
  EXPECT_EQ(byDefault, six);
  EXPECT_NE(byDefault, none);
}

}  // namespace
