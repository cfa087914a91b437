// The video type and object without a graphics manager: which names are
// videos, a missing local file refused, the object's shape from the camera
// along its view (the camera line and the projector's frame at their
// lengths, the field of view across), its settings through the video
// entries (which still answer the generic error), refused values, what is
// shown, and handles that are not video objects.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <utility>
#include <string>

#include "engine/api/stubs/LomixStubs.h"
#include "engine/models/video/VideoObject.h"
#include "engine/models/video/VideoType.h"
#include "tests/support/TempDir.h"

namespace {

// A name counts by its last extension, in either case, and a folder by the scheme it starts with.
// So "clip.avi.x" and a bare "avi" are refused, and a scheme further inside a path does not count.
TEST(VideoName, StreamsAndVideoFilesAreVideos) {
  const struct {
    const char* folder;
    const char* name;
    int video;
  } cases[] = {
      {"/data", "clip.avi", 1},        {"/data", "CLIP.MPG", 1},      {"C:\\v", "flight.wmv", 1},
      {"/data", "a.mp4", 1},           {"mms://host/live", "", 1},     {"MMS://HOST/live", "", 1},
      {"capture:0", "", 1},            {"external:feed", "", 1},      {"axrtsp://cam", "", 1},
      {"/data", "cube.x", 0},          {"/data", "tree.flt", 0},      {"/data", "clip.avi.x", 0},
      {"/data", "avi", 0},             {"/data", "", 0},              {"", "", 0},
      {"/data/mms://", "clip.x", 0},   {nullptr, nullptr, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsVideoName(c.folder, c.name), c.video) << (c.folder ? c.folder : "null") << " "
                                                       << (c.name ? c.name : "null");
}

TEST(VideoName, ALocalFileMustExistAnAddressIsTakenAsItStands) {
  orvtest::TempDir dir;
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // looked up.
  std::ofstream(dir.file("v.avi")) << "RIFF";
  void* type = nullptr;
  EXPECT_EQ(LoadVideoType(&type, dir.path().c_str(), "missing.avi"), 40210);
  // A failed load leaves the caller's pointer null.
  EXPECT_EQ(type, nullptr);
  EXPECT_EQ(LoadVideoType(&type, dir.path().c_str(), "."), 40210);  // a folder is no file
  EXPECT_EQ(LoadVideoType(nullptr, dir.path().c_str(), "v.avi"), 20005);
  // The local file exists; the two addresses load without any file behind them.
  for (const auto& [folder, name] : {std::pair<std::string, std::string>{dir.path(), "v.avi"},
                                     {"http://127.0.0.1:9/videos", "v.avi"},
                                     {"mms://127.0.0.1:9/live", ""}}) {
    type = nullptr;
    ASSERT_EQ(LoadVideoType(&type, folder.c_str(), name.c_str()), 0) << folder;
    auto* video = static_cast<CVideoType*>(type);
    EXPECT_EQ(video->GetMediaKind(), kMediaVideo);
    EXPECT_EQ(video->GetKind(), LOADABLE_VIDEO);
    EXPECT_EQ(std::string(video->GetFolder()), folder);
    // A loaded type starts with one reference, owned by the caller, so a single Release brings it
    // to 0.
    EXPECT_EQ(video->Release(), 0);
  }
}

// Gives each test a fresh object on a stream type, which needs no file. The test holds one
// reference to the type and the object another, so TearDown deletes the object first and then
// expects its own Release to be the last.
class VideoObject : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(LoadVideoType(&type, "mms://host", ""), 0);
    video = new CVideoObject(static_cast<CVideoType*>(type));
  }
  void TearDown() override {
    delete video;
    EXPECT_EQ(static_cast<CVideoType*>(type)->Release(), 0) << "the object gave its reference back";
  }
  // Vertex i about the camera.
  const double* At(int i) const { return video->m_pVertices + 3 * i; }

  void* type = nullptr;
  CVideoObject* video = nullptr;
};

TEST_F(VideoObject, ItsShapeRunsFromTheCameraAlongTheView) {
  CLomixLoadable* shown = nullptr;
  // The type is handed out without an added reference: nothing here releases it, yet TearDown's
  // Release must reach 0.
  video->GetObjectType(&shown);
  EXPECT_EQ(shown, type);
  EXPECT_EQ(CVideoObject::FromHandle(video), video);
  // Vertex 0 is the camera, 1 to 4 are the frame's corners and 5 is the end of the camera line.
  ASSERT_EQ(video->m_nVertices, 6);
  // The camera at the origin; the frame 5 m ahead, 53 degrees across, 4:3.
  const double half = 5 * std::tan(53.0 / 2 * M_PI / 180);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(At(0)[k], 0);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(std::fabs(At(i)[0]), half, 1e-9);
    EXPECT_NEAR(std::fabs(At(i)[1]), half * 0.75, 1e-9);
    EXPECT_NEAR(At(i)[2], 5, 1e-9);
  }
  // The line's end straight ahead, at most 20 km out.
  EXPECT_EQ(At(5)[0], 0);
  EXPECT_EQ(At(5)[2], 20000);
  EXPECT_EQ(video->m_nTriangles, 6);
  // One segment, from the camera to the line's end.
  ASSERT_EQ(video->m_nEdgeIndices, 2);
  EXPECT_EQ(video->m_pEdges[0], 0);
  EXPECT_EQ(video->m_pEdges[1], 5);
  EXPECT_EQ(video->m_nFillMode, kFillWithOutline);
  EXPECT_EQ(video->m_dwOutlineColor, 0xCC00FF00u);
  EXPECT_EQ(video->m_dwFillColor, 0x99404040u);
}

TEST_F(VideoObject, TheVideoEntriesShapeItAndStillAnswerTheGenericError) {
  // 20008 comes back even though the setting takes effect, so the results are read from the
  // object, not from the return value.
  EXPECT_EQ(LomixVideoSetFOV(video, 90), 20008);
  EXPECT_EQ(LomixVideoSetCameraProjectorLength(video, 100), 20008);
  EXPECT_EQ(LomixVideoSetCameraLineLength(video, 300), 20008);
  EXPECT_EQ(LomixVideoSetCameraLineColor(video, 1, 0, 0, 1), 20008);
  EXPECT_EQ(LomixVideoSetCameraProjectorColor(video, 0, 0, 1, 0.5), 20008);
  EXPECT_NEAR(At(1)[2], 100, 1e-9);
  EXPECT_NEAR(std::fabs(At(1)[0]), 100, 1e-9);  // 90 degrees across
  EXPECT_NEAR(At(5)[2], 300, 1e-9);
  EXPECT_EQ(video->m_dwOutlineColor, 0xFFFF0000u);
  // Channels from 0 to 1 are packed with alpha on top, and fractions are cut off: 0.5 * 255 =
  // 127.5 becomes 0x7F.
  EXPECT_EQ(video->m_dwFillColor, 0x7F0000FFu);
  // A line shorter than the projector ends at the frame.
  EXPECT_EQ(LomixVideoSetCameraLineLength(video, 10), 20008);
  EXPECT_NEAR(At(5)[2], 100, 1e-9);
  // The orientation and position survive a change of shape.
  video->SetOrientation(0.3, 0.2, 0);
  video->SetPosition(10, 20, 30);
  // Taken after turning the object. The field of view alters the frame but not the line, so its
  // end must stay put; a rebuild that dropped the orientation would swing it back to straight
  // ahead.
  const double before[3] = {At(5)[0], At(5)[1], At(5)[2]};
  EXPECT_EQ(LomixVideoSetFOV(video, 40), 20008);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(At(5)[k], before[k], 1e-6) << k;
  EXPECT_EQ(video->m_dPitch, 0.3);
  EXPECT_EQ(video->m_dYaw, 0.2);
}

// An angle must lie strictly between 0 and 180, a length must be finite and above 0, and one
// non-finite channel refuses the whole colour. The methods report this with -1, and the values
// read back at the end are still the defaults.
TEST_F(VideoObject, RefusedValuesChangeNothing) {
  const double nan = std::nan(""), kInf = std::numeric_limits<double>::infinity();
  for (double fov : {0.0, -5.0, 180.0, 400.0, nan, kInf}) EXPECT_EQ(video->SetFov(fov), -1) << fov;
  for (double length : {0.0, -1.0, nan, kInf}) {
    EXPECT_EQ(video->SetCameraLineLength(length), -1) << length;
    EXPECT_EQ(video->SetProjectorLength(length), -1) << length;
  }
  EXPECT_EQ(video->SetCameraLineColor(nan, 0, 0, 1), -1);
  EXPECT_EQ(video->SetProjectorColor(0, 0, 0, kInf), -1);
  EXPECT_EQ(video->Fov(), CVideoObject::kDefaultFov);
  EXPECT_EQ(video->CameraLineLength(), CVideoObject::kDefaultLineLength);
  EXPECT_EQ(video->ProjectorLength(), CVideoObject::kDefaultProjectorLength);
  EXPECT_EQ(video->CameraLineColor(), 0xCC00FF00u);
  EXPECT_EQ(video->ProjectorColor(), 0x99404040u);
}

// The object shows when the caller wants it and at least one of line and projector is on. The fill
// mode follows the two switches alone, so it is set even while the object is hidden.
TEST_F(VideoObject, WhatIsShownFollowsTheSwitchesAndTheCaller) {
  const struct {
    int line, projector, caller;
    int shown, fill;
  } cases[] = {
      {1, 1, 1, 1, kFillWithOutline}, {1, 0, 1, 1, kFillOutline}, {0, 1, 1, 1, kFillSolid},
      {0, 0, 1, 0, kFillOutline},     {1, 1, 0, 0, kFillWithOutline},
  };
  for (const auto& c : cases) {
    // The switches still hold the previous row's values here. In the last row the caller hides the
    // object first, and turning both switches on must not bring it back.
    video->Show(c.caller);
    EXPECT_EQ(LomixVideoShowCameraLine(video, c.line), 20008);
    EXPECT_EQ(LomixVideoShowCameraProjector(video, c.projector), 20008);
    EXPECT_EQ(video->m_bShow, c.shown) << c.line << c.projector << c.caller;
    EXPECT_EQ(video->m_nFillMode, c.fill) << c.line << c.projector << c.caller;
    // Shown again by the caller only while something is to be shown.
    video->Show(1);
    EXPECT_EQ(video->m_bShow, c.line || c.projector);
  }
}

// A handle may point at something else or at freed memory, so it has to be recognised without
// trusting what it points to. An entry given such a handle answers 20008 as usual and writes
// nothing through it.
TEST(VideoEntries, AHandleThatIsNoVideoObjectIsLeftAlone) {
  int other = 7;
  EXPECT_EQ(CVideoObject::FromHandle(&other), nullptr);
  EXPECT_EQ(CVideoObject::FromHandle(nullptr), nullptr);
  EXPECT_EQ(LomixVideoSetFOV(&other, 45), 20008);
  EXPECT_EQ(other, 7);
  void* type = nullptr;
  ASSERT_EQ(LoadVideoType(&type, "capture:0", ""), 0);
  auto* video = new CVideoObject(static_cast<CVideoType*>(type));
  // Checked before another object is created, since a new one could reuse the freed address and
  // make the old handle valid again.
  void* gone = video;
  delete video;
  EXPECT_EQ(CVideoObject::FromHandle(gone), nullptr) << "a deleted object";
  EXPECT_EQ(static_cast<CVideoType*>(type)->Release(), 0);
}

}  // namespace
