// Building records loaded, written and loaded again: one table of the
// record's cases and the records that are refused as a whole.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/objects/seams/ShapeServices.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/poly3d/Poly3D.h"
#include "tests/app/primitives/building/BuildingFixture.h"
#include "tools/project/makedemo/MakeDemo.h"

namespace building_load_test {
namespace {

using orvtest::kNoDraw;
using orvtest::tBuildingEngine;
using orvtest::Text;
using orvtest::TopRing;

// The common part of a building record: filled, line colour red, fill
// colour green, height type type.
std::string Common(int type = 0) { return "7 1 255 0 0 0 255 0 " + std::to_string(type) + " "; }
// Four corners of a square, clockwise seen from above.
const std::string kSquare = "4 0 0 0 10 10 10 10 0 ";

// A building that keeps the texture names it was asked to resolve.
class RecordingBuilding : public CPrimitive2Building {
 public:
  RecordingBuilding() : CPrimitive2Building(1) {}
  // The name is noted before the base class sees it, because the path is passed by reference and
  // could be changed there. The lookup itself goes on as usual.
  int CheckFile(CString& path) override {
    asked.push_back(Text(path));
    return CPrimitive2Building::CheckFile(path);
  }
  std::vector<std::string> asked;
};

class BuildingLoad : public orvtest::BuildingTest {
 protected:
  // Compares what a record is expected to carry from one building to the other. It is used after a
  // round trip, with a as the building that was written and b as the one read back.
  static void ExpectSameBuilding(const CPrimitive2Building& a, const CPrimitive2Building& b) {
    EXPECT_EQ(TopRing(a), TopRing(b));
    EXPECT_EQ(a.m_nBuildingStyle, b.m_nBuildingStyle);
    EXPECT_EQ(a.m_dBuildingHeight, b.m_dBuildingHeight);
    EXPECT_EQ(a.m_nHeightType, b.m_nHeightType);
    // Height type 3 keeps its height in m_dAbsHeight, the others in m_dHeight, so the one in use
    // is compared.
    EXPECT_EQ(a.m_nHeightType == 3 ? a.m_dAbsHeight : a.m_dHeight, b.m_nHeightType == 3 ? b.m_dAbsHeight : b.m_dHeight);
    // Other styles are written without their looks, roof and resolution, so the comparison ends
    // here for them.
    if (a.m_nBuildingStyle != CPrimitive2Building::kStyleMesh) return;
    // Has to stop on a difference, since the loop indexes both face lists with the same k.
    ASSERT_EQ(a.m_Faces.size(), b.m_Faces.size());
    for (size_t k = 0; k < a.m_Faces.size(); ++k) {
      SCOPED_TRACE("face " + std::to_string(k));
      const CFace& f = a.m_Faces[k];
      const CFace& g = b.m_Faces[k];
      // After the fill type, the fields that belong to that type are compared: a colour, a terrain
      // texture number, or a file with its scales and tiling.
      EXPECT_EQ(f.m_nFillType, g.m_nFillType);
      if (f.m_nFillType == CFace::kFillColor) {
        EXPECT_EQ(f.m_Color, g.m_Color);
      }
      if (f.m_nFillType == CFace::kFillTerrain) {
        EXPECT_EQ(f.m_nTerrainTexture, g.m_nTerrainTexture);
      }
      if (f.m_nFillType == CFace::kFillTexture) {
        EXPECT_EQ(Text(f.m_strTextureFile), Text(g.m_strTextureFile));
        EXPECT_EQ(f.m_dScaleX, g.m_dScaleX);
        EXPECT_EQ(f.m_dScaleY, g.m_dScaleY);
        EXPECT_EQ(f.m_nTilingMethod, g.m_nTilingMethod);
      }
    }
    EXPECT_EQ(a.m_XZ, b.m_XZ);
    EXPECT_EQ(a.m_nTerrainTextureCount, b.m_nTerrainTextureCount);
    if (a.m_nTerrainTextureCount > 0) {
      EXPECT_EQ(a.m_TerrainTextureMarks, b.m_TerrainTextureMarks);
    }
    EXPECT_EQ(a.m_RoofOutline, b.m_RoofOutline);
    EXPECT_EQ(a.m_nRoofStyle, b.m_nRoofStyle);
    EXPECT_EQ(a.m_dResolution, b.m_dResolution);
    EXPECT_EQ(a.m_dRoofRotate, b.m_dRoofRotate);
  }
};

// Every record is loaded, checked by its row, written, loaded into a second building and written
// again. The first text is not compared with the row's record, because loading may change it:
// height type 2 reads as 0, and counter-clockwise corners are turned.
TEST_F(BuildingLoad, RecordsLoadAndComeBackTheSame) {
  struct tRow {
    const char* name;
    std::string record;
    std::function<void(RecordingBuilding&)> check;
  } rows[] = {
      {"no tagged part: default looks in the shape's colours, flat roof, pivot at the building height",
       Common() + kSquare + "30 1 ",
       [](RecordingBuilding& b) {
         // Four walls and the roof make five faces: face 0 is the roof and faces 1 to 4 are the
         // walls. The roof takes the fill colour 0 255 0, the walls the line colour 255 0 0. Stops
         // here on a wrong count, since the next lines index the faces.
         ASSERT_EQ(b.m_Faces.size(), 5u);
         EXPECT_EQ(b.m_Faces[0].m_nFillType, CFace::kFillTerrain);
         EXPECT_EQ(b.m_Faces[0].m_Color, 0x00FF00u);
         for (int k = 1; k <= 4; ++k) EXPECT_EQ(b.m_Faces[k].m_Color, 0x0000FFu);
         EXPECT_EQ(b.m_nRoofStyle, CPrimitive2Building::kRoofFlat);
         EXPECT_TRUE(b.m_RoofOutline.empty());
         EXPECT_EQ(b.m_XZ, (std::vector<double>{0, 0, 0, 10, 10, 10, 10, 0}));
         EXPECT_EQ(b.m_dResolution, 0);
         // The record has no (alt), so the pivot height is taken from the building height, 30.
         EXPECT_EQ(b.m_dHeight, 30);
         EXPECT_EQ(b.m_dBuildingHeight, 30);
         EXPECT_EQ(tBuildingEngine::faceMeshes.size(), 1u) << "drawn";
       }},
      {"height type 2 reads as 0", Common(2) + kSquare + "30 1 ",
       [](RecordingBuilding& b) { EXPECT_EQ(b.m_nHeightType, 0); }},
      {"height type 3 with (alt): the altitude", Common(3) + kSquare + "30 1 (alt) 250 ",
       [](RecordingBuilding& b) {
         EXPECT_EQ(b.m_nHeightType, 3);
         // The altitude comes from (alt) and not from the building height of 30 in front of it.
         EXPECT_EQ(b.m_dAbsHeight, 250);
       }},
      {"(txr): plain walls, a roof tiled 2 by 3, turned 45",
       Common() + kSquare + "30 1 (txr) <{><}> 1 1 <{>roof.png<}> -2 -3 45 ",
       [](RecordingBuilding& b) {
         // An empty wall name leaves the walls in a plain colour. For the roof both scales are
         // negative, which selects tiling method 1 and is stored as the positive scales 2 and 3.
         EXPECT_EQ(b.m_Faces[1].m_nFillType, CFace::kFillColor);
         EXPECT_EQ(b.m_Faces[0].m_nFillType, CFace::kFillTexture);
         EXPECT_EQ(b.m_Faces[0].m_nTilingMethod, 1);
         EXPECT_EQ(b.m_Faces[0].m_dScaleX, 2);
         EXPECT_EQ(b.m_Faces[0].m_dScaleY, 3);
         EXPECT_EQ(b.m_dRoofRotate, 45);
         // The wall's name is looked up first and the roof's second, and an empty name is passed
         // to the lookup too.
         EXPECT_EQ(b.asked, (std::vector<std::string>{"", "roof.png"}));
       }},
      {"(txr1) fill code 5: terrain texture 3", Common() + kSquare + "30 1 (txr1) 255 5 65280 0 ",
       [](RecordingBuilding& b) {
         // (txr1) holds a colour and a fill code for the walls, then the same for the roof. Code 5
         // is terrain texture 3, two less than the code.
         EXPECT_EQ(b.m_Faces[4].m_nFillType, CFace::kFillTerrain);
         EXPECT_EQ(b.m_Faces[4].m_nTerrainTexture, 3);
       }},
      {"(mat): material 0, -2 and 9 of 2 take wall 1's look (mended)",
       Common() + kSquare + "30 1 (txr1) 7 0 8 0 (mat) 2 0 255 0 511 0 -2 9 ",
       [](RecordingBuilding& b) {
         // Behind the two materials stand the indices of walls 2, 3 and 4. Materials count from 1,
         // so 0, -2 and 9 name none of the two, and the walls take colour 7 from wall 1.
         for (int k = 2; k <= 4; ++k) EXPECT_EQ(b.m_Faces[k].m_Color, 7u) << "wall " << k;
       }},
      {"(txr) scales of mixed signs: that face keeps its colour, the rest loads (mended)",
       Common() + kSquare + "30 1 (txr) <{>wall.png<}> -1 2 <{><}> 1 1 0 (res) 0.25 ",
       [](RecordingBuilding& b) {
         // One negative and one positive scale fit neither form, so the texture is not used. The
         // (res) value behind it shows that reading went on at the right place.
         EXPECT_EQ(b.m_Faces[1].m_nFillType, CFace::kFillColor);
         EXPECT_EQ(b.m_dResolution, 0.25);
       }},
      {"counter-clockwise corners turn; (xz) and (top) stay as read",
       Common() + "4 0 0 10 0 10 10 0 10 30 1 (xz) 0 0 0 10 0 10 10 0 10 (top) 4 4 1 1 1 9 1 9 9 1 9 ",
       [](RecordingBuilding& b) {
         // The corners are stored clockwise, so (0,0) (10,0) (10,10) (0,10) come out in reverse
         // order, while (xz) and (top) keep the order of the record.
         EXPECT_EQ(TopRing(b), (std::vector<double>{0, 10, 10, 10, 10, 0, 0, 0}));
         EXPECT_EQ(b.m_XZ, (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 10}));
         EXPECT_EQ(b.m_RoofOutline, (std::vector<double>{1, 1, 9, 1, 9, 9, 1, 9}));
         EXPECT_EQ(b.m_nRoofStyle, CPrimitive2Building::kRoofPitched);
         EXPECT_EQ(b.m_dRooftopHeight, 4);
       }},
      {"an outline that turns against itself either way keeps its order (mended)",
       Common() + "4 0 255 0 0 4 0 0 0 10 1 ",
       [](RecordingBuilding& b) {
         EXPECT_EQ(TopRing(b), (std::vector<double>{0, 255, 0, 0, 4, 0, 0, 0}));
       }},
      {"web textures are not looked up on disk",
       Common() + kSquare + "30 1 (txr) <{>http://example.org/w.png<}> 1 1 <{>https://example.org/r.png<}> 1 1 0 ",
       [](RecordingBuilding& b) {
         EXPECT_EQ(Text(b.m_Faces[1].m_strTextureFile), "http://example.org/w.png");
         EXPECT_EQ(Text(b.m_Faces[0].m_strTextureFile), "https://example.org/r.png");
       }},
      {"the other shapes' options are no part of a building's record",
       Common() + kSquare + "30 1 (LW) 5 0 (Order) 3 (TxrSrc) <{>wall.png<}> 1 2 2 0 (LS) 255 ",
       [](RecordingBuilding& b) {
         // A newly constructed building supplies the expected values, so the row does not depend
         // on what the defaults are.
         const CPrimitive2Building fresh(1);
         EXPECT_EQ(b.m_LineWidth, fresh.m_LineWidth);
         EXPECT_EQ(b.m_Order, fresh.m_Order);
         EXPECT_EQ(b.m_LineStyle, fresh.m_LineStyle);
         EXPECT_EQ(Text(b.m_TextureFileName), "");
       }},
      {"style 0 is written without the looks but with its altitude",
       Common() + kSquare + "30 0 (txr1) 255 5 65280 0 (res) 0.5 ",
       [](RecordingBuilding& b) {
         const std::string text = Text(b.GetStringToSave());
         // The closing bracket is part of each tag, so a search for (txr) does not find (txr1) and
         // both have to be listed.
         for (const char* tag : {"(txr)", "(txr1)", "(mat)", "(xz)", "(top)", "(res)"})
           EXPECT_EQ(text.find(tag), std::string::npos) << tag;
         EXPECT_NE(text.find("(alt) 30.000000"), std::string::npos) << text;
       }},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The engine's lists are static and would carry over from the row before; the first row counts
    // the meshes of its own load.
    tBuildingEngine::Reset();
    RecordingBuilding b;
    ASSERT_EQ(b.Load(CString(row.record.c_str())), 1);
    row.check(b);
    const CString written = b.GetStringToSave();
    RecordingBuilding back;
    ASSERT_EQ(back.Load(written), 1) << Text(written);
    ExpectSameBuilding(b, back);
    // Writing must be stable from the first time on. This also covers what ExpectSameBuilding
    // leaves out, such as the rooftop height.
    EXPECT_EQ(Text(back.GetStringToSave()), Text(written));
  }
}

TEST_F(BuildingLoad, SixWallsWithTwoFurtherLooksAreWrittenAsOneMaterialPart) {
  // Walls 3 and 5 of a hexagon look different from wall 1 and from each
  // other.
  RecordingBuilding b;
  ASSERT_EQ(b.Load(CString((Common() + "6 0 0 0 10 5 15 10 10 10 0 5 -5 20 1 ").c_str())), 1);
  // Face 0 is the roof, so the index equals the wall's number. 0x00FF00 appears in the record as
  // 65280.
  b.m_Faces[3] = CFace(CFace::kFillColor, 0, CString(), 1, 1, 0, 0x00FF00);
  b.m_Faces[5] = CFace(CFace::kFillTerrain, 2, CString(), 1, 1, 0, 0);
  const std::string text = Text(b.GetStringToSave());
  // Two materials, each a fill code and a colour: 0 65280 for wall 3, and 4 0 for wall 5, whose
  // terrain texture 2 is written as code 4. Then come the indices of walls 2 to 6: 0 1 0 2 0,
  // where 0 means the look of wall 1.
  EXPECT_NE(text.find("(mat) 2 0 65280 4 0 1 0 2 0 "), std::string::npos) << text;
  RecordingBuilding back;
  ASSERT_EQ(back.Load(CString(text.c_str())), 1);
  ExpectSameBuilding(b, back);
}

// Load draws the building when it succeeds, so a refused record must be recognised before anything
// reaches the engine, even when the fault is in its last part, as with (SHW) x. The counts of 10^9
// have no values behind them and must be refused as well.
TEST_F(BuildingLoad, MalformedRecordsAnswerZeroWithoutDrawing) {
  struct tRow {
    const char* name;
    std::string record;
  } rows[] = {
      {"a corner count of -1", Common() + "-1 30 1 "},
      {"a corner count of 10^9 and no corners", Common() + "1000000000 "},
      {"two corners (mended)", Common() + "2 0 0 5 5 30 1 "},
      {"(mat) 10^9 with nothing after it", Common() + kSquare + "30 1 (mat) 1000000000 "},
      {"(top) 10^9 with nothing after it", Common() + kSquare + "30 1 (top) 3 1000000000 1 "},
      {"an unreadable texture name", Common() + kSquare + "30 1 (txr) <{>wall.png "},
      {"a height that is not finite", Common() + kSquare + "inf 1 "},
      {"an unreadable moveable part", Common() + kSquare + "30 1 (SHW) x "},
      {"no common part", "7 1 255 "},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    tBuildingEngine::Reset();
    RecordingBuilding b;
    EXPECT_EQ(b.Load(CString(row.record.c_str())), 0);
    EXPECT_TRUE(tBuildingEngine::NothingDrawn());
  }
}

// A roof outline is kept when it has as many points as the building has corners, as in the table's
// row with four and four. Here four points meet six corners, so the outline is dropped and the
// roof becomes flat instead of the record being refused.
TEST_F(BuildingLoad, AShortOutlineOnCounterClockwiseCornersGivesAFlatRoof) {
  // Six corners listed counter-clockwise, an outline of four points.
  RecordingBuilding b;
  ASSERT_EQ(b.Load(CString((Common() + "6 0 0 10 0 15 5 10 10 0 10 -5 5 30 1 (top) 3 4 1 1 1 9 1 9 9 1 9 ").c_str())),
            1);
  EXPECT_EQ(b.m_nRoofStyle, CPrimitive2Building::kRoofFlat);
  EXPECT_TRUE(b.m_RoofOutline.empty());
  // Corners added later turn the building without writing past anything.
  b.AddVertex(-2, 0, 2, CPrimitive2Poly::kVertexNoDraw);
  // Called with the new corner count, six from the record and the one just added.
  b.SetBuildingDir(7);
  EXPECT_EQ(b.m_nNumOfVertices, 7);
}

TEST_F(BuildingLoad, TheStoreMakesBuildingsAnd3DPolygonsOfSolidKindsSevenAndSix) {
  RegisterBuildingShapes();
  RegisterPoly3DShapes();
  for (const auto& [kind, type] : {std::pair{7, "Building"}, std::pair{6, "3D Polygon"}}) {
    // CreateShape hands over a new object, which the pointer deletes at the end of each round.
    std::unique_ptr<CMoveable2> shape(CreateShape(2000, kind, 1));
    ASSERT_NE(shape, nullptr) << kind;
    EXPECT_EQ(Text(shape->GetType()), type);
  }
  ResetShapeCreators();
}

// A record's "(alt)" is the roof's height above the terrain, not the base's:
// every building of the demo project, plain or of faces, stands with its
// base on the ground.
TEST_F(BuildingLoad, TheDemoProjectsBuildingsStandOnTheGround) {
  int buildings = 0;
  for (const makedemo::tRow& row : makedemo::Table()) {
    const std::string record = makedemo::Place(row.record, makedemo::tExtent{0, 0, 1000, -1000});
    // The text must start with "7 ", the building kind and its separator. Rows marked faulty are
    // left out because they need not load.
    if (row.faulty || std::string(row.section) != "3D_PRIMITIVES" || record.rfind("7 ", 0) != 0) continue;
    SCOPED_TRACE(row.what);
    ++buildings;
    CPrimitive2Building b(1);
    ASSERT_EQ(b.Load(CString(record.c_str())), 1);
    // The subtraction below uses m_dHeight, which is a height above the terrain; with type 3 the
    // height would be kept in m_dAbsHeight.
    ASSERT_NE(b.m_nHeightType, 3);
    EXPECT_GT(b.m_dBuildingHeight, 0);
    // The pivot lies at the roof, so taking off the building's height gives the base: a pivot at
    // 30 with a height of 30 gives 0.
    EXPECT_EQ(b.m_dHeight - b.m_dBuildingHeight, 0) << "the base above the ground";
  }
  // Guards against a pass without any check, should the filter above let no row through.
  EXPECT_GE(buildings, 2);
}

}  // namespace
}  // namespace building_load_test
