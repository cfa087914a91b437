// The extra-data layer list: every tag through a write and a read, the
// stored order, lookups, copies, the fade-line table and the label style.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "engine/objects/extradata/ExtraDataTextStyle.h"
#include "engine/streaming/extradata/ExtraDataLayerManager.h"
#include "tests/engine/streaming/extradata/LayerBytes.h"

using namespace edtest;

namespace {

// Writes the manager's list and reads it into a new manager.
std::string Written(CExtraDataLayerManager& m) {
  // EXPECT is used here because an ASSERT needs a function returning void, and this one returns
  // the bytes.
  unsigned char* bytes = nullptr;
  int length = 0;
  EXPECT_EQ(m.WriteLayers(&bytes, &length), 1);
  // The length is passed explicitly because the list is binary: a little-endian count of 1 already
  // holds three zero bytes, and a C-string copy would stop at the first of them.
  return std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
}

// One tag with the value it is tested with: set stores the value in a layer and check expects the
// same value after the round trip. Both closures carry their own copy of it.
struct TagCase {
  uint32_t type;
  std::function<void(CExtraDataLayer&)> set;
  std::function<void(const CExtraDataLayer&)> check;
};

const std::vector<TagCase>& TagCases() {
  // The lambdas capture by copy because they outlive this call: they are run later, from the
  // static table. A failing ASSERT inside one leaves only that lambda, not the test that called
  // it.
  auto intCase = [](uint32_t type, int32_t v) {
    return TagCase{type, [=](CExtraDataLayer& l) { ASSERT_EQ(l.SetInt(type, v), 1); },
                   [=](const CExtraDataLayer& l) {
                     int32_t got = 0;
                     EXPECT_EQ(l.GetInt(type, &got), 1);
                     EXPECT_EQ(got, v);
                   }};
  };
  auto doubleCase = [](uint32_t type, double v) {
    return TagCase{type, [=](CExtraDataLayer& l) { ASSERT_EQ(l.SetDouble(type, v), 1); },
                   [=](const CExtraDataLayer& l) {
                     double got = 0;
                     EXPECT_EQ(l.GetDouble(type, &got), 1);
                     EXPECT_EQ(got, v);
                   }};
  };
  auto stringCase = [](uint32_t type, std::string v) {
    return TagCase{type, [=](CExtraDataLayer& l) { ASSERT_EQ(l.SetString(type, v.c_str()), 1); },
                   [=](const CExtraDataLayer& l) {
                     // Presence is checked besides the text, because the empty string of tag 132
                     // would compare equal to a text that was not set at all.
                     EXPECT_TRUE(l.IsPresent(type));
                     EXPECT_EQ(std::string(l.GetString(type)), v);
                   }};
  };
  auto doublesCase = [](uint32_t type, std::vector<double> v) {
    return TagCase{type,
                   [=](CExtraDataLayer& l) {
                     // The count passed is the vector's size: four doubles for tag 32 and two for
                     // tag 48.
                     ASSERT_EQ(l.SetDoubles(type, v.data(), static_cast<int>(v.size())), 1);
                   },
                   [=](const CExtraDataLayer& l) {
                     std::vector<double> got(v.size());
                     EXPECT_EQ(l.GetDoubles(type, got.data(), static_cast<int>(got.size())), 1);
                     EXPECT_EQ(got, v);
                   }};
  };
  // Built once, on the first call, which happens while the tests are being registered; a static
  // inside the function is ready by then whatever the order of global initialisation. The texts of
  // 255 and 1023 characters sit at the limit: the malformed-list tests expect 256 characters in
  // tag 96 and 1024 in tag 161 to be refused.
  static const std::vector<TagCase> cases = {
      intCase(16, -7),
      doublesCase(32, {1.5, -2.25, 3e10, -0.0}),
      doublesCase(48, {6.5, 1e-300}),
      intCase(64, 123456),
      intCase(80, 0x00FF8040),
      stringCase(96, std::string(255, 'n')),
      doubleCase(112, 3.141592653589793),
      stringCase(128, "Helvetica Neue"),
      intCase(129, 0x00102030),
      intCase(130, static_cast<int32_t>(0x80FFFFFFu)),
      doubleCase(131, 1.25),
      stringCase(132, ""),
      doubleCase(133, -1e6),
      doubleCase(134, 2.0),
      intCase(135, -1),
      intCase(136, 0x7FFFFFFF),
      doubleCase(144, 5000.0),
      doubleCase(145, 90000.0),
      intCase(160, 42),
      stringCase(161, std::string(1023, 'z')),
  };
  return cases;
}

// The parameter is an index into TagCases().
class TagRoundTrip : public ::testing::TestWithParam<size_t> {};

TEST_P(TagRoundTrip, WrittenAndReadBack) {
  const TagCase& c = TagCases()[GetParam()];
  CExtraDataLayerManager out(1);
  CExtraDataLayer* layer = out.AddLayer(77);
  // The layer also carries the default tags of a new layer, so the written record holds more than
  // the tag under test.
  c.set(*layer);
  const std::string bytes = Written(out);

  CExtraDataLayerManager in(1);
  ASSERT_EQ(in.ReadLayers(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                          nullptr),
            1);
  ASSERT_EQ(in.GetReadCount(), 1);
  const CExtraDataLayer* back = in.GetLayer(77u);
  ASSERT_NE(back, nullptr);
  c.check(*back);
  // The same bytes again when written back.
  EXPECT_EQ(Written(in), bytes);
}

// The end of Range is exclusive, so the indexes run from 0 to the last entry and a case added to
// the table is picked up here without a change.
INSTANTIATE_TEST_SUITE_P(Tags, TagRoundTrip, ::testing::Range<size_t>(0, TagCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           // Test names must be unique within the suite, so a tag number may
                           // appear only once in TagCases(); a second case for the same tag would
                           // need another name.
                           return "Tag" + std::to_string(TagCases()[info.param].type);
                         });

TEST(ExtraDataLayers, TagThirtyTwoKeepsItsDoublesInSwappedOrder) {
  const Bytes list = List({Bytes().record(1, Bytes().tag(32, F64(1).f64(2).f64(3).f64(4)))});
  CExtraDataLayerManager m(1);
  ASSERT_EQ(m.ReadLayers(list.data(), list.length(), nullptr), 1);
  double d[4];
  // The middle two values trade places between the stored form and the layer: stored 1, 2, 3, 4 is
  // handed out as 1, 3, 2, 4. Code that uses the doubles by index depends on this.
  ASSERT_EQ(m.GetLayer(1u)->GetDoubles(32, d, 4), 1);
  EXPECT_EQ(d[0], 1);
  EXPECT_EQ(d[1], 3);
  EXPECT_EQ(d[2], 2);
  EXPECT_EQ(d[3], 4);
  // Written back, the payload is in its stored order again.
  const std::string again = Written(m);
  // The 32 payload bytes are searched for instead of comparing the whole list, since the written
  // record also holds the default tags that the input did not have.
  EXPECT_NE(again.find(F64(1).f64(2).f64(3).f64(4).str()), std::string::npos);
}

TEST(ExtraDataLayers, AListReadsBackInReverseOrder) {
  const Bytes list = List({Bytes().record(10, Bytes().tag(96, Str("A"))), Bytes().record(20, Bytes().tag(96, Str("B")))});
  CExtraDataLayerManager m(1);
  ASSERT_EQ(m.ReadLayers(list.data(), list.length(), nullptr), 1);
  EXPECT_EQ(m.GetReadCount(), 2);
  // Reading puts a layer in front of those read before it, so order 0 is the last record of the
  // list. An order outside 0 to 1 gives null here, negative ones included.
  EXPECT_STREQ(m.GetLayerByOrder(nullptr, 0)->GetString(96), "B");
  EXPECT_STREQ(m.GetLayerByOrder(nullptr, 1)->GetString(96), "A");
  EXPECT_EQ(m.GetLayerByOrder(nullptr, 2), nullptr);
  EXPECT_EQ(m.GetLayerByOrder(nullptr, -1), nullptr);
  // A layer read starts as a new layer does, with the default tags present.
  EXPECT_TRUE(m.GetLayer(10u)->IsPresent(16));
}

TEST(ExtraDataLayers, UnknownTagsAreSkippedAndStrayBytesEndARecord) {
  // None, one or three bytes are left over, in each case fewer than the four a tag type takes, so
  // the record ends there without an error.
  for (const std::string& stray : {std::string(""), std::string("\x01"), std::string("\x01\x02\x03")}) {
    Bytes tags;
    // Tag 999 has to be stepped over by its stated length; if it were not, the colour tag behind
    // it would be missed.
    tags.tag(999, Str("skip me")).tag(80, I32(0x123456)).raw(stray);
    const Bytes list = List({Bytes().record(5, tags)});
    CExtraDataLayerManager m(1);
    ASSERT_EQ(m.ReadLayers(list.data(), list.length(), nullptr), 1) << stray.size();
    int32_t colour = 0;
    EXPECT_EQ(m.GetLayer(5u)->GetInt(80, &colour), 1);
    EXPECT_EQ(colour, 0x123456);
  }
}

TEST(ExtraDataLayers, ANewLayerWritesTheFourDefaultTags) {
  CExtraDataLayerManager m(1);
  m.AddLayer(3);
  const Bytes want =
      List({Bytes().record(3, Bytes().tag(16, I32(1)).tag(64, I32(0)).tag(80, I32(-1)).tag(112, F64(0.0)))});
  // The tags are written in ascending order. The list is 64 bytes: 4 for the count, 4 for the
  // record size, 4 for the id, three int tags of 12 and one double tag of 16.
  EXPECT_EQ(Written(m), want.str());
  EXPECT_GE(m.GetWriteCapacity(), 1024);
  m.CleanWrite();
  // Cleaning is checked by the length alone; the test says nothing about the capacity that
  // remains.
  EXPECT_EQ(m.GetWriteLength(), 0);
}

TEST(ExtraDataLayers, TheWriteBufferGrowsByDoubling) {
  CExtraDataLayerManager m(1);
  // A record takes 569 bytes here: 4 for the size, 4 for the id, 52 for the default tags, and 8 +
  // 501 for the text with its zero. Forty of them and the count make 22764 bytes.
  for (uint32_t id = 0; id < 40; ++id) m.AddLayer(id)->SetString(161, std::string(500, 'x').c_str());
  const std::string bytes = Written(m);
  EXPECT_GT(bytes.size(), 20000u);
  // 16384 is too small for 22764 bytes, so doubling stops at the next power of two.
  EXPECT_EQ(m.GetWriteCapacity(), 32768);
  CExtraDataLayerManager back(1);
  ASSERT_EQ(back.ReadLayers(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                            nullptr),
            1);
  EXPECT_EQ(back.GetReadCount(), 40);
}

TEST(ExtraDataLayers, TheFileFormRoundTrips) {
  CExtraDataLayerManager m(1);
  m.AddLayer(8)->SetString(96, "roads");
  m.AddLayer(9)->SetDouble(145, 12.5);
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(m.WriteLayers(f), 1);
  // The stream must be repositioned between writing and reading, and the reader starts at the
  // current position.
  std::rewind(f);
  CExtraDataLayerManager back(1);
  ASSERT_EQ(back.ReadLayers(f, nullptr), 1);
  EXPECT_STREQ(back.GetLayer(8u)->GetString(96), "roads");
  std::fclose(f);
}

TEST(ExtraDataLayers, LookupsStayInsideAnOwnersGroup) {
  int a = 0, b = 0;
  CExtraDataLayerManager m(1);
  // AddLayer puts the new layer in front, so the list ends up in the reverse of the order of these
  // calls.
  m.AddLayer(1, &a)->SetString(96, "one");
  m.AddLayer(2, &a)->SetString(96, "two");
  m.AddLayer(1, &b)->SetString(96, "b-one");
  m.AddLayer(3, &a);  // a second run of a's layers, in front
  // List: 3(a), 1(b), 2(a), 1(a). a's group is the run that starts at its
  // first layer: just layer 3.
  EXPECT_EQ(m.GetNumLayers(&a), 1);
  EXPECT_EQ(m.GetNumLayers(&b), 1);
  // A null owner means the whole list, while an owner without layers, as in the next line, counts
  // as 0.
  EXPECT_EQ(m.GetNumLayers(nullptr), 4);
  EXPECT_EQ(m.GetNumLayers(&m), 0);
  // Layer 2 belongs to a, but another owner's layer separates it from the front run, so the lookup
  // does not get that far.
  EXPECT_EQ(m.GetLayer(&a, 2u), nullptr);
  EXPECT_STREQ(m.GetLayer(&b, 1u)->GetString(96), "b-one");
  // Without an owner the search starts at the front of the list, and b's layer 1 comes before a's
  // layer 1.
  EXPECT_STREQ(m.GetLayer(nullptr, 1u)->GetString(96), "b-one");
  EXPECT_STREQ(m.GetLayerByName(nullptr, "two")->GetString(96), "two");
  EXPECT_EQ(m.GetLayerByName(&b, "two"), nullptr);
  // A name has to match in full; a leading part of it finds nothing.
  EXPECT_EQ(m.GetLayerByName(nullptr, "tw"), nullptr);
  EXPECT_EQ(m.RemoveLayers(&b), 1);
  EXPECT_EQ(m.RemoveLayers(&b), 0);
  // With b's layer gone, the layers 3, 2 and 1 of a are neighbours and count as one group again.
  EXPECT_EQ(m.GetNumLayers(&a), 3);  // now one run
  EXPECT_EQ(m.DeleteLayer(2), 1);
  EXPECT_EQ(m.DeleteLayer(2), 0);
  // Layers 3 and 1 are both removed, yet the result is 1: it tells that something was removed, not
  // how many.
  EXPECT_EQ(m.RemoveLayers(nullptr), 1);
  EXPECT_EQ(m.GetFirstLayer(), nullptr);
  EXPECT_EQ(m.RemoveLayers(nullptr), 0);
}

TEST(ExtraDataLayers, ACopyTakesStringsAndGroupsOnlyWhenPresent) {
  CExtraDataLayerManager m(1);
  CExtraDataLayer* model = m.AddLayer(1);
  model->SetString(128, "Sans");
  model->SetInt(129, 0x445566);
  // A default tag is switched off in the model to show that the copy follows the model's presence
  // and does not get the tag back from the defaults of a new layer.
  model->SetPresent(16, false);
  model->GetWords()[3] = 9;
  CExtraDataLayer* copy = m.AddLayer(model, 2, &m);
  EXPECT_STREQ(copy->GetString(128), "Sans");
  // The model has no text in tag 96, so the copy has an empty one.
  EXPECT_EQ(copy->GetString(96)[0], '\0');
  EXPECT_FALSE(copy->IsPresent(16));
  int32_t v = 0;
  EXPECT_EQ(copy->GetInt(129, &v), 1);
  EXPECT_EQ(v, 0x445566);
  EXPECT_EQ(copy->GetOwner(), &m);
  // The copy is marked as changed, belongs to the owner given in the call and, like any layer
  // added here, goes to the front. The model's words are not taken over.
  EXPECT_EQ(copy->GetChanged(), 1);
  EXPECT_EQ(copy->GetWords()[3], 0);
  EXPECT_EQ(m.GetFirstLayer(), copy);
}

TEST(ExtraDataLayers, FadeLineWeightsRiseBetweenTheFadeLevels) {
  CExtraDataLayer layer(1, nullptr);
  layer.SetFadeLineTable(1.0, 8);
  EXPECT_EQ(layer.GetFadeLineTable(), std::vector<unsigned char>(8, 0));  // no distances
  // A level is the power of two of the distance in 256-pixel blocks, rounded down. With a pixel
  // size of 1.0, 4 blocks give level 2 and 40 blocks give level 5, as 32 <= 40 < 64.
  layer.SetDouble(144, 256.0 * 4);   // level 2
  layer.SetDouble(145, 256.0 * 40);  // level 5
  layer.SetFadeLineTable(1.0, 8);
  // The index is the level. Below level 2 the weight is 0, from level 2 to level 5 it rises
  // through 1, 2, 3 and 4, and beyond level 5 it is 8.
  EXPECT_EQ(layer.GetFadeLineTable(), (std::vector<unsigned char>{0, 0, 1, 2, 3, 4, 8, 8}));
  layer.SetFadeLineTable(1.0, 4);  // cut at the table's end
  EXPECT_EQ(layer.GetFadeLineTable(), (std::vector<unsigned char>{0, 0, 1, 2}));
  CExtraDataLayer nearOnly(2, nullptr);
  nearOnly.SetDouble(144, 256.0 * 8);  // both level 3
  nearOnly.SetFadeLineTable(1.0, 6);
  // With equal levels there is no rise: the weight goes straight from 0 to 8 at level 3.
  EXPECT_EQ(nearOnly.GetFadeLineTable(), (std::vector<unsigned char>{0, 0, 0, 8, 8, 8}));
  CExtraDataLayer close(3, nullptr);
  close.SetDouble(145, 10.0);  // below one 256-pixel block: level -1
  close.SetFadeLineTable(1.0, 3);
  // Every level of the table lies above -1, so the whole table has the full weight.
  EXPECT_EQ(close.GetFadeLineTable(), (std::vector<unsigned char>{8, 8, 8}));
  close.SetFadeLineTable(0.0, 3);  // an unusable pixel size gives no crash
  close.SetFadeLineTable(-1.0, 0);
  // A table of zero levels is empty, and the eights of the earlier call are gone.
  EXPECT_TRUE(close.GetFadeLineTable().empty());
}

TEST(ExtraDataLayers, TheLabelStyleComesFromTheColourTags) {
  struct Row {
    std::vector<std::pair<uint32_t, int32_t>> tags;
    int hasBackground;
    unsigned long background;
    float red;
  };
  // The rows show which tag wins. The background comes from tag 130, then from 129, then from 80;
  // the text colour comes from 129 before 80. Red is the byte at bits 16 to 23, so 0x00336699
  // gives 0x33. A red of 0 is raised to 15 / 255.
  const Row rows[] = {
      {{}, 1, 0xFFFFFFFFul, 1.0f},  // a new layer has tag 80 = -1
      {{{130, static_cast<int32_t>(0x80102030)}, {129, 0x00FF0000}}, 1, 0x80102030ul, 1.0f},
      {{{129, 0x00000000}}, 1, 0ul, 15.0f / 255.0f},
      {{{80, 0x00336699}}, 1, 0x00336699ul, 0x33 / 255.0f},
  };
  for (const Row& row : rows) {
    // A new layer for each row, because tags set for one row would stay present in the next.
    CExtraDataLayer layer(1, nullptr);
    for (const auto& t : row.tags) layer.SetInt(t.first, t.second);
    unsigned long bg = 0;
    EXPECT_EQ(layer.GetTextBGColor(&bg), row.hasBackground);
    // Where unsigned long has 64 bits, this also shows that tag 80 = -1 is widened without its
    // sign: 0xFFFFFFFF is expected, not sixteen F digits.
    EXPECT_EQ(bg, row.background);
    tExtraDataTextStyle style;
    GetExtraDataTextStyle(layer, &style);
    EXPECT_FLOAT_EQ(style.fTextColor[0], row.red);
    EXPECT_EQ(style.bHasBackground, row.hasBackground);
  }
  CExtraDataLayer none(1, nullptr);
  // The default tag 80 counts as a colour, so it has to be switched off to get a layer without
  // any.
  none.SetPresent(80, false);
  unsigned long bg = 5;
  EXPECT_EQ(none.GetTextBGColor(&bg), 0);
  none.SetString(128, "Serif");
  none.SetDouble(131, 2.5);
  tExtraDataTextStyle style;
  GetExtraDataTextStyle(none, &style);
  EXPECT_EQ(style.bHasBackground, 0);
  // Without a colour tag the text falls back to white, and the fourth background component below
  // is 0.
  EXPECT_FLOAT_EQ(style.fTextColor[1], 1.0f);
  EXPECT_STREQ(style.szFontFace, "Serif");
  EXPECT_EQ(style.dTextSize, 2.5);
  EXPECT_FLOAT_EQ(style.fBackground[3], 0.0f);
}

}  // namespace
