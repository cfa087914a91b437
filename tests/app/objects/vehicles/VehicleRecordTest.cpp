// Vehicles over a recording table of engine entries (the engine model is
// made up): records read and written back, unreadable and non-finite
// records, the height handed to the engine, the appearance setters and the
// waypoint operations.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/base/shared/Paths.h"
#include "app/base/units/Units.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/base/project/OVProfile.h"
#include "app/objects/store/ObjectFactory.h"
#include "app/objects/vehicles/Vehicle3.h"
#include "app/objects/vehicles/VehicleFamilies.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/app/objects/ObjectsTest.h"
#include "wximpl/gdi/FontCache.h"

namespace orvtest {
namespace {

// Gives the tests an object store with known contents and a recorder in place of the engine. The
// records in the tests name resources by index, so they depend on what SetUp adds and in what
// order. ObjectsTest and SetUp must have run before a vehicle is loaded.
class VehicleTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    ResetIndexedNamesForTests();
    CUnits::ResetForTests();
    // Installed before the resources are added and taken out again in TearDown, after UnLoad, so
    // that unloading still finds the store in place.
    InstallObjectStore(&army);
    // These are the entries a model look calls. The ones for labels are left out, so a test that
    // makes a text or picture look has to answer them itself first.
    entries.Answer({"SetLoadingCompletedCallBack", "SetTextureLoadingCallBack", "D3DLoad", "D3DAdd", "D3DPosition",
                    "D3DRotateAngle", "D3DScale", "D3DSetVisible", "D3DGetObject", "D3DRemove", "D3DUnload",
                    "GetActiveGraphicLib", "PrimitiveSetUserData", "D3DGetObjectParams", "D3DSetObjectParams",
                    "PrimitiveSetMinMaxVisibilityDistance", "D3DGetWorldBox"},
                   0);
    // Made-up addresses: the tests compare them with null or with one another. Being non-null,
    // they make a loaded model count as having an instance.
    entries.handles["D3DLoad"] = reinterpret_cast<void*>(0x1000);
    entries.handles["D3DAdd"] = reinterpret_cast<void*>(0x2000);
    // Additions of a kind are numbered from 0, and the third item of a record is that number. One
    // more model, image or text here would shift the indexes that the inline resource test
    // expects.
    army.AddModel(CString("./truck.x"), 0);  // model 0
    army.AddModel(CString(""), 0);           // model 1: no path
    army.AddImage(CString("pin.png"));       // image 0
    COrvandelLabel2 text;
    text.SetText("Convoy");
    text.m_strFontName = "Arial";
    text.m_nFontSize = 12;
    army.AddText(text);  // text 0
  }
  void TearDown() override {
    army.UnLoad();
    InstallObjectStore(nullptr);
    // The text looks' fonts (the platform layer's shut-down empties the
    // cache in the application).
    FontCacheEmpty();
    CUnits::ResetForTests();
    ObjectsTest::TearDown();
  }
  // Hands back the vehicle even when Load refuses the record, so the caller has to look at the
  // answer before trusting the fields. A comm of 1 makes a communication vehicle, which reads the
  // same kind of line.
  static std::unique_ptr<CVehicle3> Loaded(const std::string& record, int* answer, int comm = 0) {
    auto vehicle = std::make_unique<CVehicle3>(1, comm);
    *answer = vehicle->Load(CString(record.c_str()));
    return vehicle;
  }

  // Whether the string-table warning id was shown.
  bool Shown(unsigned id) const {
    // The warnings are kept as plain text, so the id is turned into its string-table text and
    // compared with each warning as a whole.
    CString text;
    text.LoadString(id);
    for (const std::string& shown : warnings)
      if (shown == S(text)) return true;
    return false;
  }

  CArmy2 army;
  RecordingEntries entries;
};

// Begins with the separating comma, so it can follow a header directly. The header's eighth item
// must then be 2. A point is x, y and height: here 10, 20 at height 5 and 30, 40 at height 6.
constexpr const char* kTwoPoints = " , 10 20 5 , 30 40 6";

TEST_F(VehicleTest, RecordsAreReadAsTheirItemsSay) {
  // The header items are style, look, resource index, scale, height type, speed, turn rate and
  // waypoint count. The look column holds the value after loading, not the record's code: 3
  // becomes 1, 7 becomes 2 and 99 becomes 3. After (NDP) comes the acceleration, then one speed
  // per waypoint. Without (NDP) the acceleration is 10 and the waypoints take the header's speed,
  // while an unreadable (NDP) list gives 30.
  struct tRow {
    const char* name;
    std::string record;
    int answer;
    int look, roundTrip, flip;
    double acceleration, firstSpeed, defaultSpeed;
  } rows[] = {
      {"one waypoint refused", "0 0 0 1 0 7 50 1 , 1 2 3", 0, 0, 1, 1, 10, 12.5, 12.5},
      {"look 0, no NDP: record's default speed", std::string("0 0 0 1 0 7 50 2") + kTwoPoints, 1, 0, 1, 1, 10, 7,
       12.5},
      {"look 1 stays", std::string("0 1 0 1 0 7 50 2") + kTwoPoints, 1, 1, 1, 1, 10, 7, 12.5},
      {"look 2 stays", std::string("0 2 0 1 0 7 50 2") + kTwoPoints, 1, 2, 1, 1, 10, 7, 12.5},
      {"look 3 is text", std::string("1 3 0 1 0 7 50 2") + kTwoPoints, 1, 1, 1, 1, 10, 7, 100},
      {"look 7 is picture", std::string("1 7 0 1 0 7 50 2") + kTwoPoints, 1, 2, 1, 1, 10, 7, 100},
      {"look 99 is nothing", std::string("2 99 -1 1 0 7 50 2") + kTwoPoints, 1, 3, 1, 1, 10, 7, 100},
      {"NDP speeds", std::string("0 0 0 1 0 7 50 2") + kTwoPoints + " (NDP) 4 8 9", 1, 0, 1, 1, 4, 8, 12.5},
      {"NDP unreadable", std::string("0 0 0 1 0 7 50 2") + kTwoPoints + " (NDP) x", 1, 0, 1, 1, 30, 7, 12.5},
      {"NDP speed unreadable: the speeds read stay", std::string("0 0 0 1 0 7 50 2") + kTwoPoints + " (NDP) 4 8 x",
       1, 0, 1, 1, 30, 8, 12.5},
      {"Rnt 0 and FT 0", std::string("0 0 0 1 0 7 50 2") + kTwoPoints + " (Rnt) 0 (FT) 0", 1, 0, 0, 0, 10, 7,
       12.5},
      {"model index with no path", std::string("0 0 1 1 0 7 50 2") + kTwoPoints, 0, 0, 1, 1, 10, 7, 12.5},
      {"picture index with no path", std::string("0 7 5 1 0 7 50 2") + kTwoPoints, 0, 2, 1, 1, 10, 7, 12.5},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    int answer = -1;
    auto vehicle = Loaded(row.record, &answer);
    ASSERT_EQ(answer, row.answer);
    // For a refused record the other columns are mere fillers and say nothing about the vehicle.
    if (!answer) continue;
    EXPECT_EQ(vehicle->m_nObjectType, row.look);
    EXPECT_EQ(vehicle->m_bRoundTrip, row.roundTrip);
    EXPECT_EQ(vehicle->m_bFlipTexture, row.flip);
    EXPECT_EQ(vehicle->m_dAcceleration, row.acceleration);
    EXPECT_EQ(vehicle->m_arrSpeed[0], row.firstSpeed);
    EXPECT_EQ(vehicle->m_dSpeed, row.firstSpeed);
    // The header's 7 goes to the waypoints alone. The default speed afterwards depends on the
    // style: 12.5 for style 0 and 100 for styles 1 and 2 in these rows.
    EXPECT_EQ(vehicle->m_dDefaultSpeed, row.defaultSpeed) << "the style's after loading";
    EXPECT_EQ(vehicle->m_nPointCount, 2);
    EXPECT_EQ(vehicle->m_arrX[1], 30);
    EXPECT_EQ(vehicle->m_arrHeight[1], 6);
  }
}

// Two ways of failing are told apart. A header item that cannot be read, or an empty record, also
// shows a warning; a number that is not finite, or a letter among the waypoints, is refused
// silently. Compare the NaN speed after (NDP), which refuses the record, with the letter in the
// same list in the test above, which still loads.
TEST_F(VehicleTest, UnreadableAndNonFiniteRecordsAnswerZeroWithoutThrowing) {
  struct tRow {
    const char* name;
    std::string record;
    bool warned;
  } rows[] = {
      {"letter as turn rate", std::string("0 0 0 1 0 7 x 2") + kTwoPoints, true},
      {"letter as style", std::string("a 0 0 1 0 7 50 2") + kTwoPoints, true},
      {"empty record", "", true},
      {"NaN default speed", std::string("0 0 0 1 0 nan 50 2") + kTwoPoints, false},
      {"infinite scale", std::string("0 0 0 inf 0 7 50 2") + kTwoPoints, false},
      {"infinite coordinate", "0 0 0 1 0 7 50 2 , 10 inf 5 , 30 40 6", false},
      {"NaN waypoint height", "0 0 0 1 0 7 50 2 , 10 20 nan , 30 40 6", false},
      {"NaN speed", std::string("0 0 0 1 0 7 50 2") + kTwoPoints + " (NDP) 4 nan 9", false},
      {"letter among waypoints", "0 0 0 1 0 7 50 2 , 10 20 b , 30 40 6", false},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared for each row, or a warning from an earlier row would be taken for this one's.
    warnings.clear();
    int answer = -1;
    // The vehicle is dropped at once, so destroying one whose load stopped half way is exercised
    // too. The answer starts at -1 and can be 0 only if Load returned.
    EXPECT_NO_THROW(Loaded(row.record, &answer));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(!warnings.empty(), row.warned);
  }
}

// A resource written into the record between its brackets is added to the store, and the vehicle
// takes the new index in place of the record's 0. The new index is the count before adding: 1 for
// images and texts, 2 for models. The rows share one store, so a second row of the same kind would
// have to expect a higher index.
TEST_F(VehicleTest, InlineResourcesRegisterWithTheStore) {
  struct tRow {
    const char* name;
    const char* tail;
    int look;
    int index;
    bool warned;
  } rows[] = {
      {"ImgSrc", " (ImgSrc) <{>road.png<}>", 7, 1, false},
      {"MdlSrc", " (MdlSrc) <{>./jeep.x<}>", 0, 2, false},
      {"TextSrc with BA", " (TextSrc) 1 0 0 0 0 0 <{>Arial<}> 14 1 0 0 <{>Hi<}> (BA) 0.5", 3, 1, false},
      {"malformed TextSrc keeps the record's index", " (TextSrc) 1 0 q", 3, 0, true},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    warnings.clear();
    std::string record = std::to_string(0) + " " + std::to_string(row.look) + " 0 1 0 7 50 2" + kTwoPoints + row.tail;
    int answer = -1;
    auto vehicle = Loaded(record, &answer);
    ASSERT_EQ(answer, 1);
    EXPECT_EQ(vehicle->m_nResourceIndex, row.index);
    EXPECT_EQ(Shown(CVehicle3::kMsgBadInlineSource), row.warned);
  }
  // Text 1 is the one the well-formed TextSrc row added; the malformed row left its vehicle on
  // text 0. The 0.5 comes from the (BA) item, which sets the background's opacity.
  COrvandelLabel2 read;
  ASSERT_TRUE(army.GetText(1, read));
  EXPECT_EQ(read.m_dBackOpacity, 0.5);
  EXPECT_EQ(S(read.GetText()), "Hi");
}

// Only text 0 exists. Unlike a model or picture index without a path, which makes Load answer 0, a
// text index out of range still loads and leaves the label without text.
TEST_F(VehicleTest, TextIndexOutsideTheStoreGivesAnEmptyLabel) {
  int answer = -1;
  auto vehicle = Loaded(std::string("0 3 57 1 0 7 50 2") + kTwoPoints, &answer);
  EXPECT_EQ(answer, 1);
  EXPECT_FALSE(vehicle->m_TextDesc.HasText());
}

// The source records cannot be compared with what is written, since numbers gain six decimals and
// the speed item changes. The test therefore reads the written text back, writes it a second time
// and expects the same text, then compares the fields in case both writings drop the same thing.
TEST_F(VehicleTest, WrittenRecordsReadBackToTheSameVehicle) {
  const std::string records[] = {
      std::string("0 0 0 2.5 0 7 50 2") + kTwoPoints + " (Rnt) 0 (NDP) 4 8 9 (FT) 0",
      std::string("1 3 0 1 3 7 50 3") + kTwoPoints + " , 1 2 3 (NDP) 5 1 2 3",
      std::string("2 7 0 1 0 7 50 2") + kTwoPoints,
      std::string("3 99 -1 1 0 7 50 2") + kTwoPoints,
  };
  for (const std::string& record : records) {
    SCOPED_TRACE(record);
    int answer = -1;
    auto first = Loaded(record, &answer);
    ASSERT_EQ(answer, 1);
    const std::string written = S(first->GetStringToSave());
    auto second = Loaded(written, &answer);
    ASSERT_EQ(answer, 1) << written;
    EXPECT_EQ(S(second->GetStringToSave()), written);
    EXPECT_EQ(second->m_nMotionStyle, first->m_nMotionStyle);
    EXPECT_EQ(second->m_nObjectType, first->m_nObjectType);
    EXPECT_EQ(second->m_nHeightType, first->m_nHeightType);
    EXPECT_EQ(second->m_bRoundTrip, first->m_bRoundTrip);
    EXPECT_EQ(second->m_bFlipTexture, first->m_bFlipTexture);
    EXPECT_EQ(second->m_dAcceleration, first->m_dAcceleration);
    ASSERT_EQ(second->m_nPointCount, first->m_nPointCount);
    // Speeds are compared per waypoint because the header has room for one speed only; differing
    // ones, such as 1, 2 and 3 in the second record, have to come back through the (NDP) list.
    for (int i = 0; i < first->m_nPointCount; ++i) {
      EXPECT_EQ(second->m_arrX[i], first->m_arrX[i]);
      EXPECT_EQ(second->m_arrHeight[i], first->m_arrHeight[i]);
      EXPECT_EQ(second->m_arrSpeed[i], first->m_arrSpeed[i]);
    }
  }
  int answer = -1;
  // A communication vehicle is written in the form its section reads back,
  // its source name registered in the store's file-object list.
  auto comm = Loaded(std::string("0 99 -1 1 0 7 50 3") + kTwoPoints + " , 50 60 7", &answer, 1);
  ASSERT_EQ(answer, 1);
  comm->m_strFileObject = "feed.dat";
  // Writing is not free of side effects for a communication vehicle: it registers the source name
  // with the store and sets the index checked next. Those checks therefore have to follow this
  // call.
  const std::string commRecord = S(comm->GetStringToSave());
  EXPECT_EQ(comm->m_nFileObjectIndex, 0);
  EXPECT_EQ(S(army.GetFileObject(0)), "feed.dat");
  auto commBack = Loaded(commRecord, &answer, 1);
  ASSERT_EQ(answer, 1) << commRecord;
  EXPECT_EQ(commBack->m_bCommObject, 1);
  EXPECT_EQ(commBack->m_nObjectType, kLookNone);
  ASSERT_EQ(commBack->m_nPointCount, 3);
  EXPECT_EQ(commBack->m_arrX[2], 50);
  EXPECT_EQ(commBack->m_arrHeight[2], 7);
  // Writing the vehicle that was read back must yield the same text, the file-object index
  // included, so registering does not drift from one save to the next.
  EXPECT_EQ(S(commBack->GetStringToSave()), commRecord);
  auto flipped = Loaded(std::string("0 0 0 1 0 7 50 2") + kTwoPoints, &answer);
  EXPECT_EQ(S(flipped->GetStringToSave()).find("(FT)"), std::string::npos) << "flip 1 is not written";
}

// Every vehicle carries the flags word that leaves the ground-object item
// out of its record (the visibility distances stay), so a copy made through
// the record
// never takes the original's ground-object flag; the exposure time is the
// look's.
TEST_F(VehicleTest, RecordLeavesOutGroundAndVisibilityItemsAndExposureIsTheLooks) {
  EXPECT_EQ(CVehicle3(1, 0).m_dwFlags, 0x8810Fu);
  int answer = -1;
  auto truck = Loaded(std::string("0 0 0 2.5 0 7 50 2") + kTwoPoints + " (Rnt) 0", &answer);
  ASSERT_EQ(answer, 1);
  truck->SetGroundObject(1);
  const std::string written = S(truck->GetStringToSave());
  // Finding the text at position 0 is a prefix test, which leaves the items after it open. The
  // header's speed is written as the default 12.5, not the 7 that was read; the 7 survives as the
  // two waypoint speeds after the acceleration 10 in (NDP).
  EXPECT_EQ(written.rfind("0 0 0 2.500000 0 12.500000 50.000000 2 , 10.000000 20.000000 5.000000 , 30.000000 "
                          "40.000000 6.000000 (Rnt) 0 (NDP) 10.000000 7.000000 7.000000",
                          0),
            0u)
      << written;
  EXPECT_EQ(written.find("(GObj)"), std::string::npos) << written;
  EXPECT_NE(written.find("(MMVD)"), std::string::npos) << written;
  // The caller owns the copy. It is made from the record, and since that carries no (GObj) item,
  // the flag set on the truck above does not reach it.
  std::unique_ptr<CMoveable2> copy(truck->CreateCopy(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_bGroundObject, 0);
  EXPECT_EQ(copy->m_dwFlags, 0x8810Fu);

  // Added before the sign is loaded, because loading makes its label at once, as the check on its
  // instance shows.
  entries.Answer({"D3DGetExposureTime", "D3DResetExposureTime", "LabelGetExposureTime", "LabelResetExposureTime",
                  "LabelAddText", "LabelRemove", "LabelSetPosition", "LabelSetOrientation", "LabelSetScale",
                  "LabelSetVisible"},
                 0);
  entries.handles["LabelAddText"] = reinterpret_cast<void*>(0x3000);
  auto sign = Loaded(std::string("0 3 0 1 0 7 50 2") + kTwoPoints, &answer);
  ASSERT_EQ(answer, 1);
  ASSERT_NE(sign->m_Label.GetInstance(), nullptr);
  // From here on, the single call counted for each entry must come from the four exposure calls
  // below: the truck's go to the model entries and the sign's to the label entries.
  entries.calls.clear();
  double seconds = -1;
  EXPECT_EQ(truck->GetExposureQuality(&seconds), 1);
  EXPECT_EQ(truck->ResetExposureQuality(), 1);
  EXPECT_EQ(sign->GetExposureQuality(&seconds), 1);
  EXPECT_EQ(sign->ResetExposureQuality(), 1);
  EXPECT_EQ(entries.Count("D3DGetExposureTime"), 1);
  EXPECT_EQ(entries.Count("D3DResetExposureTime"), 1);
  EXPECT_EQ(entries.Count("LabelGetExposureTime"), 1);
  EXPECT_EQ(entries.Count("LabelResetExposureTime"), 1);
}

TEST_F(VehicleTest, HeightHandedToTheEngine) {
  // Heights above the ground reach the engine as -8000000 plus the metres, so 10 becomes -7999990.
  // A ground vehicle's height is coded so once: -7999990 passes unchanged. With height type 3 the
  // height goes through as it is. A created aerial vehicle of type 0 gets its absolute height,
  // except at height 0, where it is put 10 metres above the ground.
  struct tRow {
    int state, style, heightType;
    double height, handed;
  } rows[] = {
      {CMoveable2::kCreationNormal, 1, 0, 0, -7999990},
      {CMoveable2::kCreationNormal, 1, 0, 10, 10 /* absolute height */},
      {CMoveable2::kCreationNormal, 1, 3, 0, 0},
      {CMoveable2::kCreationNormal, 0, 0, 10, -7999990},
      {CMoveable2::kCreationNormal, 0, 0, 0, -8000000},
      {CMoveable2::kCreationNormal, 0, 0, -7999990, -7999990},
      {0, 0, 0, 10, -7999990},
      {0, 1, 3, 10, 10},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.state << " " << row.style << " " << row.heightType << " " << row.height);
    int answer = -1;
    auto vehicle = Loaded(std::string("0 0 0 1 0 7 50 2") + kTwoPoints, &answer);
    ASSERT_EQ(answer, 1);
    // Set directly on the loaded vehicle, since SetHeightType would convert the heights and spoil
    // the row's starting values.
    vehicle->m_nMotionStyle = row.style;
    vehicle->m_nHeightType = row.heightType;
    vehicle->m_nCreationState = row.state;
    vehicle->m_dAbsHeight = 10;
    // Leaves out the placing done while loading, so that exactly one D3DPosition call remains to
    // be read. Its third argument is the height.
    entries.calls.clear();
    vehicle->SetPosition(1, 2, row.height, 0, 0, 0);
    const auto placed = entries.Calls("D3DPosition");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].args[2], row.handed);
  }
}

// The ground rises ever more gently along y, so a straight path between
// two waypoints on it runs below the ground in between.
class HillView : public FakeViewServices {
 public:
  // At y 1000 the ground is about 316 m high, and half way, at y 500, about 224 m. The straight
  // line between the two ends is at 158 m there, some 66 m below the ground.
  bool GetGroundHeight(double, double y, double* height) override {
    *height = 10 * std::sqrt(std::fabs(y));
    return true;
  }
};

TEST_F(VehicleTest, AerialPathBelowTheTerrainIsPlacedTenMetresAboveIt) {
  HillView view;
  view.frameDuration = 0.05;
  int answer = -1;
  auto plane = Loaded("1 0 0 1 0 7 50 2 , 0 0 0 , 0 1000 0", &answer);
  ASSERT_EQ(answer, 1);
  // Counts the frames in which the path ran under the ground. Without the check on it at the end,
  // the test would also pass if the height were never 0 and the inner expectation never ran.
  int belowGround = 0;
  for (int i = 0; i < 200; ++i) {
    entries.calls.clear();
    plane->Move();
    EXPECT_GE(plane->m_dHeight, 0);
    const auto placed = entries.Calls("D3DPosition");
    ASSERT_EQ(placed.size(), 1u);
    // An exact comparison works because the height is held at 0 when the path dips below the
    // ground. Height 0 of an aerial vehicle is then handed over as -8000000 + 10.
    if (plane->m_dHeight == 0) {
      ++belowGround;
      EXPECT_EQ(placed[0].args[2], -7999990) << "10 metres above the ground";
    }
  }
  EXPECT_GT(belowGround, 10);
}

// The ground rises 0.1 m per metre along y.
class NorthwardRise : public FakeViewServices {
 public:
  bool GetGroundHeight(double, double y, double* height) override {
    *height = 0.1 * y;
    return true;
  }
};

// Random frame durations for every style with every look shown (the motion
// test covers the styles without a look): the poses stay finite and within
// one leg of the path's extent.
TEST_F(VehicleTest, RandomFrameDurationsKeepEveryStyleAndLookFiniteAndNearThePath) {
  entries.Answer({"LabelAddText", "LabelAddImage", "LabelRemove", "LabelSetPosition", "LabelSetOrientation",
                  "LabelSetScale", "LabelSetVisible"},
                 0);
  entries.handles["LabelAddText"] = reinterpret_cast<void*>(0x3000);
  entries.handles["LabelAddImage"] = reinterpret_cast<void*>(0x4000);
  NorthwardRise view;
  // A fixed seed gives the same run of durations each time with the same standard library, so a
  // failing frame number can be found again.
  std::mt19937 random(107);
  std::uniform_real_distribution<double> duration(0.001, 0.3);
  for (int style = 0; style < 4; ++style) {
    // Codes for model, text, picture and no look. Index 0 is valid for the first three because
    // SetUp adds at least one resource of each kind.
    for (int look : {0, 3, 7, 99}) {
      SCOPED_TRACE(testing::Message() << "style " << style << ", look " << look);
      int answer = -1;
      auto vehicle = Loaded(std::to_string(style) + " " + std::to_string(look) +
                                " 0 1 0 7 50 3 , 0 0 10 , 0 400 30 , 400 400 10",
                            &answer);
      ASSERT_EQ(answer, 1);
      vehicle->Draw();
      // Text and picture looks share the label, and a vehicle without a look has no instance to
      // ask for. Checking this first keeps the long run from passing with a look that was not
      // made.
      const bool shown = vehicle->m_nObjectType == kLookModel   ? vehicle->m_Model.GetInstance() != nullptr
                         : vehicle->m_nObjectType == kLookNone ? true
                                                                : vehicle->m_Label.GetInstance() != nullptr;
      ASSERT_TRUE(shown);
      for (int i = 0; i < 10000; ++i) {
        view.frameDuration = duration(random);
        // Keeps the recording from growing over the 160,000 moves of the whole test.
        entries.calls.clear();
        vehicle->Move();
        const CVehicle3& v = *vehicle;
        ASSERT_TRUE(std::isfinite(v.m_dX) && std::isfinite(v.m_dY) && std::isfinite(v.m_dHeight) &&
                    std::isfinite(v.m_dAbsHeight) && std::isfinite(v.m_dYaw) && std::isfinite(v.m_dPitch) &&
                    std::isfinite(v.m_dRoll))
            << i;
        // The waypoints span 0 to 400 on both axes and a leg is 400 m long. The limits allow one
        // leg beyond that span plus 50 m, which leaves room for wide turns but catches a vehicle
        // that flies off.
        ASSERT_GE(v.m_dX, -450) << i;
        ASSERT_LE(v.m_dX, 850) << i;
        ASSERT_GE(v.m_dY, -450) << i;
        ASSERT_LE(v.m_dY, 850) << i;
      }
    }
  }
}

TEST_F(VehicleTest, AppearanceSetters) {
  CVehicle3 vehicle(1, 0);
  // With redrawing off the setters are judged by the values they keep; this test answers no label
  // entries.
  vehicle.m_bRedraw = 0;
  // Sizes 0 and 201 are ignored, so the stored size stays 30. GetFontSize does not return the
  // stored number: for 30 it answers 24.
  vehicle.SetFontSize(30);
  vehicle.SetFontSize(0);
  vehicle.SetFontSize(201);
  EXPECT_EQ(vehicle.m_TextDesc.m_nFontSize, 30);
  EXPECT_EQ(vehicle.GetFontSize(), 24);
  // Colours do not come back exactly. A component of 255 reads back as 254 and 128 as 127, while 0
  // stays 0, so a caller must not compare the answer with the value it set.
  vehicle.SetFgColor(0xFFFFFF);
  EXPECT_EQ(vehicle.GetFgColor(), 0xFEFEFEu);
  vehicle.SetBgColor(0x0080FF);
  EXPECT_EQ(vehicle.GetBgColor(), 0x007FFEu);
  vehicle.SetFontStyle(5);
  EXPECT_EQ(vehicle.GetFontStyle(), 5u);
  vehicle.SetBgOpacity(0.25);
  EXPECT_EQ(vehicle.GetBgOpacity(), 0.25);
}

TEST_F(VehicleTest, DrawRemakesTheTextLookEveryTimeAndTheModelOnlyOnChange) {
  entries.Answer({"LabelAddText", "LabelRemove", "LabelSetPosition", "LabelSetOrientation", "LabelSetScale",
                  "LabelSetVisible"},
                 0);
  entries.handles["LabelAddText"] = reinterpret_cast<void*>(0x3000);
  int answer = -1;
  auto text = Loaded(std::string("0 3 0 1 0 7 50 2") + kTwoPoints, &answer);
  ASSERT_EQ(answer, 1);
  // Loading has already made the label once; clearing leaves the two draws to be counted.
  entries.calls.clear();
  text->Draw();
  text->Draw();
  EXPECT_EQ(entries.Count("LabelAddText"), 2) << "a text look is made again on every draw";

  auto model = Loaded(std::string("0 0 0 1 0 7 50 2") + kTwoPoints, &answer);
  ASSERT_EQ(answer, 1);
  entries.calls.clear();
  model->Draw();
  model->Draw();
  EXPECT_EQ(entries.Count("D3DLoad"), 0) << "same path and flip flag: the model stays";
  // Setting the name draws by itself: the load is counted before Draw is called again.
  model->SetFileName(CString("./jeep.x"));
  EXPECT_EQ(entries.Count("D3DLoad"), 1);
  // The field is changed directly, so nothing happens until the next Draw compares the flag with
  // the one the model was made with.
  model->m_bFlipTexture = 0;
  model->Draw();
  EXPECT_EQ(entries.Count("D3DLoad"), 2) << "a new flip flag makes it again";
  model->Draw();
  EXPECT_EQ(entries.Count("D3DLoad"), 2);

  // From here on the engine refuses to load. The vehicle then forgets the path, both as its source
  // and as the loaded one, yet Draw still answers 1.
  entries.handles["D3DLoad"] = nullptr;
  entries.answers["D3DLoad"] = -1;
  model->SetFileName(CString("./broken.x"));
  EXPECT_EQ(model->Draw(), 1) << "a failing model file still draws";
  EXPECT_TRUE(model->m_strSource.IsEmpty());
  EXPECT_TRUE(model->m_strLoadedSource.IsEmpty());
}

// The vehicle's engine instance is its look's, whatever cursor the walk
// starts with: the drawing's object parameters reach it. A change of height
// type hides the vehicle while its heights are converted and shows it again.
TEST_F(VehicleTest, TheLooksInstanceIsTheVehiclesAndAHeightTypeChangeShowsItAgain) {
  int answer = -1;
  auto plane = Loaded(std::string("1 0 0 1 0 7 50 2") + kTwoPoints, &answer);
  ASSERT_EQ(answer, 1);
  ASSERT_NE(plane->m_Model.GetInstance(), nullptr);
  EXPECT_EQ(plane->GetLomixInstance(), plane->m_Model.GetInstance());
  // Callers may start the walk with 0 or 1. Both must yield the instance once and set the cursor
  // to 0, or a loop over the instances would not end.
  for (int start : {0, 1}) {
    int cursor = start;
    EXPECT_EQ(plane->GetNextInstance(cursor), plane->m_Model.GetInstance()) << start;
    EXPECT_EQ(cursor, 0) << "one instance: the walk ends";
  }
  entries.calls.clear();
  plane->Draw();
  EXPECT_GE(entries.Count("D3DSetObjectParams"), 1) << "the drawing sets the instance's parameters";

  // Shown first, since the height type change has to restore this state. The type is changed to
  // absolute and back, which covers the conversion in both directions.
  plane->Show(1);
  ASSERT_EQ(plane->SetHeightType(CMoveable2::kHeightAbsolute, 1, 0), 1);
  EXPECT_EQ(plane->m_bShown, 1);
  ASSERT_EQ(plane->SetHeightType(CMoveable2::kHeightAboveTerrain, 1, 0), 1);
  EXPECT_EQ(plane->m_bShown, 1);
  const std::vector<tLomixCall> shown = entries.Calls("D3DSetVisible");
  ASSERT_FALSE(shown.empty());
  // Hiding and showing go through the same entry, so the last call decides what is on screen; its
  // last argument is the visibility.
  EXPECT_EQ(shown.back().args.back(), 1) << "the model is visible again";
}

// The page's factory: a model vehicle named after its file, a text vehicle
// after its text, both with the scale asked and registered with the store.
TEST_F(VehicleTest, FactoryMakesANamedRegisteredVehicle) {
  entries.Answer({"LabelAddText", "LabelRemove", "LabelSetPosition", "LabelSetOrientation", "LabelSetScale",
                  "LabelSetVisible"},
                 0);
  entries.handles["LabelAddText"] = reinterpret_cast<void*>(0x3000);
  CVehicle3* truck = nullptr;
  // Answers 0 on success, the reverse of Load, which answers 1. The new vehicle comes back through
  // the last argument and is registered with the store. Its description is the file name without
  // folder and extension.
  ASSERT_EQ(CVehicle3::ComCreateVehicle(kMotionAirplane, kLookModel, CString("./models/truck.x"), 2.5,
                                        CMoveable2::kHeightAbsolute, -1, CString(), &truck),
            0);
  ASSERT_NE(truck, nullptr);
  EXPECT_EQ(S(truck->m_strDescription), "truck");
  EXPECT_EQ(truck->m_nMotionStyle, kMotionAirplane);
  EXPECT_EQ(truck->m_nHeightType, CMoveable2::kHeightAbsolute);
  EXPECT_EQ(truck->m_dScale, 2.5);
  EXPECT_EQ(truck->m_bRedraw, 1);
  EXPECT_NE(truck->m_Model.GetInstance(), nullptr) << "drawn once redrawing is on";
  EXPECT_EQ(army.GetArmyMan(truck->GetObjectID()), static_cast<IArmyMan*>(truck));

  // A scale that is no number leaves the text its own size.
  CVehicle3* sign = nullptr;
  // Passing NaN means no scale was asked for. The result is compared with a fresh vehicle's scale,
  // so the test does not depend on the default's value.
  ASSERT_EQ(CVehicle3::ComCreateVehicle(kMotionGround, kLookText, CString("Convoy"), std::nan(""), 0, -1, CString(),
                                        &sign),
            0);
  ASSERT_NE(sign, nullptr);
  EXPECT_EQ(S(sign->m_strDescription), "Convoy");
  EXPECT_EQ(S(sign->GetText()), "Convoy");
  EXPECT_EQ(sign->m_dScale, CVehicle3(1, 0).m_dScale);
  EXPECT_EQ(army.GetArmyMan(sign->GetObjectID()), static_cast<IArmyMan*>(sign));
}

TEST_F(VehicleTest, WaypointOperations) {
  CVehicle3 vehicle(1, 0);
  vehicle.m_bRedraw = 0;
  // Index -1 appends, and so does an index equal to the count. A smaller one inserts before that
  // waypoint, which is how 2 lands between 1 and 3, and 4 is refused with three waypoints present.
  EXPECT_EQ(vehicle.AddTargetPoint(1, 1, 0, 5, -1), 1);
  EXPECT_EQ(vehicle.AddTargetPoint(3, 3, 0, 5, 1), 1) << "at the count appends";
  EXPECT_EQ(vehicle.AddTargetPoint(2, 2, 0, DBL_MAX, 1), 1) << "in the middle";
  EXPECT_EQ(vehicle.AddTargetPoint(9, 9, 0, 5, 4), 0) << "count + 1 is refused";
  ASSERT_EQ(vehicle.m_nPointCount, 3);
  EXPECT_EQ(vehicle.m_arrX[0], 1);
  EXPECT_EQ(vehicle.m_arrX[1], 2);
  EXPECT_EQ(vehicle.m_arrX[2], 3);
  EXPECT_EQ(vehicle.m_arrSpeed[1], 12.5) << "the largest double takes the default";
  // Brings the list to 153 points, past 100, so growing is covered. Deleting from the end
  // afterwards leaves the first three points as they were.
  for (int i = 0; i < 150; ++i) ASSERT_EQ(vehicle.AddTargetPoint(i, i, 0, 1, -1), 1) << "past the first 100";
  while (vehicle.m_nPointCount > 3) vehicle.DeleteWaypoint(vehicle.m_nPointCount - 1);

  vehicle.DeleteWaypoint(-1);
  vehicle.DeleteWaypoint(3);
  EXPECT_EQ(vehicle.m_nPointCount, 3) << "outside the range ignored";

  // With three waypoints, 5 is out of range: the vehicle is put on waypoint 0, at x 1, and heads
  // for waypoint 1.
  vehicle.Restart(5);
  EXPECT_EQ(vehicle.m_nTargetPoint, 1) << "an index outside the list starts at 0";
  EXPECT_EQ(vehicle.m_dX, 1);

  // Deleting must keep the target on the same waypoint. With target 2, deleting 0 moves the target
  // to 1; with target 1, deleting 2 changes nothing. If the last waypoint is itself the target and
  // goes, a round trip continues to waypoint 0, while a one-way path stays at the new last one and
  // is marked as ended.
  struct tRow {
    const char* name;
    int roundTrip, target, deleted;
    int wantTarget, wantEnded;
  } rows[] = {
      {"the waypoint approached, round trip", 1, 2, 2, 0, 0},
      {"the waypoint approached, one way", 0, 2, 2, 1, 1},
      {"one before the target", 1, 2, 0, 1, 0},
      {"one after the target", 1, 1, 2, 1, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CVehicle3 moving(1, 0);
    moving.m_bRedraw = 0;
    for (int i = 0; i < 3; ++i) moving.AddTargetPoint(i, i, 0, 5, -1);
    moving.m_bRoundTrip = row.roundTrip;
    // Set directly, so the row's target does not depend on moving the vehicle there.
    moving.m_nTargetPoint = row.target;
    moving.DeleteWaypoint(row.deleted);
    EXPECT_EQ(moving.m_nPointCount, 2);
    EXPECT_EQ(moving.m_nTargetPoint, row.wantTarget);
    EXPECT_EQ(moving.m_bPathEnded, row.wantEnded);
    // The rule that holds after a deletion: the target is an index within the list, or -1 once
    // fewer than two waypoints are left.
    EXPECT_LT(moving.m_nTargetPoint, moving.m_nPointCount);
    moving.DeleteWaypoint(0);
    EXPECT_EQ(moving.m_nTargetPoint, -1) << "below two waypoints the vehicle stands";
  }

  CVehicle3 empty(1, 0);
  empty.m_bRedraw = 0;
  empty.Restart(0);
  EXPECT_EQ(empty.m_nTargetPoint, -1) << "no waypoints: nothing to restart";
}

// The position is passed by reference and moves on with each point, so repeated calls walk the
// list. Text before the first comma is skipped, a positive answer means a point was read, and -1
// means the list is at its end.
TEST_F(VehicleTest, PointListsAreReadOnePointAtATime) {
  const CString list("a, 1 2 3, 4 5 6");
  int pos = 0;
  double x = 0, y = 0, h = 0;
  EXPECT_GT(CVehicle3::GetNextCoord(pos, list, x, y, h), 0);
  EXPECT_EQ(h, 3);
  EXPECT_GT(CVehicle3::GetNextCoord(pos, list, x, y, h), 0);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(CVehicle3::GetNextCoord(pos, list, x, y, h), -1);
  // The position belongs to one string and has to start again at 0 for another. A height in the
  // engine's above-ground form is turned back into metres: -8000010 + 8000000 gives -10.
  pos = 0;
  EXPECT_GT(CVehicle3::GetNextCoord(pos, CString("p, 1 2 -8000010"), x, y, h), 0);
  EXPECT_EQ(h, -10);
}

}  // namespace
}  // namespace orvtest

namespace orvtest {
namespace {

// One unreadable vehicle line in a project: the warning names it, the
// vehicles before it and the later sections load, and the load goes on.
TEST_F(VehicleTest, UnreadableVehicleLineDoesNotEndTheProjectLoad) {
  // The factory is shared by the whole program, so it is emptied before the families are
  // registered and again at the end, to keep them out of other tests.
  ResetObjectFactory();
  RegisterVehicleFamilies();
  // The second line has the letter x as its turn rate. The look code 99 means no look, so no label
  // or resource is needed, and the vehicles that load can be counted by section.
  const std::string project =
      "[DYNAMIC_OBJECTS]\n"
      "0 = 0 99 -1 1 0 7 50 2 , 1 2 0 , 3 4 0\n"
      "1 = 0 99 -1 1 0 7 x 2 , 1 2 0 , 3 4 0\n"
      "[COMM_OBJECTS]\n"
      "0 = 0 99 -1 1 0 7 50 3 , 1 2 0 , 3 4 0 , 5 6 0\n";
  COVProfile profile;
  std::string bytes = project;
  ASSERT_EQ(profile.SetFile(bytes.data(), bytes.size()), 1);
  EXPECT_EQ(army.Load(profile, 0), 1) << "the project stays open";
  int vehicles = 0, comms = 0;
  // The ids given on loading are not known here, so a range is searched; the cast passes over ids
  // without a vehicle. The conditional picks which of the two counters goes up.
  for (unsigned id = 1; id < 100; ++id)
    if (auto* vehicle = dynamic_cast<CVehicle3*>(army.GetObject(id))) ++(vehicle->m_bCommObject ? comms : vehicles);
  EXPECT_EQ(vehicles, 1);
  EXPECT_EQ(comms, 1) << "the later section loads";
  int named = 0;
  // A warning counts when it names the section and quotes the bad text. Exactly one is expected,
  // so the line is neither passed over in silence nor reported twice.
  for (const std::string& text : warnings) named += text.find("DYNAMIC_OBJECTS") != std::string::npos &&
                                                    text.find("7 x 2") != std::string::npos;
  EXPECT_EQ(named, 1);
  ResetObjectFactory();
}

}  // namespace
}  // namespace orvtest
