// Map ids and unit file names: the formulas as one table, and the unit path
// preparation.
#include <gtest/gtest.h>

#include <string>

#include "engine/streaming/units/MapID.h"

namespace {

TEST(MapID, TheFormulasAsOneTable) {
  struct Case {
    const char* base;
    int id;
    int result;
    const char* name;  // expected name when result is 1
    int via;           // 0: GetNameFromId, 1: GetNameFromId_Formula1, 2: GetNameFromId_Formula2
  };
  const Case cases[] = {
      // No formula bit: no name.
      {"terrain_0.mpt", 0x03000007, 0, "", 0},
      {"terrain_0.mpt", 0, 0, "", 0},
      // Formula 2: the text after the last '_' becomes the number.
      {"terrain_0.mpt", 0x23000000 + 7, 1, "terrain_7.mpt", 0},
      {"a_b_12.mpt", 0x23000000 + 345, 1, "a_b_345.mpt", 0},
      {"terrain.mpt", 0x23000000 + 3, 1, "terrain_3.mpt", 0},          // no '_': ".mpt" becomes "_"
      {"terrain_0.mpt", 0x23FFFFFF, 1, "terrain_-1.mpt", 0},           // 24-bit signed
      {"terrain_0.mpt", 0x23800000, 1, "terrain_-8388608.mpt", 0},
      {"terrain", 0x23000000 + 3, 0, "", 0},                           // neither '_' nor ".mpt"
      // Every id with bit 29 and 0x23000000 goes to formula 2, also the
      // "Base_" ids of formula 1, which carry the same marks.
      {"grid_0_0_0.mpt", 0x23000000 | 5 << 12 | 6, 1, "grid_0_0_20486.mpt", 0},
      // Formula 1: a, b, c after the first '_'.
      {"grid_0_0_0.mpt", 0x22000000 | 300 << 8 | 2 << 5 | 9, 1, "grid_300_2_9.mpt", 0},
      {"grid_0_0_0.mpt", 0x22000000 | 0xFFFF << 8 | 7 << 5 | 31, 1, "grid_-1_-1_-1.mpt", 0},
      {"grid_0_0_0.mpt", 0x22000000 | 0x8000 << 8 | 4 << 5 | 16, 1, "grid_-32768_-4_-16.mpt", 0},
      {"grid.mpt", 0x22000000 | 1 << 8, 0, "", 0},                     // no '_'
      {"grid_0_0_0.mpt", 0x21000000 | 1, 0, "", 0},                    // bit 29 without a formula's marks
      // The "Base_" variant reached directly.
      {"grid_0_0_0.mpt", 0x23000000 | 5 << 12 | 6, 1, "grid_Base_5_6.mpt", 1},
      {"grid_0_0_0.mpt", 0x23000000 | 0xFFF << 12 | 0x800, 1, "grid_Base_-1_-2048.mpt", 1},
      {"grid_0_0_0.mpt", 0x20000001, 0, "", 1},                       // not a formula-1 id
      {"x.mpt", 0x23000000 + 12, 1, "x_12.mpt", 2},
  };
  CMapID ids;
  for (const Case& c : cases) {
    ids.SetBaseName(c.base);
    char name[MAPID_NAME_SIZE] = "unchanged";
    int got;
    if (c.via == 1)
      got = ids.GetNameFromId_Formula1(c.id, name);
    else if (c.via == 2)
      got = ids.GetNameFromId_Formula2(c.id, name);
    else
      got = ids.GetNameFromId(c.id, name);
    EXPECT_EQ(got, c.result) << c.base << " " << std::hex << c.id;
    if (c.result == 1) {
      EXPECT_STREQ(name, c.name) << c.base << " " << std::hex << c.id;
      // The inverse rules give the id back from the name.
      const int back = (c.id & 0x23000000) == 0x22000000 || c.via == 1 ? CMapID::IdFromName_Formula1(name)
                                                                       : CMapID::IdFromName_Formula2(name);
      EXPECT_EQ(back, c.id) << name;
    }
  }
}

TEST(MapID, InverseRulesRefuseNamesOutsideTheirForm) {
  EXPECT_EQ(CMapID::IdFromName_Formula2("terrain.mpt"), 0);
  EXPECT_EQ(CMapID::IdFromName_Formula2("terrain_x.mpt"), 0);
  EXPECT_EQ(CMapID::IdFromName_Formula2("terrain_99999999.mpt"), 0);  // beyond 24 bits
  EXPECT_EQ(CMapID::IdFromName_Formula1("grid_1_4_0.mpt"), 0);         // b beyond 3 bits
  EXPECT_EQ(CMapID::IdFromName_Formula1("grid_1_2.mpt"), 0);
  EXPECT_EQ(CMapID::IdFromName_Formula1("grid_Base_3000_0.mpt"), 0);   // x beyond 12 bits
}

TEST(MapID, WithoutABaseNameNoFormulaGivesAName) {
  CMapID ids;
  char name[MAPID_NAME_SIZE];
  EXPECT_EQ(ids.GetNameFromId(0x23000005, name), 0);
  EXPECT_EQ(ids.GetNameFromId(0x22000105, name), 0);
  EXPECT_STREQ(pMapID->GetBaseName(), "");
}

TEST(MapID, NamesThatWouldNotFitAreRefused) {
  CMapID ids;
  ids.SetBaseName((std::string(1020, 'a') + "_0.mpt").c_str());  // cut to 1,023 characters
  char name[MAPID_NAME_SIZE];
  EXPECT_EQ(ids.GetNameFromId(0x23000000 + 123456, name), 0);
}

TEST(MapID, PrepareUnitName) {
  CMapID ids;
  char* file = nullptr;
  const char* got = ids.PrepareUnitName(".\\unit_3.mpt", "C:\\data\\maps\\main.mpt", &file);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got, "C:\\data\\maps\\unit_3.mpt");
  EXPECT_STREQ(file, "unit_3.mpt");
  got = ids.PrepareUnitName("./tiles/unit_4.mpt", "/srv/maps/main.mpt", &file);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got, "/srv/maps/tiles/unit_4.mpt");
  EXPECT_STREQ(file, "unit_4.mpt");
  EXPECT_STREQ(ids.PrepareUnitName("D:\\other\\u.mpt", "C:\\x\\main.mpt", &file), "D:\\other\\u.mpt");
  EXPECT_STREQ(file, "u.mpt");
  EXPECT_STREQ(ids.PrepareUnitName("/abs/u.mpt", "/x/main.mpt", nullptr), "/abs/u.mpt");
  EXPECT_EQ(ids.PrepareUnitName("unit.mpt", "C:\\x\\main.mpt", &file), nullptr);
  EXPECT_EQ(ids.PrepareUnitName(".\\unit.mpt", "main.mpt", &file), std::string("unit.mpt"));
  EXPECT_EQ(ids.PrepareUnitName((".\\" + std::string(1100, 'u')).c_str(), "C:\\x\\m.mpt", &file), nullptr);
}

}  // namespace
