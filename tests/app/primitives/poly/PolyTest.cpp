// Polylines and polygons on a projected terrain: the record read and
// written, the vertex operations, the interactive creation, moving the
// shape, and records that cannot be read, alone and inside a project.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/project/OVProfile.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "app/primitives/poly/PolyShapeServices.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/primitives/poly/PolyFixture.h"

namespace {

// Returns a copy of the coordinates as one flat run of x, height, y for each vertex, so vertex i
// has its height at index 3 * i + 1. The expected lists in the tests below use the same order.
std::vector<double> Vertices(CPrimitive2Poly& shape) { return shape.m_Vertices; }

class PolyRecordTest : public orvtest::PolyTest {};

// The ninth number of a record is the height type and the tenth the vertex count. With type 1 the
// stored x and y become offsets from their mean: 10 and 12 average 11, giving -1 and 1, while the
// heights 3 and 5 stay and the relative height comes from the tag. With type 0 the tag's 15 is
// passed over and the relative height is the mean of 3 and 5, which is 4.
TEST_F(PolyRecordTest, RecordsLoadTheirVerticesAndPivotPart) {
  struct tRow {
    const char* name;
    std::string record;
    int loaded;
    COLORREF line;
    int heightType;
    double relative;
    std::vector<double> vertices;
  } rows[] = {
      {"the green two-vertex polyline", "0 0 0 255 0 0 0 0 0 2 10 0 20 11 0 21 ", 1, 0x00FF00, 0, 0, {10, 0, 20, 11, 0, 21}},
      {"height type 1 with PvtRlt 15: offsets around the mean",
       "0 0 0 255 0 0 0 0 1 2 10 3 20 12 5 22 (PvtRlt) 15 ", 1, 0x00FF00, 1, 15, {-1, 3, -1, 1, 5, 1}},
      {"height type 0 ignores the PvtRlt tag", "0 0 0 255 0 0 0 0 0 2 10 3 20 12 5 22 (PvtRlt) 15 ", 1, 0x00FF00, 0, 4,
       {10, 3, 20, 12, 5, 22}},
      {"one vertex loads but is not drawn", "1 0 0 0 0 0 0 0 0 1 5 0 5 ", 1, 0, 0, 0, {5, 0, 5}},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    entries.calls.clear();
    // The kind is passed to the constructor before the record is read, so it is taken from the
    // record's own first character to make the two agree.
    CPrimitive2Poly shape(row.record[0] == '1' ? 1 : 0);
    ASSERT_EQ(shape.Load(CString(row.record.c_str())), row.loaded);
    EXPECT_EQ(shape.m_nHeightType, row.heightType);
    EXPECT_EQ(shape.m_LineColor, row.line);
    EXPECT_NEAR(shape.m_dHeight, row.relative, 1e-9);
    const std::vector<double> got = Vertices(shape);
    // The sizes must match before the loop, which indexes the expected list by the loaded one.
    ASSERT_EQ(got.size(), row.vertices.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], row.vertices[i], 1e-6) << "coordinate " << i;
    // Load draws by itself: six coordinates make two vertices, the least that reaches the engine,
    // and they go over in a single call.
    EXPECT_EQ(entries.Count("PrimitiveAddVector"), row.vertices.size() >= 6 ? 1 : 0);
  }
}

// Compares the loaded state of two shapes, not the two texts, so the written record may format its
// numbers differently. For the second record the x values 100, 110, 120 are held as -10, 0, 10,
// and the re-read shape must hold those offsets again.
TEST_F(PolyRecordTest, RecordsWrittenAreReadBackAlike) {
  for (const char* record : {"1 0.5 255 0 0 0 0 255 0 3 1 2 3 4 5 6 7 8 9 ",
                             "0 0 0 0 0 0 0 0 1 3 100 1 200 110 2 210 120 3 205 (PvtRlt) 7.5 "}) {
    SCOPED_TRACE(record);
    CPrimitive2Poly first(record[0] == '1' ? 1 : 0);
    ASSERT_EQ(first.Load(CString(record)), 1);
    const CString written = first.GetStringToSave();
    CPrimitive2Poly second(record[0] == '1' ? 1 : 0);
    ASSERT_EQ(second.Load(written), 1) << static_cast<const char*>(written);
    EXPECT_EQ(second.m_nHeightType, first.m_nHeightType);
    EXPECT_NEAR(second.m_dHeight, first.m_dHeight, 1e-6);
    // Stops the test on a differing count, because the loop below indexes both vertex lists with
    // the size of the first.
    ASSERT_EQ(second.m_nNumOfVertices, first.m_nNumOfVertices);
    for (size_t i = 0; i < first.m_Vertices.size(); ++i)
      EXPECT_NEAR(second.m_Vertices[i], first.m_Vertices[i], 1e-5) << "coordinate " << i;
  }
}

// A copy is filled from the original's record alone: it gets the same
// outline, kind and height type, and a polygon stays a polygon.
TEST_F(PolyRecordTest, ACopyOfALoadedShapeHoldsItsOutline) {
  for (const char* record : {"1 0.5 255 0 0 0 0 255 0 3 1 2 3 4 5 6 7 8 9 ",
                             "0 0 0 0 0 0 0 0 1 3 100 1 200 110 2 210 120 3 205 (PvtRlt) 7.5 "}) {
    SCOPED_TRACE(record);
    CPrimitive2Poly original(record[0] == '1' ? 1 : 0);
    ASSERT_EQ(original.Load(CString(record)), 1);
    // CreateCopy hands back a raw pointer to the base type; the unique_ptr frees it at the end of
    // each round, and the cast below only borrows it.
    std::unique_ptr<CMoveable2> made(original.CreateCopy(0));
    auto* copy = dynamic_cast<CPrimitive2Poly*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_bPolygon, original.m_bPolygon);
    EXPECT_EQ(copy->m_nHeightType, original.m_nHeightType);
    EXPECT_NEAR(copy->m_dHeight, original.m_dHeight, 1e-6);
    ASSERT_EQ(copy->m_nNumOfVertices, original.m_nNumOfVertices);
    for (size_t i = 0; i < original.m_Vertices.size(); ++i)
      EXPECT_NEAR(copy->m_Vertices[i], original.m_Vertices[i], 1e-5) << "coordinate " << i;
  }
}

// Every row shares the nine leading fields and differs from the vertex count on. A failed Load
// must return 0 and leave the shape with no vertices, even when, as in the rows with a bad second
// vertex, the first one was readable. The count of 1,000,000,000 would need 24 GB of doubles if
// storage were reserved before any vertex was read.
TEST_F(PolyRecordTest, UnreadableRecordsFailWithOneWarningNamingThem) {
  const std::string common = "0 0 0 255 0 0 0 0 0 ";
  struct tRow {
    const char* name;
    std::string vertexPart;
  } rows[] = {
      {"count -1", "-1 "},
      {"count 1,000,000,000 and no vertices", "1000000000 "},
      {"a vertex at -13,000,000", "2 1 0 1 2 -13000000 2 "},
      {"a letter as the vertex count", "x 1 0 1 "},
      {"a letter among the vertices", "2 1 0 1 2 y 2 "},
      {"the record ends inside a vertex", "2 1 0 1 2 "},
      {"a vertex that is not finite", "2 1 0 1 2 nan 2 "},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    warnings.clear();
    CPrimitive2Poly shape(0);
    EXPECT_EQ(shape.Load(CString((common + row.vertexPart).c_str())), 0);
    EXPECT_EQ(shape.m_nNumOfVertices, 0);
    // The exact count comes first as an assertion, since the next line reads the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Polyline"), std::string::npos) << warnings[0];
  }
}

// Record 1 has the letter z as the height of its second vertex. The records before and after it in
// the same section, and the one in the following section, must still become shapes.
TEST_F(PolyRecordTest, AnUnreadableRecordInAProjectLosesOnlyItself) {
  CArmy2 army;
  InstallObjectStore(&army);
  RegisterPolyShapes();
  // A later section of shapes, read after the one with the broken record.
  RegisterShapeCreator(2000, 0, [](int treeKind) -> CMoveable2* { return new CPrimitive2Poly(1, treeKind); });
  const std::string project =
      "[2D_PRIMITIVES]\n"
      "0 = 0 0 0 255 0 0 0 0 0 2 10 0 20 11 0 21\n"
      "1 = 1 0 0 255 0 0 0 0 0 3 1 0 1 2 z 2 3 0 1\n"
      "2 = 1 0 0 255 0 0 0 0 0 3 5 0 5 6 0 5 6 0 6\n"
      "[3D_PRIMITIVES]\n"
      "0 = 0 0 0 255 0 0 0 0 0 3 7 0 7 8 0 7 8 0 8\n";
  COVProfile profile;
  ASSERT_EQ(profile.SetFile(project.data(), project.size()), 1);
  EXPECT_EQ(army.Load(profile, 0), 1);
  int shapes = 0;
  // The cast gives null for an id without an object and for objects of other types, so the sum
  // counts just the polylines and polygons: two from the first section and one from the second.
  for (unsigned id = 1; id < 64; ++id) shapes += dynamic_cast<CPrimitive2Poly*>(army.GetObject(id)) != nullptr;
  EXPECT_EQ(shapes, 3);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("record 1 of the section 2D_PRIMITIVES"), std::string::npos) << warnings[0];
  // The note of which record is being read supplies the position named in the warning; it has to
  // be empty again after loading, or a later warning could name a record of this project.
  EXPECT_TRUE(LoadingRecord().section.IsEmpty());
  // The objects are unloaded while the store is still installed. The installed pointer is then
  // cleared because the army is a local of this test, and the creators are reset so that the one
  // added above does not reach other tests.
  army.UnLoad();
  InstallObjectStore(nullptr);
  ResetShapeCreators();
}

TEST_F(PolyRecordTest, VertexOperationsOnTheirEdges) {
  auto line = Make({}, false);
  line->AddVertex(5, 0, 5, CPrimitive2Poly::kVertexOffsets);
  EXPECT_EQ(line->GetNumOfVertices(), 0) << "an offset vertex needs a previous one";
  line->AddVertex(5, 0, 5, CPrimitive2Poly::kVertexAddHeight);
  EXPECT_EQ(line->GetNumOfVertices(), 0);
  line->AddVertex(10, 2, 20, CPrimitive2Poly::kVertexNoDraw);
  // Offsets and added height together: 10 + 5, 2 + 3 and 20 - 3 give the vertex 15, 5, 17.
  line->AddVertex(5, 3, -3, CPrimitive2Poly::kVertexOffsets | CPrimitive2Poly::kVertexAddHeight |
                                CPrimitive2Poly::kVertexNoDraw);
  ASSERT_EQ(line->GetNumOfVertices(), 2);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(line->m_Vertices[3 + k], (std::vector<double>{15, 5, 17})[k], 1e-9) << "offsets from the last vertex";
  auto three = Make({{0, 0}, {1, 0}, {2, 0}}, false);
  EXPECT_EQ(three->ModifyVertex(5, 1, 1, 1, CPrimitive2Poly::kVertexNoDraw), 0);
  EXPECT_EQ(three->ModifyVertex(-1, 1, 1, 1, CPrimitive2Poly::kVertexNoDraw), 0);
  // The add-height flag affects the height alone: 0 + 4 gives 4, while x is overwritten, going
  // from 1 to 0.
  EXPECT_EQ(three->ModifyVertex(1, 0, 4, 0, CPrimitive2Poly::kVertexAddHeight | CPrimitive2Poly::kVertexNoDraw), 1);
  EXPECT_EQ(three->m_Vertices[4], 4);
  EXPECT_EQ(three->m_Vertices[3], 0) << "the new x replaces the old";
  double x = 0, h = 0, y = 0;
  EXPECT_EQ(three->GetVertex(3, x, h, y), 0);
  EXPECT_EQ(three->GetVertex(2, x, h, y), 1);
  EXPECT_EQ(x, 2);
  three->DeleteVertex(7);
  three->DeleteVertex(CPrimitive2Poly::kSelectedVertex);
  EXPECT_EQ(three->GetNumOfVertices(), 3) << "nothing is selected";
  three->DeleteVertex(0);
  EXPECT_EQ(three->GetNumOfVertices(), 2);
  // A negative count is refused and leaves the two vertices in place, unlike a count of zero,
  // which empties the shape further down.
  three->SetVertices(-2, nullptr);
  EXPECT_EQ(three->GetNumOfVertices(), 2);
  // The array is handed over to the shape; the test does not free it.
  three->SetVertices(1, new double[3]{9, 8, 7});
  EXPECT_EQ(three->m_Vertices, (std::vector<double>{9, 8, 7}));
  three->SetVertices(0, nullptr);
  EXPECT_EQ(three->GetVretices(), nullptr);
}

TEST_F(PolyRecordTest, OneVertexIsNotDrawnAndTwoAreAnOpenLineEvenForAPolygon) {
  auto one = Make({{1, 1}});
  one->SetRedraw(1);
  EXPECT_EQ(one->Draw(), 1);
  EXPECT_EQ(entries.Count("PrimitiveAddVector"), 0);
  auto two = Make({{1, 1}, {2, 2}});
  two->SetRedraw(1);
  // An assertion, because the next line takes the arguments of the last recorded call and needs
  // one to exist.
  ASSERT_EQ(entries.Count("PrimitiveAddVector"), 1);
  const auto args = Last("PrimitiveAddVector").args;
  EXPECT_EQ(args[1], 2) << "two points";
  EXPECT_EQ(args.back(), 0) << "not closed";
  auto three = Make({{1, 1}, {2, 2}, {3, 1}});
  three->SetRedraw(1);
  EXPECT_EQ(Last("PrimitiveAddVector").args.back(), 1) << "a polygon of three is closed";
}

TEST_F(PolyRecordTest, DrawingLeavesTheStoredHeightsAlone) {
  auto shape = Make({{1, 1}, {2, 2}, {3, 1}}, false);
  shape->m_Vertices[1] = 25;
  shape->m_Vertices[4] = -5000000;  // a ground-marked height from a page call
  const std::vector<double> before = shape->m_Vertices;
  shape->SetRedraw(1);
  EXPECT_EQ(shape->m_Vertices, before);
}

// The first click places a vertex and starts a floating one that follows the cursor; each further
// click fixes it and starts another. So the count runs 3 after two clicks and 4 after three. A
// right click drops the floating vertex and returns 1 only if three fixed ones remain, which is
// why the point 15, 30 does not appear in the result.
TEST_F(PolyRecordTest, CreationByMouseFinishesAPolygonOnlyWithThreeVertices) {
  view.pick = [](int x, int y, double* point, int*, void**) {
    point[0] = x, point[1] = 0, point[2] = y;
    return true;
  };
  // Packs the cursor position the way a Windows mouse message does, x in the low 16 bits and y in
  // the high 16.
  auto at = [](int x, int y) { return static_cast<int>(static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16); };
  CPrimitive2Poly polygon(1, 0);
  polygon.SetRedraw(0);
  EXPECT_EQ(polygon.Create(CMoveable2::kMsgLeftDown, 0, at(10, 10)), 0);
  EXPECT_EQ(polygon.Create(CMoveable2::kMsgMove, 0, at(20, 10)), 0);
  EXPECT_EQ(polygon.Create(CMoveable2::kMsgLeftDown, 0, at(20, 10)), 0);
  EXPECT_EQ(polygon.GetNumOfVertices(), 3);
  EXPECT_EQ(polygon.Create(CMoveable2::kMsgRightDown, 0, at(20, 20)), 0) << "two clicks and the floating vertex";
  EXPECT_EQ(polygon.Create(CMoveable2::kMsgLeftDown, 0, at(20, 20)), 0);
  EXPECT_EQ(polygon.GetNumOfVertices(), 4);
  EXPECT_EQ(polygon.Create(CMoveable2::kMsgRightDown, 0, at(15, 30)), 1);
  EXPECT_EQ(polygon.GetNumOfVertices(), 3);
  EXPECT_EQ(polygon.m_Vertices, (std::vector<double>{10, 0, 10, 20, 0, 10, 20, 0, 20}));
  view.pick = nullptr;
  CPrimitive2Poly missed(1, 0);
  EXPECT_EQ(missed.Create(CMoveable2::kMsgLeftDown, 0, at(1, 1)), 0);
  EXPECT_EQ(missed.GetNumOfVertices(), 0) << "no terrain under the cursor: ignored";
}

// The shift is the distance from the current centre to the requested position: 105 - 5 moves each
// x by 100, and 10 - 10 leaves y alone. In the second call the heights average 0, so asking for 30
// raises all four by 30.
TEST_F(PolyRecordTest, SetPositionMovesEveryVertexAlike) {
  auto shape = Make({{0, 0}, {10, 0}, {10, 20}, {0, 20}});
  shape->Draw();
  shape->SetRedraw(1);
  // The centre must be known before the move, since the expected coordinates follow from a start
  // at 5.
  ASSERT_NEAR(shape->m_dX, 5, 1e-12);
  shape->SetPosition(105, 10, 0, 0, 0, 0);
  EXPECT_EQ(shape->m_Vertices, (std::vector<double>{100, 0, 0, 110, 0, 0, 110, 0, 20, 100, 0, 20}));
  EXPECT_NEAR(shape->m_dX, 105, 1e-12);
  shape->SetPosition(105, 10, 30, 0, 0, 0);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(shape->m_Vertices[3 * i + 1], 30, 1e-12) << "vertex " << i;
}

// An outline on the terrain keeps lying on it however often it is placed
// with a height: only x and y move it.
TEST_F(PolyRecordTest, AnOutlineOnTheTerrainStaysOnItThroughRepeatedPlacing) {
  auto draped = Make({{0, 0}, {10, 0}, {10, 20}, {0, 20}});
  draped->m_nHeightType = CMoveable2::kHeightOnTerrain;
  draped->Draw();
  draped->SetRedraw(1);
  // The position equals the outline's centre, so nothing may change in any round. Repeating the
  // call exposes a height that builds up from one placing to the next.
  for (int call = 0; call < 5; ++call) {
    SCOPED_TRACE(call);
    draped->SetPosition(5, 10, 30, 0, 0, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(draped->m_Vertices[3 * i + 1], 0) << "vertex " << i;
    EXPECT_EQ(draped->m_dHeight, 0);
  }
  draped->SetPosition(105, 10, 30, 0, 0, 0);
  EXPECT_EQ(draped->m_Vertices, (std::vector<double>{100, 0, 0, 110, 0, 0, 110, 0, 20, 100, 0, 20}));
}

// SetHeight raises the vertices and the type's height field by the distance
// from the vertices' mean.
TEST_F(PolyRecordTest, SetHeightRaisesTheOutlineAndItsHeightField) {
  const struct {
    int type;
    double field;  // the type's height field afterwards
  } rows[] = {{CMoveable2::kHeightAboveTerrain, 20}, {CMoveable2::kHeightAbsolute, 20}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    auto shape = Make({{0, 0}, {10, 0}, {10, 20}, {0, 20}});
    shape->m_nHeightType = row.type;
    shape->Draw();
    shape->SetRedraw(1);
    ASSERT_NE(shape->m_dX, 0);
    EXPECT_EQ(shape->SetHeight(10), 1);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(shape->m_Vertices[3 * i + 1], 10, 1e-12) << "vertex " << i;
    // The absolute type keeps its height in m_dAbsHeight, the type above terrain in m_dHeight.
    EXPECT_NEAR(row.type == CMoveable2::kHeightAbsolute ? shape->m_dAbsHeight : shape->m_dHeight, row.field, 1e-12);
  }
}

// The object tree as the layer label sees it: the layer flags of every
// item's group.
class LayerTree : public orvtest::FakeObjectTree {
 public:
  int GetLayerFlagsOfItem(CTreeData*) override { return flags; }
  // One value answers for whatever item is asked about; -1 stands for an item without group data.
  int flags = -1;
};

// Needs both a fitting layer and a linked label that can be found by its serial; lacking either,
// LomixAttachLabel returns 0 and makes no engine call.
TEST_F(PolyRecordTest, ALayerLabelIsAttachedOnlyInADynamicAnnotationLayer) {
  CArmy2 army;
  InstallObjectStore(&army);
  auto* label = new CPrimitive2Poly(0, 0);
  label->AddVertex(1, 0, 1, CPrimitive2Poly::kVertexNoDraw);
  // Added without kVertexNoDraw, unlike the first, because the line can be drawn once it has two
  // vertices.
  label->AddVertex(2, 0, 2, 0);
  ASSERT_NE(army.AddToArmy(label, nullptr), CArmy2::kNoObject);
  auto* polygon = new CPrimitive2Poly(1, 0);
  ASSERT_NE(army.AddToArmy(polygon, nullptr), CArmy2::kNoObject);
  struct tRow {
    const char* name;
    int flags;
    bool linked;
    int attached;
  } rows[] = {
      {"no group data", -1, true, 0},
      {"a layer without dynamic annotation placement", 2 | 8, true, 0},
      {"no linked label", 1, false, 0},
      {"a dynamic annotation layer", 1 | 4, true, 1},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    LayerTree layers;
    layers.flags = row.flags;
    polygon->m_strLinkedObjectID = row.linked ? label->GetUniqSerial() : CString();
    entries.calls.clear();
    EXPECT_EQ(polygon->LomixAttachLabel(1), row.attached);
    EXPECT_EQ(entries.Count("PrimitiveAttachLabel"), row.attached);
    if (row.attached) {
      // Recorded arguments are compared as doubles, so the label's instance pointer is converted
      // to a number first.
      EXPECT_EQ(Last("PrimitiveAttachLabel").args.back(), double(reinterpret_cast<uintptr_t>(label->GetLomixInstance())));
      // The label's replaced instance reaches the polygon through the seam.
      CPolyShapeServices services;
      // Clears the attachment recorded above, so the count of 1 belongs to the call through the
      // services alone.
      entries.calls.clear();
      EXPECT_EQ(services.AttachLayerLabel(polygon->GetObjectID(), 0), 1);
      EXPECT_EQ(entries.Count("PrimitiveAttachLabel"), 1);
      // An id that belongs to no object in the store yields 0.
      EXPECT_EQ(services.AttachLayerLabel(polygon->GetObjectID() + 100, 1), 0);
    }
  }
  army.UnLoad();
  InstallObjectStore(nullptr);
}

// The ramp the height-type test stands on: 100 m plus 1 m per metre of x.
int RampGround(_MPTVIEWPOINT* at, double* height, int, double, double*, unsigned long, int*, void**) {
  *height = 100 + at->x;
  return 0;
}

// The ramp is 100, 110 and 120 m high at x 0, 10 and 20, so 5 m above it becomes 105, 115 and 125.
// Converting back subtracts the ground under each vertex separately; one common value could not
// restore 5 at all three.
TEST_F(PolyRecordTest, HeightTypeZeroToAbsoluteAndBackRestoresTheHeights) {
  CLomixGeneral::ResetForTests();
  // A copy of the engine's table with only the height query replaced, installed before the bridge
  // is created.
  tLomixEntries table = LomixEngineEntries();
  table.MPTGetHeight = RampGround;
  SetLomixEntries(&table);
  CLomixGeneral bridge;
  app.lomixGeneral = &bridge;
  CLomixGeneral::m_bTerrainLoaded = 1;
  auto line = Make({{0, 0}, {10, 0}, {20, 10}}, false);
  for (int i = 0; i < 3; ++i) line->m_Vertices[3 * i + 1] = 5;
  ASSERT_EQ(line->SetHeightType(CMoveable2::kHeightAbsolute, 1, 0), 1);
  EXPECT_EQ(line->m_Vertices, (std::vector<double>{0, 105, 0, 10, 115, 0, 20, 125, 10}));
  ASSERT_EQ(line->SetHeightType(CMoveable2::kHeightAboveTerrain, 1, 0), 1);
  EXPECT_EQ(line->m_Vertices, (std::vector<double>{0, 5, 0, 10, 5, 0, 20, 5, 10}));
  // The bridge is a local object, so the application's pointer to it is cleared before the test
  // ends, and the reset drops the replaced entries and the terrain flag.
  app.lomixGeneral = nullptr;
  CLomixGeneral::ResetForTests();
}

}  // namespace
