// The routes' project-file sections, written by Save and read back by Load,
// new routes from the page, and the route line on the terrain.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/shared/Messages.h"
#include "app/objects/identity/SerialNum.h"
#include "app/view/route/Route.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/support/TempDir.h"
#include "tests/support/gdi/RecordingMenu.h"
#include "wximpl/dialogs/MessageBox.h"

namespace orvtest {
namespace route_sections_test {
namespace {

// The fakes are members, so they exist before SetUp and outlive each test body. Routes are built
// by Waypoints and Pattern, turned into text by Written through a real file in the temporary
// folder, and loaded by Read straight from memory, which lets a test alter the text in between.
class RouteSectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CRoute::ResetStaticsForTests();
    CSerialNum::ResetForTests();
    tree.hasTree = true;
    // Message texts are collected in boxes instead of being shown, and the caller gets the answer
    // 1. The lambda captures this, so TearDown has to take the hook out before the fixture goes
    // away.
    SetOvMessageBoxCall([this](void*, const char* text, const char*, UINT) {
      boxes.push_back(text ? text : "");
      return 1;
    });
    path = dir.file("routes.ovf");
  }
  void TearDown() override {
    SetOvMessageBoxCall(nullptr);
    // Reset here as well as in the test that changes it, because a failed ASSERT leaves that test
    // early, with the offset still set to 1000.
    CSerialNum::m_nSerialAdjust = 0;
  }

  // Builds a waypoint route of count points and appends it to the list. The returned pointer is
  // for setting or comparing fields; no test deletes it. The message number goes to point 1 alone,
  // so a route of one point never carries msg.
  CRouteData* Waypoints(CRoute& into, int count, int msg = -1) {
    auto* item = new CRouteData(1);
    item->SetType(CRouteData::kTypeWaypoints);
    item->SetRouteDescription("Harbour tour", 0);
    item->SetRouteFileName("INTERNAL", 0);
    item->SetSerialNumber();
    for (int i = 0; i < count; ++i) {
      CRoutePoint p;
      // Each point differs from its neighbours, so swapped or repeated points show up. Point 2,
      // for example, gets x 10.12545678, y 45.496 and height 122.5. The eight decimals of x matter
      // to the 1e-8 comparison after reading back.
      p.m_dX = 10.12345678 + i * 0.001, p.m_dY = 45.5 - i * 0.002, p.m_dHeight = 120.5 + i;
      p.m_dGroundHeight = 3, p.m_dPitch = -5, p.m_dYaw = 30 + i, p.m_dRoll = 1, p.m_dSpeed = 50 + i;
      p.m_dTurnSpeed = 20, p.m_dSpeedAccel = 4, p.m_dCameraYaw = 10, p.m_dCameraPitch = -20;
      // Point 1 has a time of 2.5 and the message; the other points have -1 for both.
      p.m_dTimeFromPrev = i == 1 ? 2.5 : -1, p.m_nMsg = i == 1 ? msg : -1;
      AppendRoutePoint(item->m_Points, item->m_nLastPoint, p);
    }
    into.AppendRoute(item);
    return item;
  }
  // Builds a pattern route, which has no waypoints. It clears m_bUseRouteElevation but leaves
  // m_bUseRouteSpeed as the new object has it; the read-back test expects 0 and 1 for the two.
  CRouteData* Pattern(CRoute& into, int rounds, int kind = 1) {
    auto* item = new CRouteData(1);
    item->SetType(CRouteData::kTypePattern);
    item->SetRouteDescription("Over the bridge", 0);
    item->SetSerialNumber();
    item->m_bUseRouteElevation = 0;
    item->m_nRounds = rounds, item->m_nKind = kind;
    item->m_dRefX = 10.5, item->m_dRefY = 45.25, item->m_dStartX = 10.51, item->m_dStartY = 45.26;
    item->m_dElevation = 800, item->m_dSpeed = 133.25;
    into.AppendRoute(item);
    return item;
  }
  // The project text the writer makes of the routes.
  std::string Written(CRoute& from) {
    COVProfile writer;
    // EXPECT and not ASSERT, here and in the next two helpers: a fatal assertion returns without a
    // value and does not compile in a function that returns one.
    EXPECT_EQ(writer.OpenFileForWriting(path.c_str()), 1);
    from.Save(writer, CString());
    // Writing has to be ended before the file is opened again below, so that the whole text is
    // there to read.
    writer.EndWritingFile();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The routes read from a project text; Load's answer in *answer.
  int Read(CRoute& into, const std::string& text, int* answer = nullptr) {
    COVProfile reader;
    EXPECT_EQ(reader.SetFile(text.data(), text.size()), 1);
    const int got = into.Load(reader, 0);
    if (answer) *answer = got;
    // The count covers the whole list, including routes that were there before the load. If Load
    // throws, neither the count nor *answer is delivered.
    return into.GetNumberOfRoutes();
  }
  // Changes the first occurrence only. If the passage is not found, the test fails here and names
  // it; otherwise a case could run on unaltered text without anyone noticing.
  static std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }

  FakeAppServices app;
  FakeObjectTree tree;
  std::vector<std::string> boxes;
  TempDir dir;
  std::string path;
};

TEST_F(RouteSectionsTest, WrittenRoutesReadBackFieldByField) {
  CRoute written;
  CRouteData* a = Waypoints(written, 3, 12);
  // Set before saving. m_bUseRouteSpeed becomes 0 while the flags not named here stay as
  // constructed, so the expected list below mixes set and untouched values.
  a->m_bRoundTrip = 1, a->m_bRelativeHeight = 1, a->m_bUseRouteSpeed = 0, a->m_bShowRouteOnMap = 1;
  CRouteData* b = Pattern(written, 4);
  const std::string text = Written(written);

  CRoute read;
  ASSERT_EQ(Read(read, text), 2) << text;
  const CRouteData* ra = read.GetRouteData(0);
  ASSERT_EQ(ra->GetType(), CRouteData::kTypeWaypoints);
  EXPECT_STREQ(ra->GetRouteDescription(), "Harbour tour");
  EXPECT_STREQ(ra->GetRouteFileName(), "INTERNAL");
  EXPECT_EQ(ra->m_nSerialNumber, a->m_nSerialNumber);
  // Compared as one vector, so a failure prints all seven flags together. The second entry is the
  // cleared m_bUseRouteSpeed.
  EXPECT_EQ((std::vector<int>{ra->m_bUseRouteElevation, ra->m_bUseRouteSpeed, ra->m_bUseRouteCameraOffset,
                              ra->m_bChangeFlightPitch, ra->m_bRoundTrip, ra->m_bRelativeHeight,
                              ra->m_bShowRouteOnMap}),
            (std::vector<int>{1, 0, 1, 1, 1, 1, 1}));
  // m_nLastPoint is an index and not a count: three points give 2. It is asserted because the loop
  // below indexes the points up to it.
  ASSERT_EQ(ra->m_nLastPoint, 2);
  for (int i = 0; i <= 2; ++i) {
    const CRoutePoint& w = a->m_Points[i];
    const CRoutePoint& r = ra->m_Points[i];
    // Coordinates must survive the text to 1e-8, while the twelve other values only need 1e-3.
    EXPECT_NEAR(r.m_dX, w.m_dX, 1e-8);
    EXPECT_NEAR(r.m_dY, w.m_dY, 1e-8);
    const double wrote[12] = {w.m_dHeight, w.m_dGroundHeight, w.m_dPitch, w.m_dYaw, w.m_dRoll, w.m_dSpeed,
                              w.m_dTurnSpeed, w.m_dSpeedAccel, w.m_dCameraYaw, w.m_dCameraPitch, w.m_dReserved,
                              w.m_dTimeFromPrev};
    const double got[12] = {r.m_dHeight, r.m_dGroundHeight, r.m_dPitch, r.m_dYaw, r.m_dRoll, r.m_dSpeed,
                            r.m_dTurnSpeed, r.m_dSpeedAccel, r.m_dCameraYaw, r.m_dCameraPitch, r.m_dReserved,
                            r.m_dTimeFromPrev};
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(got[k], wrote[k], 1e-3) << i << " " << k;
    EXPECT_EQ(r.m_nMsg, w.m_nMsg) << i;
  }
  const CRouteData* rb = read.GetRouteData(1);
  ASSERT_EQ(rb->GetType(), CRouteData::kTypePattern);
  EXPECT_STREQ(rb->GetRouteDescription(), "Over the bridge");
  EXPECT_EQ(rb->m_nSerialNumber, b->m_nSerialNumber);
  EXPECT_EQ((std::vector<double>{double(rb->m_bUseRouteElevation), double(rb->m_bUseRouteSpeed),
                                 double(rb->m_nRounds), double(rb->m_nKind), rb->m_dRefX, rb->m_dRefY, rb->m_dStartX,
                                 rb->m_dStartY, rb->m_dElevation, rb->m_dSpeed}),
            (std::vector<double>{0, 1, 4, 1, 10.5, 45.25, 10.51, 45.26, 800, 133.25}));
  // Loading leaves no route selected.
  EXPECT_EQ(read.GetSelectedRoute(), -1);
}

TEST_F(RouteSectionsTest, ReaderCases) {
  // Routes 0 and 1 are waypoint routes with 2 and 3 points, routes 2 and 3 are patterns with 0 and
  // 2 rounds. Only route 1 carries a message number.
  CRoute source;
  Waypoints(source, 2);
  Waypoints(source, 3, 5);
  Pattern(source, 0);
  Pattern(source, 2, 0);
  const std::string text = Written(source);

  // The answer is what Load returns, and box is a part of the first message, or null when none may
  // appear. Renaming key 2 to 5 leaves 0, 1 and 3, and two routes are read: reading ends at the
  // first missing number and does not go on to 3. A bad index value gives answer 0 but keeps route
  // 0, whereas a bad route is skipped with a message and the answer stays 1.
  struct Row {
    const char* what;
    std::string text;
    int routes, answer;
    const char* box;
  } rows[] = {
      {"all four", text, 4, 1, nullptr},
      {"keys 0, 1 and 3: two", Replace(text, "\n2 = ", "\n5 = "), 2, 1, nullptr},
      {"a value not starting with a number", Replace(text, "\n1 = 1", "\n1 = x1"), 1, 0,
       "The routes of the project file cannot be read."},
      {"a missing points section goes on", Replace(text, "[ROUTE_0_POINTS]", "[ROUTE_9_POINTS]"), 3, 1,
       "cannot be read and is skipped"},
      {"a pattern line without its word (mended)", Replace(text, "<{>PATTERN<}> 0 1 0 1", "<{>PATTERM<}> 0 1 0 1"), 3, 1,
       "cannot be read and is skipped"},
  };
  for (const Row& row : rows) {
    // The fixture's list gathers messages across loads, so it is emptied for each row; otherwise
    // front() could be an earlier row's message.
    boxes.clear();
    CRoute read;
    int answer = -1;
    EXPECT_EQ(Read(read, row.text, &answer), row.routes) << row.what;
    EXPECT_EQ(answer, row.answer) << row.what;
    if (row.box) {
      // Fatal, because front() on an empty vector is undefined.
      ASSERT_FALSE(boxes.empty()) << row.what;
      EXPECT_NE(boxes.front().find(row.box), std::string::npos) << row.what << ": " << boxes.front();
    } else {
      EXPECT_TRUE(boxes.empty()) << row.what;
    }
  }

  CRoute read;
  ASSERT_EQ(Read(read, text), 4);
  EXPECT_EQ(read.GetRouteData(2)->m_nRounds, 3) << "rounds 0 read as 3";
  EXPECT_EQ(read.GetRouteData(1)->m_Points[1].m_nMsg, 5);
  // Route 0 was written with message -1, and it comes back as -1.
  EXPECT_EQ(read.GetRouteData(0)->m_Points[1].m_nMsg, -1);
}

TEST_F(RouteSectionsTest, WaypointLinesAndDroppedRoutes) {
  CRoute source;
  Waypoints(source, 2, 5);
  const std::string text = Written(source);
  // The offset is added to a message number on reading: 5 + 1000 = 1005. A point without the (Msg)
  // part stays at -1 and is not shifted to 999.
  struct Row {
    const char* what;
    std::string text;
    unsigned long adjust;
    int msg;
  } rows[] = {
      {"an import offset", text, 1000, 1005},
      {"no (Msg) part", Replace(text, "(Msg) 5", ""), 1000, -1},
  };
  for (const Row& row : rows) {
    // Set before the load, since it is applied while the lines are read.
    CSerialNum::m_nSerialAdjust = row.adjust;
    CRoute read;
    ASSERT_EQ(Read(read, row.text), 1) << row.what;
    EXPECT_EQ(read.GetRouteData(0)->m_Points[1].m_nMsg, row.msg) << row.what;
  }
  // The loads below expect numbers without an offset.
  CSerialNum::m_nSerialAdjust = 0;

  // One waypoint: written with a warning, dropped by the reader; a
  // pattern without points is kept.
  CRoute single;
  Waypoints(single, 1);
  Pattern(single, 3);
  const std::string singleText = Written(single);
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("will not be saved"), std::string::npos);
  CRoute read;
  ASSERT_EQ(Read(read, singleText), 1);
  EXPECT_EQ(read.GetRouteData(0)->GetType(), CRouteData::kTypePattern);

  // Each route reads its own sections, also after a dropped one and when
  // read into a list that already holds a route.
  CRoute mixed;
  for (int count : {2, 1, 3, 5}) Waypoints(mixed, count);
  const std::string mixedText = Written(mixed);
  for (const int before : {0, 1}) {
    SCOPED_TRACE(before);
    CRoute back;
    if (before) Waypoints(back, 4);
    ASSERT_EQ(Read(back, mixedText), before + 3);
    // The counts 2, 1, 3 and 5 lose the single-point route, which leaves last indices 1, 2 and 4.
    // With a route already in the list, these three start at index 1 and not 0.
    EXPECT_EQ(back.GetRouteData(before + 0)->m_nLastPoint, 1);
    EXPECT_EQ(back.GetRouteData(before + 1)->m_nLastPoint, 2);
    EXPECT_EQ(back.GetRouteData(before + 2)->m_nLastPoint, 4);
  }

  // The point array grows by 400.
  for (int count : {400, 401}) {
    CRoute big, back;
    Waypoints(big, count);
    ASSERT_EQ(Read(back, Written(big)), 1);
    // The array's size is its capacity, and m_nLastPoint tells how much of it is used. 400 points
    // fill the first block exactly without adding another; the 401st brings the size to 800.
    EXPECT_EQ(back.GetRouteData(0)->m_Points.size(), count == 400 ? 400u : 800u);
    EXPECT_EQ(back.GetRouteData(0)->m_nLastPoint, count - 1);
  }

  // A malformed number throws out of the load; nothing is kept or leaked.
  CRoute broken;
  // Hits the x of the first waypoint, turning 10.12345678 into x10.12345678. Since Read does not
  // return here, the count below is asked of the list itself.
  EXPECT_THROW(Read(broken, Replace(text, "WayPoint = 10", "WayPoint = x10")), CProfileError);
  EXPECT_EQ(broken.GetNumberOfRoutes(), 0);
}

TEST_F(RouteSectionsTest, AddRouteFromThePage) {
  CRoute route;
  CString error;
  CRouteData* item = route.AddRoute(nullptr, 1, "Evening", nullptr, error);
  ASSERT_NE(item, nullptr) << static_cast<const char*>(error);
  EXPECT_STREQ(item->GetRouteDescription(), "Evening");
  EXPECT_STREQ(item->GetRouteFileName(), "INTERNAL");
  EXPECT_EQ(item->m_bRelativeHeight, 1);
  EXPECT_EQ(tree.added.size(), 1u);
  // The route added above has no waypoints yet, and while such a route is in the list a second one
  // is refused with null and an error text.
  EXPECT_EQ(route.AddRoute(nullptr, 0, "Again", nullptr, error), nullptr);
  EXPECT_STREQ(error, "Empty route already exist");

  // A waypoint array by its dimension count: the platform's arrays report
  // none; a one-dimensional one fails on its lower bound. Either way the
  // empty route stays and nothing is read from the array.
  const struct {
    // A function pointer, to which the captureless lambdas below convert. No function and a count
    // of 2 give the same error; only a count of 1 gets past the dimension check, to fail at the
    // lower bound.
    CRoute::tArrayDimensions dimensions;
    const char* error;
  } arrays[] = {{nullptr, "Type Mismatch in Parameter. Pass a one-dimensional array"},
                {[](void*) { return 1u; }, "Unexpected Failure while getting array LBound"},
                {[](void*) { return 2u; }, "Type Mismatch in Parameter. Pass a one-dimensional array"}};
  for (const auto& row : arrays) {
    SCOPED_TRACE(row.error);
    CRoute other;
    other.SetArrayDimensionQuery(row.dimensions);
    // Only the address of this int is passed. The dimension functions ignore their argument, so no
    // real array is needed.
    int array = 0;
    EXPECT_EQ(other.AddRoute(&array, 0, "Array", nullptr, error), nullptr);
    EXPECT_STREQ(error, row.error);
    EXPECT_EQ(other.GetNumberOfRoutes(), 1) << "the empty route stays";
  }

  // Comes last because the tree is shared by the whole test. The new, empty list keeps the
  // "already exist" refusal out of the way.
  tree.hasTree = false;
  CRoute without;
  EXPECT_EQ(without.AddRoute(nullptr, 0, "No tree", nullptr, error), nullptr);
  EXPECT_STREQ(error, "Initialization error");
}

TEST_F(RouteSectionsTest, RouteLineOnTheTerrain) {
  RecordingEntries entries;
  entries.Answer({"PrimitiveAddVector", "PrimitiveSetOutlineColor", "PrimitiveSetFillMode", "PrimitiveSetDrawingMode",
                  "PrimitiveRemove"},
                 0);
  CRoute route;
  Waypoints(route, 3);
  Waypoints(route, 1);
  // The rows run one after the other on the same route list, so a row starts with the view state
  // the previous one left. The lines column counts PrimitiveAddVector calls made by selecting and
  // viewing together.
  struct Row {
    const char* what;
    int selected, view, lines;
  } rows[] = {{"a route of three", 0, 1, 1}, {"not shown", 0, 0, 0}, {"one waypoint", 1, 1, 0}, {"no selection", -1, 1, 0}};
  for (const Row& row : rows) {
    entries.calls.clear();
    route.SetSelectedRoute(row.selected);
    route.ViewOnTerrain(row.view);
    EXPECT_EQ(entries.Count("PrimitiveAddVector"), row.lines) << row.what;
    // The flag follows the request even where no line can be drawn, as with one waypoint or no
    // selection.
    EXPECT_EQ(route.m_bViewOnTerrain, row.view) << row.what;
  }
  route.SetSelectedRoute(0);
  entries.calls.clear();
  route.ViewOnTerrain(1);
  const std::vector<tLomixCall> line = entries.Calls("PrimitiveAddVector");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0].args[1], 3) << "three vertices";
  const std::vector<tLomixCall> colour = entries.Calls("PrimitiveSetOutlineColor");
  ASSERT_EQ(colour.size(), 1u);
  // The first argument is skipped, the rest are red, green, blue and a final 1. Red is the low
  // byte of 0x8000FF: 0xFF gives 1, 0x00 gives 0 and 0x80 gives 128 / 255, about 0.502.
  EXPECT_EQ(std::vector<double>(colour[0].args.begin() + 1, colour[0].args.end()),
            (std::vector<double>{1, 0, 128 / 255.0, 1}))
      << "0x8000FF: red 255, blue 128";
  EXPECT_EQ(entries.Calls("PrimitiveSetDrawingMode").at(0).args[1], 1) << "drawn into the terrain";
}

// Starting a route draws its line again over the played points; deleting
// the route the line shows (as the selected or the played one) takes the
// line with it.
TEST_F(RouteSectionsTest, StartingAndDeletingRedrawTheRouteLine) {
  RecordingEntries entries;
  entries.Answer({"PrimitiveAddVector", "PrimitiveSetOutlineColor", "PrimitiveSetFillMode", "PrimitiveSetDrawingMode",
                  "PrimitiveRemove"},
                 0);
  int line = 0;
  // Gives the drawn line a handle that is not null. The variable is declared before the route, so
  // it outlives it.
  entries.handles["PrimitiveAddVector"] = &line;
  CRoute route;
  // The flag is set directly and not through ViewOnTerrain, so the line counted after StartRoute
  // comes from starting the route.
  route.m_bViewOnTerrain = 1;
  Waypoints(route, 3);
  Waypoints(route, 3);
  entries.calls.clear();
  route.StartRoute(1);
  EXPECT_EQ(entries.Count("PrimitiveAddVector"), 1) << "the played route's line";
  route.Stop();
  route.SetSelectedRoute(0);
  route.ViewOnTerrain(1);
  // The calls were not cleared after StartRoute, so this is a running total: one line from
  // starting, and one from Stop, the selection and ViewOnTerrain together.
  ASSERT_EQ(entries.Count("PrimitiveAddVector"), 2) << "the selected route's line";
  entries.calls.clear();
  route.CommandID(CTreeData::kCmdDelete, 0, CString());
  EXPECT_EQ(entries.Count("PrimitiveRemove"), 1) << "the deleted route's line";

  // A route deleted while it plays: its line is drawn from the playback's
  // copy of its waypoints, and goes with it.
  Waypoints(route, 3);
  route.StartRoute(1);
  // Without a running playback the deletion below would not test the played route's line.
  ASSERT_EQ(route.IsPlaying(1), 1);
  entries.calls.clear();
  route.CommandID(CTreeData::kCmdDelete, 1, CString());
  EXPECT_EQ(entries.Count("PrimitiveRemove"), 1) << "the played route's line";
  EXPECT_EQ(route.GetNumberOfRoutes(), 1);

  // Menus load nothing here: nothing is set, and the item's icon is 1.
  RecordingMenu menu;
  CRouteData* left = route.GetRouteData(0);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(route.GetNumberOfRoutes(), 1);
  EXPECT_EQ(left->LoadMenu(&menu), 0);
  EXPECT_TRUE(menu.calls.empty());
  EXPECT_EQ(left->GetIconIndex(), 1);
}

}  // namespace
}  // namespace route_sections_test
}  // namespace orvtest
