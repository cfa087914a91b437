// The static models, point clouds and their rotation matrix over a
// recording table of engine entries (the engine model is made up): the
// records read and written back, where the engine model is recreated and
// how heights reach it, scaling to wanted dimensions, the point cloud's
// items, intensity range, palette file and a slicer count that claims more
// than the record holds, and the store's order of equal tree keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/models/Mat1.h"
#include "app/objects/models/ModelFamilies.h"
#include "app/objects/models/PointCloud.h"
#include "app/objects/models/Static3D.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/app/objects/ObjectsTest.h"
#include "tests/app/objects/models/ModelRecorder.h"
#include "tests/support/TempDir.h"

namespace orvtest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A model whose world box the test gives.
class BoxedModel : public C3DStatic2 {
 public:
  BoxedModel() : C3DStatic2(1) {}
  // Hands out the two members in place of a measured box, so a test sets the size by plain
  // assignment and needs no loaded file. SetDimensions works out its scale factor from this box.
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override {
    min = boxMin;
    max = boxMax;
  }
  _LomixVec boxMin{0, 0, 0}, boxMax{0, 0, 0};
};

// Shared state of the TEST_F tests: a store installed as the current one and two recorders. The
// D3D calls are counted in entries, while settings such as SetAnimationRate and SetBestFitSize are
// looked up in engine, so a new check has to ask the right recorder.
class ModelsTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    InstallObjectStore(&army);
    // The engine model is made up: every call of the model bridge succeeds.
    entries.Answer({"SetLoadingCompletedCallBack", "SetTextureLoadingCallBack", "D3DLoad", "D3DAdd", "D3DPosition",
                    "D3DRotateAngle", "D3DScale", "D3DSetVisible", "D3DGetObject", "D3DRemove", "D3DUnload",
                    "GetActiveGraphicLib", "PrimitiveSetUserData", "D3DGetObjectParams", "D3DSetObjectParams",
                    "PrimitiveSetMinMaxVisibilityDistance", "D3DGetWorldBox"},
                   0);
    // Both handles are made-up, non-null and different from each other. They stand for a loaded
    // and an added model, so code that takes null for a failed load carries on, and nothing may
    // read through them.
    entries.handles["D3DLoad"] = reinterpret_cast<void*>(0x1000);
    entries.handles["D3DAdd"] = reinterpret_cast<void*>(0x2000);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the store lets go of its contents while it is still
    // the installed one, then it is uninstalled, and the base fixture goes last.
    army.UnLoad();
    InstallObjectStore(nullptr);
    ObjectsTest::TearDown();
  }
  // The model list entries 0..n-1.
  void Models(std::initializer_list<const char*> files) {
    // The order of the list matters, since the first number of a record is an index into it: after
    // Models({"./a.x", "./b.x"}) a record starting with 1 means ./b.x.
    for (const char* file : files) army.AddModel(CString(file), 0);
  }
  static std::string Text(const CString& text) { return static_cast<const char*>(text); }

  CArmy2 army;
  RecordingEntries entries;
  ModelRecorder engine;
};

// --- The rotation matrix ---

TEST(Mat1Test, InitRotationAndRowNegation) {
  CMat1 m;
  // The arguments end up as reciprocals on the diagonal: 2 gives 0.5 and 4 gives 0.25, with 1 left
  // in the third place. These values are exact in binary, which is why the comparison needs no
  // tolerance.
  m.Init(2, 4);
  const double want[3][3] = {{0.5, 0, 0}, {0, 0.25, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m.m[r][c], want[r][c]) << r << "," << c;

  double p = 1, q = 0;
  // Turns the pair in place: (1, 0) by a quarter turn becomes (cos, sin) = (0, 1). The cosine of
  // the rounded kPi / 2 is about 6e-17 and not 0, hence the tolerance in the checks.
  CMat1::MatRot(p, q, kPi / 2);
  EXPECT_NEAR(p, 0, 1e-15);
  EXPECT_NEAR(q, 1, 1e-15);

  CMat1 turned;
  turned.RotXYZ(0.3, -1.1, 2.0);
  CMat1 copy = turned;
  // The chain needs NegVX to return the matrix itself. If it returned a copy, the second negation
  // would go to a temporary and copy would stay negated once, which the loop below would report.
  copy.NegVX().NegVX();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(copy.m[r][c], turned.m[r][c]);
  copy.NegVY();
  Point3 row;
  copy.GetVY(&row);
  EXPECT_EQ(row.x, -turned.m[1][0]);
  EXPECT_EQ(row.z, -turned.m[1][2]);
}

TEST(Mat1Test, CombinedTurnsEqualTheirSingleTurnsInOrder) {
  CMat1 start;
  start.RotXYZ(0.4, 0.9, -0.2);  // not the identity, so the order shows
  struct tRow {
    const char* what;
    // Lambdas without a capture convert to plain function pointers, so the angles have to be
    // written into both bodies of a row and kept equal there.
    void (*combined)(CMat1& m);
    void (*single)(CMat1& m);
  } rows[] = {
      {"RotZYX", [](CMat1& m) { m.RotZYX(0.3, -1.2, 2.2); },
       [](CMat1& m) {
         // RotZYX equals turns about y, then x, then z, whatever its name suggests. The arguments
         // stay in x, y, z order: 0.3 belongs to Rotx, -1.2 to Roty and 2.2 to Rotz.
         m.Roty(-1.2);
         m.Rotx(0.3);
         m.Rotz(2.2);
       }},
      {"RotXYZ", [](CMat1& m) { m.RotXYZ(0.3, -1.2, 2.2); },
       [](CMat1& m) {
         // RotXYZ takes its angles in the same places but equals z, then x, then y. Swapping two
         // of these lines changes the result, because turns about different axes do not commute.
         m.Rotz(2.2);
         m.Rotx(0.3);
         m.Roty(-1.2);
       }},
  };
  for (const tRow& row : rows) {
    CMat1 combined = start, single = start;
    row.combined(combined);
    row.single(single);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(combined.m[r][c], single.m[r][c], 1e-15) << row.what;
  }
  // A turn about z moves the x axis towards y.
  CMat1 z;
  z.Rotz(kPi / 2);
  // Row 0 starts as (1, 0, 0) and becomes (0, 1, 0), and row 1 becomes (-1, 0, 0). The two signs
  // together fix the direction of the turn; one of them alone would not tell a turn from a
  // mirroring.
  EXPECT_NEAR(z.m[0][1], 1, 1e-15);
  EXPECT_NEAR(z.m[1][0], -1, 1e-15);
}

TEST(Mat1Test, Vec2ViewUndoesMultAfterRandomRotations) {
  // A fixed seed repeats the same sequences on every run with the same library, so the sequence
  // number printed by a failure is enough to find the case again.
  std::mt19937 random(102);
  std::uniform_real_distribution<double> angle(-2 * kPi, 2 * kPi), coordinate(-1000, 1000);
  std::uniform_int_distribution<int> axis(0, 4);
  for (int sequence = 0; sequence < 200; ++sequence) {
    CMat1 m;
    // The number of turns runs from 1 to 7 and starts over: sequence 0 has one turn, sequence 6
    // has seven and sequence 7 has one again. Longer chains let rounding errors build up.
    for (int turn = 0, turns = 1 + sequence % 7; turn < turns; ++turn) {
      switch (axis(random)) {
        case 0: m.Rotx(angle(random)); break;
        case 1: m.Roty(angle(random)); break;
        case 2: m.Rotz(angle(random)); break;
        // The language leaves open in which order the three angles are drawn. The test holds for
        // any angles, so that order does not matter here, but no expected values could be written
        // down for it.
        case 3: m.RotXYZ(angle(random), angle(random), angle(random)); break;
        default: m.RotZYX(angle(random), angle(random), angle(random)); break;
      }
    }
    const Point3 in{coordinate(random), coordinate(random), coordinate(random)};
    Point3 turned, back;
    m.Mult(&in, &turned);
    m.Vec2View(&turned, &back);
    // The bound is 1e-9: a relative error of 1e-12 times 1000, the largest size of a coordinate.
    EXPECT_NEAR(back.x, in.x, 1e-12 * 1000) << sequence;
    EXPECT_NEAR(back.y, in.y, 1e-12 * 1000) << sequence;
    EXPECT_NEAR(back.z, in.z, 1e-12 * 1000) << sequence;
  }
}

// --- Model records ---

TEST_F(ModelsTest, ModelRecordsReadAndWrittenBack) {
  struct tRow {
    const char* what;
    const char* record;
    // Serves both as the expected answer of Load and as a switch: for a row with 0 the loop stops
    // after IsValid, so the columns behind it are not compared.
    int loads;
    int flip;
    int type;
    const char* file;
    const char* written;  // a part the written record holds ("" for none)
    const char* absent;   // a part it must not hold ("" for none)
  } rows[] = {
      {"no FT gives 1, written without a flip part", "0 2.5 0 1.0 10 20 30 0 0 0", 1, 1, 0, "./a.x", "(Xmt) 0",
       "(FT)"},
      {"FT 0 is kept and written", "0 2.5 0 1.0 10 20 30 0 0 0 (FT) 0", 1, 0, 0, "./a.x", "(FT) 0", ""},
      {"MdlSrc wins over index 5", "5 1 0 1 0 0 0 0 0 0 (MdlSrc) <{>./new.XPL<}> (Xmt) 2", 1, 1, 2, "./new.XPL",
       "(Xmt) 2", ""},
      {"no Xmt gives type 0, the rate as given", "1 1 0 3.5 0 0 0 0 0 0", 1, 1, 0, "./B.X", "1.000000 0 3.500000",
       ""},
      {"an upper-case X is standard", "1 1 0 1 0 0 0 0 0 0 (BF) 12.5", 1, 1, 0, "./B.X", "(BF) 12.5", ""},
      {"an .obj file does not load", "2 1 0 1 0 0 0 0 0 0", 0, 1, 0, "./c.obj", "", ""},
      {"a negative index does not load", "-1 1 0 1 0 0 0 0 0 0", 0, 0, 0, "", "", ""},
      {"an empty model entry does not load", "3 1 0 1 0 0 0 0 0 0", 0, 1, 0, "", "", ""},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    army.UnLoad();
    // Each row names the files anew after the unload, so the indices mean the same in all of them:
    // 0 is ./a.x, 1 is ./B.X, 2 is ./c.obj and 3 is the empty entry. The row with MdlSrc brings in
    // a further file.
    Models({"./a.x", "./B.X", "./c.obj", ""});
    C3DStatic2 model(1);
    EXPECT_EQ(model.Load(CString(row.record)), row.loads);
    // Checked ahead of the branch on purpose: a refused record has to clear the loading mark just
    // as an accepted one does.
    EXPECT_EQ(model.m_bLoading, 0);
    if (!row.loads) {
      EXPECT_EQ(model.IsValid(), 0);
      continue;
    }
    EXPECT_EQ(model.m_bFlipTexture, row.flip);
    EXPECT_EQ(model.m_nModelType, row.type);
    EXPECT_EQ(Text(model.m_strModelFile), row.file);
    const std::string written = Text(model.GetStringToSave());
    EXPECT_NE(written.find(row.written), std::string::npos) << written;
    // An empty text is found at position 0 of every string, so without this guard the rows with no
    // forbidden part would fail.
    if (*row.absent) {
      EXPECT_EQ(written.find(row.absent), std::string::npos) << written;
    }
    // The record is written with the list index of the file and not with its name, even when it
    // was read through MdlSrc. A written record can therefore be read back only against the same
    // model list, which is still in place here.
    EXPECT_EQ(written.find("MdlSrc"), std::string::npos) << written;
    // Reading the written record gives the same model.
    C3DStatic2 again(1);
    EXPECT_EQ(again.Load(CString(written.c_str())), 1) << written;
    EXPECT_EQ(again.m_bFlipTexture, row.flip);
    EXPECT_EQ(again.m_nModelType, row.type);
    EXPECT_EQ(Text(again.m_strModelFile), row.file);
    // Exact comparison works because the scales and rates of the table, such as 2.5 and 3.5,
    // survive being written with six decimals. A value like 1.0 / 3 would not.
    EXPECT_EQ(again.m_dScale, model.m_dScale);
    EXPECT_EQ(again.m_dAnimationRate, model.m_dAnimationRate);
  }
}

// Every positional number is required to be finite: a model or point cloud
// placed at "nan nan" (or turned or scaled by a number that is not one) is
// refused before any engine model is made.
TEST_F(ModelsTest, PositionalNumbersThatAreNotFiniteRefuseTheRecord) {
  const std::string cloud = " (CPT) 0 0 0 1 1 1 0 1 1 0 10 2 <{><}> 0 255 1 0 1 0";
  // Each record spoils one or two places: x and y, the height, two of the angles in turn, the
  // scale and the animation rate. 1e999 is spelled as a number but lies beyond the largest double,
  // about 1.8e308, so it has to be refused as well.
  for (const char* numbers : {"0 1 0 1 nan nan 0 0 0 0", "0 1 0 1 10 20 inf 0 0 0", "0 1 0 1 10 20 0 0 -nan 0",
                              "0 1 0 1 10 20 0 0 0 1e999", "0 nan 0 1 10 20 0 0 0 0", "0 1 0 inf 10 20 0 0 0 0"}) {
    SCOPED_TRACE(numbers);
    army.UnLoad();
    Models({"./a.x", "./cloud.cpt"});
    C3DStatic2 model(1);
    EXPECT_EQ(model.Load(CString(numbers)), 0);
    EXPECT_EQ(model.IsValid(), 0);
    CCPT points(1);
    // Swaps the leading index 0 for 1, which is ./cloud.cpt in the list, and adds the cloud's own
    // item: "0 nan 0 1 ..." turns into "1 nan 0 1 ... (CPT) ...". The positional numbers are thus
    // the same for both classes.
    EXPECT_EQ(points.Load(CString(("1" + std::string(numbers).substr(1) + cloud).c_str())), 0);
    EXPECT_EQ(points.IsValid(), 0);
  }
  // The same record at a finite place loads both.
  C3DStatic2 model(1);
  EXPECT_EQ(model.Load(CString("0 1 0 1 10 20 0 0 0 0")), 1);
  CCPT points(1);
  EXPECT_EQ(points.Load(CString(("1 1 0 1 10 20 0 0 0 0" + cloud).c_str())), 1);
}

// Through the project's sections: the record is skipped with a warning and
// the others load.
TEST_F(ModelsTest, AModelAtAPlaceThatIsNotANumberIsSkippedWithAWarning) {
  // The families are registered in state that outlives the test, so it is reset before use and
  // again at the end. Otherwise the result could depend on which test ran before.
  ResetObjectFactory();
  RegisterModelFamilies();
  COVProfile project;
  const std::string text =
      "[STATIC_3D_OBJECTS]\n0 = 0 1 0 1 nan nan 0 0 0 0 (MdlSrc) <{>./a.x<}>\n"
      "1 = 0 1 0 1 10 20 0 0 0 0 (MdlSrc) <{>./a.x<}>\n"
      "[INDEPENDENT_OBJECTS]\n0 = 10000 0 1 0 1 nan 20 0 0 0 0 (MdlSrc) <{>./c.cpt<}>\n";
  ASSERT_EQ(project.SetFile(text.data(), text.size()), 1);
  // Drops whatever was reported earlier, so that the count of 2 below belongs to this load alone:
  // one nan record in each of the two sections.
  warnings.clear();
  // Skipping records is not a failure of the project: Load still answers 1 and the one object with
  // finite numbers is in the store.
  ASSERT_EQ(army.Load(project, 0), 1);
  EXPECT_EQ(army.GetCount(), 1);
  ASSERT_EQ(warnings.size(), 2u);
  for (const std::string& warning : warnings)
    EXPECT_NE(warning.find("not a number and is skipped"), std::string::npos) << warning;
  ResetObjectFactory();
}

TEST_F(ModelsTest, MdlSrcIndexIsTheRegisteredOne) {
  Models({"./a.x", "./b.x"});
  C3DStatic2 model(1);
  // Index 5 lies outside the list of two, and the record loads all the same because the file named
  // by MdlSrc decides. ./b.x is already known, so its index 1 is used.
  ASSERT_EQ(model.Load(CString("5 1 0 1 0 0 0 0 0 0 (MdlSrc) <{>./b.x<}>")), 1);
  EXPECT_EQ(Text(model.m_strModelFile), "./b.x");
  EXPECT_EQ(army.GetModelCount(), 2) << "a known file is not added again";
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the record begins with "1 ".
  EXPECT_EQ(Text(model.GetStringToSave()).rfind("1 ", 0), 0u) << "written with the registered index 1";
}

TEST_F(ModelsTest, HeightsReachTheEngineWithTheRelativeMarker) {
  struct tRow {
    int type;
    // A relative height travels to the engine with 8000000 taken off: 10 is stored as 10 and
    // handed over as -7999990. A given -8000010 already carries the marker, so -10 is stored and
    // the marker put back on the way out. Type 3 is absolute and passes unchanged.
    double given, stored, handed;
  } rows[] = {
      {0, -8000010, -10, -8000010},
      {0, 10, 10, -7999990},
      {3, 100, 100, 100},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.given);
    Models({"./a.x"});
    C3DStatic2 model(1);
    ASSERT_EQ(model.Load(CString("0 1 0 1 0 0 0 0 0 0")), 1);
    model.m_nHeightType = row.type;
    // Loading the record may place the model too. Without clearing, the check for exactly one
    // D3DPosition call could count that placement.
    entries.calls.clear();
    model.SetPosition(5, 6, row.given, 0, 0, 0);
    EXPECT_EQ(row.type == 3 ? model.m_dAbsHeight : model.m_dHeight, row.stored);
    const auto placed = entries.Calls("D3DPosition");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].args[2], row.handed);
  }
}

TEST_F(ModelsTest, EngineModelRecreatedOnlyWhenFileFlipOrTypeChange) {
  Models({"./a.x"});
  C3DStatic2 model(1);
  ASSERT_EQ(model.Load(CString("0 1 0 1 0 0 0 0 0 0")), 1);
  ASSERT_EQ(entries.Calls("D3DLoad").size(), 1u);
  // The steps run one after another on the same model, so loads is a running total and a step
  // moved or removed shifts the numbers behind it. The name given with a blank and a tab around it
  // counts as the same file.
  struct tStep {
    const char* what;
    void (*change)(C3DStatic2& m);
    size_t loads;
  } steps[] = {
      {"a plain redraw", [](C3DStatic2& m) { m.Draw(); }, 1},
      {"a new scale", [](C3DStatic2& m) { m.SetScale(3); }, 1},
      {"the same file again", [](C3DStatic2& m) { m.SetModelFileName(CString(" ./a.x\t")); }, 1},
      {"another file", [](C3DStatic2& m) { m.SetModelFileName(CString("./b.xpc")); }, 2},
      {"the flip flag", [](C3DStatic2& m) { m.SetFlipTexture(0); }, 3},
      {"the model type", [](C3DStatic2& m) {
         // The type is assigned directly, which by itself recreates nothing; the following Draw
         // notices that the engine model was made for another type and makes it again.
         m.m_nModelType = 1;
         m.Draw();
       }, 4},
      {"a new file with drawing suspended", [](C3DStatic2& m) {
         // With redraw off the new name is only noted and the total stays at 4. The load is made
         // up for when redraw comes back on, giving 5.
         m.SetRedraw(0);
         m.SetModelFileName(CString("./c.x"));
       }, 4},
      {"drawing resumed", [](C3DStatic2& m) { m.SetRedraw(1); }, 5},
  };
  for (const tStep& step : steps) {
    step.change(model);
    EXPECT_EQ(entries.Calls("D3DLoad").size(), step.loads) << step.what;
  }
  // The engine model was made with the flag and the kind of the type.
  const auto loads = entries.Calls("D3DLoad");
  EXPECT_EQ(loads.back().args[3], 3) << "an animated model is kind 3";
  EXPECT_EQ(loads.back().args[4], 0) << "flip flag";
  EXPECT_EQ(entries.Calls("D3DLoad")[0].args[4], 1) << "a record without FT flips";
  EXPECT_EQ(engine.Calls("SetAnimationRate").size() > 0, true);
  // Emptying the file removes the engine model.
  EXPECT_EQ(model.SetModelFileName(CString("")), 1);
  EXPECT_EQ(model.IsValid(), 0);
  // The answer 1 depends on the engine model being gone. The call after it finds the same state
  // and is still turned down, so 3 is refused for its value.
  EXPECT_EQ(model.SetModelType(2), 1) << "the type may change once the model is gone";
  EXPECT_EQ(model.SetModelType(3), 0);
}

// The ground-object flag is stored always; a drawn model passes it to its
// engine object and answers whether the engine took it.
TEST_F(ModelsTest, GroundObjectAnswersTheEnginesResult) {
  Models({"./a.x"});
  C3DStatic2 unloaded(1);
  EXPECT_EQ(unloaded.SetGroundObject(0), 0) << "no engine object";
  EXPECT_EQ(unloaded.m_bGroundObject, 0);
  C3DStatic2 model(1);
  ASSERT_EQ(model.Load(CString("0 1 0 1 0 0 0 0 0 0")), 1);
  EXPECT_EQ(model.SetGroundObject(1), 1);
  EXPECT_EQ(model.m_bGroundObject, 1);
  // Any call set up in the fixture answers 0 for success, so a number other than 0 plays the
  // failure. The flag is stored before or despite it, as the last check shows.
  entries.answers["D3DSetObjectParams"] = 20004;
  EXPECT_EQ(model.SetGroundObject(0), 0) << "the engine refused";
  EXPECT_EQ(model.m_bGroundObject, 0);
}

TEST_F(ModelsTest, BestFitOnlyForXplFiles) {
  struct tRow {
    const char* file;
    bool taken;
  } rows[] = {{"./m.x", false}, {"./m.XPL", true}, {"./m.xpl", true}, {"./m.xplx", false}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.file);
    engine.calls.clear();
    C3DStatic2 model(1);
    // Assigning the member directly skips the loading that SetModelFileName does. The ending must
    // match as a whole and in either case: .XPL counts, .xplx does not.
    model.m_strModelFile = row.file;
    model.SetModelBestFit(40);
    EXPECT_EQ(model.m_dBestFitSize, row.taken ? 40 : 0);
    EXPECT_EQ(engine.Calls("SetBestFitSize").size(), row.taken ? 1u : 0u);
  }
}

TEST_F(ModelsTest, SetDimensionsScalesToTheWantedSize) {
  struct tRow {
    // Bit 1 asks for a, bit 2 for b and bit 4 for c. A wish whose bit is not set is ignored,
    // however large its value.
    unsigned long flags;
    double wantA, wantB, wantC, factor;
  } rows[] = {
      {3, 10, 20, 0, 4},   // the larger wish: 20 / 5
      {3, 30, 20, 0, 6},   // 30 / 5
      {1, 10, 20, 0, 2},   // a alone
      {2, 10, 20, 0, 4},   // b alone
      {4, 0, 0, 4, 2},     // c: 4 / 2
      {0, 10, 20, 7, 1},   // nothing asked
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.flags);
    BoxedModel model;
    // A box 5 wide (x), 2 high and 5 deep (y), unturned.
    model.boxMin = _LomixVec{0, 0, 0};
    model.boxMax = _LomixVec{5, 2, 5};
    double a = 0, b = 0, c = 0;
    model.GetDimensions(a, b, c);
    ASSERT_NEAR(a, 5, 1e-9);
    ASSERT_NEAR(b, 5, 1e-9);
    ASSERT_NEAR(c, 2, 1e-9);
    // A start value other than 1 shows that the factor multiplies the present scale and does not
    // replace it: the first row gives 1.5 * 4 = 6.
    model.m_dScale = 1.5;
    unsigned long flags = row.flags;
    model.SetDimensions(row.wantA, row.wantB, row.wantC, flags);
    EXPECT_DOUBLE_EQ(model.m_dScale, 1.5 * row.factor);
    EXPECT_EQ(flags, row.flags);
    EXPECT_EQ(model.GetRedraw(), 1);
  }
}

TEST_F(ModelsTest, AttachedModelTakesTheTargetsPitchOnlyForStandardFiles) {
  struct tRow {
    const char* file;
    double pitch;
  } rows[] = {{"./a.X", 20}, {"./a.fpc", 20}, {"./a.obj", 5}, {"", 5}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.file);
    C3DStatic2 target(1), model(1);
    // Absolute heights on both sides keep the terrain out of the calculation, so only the angles
    // and the file ending make a difference between the rows.
    for (C3DStatic2* m : {&target, &model}) m->SetHeightType(CMoveable2::kHeightAbsolute, 0, 0);
    target.m_dYaw = 30;
    target.m_dPitch = 20;
    target.m_dRoll = 10;
    target.m_dAbsHeight = 100;
    model.m_strModelFile = row.file;
    model.m_dPitch = 5;
    model.RecalculateAttachPosition(&target);
    EXPECT_EQ(model.m_dPitch, row.pitch);
    EXPECT_EQ(model.m_dRoll, 10);
  }
}

TEST_F(ModelsTest, FactoryMakesModelsAndCloudsFromStreams) {
  ResetObjectFactory();
  RegisterModelFamilies();
  CMoveable2* model = CreateFamilyObject(kFamilyStaticModel, 0, 1);
  CMoveable2* cloud = CreateFamilyObject(kFamilyPointCloud, 0, 1);
  ASSERT_NE(model, nullptr);
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(FamilyOf(model), kFamilyStaticModel);
  EXPECT_EQ(FamilyOf(cloud), kFamilyPointCloud);
  EXPECT_NE(dynamic_cast<CCPT*>(cloud), nullptr);
  // The factory hands its objects over to the caller; they were not put into a store, so the test
  // deletes them.
  delete model;
  delete cloud;
  ResetObjectFactory();
}

// --- Store order ---

// A model that logs its steps.
class SteppingModel : public C3DStatic2 {
 public:
  SteppingModel(std::vector<int>* log, int tag) : C3DStatic2(1), m_pLog(log), m_nTag(tag) { m_nDefaultList = 0; }
  // Logs instead of doing the inherited step, so the log holds nothing but the order in which the
  // store calls its objects.
  int Step() override {
    m_pLog->push_back(m_nTag);
    return 1;
  }
  std::vector<int>* m_pLog;
  int m_nTag;
};

TEST_F(ModelsTest, TreeCompareKeepsEqualKeysInOrder) {
  std::vector<int> log;
  const int keys[] = {5, -1, 2, -1, 2, 7, -1};
  // Hides the fixture's recorder of the same name for the rest of this test.
  std::vector<IArmyMan*> entries;
  for (int i = 0; i < 7; ++i) {
    // The models stay with the store and are not deleted here. They keep a pointer to log, a local
    // that is gone by TearDown, so no step may run after the test body.
    auto* model = new SteppingModel(&log, i);
    model->m_nTreeOrder = keys[i];
    ASSERT_NE(army.AddToArmy(model, nullptr), CArmy2::kNoObject);
    entries.push_back(model);
  }
  EXPECT_EQ(TreeCompare(&entries[0], &entries[2]), 1);
  EXPECT_EQ(TreeCompare(&entries[2], &entries[0]), -1);
  EXPECT_EQ(TreeCompare(&entries[2], &entries[4]), 0);
  EXPECT_EQ(TreeCompare(&entries[0], &entries[1]), -1) << "keys compare unsigned: -1 is the largest";
  std::vector<IArmyMan*> sorted = entries;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](IArmyMan* a, IArmyMan* b) { return TreeCompare(&a, &b) < 0; });
  std::vector<int> order;
  for (IArmyMan* entry : sorted) order.push_back(static_cast<SteppingModel*>(entry)->m_nTag);
  // Tags in order of their unsigned keys: key 2 has tags 2 and 4, key 5 has tag 0, key 7 has tag
  // 5, and the three -1 entries 1, 3 and 6 come last. Within a key the order of insertion stays.
  const std::vector<int> expected = {2, 4, 0, 5, 1, 3, 6};
  EXPECT_EQ(order, expected);
  // The store's own sort gives the same order.
  army.ReOrderLists();
  army.MoveAll();
  EXPECT_EQ(log, expected);
}

// --- Point clouds ---

TEST_F(ModelsTest, PointCloudRecords) {
  const std::string base = "0 1 0 9 1 2 3 0 0 0 ";
  const std::string cpt = "(CPT) 0 0 0 1 1 1 0 1 1 0 10 ";
  struct tRow {
    const char* what;
    std::string record;
    // The written code is the percentage plus 2, so 35 is written as 37 and read back as 35. The
    // codes below 2 are special: 1 stands for 35, 0 for 0 and -4 for 100. The count of slicers
    // includes the one a cloud has anyway, and flatten survives only with height type 3.
    int percent, percentWritten, mode, slicers, current, flatten;
  } rows[] = {
      {"percentage code 1", base + cpt + "2 <{><}> 0 255 1 0 1 0", 35, 37, 2, 1, 0, 0},
      {"percentage code 0", base + cpt + "2 <{><}> 0 255 0 0 1 0", 0, 2, 2, 1, 0, 0},
      {"palette mode 1", base + cpt + "1 <{><}> 0 255 2 0 1 0", 0, 2, 2, 1, 0, 0},
      {"two slicers after CPT_BOXES 0 3",
       base + cpt + "2 <{><}> 0 255 2 0 1 0 (CPT_BOXES) 0 3 1 2 3 4 5 6 7 1 8 9 10 11 12 13 14 0 (CPT_FLAT) 1", 0, 2,
       2, 3, 2, 0},
      {"absolute height keeps flatten", "0 1 3 9 1 2 3 0 0 0 " + cpt + "2 <{><}> 0 255 2 0 1 0 (CPT_FLAT) 1", 0, 2,
       2, 1, 0, 1},
      {"a negative percentage code", base + cpt + "2 <{><}> 0 255 -4 0 1 0", 100, 102, 2, 1, 0, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    army.UnLoad();
    Models({"./cloud.cpt"});
    CCPT cloud(1);
    EXPECT_EQ(cloud.Load(CString(row.record.c_str())), 1);
    EXPECT_EQ(cloud.m_nPalettePercent, row.percent);
    EXPECT_EQ(cloud.m_nPaletteMode, row.mode);
    EXPECT_EQ(cloud.m_nSlicers, row.slicers);
    EXPECT_EQ(cloud.m_nCurrentSlicer, row.current);
    EXPECT_EQ(cloud.m_bFlatten, row.flatten);
    const std::string written = Text(cloud.GetStringToSave());
    char code[32];
    // The blanks around the number keep a short code from matching inside a longer one: " 2 " is
    // not found in " 25 ".
    std::snprintf(code, sizeof code, " 0 255 %d ", row.percentWritten);
    EXPECT_NE(written.find(code), std::string::npos) << written;
    CCPT again(1);
    EXPECT_EQ(again.Load(CString(written.c_str())), 1) << written;
    EXPECT_EQ(again.m_nPalettePercent, row.percent);
    EXPECT_EQ(again.m_nSlicers, row.slicers);
    for (int s = 0; s < row.slicers; ++s) {
      EXPECT_EQ(again.m_pSlicers[s].dAngle, cloud.m_pSlicers[s].dAngle);
      EXPECT_EQ(again.m_pSlicers[s].nFlag, cloud.m_pSlicers[s].nFlag);
    }
  }
}

TEST_F(ModelsTest, PointCloudDefaultsAreThoseOfAWrittenDefaultCloud) {
  Models({"./cloud.cpt"});
  CCPT fresh(1);
  // The constructor's values are written out and read into a second cloud. A default changed in
  // the constructor but lost or altered by the writer or the reader shows up as a difference here.
  fresh.m_strModelFile = "./cloud.cpt";
  const std::string written = Text(fresh.GetStringToSave());
  CCPT read(1);
  ASSERT_EQ(read.Load(CString(written.c_str())), 1) << written;
  EXPECT_EQ(read.m_dHighQuality, fresh.m_dHighQuality);
  EXPECT_EQ(read.m_dPointSize, fresh.m_dPointSize);
  EXPECT_EQ(read.m_dQualityDiffHighMedium, fresh.m_dQualityDiffHighMedium);
  EXPECT_EQ(read.m_dMaxPointSize, fresh.m_dMaxPointSize);
  EXPECT_EQ(read.m_nPaletteMode, fresh.m_nPaletteMode);
  EXPECT_EQ(read.m_nPalettePercent, fresh.m_nPalettePercent);
  EXPECT_EQ(read.m_DefaultPal[0], 0xFF00FFFCu);
  EXPECT_EQ(read.m_DefaultPal[96], 0xFFFF0000u);
  EXPECT_EQ(read.m_DefaultPal[255], 0xFF00FFFCu);
}

TEST_F(ModelsTest, SlicerCountBeyondTheRecordLoadsQuickly) {
  // The count claims 2^31 - 1 slicers and none follows: the array grows
  // only with slicers read, so the load neither loops nor allocates.
  struct tRow {
    const char* what;
    const char* boxes;
    int slicers;
  } rows[] = {
      {"none follows", "(CPT_BOXES) 0 2147483647", 1},
      {"one follows", "(CPT_BOXES) 0 2147483647 1 1 1 2 2 2 0 0", 2},
      {"a negative count", "(CPT_BOXES) 1 -5", 1},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    army.UnLoad();
    Models({"./cloud.cpt"});
    CCPT cloud(1);
    const std::string record = std::string("0 1 0 9 1 2 3 0 0 0 ") + row.boxes;
    EXPECT_EQ(cloud.Load(CString(record.c_str())), 1);
    EXPECT_EQ(cloud.m_nSlicers, row.slicers);
    // The capacity has to follow the slicers actually read. Sizing the array from the claimed
    // count would ask for 2147483647 entries before the first one is looked at.
    EXPECT_EQ(cloud.m_nSlicerCapacity, CCPT::kInitialSlicers);
  }
  CCPT cloud(1);
  EXPECT_EQ(cloud.ExpandSlicerArray(2147483647), 1) << "a request beyond the bound grows nothing";
  EXPECT_EQ(cloud.m_nSlicerCapacity, CCPT::kInitialSlicers);
  // A fresh cloud has one slicer, so 25 more answer 26. The array grows past the need, to 40,
  // which leaves 14 places before it has to grow again.
  EXPECT_EQ(cloud.ExpandSlicerArray(25), 26);
  EXPECT_EQ(cloud.m_nSlicerCapacity, 40);
}

TEST_F(ModelsTest, IntensityRangeFromHistogramsAndClamps) {
  struct tRow {
    const char* what;
    std::vector<int> histogram;
    int min, max;
  } rows[] = {
      {"all zero leaves the range", std::vector<int>(256, 0), 40, 200},
      {"all in bin 128", [] {
         std::vector<int> h(256, 0);
         h[128] = 100000;
         return h;
       }(), 125, 131},
      {"flat", std::vector<int>(256, 10), 0, 255},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    CCPT cloud(1);
    // A start range of 40 to 200 differs from the other results, so the row with the empty
    // histogram can tell an untouched range from a computed one.
    cloud.m_nMinIntensity = 40;
    cloud.m_nMaxIntensity = 200;
    cloud.AutoMinMaxIntensity(row.histogram.data());
    EXPECT_EQ(cloud.m_nMinIntensity, row.min);
    EXPECT_EQ(cloud.m_nMaxIntensity, row.max);
  }
  CCPT cloud(1);
  cloud.SetMaxIntensity(300);
  cloud.SetMinIntensity(-5);
  EXPECT_EQ(cloud.m_nMaxIntensity, 255);
  EXPECT_EQ(cloud.m_nMinIntensity, 0);
  // The full range 0 to 255 maps each intensity to itself.
  for (int j = 0; j < 256; ++j) EXPECT_EQ(cloud.m_IntensityTable[j], j);
  // Makes the range empty, with both ends at 100. Its width of 0 cannot be divided by, and the
  // table is expected to be all 0 instead.
  cloud.SetMinIntensity(100);
  cloud.SetMaxIntensity(100);
  for (int j = 0; j < 256; ++j) EXPECT_EQ(cloud.m_IntensityTable[j], 0);
}

TEST_F(ModelsTest, PaletteFileOfFullLengthReadShorterIgnored) {
  orvtest::TempDir dir;
  const std::string folder = dir.path() + "/";
  const auto write = [&](const std::string& name, size_t entries) {
    const std::string path = folder + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // The 24 bytes stand in the place of a header. Their content is arbitrary and the file is
    // accepted, so only the length counts.
    for (int i = 0; i < 24; ++i) std::fputc('H', f);
    for (size_t i = 0; i < entries; ++i) {
      // Entry i holds the bytes i, 255 - i, 7 and 0. Entry 3 is therefore 03 FC 07 00 and shows up
      // in the palette as 0xFF03FC07: the first byte lands above the second and third, and the
      // fourth gives way to FF.
      std::fputc(int(i), f);
      std::fputc(255 - int(i % 256), f);
      std::fputc(7, f);
      std::fputc(0, f);
    }
    std::fclose(f);
    return path;
  };
  struct tRow {
    const char* what;
    std::string path;
    int read;
  } rows[] = {
      {"24 + 1024 bytes", write("i102_full.pal", 256), 1},
      {"one entry short", write("i102_short.pal", 255), 0},
      {"no such file", folder + "i102_missing.pal", 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    CCPT cloud(1);
    const CString path(row.path.c_str());
    EXPECT_EQ(cloud.SetPalFile(&path), row.read);
    EXPECT_EQ(cloud.m_bDefaultPalette, row.read ? 0 : 1);
    // The file that is one entry short does contain entry 3, yet the default has to be there: a
    // file is taken whole or not at all.
    EXPECT_EQ(cloud.m_Palette[3], row.read ? 0xFF03FC07u : CCPT::m_DefaultPal[3]);
    cloud.SetPalFile(nullptr);
    EXPECT_EQ(cloud.m_Palette[3], CCPT::m_DefaultPal[3]);
    EXPECT_EQ(cloud.m_bDefaultPalette, 1);
  }
}

// The model's property fields: query mode reports each with its kind and
// value, apply mode changes exactly the field the set holds, and a query
// applied to a second model copies the fields.
void FillModelFields(C3DStatic2& model) {
  // The members are assigned directly, so no engine model is made. The ending .xpl matters because
  // a best-fit size is taken for such files only, and the name applied later keeps that ending.
  model.m_strModelFile = CString("./m.xpl");
  model.m_bFlipTexture = 1;
  model.m_nModelType = 1;
  model.m_dAnimationRate = 2.5;
  model.m_dScale = 3;
  model.m_dBestFitSize = 40;
}

TEST_F(ModelsTest, PropertyFieldsReportAndApply) {
  constexpr int kQueryOpen = CFieldValueMap::kQuery | CFieldValueMap::kOpen;
  C3DStatic2 model(1);
  FillModelFields(model);
  CFieldValueMap map(kQueryOpen);
  model.PropFieldUpdateData(&map);
  const struct {
    unsigned id;
    CFieldVariant reported;
    CFieldVariant applied;
  } rows[] = {
      {0x20062, CFieldVariant("./m.xpl"), CFieldVariant("./n.xpl")},
      {0x2005C, CFieldVariant::Int(1), CFieldVariant::Int(0)},
      {0x2005D, CFieldVariant::Int(1), CFieldVariant::Int(0)},
      {0x2005E, CFieldVariant::Double(2.5), CFieldVariant::Double(0.5)},
      {0x2005F, CFieldVariant::Double(3), CFieldVariant::Double(4)},
      {0x20060, CFieldVariant::Double(40), CFieldVariant::Double(50)},
      {0x20061, CFieldVariant::Double(40), CFieldVariant::Double(60)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    ASSERT_NE(map.Lookup(row.id), nullptr);
    EXPECT_EQ(map.Lookup(row.id)->m_NewValue, row.reported);

    C3DStatic2 changed(1);
    FillModelFields(changed);
    CFieldValueMap before(kQueryOpen);
    changed.PropFieldUpdateData(&before);
    CFieldValueMap change(CFieldValueMap::kOpen);
    // The set holds a single field and is open but not a query, so the update has to leave the
    // members of all absent ids alone.
    change.SetAt(row.id, row.applied);
    changed.PropFieldUpdateData(&change);
    CFieldValueMap after(kQueryOpen);
    changed.PropFieldUpdateData(&after);
    // The two level-of-detail fields are one member.
    const bool bestFit = row.id == 0x20060 || row.id == 0x20061;
    for (const auto& [id, pair] : before.m_map) {
      // Setting 0x20060 to 50 also makes 0x20061 report 50, so both ids count as the changed row
      // then. For the other rows just the id itself may differ from the state before.
      const bool isRow = id == row.id || (bestFit && (id == 0x20060 || id == 0x20061));
      EXPECT_EQ(after.Lookup(id)->m_NewValue == (isRow ? row.applied : pair.m_NewValue), true)
          << std::hex << id;
    }
  }

  // Round trip onto a second model.
  map.m_nFlags &= ~CFieldValueMap::kQuery;
  C3DStatic2 copy(1);
  copy.PropFieldUpdateData(&map);
  EXPECT_EQ(Text(copy.m_strModelFile), "./m.xpl");
  EXPECT_EQ(copy.m_bFlipTexture, 1);
  EXPECT_EQ(copy.m_dAnimationRate, 2.5);
  EXPECT_EQ(copy.m_dScale, 3);
  EXPECT_EQ(copy.m_dBestFitSize, 40);
  EXPECT_EQ(copy.m_nModelType, 1);
}

}  // namespace
}  // namespace orvtest
