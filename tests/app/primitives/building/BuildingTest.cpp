// The building on a projected database over a ramp: corners added, moved
// and set, its orientation, faces and drawing; its height operations over
// height types 0 and 3; the resolution rules.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/base/units/Units.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/mesh/MakeTriangles.h"
#include "tests/app/primitives/building/BuildingFixture.h"

namespace building_test {
namespace {

using orvtest::kNoDraw;
using orvtest::tBuildingEngine;
using orvtest::Text;
using orvtest::TopRing;
using Corners = std::vector<std::pair<double, double>>;

// A square seen from above with x east and z north, listed clockwise and
// counter-clockwise.
const Corners kClockwise = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
// It starts at the same corner as kClockwise and runs the other way round, so the order of a
// stored ring is enough to tell whether it was turned.
const Corners kCounterClockwise = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// Adds to the shared fixture a way to build a footprint corner by corner and a check of the vertex
// list, which holds the ring of top corners followed by the ring of base corners, three numbers to
// a point.
class BuildingCorners : public orvtest::BuildingTest {
 public:
  // A building of line colour 0x0000FF and fill colour 0x00FF00 with the
  // corners added one by one with flags.
  std::unique_ptr<CPrimitive2Building> Make(const Corners& corners, int flags = 0) {
    auto b = std::make_unique<CPrimitive2Building>(0);
    // The colours are set before the corners because the third corner, when it draws, makes the
    // faces and gives them these colours.
    b->m_LineColor = 0x0000FF;
    b->m_FillColor = 0x00FF00;
    for (const auto& [x, z] : corners) b->AddVertex(x, 5, z, flags);
    return b;
  }
  // The base point of corner i lies n points further on, with the same x and z and height 0. With
  // four corners the base of corner 1 starts at index 3 * (4 + 1) = 15.
  static void ExpectBaseUnderTop(const CPrimitive2Building& b) {
    const int n = b.m_nNumOfVertices;
    // This has to hold before the loop indexes the list; a failure leaves this helper but not the
    // calling row.
    ASSERT_EQ(b.m_Vertices.size(), 6u * n);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(b.m_Vertices[3 * (n + i)], b.m_Vertices[3 * i]);
      EXPECT_EQ(b.m_Vertices[3 * (n + i) + 1], 0);
      EXPECT_EQ(b.m_Vertices[3 * (n + i) + 2], b.m_Vertices[3 * i + 2]);
    }
  }
};

// Each row is a scenario of its own. The lambdas capture nothing, so they get the fixture as an
// argument to reach Make and ExpectBaseUnderTop.
TEST_F(BuildingCorners, CornersFacesOrientationAndDrawing) {
  struct tRow {
    const char* name;
    std::function<void(BuildingCorners&)> run;
  } rows[] = {
      {"the first corner keeps height 0, whatever is given",
       [](BuildingCorners& t) {
         auto b = t.Make({{3, 4}});
         EXPECT_EQ(b->m_nNumOfVertices, 1);
         EXPECT_EQ(b->m_Vertices[1], 0);
         // One corner is enough for the building to have its resolution set, well before it has
         // faces or is drawn.
         EXPECT_EQ(b->m_dResolution, tBuildingEngine::kResolution);
       }},
      {"relative height or metre offsets on an empty list do nothing",
       [](BuildingCorners& t) {
         // Both flags give the new corner relative to what is already there, and an empty list has
         // nothing to measure from.
         for (int flags : {CPrimitive2Poly::kVertexAddHeight, CPrimitive2Poly::kVertexOffsets}) {
           auto b = t.Make({{3, 4}}, flags);
           EXPECT_EQ(b->m_nNumOfVertices, 0);
           EXPECT_TRUE(b->m_Vertices.empty());
         }
       }},
      {"two corners give no faces and no drawing; the third gives both",
       [](BuildingCorners& t) {
         auto b = t.Make({{0, 0}, {0, 10}});
         EXPECT_TRUE(b->m_Faces.empty());
         EXPECT_TRUE(tBuildingEngine::NothingDrawn());
         b->AddVertex(10, 5, 10, 0);
         // The third corner makes the roof and three walls. No draw is asked for here: AddVertex
         // without the no-draw flag does it.
         ASSERT_EQ(b->m_Faces.size(), 4u);
         EXPECT_EQ(b->m_Faces[0].m_nFillType, CFace::kFillTerrain);
         EXPECT_EQ(b->m_Faces[0].m_Color, 0x00FF00u) << "the roof in the fill colour";
         for (int k = 1; k <= 3; ++k) EXPECT_EQ(b->m_Faces[k].m_Color, 0x0000FFu) << "wall " << k;
         ASSERT_EQ(tBuildingEngine::faceMeshes.size(), 1u) << "style 1: a face mesh";
         // A new building stands its default 30 m above the terrain; the
         // shape base's "on the terrain" would have flattened it (mended).
         EXPECT_EQ(b->m_nHeightType, CMoveable2::kHeightAboveTerrain);
         // Index 1 is the first corner's height, counted from the mesh's own position, so the 30 m
         // of the building stand here and the base height goes into the position.
         EXPECT_EQ(tBuildingEngine::faceMeshes[0].vertices[1], 30);
         EXPECT_EQ(tBuildingEngine::faceMeshes[0].position[1], 0 - 8000000.0) << "its base, marked";
         t.ExpectBaseUnderTop(*b);
       }},
      {"a counter-clockwise footprint is stored clockwise",
       [](BuildingCorners& t) {
         // The first three corners, (0, 0), (10, 0) and (10, 10), are reversed to (10, 10), (10,
         // 0), (0, 0) when the third arrives; then (0, 10) is appended, which already fits the
         // clockwise order.
         auto b = t.Make(kCounterClockwise);
         // The third corner turned the first three; the fourth followed.
         EXPECT_EQ(TopRing(*b), (std::vector<double>{10, 10, 10, 0, 0, 0, 0, 10}));
         // TriPoly serves as a second opinion on the orientation, with 1 expected for a clockwise
         // ring.
         EXPECT_EQ(CPrimitive2MakeTriangles::TriPoly(4, b->m_Vertices.data()), 1);
         EXPECT_EQ(b->m_XZ, TopRing(*b));
         t.ExpectBaseUnderTop(*b);
       }},
      {"without drawing the orientation stays as entered",
       [](BuildingCorners& t) {
         auto b = t.Make(kCounterClockwise, kNoDraw);
         EXPECT_EQ(TopRing(*b), (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 10}));
         EXPECT_TRUE(tBuildingEngine::NothingDrawn());
       }},
      {"the rings, footprint, marks, outline and wall faces turn together",
       [](BuildingCorners& t) {
         auto b = t.Make(kCounterClockwise, kNoDraw);
         // The count matters when the walls turn, because a terrain texture index is mirrored
         // within it.
         b->m_nTerrainTextureCount = 5;
         b->m_TerrainTextureMarks = {0, 1, 2, 3};
         b->m_RoofOutline = {1, 1, 9, 1, 9, 9, 1, 9};
         // The faces exist even though nothing was drawn. Each wall gets its own number as texture
         // index and colour, so its way through the turn can be followed.
         for (int k = 1; k <= 4; ++k) b->m_Faces[k] = CFace(CFace::kFillTerrain, k, CString(), 1, 1, 0, k);
         b->SetBuildingDir(4);
         EXPECT_EQ(TopRing(*b), (std::vector<double>{0, 10, 10, 10, 10, 0, 0, 0}));
         EXPECT_EQ(b->m_XZ, TopRing(*b));
         // The marks change places and keep their values, unlike the walls' texture indices below.
         EXPECT_EQ(b->m_TerrainTextureMarks, (std::vector<int>{3, 2, 1, 0}));
         EXPECT_EQ(b->m_RoofOutline, (std::vector<double>{1, 9, 9, 9, 9, 1, 1, 1}));
         for (int k = 1; k <= 4; ++k) {
           // Wall k now holds what was wall 5 - k, so wall 1 shows colour 4.
           EXPECT_EQ(b->m_Faces[k].m_Color, COLORREF(5 - k)) << "wall " << k;
           // The index becomes the count minus 1 minus the old index. Wall 1 was wall 4 with index
           // 4, so it now has 5 - 1 - 4 = 0.
           EXPECT_EQ(b->m_Faces[k].m_nTerrainTexture, 5 - 1 - (5 - k)) << "wall " << k;
         }
         t.ExpectBaseUnderTop(*b);
       }},
      {"an outline of fewer points than corners is dropped when the corners turn (mended)",
       [](BuildingCorners& t) {
         auto b = t.Make(kCounterClockwise, kNoDraw);
         // Three outline points cannot be paired with four corners, so turning them along is not
         // possible; the roof falls back to flat because a pitched one needs its outline.
         b->m_RoofOutline = {1, 1, 9, 1, 9, 9};
         b->m_nRoofStyle = CPrimitive2Building::kRoofPitched;
         b->SetBuildingDir(4);
         EXPECT_TRUE(b->m_RoofOutline.empty());
         EXPECT_EQ(b->m_nRoofStyle, CPrimitive2Building::kRoofFlat);
       }},
      {"a corner added to a pitched, textured building resets its faces and roof",
       [](BuildingCorners& t) {
         auto b = t.Make(kClockwise);
         b->m_nRoofStyle = CPrimitive2Building::kRoofPitched;
         b->m_RoofOutline = {1, 1, 1, 9, 9, 9, 9, 1};
         b->m_Faces[2] = CFace(CFace::kFillTexture, 0, CString("brick.png"), 2, 2, 1, 0);
         // The new corner (5, -5) lies between the last corner (10, 0) and the first (0, 0), so
         // the ring stays clockwise and the reset comes from the added corner, not from a turn.
         b->AddVertex(5, 5, -5, 0);
         EXPECT_EQ(b->m_nRoofStyle, CPrimitive2Building::kRoofFlat);
         EXPECT_TRUE(b->m_RoofOutline.empty());
         // The faces are made anew for five walls and the roof, so the brick texture of wall 2 is
         // gone as well.
         ASSERT_EQ(b->m_Faces.size(), 6u);
         for (int k = 1; k <= 5; ++k) EXPECT_EQ(b->m_Faces[k].m_nFillType, CFace::kFillColor) << "wall " << k;
       }},
      {"Create, and so CreatePolylineHelper, keeps the default faces' own colours",
       [](BuildingCorners& t) {
         auto b = t.Make(kClockwise, kNoDraw);
         EXPECT_EQ(b->Create(), 1);
         // Make set the fill colour 0x00FF00 and the line colour 0x0000FF, and neither reaches the
         // faces on this path, unlike when a third corner is drawn.
         EXPECT_EQ(b->m_Faces[0].m_Color, 0x646464u);
         for (int k = 1; k <= 4; ++k) EXPECT_EQ(b->m_Faces[k].m_Color, 0x9EB1A6u);
         auto c = t.Make(kCounterClockwise, kNoDraw);
         VARIANT ignored{};
         // The helper both makes the faces and turns this counter-clockwise footprint, which the
         // checks below look at separately.
         c->CreatePolylineHelper(ignored);
         ASSERT_EQ(c->m_Faces.size(), 5u);
         EXPECT_EQ(c->m_Faces[1].m_Color, 0x9EB1A6u);
         EXPECT_EQ(CPrimitive2MakeTriangles::TriPoly(4, c->m_Vertices.data()), 1) << "turned clockwise";
       }},
      {"ModifyVertex refuses -1 and n, moves a corner with its base",
       [](BuildingCorners& t) {
         auto b = t.Make(kClockwise);
         EXPECT_EQ(b->ModifyVertex(-1, 1, 1, 1, 0), 0);
         EXPECT_EQ(b->ModifyVertex(4, 1, 1, 1, 0), 0);
         EXPECT_EQ(b->ModifyVertex(2, 12, 1, 12, 0), 1);
         // Index 6 is the x of corner 2, at three numbers a corner.
         EXPECT_EQ(b->m_Vertices[6], 12);
         t.ExpectBaseUnderTop(*b);
       }},
      {"SetVertices on a building with faces makes new ones for the new corners (mended)",
       [](BuildingCorners& t) {
         auto b = t.Make(kClockwise);
         // Three corners of x, height and z: (0, 0), (0, 20) and (20, 20), already clockwise.
         double* corners = new double[9]{0, 0, 0, 0, 0, 20, 20, 0, 20};
         b->SetVertices(3, corners);
         EXPECT_EQ(b->m_nNumOfVertices, 3);
         // The old building had five faces; keeping them would leave a wall without a corner.
         EXPECT_EQ(b->m_Faces.size(), 4u);
         EXPECT_EQ(b->m_XZ.size(), 6u);
         t.ExpectBaseUnderTop(*b);
       }},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The engine's records are shared between rows, and several rows check that nothing, or
    // exactly one mesh, was drawn.
    tBuildingEngine::Reset();
    row.run(*this);
  }
}

// Heights above the terrain reach the engine with 8000000 taken off, absolute ones as they are. In
// the mesh row the base is 30 - 0 = 30, which gives the position 30 - 8000000, and the top ring
// stands 0.01 above it.
TEST_F(BuildingCorners, DrawingHandsTheEngineItsBlock) {
  struct tRow {
    const char* name;
    int style;
    int heightType;
    double pivot, buildingHeight;
    double wantTop;      // the top ring's height handed to the engine
    double wantListTop;  // the top ring's height kept in the vertex list
  } rows[] = {
      {"plain, above the terrain: the pivot height marked", 0, 0, 30, 30, 30 - 8000000.0, 30 - 8000000.0},
      {"plain, absolute: the altitude", 0, 3, 180, 30, 180, 180},
      {"face mesh of height 0 drawn 0.01 high on its marked base", 1, 0, 30, 0, 30 - 8000000.0 + 0.01, 0.01},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    tBuildingEngine::Reset();
    auto b = Make(kClockwise, kNoDraw);
    b->Create();
    // The fields are set directly after Create, so the one drawing recorded is that of the Draw
    // call below.
    b->m_nBuildingStyle = row.style;
    b->m_nHeightType = row.heightType;
    (row.heightType == 3 ? b->m_dAbsHeight : b->m_dHeight) = row.pivot;
    b->m_dBuildingHeight = row.buildingHeight;
    // Counted before drawing, so that earlier calls do not enter the comparison at the end of the
    // row.
    const int modes = entries.Count("PrimitiveSetDrawingMode");
    EXPECT_EQ(b->Draw(), 1);
    // Style 0 hands the block; style 1 its face mesh, whose heights stand
    // on the mesh's position.
    const bool mesh = row.style == 1;
    ASSERT_EQ(tBuildingEngine::buildings.size(), mesh ? 0u : 1u);
    ASSERT_EQ(tBuildingEngine::faceMeshes.size(), mesh ? 1u : 0u);
    const std::vector<double>& p = mesh ? tBuildingEngine::faceMeshes[0].vertices : tBuildingEngine::buildings[0];
    // A plain block has no position of its own and its vertices carry the full height, so 0 lets
    // one expression check both styles.
    const double base = mesh ? tBuildingEngine::faceMeshes[0].position[1] : 0;
    // Eight points of three numbers, the top ring and then the base ring.
    ASSERT_EQ(p.size(), 24u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_DOUBLE_EQ(base + p[3 * i + 1], row.wantTop);
      EXPECT_EQ(p[3 * (4 + i) + 1], 0);
      EXPECT_EQ(b->m_Vertices[3 * i + 1], row.wantListTop);
    }
    // The pivot is the middle of the 10 by 10 square.
    EXPECT_EQ(b->m_dX, 5);
    EXPECT_EQ(b->m_dY, 5);
    EXPECT_EQ(entries.Count("PrimitiveSetDrawingMode"), modes + (mesh ? 0 : 1));
  }
}

TEST_F(BuildingCorners, NothingIsMadeWhileRedrawIsOffOrTheEngineRefuses) {
  auto b = Make(kClockwise, kNoDraw);
  b->Create();
  b->SetRedraw(0);
  // With redraw off Draw still reports success, so its result alone does not say that anything was
  // drawn.
  EXPECT_EQ(b->Draw(), 1);
  EXPECT_TRUE(tBuildingEngine::NothingDrawn());
  EXPECT_EQ(b->m_pVectors, nullptr);
  // Setting the field turns redraw on without going through SetRedraw, which can draw by itself,
  // so the refusal below is met by this Draw.
  b->m_bRedraw = 1;
  tBuildingEngine::buildingCode = 20001;
  EXPECT_EQ(b->Draw(), 0);
}

TEST_F(BuildingCorners, TheInformationTextFollowsTheAltitudeUnit) {
  auto b = Make(kClockwise, kNoDraw);
  b->Create();
  b->m_dBuildingHeight = 30;
  b->m_dHeight = 30;
  b->Draw();
  const std::string metres = static_cast<const char*>(b->GetGeneralInfoString());
  // The perimeter is four sides of 10 m. In feet it becomes 40 * 3.28084 = 131.23, and the height
  // 30 * 3.28084 = 98.43.
  EXPECT_NE(metres.find("<p var=\"Base Perimeter\">40.00 "), std::string::npos) << metres;
  EXPECT_NE(metres.find("<p var=\"Height\">30.00 "), std::string::npos) << metres;
  CUnits units;
  units.SetAltitudeUnit(kAltitudeFeet);
  const std::string feet = static_cast<const char*>(b->GetGeneralInfoString());
  // The unit set through one CUnits object holds for the building too, so it is put back as soon
  // as the text has been taken.
  CUnits::ResetForTests();
  EXPECT_NE(feet.find("<p var=\"Base Perimeter\">131.23 "), std::string::npos) << feet;
  EXPECT_NE(feet.find("<p var=\"Height\">98.43 "), std::string::npos) << feet;
  EXPECT_NE(feet.find("Pivot Altitude"), std::string::npos);
  EXPECT_NE(feet.find("Base Area"), std::string::npos);
}

TEST_F(BuildingCorners, TheAltitudeLineIsTheGroundAboveSeaLevelOrNothingAboveTheGround) {
  auto b = Make(kClockwise, kNoDraw);
  b->Create();
  view.ground = [](double, double, double* height) {
    *height = 105;
    return true;
  };
  // The absolute line adds this offset to the ground height: 105 + 12 = 117.
  view.seaLevelOffset = 12;
  const std::string unit = Text(CUnits::GetAltitudeString());
  EXPECT_EQ(Text(b->GetAltitudeString()), "Altitude:\t\t0.00 " + unit + " AGL");
  CUnits units;
  units.SetAltitudeType(kAltitudeAbsolute);
  const std::string absolute = Text(b->GetAltitudeString());
  view.ground = nullptr;
  const std::string noGround = Text(b->GetAltitudeString());
  CUnits::ResetForTests();
  EXPECT_EQ(absolute, "Altitude:\t\t117.00 " + unit + " ");
  // Without a ground under the pivot only the offset remains.
  EXPECT_EQ(noGround, "Altitude:\t\t12.00 " + unit + " ");
}

// Every row starts 30 m high with its roof at 30 above the ground or at altitude 200, so the
// absolute base is at 170. SetBuildingHeight(150) measures down to the ground, 150 - 105 = 45;
// SetObjectHeight(50, 1) builds up from the base, 170 + 50 = 220; SetRoofHeight(210) leaves 210 -
// 170 = 40.
TEST_F(BuildingCorners, HeightOperationsOverTheRamp) {
  // The square's pivot is at x = 5, where the ground stands at 105.
  struct tRow {
    const char* name;
    int type;
    std::function<void(CPrimitive2Building&)> change;
    double pivot, buildingHeight;
    bool failingQuery = false;
  } rows[] = {
      {"SetBuildingHeight, relative: both heights", 0, [](CPrimitive2Building& b) { b.SetBuildingHeight(50); }, 50, 50},
      {"SetBuildingHeight, absolute: down to the ground", 3, [](CPrimitive2Building& b) { b.SetBuildingHeight(150); },
       150, 45},
      {"SetBuildingHeight, absolute, the query fails: the height stays (mended)", 3,
       [](CPrimitive2Building& b) { b.SetBuildingHeight(150); }, 150, 30, true},
      {"SetObjectHeight keeping the base, relative", 0, [](CPrimitive2Building& b) { b.SetObjectHeight(50, 1); }, 50,
       50},
      {"SetObjectHeight keeping the base, absolute", 3, [](CPrimitive2Building& b) { b.SetObjectHeight(50, 1); }, 220,
       50},
      {"SetObjectHeight moving the base", 0, [](CPrimitive2Building& b) { b.SetObjectHeight(50, 0); }, 30, 50},
      {"SetRoofHeight, relative: the base stays", 0, [](CPrimitive2Building& b) { b.SetRoofHeight(40); }, 40, 40},
      {"SetRoofHeight, absolute: the base stays", 3, [](CPrimitive2Building& b) { b.SetRoofHeight(210); }, 210, 40},
      {"SetHeightFromLayer(10, 40), relative", 0, [](CPrimitive2Building& b) { b.SetHeightFromLayer(10, 40); }, 40,
       30},
      {"SetHeightFromLayer(10, 40), absolute", 3, [](CPrimitive2Building& b) { b.SetHeightFromLayer(10, 40); }, 40,
       30},
      {"SetHeightStyleCode(3), plain block: above the ground plus the height", 0,
       [](CPrimitive2Building& b) {
         // The style is set before the height type changes, because the conversion depends on it.
         b.m_nBuildingStyle = CPrimitive2Building::kStylePlain;
         b.SetHeightStyleCode(3);
         // The altitude 200 is 95 above the ground at 105, and a plain block adds its own height
         // of 30, giving 125. The face mesh in the next row stays at 95.
         EXPECT_EQ(b.m_dHeight, 200 - 105 + 30);
       },
       200, 30},
      {"SetHeightStyleCode(3), face mesh: above the ground", 0,
       [](CPrimitive2Building& b) {
         b.SetHeightStyleCode(3);
         EXPECT_EQ(b.m_dHeight, 200 - 105);
       },
       200, 30},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    auto b = Make(kClockwise, kNoDraw);
    b->Create();
    b->m_nHeightType = row.type;
    b->m_dHeight = 30;
    b->m_dAbsHeight = 200;
    b->m_dBuildingHeight = 30;
    // The heights were written straight into the fields, so the base points are worked out again
    // before the operation under test relies on them.
    b->CalcBasePoints(b->m_Vertices.data());
    // The ground query is made to fail just for the operation itself and is restored before the
    // checks and the next row.
    tBuildingEngine::heightCode = row.failingQuery ? 20001 : 0;
    row.change(*b);
    tBuildingEngine::heightCode = 0;
    // The height type is read after the change, since SetHeightStyleCode(3) switches a row from
    // the relative to the absolute height.
    EXPECT_EQ(b->m_nHeightType == 3 ? b->m_dAbsHeight : b->m_dHeight, row.pivot);
    EXPECT_EQ(b->m_dBuildingHeight, row.buildingHeight);
  }
}

// A bypass of 0.5 is used as it is. A bypass of -1 asks the terrain, even a streamed one, while -2
// on a streamed terrain gives 0.2, the same value as when the engine reports an error. Without a
// terrain the result is 0.
TEST_F(BuildingCorners, ResolutionRules) {
  struct tRow {
    const char* name;
    double bypass;
    bool streamed, terrain;
    int code;
    double want;
  } rows[] = {
      {"the bypass", 0.5, false, true, 0, 0.5},
      {"a terrain: its resolution", -1, false, true, 0, tBuildingEngine::kResolution},
      {"a streamed terrain with bypass -2", -2, true, true, 0, 0.2},
      {"a streamed terrain with the default bypass asks the terrain", -1, true, true, 0,
       tBuildingEngine::kResolution},
      {"no terrain", -1, false, false, 0, 0},
      {"an engine error", -1, false, true, 20001, 0.2},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CLomixGeneral::ResetForTests();
    // A new object for each row, so that a terrain loaded as streamed in one row does not carry
    // over to the next.
    CLomixGeneral general;
    app.lomixGeneral = &general;
    if (row.streamed) {
      ASSERT_EQ(general.LoadTerrainFile("quorr://localhost/ramp.mpt"), 0);
    }
    // Set after the load, so that the row's value stands whatever loading did to the flag.
    CLomixGeneral::m_bTerrainLoaded = row.terrain ? 1 : 0;
    // The bypass belongs to the class and not to one building, so each row has to set it before
    // asking for the resolution.
    CPrimitive2Building::m_nNetworkResolutionBypass = row.bypass;
    tBuildingEngine::heightCode = row.code;
    CPrimitive2Building b(0);
    EXPECT_EQ(b.Resolution(5, 5), row.want);
    // The row's object is about to go out of scope, so the fixture's own is put back first.
    app.lomixGeneral = &bridge;
  }
}

}  // namespace
}  // namespace building_test
