// The classification XML: every kind written and read back, the kinds told
// apart by the field's type, malformed classifications refused, and the
// empty document service that reads and writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/layers/classification/ClassificationFixture.h"

namespace orvtest {
namespace {

using ClassificationXmlTest = ClassificationTest;

// The field number decides how the same XML is read: these two give the colour kinds and the
// unique value their separate meanings.
constexpr unsigned kColourField = 0x20013;  // "Line Color"
constexpr unsigned kIntegerField = 0x20001;  // "Altitude"

// The node is a raw pointer obtained through the local document, so its text is copied out before
// that document goes. A save that fails gives an empty string.
std::string Xml(const CClassificationList& list) {
  auto document = MakeExpatClassXmlDocument();
  CClassXmlNode* node = list.Save(*document);
  return node ? std::string(node->GetXml()) : std::string();
}

// Keeps the order of the entries, so comparing two results also checks the order.
std::vector<CClassification::Kind> Kinds(const CClassificationList& list) {
  std::vector<CClassification::Kind> kinds;
  for (const auto& entry : list.Entries()) kinds.push_back(entry->GetKind());
  return kinds;
}

// Builds a list with the kinds that one sort of field can hold. The flag must fit the field the
// list is later read for: a colour range and a palette for a colour field, a unique value for the
// integer field.
std::unique_ptr<CClassificationList> EveryKind(bool colour) {
  auto list = std::make_unique<CClassificationList>();
  CClassificationSpecValue special;
  // Mode 0 takes the formula as written, while mode 1, used for the other entries, puts the bare
  // name in square brackets: k becomes [k].
  special.SetAttrFormula("<[k]=1>", 0);
  special.SetValue(CFieldVariant::Text("7"));
  // The entries are locals that end with this function, so the returned list has to hold its own
  // copies.
  list->AddClass(special);
  CClassificationValueRange range;
  range.SetAttrFormula("k", 1);
  // The two texts bound the results and the two numbers bound the input. Here the input runs from
  // 0.25 to 1e10, so a fraction and a large number both have to survive being written as text.
  range.SetRange(CFieldVariant::Text("1"), CFieldVariant::Text("9"), 0.25, 1e10);
  list->AddClass(range);
  if (colour) {
    CClassificationColorRange colours;
    colours.SetAttrFormula("k", 1);
    colours.SetRange(CFieldVariant::Text("255"), CFieldVariant::Text("16711680"), -3.5, 10);
    list->AddClass(colours);
    CClassificationColorPalette palette;
    palette.SetAttrFormula("name", 1);
    list->AddClass(palette);
  } else {
    CClassificationUniqeValue unique;
    unique.SetAttrFormula("k", 1);
    // An input range of 0 to 0 makes the entry hash its input into 10 to 20 instead of scaling it.
    unique.SetRange(CFieldVariant::Text("10"), CFieldVariant::Text("20"), 0, 0);
    list->AddClass(unique);
  }
  list->SetValue(CFieldVariant::Text("3"));
  list->m_nFuncType = 2;
  return list;
}

TEST_F(ClassificationXmlTest, EveryKindReadsBackAsWritten) {
  const struct {
    unsigned field;
    bool colour;
    std::vector<CClassification::Kind> kinds;
  } rows[] = {
      {kColourField, true,
       {CClassification::kSpecValue, CClassification::kValueRange, CClassification::kColorRange,
        CClassification::kColorPalette}},
      {kIntegerField, false,
       {CClassification::kSpecValue, CClassification::kValueRange, CClassification::kUniqeValue}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.field);
    const auto list = EveryKind(row.colour);
    const std::string written = Xml(*list);
    ASSERT_FALSE(written.empty());
    // Only the text and the field number go in, so whatever the new list knows was in the XML or
    // follows from the field.
    const auto read = CClassificationMap::CreateClassification(row.field, written.c_str());
    EXPECT_EQ(Kinds(*read), row.kinds);
    // Writing the list that was read must give the same text again. This covers all that Save
    // writes, the ranges included, without checking each member.
    EXPECT_EQ(Xml(*read), written);
    EXPECT_EQ(read->m_nFuncType, 2);
    EXPECT_EQ(Text(read->GetDefVal()), "3");
    // No formula was set on the list itself. It reads back the attribute of its first entry, not
    // [name], which the palette uses in the colour list.
    EXPECT_EQ(std::string(read->m_Formula.GetString()), "[k]");
    // The same values for the same attributes.
    for (const char* k : {"1", "5", "abc"}) {
      // The three inputs reach different entries: 1 meets the special value's condition, 5 misses
      // it but lies between 0.25 and 1e10, and abc is no number at all.
      const auto attributes = Attributes(std::string("<k t=\"0\">") + k + "</k><name t=\"0\">n</name>");
      EXPECT_EQ(read->GetValue(attributes.get()), list->GetValue(attributes.get())) << k;
    }
  }
}

TEST_F(ClassificationXmlTest, MapReadsBackItsListsAndOnlyExposedFields) {
  CClassificationMap map;
  // The map takes over the list, hence the release.
  map.Add(kColourField, EveryKind(true).release());
  map.Add(kIntegerField, EveryKind(false).release());
  // This list has a formula but no entries, so the formula is all there is to write for it.
  auto empty = std::make_unique<CClassificationList>();
  empty->SetAttrFormula("class", 1);
  map.Add(0x20063, empty.release());

  auto document = MakeExpatClassXmlDocument();
  CClassXmlNode* layer = document->CreateElement("Layer");
  map.Save(*layer, *document);

  CClassificationMap read;
  auto again = MakeExpatClassXmlDocument();
  // The lists travel as text into a second document, so nothing can be shared with the map that
  // wrote them.
  ASSERT_TRUE(again->LoadXml(layer->GetXml()));
  read.Load(*again->SelectSingleNode("Layer"));
  ASSERT_EQ(read.GetCount(), 3);
  for (unsigned id : {kColourField, kIntegerField, 0x20063u}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(read.IsExist(id));
    EXPECT_EQ(Xml(*read.GetClassification(id)), Xml(*map.GetClassification(id)));
  }
  EXPECT_EQ(read.GetClassification(0x20063)->GetCount(), 0);
  EXPECT_EQ(std::string(read.GetClassification(0x20063)->m_Formula.GetString()), "[class]");

  // An inactive list is written as well.
  map.GetClassification(kColourField)->m_bActive = 0;
  // Each save goes into a Layer of its own, so that the counts below hold the entries of that save
  // alone.
  CClassXmlNode* withInactive = document->CreateElement("Layer");
  map.Save(*withInactive, *document);
  EXPECT_EQ(withInactive->SelectNodes("ClassificationsList/Classification").size(), 3u);

  // Fields the layer does not expose are left out.
  map.SetFieldExposed([](unsigned id) { return id == kIntegerField; });
  CClassXmlNode* exposed = document->CreateElement("Layer");
  map.Save(*exposed, *document);
  // Of the three lists only the one for kIntegerField passes the filter. The lists themselves stay
  // in the map.
  EXPECT_EQ(exposed->SelectNodes("ClassificationsList/Classification").size(), 1u);
}

TEST_F(ClassificationXmlTest, AttributeNameGivesAListWithoutEntries) {
  auto document = MakeExpatClassXmlDocument();
  // Field numbers are written in decimal: 131171 is 0x20063.
  ASSERT_TRUE(document->LoadXml(
      "<Layer><ClassificationsList><Classification PropFieldId=\"131171\">"
      "<AttributeName>[class]</AttributeName></Classification></ClassificationsList></Layer>"));
  CClassificationMap map;
  map.Load(*document->SelectSingleNode("Layer"));
  ASSERT_TRUE(map.IsExist(0x20063));
  EXPECT_EQ(map.GetClassification(0x20063)->GetCount(), 0);
  EXPECT_EQ(std::string(map.GetClassification(0x20063)->GetAttrFormula()), "[class]");
}

TEST_F(ClassificationXmlTest, KindsFollowTheFieldsType) {
  // Two classes that differ only in having a range or not. The text does not name the kind, so
  // with a colour field the first reads as a colour range and the second as a palette.
  const char* const rangeUnique =
      "<Classification><Class><Condition>[k]</Condition><Value><Range><Unique/><Start>10</Start>"
      "<End>20</End></Range></Value></Class><Class><Condition>[k]</Condition><Value><Unique/></Value></Class>"
      "</Classification>";
  const struct {
    unsigned field;
    std::vector<CClassification::Kind> kinds;
  } rows[] = {
      {kColourField, {CClassification::kColorRange, CClassification::kColorPalette}},
      {kIntegerField, {CClassification::kUniqeValue, CClassification::kUniqeValue}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.field);
    if (row.field == kIntegerField) {
      // A unique value needs a range: the palette's form is refused there.
      EXPECT_THROW(CClassificationMap::CreateClassification(row.field, rangeUnique), CClassXmlError);
      continue;
    }
    EXPECT_EQ(Kinds(*CClassificationMap::CreateClassification(row.field, rangeUnique)), row.kinds);
  }
  // The second class has a plain text as its value, which makes it a special value for both
  // fields; only the first class changes its kind with the field.
  const char* const range =
      "<Classification><Class><Condition>[k]</Condition><Value><Range><Unique/><Start>10</Start>"
      "<End>20</End></Range></Value></Class><Class><Condition>&lt;[k]=1&gt;</Condition><Value>x</Value></Class>"
      "</Classification>";
  const auto colour = CClassificationMap::CreateClassification(kColourField, range);
  const auto integer = CClassificationMap::CreateClassification(kIntegerField, range);
  EXPECT_EQ(Kinds(*colour), (std::vector{CClassification::kColorRange, CClassification::kSpecValue}));
  EXPECT_EQ(Kinds(*integer), (std::vector{CClassification::kUniqeValue, CClassification::kSpecValue}));
  // Without "MaxVal" and "MinVal" the input range is 0 to 0: the hash.
  const auto& unique = static_cast<const CClassificationUniqeValue&>(*integer->Entries().front());
  EXPECT_EQ(unique.m_dMin, 0);
  EXPECT_EQ(unique.m_dMax, 0);
  // The text abc is hashed into the range 10 to 20. The result must be the same in each run, so
  // that an attribute keeps its value; here that is 18.
  EXPECT_EQ(integer->GetValue(Attributes("<k t=\"0\">abc</k>").get()).ToInt(), 18);
}

// Each text is tried twice: by itself, where reading must throw, and as the second list of a
// layer, where the first list must survive the failure of the second.
TEST_F(ClassificationXmlTest, MalformedClassificationsAreRefused) {
  // Two complete classes. With a field number that is refused, the number is the only thing wrong
  // in the row.
  const std::string good = "<Classification><Class><Condition>[a]</Condition><Value>1</Value></Class>"
                           "<Class><Condition>[b]</Condition><Value>2</Value></Class></Classification>";
  const struct {
    const char* name;
    unsigned field;
    std::string xml;
  } rows[] = {
      {"no class", kIntegerField, "<Classification FuncType=\"1\"><DefaultValue>1</DefaultValue></Classification>"},
      {"one class without value", kIntegerField, "<Classification><Class><Condition>[a]</Condition></Class></Classification>"},
      {"class without value", kIntegerField,
       "<Classification><Class><Condition>[a]</Condition><Value>1</Value></Class>"
       "<Class><Condition>[b]</Condition></Class></Classification>"},
      {"range without start", kIntegerField,
       "<Classification><Class><Condition>[a]</Condition><Value>1</Value></Class><Class><Condition>[k]</Condition>"
       "<Value><Range><End>2</End></Range></Value></Class></Classification>"},
      {"range without end", kColourField,
       "<Classification><Class><Condition>[k]</Condition><Value><Range><Unique/><Start>1</Start></Range></Value>"
       "</Class></Classification>"},
      {"not XML", kIntegerField, "<Classification><Class>"},
      {"no classification", kIntegerField, "<Other/>"},
      {"empty", kIntegerField, ""},
      {"field 0x1FFFF", 0x1FFFF, good},
      {"field 0", 0, good},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      (void)CClassificationMap::CreateClassification(row.field, row.xml.c_str());
      // Reached only if the text was accepted, as the call above has to throw.
      ADD_FAILURE() << "read";
    } catch (const CClassXmlError& error) {
      EXPECT_EQ(error.Error(), 0x80000000u);
    }
    // Inside a layer's list: refused, the lists read before it stay, and
    // nothing of the refused one is left.
    if (row.xml.empty() || row.name == std::string("not XML") || row.name == std::string("no classification")) continue;
    // The rows that do not hold a classification of their own were skipped above. The others are
    // wrapped so that a valid list for 0x20063 comes first.
    CString layer;
    layer.Format("<Layer><ClassificationsList><Classification PropFieldId=\"131171\">%s</Classification>"
                 "<Classification PropFieldId=\"%u\">%s</Classification></ClassificationsList></Layer>",
                 good.c_str(), row.field, row.xml.c_str());
    auto document = MakeExpatClassXmlDocument();
    // The layer has to parse, so that the exception expected below comes from reading the lists
    // and not from the XML.
    ASSERT_TRUE(document->LoadXml(layer));
    CClassificationMap map;
    EXPECT_THROW(map.Load(*document->SelectSingleNode("Layer")), CClassXmlError);
    // One list is left, the valid one. Load therefore adds lists as it goes and does not undo them
    // when a later one fails.
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_TRUE(map.IsExist(0x20063));
  }
  // A field's entry with neither a list nor an attribute name.
  auto document = MakeExpatClassXmlDocument();
  ASSERT_TRUE(document->LoadXml(
      "<Layer><ClassificationsList><Classification PropFieldId=\"131171\"/></ClassificationsList></Layer>"));
  CClassificationMap map;
  EXPECT_THROW(map.Load(*document->SelectSingleNode("Layer")), CClassXmlError);
  // Unlike the rows above, no valid list comes first here, so the map stays empty.
  EXPECT_EQ(map.GetCount(), 0);
}

// A document that fails every element it is asked to create.
class FailingDocument : public CClassXmlDocument {
 public:
  bool LoadXml(const CString&) override { return false; }
  // Throws the error type that the Save methods handle, and its text has to turn up in the message
  // boxes.
  CClassXmlNode* CreateElement(const char*) override { throw CClassXmlError("no room"); }
  std::vector<CClassXmlNode*> SelectNodes(const char*) override { return {}; }
};

TEST_F(ClassificationXmlTest, WritingErrorsAreShownAndWriteNothing) {
  FailingDocument document;
  const auto list = EveryKind(false);
  // The error does not leave Save: it ends in a message box and a null result, which callers have
  // to check.
  EXPECT_EQ(list->Save(document), nullptr);
  EXPECT_EQ(list->Entries().front()->Save(document), nullptr);
  // One box for each of the two calls, with the wording telling them apart. The list's failure
  // adds no second box for its entries.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error in loading a layer: no room",
                                             "Error in loading the Classification: no room"}));
}

TEST_F(ClassificationXmlTest, TheEmptyServiceReadsAndWritesNothing) {
  // Without a factory, documents made through CreateClassXmlDocument are the empty kind. Those
  // from MakeExpatClassXmlDocument still work, and the test uses both side by side.
  SetClassXmlFactory(nullptr);
  const auto list = EveryKind(false);
  // Written with a working document, so the text is good and the refusal that follows is due to
  // the service alone.
  const std::string xml = [&list] {
    auto working = MakeExpatClassXmlDocument();
    return std::string(list->Save(*working)->GetXml());
  }();
  EXPECT_THROW(CClassificationMap::CreateClassification(kIntegerField, xml.c_str()), CClassXmlError);

  // The empty service still gives a document, so callers can use it without a null check and
  // simply find nothing in it.
  auto empty = CreateClassXmlDocument();
  EXPECT_FALSE(empty->LoadXml(xml.c_str()));
  EXPECT_EQ(empty->SelectSingleNode("//Classification"), nullptr);
  // Null as with a failing document, but no error is raised on the way, so the last check finds no
  // box.
  EXPECT_EQ(list->Save(*empty), nullptr);
  EXPECT_EQ(list->Entries().front()->Save(*empty), nullptr);

  // A map writes nothing into a node through the empty document, and reads
  // nothing from a node that holds no list.
  CClassificationMap map;
  map.Add(kIntegerField, EveryKind(false).release());
  auto working = MakeExpatClassXmlDocument();
  CClassXmlNode* layer = working->CreateElement("Layer");
  // The node comes from the working document and the new elements would have to come from the
  // empty one. None can be made, so the node stays bare.
  map.Save(*layer, *empty);
  EXPECT_EQ(std::string(layer->GetXml()), "<Layer/>");
  // A node without lists adds nothing and also removes nothing: the list added above is still
  // there, unchanged.
  map.Load(*layer);
  EXPECT_EQ(map.GetCount(), 1);
  EXPECT_EQ(Xml(*map.GetClassification(kIntegerField)), Xml(*EveryKind(false)));
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace orvtest
