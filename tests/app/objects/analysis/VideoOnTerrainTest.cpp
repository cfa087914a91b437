// Videos on terrain where the engine's video calls answer as unavailable:
// stream addresses, playback state and rates, the record's defaults, the
// placement of a new video, the files the record carries into a save
// folder, the guard against a Draw inside a Draw, and the factory rows of
// the analysis families.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/objects/analysis/AnalysisFamilies.h"
#include "app/objects/analysis/LineOfSight.h"
#include "app/objects/analysis/ThreatDome.h"
#include "app/objects/analysis/VideoOnTerrain.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "app/objects/util/MediaAddress.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/objects/ObjectsTest.h"
#include "tests/app/objects/analysis/FakeAnalysisEngine.h"
#include "tests/support/TempDir.h"

namespace orvtest {
namespace {

class VideoOnTerrainTest : public ObjectsTest {
 protected:
  FakeAnalysisEngine engine;
  FakeViewServices view;
};

TEST_F(VideoOnTerrainTest, StreamAddresses) {
  struct tRow {
    const char* address;
    int stream;
  } const rows[] = {
      {"mms://host/video", 1},  {"MMS://host/video", 1},    {"mMs://h", 1},     {"external:camera", 1},
      {"EXTERNAL:camera", 1},   {"axrtsp:/h", 1},           {"AxSdp:/h", 1},    {"http://host/mms://x", 0},
      {"c:/videos/a.avi", 0},   {"video mms://", 0},        {"", 0},            {"mms:/", 0},
  };
  for (const tRow& row : rows) EXPECT_EQ(IsMMS(CString(row.address)), row.stream) << row.address;
}

TEST_F(VideoOnTerrainTest, PlaybackOnThisPlatform) {
  CVideoOnTerrain video(0);
  EXPECT_EQ(video.CanSeek(), 0) << "no instance yet";
  EXPECT_EQ(video.SetRate(2.0), 0);
  video.SetVideoFileName(CString("clip.avi"));
  ASSERT_TRUE(video.IsValid());
  EXPECT_EQ(video.CanSeek(), 1);
  EXPECT_EQ(video.GetPlayStatus(), 1);
  video.SetPlay(0);
  EXPECT_EQ(video.GetPlayStatus(), 2);
  EXPECT_EQ(video.GetStop(), 0);
  video.OnCommand(CVideoOnTerrain::kCmdPlayPause);
  EXPECT_EQ(video.GetPlayStatus(), 1);
  video.OnCommand(CVideoOnTerrain::kCmdStop);
  EXPECT_EQ(video.GetPlayStatus(), 2);
  // The length is 0: only position 0 passes the range test (and reaches
  // the engine, which answers as unavailable).
  EXPECT_EQ(video.SetVideoPosition(0), 20008);
  EXPECT_EQ(video.SetVideoPosition(1), 0);
  // The first positive rate is refused and gives the direction up.
  EXPECT_EQ(video.SetRate(2.0), 0);
  EXPECT_EQ(video.m_bForwardRateOK, 0);
  EXPECT_EQ(video.SetRate(3.0), 0);
  EXPECT_EQ(video.m_bBackwardRateOK, 1);
  EXPECT_EQ(video.SetRate(0), 0);
  // A new video object tries both directions again.
  video.SetVideoFileName(CString("other.avi"));
  EXPECT_EQ(video.m_bForwardRateOK, 1);
  EXPECT_EQ(video.SetRate(3.0), 1) << "the rate asked last: the engine is not asked";
}

TEST_F(VideoOnTerrainTest, VolumeIsClampedWhenDrawn) {
  const int rows[][2] = {{150, 100}, {-5, 0}, {40, 40}};
  for (const auto& row : rows) {
    CVideoOnTerrain video(0);
    video.m_nVolume = row[0];
    video.SetVideoFileName(CString("clip.avi"));
    EXPECT_EQ(video.m_nVolume, row[1]) << row[0];
  }
}

TEST_F(VideoOnTerrainTest, RecordWithoutVidObjKeepsTheDefaults) {
  CVideoOnTerrain video(1);
  // Without a video file the first draw fails, and with it the load.
  EXPECT_EQ(video.Load(CString("3 10 20 100  0 -45 0")), 0);
  EXPECT_EQ(video.m_dFOV, 53.0);
  EXPECT_EQ(video.m_nCameraLineColor, 0x00FF00u);
  EXPECT_EQ(video.m_nProjectorColor, 0x404040u);
  EXPECT_EQ(video.m_nVolume, 100);
  EXPECT_EQ(video.m_bAutoPlay, 1);
  EXPECT_EQ(video.m_dX, 10);
  EXPECT_EQ(video.m_dPitch, -45);
}

TEST_F(VideoOnTerrainTest, RecordRoundTrip) {
  CVideoOnTerrain video(1);
  ASSERT_EQ(video.Load(CString("3 10 20 100  0 -45 0 (VidObj) <{>clip.avi<}> 40 0 255 500 1 128 7 <{>t.txt<}> 0 "
                               "0.5 0.25 0.75 60 1 0")),
            1);
  EXPECT_EQ(video.m_dFOV, 40);
  EXPECT_EQ(video.m_nProjectorColor, 128u);
  EXPECT_EQ(video.m_bAutoPlay, 0);
  EXPECT_EQ(video.GetPlayStatus(), 2) << "auto play off stops the video once loaded";
  CVideoOnTerrain again(1);
  ASSERT_EQ(again.Load(video.GetStringToSave()), 1);
  EXPECT_EQ(S(again.m_strVideoFile), "clip.avi");
  EXPECT_EQ(S(again.m_strTelemetryFile), "t.txt");
  EXPECT_EQ(again.m_nVolume, 60);
  EXPECT_EQ(again.m_dOpacity, 0.5);
  CVideoOnTerrain empty(1);
  EXPECT_EQ(S(empty.GetStringToSave()), "");
}

// With a save folder, the record's video and telemetry files are copied
// into it under their file names (the record keeps the names as written),
// each copy announced; a file that is not there (a stream, a missing
// telemetry) is left alone; a file that exists and cannot be copied shows
// the system's error and the record is empty. Saving into the folder the
// files lie in keeps them and the record.
TEST_F(VideoOnTerrainTest, TheRecordCarriesItsFilesIntoTheSaveFolder) {
  TempDir project, save;
  ASSERT_TRUE(WriteFile(project.file("clip.avi"), "video bytes"));
  ASSERT_TRUE(WriteFile(project.file("track.txt"), "telemetry"));
  ASSERT_TRUE(WriteFile(project.file("blocked.avi"), "cannot follow"));
  // The copy's place is taken by a folder: no one can copy over it.
  ASSERT_TRUE(std::filesystem::create_directory(save.file("blocked.avi")));
  app.projectPath = project.file("p.ovh").c_str();
  CArmy2 army;
  InstallObjectStore(&army);
  const std::string to = save.path() + "/";
  const struct {
    const char* what;
    std::string folder, video, telemetry;
    bool written;
    std::vector<std::string> shown, copied;
  } rows[] = {
      {"both copied", to, ".\\clip.avi", ".\\track.txt", true,
       {"Copying " + to + "clip.avi to " + project.file("clip.avi"),
        "Copying " + to + "track.txt to " + project.file("track.txt")},
       {"clip.avi", "track.txt"}},
      {"an absolute name, no telemetry", to, project.file("clip.avi"), "", true,
       {"Copying " + to + "clip.avi to " + project.file("clip.avi")}, {"clip.avi"}},
      {"a missing telemetry file", to, ".\\clip.avi", ".\\gone.txt", true,
       {"Copying " + to + "clip.avi to " + project.file("clip.avi")}, {"clip.avi"}},
      {"a stream", to, "mms://127.0.0.1:9/live", "", true, {}, {}},
      {"no save folder", "", ".\\clip.avi", ".\\track.txt", true, {}, {}},
      {"the video cannot be copied", to, ".\\blocked.avi", ".\\track.txt", false,
       {"Copying " + to + "blocked.avi to " + project.file("blocked.avi")}, {}},
      {"the telemetry cannot be copied", to, ".\\track.txt", ".\\blocked.avi", false,
       {"Copying " + to + "track.txt to " + project.file("track.txt"),
        "Copying " + to + "blocked.avi to " + project.file("blocked.avi")},
       {"track.txt"}},
      {"saved where the files lie", project.path() + "/", ".\\clip.avi", ".\\track.txt", true,
       {"Copying " + project.file("clip.avi") + " to " + project.file("clip.avi"),
        "Copying " + project.file("track.txt") + " to " + project.file("track.txt")},
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(save.file("clip.avi"));
    std::filesystem::remove(save.file("track.txt"));
    app.messageTexts.clear();
    warnings.clear();
    army.SetSaveFolder(CString(row.folder.c_str()));
    CVideoOnTerrain video(1);
    video.m_strVideoFile = row.video.c_str();
    video.m_strTelemetryFile = row.telemetry.c_str();
    const std::string record = S(video.GetStringToSave());
    EXPECT_EQ(app.messageTexts, row.shown);
    if (row.written) {
      EXPECT_NE(record.find("<{>" + row.video + "<}>"), std::string::npos) << record;
      EXPECT_TRUE(warnings.empty());
    } else {
      EXPECT_EQ(record, "");
      EXPECT_EQ(warnings, std::vector<std::string>{"The operation failed."});
    }
    for (const char* name : {"clip.avi", "track.txt"}) {
      const bool copied = std::count(row.copied.begin(), row.copied.end(), std::string(name)) > 0;
      EXPECT_EQ(ReadFile(save.file(name)), copied ? ReadFile(project.file(name)) : "") << name;
    }
  }
  EXPECT_EQ(ReadFile(project.file("clip.avi")), "video bytes") << "a file saved onto itself is kept";
  InstallObjectStore(nullptr);
}

TEST_F(VideoOnTerrainTest, NewVideoIsPlacedHalfwayBetweenCameraAndGround) {
  view.heightAboveGround = 1000;
  CVideoOnTerrain video(0);
  video.SetHeightType(CMoveable2::kHeightAboveTerrain, 0, 0);
  video.SetCreateState(CMoveable2::kCreationPlacing);
  video.SetVideoFileName(CString("clip.avi"));
  EXPECT_EQ(video.m_dHeight, 500);
  EXPECT_EQ(video.m_dRadius, 750);
}

// The engine takes a height above the ground in its ground-relative form
// (less 8,000,000) and an absolute height as it is; a height that arrives
// in the relative form already (below -8,000,000) is taken back first.
TEST_F(VideoOnTerrainTest, PlacingGivesTheEngineItsFormOfTheHeight) {
  static std::vector<double> placed;
  engine.table.D3DPosition = [](void*, double x, double h, double y) {
    placed = {x, h, y};
    return 0;
  };
  const struct {
    int type;
    double height, engine;
  } rows[] = {
      {CMoveable2::kHeightAboveTerrain, 50, 50 - 8000000.0},
      {CMoveable2::kHeightAboveTerrain, -10, -10 - 8000000.0},
      {CMoveable2::kHeightAboveTerrain, -10 - 8000000.0, -10 - 8000000.0},
      {CMoveable2::kHeightAbsolute, 50, 50},
      {CMoveable2::kHeightAbsolute, -10 - 8000000.0, -10},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " at " + std::to_string(row.height));
    CVideoOnTerrain video(0);
    video.SetVideoFileName(CString("clip.avi"));
    ASSERT_TRUE(video.IsValid());
    ASSERT_EQ(video.SetHeightType(row.type, 0, 0), 1);
    placed.clear();
    video.SetPosition(10, 20, row.height, 0, 0, 0);
    EXPECT_EQ(placed, (std::vector<double>{10, row.engine, 20}));
  }
}

// Only the engine's report of a finished load (40067) sets the video going.
TEST_F(VideoOnTerrainTest, OnlyTheLoadedReportSetsTheVideoGoing) {
  for (int code : {0, 40066, 40068, 40067}) {
    CVideoOnTerrain video(0);
    video.m_bStandsStill = 1;
    video.ObjectLoadCallback(code);
    EXPECT_EQ(video.m_bStandsStill, code == 40067 ? 0 : 1) << code;
    EXPECT_EQ(video.GetDefaultList(), code == 40067 ? 0 : 1) << code << ": no store takes it to list 0";
  }
}

TEST_F(VideoOnTerrainTest, DrawDoesNotRunInsideItself) {
  CVideoOnTerrain video(0);
  int inner = -1;
  engine.onAdd = [&] { inner = video.Draw(); };
  video.SetVideoFileName(CString("clip.avi"));
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(engine.loads, 1) << "the inner Draw made no second video";
  EXPECT_EQ(g_AllowAccess, 1);
}

TEST_F(VideoOnTerrainTest, FailedCreationEmptiesTheNames) {
  engine.refuseLoad = 1;
  CVideoOnTerrain video(0);
  video.SetVideoFileName(CString("broken.avi"));
  EXPECT_FALSE(video.IsValid());
  EXPECT_EQ(S(video.m_strVideoFile), "");
  EXPECT_EQ(g_AllowAccess, 1);
}

TEST_F(VideoOnTerrainTest, TheScriptFactoryRefusesTheTiledEngine) {
  CArmy2 army;
  InstallObjectStore(&army);
  CVideoOnTerrain* made = nullptr;
  ASSERT_EQ(CVideoOnTerrain::ComCreateVideoOnTerrain("clip.avi", 10, 20, 30, 0, -80, 3, 0, "", &made), 0);
  ASSERT_NE(made, nullptr);
  // A database the engine opens with the tiled engine only.
  engine.table.MPTOpen = [](const char*, int* types) {
    *types = 1;
    return 0;
  };
  engine.table.MPTGetGeoCoords = [](_MPTGEOCOORD*) { return 0; };
  engine.table.MPTSetEngineType = [](int) { return 0; };
  engine.table.SetParam = [](int, double) { return 0; };
  CLomixGeneral::ResetForTests();
  CLomixGeneral bridge;
  ASSERT_EQ(bridge.LoadTerrainFile("tiled.mpt"), 0);
  ASSERT_EQ(bridge.GetEngineType(), 1);
  app.lomixGeneral = &bridge;
  CVideoOnTerrain* refused = nullptr;
  EXPECT_EQ(CVideoOnTerrain::ComCreateVideoOnTerrain("clip.avi", 10, 20, 30, 0, -80, 3, 0, "", &refused),
            static_cast<int>(0x80000000u));
  EXPECT_EQ(refused, nullptr);
  app.lomixGeneral = nullptr;
  CLomixGeneral::ResetForTests();
  army.UnLoad();
  InstallObjectStore(nullptr);
}

TEST_F(VideoOnTerrainTest, FactoryRowsMakeTheAnalysisObjects) {
  RegisterAnalysisFamilies();
  struct tRow {
    tObjectFamily family;
    bool (*is)(CMoveable2*);
  } const rows[] = {
      {kFamilyThreatDome, [](CMoveable2* o) { return dynamic_cast<CThreatDome*>(o) != nullptr; }},
      {kFamilyLineOfSight, [](CMoveable2* o) { return dynamic_cast<CLineOfSight*>(o) != nullptr; }},
      {kFamilyVideo, [](CMoveable2* o) { return dynamic_cast<CVideoOnTerrain*>(o) != nullptr; }},
  };
  for (const tRow& row : rows) {
    std::unique_ptr<CMoveable2> made(CreateFamilyObject(row.family, 0, 1));
    ASSERT_NE(made, nullptr) << row.family;
    EXPECT_TRUE(row.is(made.get())) << row.family;
    EXPECT_EQ(FamilyOf(made.get()), row.family);
  }
  CVideoOnTerrain video(1);
  video.m_strVideoFile = "clip.avi";
  EXPECT_EQ(S(ObjectFamily(kFamilyVideo).localFile(&video)), "clip.avi");
  ResetObjectFactory();
}

}  // namespace
}  // namespace orvtest
