// The layer description: reading, the plug-in identifiers, the queries and
// the normalisation with its refusals.
#include <gtest/gtest.h>

#include <string>

#include "app/layers/groups/LayerXML.h"
#include "tests/support/ParamName.h"
#include "wximpl/xml/XMLNode.h"

namespace {

// The text of a description with the given PlugData children.
std::string Description(const std::string& plugData, const std::string& rest = "") {
  return "<PlugData>" + plugData + "</PlugData>" + rest;
}

// This reads m_pRoot, the tree that SetLayerBaseInfo fills, and not the description that was read
// in. The marker keeps an absent key apart from one that is present but empty.
std::string Normalised(CLayerXML& layer, const char* key) {
  char* value = nullptr;
  if (!layer.m_pRoot->GetKey(key, &value)) return "<missing>";
  return value;
}

// What a normalisation throws, or "" when it passes.
std::string Refusal(CLayerXML& layer) {
  // Refusals are thrown as CString. Any other exception passes through and fails the test. A test
  // must call this before Normalised, because it runs the normalisation.
  try {
    layer.SetLayerBaseInfo();
  } catch (const CString& text) {
    return static_cast<const char*>(text);
  }
  return "";
}

TEST(LayerXML, EveryPlugTypeNameNormalisesToAnIdentifierThatGetPlugTypeKnows) {
  // Shape is given in three spellings and ArcSDE in mixed case, so the name lookup has to ignore
  // case.
  for (const char* name : {"shape", "SHAPE", "Shape", "wfs", "oracle", "geodatabase", "ArcSDE"}) {
    SCOPED_TRACE(name);
    // A layer name and a server are supplied for all names, so that no plug-in is refused for a
    // missing tag and only the type name is on trial.
    CLayerXML layer(Description(std::string("<PlugType>") + name +
                                "</PlugType><LayerName>L</LayerName><Server>s</Server>")
                        .c_str());
    EXPECT_EQ(Refusal(layer), "");
    // The normalised copy, read back as a description, names a known plug-in.
    CLayerXML back(XMLTreeToText(layer));
    EXPECT_GT(back.GetPlugType(), 0);
    // The 36 characters are 32 hex digits and four hyphens, so the identifier is stored without
    // braces.
    EXPECT_EQ(back.StringFromCLSID().GetLength(), 36);
  }
}

TEST(LayerXML, SixPlugInsHaveTheNumbersOneToSixInTheirComparisonOrder) {
  // The position is the index into kPlugIns and the value is the number GetPlugType gives, so the
  // first entry answers 4 and the second 1. The loop runs to kPlugInCount, so a new plug-in needs
  // a new number here.
  const int expected[] = {4, 1, 2, 3, 5, 6};
  for (int i = 0; i < CLayerXML::kPlugInCount; ++i) {
    char text[40];
    HeaderGuidToString(CLayerXML::kPlugIns[i].clsid, text);
    CLayerXML layer(Description(std::string("<CLSID>") + text + "</CLSID>").c_str());
    EXPECT_EQ(layer.GetPlugType(), expected[i]) << text;
  }
}

struct PlugTypeCase {
  const char* what;
  std::string text;
  int plugType;
};

class LayerXMLPlugType : public testing::TestWithParam<PlugTypeCase> {};

TEST_P(LayerXMLPlugType, Answers) {
  CLayerXML layer(GetParam().text.c_str());
  EXPECT_EQ(layer.GetPlugType(), GetParam().plugType);
}

// The index is a position in kPlugIns, not a plug-in number; position 1 happens to answer 1. The
// result is a string of its own, so the local buffer may go.
std::string ClsidOf(int index) {
  char text[40];
  return HeaderGuidToString(CLayerXML::kPlugIns[index].clsid, text);
}

// GetPlugType looks at the CLSID alone, so a description with only PlugType gives -1 until it is
// normalised. The short identifier keeps 23 characters, 8+4+4+4 digits and three hyphens, and must
// not match by its beginning. Empty or unreadable text gives -1 here, whereas ReadFrom throws for
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerXMLPlugType,
    testing::Values(PlugTypeCase{"no CLSID", Description("<PlugType>shape</PlugType>"), -1},
                    PlugTypeCase{"unknown CLSID", Description("<CLSID>01234567-89ab-cdef-0123-456789abcdef</CLSID>"), -1},
                    PlugTypeCase{"CLSID cut short", Description("<CLSID>" + ClsidOf(1).substr(0, 23) + "</CLSID>"), -1},
                    PlugTypeCase{"CLSID in upper case", Description("<CLSID>" + [] {
                                                                       // The identifier's hex digits are raised to upper
                                                                       // case, and the same number is expected, so the
                                                                       // comparison must not depend on letter case.
                                                                       std::string s = ClsidOf(1);
                                                                       for (char& c : s) c = static_cast<char>(toupper(c));
                                                                       return s;
                                                                     }() + "</CLSID>"),
                                 1},
                    PlugTypeCase{"empty text", "", -1},
                    PlugTypeCase{"not XML", "PlugData", -1}),
    [](const testing::TestParamInfo<PlugTypeCase>& info) { return orvtest::ParamName(info.param.what); });

// An empty refusal means that the description must pass. Otherwise the text has to match the
// thrown message exactly.
struct NormaliseCase {
  const char* what;
  std::string text;
  std::string refusal;
};

class LayerXMLNormalise : public testing::TestWithParam<NormaliseCase> {};

TEST_P(LayerXMLNormalise, RefusesOrPasses) {
  CLayerXML layer(GetParam().text.c_str());
  EXPECT_EQ(Refusal(layer), GetParam().refusal);
}

// The server is required by plug-in: shape passes without one and wfs does not. The empty
// description lacks all the tags, and its message names PlugType, so that check comes before the
// one for LayerName.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerXMLNormalise,
    testing::Values(
        NormaliseCase{"shape without server", Description("<PlugType>shape</PlugType><LayerName>L</LayerName>"), ""},
        NormaliseCase{"wfs without server", Description("<PlugType>wfs</PlugType><LayerName>L</LayerName>"),
                      "Tag <PlugData\\Server> is missing"},
        NormaliseCase{"no plug type", Description("<LayerName>L</LayerName>"), "Tag <PlugData\\PlugType> is missing"},
        NormaliseCase{"unknown plug type", Description("<PlugType>raster</PlugType><LayerName>L</LayerName>"),
                      "PlugType not supported"},
        NormaliseCase{"no layer name", Description("<PlugType>oracle</PlugType><Server>s</Server>"),
                      "Tag <PlugData\\LayerName> is missing"},
        NormaliseCase{"empty description", "", "Tag <PlugData\\PlugType> is missing"}),
    [](const testing::TestParamInfo<NormaliseCase>& info) { return orvtest::ParamName(info.param.what); });

TEST(LayerXML, NormalisationCopiesByModeAndForcesSaveItemsOffForAStreamedLayer) {
  // The input mixes keys that are copied, one that is overridden and one that is dropped, and it
  // leaves out User, Port and GroupKey on purpose.
  CLayerXML layer(Description("<PlugType>wfs</PlugType><LayerName>Roads</LayerName><Server>srv</Server>"
                              "<Password>pw</Password><StreamedLayer>1</StreamedLayer><SaveItems>1</SaveItems>"
                              "<UserBoundingBox><MinX>3.5</MinX></UserBoundingBox><Path>/p</Path>")
                      .c_str());
  ASSERT_EQ(Refusal(layer), "");
  // The input says 1, but StreamedLayer is 1 as well, and that forces the value to 0.
  EXPECT_EQ(Normalised(layer, "PlugData\\SaveItems"), "0");
  EXPECT_EQ(Normalised(layer, "PlugData\\Password"), "pw");
  EXPECT_EQ(Normalised(layer, "PlugData\\User"), "");           // defaulted
  EXPECT_EQ(Normalised(layer, "PlugData\\Port"), "<missing>");  // only when present
  EXPECT_EQ(Normalised(layer, "PlugData\\UserBoundingBox\\MinX"), "3.5");
  EXPECT_EQ(Normalised(layer, "PlugData\\Path"), "<missing>");  // never copied
  // The input has no GroupKey, yet the key exists afterwards with an empty value. The next test
  // uses its absence to show where a refusal stopped.
  EXPECT_EQ(Normalised(layer, "PlugData\\GroupKey"), "");
}

// The order of the steps shows in what is left behind: CLSID and LayerName are written before the
// server is checked, and GroupKey after it. Code that catches a refusal therefore holds a partly
// filled tree.
TEST(LayerXML, ARefusalKeepsWhatWasWrittenBefore) {
  CLayerXML layer(Description("<PlugType>arcsde</PlugType><LayerName>L</LayerName>").c_str());
  EXPECT_EQ(Refusal(layer), "Tag <PlugData\\Server> is missing");
  EXPECT_EQ(Normalised(layer, "PlugData\\LayerName"), "L");
  EXPECT_NE(Normalised(layer, "PlugData\\CLSID"), "<missing>");
  EXPECT_EQ(Normalised(layer, "PlugData\\GroupKey"), "<missing>");
}

TEST(LayerXML, QueriesGiveTheirDefaultsForMissingKeys) {
  // Two of the four box corners are given, so the missing ones must come out as 0.0 beside the 1.5
  // and -2 that were read.
  CLayerXML only(Description("<UserBoundingBox><MinX>1.5</MinX><MaxY>-2</MaxY></UserBoundingBox><LayerType>2</LayerType>")
                     .c_str());
  const tLayerBoundingBox box = only.GetLayerBoundingBox();
  EXPECT_EQ(box.minX, 1.5);
  EXPECT_EQ(box.minY, 0.0);
  EXPECT_EQ(box.maxX, 0.0);
  EXPECT_EQ(box.maxY, -2.0);
  EXPECT_EQ(only.GetLayerType(), -1);  // the older version's top-level key
  EXPECT_FALSE(only.IsOldVersion());
  EXPECT_EQ(only.GetLayerFlags(), 0);
  EXPECT_EQ(only.IsStreaming(), 0);
  EXPECT_EQ(only.HasAnnotation(), 0);
  EXPECT_EQ(only.GetLayerName(), CString());
  EXPECT_EQ(only.StringFromCLSID(), CString());

  // The second argument lands outside PlugData. Top-level keys mark the older form, from which
  // LayerType and Annotation are read, while LayerFlags still comes from inside PlugData.
  CLayerXML old(Description("<LayerFlags>5</LayerFlags>", "<LayerType>3</LayerType><Annotation>1</Annotation>").c_str());
  EXPECT_TRUE(old.IsOldVersion());
  EXPECT_EQ(old.GetLayerType(), 3);
  EXPECT_EQ(old.HasAnnotation(), 1);
  EXPECT_EQ(old.GetLayerFlags(), 5);
}

TEST(LayerXML, ReadFromRefusesEmptyAndUnreadableTexts) {
  CLayerXML layer;
  // Empty text has its own message. Plain words and an unclosed LayerName tag share the other one,
  // as both fail in parsing.
  for (const auto& [text, refusal] : {std::pair<const char*, const char*>{"", "XML LayerBaseInfo is empty"},
                                      {"no xml", "Error in XML LayerBaseInfo"},
                                      {"<PlugData><LayerName>x</PlugData>", "Error in XML LayerBaseInfo"}}) {
    SCOPED_TRACE(text);
    try {
      layer.ReadFrom(text);
      // This is reached only when ReadFrom returns, so a missing exception fails the test instead
      // of passing unnoticed.
      ADD_FAILURE() << "not refused";
    } catch (const CString& thrown) {
      EXPECT_STREQ(thrown, refusal);
    }
  }
  // The same object has refused three texts by now, so a refusal must leave it able to read a good
  // one.
  EXPECT_EQ(layer.ReadFrom(Description("<LayerName>N</LayerName>").c_str()), 1);
  EXPECT_EQ(layer.GetLayerName(), CString("N"));
  // A second read replaces the first description instead of adding to it.
  layer.ReadFrom(Description("<LayerName>M</LayerName>").c_str());
  EXPECT_EQ(layer.GetLayerName(), CString("M"));
  EXPECT_EQ(layer.GetXML(), CString(Description("<LayerName>M</LayerName>").c_str()));
}

TEST(LayerXML, SettersWriteTheDescriptionAndSkipEmptyNames) {
  CLayerXML layer(Description("<LayerName>Old</LayerName>").c_str());
  // An empty name is ignored and does not clear the old one, and an empty path doesn't even create
  // the key.
  layer.SetLayerName("");
  layer.SetLayerPath("");
  EXPECT_EQ(layer.GetLayerName(), CString("Old"));
  EXPECT_FALSE(layer.IsExist("PlugData\\Path"));
  layer.SetLayerName("New");
  layer.SetLayerPath("/data/roads.shp");
  layer.SetLayerAnnotation();
  // Set takes its path relative to PlugData, while IsExist and GetKey take the full one. The
  // nested key below also shows that Set creates the missing UserBoundingBox level.
  layer.Set("LayerFlags", 9);
  layer.Set("UserBoundingBox\\MaxX", 12.25);
  EXPECT_EQ(layer.GetLayerName(), CString("New"));
  EXPECT_TRUE(layer.IsExist("PlugData\\Path"));
  EXPECT_EQ(layer.GetLayerFlags(), 9);
  EXPECT_EQ(layer.GetLayerBoundingBox().maxX, 12.25);
  int annotation = 0;
  // The value is read from the description's own tree, because the setters change that one and not
  // the normalised copy in m_pRoot.
  layer.m_Description.m_pRoot->GetKey("PlugData\\Annotation", &annotation);
  EXPECT_EQ(annotation, 1);
}

}  // namespace
