// Threat domes: the record and its XML stream (edge cases of the reader,
// the writer's round trip, malformed streams refused), and the mesh
// computation over a ramp through a recording engine table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/base/units/Units.h"
#include "app/objects/analysis/LomixThreatDome.h"
#include "app/objects/analysis/ThreatDome.h"
#include "app/objects/seams/ShapeServices.h"
#include "tests/app/objects/ObjectsTest.h"
#include "tests/app/objects/analysis/FakeAnalysisEngine.h"
#include "tests/app/objects/moveable/TestMoveable.h"
#include "wximpl/xml/XMLNode.h"
#include "wximpl/xml/XMLTree.h"

namespace orvtest {
namespace {

// A stream of the given points and line indices; counts as given (-1: the
// real ones; a point count of -2 writes -1), blocks cut to the given byte
// lengths (-1: whole).
std::string Stream(const std::vector<double>& points, const std::vector<unsigned short>& lines,
                   const char* version = "1", int numPoints = -1, int numLines = -1, int pointBytes = -1,
                   int lineBytes = -1) {
  CXMLTree tree;
  std::vector<unsigned char> p(points.size() * 8), l(lines.size() * 2);
  // An empty vector may hand out a null pointer, which memcpy must not be given, so empty blocks
  // skip the copy.
  if (!points.empty()) std::memcpy(p.data(), points.data(), p.size());
  if (!lines.empty()) std::memcpy(l.data(), lines.data(), l.size());
  // A null version leaves the key out altogether, which the reader treats differently from a
  // version of "0".
  if (version) tree.m_pRoot->SetKey("ThreatDome\\Version", version);
  // -2 is tested first because every other negative means the real count, here a third of the
  // numbers: 9 values make 3 points.
  const int writtenPoints = numPoints == -2 ? -1 : numPoints < 0 ? int(points.size() / 3) : numPoints;
  tree.m_pRoot->SetKey("ThreatDome\\NumPoints", writtenPoints);
  // The block is cut without changing the count beside it, so the two can be made to disagree, as
  // with 70 bytes for 3 points that need 72.
  tree.m_pRoot->SetKey("ThreatDome\\Points", p.data(), pointBytes < 0 ? int(p.size()) : pointBytes);
  tree.m_pRoot->SetKey("ThreatDome\\NumLines", numLines < 0 ? int(lines.size()) : numLines);
  tree.m_pRoot->SetKey("ThreatDome\\Lines", l.data(), lineBytes < 0 ? int(l.size()) : lineBytes);
  // The buffer starts one byte larger than the size asked for and is then cut to the length the
  // writer reports, so no padding reaches the reader.
  std::string text(tree.GetTextSize(0) + 1, '\0');
  int length = 0;
  tree.WriteToBuffer(text.data(), &length, 0);
  text.resize(length);
  return text;
}

// Three points as x, height, y: 9 doubles, or 72 bytes. The six indices below take 12 bytes and
// pair up into the three sides.
const std::vector<double> kTriangle = {0, 10, 0, 0, 110, 0, 50, 10, 0};
const std::vector<unsigned short> kTriangleLines = {0, 1, 1, 2, 2, 0};

class ThreatDomeTest : public ObjectsTest {
 protected:
  // The clock and the unit conversion are static and would leak into the next test, so both are
  // put back even when a test stops at a failed assertion.
  void TearDown() override {
    CLomixThreatDome::SetClock(nullptr);
    CUnits::ResetForTests();
    ObjectsTest::TearDown();
  }
  FakeAnalysisEngine engine;
};

TEST_F(ThreatDomeTest, RecordsWithoutTheirPartsKeepTheDefaultsOrMakeNoPrimitive) {
  CThreatDome noDome;
  // The record has a stream but no "(TD)" item: every parameter keeps its default, and the mesh
  // alone makes the dome valid.
  ASSERT_EQ(noDome.Load(CString(("(XML) <{>" + Stream(kTriangle, kTriangleLines) + "<}>").c_str())), 1);
  EXPECT_EQ(noDome.m_nColor, 0x0000FFu);
  EXPECT_EQ(noDome.m_dRange, 3000.0);
  EXPECT_EQ(noDome.m_dAzimuthStep, 3.0);
  EXPECT_EQ(noDome.m_dRangeStep, 10.0);
  EXPECT_EQ(noDome.m_dFromAngle, 0.0);
  EXPECT_EQ(noDome.m_dToAngle, 360.0);
  EXPECT_EQ(noDome.m_dMinElevation, 0.0);
  EXPECT_EQ(noDome.m_dHeight, 2.0);
  EXPECT_TRUE(noDome.IsValid());

  CThreatDome noStream;
  ASSERT_EQ(noStream.Load(CString("(TD) 10 20 5 65280 1000 2 5 10 80 -5")), 1);
  // 65280 is 0x00FF00. The low byte of a COLORREF is red, so this is pure green.
  EXPECT_EQ(noStream.m_nColor, 0x00FF00u);
  EXPECT_EQ(noStream.m_dMinElevation, -5.0);
  // The reverse case: the parameters are read, but without a mesh the dome is invalid and saves as
  // an empty string.
  EXPECT_FALSE(noStream.IsValid());
  EXPECT_EQ(S(noStream.GetStringToSave()), "");

  CThreatDome badNumber;
  EXPECT_EQ(badNumber.Load(CString("(TD) 10 20 x")), 0);
}

TEST_F(ThreatDomeTest, StreamVersionsAndMissingKeys) {
  struct tRow {
    const char* name;
    std::string stream;
    int code;       // of CreateThreatDomeFromStream
    // Kept apart from the code because a stream without a version key answers 0 and yet makes no
    // primitive.
    bool instance;  // a primitive made
  } const rows[] = {
      {"version 1", Stream(kTriangle, kTriangleLines, "1"), 0, true},
      {"version 2 read as 1", Stream(kTriangle, kTriangleLines, "2"), 0, true},
      {"version 0 refused", Stream(kTriangle, kTriangleLines, "0"), 20010, false},
      {"no version key", Stream(kTriangle, kTriangleLines, nullptr), 0, false},
      {"not XML", "ThreatDome", 20010, false},
      {"truncated points", Stream(kTriangle, kTriangleLines, "1", -1, -1, 70), 20010, false},
      {"truncated lines", Stream(kTriangle, kTriangleLines, "1", -1, -1, -1, 11), 20010, false},
      {"NumPoints -1", Stream(kTriangle, kTriangleLines, "1", -2), 20010, false},
      {"NumLines above the block", Stream(kTriangle, kTriangleLines, "1", -1, 8), 20010, false},
      {"index equal to NumPoints", Stream(kTriangle, {0, 1, 1, 3}), 20010, false},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CLomixThreatDome dome(nullptr);
    void* instance = nullptr;
    // This call hands the primitive to the caller through the pointer; CreateFromStream below
    // keeps its own inside the dome. Both must judge a stream alike.
    EXPECT_EQ(dome.CreateThreatDomeFromStream(&instance, row.stream.data(), int(row.stream.size())), row.code);
    EXPECT_EQ(instance != nullptr, row.instance);
    EXPECT_EQ(engine.primitives.size(), row.instance ? 1u : 0u);
    // The success values are opposite: code 0 here becomes 1, and any error code becomes 0.
    EXPECT_EQ(dome.CreateFromStream(row.stream.data(), int(row.stream.size())), row.code == 0 ? 1 : 0);
    EXPECT_EQ(dome.GetInstance() != nullptr, row.instance);
    // The first primitive belongs to the test and Destroy removes only the dome's own, so both
    // steps are needed before the list can be empty.
    if (instance) Lx().PrimitiveRemove(instance);
    dome.Destroy();
    EXPECT_TRUE(engine.primitives.empty());
  }
}

TEST_F(ThreatDomeTest, ConversionKeyConvertsThePointsKept) {
  const std::string stream = Stream(kTriangle, kTriangleLines);
  CLomixThreatDome asStored(nullptr);
  // With the key at -1 no conversion applies, which is the condition for the points to come back
  // exactly as stored.
  ASSERT_EQ(CUnits::m_nConversionKey, -1);
  ASSERT_EQ(asStored.CreateFromStream(stream.data(), int(stream.size())), 1);
  EXPECT_EQ(asStored.Points(), kTriangle);
  asStored.Destroy();

  // A project in lat-long over a scaled lat-long terrain: x and y of every
  // point are converted, heights are left alone; the engine gets the
  // converted points, the object keeps them and writes them again.
  CUnits::SetUseConversion(kConvertLLToFake);
  const std::vector<double> points = {2, 10, -3, 2.5, 110, -3, 2, 10, -3.5};
  std::vector<double> scaled = points;
  // The step of 3 lands on each x, and i + 2 on its y; i + 1 is the height. In the second point
  // 2.5 and -3 are scaled and 110 stays.
  for (size_t i = 0; i < scaled.size(); i += 3) {
    scaled[i] *= kScaledPerDegree;
    scaled[i + 2] *= kScaledPerDegree;
  }
  const std::string latLong = Stream(points, kTriangleLines);
  CLomixThreatDome dome(nullptr);
  ASSERT_EQ(dome.CreateFromStream(latLong.data(), int(latLong.size())), 1);
  ASSERT_EQ(dome.Points().size(), scaled.size());
  for (size_t i = 0; i < scaled.size(); ++i) EXPECT_DOUBLE_EQ(dome.Points()[i], scaled[i]) << i;
  tRecordedPrimitive* p = engine.Only();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->points, dome.Points());
  EXPECT_EQ(dome.Lines(), kTriangleLines);

  char* text = nullptr;
  int length = 0;
  ASSERT_EQ(dome.SaveThreatDomeToStream(&text, &length), 1);
  // Conversion goes off before the reread, because the stream already holds converted points and
  // they would be scaled a second time.
  CUnits::SetUseConversion(kConvertNone);
  CLomixThreatDome reread(nullptr);
  EXPECT_EQ(reread.CreateFromStream(text, length), 1);
  // The saved text is an array the caller owns, so it is released with delete[] once it has been
  // read.
  delete[] text;
  EXPECT_EQ(reread.Points(), dome.Points()) << "the written stream holds the converted points";
  reread.Destroy();
  dome.Destroy();
}

TEST_F(ThreatDomeTest, WrittenStreamReadsBackToTheSameMesh) {
  CLomixThreatDome first(nullptr);
  const std::string stream = Stream(kTriangle, kTriangleLines);
  ASSERT_EQ(first.CreateFromStream(stream.data(), int(stream.size())), 1);
  char* text = nullptr;
  int length = 0;
  ASSERT_EQ(first.SaveThreatDomeToStream(&text, &length), 1);
  CLomixThreatDome second(nullptr);
  EXPECT_EQ(second.CreateFromStream(text, length), 1);
  delete[] text;
  EXPECT_EQ(second.Points(), first.Points());
  EXPECT_EQ(second.Lines(), first.Lines());

  CLomixThreatDome empty(nullptr);
  // A non-null start value shows that a failed save clears the pointer itself; otherwise a caller
  // might delete[] an address that was never allocated.
  text = reinterpret_cast<char*>(1);
  EXPECT_EQ(empty.SaveThreatDomeToStream(&text, &length), 0);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0);
}

TEST_F(ThreatDomeTest, RecordRoundTripAndDrawColour) {
  CThreatDome dome;
  const std::string record = "(TD) 10 20 5 255 1000 2 5 10 80 -5 (XML) <{>" + Stream(kTriangle, kTriangleLines) + "<}>";
  ASSERT_EQ(dome.Load(CString(record.c_str())), 1);
  tRecordedPrimitive* p = engine.Only();
  ASSERT_NE(p, nullptr);
  // Channels are divided by 256, not 255, so full red arrives as 0.99609375 and never quite
  // reaches 1.
  EXPECT_DOUBLE_EQ(p->colour[0], 255 / 256.0);
  EXPECT_EQ(p->colour[1], 0);
  EXPECT_EQ(p->colour[2], 0);
  EXPECT_DOUBLE_EQ(p->colour[3], 0.7);
  dome.m_nColor = 0xFF0000;
  // With redraw off the new blue, 0xFF0000, must not reach the engine, so the third channel stays
  // 0 after Draw.
  dome.SetRedraw(0);
  dome.Draw(0);
  EXPECT_EQ(p->colour[2], 0) << "the redraw flag off changes nothing";

  CThreatDome again;
  ASSERT_EQ(again.Load(dome.GetStringToSave()), 1);
  EXPECT_EQ(again.m_Dome.Points(), kTriangle);
  EXPECT_EQ(again.m_Dome.Lines(), kTriangleLines);
  EXPECT_EQ(again.m_dRange, 1000.0);
  EXPECT_EQ(again.m_dMinElevation, -5.0);
}

// --- The mesh ---

struct tMesh {
  int code = 0;
  std::vector<double> points;
  std::vector<unsigned short> lines;
  // Indices are stored in pairs, one pair a segment. Either direction matches, so a test need not
  // know which end was written first.
  bool HasSegment(int a, int b) const {
    for (size_t i = 0; i + 1 < lines.size(); i += 2)
      if ((lines[i] == a && lines[i + 1] == b) || (lines[i] == b && lines[i + 1] == a)) return true;
    return false;
  }
};

tMesh Compute(double range, double minElevation, double rangeStep, double from, double to, int sectors,
              double height = 2.0) {
  CLomixThreatDome dome(nullptr);
  void* instance = nullptr;
  double centre[3] = {100, height, 0};
  tMesh mesh;
  // The elevation goes in as a vertical opening, 180 - 2 * minElevation: 0 gives 180, -10 gives
  // 200 and -90 gives 360.
  mesh.code = dome.CreateThreatDome(&instance, centre, range, 180 - 2 * minElevation, rangeStep, from, to, sectors);
  mesh.points = dome.Points();
  mesh.lines = dome.Lines();
  // The primitive is removed by hand because it was handed out through the pointer. The points and
  // lines were copied before, so the mesh outlives the local dome.
  if (instance) Lx().PrimitiveRemove(instance);
  return mesh;
}

TEST_F(ThreatDomeTest, SectorCountsOfCreate) {
  struct tRow {
    const char* name;
    double from, to, step;
    double headings[2];  // of the first two sectors
    size_t sectors;      // 0: not checked (the mesh passes the index limit first)
  } const rows[] = {
      {"step 0 uses 0.01", 0, 360, 0, {0, 0.01}, 0},
      {"equal azimuths span 360", 90, 90, 120, {90, 210}, 3},
      {"span 5 step 3 makes 3 sectors", 0, 5, 3, {0, 5.0 / 3}, 3},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The engine is shared by all rows, so the earlier row's moves must go or its headings would
    // be counted again.
    engine.moves.clear();
    CLomixThreatDome dome(nullptr);
    dome.Create(100, 2, 0, 5, 0, 10, row.from, row.to, row.step);
    const std::vector<double> headings = engine.Headings();
    ASSERT_GE(headings.size(), 2u);
    EXPECT_NEAR(headings[0], row.headings[0], 1e-9);
    // The headings are spread evenly over the span and do not follow the step: 5 degrees in 3
    // sectors puts the second at 1.667, not at 3.
    EXPECT_NEAR(headings[1], row.headings[1], 1e-9);
    if (row.sectors) {
      EXPECT_EQ(headings.size(), row.sectors);
    }
  }
}

TEST_F(ThreatDomeTest, RingSpacing) {
  // The pairs place the change from 1 to 2 between 20 and 24, and show that a value as small as 3
  // still answers 1 and not 0.
  const int rows[][2] = {{120, 8}, {24, 2}, {20, 1}, {3, 1}};
  for (const auto& row : rows) EXPECT_EQ(CLomixThreatDome::RingSpacing(row[0]), row[1]) << row[0];
}

TEST_F(ThreatDomeTest, AzimuthPairsMakeFullCirclesOrOpenSectors) {
  struct tRow {
    double from, to;
    bool full;
  } const rows[] = {{0, 360, true}, {360, 0, true}, {0, 0, true}, {90, 0, false}, {-180, 180, false}};
  // The pair decides, not only the span: 0,360 and 360,0 and equal angles close the circle, while
  // -180,180 covers 360 degrees too and stays open.
  for (const tRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.from) + "," + std::to_string(row.to));
    const tMesh mesh = Compute(100, 0, 10, row.from, row.to, 12);
    ASSERT_EQ(mesh.code, 0);
    // Point 0 is the centre, so a segment between 0 and 1 exists only where an open side is drawn.
    EXPECT_EQ(mesh.HasSegment(0, 1), !row.full);
    // An open sector joins its first and last ring points to the centre.
    int toCentre = 0;
    // Counts pairs that end at the centre and start beyond point 1, which leaves out the segment
    // already checked above.
    for (size_t i = 0; i + 1 < mesh.lines.size(); i += 2) toCentre += (mesh.lines[i + 1] == 0 && mesh.lines[i] > 1);
    EXPECT_EQ(toCentre > 0, !row.full);
  }
}

TEST_F(ThreatDomeTest, RangeBelowTheStepSamplesOnceAtTheFullRange) {
  ASSERT_EQ(Compute(5, 0, 10, 0, 360, 4).code, 0);
  // A step of 10 would overshoot a range of 5, so the single sample has to lie at 5. Moves of
  // distance 0 are let through as well.
  for (const auto& move : engine.moves) EXPECT_TRUE(move.distance == 0 || move.distance == 5) << move.distance;
}

TEST_F(ThreatDomeTest, LowestElevationMinus90RingsFromMinus72) {
  ASSERT_EQ(Compute(100, -90, 10, 0, 360, 12).code, 0);
  // Pitches are rounded to thousandths so that the exact lookup in the set below is not upset by
  // floating-point noise.
  std::set<double> pitches;
  for (const auto& move : engine.moves)
    if (move.distance != 0) pitches.insert(std::round(move.pitch * 1000) / 1000);
  // Ten pitches 18 degrees apart: i = 0 is -90, i = 1 is -72 and i = 9 is 72.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(pitches.count(-90 + 18 * i)) << -90 + 18 * i;
}

TEST_F(ThreatDomeTest, BlockingSampleAtHeightZeroAddsNoPoint) {
  // Flat ground at 0: rays below the horizon are blocked but add nothing,
  // so the mesh has as many points as one whose rays never meet the ground.
  const tMesh blocked = Compute(200, -10, 10, 0, 360, 12);
  const tMesh free = Compute(200, 0, 10, 0, 360, 12);
  ASSERT_EQ(blocked.code, 0);
  EXPECT_EQ(blocked.points.size(), free.points.size());
  // The slope is set only after both flat meshes were computed, since every later computation with
  // this engine sees it.
  engine.slope = 0.01;  // the same ground, no longer exactly 0 east of x = 0
  EXPECT_GT(Compute(200, -10, 10, 0, 360, 12).points.size(), blocked.points.size());
}

TEST_F(ThreatDomeTest, ProgressReportsZeroThenThePreviousPercentThen100) {
  // Lambdas without captures can reach only static variables, hence the statics here and for the
  // reports. They outlive the test, so each is reset before use.
  static long long ticks;
  ticks = 0;
  static const CLomixThreatDome::tClock clock{[](long long* f) {
                                                *f = 1000;  // a tick is a millisecond
                                                return true;
                                              },
                                              [](long long* c) {
                                                // Every reading moves the clock on by 2 ms, so the
                                                // reports depend on how often the clock is read and
                                                // not on the speed of the machine.
                                                ticks += 2;
                                                *c = ticks;
                                                return true;
                                              }};
  CLomixThreatDome::SetClock(&clock);
  static std::vector<unsigned long> reports;
  reports.clear();
  CLomixThreatDome dome(nullptr);
  // Answering 0 lets the computation run on to its closing report of 100.
  dome.m_pfnProgress = [](char*, unsigned long percent, void*) {
    reports.push_back(percent);
    return 0;
  };
  ASSERT_EQ(dome.Create(100, 2, 0, 100, 0, 10, 0, 30, 3), 1);
  EXPECT_EQ(reports, (std::vector<unsigned long>{0, 10, 30, 50, 70, 100}));
}

TEST_F(ThreatDomeTest, ComputedIndicesStayBelowThePointCount) {
  engine.slope = 0.2;
  // The wall stands halfway along the range of 3000, so some rays are blocked and others are not,
  // and the points differ from ray to ray.
  engine.wallX = 1500;
  engine.wallHeight = 40;
  for (const int sectors : {3, 120, 1000, 3000}) {
    SCOPED_TRACE(sectors);
    const tMesh mesh = Compute(3000, -20, 10, 0, 360, sectors);
    // Large sector counts may run out of 16-bit indices, and 20024 is then a proper answer. The
    // indices are checked in both cases.
    EXPECT_TRUE(mesh.code == 0 || mesh.code == 20024) << mesh.code;
    const size_t count = mesh.points.size() / 3;
    for (unsigned short index : mesh.lines) ASSERT_LT(index, count);
    if (mesh.code == 0) {
      EXPECT_LT(mesh.lines.size(), 65536u);
    }
  }
}

TEST_F(ThreatDomeTest, NullOrZeroArgumentsAnswer20004) {
  CLomixThreatDome dome(nullptr);
  double centre[3] = {0, 0, 0};
  void* instance = nullptr;
  // Each call spoils one argument and leaves the rest usable: the result pointer, the range, the
  // range step and the sector count.
  EXPECT_EQ(dome.CreateThreatDome(nullptr, centre, 100, 180, 10, 0, 360, 12), 20004);
  EXPECT_EQ(dome.CreateThreatDome(&instance, centre, 0, 180, 10, 0, 360, 12), 20004);
  EXPECT_EQ(dome.CreateThreatDome(&instance, centre, 100, 180, 0, 0, 360, 12), 20004);
  EXPECT_EQ(dome.CreateThreatDome(&instance, centre, 100, 180, 10, 0, 360, 0), 20004);
}

}  // namespace
}  // namespace orvtest

namespace orvtest {
namespace {

// The selection box as the shape seam makes it: a shape that records how
// it is set up.
class RecordingBox : public TestMoveable {
 public:
  // The count of living boxes lets the test see when the dome creates and deletes its box, without
  // holding the box itself.
  RecordingBox() { ++alive; }
  ~RecordingBox() override { --alive; }
  void SetDimensions(double w, double d, double h, unsigned long& flags) override {
    calls.push_back("Dimensions(" + std::to_string(std::lround(w)) + "," + std::to_string(std::lround(d)) + "," +
                    std::to_string(std::lround(h)) + "," + std::to_string(flags) + ")");
  }
  int SetPosition(double x, double y, double height, double, double, double) override {
    calls.push_back("Position(" + std::to_string(std::lround(x)) + "," + std::to_string(std::lround(y)) + "," +
                    std::to_string(std::lround(height)) + ")");
    return 1;
  }
  void Show(int on) override {
    // The base call keeps the shape's real shown state; the line after it only logs the call.
    TestMoveable::Show(on);
    calls.push_back("Show(" + std::to_string(on) + ")");
  }
  static inline int alive = 0;
  // This is not cleared when a box dies, so read it only while alive is above 0.
  static inline RecordingBox* last = nullptr;
  std::vector<std::string> calls;
};

class BoxShapes : public IShapeServices {
 public:
  BoxShapes() {
    InstallShapeServices(this);
    // The dome asks the registered creator for its box, so this is where the test gets hold of the
    // pointer.
    RegisterShapeCreator(2000, 0, [](int) -> CMoveable2* { return RecordingBox::last = new RecordingBox(); });
  }
  ~BoxShapes() override {
    ResetShapeCreators();
    InstallShapeServices(nullptr);
  }
  int InitShape(CMoveable2*, COLORREF line, double opacity, COLORREF fill, int heightType, int group,
                const CString&) override {
    // std::to_string writes a double with six decimals, which is why the opacity appears as
    // 0.000000 in the expected text.
    inits.push_back(std::to_string(line) + "/" + std::to_string(opacity) + "/" + std::to_string(fill) + "/" +
                    std::to_string(heightType) + "/" + std::to_string(group));
    return 0;
  }
  void SetCornerAngle(CMoveable2* shape, double degrees) override {
    if (shape == RecordingBox::last)
      RecordingBox::last->calls.push_back("CornerAngle(" + std::to_string(std::lround(degrees)) + ")");
  }
  std::vector<std::string> inits;
};

TEST_F(ThreatDomeTest, SelectionBoxSurroundsTheDomeWhileSelected) {
  // Declared before the dome and so destroyed after it: the dome's destructor still finds the
  // shape services installed when it deletes its box.
  BoxShapes shapes;
  CThreatDome dome;
  dome.m_dX = 100;
  dome.m_dY = 200;
  dome.m_dHeight = 2;
  dome.m_dRange = 1000;
  // 30 degrees below the horizon over a range of 1000 reaches 500 down. The box is therefore 1000
  // + 500 = 1500 high and its base lies at 2 - 500 = -498.
  dome.m_dMinElevation = -30;
  dome.ShowSelected(1);
  ASSERT_EQ(RecordingBox::alive, 1);
  EXPECT_EQ(shapes.inits, (std::vector<std::string>{"65535/0.000000/0/0/-1"}));
  // D = 2000, w = D + 0.05 * sqrt(2 D^2) = 2141, B = sin(30) * 1000 = 500;
  // turning redraw on draws the box, which shows it.
  EXPECT_EQ(RecordingBox::last->calls,
            (std::vector<std::string>{"CornerAngle(0)", "Dimensions(0,0,0,7)", "Position(0,0,0)", "Show(1)", "Show(0)",
                                      "Dimensions(2141,2141,1500,7)", "Position(100,200,-498)", "Show(1)"}));
  EXPECT_EQ(dome.m_bSelected, 1);
  dome.ShowSelected(0);
  EXPECT_EQ(RecordingBox::alive, 0);
  EXPECT_EQ(dome.m_bSelected, 0);
  dome.ShowSelected(0);  // without a box: only the flag

  dome.Show(0);
  dome.ShowSelected(1);
  EXPECT_EQ(RecordingBox::alive, 0) << "a hidden dome shows no box";
  // Showing the dome again does not bring a box by itself here; the selection is asked for once
  // more.
  dome.Show(1);
  dome.ShowSelected(1);
  EXPECT_EQ(RecordingBox::alive, 1);
  // Hiding a selected dome and then clearing its selection still removes
  // the box and the flag: only selecting a hidden dome is refused.
  dome.Show(0);
  dome.ShowSelected(0);
  EXPECT_EQ(RecordingBox::alive, 0);
  EXPECT_EQ(dome.m_bSelected, 0);
  dome.Show(1);
  dome.ShowSelected(1);
  EXPECT_EQ(RecordingBox::alive, 1);
}  // the destructor deletes the box

}  // namespace
}  // namespace orvtest
