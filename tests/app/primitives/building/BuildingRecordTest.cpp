// The building's faces and its record part on their own: which faces share
// a material, the tagged parts read into a part (textures, fill codes,
// further wall looks, footprint, roof, resolution), the records refused as
// a whole (bad counts, early ends, too few corners, numbers that are not
// finite), the material numbering written, and the texture files resolved
// and copied.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/services/AppServices.h"
#include "app/primitives/base/ShapeTextureFile.h"
#include "app/primitives/building/BuildingRecord.h"
#include "app/primitives/building/BuildingTextures.h"
#include "app/primitives/building/Face.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/support/TempDir.h"

namespace building_record_test {
namespace {

// Copying into a std::string makes the expectations compare by content and print the characters;
// two const char* values would be compared as addresses.
std::string S(const CString& text) { return static_cast<const char*>(text); }

// The three default looks carry different colours, so a check on a colour tells which default a
// face was made from.
const CFace kRoof(CFace::kFillTerrain, 0, CString(), 1.0, 1.0, 0, 0x112233);
const CFace kWall(CFace::kFillColor, 0, CString(), 1.0, 1.0, 0, 0x445566);
const CFace kSide(CFace::kFillColor, 0, CString(), 1.0, 1.0, 0, 0x9EB1A6);

// Read hands these to ReadBuildingPart as the defaults. Without a texture tag the roof takes kRoof
// and the walls take kWall, while a further look listed under (mat) starts from kSide.
tBuildingLooks Looks() { return tBuildingLooks{kRoof, kWall, kSide, 0.0}; }

// Reads a building part (no common part before it); the resolver records
// the names it was asked about.
bool Read(const std::string& record, tBuildingPart& part, std::vector<std::string>* asked = nullptr) {
  // The same record goes in twice, as the profile's buffer and as the text argument, so both must
  // be built from one string.
  COVProfile profile;
  profile.SetBuffer(CString(record.c_str()));
  // This resolver leaves each name as it is, so the names checked later are those written in the
  // record and no texture file has to exist. The asked list may be null, and then nothing is
  // noted.
  const TextureResolver resolve = [asked](CString& name) {
    if (asked) asked->push_back(S(name));
  };
  return ReadBuildingPart(profile, CString(record.c_str()), Looks(), resolve, part);
}

// Four corners of a square, listed clockwise seen from above.
const std::string kSquare = "4 0 0 0 10 10 10 10 0 ";

// The CFace arguments are fill type, terrain texture index, texture file, x scale, y scale, tiling
// method and colour. Which of them count depends on the fill type: the first row differs in name,
// scales and tiling, yet the faces match because both are colour fills of colour 5.
TEST(BuildingFace, SameFaceTellsWhichFacesShareAMaterial) {
  const CString a("a.png"), b("b.png");
  struct tRow {
    const char* name;
    CFace first, second;
    bool same;
  } rows[] = {
      {"colours alike", CFace(0, 0, a, 1, 1, 0, 5), CFace(0, 0, b, 2, 2, 1, 5), true},
      {"colours differ", CFace(0, 0, a, 1, 1, 0, 5), CFace(0, 0, a, 1, 1, 0, 6), false},
      {"fill types differ", CFace(0, 0, a, 1, 1, 0, 5), CFace(1, 0, a, 1, 1, 0, 5), false},
      {"one texture, untiled", CFace(1, 0, a, 1, 2, 0, 5), CFace(1, 0, a, 1, 2, 0, 6), true},
      {"one texture, tiled: never shared", CFace(1, 0, a, 1, 2, 1, 5), CFace(1, 0, a, 1, 2, 1, 5), false},
      {"texture names differ", CFace(1, 0, a, 1, 2, 0, 5), CFace(1, 0, b, 1, 2, 0, 5), false},
      {"texture scales differ", CFace(1, 0, a, 1, 2, 0, 5), CFace(1, 0, a, 1, 3, 0, 5), false},
      {"terrain textures: never shared", CFace(2, 1, a, 1, 1, 0, 5), CFace(2, 1, a, 1, 1, 0, 5), false},
      {"an unknown fill type", CFace(7, 0, a, 1, 1, 0, 5), CFace(7, 3, b, 2, 2, 1, 6), true},
  };
  // Each pair is asked in one direction, the first face against the second.
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.first.SameFace(row.second), row.same);
  }
}

// Every row's tags follow the same head, the square with height 30 and style 1, so the part has
// four walls. Each row then checks what its own tags changed.
TEST(BuildingRecordPart, TaggedPartsAreRead) {
  struct tRow {
    const char* name;
    std::string tags;
    std::function<void(const tBuildingPart&)> check;
  } rows[] = {
      {"no tagged part: default looks, no footprint, flat roof, resolution 0", "",
       [](const tBuildingPart& p) {
         // Face 0 is the roof and faces 1 to 4 are the walls, one for each corner. The size is
         // asserted first because the lines below index into the list.
         ASSERT_EQ(p.faces.size(), 5u);
         EXPECT_EQ(p.faces[0].m_nFillType, CFace::kFillTerrain);
         EXPECT_EQ(p.faces[0].m_Color, 0x112233u);
         for (int k = 1; k <= 4; ++k) EXPECT_EQ(p.faces[k].m_Color, 0x445566u);
         EXPECT_TRUE(p.xz.empty());
         // A mark of -1 stands for a wall without one, and the list still has an entry for each
         // corner.
         EXPECT_EQ(p.marks, std::vector<int>(4, -1));
         EXPECT_EQ(p.roofStyle, 0);
         EXPECT_TRUE(p.outline.empty());
         EXPECT_EQ(p.resolution, 0);
         EXPECT_FALSE(p.hasAltitude);
       }},
      {"(txr): plain walls, a roof tiled by its negative scales",
       "(txr) <{><}> 1 1 <{>roof.png<}> -2 -3 45 ",
       [](const tBuildingPart& p) {
         // The walls' name is empty between its delimiters, and under (txr) that leaves them a
         // colour fill although scales follow.
         EXPECT_EQ(p.faces[1].m_nFillType, CFace::kFillColor);
         EXPECT_EQ(p.faces[4].m_nFillType, CFace::kFillColor);
         EXPECT_EQ(p.faces[0].m_nFillType, CFace::kFillTexture);
         EXPECT_EQ(S(p.faces[0].m_strTextureFile), "roof.png");
         // Tiling has no number of its own in the record: the signs of the scales carry it. Here
         // -2 and -3 are read as tiling method 1 with scales 2 and 3.
         EXPECT_EQ(p.faces[0].m_nTilingMethod, 1);
         EXPECT_EQ(p.faces[0].m_dScaleX, 2);
         EXPECT_EQ(p.faces[0].m_dScaleY, 3);
         EXPECT_EQ(p.roofRotate, 45);
       }},
      {"(txr) with scales of mixed signs: that face keeps a colour fill, the rest loads",
       "(txr) <{>wall.png<}> -1 2 <{>roof.png<}> 2 3 45 (res) 0.5 ",
       [](const tBuildingPart& p) {
         // The scales -1 and 2 disagree about tiling, so the walls lose their texture and its
         // name. The reader still consumes those numbers, which is why the roof and the (res)
         // value after them arrive intact.
         EXPECT_EQ(p.faces[1].m_nFillType, CFace::kFillColor);
         EXPECT_EQ(S(p.faces[1].m_strTextureFile), "");
         EXPECT_EQ(p.faces[0].m_nFillType, CFace::kFillTexture);
         EXPECT_EQ(p.resolution, 0.5);
       }},
      {"(txr1): colours and fill codes, code 5 a terrain texture of index 3", "(txr1) 255 5 65280 0 ",
       [](const tBuildingPart& p) {
         // The walls' colour and code come first and the roof's second: 255 with code 5 for all
         // four walls, then 65280, which is 0xFF00, with code 0 for a colour fill.
         for (int k = 1; k <= 4; ++k) {
           EXPECT_EQ(p.faces[k].m_nFillType, CFace::kFillTerrain);
           EXPECT_EQ(p.faces[k].m_nTerrainTexture, 3);
           EXPECT_EQ(p.faces[k].m_Color, 0xFFu);
         }
         EXPECT_EQ(p.faces[0].m_nFillType, CFace::kFillColor);
         EXPECT_EQ(p.faces[0].m_Color, 0xFF00u);
       }},
      {"(mat): numbers 0 and below and beyond the looks take wall 1's look",
       "(txr1) 7 0 8 0 (mat) 2 0 255 1 <{>b.png<}> 1 1 -3 9 2 ",
       [](const tBuildingPart& p) {
         // The (mat) part lists two looks, colour 255 and texture b.png, then one number for each
         // of the walls 2, 3 and 4: -3, 9 and 2. Wall 1 has no number, as its look comes from
         // (txr1), here colour 7.
         EXPECT_EQ(p.faces[2].m_Color, 7u) << "material -3";
         EXPECT_EQ(p.faces[3].m_Color, 7u) << "material 9 of 2";
         EXPECT_EQ(p.faces[4].m_nFillType, CFace::kFillTexture);
         EXPECT_EQ(S(p.faces[4].m_strTextureFile), "b.png");
       }},
      // One look only: a reader that took number 2 for a look would read
      // past the one it has (the sanitizer build sees the read).
      {"(mat): the number one past the looks takes wall 1's look", "(txr1) 7 0 8 0 (mat) 1 0 255 2 1 0 ",
       [](const tBuildingPart& p) {
         EXPECT_EQ(p.faces[2].m_nFillType, CFace::kFillColor) << "material 2 of 1";
         EXPECT_EQ(p.faces[2].m_Color, 7u) << "material 2 of 1";
         EXPECT_EQ(S(p.faces[2].m_strTextureFile), "") << "material 2 of 1";
         // The looks are numbered from one, so number 1 is the first look, colour 255.
         EXPECT_EQ(p.faces[3].m_Color, 255u) << "material 1";
         EXPECT_EQ(p.faces[4].m_Color, 7u) << "material 0";
       }},
      {"(mat) with an empty texture name keeps the texture fill", "(mat) 1 1 <{><}> 1 1 1 0 0 ",
       [](const tBuildingPart& p) {
         // Here the record states the fill type, 1, by itself, so an empty name does not turn it
         // into a colour fill as it does under (txr).
         EXPECT_EQ(p.faces[2].m_nFillType, CFace::kFillTexture);
         EXPECT_EQ(p.faces[2].m_Color, 0x9EB1A6u) << "a further look starts as the plain side face";
       }},
      {"(xz) with marks, (top) with an outline, (alt)",
       "(xz) 2 0 1 -1 1 0 0 0 1 1 1 1 0 (top) 4.5 2 1 3 3 7 7 (alt) 12.5 ",
       [](const tBuildingPart& p) {
         // After (xz) come the texture count 2, four marks and eight coordinates. After (top) come
         // the rooftop height 4.5, the outline's point count 2, the roof style 1 and then two
         // points of two numbers each.
         EXPECT_EQ(p.terrainTextureCount, 2);
         EXPECT_EQ(p.marks, (std::vector<int>{0, 1, -1, 1}));
         EXPECT_EQ(p.xz, (std::vector<double>{0, 0, 0, 1, 1, 1, 1, 0}));
         EXPECT_EQ(p.rooftopHeight, 4.5);
         EXPECT_EQ(p.roofStyle, 1);
         EXPECT_EQ(p.outline, (std::vector<double>{3, 3, 7, 7}));
         EXPECT_TRUE(p.hasAltitude);
         EXPECT_EQ(p.altitude, 12.5);
       }},
      {"(xz) with no terrain textures has no marks", "(xz) 0 5 5 6 6 7 7 8 8 ",
       [](const tBuildingPart& p) {
         // With a count of 0 the record leaves the marks out, so the first 5 after the 0 is
         // already a coordinate; the marks are filled with -1.
         EXPECT_EQ(p.marks, std::vector<int>(4, -1));
         EXPECT_EQ(p.xz, (std::vector<double>{5, 5, 6, 6, 7, 7, 8, 8}));
       }},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    tBuildingPart part;
    // A refused record ends the whole test here, because the row's check would index into faces
    // that may not have been made.
    ASSERT_TRUE(Read(kSquare + "30 1 " + row.tags, part));
    // The head is checked again for every row, so a tag that disturbed the corners, height or
    // style would show.
    EXPECT_EQ(part.corners, (std::vector<double>{0, 0, 0, 10, 10, 10, 10, 0}));
    EXPECT_EQ(part.height, 30);
    EXPECT_EQ(part.style, 1);
    row.check(part);
  }
}

// The counts of 10^9 have nothing behind them, so the reader has to fail on the absent values
// instead of first making room for that many. The (xz) row gives two points where four corners
// need four, and the last (mat) row lists a look but no numbers for walls 2 to 4.
TEST(BuildingRecordPart, MalformedPartsAreRefusedQuickly) {
  struct tRow {
    const char* name;
    std::string record;
  } rows[] = {
      {"a corner count of -1", "-1 30 1 "},
      {"a corner count of 10^9 and no corners", "1000000000 "},
      {"two corners", "2 0 0 5 5 30 1 "},
      {"no height", "4 0 0 0 10 10 10 10 0 "},
      {"(mat) 10^9 with nothing after it", kSquare + "30 1 (mat) 1000000000 "},
      {"(mat) -1", kSquare + "30 1 (mat) -1 "},
      {"(mat) without the wall numbers", kSquare + "30 1 (mat) 1 0 255 "},
      {"(top) 10^9 with nothing after it", kSquare + "30 1 (top) 3 1000000000 1 "},
      {"(top) -1", kSquare + "30 1 (top) 3 -1 1 "},
      {"(xz) with too few points", kSquare + "30 1 (xz) 0 1 1 2 2 "},
      {"(txr) with an unclosed name", kSquare + "30 1 (txr) <{>wall.png 1 1 "},
      {"a height that is not a number", kSquare + "nan 1 "},
      {"a corner that is infinite", "3 0 0 inf 0 5 5 30 1 "},
      {"(alt) infinite", kSquare + "30 1 (alt) -inf "},
      {"(res) missing its number", kSquare + "30 1 (res) "},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    tBuildingPart part;
    // The return value is the whole check; what a refused record leaves in the part is not tested.
    EXPECT_FALSE(Read(row.record, part));
  }
}

TEST(BuildingRecordPart, SixWallsWithTwoFurtherLooksAreWrittenAsTheyReadBack) {
  // Walls 3 and 5 look different from wall 1 and from each other.
  tBuildingPart part;
  // Six corners of x and z, clockwise like kSquare, and therefore six walls.
  part.corners = {0, 0, 0, 10, 5, 15, 10, 10, 10, 0, 5, -5};
  part.height = 20;
  part.style = 1;
  // Seven faces are the roof and six walls. All start alike, so that walls 2, 4 and 6 keep the
  // look of wall 1 and need no look of their own in the record.
  part.faces.assign(7, kWall);
  part.faces[0] = kRoof;
  part.faces[3] = CFace(CFace::kFillColor, 0, CString(), 1, 1, 0, 0x0000FF);
  part.faces[5] = CFace(CFace::kFillTexture, 0, CString("brick.png"), 2, 3, 1, 0);
  part.marks.assign(6, -1);
  const std::string text = S(WriteBuildingPart(part, nullptr));
  // Two further looks are written: colour 0x0000FF as 255, and brick.png with both scales negative
  // because it is tiled. The numbers 0 1 0 2 0 belong to walls 2 to 6, so wall 3 takes look 1,
  // wall 5 takes look 2 and the others share wall 1's.
  EXPECT_NE(text.find("(mat) 2 0 255 1 <{>brick.png<}> -2.000000 -3.000000 0 1 0 2 0 "), std::string::npos) << text;
  tBuildingPart back;
  ASSERT_TRUE(Read(text, back)) << text;
  // Asserted before the loop, which indexes faces 0 to 6.
  ASSERT_EQ(back.faces.size(), 7u);
  for (int k = 0; k <= 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(back.faces[k].m_nFillType, part.faces[k].m_nFillType);
    // A textured look carries no colour.
    if (part.faces[k].m_nFillType == CFace::kFillColor) {
      EXPECT_EQ(back.faces[k].m_Color, part.faces[k].m_Color);
    }
    EXPECT_EQ(S(back.faces[k].m_strTextureFile), S(part.faces[k].m_strTextureFile));
    // The scales were written as -2 and -3, so equal tiling and a positive x scale show that the
    // reader undoes the sign.
    EXPECT_EQ(back.faces[k].m_nTilingMethod, part.faces[k].m_nTilingMethod);
    EXPECT_EQ(back.faces[k].m_dScaleX, part.faces[k].m_dScaleX);
  }
}

TEST(BuildingRecordPart, StyleZeroWritesNoLooksButItsAltitude) {
  tBuildingPart part;
  part.corners = {0, 0, 0, 10, 10, 10};
  part.height = 20;
  part.style = 0;
  part.faces.assign(4, kWall);
  // The footprint and the outline are filled in on purpose: their absence from the text then comes
  // from style 0 and not from their being empty.
  part.xz = part.corners;
  part.outline = {1, 1, 2, 2};
  part.altitude = 7;
  const std::string text = S(WriteBuildingPart(part, nullptr));
  // The text is the corner count, three pairs of coordinates, the height, the style and the
  // altitude. The part's hasAltitude is not set here, and the altitude is written all the same.
  EXPECT_EQ(text, "3 0.000000 0.000000 0.000000 10.000000 10.000000 10.000000 20.000000 0 (alt) 7.000000 ");
}

// The application as the texture lookup sees it: a file is found where the
// table says, everything else is missing.
class LookupApp : public IAppServices {
 public:
  // The three results drive the three outcomes tested below: 3 makes ResolveBuildingTexture throw,
  // 5 makes it take the path put into found, and 4 makes it return 0 and keep the name.
  int CheckFile(const CString& path, CString& found, int) override {
    asked.push_back(S(path));
    if (S(path) == "give-up.png") return 3;
    if (S(path) == "beside.png") {
      found = "/project/beside.png";
      return 5;
    }
    return 4;
  }
  // Cleared for each row, so an empty list afterwards means the lookup was not reached.
  std::vector<std::string> asked;
};

TEST(BuildingTextures, TextureNamesAreResolvedOnDiskUnlessTheyAreWebAddresses) {
  LookupApp app;
  InstallAppServices(&app);
  struct tRow {
    const char* path;
    int result;
    const char* after;
    bool asked;
  } rows[] = {
      {"", 1, "", false},
      {"http://example.org/a.png", 1, "http://example.org/a.png", false},
      {"https://example.org/a.png", 1, "https://example.org/a.png", false},
      {"beside.png", 1, "/project/beside.png", true},
      {"missing.png", 0, "missing.png", true},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.path);
    app.asked.clear();
    CString path(row.path);
    // An empty name and a web address count as resolved, result 1, without a lookup; a missing
    // file gives 0 and keeps its name.
    EXPECT_EQ(ResolveBuildingTexture(path), row.result);
    EXPECT_EQ(S(path), row.after);
    EXPECT_EQ(!app.asked.empty(), row.asked);
  }
  CString giveUp("give-up.png");
  EXPECT_THROW(ResolveBuildingTexture(giveUp), CProfileError);
  // The installed object is local to this test, so it is taken out before it goes out of scope and
  // later tests cannot reach it.
  InstallAppServices(nullptr);
}

// The application with a project open in a folder; files are looked up on
// disk as the controller looks them up.
class ProjectApp : public IAppServices {
 public:
  // The project path is the one answer overridden; CheckFile stays the base class's, so the lookup
  // runs against the files made in the test.
  CString GetProjectPath() override { return project; }
  CString project;
};

// Names relative to the project ("chk.png", ".\\chk.png", a sub-folder
// written with a backslash) are looked up under the project's folder and
// come back absolute, for walls and for a polygon's texture alike; names
// that are no file on disk, absolute paths and missing files stay as written.
TEST(BuildingTextures, NamesRelativeToTheProjectAreFoundInItsFolder) {
  // The folder's assertions come before InstallAppServices, so a failure to create the files
  // cannot leave the local application installed.
  orvtest::TempDir dir;
  ASSERT_TRUE(orvtest::WriteFile(dir.file("chk.png"), "C"));
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
  ASSERT_TRUE(orvtest::WriteFile(dir.file("sub/in.png"), "S"));
  ProjectApp app;
  // The project file itself is not created: its path serves to name the folder that relative names
  // are looked up in.
  app.project = dir.file("p.ovh").c_str();
  InstallAppServices(&app);
  const std::string chk = dir.file("chk.png"), in = dir.file("sub/in.png");
  struct tRow {
    std::string path;
    int result;
    std::string after;
  } rows[] = {
      {"chk.png", 1, chk},
      {".\\chk.png", 1, chk},
      {"./chk.png", 1, chk},
      {"sub\\in.png", 1, in},
      {chk, 1, chk},
      {"missing.png", 0, "missing.png"},
      {".\\missing.png", 0, ".\\missing.png"},
      {"&&Hello", 0, "&&Hello"},
      {"http://example.org/chk.png", 1, "http://example.org/chk.png"},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.path);
    CString wall(row.path.c_str());
    EXPECT_EQ(ResolveBuildingTexture(wall), row.result);
    EXPECT_EQ(S(wall), row.after);
    CString polygon(row.path.c_str());
    // Searching backwards from position 0 can match at the start alone, so this is a test for the
    // prefix.
    const bool web = row.path.rfind("http", 0) == 0;
    // The two resolvers part ways on web addresses: the building's returns 1 for them, the
    // polygon's returns false. Both leave the address unchanged.
    EXPECT_EQ(ResolveShapeTextureFile(polygon), row.result == 1 && !web);
    EXPECT_EQ(S(polygon), row.after);
  }
  // Without a project a name is looked up as written.
  app.project = "";
  CString plain("chk.png");
  // The file lies in the temporary folder, which no longer counts once the project path is empty,
  // so the name is not found.
  EXPECT_EQ(ResolveBuildingTexture(plain), 0);
  EXPECT_EQ(S(plain), "chk.png");
  InstallAppServices(nullptr);
}

TEST(BuildingTextures, TexturesAreCopiedOnceAsRegularFilesIntoTheFolder) {
  orvtest::TempDir source, folder;
  ASSERT_TRUE(orvtest::WriteFile(source.file("a.png"), "A"));
  ASSERT_TRUE(orvtest::WriteFile(source.file("ro.png"), "new"));
  // A folder with a texture's name exists on disk but is no regular file, which sets it apart from
  // a missing one.
  ASSERT_EQ(::mkdir(source.file("dir.png").c_str(), 0700), 0);
  ASSERT_TRUE(orvtest::WriteFile(folder.file("ro.png"), "old"));
  ASSERT_EQ(::chmod(folder.file("ro.png").c_str(), 0444), 0);
  std::vector<std::string> warnings;
  // The presenter holds a reference to the local list, so it is reset at the end of the test.
  SetMessageBoxPresenter([&](const char* text, const char*, long) {
    warnings.push_back(text);
    return 0;
  });
  const auto textured = [](const std::string& path) {
    return CFace(CFace::kFillTexture, 0, CString(path.c_str()), 1, 1, 0, 0);
  };
  // Of these five faces one may raise a warning, the folder. The repeated a.png, the colour fill
  // that still names a file, and the texture missing from disk have to pass in silence.
  std::vector<CFace> faces = {textured(source.file("a.png")), textured(source.file("a.png")),
                              CFace(CFace::kFillColor, 0, CString(source.file("b.png").c_str()), 1, 1, 0, 0),
                              textured(source.file("dir.png")), textured(source.file("missing.png"))};
  CopyBuildingTextures(faces, CString((folder.path() + "/").c_str()));
  EXPECT_EQ(orvtest::ReadFile(folder.file("a.png")), "A");
  struct stat st;
  // A failing stat shows that nothing of that name was made in the target folder.
  EXPECT_NE(::stat(folder.file("dir.png").c_str(), &st), 0) << "a folder is not copied";
  ASSERT_EQ(warnings.size(), 1u) << "the folder, which exists as named, cannot be copied";
  EXPECT_NE(warnings[0].find("dir.png"), std::string::npos);

  // A read-only destination that the copy cannot overwrite is not
  // reported (as root the copy simply succeeds).
  warnings.clear();
  CopyBuildingTextures({textured(source.file("ro.png"))}, CString((folder.path() + "/").c_str()));
  EXPECT_TRUE(warnings.empty());

  // Saved into the folder the texture lies in: the file is its own copy.
  CopyBuildingTextures({textured(source.file("a.png"))}, CString((source.path() + "/").c_str()));
  EXPECT_TRUE(warnings.empty());
  // Opening the same file for writing as the target would empty it before it was read, so the
  // content is checked and not just the lack of a warning.
  EXPECT_EQ(orvtest::ReadFile(source.file("a.png")), "A");
  SetMessageBoxPresenter(nullptr);
}

}  // namespace
}  // namespace building_record_test
