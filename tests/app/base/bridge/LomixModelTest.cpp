// The model bridge over a recording table of engine entries: how a path
// reaches the engine's load, the order of the placing calls, the roll-back
// of a failure after loading, one message per failing file name, the
// texture callback's target after a failed load, and the completed-load
// callback through the model-load seam.
#include "app/base/bridge/LomixModel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/base/services/ModelLoadSink.h"
#include "tests/app/base/bridge/LomixObjectBridgeFixture.h"

namespace {

// Takes the model bridge through loading, placing, roll-back and destruction while the engine
// entries only record and answer. SetUp lets the entries of a normal creation succeed, and a test
// then changes one answer or hooks one entry to make a single step go differently. The bridge
// class keeps a static pointer to the instance that is loading, and texture names go to that
// instance. TearDown clears the pointer, so no test inherits a target that is already gone.
class LomixModelTest : public orvtest::ObjectBridgeTest {
 protected:
  void SetUp() override {
    ObjectBridgeTest::SetUp();
    entries.Answer({"SetLoadingCompletedCallBack", "SetTextureLoadingCallBack", "D3DLoad", "D3DAdd", "D3DPosition",
                    "D3DRotateAngle", "D3DScale", "D3DSetVisible", "D3DGetObject", "D3DRemove", "D3DUnload",
                    "GetActiveGraphicLib"},
                   0);
    // The load and the add give different handles, so a check can tell the loaded file, handle 1,
    // from the object placed from it, handle 2. Unloading takes the first, placing and removing
    // take the second.
    entries.handles["D3DLoad"] = Handle(1);
    entries.handles["D3DAdd"] = Handle(2);
  }
  void TearDown() override {
    CLomix3D::m_pLomix3D = nullptr;
    ObjectBridgeTest::TearDown();
  }

  // Gives the engine calls in the order they were made, so that one comparison catches an extra, a
  // missing or a swapped call.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const orvtest::tLomixCall& c : entries.calls) out.push_back(c.name);
    return out;
  }
};

// A file path is cut at its last separator, slash or backslash: C:\models\cube.x gives C:\models
// and cube.x. A stream address goes whole into the folder text although it may hold slashes, and
// the file text stays empty. A path that ends in its separator names no file and is refused.
TEST_F(LomixModelTest, PathsReachTheLoadAsFolderAndFile) {
  struct tRow {
    const char* path;
    bool loads;
    std::vector<std::string> texts;  // folder, file
  } rows[] = {
      {"/models/cube.x", true, {"/models", "cube.x"}},
      {"C:\\models\\cube.x", true, {"C:\\models", "cube.x"}},
      {"Capture:cam0", true, {"Capture:cam0", ""}},
      {"MMS://host/live", true, {"MMS://host/live", ""}},
      {"external:feed", true, {"external:feed", ""}},
      {"AXRTSP://cam/one", true, {"AXRTSP://cam/one", ""}},
      {"axrtsphttp://cam/one", true, {"axrtsphttp://cam/one", ""}},
      {"axmpeghttp://cam/one", true, {"axmpeghttp://cam/one", ""}},
      {"axrtpm://cam/one", true, {"axrtpm://cam/one", ""}},
      {"axrtpu://cam/one", true, {"axrtpu://cam/one", ""}},
      {"axsdp://cam/one", true, {"axsdp://cam/one", ""}},
      {"/models/", false, {}},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.path);
    entries.calls.clear();
    CLomix3D model(nullptr);
    EXPECT_EQ(model.Create(row.path, 1, 0, 0, 0, 0, 0, 0, 1, 1), row.loads);
    if (!row.loads) {
      // The refusal comes before any engine call, even before the two callbacks are set.
      EXPECT_TRUE(entries.calls.empty()) << "the engine was called";
      continue;
    }
    ASSERT_EQ(entries.Count("D3DLoad"), 1);
    EXPECT_EQ(entries.Calls("D3DLoad")[0].texts, row.texts);
    // The bridge keeps the path as it was given, not the two parts.
    EXPECT_STREQ(model.GetFileName(), row.path);
  }
}

TEST_F(LomixModelTest, CreatePlacesTurnsScalesAndShowsThenReports) {
  CLomix3D model(&callback);
  ASSERT_TRUE(model.Create("/m/cube.x", 8, 1, 2, 3, 10, 20, 30, 1, 2));
  // Both callbacks are set before D3DLoad because the engine can report textures while the load is
  // still running. The object is shown last, once it is placed, turned and scaled.
  EXPECT_EQ(Names(), (std::vector<std::string>{"SetLoadingCompletedCallBack", "SetTextureLoadingCallBack", "D3DLoad",
                                               "D3DAdd", "D3DPosition", "D3DRotateAngle", "D3DScale",
                                               "D3DSetVisible"}));
  EXPECT_EQ(entries.Calls("D3DLoad")[0].args[3], 2) << "kind";
  EXPECT_EQ(entries.Calls("D3DLoad")[0].args[4], 1) << "flag";
  EXPECT_EQ(entries.Calls("D3DPosition")[0].args, (std::vector<double>{HandleArg(2), 1, 2, 3}));
  // The engine gets the first two angles swapped, 20, 10, 30, while GetOrientation below must
  // return them in the caller's order.
  EXPECT_EQ(entries.Calls("D3DRotateAngle")[0].args, (std::vector<double>{HandleArg(2), 20, 10, 30}));
  // The single factor 8 is used for all three axes.
  EXPECT_EQ(entries.Calls("D3DScale")[0].args, (std::vector<double>{HandleArg(2), 8, 8, 8}));
  EXPECT_EQ(entries.Calls("D3DSetVisible")[0].args, (std::vector<double>{HandleArg(2), 1}));
  // One notice only: a bridge that had no instance does not report an empty removal first, as the
  // label bridge does.
  EXPECT_EQ(callback.changes, (std::vector<std::pair<void*, void*>>{{nullptr, Handle(2)}}));
  double yaw = 0, pitch = 0, roll = 0;
  model.GetOrientation(yaw, pitch, roll);
  EXPECT_EQ(std::vector<double>({yaw, pitch, roll}), std::vector<double>({10, 20, 30}));
  // The finished load no longer leaves this bridge as the texture target.
  EXPECT_EQ(CLomix3D::m_pLomix3D, nullptr);
  entries.calls.clear();
  EXPECT_TRUE(model.Destroy());
  EXPECT_EQ(entries.Calls("D3DRemove")[0].args[0], HandleArg(2));
  EXPECT_EQ(model.GetInstance(), nullptr);
  // Without an instance nothing reaches the engine.
  entries.calls.clear();
  EXPECT_TRUE(model.Destroy());
  EXPECT_TRUE(entries.calls.empty());
}

TEST_F(LomixModelTest, AFailureAfterLoadingRollsBack) {
  struct tRow {
    const char* failing;
    // Whether an object exists by then that has to be removed. When D3DAdd itself fails there is
    // none, and only the loaded file is given back.
    bool removes;
  } rows[] = {{"D3DAdd", false}, {"D3DPosition", true}, {"D3DScale", true}, {"D3DSetVisible", true}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.failing);
    entries.answers[row.failing] = 20004;
    entries.calls.clear();
    shown.clear();
    CLomix3D model(&callback);
    EXPECT_FALSE(model.Create("/m/cube.x", 1, 0, 0, 0, 0, 0, 0, 1, 1));
    EXPECT_EQ(model.GetInstance(), nullptr);
    // The roll-back's own calls answer 0, but the last result must remain the code of the step
    // that failed.
    EXPECT_EQ(model.GetLastResult(), 20004);
    ASSERT_EQ(entries.Count("D3DUnload"), 1);
    EXPECT_EQ(entries.Calls("D3DUnload")[0].args[0], HandleArg(1));
    EXPECT_EQ(entries.Count("D3DRemove"), row.removes ? 1 : 0);
    EXPECT_EQ(shown.size(), 1u);
    // Put back to success, so that each row has exactly one failing entry.
    entries.answers[row.failing] = 0;
  }
}

TEST_F(LomixModelTest, AFileThatFailsIsReportedOnce) {
  struct tRow {
    // 20033 and 0x88760359 have messages of their own; 77 falls to the general text, which carries
    // the number.
    int code;
    const char* file;
    std::string message;
  } rows[] = {
      {20033, "once-a.x", "The file \"once-a.x\" is not a model that the viewer can show."},
      {int(0x88760359u), "once-b.x", "The file \"once-b.x\" cannot be read."},
      {77, "once-c.x", "Error loading 3D Model \"once-c.x\".\nError code: 77"},
      // Stream addresses have no file part: the message names the address,
      // and one failing stream does not silence another.
      {77, "mms://video.example/one", "Error loading 3D Model \"mms://video.example/one\".\nError code: 77"},
      {77, "mms://video.example/two", "Error loading 3D Model \"mms://video.example/two\".\nError code: 77"},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.file);
    entries.answers["D3DLoad"] = row.code;
    shown.clear();
    // Plain names get the folder /m/ in front, and the expected message shows that only the file
    // part is named.
    const bool stream = std::string(row.file).find("://") != std::string::npos;
    const std::string path = stream ? std::string(row.file) : std::string("/m/") + row.file;
    // Two separate bridges: the memory of reported names must outlive a single bridge, or the
    // second would show its message too. For the same reason each row needs a name that has not
    // failed before.
    CLomix3D first(nullptr), second(nullptr);
    EXPECT_FALSE(first.Create(path.c_str(), 1, 0, 0, 0, 0, 0, 0, 1, 1));
    EXPECT_FALSE(second.Create(path.c_str(), 1, 0, 0, 0, 0, 0, 0, 1, 1));
    EXPECT_EQ(shown, std::vector<std::string>{row.message});
    EXPECT_EQ(entries.Count("D3DAdd"), 0);
  }
}

TEST_F(LomixModelTest, TextureNamesReachOnlyTheBridgeThatIsLoading) {
  const char* texture = nullptr;
  // Reports a texture from inside the load, as the engine would. The variable is captured by
  // reference, so setting it before a Create chooses the name which that load reports.
  entries.hooks["D3DLoad"] = [&texture] { CLomix3D::TextureCallback(nullptr, const_cast<char*>(texture)); };
  {
    CLomix3D failed(nullptr);
    failed.SetSilent(1);
    entries.answers["D3DLoad"] = 20033;
    texture = "a.png";
    EXPECT_FALSE(failed.Create("/m/texture-fails.x", 1, 0, 0, 0, 0, 0, 0, 1, 1));
    EXPECT_EQ(CLomix3D::m_pLomix3D, nullptr) << "the failed bridge stays the texture target";
  }
  // A texture the engine reports after the failed bridge is gone.
  CLomix3D::TextureCallback(nullptr, const_cast<char*>("late.png"));
  entries.answers["D3DLoad"] = 0;
  texture = "b.png";
  CLomix3D loaded(nullptr);
  ASSERT_TRUE(loaded.Create("/m/textured.x", 1, 0, 0, 0, 0, 0, 0, 1, 1));
  CMyArray<CString> names;
  ASSERT_TRUE(loaded.GetTextures(names));
  // Exactly one name: neither a.png from the failed load nor late.png, which came while there was
  // no target, may turn up here.
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_STREQ(names[0], "b.png");
  // A bridge destroyed while it is the target clears it.
  auto* loading = new CLomix3D(nullptr);
  // Set by hand, since a Create that has returned leaves no target behind.
  CLomix3D::m_pLomix3D = loading;
  delete loading;
  EXPECT_EQ(CLomix3D::m_pLomix3D, nullptr);
}

class RecordingSink : public IModelLoadSink {
 public:
  // Keeps the ended loads in order of arrival, each with its instance and code.
  void ModelLoaded(void* instance, int code) override { loaded.emplace_back(instance, code); }
  std::vector<std::pair<void*, int>> loaded;
};

TEST_F(LomixModelTest, EndedLoadsReachTheSinkAndFailuresAreOnlyLogged) {
  char name[] = "/m/cube.x";
  // Without a sink an ended load tells nobody.
  CLomix3D::ObjectLoadCallback(Handle(2), 0, 0, 0, name);
  // Installed after the first report, so the three entries expected below also prove that the
  // earlier one was not held back for a later sink.
  RecordingSink sink;
  InstallModelLoadSink(&sink);
  // The engine reports with 0 in its second argument.
  CLomix3D::ObjectLoadCallback(Handle(2), 0, 0, 0, name);
  CLomix3D::ObjectLoadCallback(Handle(3), 0, 0, 20033, name);
  // A failure without a file name is accepted and still reaches the sink.
  CLomix3D::ObjectLoadCallback(Handle(3), 0, 0, 20033, nullptr);
  // The sink is a local, so it is uninstalled before it goes out of scope.
  InstallModelLoadSink(nullptr);
  EXPECT_EQ(sink.loaded, (std::vector<std::pair<void*, int>>{{Handle(2), 0}, {Handle(3), 20033}, {Handle(3), 20033}}));
  EXPECT_TRUE(shown.empty()) << "a failed download shows no box";
}

}  // namespace
