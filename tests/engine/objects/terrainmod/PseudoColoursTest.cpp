// Pseudo-colour tables and the two terrain-only primitives: the default
// table's colours at its nodes and between them, sharing by caption, the
// malformed texts (an empty range, nodes outside it, a node count beyond the
// nodes, an overlong caption), and what gradients and holes hand the
// painter.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/objects/terrainmod/TerrainGrad.h"
#include "engine/objects/terrainmod/TerrainHole.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

// An empty range or data string leaves that element out altogether, which is how the cases below
// make incomplete tables.
std::string Table(const std::string& caption, const std::string& range, const std::string& data) {
  return "<PseudoColors><Caption>" + caption + "</Caption>" + range + data + "</PseudoColors>";
}
// Limits are passed as text so that a case can give values such as 1e-35 exactly as a file would
// hold them.
std::string Range(const std::string& max, const std::string& min) {
  return "<Range><Max>" + max + "</Max><Min>" + min + "</Min></Range>";
}
std::string Node(const std::string& value, const std::string& colour) {
  return "<Node><Val>" + value + "</Val><Color>" + colour + "</Color></Node>";
}

// Colours are 0xRRGGBB: shift 16 gives red, 8 green and 0 blue. The shift binds tighter than the
// mask, so no brackets are needed.
int Channel(uint32_t c, int shift) { return int(c >> shift & 0xFF); }

TEST(PseudoColours, DefaultTableRunsFromRedThroughGreenToBlue) {
  CPesadu table("Default");
  ASSERT_EQ(table.Init(CTerrainGrad::kDefaultTable), 0);
  const uint32_t* c = table.GetPesaduData();
  ASSERT_NE(c, nullptr);
  // 1000 m is entry 0, 1500 m entry 16384, 2000 m one past the end.
  EXPECT_NEAR(Channel(c[0], 16), 255, 1);
  EXPECT_NEAR(Channel(c[0], 8), 0, 1);
  EXPECT_EQ(c[16383], 0x00FF00u);
  EXPECT_EQ(c[32767], 0x0000FFu);
  // Smooth: red falls and green rises step by step up to the middle.
  for (int i = 1; i < 16384; ++i) {
    EXPECT_LE(Channel(c[i], 16), Channel(c[i - 1], 16));
    EXPECT_GE(Channel(c[i], 8), Channel(c[i - 1], 8));
    // Green climbs 255 steps over 16384 entries, about 64 entries a step, so neighbours may differ
    // by 1 at most.
    EXPECT_LE(Channel(c[i], 8) - Channel(c[i - 1], 8), 1);
  }
  // Entry 8192 is halfway from red to green: 255 / 2 is 127.5, hence 128 give or take 1 for
  // rounding.
  EXPECT_NEAR(Channel(c[8192], 16), 128, 1);
  EXPECT_NEAR(Channel(c[8192], 8), 128, 1);
  EXPECT_EQ(table.GetPesaduData(), c);  // built once
}

TEST(PseudoColours, SameCaptionSharesTheFirstTextsColours) {
  std::map<std::string, CPesadu*> listed;
  // The registry is a pair of functions, one that finds or makes the table for a caption and one
  // that gives a reference back. Here both work on the local map.
  CTerrainGrad::SetTableRegistry({[&](const char* caption) {
                                    // Indexing the map files a null entry for an unknown caption;
                                    // the reference lets the new table be stored in that entry
                                    // below.
                                    CPesadu*& t = listed[caption];
                                    if (t != nullptr) {
                                      t->AddRef();
                                      return t;
                                    }
                                    return t = new CPesadu(caption);
                                  },
                                  [&](CPesadu* t) {
                                    // A count of 1 means this is the last holder. The entry has to
                                    // go before Release, because the name used to find it is read
                                    // from the table itself.
                                    if (t->GetRefCount() == 1) listed.erase(t->GetRequestedName());
                                    t->Release();
                                  }});
  const std::string red = Table("Same", Range("1", "0"), "<Data><Num>2</Num>" + Node("1", "FF0000") + Node("0", "FF0000") + "</Data>");
  const std::string blue = Table("Same", Range("1", "0"), "<Data><Num>2</Num>" + Node("1", "0000FF") + Node("0", "0000FF") + "</Data>");
  CPesadu* a = CTerrainGrad::CreatePesadu(red.c_str());
  CPesadu* b = CTerrainGrad::CreatePesadu(blue.c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  // The table was asked for with the blue text but gives red: a caption already listed keeps its
  // first text, and the later one is not used.
  EXPECT_EQ(b->GetPesaduData()[100], 0xFF0000u);
  CTerrainGrad::ReleasePesadu(a);
  CTerrainGrad::ReleasePesadu(b);
  // The first release only lowers the count from 2 to 1; the second finds 1 and erases the entry.
  EXPECT_TRUE(listed.empty());
  // The installed functions refer to the local map, so they must be taken out before it goes out
  // of scope.
  CTerrainGrad::ResetTableRegistry();
}

// One table text with the result expected from Init. The entries are looked at only when that
// result is 0.
struct tTextCase {
  std::string name;
  std::string text;
  int init;                       // Init's result
  std::vector<std::pair<int, uint32_t>> entries;  // entries to check when it reads
};

class MalformedTables : public testing::TestWithParam<tTextCase> {};

TEST_P(MalformedTables, AreRefusedOrBounded) {
  CPesadu table("t");
  EXPECT_EQ(table.Init(GetParam().text.c_str()), GetParam().init);
  // Asked for even after a refused Init, when it has to give null and not a partly filled table.
  const uint32_t* c = table.GetPesaduData();
  if (GetParam().init != 0) {
    EXPECT_EQ(c, nullptr);
    return;
  }
  ASSERT_NE(c, nullptr);
  for (const auto& [index, colour] : GetParam().entries) EXPECT_EQ(c[index], colour) << "entry " << index;
}

// Nodes are listed from high to low, and colour is laid only between a node and a lower one after
// it. A value lands at (value - min) x 32767 / (max - min): with range 10 to 0, node 5 is entry
// 16383, and nodes 8 and 2 cover about 6553 to 26213, leaving both ends 0. For the range of 1e-35
// the factor would be about 3.3e39, more than a float can hold.
INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedTables,
    testing::Values(
        tTextCase{"MaxEqualToMinIsRefused", Table("a", Range("5", "5"), ""), -1, {}},
        tTextCase{"MaxBelowMinCoversNothing",
                  Table("a", Range("1", "5"), "<Data><Num>2</Num>" + Node("5", "FF0000") + Node("1", "FF0000") + "</Data>"),
                  0, {{0, 0u}, {32767, 0u}}},
        tTextCase{"MissingRangeIsRefused", Table("a", "", ""), -1, {}},
        tTextCase{"ARangeTooSmallForAFiniteFactorIsRefused", Table("a", Range("1e-35", "0"), ""), -1, {}},
        tTextCase{"ANodeThatIsNotANumberCoversNothing",
                  Table("a", Range("10", "0"),
                        "<Data><Num>3</Num>" + Node("5", "00FF00") + Node("0", "00FF00") + Node("nan", "FF0000") +
                            "</Data>"),
                  0, {{0, 0x00FF00u}, {16383, 0x00FF00u}, {20000, 0u}, {32767, 0u}}},
        tTextCase{"AnotherRootIsRefused", "<Colours><Range><Max>1</Max><Min>0</Min></Range></Colours>", -1, {}},
        tTextCase{"UnparsableTextIsRefused", "not a table", -1, {}},
        tTextCase{"NodesOutsideTheRangeAreBoundedToTheTable",
                  Table("a", Range("10", "0"),
                        "<Data><Num>2</Num>" + Node("50", "FFFFFF") + Node("-40", "FFFFFF") + "</Data>"),
                  0, {{0, 0xFFFFFFu}, {32767, 0xFFFFFFu}}},
        tTextCase{"ACountBeyondTheNodesReadsOnlyThoseThere",
                  Table("a", Range("10", "0"),
                        "<Data><Num>40</Num>" + Node("10", "00FF00") + Node("0", "00FF00") + "</Data>"),
                  0, {{0, 0x00FF00u}, {32767, 0x00FF00u}}},
        tTextCase{"EntriesNoNodesCoverAreTransparent",
                  Table("a", Range("10", "0"), "<Data><Num>2</Num>" + Node("8", "FF0000") + Node("2", "FF0000") + "</Data>"),
                  0, {{0, 0u}, {16384, 0xFF0000u}, {32767, 0u}}},
        tTextCase{"RisingNodesCoverNothing",
                  Table("a", Range("10", "0"), "<Data><Num>2</Num>" + Node("0", "FF0000") + Node("10", "FF0000") + "</Data>"),
                  0, {{0, 0u}, {20000, 0u}}}),
    [](const testing::TestParamInfo<tTextCase>& info) { return info.param.name; });

TEST(PseudoColours, AnOverlongCaptionIsCutToTheBuffer) {
  // The text has no nodes, and a table is still made from it.
  const std::string text = Table(std::string(5000, 'c'), Range("1", "0"), "");
  CPesadu* t = CTerrainGrad::CreatePesadu(text.c_str());
  ASSERT_NE(t, nullptr);
  // The two names are cut at different lengths: the requested name keeps 1023 characters and the
  // caption 31.
  EXPECT_EQ(std::string(t->GetRequestedName()), std::string(1023, 'c'));
  EXPECT_EQ(std::string(t->Caption()), std::string(31, 'c'));
  CTerrainGrad::ReleasePesadu(t);
  EXPECT_EQ(CTerrainGrad::CreatePesadu("<PseudoColors>no caption</PseudoColors>"), nullptr);
}

TEST(TerrainOnlyPrimitives, GradientRecordPerBlockAndSolidity) {
  orvtest::CNullGraphicsManager gm;
  // The global points at a local object, so it is reset at the end of the test, before that object
  // is gone.
  g_pGraphicsManager = &gm;
  const double v[] = {0, 0, 0, 10, 0, 0, 10, 0, 10};
  CTerrainGrad grad(3, v, 1);
  ASSERT_NE(grad.GetPesadu(), nullptr);  // the default table
  tdTodaySetting setting;
  // With scale 2 and offset 100 a stored height h stands for 2 h + 100 metres, so the height 600
  // used below is 1300 m.
  setting.m_dHeightScale = 2;
  setting.m_dHeightOffset = 100;
  // An interval of zero or less cannot space contour lines; the record then gets 1 height unit
  // instead.
  for (const float metres : {0.0f, -5.0f}) {
    grad.m_fIntervalMetres = metres;
    auto* r = static_cast<tGradDrawParam*>(grad.SetDrawParam(&setting, 0));
    EXPECT_EQ(r->m_fInterval, 1.0f) << metres;  // one height unit
  }
  grad.m_fIntervalMetres = 50;
  grad.m_fOffsetMetres = 120;
  auto* r = static_cast<tGradDrawParam*>(grad.SetDrawParam(&setting, 0));
  // An interval is a difference, so only the scale applies: 50 / 2 = 25.
  EXPECT_EQ(r->m_fInterval, 25.0f);
  // An offset is a height, so the height offset is taken off first: (120 - 100) / 2 = 10.
  EXPECT_EQ(r->m_fOffset, 10.0f);
  // index = (metres - 1000) x 32767 / 1000 for a stored height h: metres = 2 h + 100.
  EXPECT_NEAR(600 * r->m_fIndexScale + r->m_fIndexOffset, (1300 - 1000) * 32.767, 0.05);
  // A reversed range colours by height too, its maximum at the table's
  // bottom; an empty range has no index.
  const struct {
    // Reversed range, worked for 1300 m: (1300 - 2000) x 32767 / (1000 - 2000) is about 22937.
    // With equal limits that division has no result, and the index is 0.
    const char *max, *min;
    double index;
  } ranges[] = {{"1000", "2000", (1300 - 2000) * -32.767}, {"1500", "1500", 0}};
  for (const auto& range : ranges) {
    // Both tables carry the caption r, and the gradient still holds the first when the second is
    // made, so the second result relies on captions not being shared while no registry is
    // installed.
    CPesadu* table = CTerrainGrad::CreatePesadu(Table("r", Range(range.max, range.min), "").c_str());
    // A table comes back even for equal limits, which Init refuses in the cases above, so a
    // non-null table does not mean that its text is valid.
    ASSERT_NE(table, nullptr);
    grad.SetPesadu(table);
    // SetPesadu has given the gradient its own hold on the table, so the reference from
    // CreatePesadu is handed back only after it.
    CTerrainGrad::ReleasePesadu(table);
    r = static_cast<tGradDrawParam*>(grad.SetDrawParam(&setting, 0));
    EXPECT_NEAR(600 * r->m_fIndexScale + r->m_fIndexOffset, range.index, 0.05) << range.max << ".." << range.min;
  }
  grad.m_dwFillColor = 0xFF00FF00u;
  // The record is the gradient's own fields; the line colour follows the
  // fill colour each time the record is handed out.
  EXPECT_EQ(grad.GetDrawParam(0), static_cast<tGradDrawParam*>(&grad));
  // Still the 25 worked out by SetDrawParam: handing the record out does not change it.
  EXPECT_EQ(grad.m_fInterval, 25.0f);
  EXPECT_EQ(grad.m_dwLineColor, 0xFF00FF00u);
  EXPECT_EQ(grad.IsSolid(), 1);
  // The fill colour is unchanged with full alpha, so the lower opacity alone makes the gradient
  // not solid.
  grad.m_nOpacity = 127;
  EXPECT_EQ(grad.IsSolid(), 0);
  EXPECT_EQ(grad.GetDrawFunc(false), &FillPixel_Grad);
  EXPECT_EQ(grad.GetDrawFunc(true), &FillPixel_Grad_Float);  // the polygonal engine's float heights

  CTerrainHole hole(3, v);
  EXPECT_EQ(hole.IsSolid(), 0);
  tdTodaySetting holeSetting;
  auto* h = static_cast<tHoleDrawParam*>(hole.SetDrawParam(&holeSetting, 0));
  EXPECT_EQ(holeSetting.m_nHeightMode, 3);
  EXPECT_EQ(h->value, 0u);
  hole.m_nAlpha = 0x1F3C;
  // Only the low byte of the alpha reaches the record: 0x1F3C gives 0x3C.
  EXPECT_EQ(static_cast<tHoleDrawParam*>(hole.GetDrawParam(0))->value, 0x3Cu);
  ResetGraphicsManagerGlobals();
}

}  // namespace
