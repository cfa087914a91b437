// Saved locations: their records of both forms read and written, the
// list of a project's section, and the commands that jump, fly and start
// motion patterns, seen through a camera and routes that record what they
// are told.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/project/OVProfile.h"
#include "app/base/shared/Messages.h"
#include "app/base/units/Units.h"
#include "app/locations/LocationData.h"
#include "app/locations/Locations.h"
#include "app/objects/identity/SerialNum.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/support/gdi/RecordingMenu.h"

namespace {

// The camera and the routes, recording every command as text.
class RecordingView : public orvtest::FakeViewServices {
 public:
  void StopCamera() override { Log("Stop"); }
  void SetCameraMode(int mode, int kind) override { Log("SetMode(" + N(mode) + "," + N(kind) + ")"); }
  // The item is kept for GetCurrentPlay, while the log notes just whether there was one, since an
  // address could not be compared with a fixed text.
  void SetCurrentPlay(void* item) override {
    played = item;
    Log(item ? "SetCurrentPlay(item)" : "SetCurrentPlay(null)");
  }
  void* GetCurrentPlay() override { return played; }
  // Eight doubles are read here and six in JumpCamera, both into pose8, so its size also tells
  // which of the two calls came last. The numbers stay out of the log and are compared apart from
  // it.
  void MoveCamera(const double* pose) override {
    pose8.assign(pose, pose + 8);
    Log("MovePosition");
  }
  void SetCameraAngles(double yaw, double pitch, double deltaYaw, double deltaPitch) override {
    angles = {yaw, pitch, deltaYaw, deltaPitch};
    Log("SetAngles");
  }
  void SetCameraDeltas(double deltaYaw, double deltaPitch) override { Log("SetDeltas(" + N(deltaYaw) + "," + N(deltaPitch) + ")"); }
  void JumpCamera(const double* pose) override {
    pose8.assign(pose, pose + 6);
    Log("JumpToPosition");
  }
  void AlignCamera(int pitch, int roll) override { Log("AlignPlane(" + N(pitch) + "," + N(roll) + ")"); }
  bool IsRoutePlaying() override { return routePlaying; }
  void StopRoute() override { Log("RouteStop"); }
  void SetTemporaryRoute(int on, int kind) override { Log("SetTemporaryRoute(" + N(on) + "," + N(kind) + ")"); }
  void SetRouteReference(int type, double x, double height, double y, double distance, double pitch) override {
    Log("SetReference(" + N(type) + "," + N(x) + "," + N(height) + "," + N(y) + "," + N(distance) + "," + N(pitch) +
        ")");
  }
  void SetPatternRouteElevation(double elevation) override { Log("SetPatternRouteElevation(" + N(elevation) + ")"); }
  // This ground is the view's own and is separate from g_ground, which the engine's height entry
  // answers. Setting one does not move the other.
  bool GetGroundHeight(double, double, double* height) override {
    *height = ground;
    return true;
  }
  double GetGroundHeightWithObjects(double, double) override { return ground + standing; }

  // "%g" drops trailing zeros, so 500.0 is logged as "500" and -30.0 as "-30". The expected call
  // texts rely on this form.
  static std::string N(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  void Log(const std::string& call) { calls.push_back(call); }

  std::vector<std::string> calls;
  std::vector<double> pose8;
  std::vector<double> angles;
  void* played = nullptr;
  bool routePlaying = false;
  double ground = 0;
  double standing = 0;  // the height of what stands on the ground
};

// The terrain's height under every point, as the engine answers it.
double g_ground = 0;

// Fixture that puts the program's shared services in a known state: the engine entries, the
// message box and the registered list all point into this object while a test runs. TearDown has
// to take every one of them back before the members are destroyed.
class LocationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CLomixGeneral::ResetForTests();
    CSerialNum::ResetForTests();
    // The entries are copied into a member so that one of them can be replaced. The member's
    // address is handed out below, so the copy has to live as long as the test.
    table = LomixEngineEntries();
    // The lambda captures nothing and so cannot reach the fixture. That is why the height it
    // answers is a variable at file level.
    table.MPTGetHeight = [](_MPTVIEWPOINT*, double* height, int, double, double*, unsigned long, int*, void**) {
      *height = g_ground;
      return 0;
    };
    SetLomixEntries(&table);
    app.lomixGeneral = &bridge;
    CLomixGeneral::m_bTerrainLoaded = 1;
    // A flat metric terrain wide enough for every point of the tests.
    std::snprintf(view.extent.units, sizeof view.extent.units, "Meters");
    view.extent.x1 = -1e6;
    view.extent.y1 = -1e6;
    view.extent.x2 = 1e6;
    view.extent.y2 = 1e6;
    // Message boxes are collected instead of shown, so a test never waits for a user and can check
    // how many warnings came and what they said. The lambda holds this, which is why TearDown
    // removes it.
    SetOvMessageBoxCall([this](void*, const char* text, const char*, UINT style) {
      warnings.push_back(text);
      styles.push_back(style);
      return 1;
    });
    OVSetLocations(&locations);
  }
  void TearDown() override {
    OVSetLocations(nullptr);
    SetOvMessageBoxCall(nullptr);
    SetLomixEntries(nullptr);
    CLomixGeneral::ResetForTests();
    // The conversion is shared by the whole process. Left at what the coordinates test sets, it
    // would scale the positions read by later tests.
    CUnits::SetUseConversion(kConvertNone);
  }

  // A project text with the lines given under "[LOCATIONS]".
  static int LoadSection(CLocations& list, const std::string& lines) {
    const std::string text = "[LOCATIONS]\n" + lines;
    COVProfile profile;
    // An ASSERT macro returns without a value and would not compile in a function that returns
    // int, so EXPECT is used and the load goes on after a failure.
    EXPECT_EQ(profile.SetFile(text.data(), text.size()), 1);
    return list.Load(profile, 0);
  }

  tLomixEntries table{};
  CLomixGeneral bridge;
  orvtest::FakeAppServices app;
  RecordingView view;
  orvtest::FakeObjectTree tree;
  // Declared after the services and so destroyed before them: locations still in the list at the
  // end of a test go while app, view and tree exist.
  CLocations locations;
  std::vector<std::string> warnings;
  std::vector<UINT> styles;
};

// Location2 is missing, so Location3 is not reached: the count is 2 and the last x is 4, not 7.
// The gap is no error, and Load still gives 1.
TEST_F(LocationsTest, TheListStopsAtTheFirstMissingNumber) {
  EXPECT_EQ(LoadSection(locations,
                        "Location0 = (Lct) 1 2 3 0 -10 100 (HT) 0\n"
                        "Location1 = (Lct) 4 5 6 0 -10 100 (HT) 0\n"
                        "Location3 = (Lct) 7 8 9 0 -10 100 (HT) 0\n"),
            1);
  // This has to be an ASSERT, because front() and back() on an empty list are undefined.
  ASSERT_EQ(locations.GetCount(), 2);
  EXPECT_DOUBLE_EQ(locations.GetList().back()->m_Spot.m_dX, 4);
  // Every location got an identity of its own.
  EXPECT_NE(locations.GetList().front()->GetUniqSerial(), locations.GetList().back()->GetUniqSerial());
  COVProfile none;
  const std::string text = "[OTHER]\nLocation0 = (Lct) 1 2 3 0 -10 100\n";
  none.SetFile(text.data(), text.size());
  CLocations empty;
  // A project without the section loads as an empty list, also with the result 1.
  EXPECT_EQ(empty.Load(none, 0), 1);
  EXPECT_EQ(empty.GetCount(), 0);
}

// The third number of a record lands in one of two height fields, chosen by the height type: type
// 3 fills the absolute height, type 0 the height above ground, and the other field stays 0. A type
// of 2, a word or no type at all ends as type 0. The older form leaves the whole spot at zero.
TEST_F(LocationsTest, RecordsOfBothForms) {
  const struct {
    const char* name;
    const char* record;
    int hasSpot, type;
    double absolute, aboveGround, yaw, pitch, distance;
    // In these rows the command is 34000 for the record with a readable action and 34006 for the
    // others, including the one whose action is a word.
    unsigned defaultCommand;
  } rows[] = {
      {"absolute height", "(Lct) 10 20 30 45 -30 500 (HT) 3", 1, 3, 30, 0, 45, -30, 500, 34006},
      {"a type the record may not hold", "(Lct) 10 20 30 45 -30 500 (HT) 2", 1, 0, 0, 30, 45, -30, 500, 34006},
      {"a type that is no number", "(Lct) 10 20 30 45 -30 500 (HT) x", 1, 0, 0, 30, 45, -30, 500, 34006},
      {"no height type", "(Lct) 10 20 30 45 -30 500", 1, 0, 0, 30, 45, -30, 500, 34006},
      {"an action", "(Lct) 10 20 30 45 -30 500 (HT) 0 (ACTION) 2 7", 1, 0, 0, 30, 45, -30, 500, 34000},
      {"an action that is no number", "(Lct) 10 20 30 45 -30 500 (ACTION) y 7", 1, 0, 0, 30, 45, -30, 500, 34006},
      {"the older form", "<{>Old<}> 1 2 3 4 5 6 7 8", 0, 0, 0, 0, 0, 0, 0, 34006},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CLocationData location(1);
    EXPECT_TRUE(location.Load(CString(row.record)));
    EXPECT_EQ(location.m_bHasSpot, row.hasSpot);
    EXPECT_EQ(location.CanRotatePlay(), row.hasSpot);
    EXPECT_EQ(location.m_Spot.m_nHeightType, row.type);
    EXPECT_DOUBLE_EQ(location.m_Spot.m_dAbsoluteHeight, row.absolute);
    EXPECT_DOUBLE_EQ(location.m_Spot.m_dHeightAboveGround, row.aboveGround);
    EXPECT_DOUBLE_EQ(location.m_Spot.m_dYaw, row.yaw);
    EXPECT_DOUBLE_EQ(location.m_Spot.m_dPitch, row.pitch);
    EXPECT_DOUBLE_EQ(location.m_Spot.m_dDistance, row.distance);
    EXPECT_EQ(location.GetDefaultCommand(), row.defaultCommand);
    // None of the records has an (SN) part, so the number must have been given during the load.
    EXPECT_TRUE(location.HasSerialNumber());
  }
  // An unusable height type or action is replaced quietly. Warnings are for the records of the
  // next test, whose coordinates or name cannot be read.
  EXPECT_TRUE(warnings.empty());
}

// A record that cannot be read costs one warning but keeps its place in the list, so the numbers
// of the locations after it do not shift. The rows "nan" and "inf" matter because strtod and its
// like accept both words as numbers.
TEST_F(LocationsTest, MalformedRecordsWarnAndStayInTheList) {
  const struct {
    const char* name;
    const char* line;
    const char* thrown;
  } rows[] = {
      {"a word for a number", "Location0 = (Lct) 10 twenty 30 45 -30 500 (SN) 5", "Error reading parameters"},
      {"cut short", "Location0 = (Lct) 10 20 30", "Error reading parameters"},
      {"not a number", "Location0 = (Lct) nan 20 30 45 -30 500", "Error reading parameters"},
      {"infinite", "Location0 = (Lct) 10 20 inf 45 -30 500", "Error reading parameters"},
      {"beyond any place", "Location0 = (Lct) 10 20 30 45 -30 1e300", "Error reading parameters"},
      {"an older form without a name", "Location0 = 1 2 3 4 5 6 7 8", "String format incorrect"},
      {"an older form cut short", "Location0 = <{>Old<}> 1 2 3", "Error reading parameters"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The fixture serves all rows, so the earlier warnings must go for the count of one below to
    // mean this row.
    warnings.clear();
    CLocations list;
    LoadSection(list, std::string(row.line) + "\n");
    ASSERT_EQ(list.GetCount(), 1);
    // The serial part was not read after the failure.
    EXPECT_FALSE(list.GetList().front()->HasSerialNumber());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(row.thrown), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("location"), std::string::npos) << warnings[0];
    EXPECT_EQ(styles[0] & 0x20u, 0x20u);
  }
}

// Both forms of record pass x and y through the conversion: 2 becomes 2 * kScaledPerDegree and -3
// becomes -3 * kScaledPerDegree. Different sizes and signs make swapped axes show.
TEST_F(LocationsTest, CoordinatesComeThroughTheProjectsConversion) {
  CUnits::SetUseConversion(kConvertLLToFake);
  CLocationData spot(1), older(1);
  ASSERT_TRUE(spot.Load(CString("(Lct) 2 -3 30 0 -30 500")));
  ASSERT_TRUE(older.Load(CString("<{>Old<}> 2 -3 3 4 5 6 7 8")));
  EXPECT_NEAR(spot.m_Spot.m_dX, 2 * kScaledPerDegree, 1e-6);
  EXPECT_NEAR(spot.m_Spot.m_dY, -3 * kScaledPerDegree, 1e-6);
  EXPECT_NEAR(older.m_ViewPoint[CLocationData::kVpX], 2 * kScaledPerDegree, 1e-6);
  EXPECT_NEAR(older.m_ViewPoint[CLocationData::kVpY], -3 * kScaledPerDegree, 1e-6);
  // Written back in the project's coordinates.
  CLocationData again(1);
  // Loading converts once more, so x comes back equal only if saving had undone the first
  // conversion; otherwise it would be scaled twice. The tolerance is wider here because the value
  // has passed through text.
  ASSERT_TRUE(again.Load(spot.GetStringToSave()));
  EXPECT_NEAR(again.m_Spot.m_dX, spot.m_Spot.m_dX, 1e-3);
}

TEST_F(LocationsTest, WrittenRecordsReadBackTheSame) {
  const char* records[] = {
      "(Lct) 10.5 -20.25 30 45 -30 500 (HT) 3 (ACTION) 4 9 (SN) 17 (Msg) 12",
      "(Lct) 1 2 3 350 -89 1500 (HT) 0",
      "<{>Older view<}> 1 2 3 4 5 6 7 8 (SN) 3",
  };
  for (const char* record : records) {
    SCOPED_TRACE(record);
    CLocationData first(1), second(1);
    ASSERT_TRUE(first.Load(CString(record)));
    const CString saved = first.GetStringToSave();
    ASSERT_TRUE(second.Load(saved));
    // The second saved text is compared with the first saved text, not with the record above, so a
    // record may be spelled differently from how it is saved as long as saving again changes
    // nothing.
    EXPECT_EQ(std::string(second.GetStringToSave()), std::string(saved));
    EXPECT_EQ(second.m_bHasSpot, first.m_bHasSpot);
    EXPECT_DOUBLE_EQ(second.m_Spot.StoredHeight(), first.m_Spot.StoredHeight());
    EXPECT_EQ(second.m_Spot.m_nHeightType, first.m_Spot.m_nHeightType);
    EXPECT_EQ(second.m_nAction, first.m_nAction);
    EXPECT_EQ(second.m_nActionParam, first.m_nActionParam);
    // The second record has no (SN) part. Equal identities there show that the number given at the
    // first load was written out, since a second new number would differ.
    EXPECT_EQ(std::string(second.GetUniqSerial()), std::string(first.GetUniqSerial()));
    EXPECT_EQ(second.m_nMessageId, first.m_nMessageId);
    EXPECT_EQ(std::string(second.m_strName), std::string(first.m_strName));
  }
}

TEST_F(LocationsTest, SerialPartsAreCheckedBeforeTheyAreTaken) {
  // Starting the generator at a known value makes the new numbers predictable. Each row without a
  // usable number takes the next one, 100041, 100042 and 100043, while the rows with 7 take none,
  // so the rows depend on their order.
  CSerialNum::m_nSerialGenerator = 100040;
  const struct {
    const char* part;
    bool loading;
    const char* want;  // the identity the location ends with
  } rows[] = {
      {"(SN) 7", true, "0_7"},
      {"(SN) 7", false, "4294967295_7"},       // read outside a project load
      {"(SN) -1", true, "0_100041"},           // -1: no number, a new one
      {"(SN) many", true, "0_100042"},         // a word: malformed
      {"(SN)", true, "0_100043"},
      {"(SN) -1294967296", true, "0_3000000000"},  // how 3000000000 is written
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.part);
    // The flag decides the part before the underscore: 0 during a project load, and 4294967295,
    // which is 0xFFFFFFFF, outside one. The last row's number is a wrapped 32-bit value:
    // 4294967296 - 1294967296 = 3000000000.
    app.loading = row.loading;
    CLocationData location(1);
    ASSERT_TRUE(location.Load(CString("(Lct) 1 2 3 4 5 6 ") + row.part));
    EXPECT_EQ(std::string(location.GetUniqSerial()), row.want);
  }
}

TEST_F(LocationsTest, AnImportAddsItsAdjustToReadSerials) {
  app.importing = true;
  CSerialNum::m_nSerialAdjust = 100;
  CLocationData location(1);
  ASSERT_TRUE(location.Load(CString("(Lct) 1 2 3 4 5 6 (SN) 7")));
  EXPECT_EQ(std::string(location.GetUniqSerial()), "0_107");
  // The generator must have moved up to the adjusted number, 7 + 100, or a location made later
  // could be given 107 again.
  EXPECT_GE(CSerialNum::m_nSerialGenerator, 107u);
}

// With the ground at 120, an absolute height of 30 is 30 - 120 = -90 above ground, and a negative
// result is kept as it is.
TEST_F(LocationsTest, HeightsConvertThroughTheTerrain) {
  g_ground = 120;
  CLocationData location(1);
  ASSERT_TRUE(location.Load(CString("(Lct) 10 20 30 45 -30 500 (HT) 3")));
  EXPECT_DOUBLE_EQ(location.m_Spot.GetHeight(CSpot::kAsStored, 0), 30);
  EXPECT_DOUBLE_EQ(location.m_Spot.GetHeight(CSpot::kAbsolute, 0), 30);
  EXPECT_DOUBLE_EQ(location.m_Spot.GetHeight(CSpot::kAboveGround, 0), 30 - 120);
  // Changing the stored type keeps the height where it is.
  EXPECT_EQ(location.SetHeightType(0, 0, 0), 1);
  EXPECT_EQ(location.m_Spot.m_nHeightType, 0);
  EXPECT_DOUBLE_EQ(location.m_Spot.GetHeight(CSpot::kAsStored, 0), -90);
  // Now that the height is stored as -90 above ground, the location follows the terrain: the
  // ground at 200 gives 200 - 90 = 110.
  g_ground = 200;
  EXPECT_DOUBLE_EQ(location.m_Spot.GetHeight(CSpot::kAbsolute, 0), 110);
  // A location without a spot has no height type to change.
  CLocationData older(1);
  ASSERT_TRUE(older.Load(CString("<{>Old<}> 1 2 3 4 5 6 7 8")));
  EXPECT_EQ(older.SetHeightType(3, 0, 0), 0);
}

// Every row begins by stopping the camera and naming the location as the played item; the stored
// action decides the rest. Actions 0 and 9 both end in SetMode(3,9), and 14 moves the camera
// without setting up a route. In SetReference the height 30 stands between x and y, and the pitch
// -30 arrives as 30.
TEST_F(LocationsTest, TheFlyCommandRunsTheStoredAction) {
  const struct {
    int action;
    std::vector<std::string> want;
  } rows[] = {
      {0, {"Stop", "SetCurrentPlay(item)", "SetMode(3,9)"}},
      {2, {"Stop", "SetCurrentPlay(item)", "Stop", "MovePosition", "SetAngles", "SetTemporaryRoute(1,1)", "SetMode(1,4)",
           "SetReference(1,10,30,20,500,30)", "SetPatternRouteElevation(295)", "SetCurrentPlay(item)"}},
      {1, {"Stop", "SetCurrentPlay(item)", "Stop", "MovePosition", "SetAngles", "SetTemporaryRoute(1,1)", "SetMode(1,4)",
           "SetReference(0,10,30,20,500,30)", "SetCurrentPlay(item)"}},
      {14, {"Stop", "SetCurrentPlay(item)", "Stop", "MovePosition", "SetAngles"}},
      {9, {"Stop", "SetCurrentPlay(item)", "SetMode(3,9)"}},
  };
  // An oval flies above the roof of what stands at the target (15 m).
  view.ground = 0;
  // This shows in action 2 alone: its elevation 295 agrees with the height 30, plus 500 * sin(30°)
  // = 250, plus these 15.
  view.standing = 15;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.action);
    view.calls.clear();
    CLocationData location(1);
    CString record;
    record.Format("(Lct) 10 20 30 45 -30 500 (ACTION) %d 7", row.action);
    ASSERT_TRUE(location.Load(record));
    location.OnCommand(34000);
    // Whole lists are compared, so an extra call or a changed order fails as well as a missing
    // one.
    EXPECT_EQ(view.calls, row.want);
  }
}

TEST_F(LocationsTest, ALocationFlownToByTheViewerNameGetsDistanceOne) {
  CLocationData viewer(1);
  // The name has to be set before Load, which looks at it when it takes the distance. The same
  // record under another name keeps its -1.
  viewer.m_strName = "Viewer";
  ASSERT_TRUE(viewer.Load(CString("(Lct) 0 0 100 0 -90 -1")));
  EXPECT_DOUBLE_EQ(viewer.m_Spot.m_dDistance, 1);
  CLocationData other(1);
  other.m_strName = "Elsewhere";
  ASSERT_TRUE(other.Load(CString("(Lct) 0 0 100 0 -90 -1")));
  EXPECT_DOUBLE_EQ(other.m_Spot.m_dDistance, -1);
}

TEST_F(LocationsTest, AJumpToASpotLooksAtItsTargetFromItsDistance) {
  g_ground = 50;
  CLocationData location(1);
  // 30 m above the ground that lies at 50 m; seen from 500 m straight above.
  ASSERT_TRUE(location.Load(CString("(Lct) 100 200 30 0 -90 500 (HT) 0")));
  location.OnCommand(34006);
  // Eight values mean that MoveCamera was used, not JumpCamera, and make the indexes up to 7 below
  // valid.
  ASSERT_EQ(view.pose8.size(), 8u);
  EXPECT_NEAR(view.pose8[0], 100, 1e-6);
  EXPECT_NEAR(view.pose8[1], 200, 1e-6);
  // The target is at 50 + 30 = 80, and a pitch of -90 puts the whole distance of 500 above it,
  // which gives 580.
  EXPECT_NEAR(view.pose8[2], 80 + 500, 1e-6);
  EXPECT_NEAR(view.pose8[7], -90, 1e-6);  // the view looks straight down
  EXPECT_EQ(view.calls.front(), "Stop");
}

// The older form goes through JumpCamera with six values. Its fourth number, 30, arrives as 360 -
// 30 = 330, and the first delta of 340 agrees with 30 - 50 + 360, where 50 is the seventh number.
// The eighth passes unchanged.
TEST_F(LocationsTest, AnOlderRecordJumpsByItsViewpoint) {
  CLocationData location(1);
  ASSERT_TRUE(location.Load(CString("<{>Old<}> 1 2 3 30 5 6 50 8")));
  location.OnCommand(34006);
  const std::vector<std::string> want = {"Stop", "JumpToPosition", "SetDeltas(340,8)", "AlignPlane(1,1)"};
  EXPECT_EQ(view.calls, want);
  const std::vector<double> pose = {1, 2, 3, 330, 5, 6};
  EXPECT_EQ(view.pose8, pose);
}

TEST_F(LocationsTest, DeletingTheLocationThatPlaysStopsTheCamera) {
  LoadSection(locations, "Location0 = (Lct) 1 2 3 0 -10 100 (HT) 0 (ACTION) 1 0\n");
  ASSERT_EQ(locations.GetCount(), 1);
  CLocationData* location = locations.GetList().front();
  location->OnCommand(34000);  // circles it: it becomes the played item
  // Without a played item the deletion would have nothing to stop, and the calls expected below
  // would prove nothing.
  ASSERT_NE(view.played, nullptr);
  view.calls.clear();
  // The command takes the location out of the list, so the pointer is not used after this call.
  location->OnCommand(34004);
  const std::vector<std::string> want = {"SetMode(0,0)", "SetCurrentPlay(null)"};
  EXPECT_EQ(view.calls, want);
  EXPECT_EQ(locations.GetCount(), 0);
}

TEST_F(LocationsTest, ClosingTheProjectLeavesTheCameraNoLocationToPlay) {
  LoadSection(locations, "Location0 = (Lct) 1 2 3 0 -10 100 (HT) 0 (ACTION) 2 0\n");
  locations.GetList().front()->OnCommand(34000);
  ASSERT_NE(view.played, nullptr);
  // The view holds a bare pointer to the played location, so unloading must clear it, or it would
  // outlive the location.
  locations.UnLoad();
  EXPECT_EQ(view.played, nullptr);
}

// The first command comes while no route plays and must do nothing at all. The second comes while
// one plays, and the route is stopped before the camera mode is reset.
TEST_F(LocationsTest, StopCommandsStopOnlyAPlayingRoute) {
  CLocationData location(1);
  ASSERT_TRUE(location.Load(CString("(Lct) 1 2 3 0 -10 100")));
  location.OnCommand(34005);
  EXPECT_TRUE(view.calls.empty());
  view.routePlaying = true;
  location.OnCommand(34008);
  const std::vector<std::string> want = {"RouteStop", "SetMode(0,0)"};
  EXPECT_EQ(view.calls, want);
}

// A location without a spot passes its four pattern commands (34208 to
// 34211) to the menu with the flags 0; one with a spot leaves them.
TEST_F(LocationsTest, TheMenuOfALocationWithoutASpot) {
  using Calls = std::vector<std::pair<UINT, UINT>>;
  CLocationData location(1);
  orvtest::RecordingMenu menu;
  location.m_bHasSpot = 0;
  location.DisableMenuItems(&menu);
  // The parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(menu.calls, (Calls{{34208u, 0u}, {34209u, 0u}, {34210u, 0u}, {34211u, 0u}}));
  menu.calls.clear();
  location.m_bHasSpot = 1;
  location.DisableMenuItems(&menu);
  EXPECT_TRUE(menu.calls.empty());
}

TEST_F(LocationsTest, TakingTheViewOverTheSkyLooksAlongTheView) {
  // The pick succeeds but gives type 32 and a point of zeros. Were that point used, the target
  // would lie at the origin and not 100 m from the camera.
  view.pick = [](int, int, double* point, int* type, void**) {
    *type = 32;
    point[0] = point[1] = point[2] = 0;
    return true;
  };
  view.camera[0] = 1000;
  view.camera[1] = 60;  // height
  view.camera[2] = 2000;
  // The distance is taken from this height but not below 100, so 20 gives 100.
  view.heightAboveGround = 20;  // below the least distance
  view.viewYaw = 90;
  view.viewPitch = 0;
  CLocationData location(1);
  ASSERT_TRUE(location.Load(CString("(Lct) 1 2 3 0 -10 100")));
  location.OnCommand(34106);
  EXPECT_EQ(location.m_bHasSpot, 1);
  EXPECT_NEAR(location.m_Spot.m_dDistance, 100, 1e-9);
  // The target lies 100 m from the camera, level with it.
  const double dx = location.m_Spot.m_dX - 1000, dy = location.m_Spot.m_dY - 2000;
  // Only the length of the step is checked, so the test does not depend on the direction a yaw of
  // 90 stands for.
  EXPECT_NEAR(std::hypot(dx, dy), 100, 1e-6);
  EXPECT_NEAR(location.m_Spot.m_dAbsoluteHeight, 60, 1e-6);
  EXPECT_NEAR(location.m_Spot.m_dPitch, 0, 1e-6);
}

// Twenty-one locations give two messages, after the 10th and the 20th, and none for the one left
// over. The line about ESC appears only while a project is loading.
TEST_F(LocationsTest, ProgressIsReportedAfterEveryTenthLocation) {
  std::string lines;
  for (int n = 0; n < 21; ++n) lines += "Location" + std::to_string(n) + " = (Lct) 1 2 3 0 -10 100\n";
  app.loading = true;
  LoadSection(locations, lines);
  EXPECT_EQ(locations.GetCount(), 21);
  const std::vector<std::string> want = {
      "\r\nBuffering (Locations - 10)\r\nPress ESC to abort the loading process",
      "\r\nBuffering (Locations - 20)\r\nPress ESC to abort the loading process",
  };
  EXPECT_EQ(app.messageTexts, want);
  app.loading = false;
  app.messageTexts.clear();
  CLocations again;
  LoadSection(again, lines);
  ASSERT_EQ(app.messageTexts.size(), 2u);
  EXPECT_EQ(app.messageTexts[0], "\r\nBuffering (Locations - 10)\r\n");
}

TEST_F(LocationsTest, FindSerialAndTheWalkOfSerials) {
  app.loading = true;  // read during a project load: instance part 0
  LoadSection(locations,
              "Location0 = (Lct) 1 2 3 0 -10 100 (SN) 5\n"
              "Location1 = (Lct) 1 2 3 0 -10 100 (SN) 6\n");
  CSerialNum* found = locations.FindSerial(6, 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found->GetUniqSerial()), "0_6");
  // Both parts of the identity have to match: number 6 exists, but under instance 0. The search
  // for number 0 below finds nothing either.
  EXPECT_EQ(locations.FindSerial(6, 0xFFFFFFFF), nullptr);
  EXPECT_EQ(locations.FindSerial(0, 0), nullptr);
  // The token carries the walk's position between calls. The call that hands out the last serial
  // already moves the phase on, and a call after that gives an empty text.
  POS_TOKEN token{CLocations::kLocationsPhase, nullptr};
  EXPECT_EQ(std::string(locations.GetNextObject(token)), "0_5");
  EXPECT_EQ(std::string(locations.GetNextObject(token)), "0_6");
  EXPECT_EQ(token.phase, CLocations::kLocationsPhase + 1);
  EXPECT_EQ(std::string(locations.GetNextObject(token)), "");
}

// A location made by the program joins the tree under its group (the top
// level when none is given), the list, and tells the page.
TEST_F(LocationsTest, AnAddedLocationJoinsTheTreeUnderItsGroup) {
  // Only the address of this variable matters: it stands in for a tree item and is compared, never
  // read.
  int group = 0;
  CLocationData* inGroup = locations.Add(1, 2, 30, 45, -20, 500, 3, &group, "in a group");
  CLocationData* top = locations.Add(3, 4, 10, 0, -10, 100, 0, nullptr, "at the top");
  ASSERT_EQ(tree.added.size(), 2u);
  // The tree holds base class pointers, so the location is cast to the same base before the
  // comparison.
  EXPECT_EQ(tree.added[0], static_cast<CTreeData*>(inGroup));
  EXPECT_EQ(tree.addedUnder[0], &group);
  EXPECT_EQ(tree.added[1], static_cast<CTreeData*>(top));
  // With no group given, the tree receives this fixed value as the parent and not null.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(tree.addedUnder[1]), 0xFFFF0000u);
  // The type passed to Add sorts the height as a record's type does: 3 makes 30 an absolute
  // height, and 0 makes 10 a height above ground.
  EXPECT_EQ(inGroup->m_Spot.m_dAbsoluteHeight, 30.0);
  EXPECT_EQ(top->m_Spot.m_dHeightAboveGround, 10.0);
  EXPECT_EQ(locations.FindSerial(top->m_nSerialNumber, top->m_nInstance), top);
  // One report per added location, and the second carries the identity of the second location.
  ASSERT_EQ(app.objectActions.size(), 2u);
  EXPECT_EQ(app.objectActions[1], std::make_pair(std::string(top->GetUniqSerial()), 17));
}

}  // namespace
