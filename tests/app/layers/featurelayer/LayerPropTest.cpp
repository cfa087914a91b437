// The template objects of feature layers: what all 17 classes answer, the
// height types a template accepts, and the attribute fields a template
// rebuilds from its layer's description.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/layers/featurelayer/LayerProp.h"
#include "app/objects/moveable/Moveable2.h"
#include "tests/app/layers/featurelayer/LayerFixture.h"
#include "wximpl/xml/XMLNode.h"
#include "wximpl/xml/XMLTree.h"

namespace {

using orvtest::LayerTest;

// What a plain object of the template's class accepts.
struct TemplateCase {
  int kind;
  int id;
  const char* type;  // the class's information type
  unsigned heightTypes;  // the template's: its class's without type 1
};

TEST_F(LayerTest, EveryTemplateIsAHiddenDummyOutsideTheTreeWithASerialOfItsOwn) {
  const TemplateCase cases[] = {
      {0, 0, "text label", 0}, {0, 1, "image label", 0}, {0, 2, "rectangle", 13},
      {0, 3, "regular polygon", 13}, {0, 4, "circle", 13}, {0, 5, "ellipse", 13},
      {0, 6, "arc", 13}, {0, 7, "2D arrow", 12}, {0, 8, "box", 0},
      {0, 9, "pyramid", 0}, {0, 10, "cone", 0}, {0, 11, "cylinder", 0},
      {0, 12, "sphere", 0}, {0, 13, "3D arrow", 0}, {0, 14, "3D model", 0},
      {1, 0, "polyline", 13}, {2, 0, "polygon", 13}, {2, 1, "building", 0},
  };
  std::set<unsigned long> serials;
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.type);
    CGroupLayerData& layer = MakeLayer(c.kind);
    layer.CreateSecondStyle(c.id);
    CMoveable2* dummy = layer.GetCurrentDummy();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->IsDummyObject(), 1);
    EXPECT_EQ(dummy->CanAddToTree(), 0);
    EXPECT_TRUE(dummy->m_strDescription.IsEmpty());
    EXPECT_TRUE(dummy->m_strTollTip.IsEmpty());
    EXPECT_TRUE(dummy->HasSerialNumber());
    EXPECT_TRUE(serials.insert(dummy->m_nSerialNumber).second);
    EXPECT_EQ(dummy->GetObjectID(), static_cast<unsigned>(-1));  // not in the store
    EXPECT_EQ(dummy->m_dwFlags & 0x4C020010ul, 0x4C020010ul);
    // Height types: the flat shapes give up the pivot-relative type 1 (0
    // marks a class without it, whose template accepts what it accepts).
    EXPECT_EQ(dummy->IsValidHeightType(1), 0);
    if (c.heightTypes != 0) {
      EXPECT_EQ(dummy->GetValidHeightTypes(), c.heightTypes);
    }
  }
  EXPECT_TRUE(tree.added.empty());
}

// The attribute part of a layer description with the given fields.
std::string Attributes(const std::string& fields) { return "<Attributes>" + fields + "</Attributes>"; }

// The names and values under "FieldsData", in order.
std::vector<std::string> Fields(CXMLTree* tree) {
  std::vector<std::string> out;
  CXMLNode* data = tree && tree->m_pRoot ? tree->m_pRoot->GetNode("FieldsData") : nullptr;
  for (CXMLNode* f = data ? data->m_pChild : nullptr; f; f = f->m_pNext) {
    out.push_back(std::string(f->m_pName ? f->m_pName : "") + "=" + (f->m_pValue ? f->m_pValue : ""));
  }
  return out;
}

TEST_F(LayerTest, TemplateKeepsOnlyTheMarkedAttributeFieldsAsReferences) {
  struct Case {
    const char* what;
    std::string fields;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"0,10,1 stays", R"(<NAME Info="0,10,1"/>)", {"NAME=[NAME]"}},
      {"0,10,2 goes", R"(<NAME Info="0,10,2"/>)", {}},
      {"5,-1,3 stays", R"(<NAME Info="5,-1,3"/>)", {"NAME=[NAME]"}},
      {"first and third of three", R"(<A Info="0,1,1"/><B Info="0,1,0"/><C Info="0,1,1"/>)", {"A=[A]", "C=[C]"}},
      {"a second unmarked field of a name removes the first",
       R"(<A Info="0,1,1"/><A Info="0,1,0">kept</A>)", {"A=kept"}},
      {"one number only", R"(<NAME Info="1"/>)", {}},
      {"no XML attribute", R"(<NAME/>)", {}},
      {"any attribute name counts", R"(<NAME x="0,0,1"/>)", {"NAME=[NAME]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGroupLayerData& layer = MakeLayer(0, "", Attributes(c.fields));
    EXPECT_EQ(Fields(layer.GetCurrentDummy()->GetXMLClientData(CString())), c.expected);
  }
}

TEST_F(LayerTest, TemplateAttributeTreeIsOneObjectRefilledFromTheDescription) {
  CGroupLayerData& layer = MakeLayer(0, "", Attributes(R"(<A Info="0,1,1"/>)"));
  CMoveable2* dummy = layer.GetCurrentDummy();
  CXMLTree* first = dummy->GetXMLClientData(CString());
  EXPECT_EQ(Fields(first), std::vector<std::string>{"A=[A]"});
  group->SetClientData(CString(orvtest::ShapeLayerDescription("", Attributes(R"(<B Info="0,1,1"/>)")).c_str()),
                       CGroupData::kLayerBaseInfo, 0);
  CXMLTree* second = dummy->GetXMLAttributeData();
  EXPECT_EQ(second, first);
  EXPECT_EQ(Fields(second), std::vector<std::string>{"B=[B]"});

  // Without attributes, or attributes that do not parse, the fields are empty.
  group->SetClientData(CString(orvtest::ShapeLayerDescription("", "<Attributes><A </Attributes>").c_str()),
                       CGroupData::kLayerBaseInfo, 0);
  EXPECT_TRUE(Fields(dummy->GetXMLClientData(CString())).empty());
}

}  // namespace
