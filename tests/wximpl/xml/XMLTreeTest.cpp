#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/wximpl/xml/HeaderFixture.h"
#include "wximpl/xml/XMLTree.h"

namespace {

using xmlfixture::kHeader;

// Parses text from a heap buffer of exactly its size, with no terminating
// zero, so that any read past the end is caught under AddressSanitizer.
int Parse(CXMLTree& tree, const std::string& text) {
  std::unique_ptr<char[]> exact(new char[text.size() ? text.size() : 1]);
  std::memcpy(exact.get(), text.data(), text.size());
  return tree.ReadFromBuffer(exact.get(), static_cast<int>(text.size()));
}

std::string Write(CXMLTree& tree, int indented) {
  std::vector<char> buffer(static_cast<size_t>(tree.m_pRoot->GetTextSize(indented, 0, 1)) + 1);
  int length = -1;
  EXPECT_EQ(tree.WriteToBuffer(buffer.data(), &length, indented), 1);
  EXPECT_EQ(static_cast<size_t>(length), std::strlen(buffer.data()));
  return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string Text(const char* s) { return s ? s : "<null>"; }

std::string Value(CXMLNode* node, const char* path) {
  char* v = nullptr;
  if (!node->GetKey(path, &v)) return "<missing>";
  return v;
}

// Names, attributes, values and structure of two subtrees (and their
// following siblings) are equal.
::testing::AssertionResult SameTree(const CXMLNode* a, const CXMLNode* b, const std::string& where = "") {
  for (int i = 0; a || b; ++i, a = a->m_pNext, b = b->m_pNext) {
    std::string at = where + "/" + (a ? Text(a->m_pName) : Text(b->m_pName)) + "#" + std::to_string(i);
    if (!a || !b) return ::testing::AssertionFailure() << at << ": sibling count differs";
    if (Text(a->m_pName) != Text(b->m_pName))
      return ::testing::AssertionFailure() << at << ": name " << Text(a->m_pName) << " vs " << Text(b->m_pName);
    if (Text(a->m_pValue) != Text(b->m_pValue))
      return ::testing::AssertionFailure() << at << ": value [" << Text(a->m_pValue) << "] vs [" << Text(b->m_pValue)
                                           << "]";
    const CAttribItem *x = a->m_pAttrib, *y = b->m_pAttrib;
    for (; x || y; x = x->m_pNext, y = y->m_pNext) {
      if (!x || !y) return ::testing::AssertionFailure() << at << ": attribute count differs";
      if (Text(x->m_pName) != Text(y->m_pName) || Text(x->m_pValue) != Text(y->m_pValue))
        return ::testing::AssertionFailure() << at << ": attribute " << x->m_pName << " differs";
    }
    if (a->m_pChild || b->m_pChild) {
      if (!a->m_pChild || !b->m_pChild) return ::testing::AssertionFailure() << at << ": children differ";
      auto r = SameTree(a->m_pChild, b->m_pChild, at);
      if (!r) return r;
    }
  }
  return ::testing::AssertionSuccess();
}

// ------------------------------------------------------------------ parsing

TEST(XMLTreeParse, HeaderFixtureGivesTypedValues) {
  CXMLTree tree;
  ASSERT_EQ(Parse(tree, kHeader), 1);
  CXMLNode* root = tree.m_pRoot;

  // Declaration and comment are top-level nodes named after their text.
  ASSERT_NE(root->m_pChild, nullptr);
  EXPECT_STREQ(root->m_pChild->m_pName, "?xml version=\"1.0\" encoding=\"ISO-8859-1\"?");
  EXPECT_STREQ(root->m_pChild->m_pNext->m_pName, "!-- database header, written by the builder --");

  int depth = 0, block = 0, level = 0, multiline = 0;
  EXPECT_EQ(root->GetKey("Header\\MaxDepth", &depth), 1);
  EXPECT_EQ(depth, 12);
  EXPECT_EQ(root->GetKey("Header\\Map0\\MaxBlockSize", &block), 1);
  EXPECT_EQ(block, 65536);
  EXPECT_EQ(root->GetKey("Header\\Map0\\Level[2]", &level), 1);
  EXPECT_EQ(level, 3);
  // A value written across lines keeps its white space; the number still reads.
  EXPECT_EQ(Value(root, "Header\\Map1\\MaxBlockSize"), "\n\t\t\t5\n\t\t");
  EXPECT_EQ(root->GetKey("Header\\Map1\\MaxBlockSize", &multiline), 1);
  EXPECT_EQ(multiline, 5);

  double origin = 0;
  float scale = 0;
  long long size = 0;
  EXPECT_EQ(root->GetKey("Header\\Origin", &origin), 1);
  EXPECT_DOUBLE_EQ(origin, -1.25e-3);
  EXPECT_EQ(root->GetKey("Header\\Map0\\Scale", &scale), 1);
  EXPECT_FLOAT_EQ(scale, 0.5f);
  EXPECT_EQ(root->GetKey("Header\\Size", &size), 1);
  EXPECT_EQ(size, 123456789012LL);

  _GUID id{};
  EXPECT_EQ(root->GetKey("Header\\Id", &id), 1);
  EXPECT_EQ(id.Data1, 0x0a1b2c3du);
  EXPECT_EQ(id.Data2, 0x4e5f);
  EXPECT_EQ(id.Data3, 0x6071);
  const BYTE data4[8] = {0x82, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0xf9};
  EXPECT_EQ(std::memcmp(id.Data4, data4, 8), 0);

  // Entity references stay as written; attributes in both quote styles.
  EXPECT_EQ(Value(root, "Header\\Name"), "Alps &amp; valleys");
  char* v = nullptr;
  ASSERT_NE(root->GetAttrib("Header", "version", &v), nullptr);
  EXPECT_STREQ(v, "3");
  ASSERT_NE(root->GetAttrib("Header\\Map1", "type", &v), nullptr);
  EXPECT_STREQ(v, "height");
  ASSERT_NE(root->GetAttrib("Header\\Flag", "label", &v), nullptr);
  EXPECT_STREQ(v, "a b");
  EXPECT_NE(root->GetNode("Header\\Empty"), nullptr);
  EXPECT_EQ(Value(root, "Header\\Map1\\Map"), "inner");

  // Without the filter the marked element is read whole.
  EXPECT_EQ(Value(root, "Header\\Secret\\Key"), "xyz");
  // Missing nodes leave outputs untouched.
  int untouched = 77;
  EXPECT_EQ(root->GetKey("Header\\Map2\\MaxBlockSize", &untouched), 0);
  EXPECT_EQ(untouched, 77);
}

TEST(XMLTreeParse, FilteredParseSkipsElementsNotSent) {
  CXMLTree tree;
  tree.m_pRoot->m_pShared->m_nFilter = 1;
  ASSERT_EQ(Parse(tree, kHeader), 1);
  CXMLNode* header = tree.m_pRoot->GetNode("Header");
  ASSERT_NE(header, nullptr);
  // send="1" is an ordinary element.
  int block = 0;
  EXPECT_EQ(header->GetKey("Map1\\MaxBlockSize", &block), 1);
  EXPECT_EQ(block, 5);
  // send="0": the lookup yields nothing, whatever index it asks for.
  EXPECT_EQ(header->GetNode("Secret"), nullptr);
  EXPECT_EQ(header->GetNode("Secret[1]"), nullptr);
  tree.m_pRoot->m_pShared->m_nFilter = 0;
  // The node keeps its name and attributes, nothing of its content.
  CXMLNode* secret = header->GetNode("Secret");
  ASSERT_NE(secret, nullptr);
  EXPECT_EQ(secret->m_pChild, nullptr);
  EXPECT_EQ(secret->m_pValue, nullptr);
  char* send = nullptr;
  ASSERT_NE(secret->GetAttrib(nullptr, "send", &send), nullptr);
  EXPECT_STREQ(send, "0");
  // The elements after it were read.
  EXPECT_NE(header->GetNode("Flag"), nullptr);
}

TEST(XMLTreeParse, FilteredLookupStopsAtSiblingNotSent) {
  CXMLTree tree;
  ASSERT_EQ(Parse(tree, "<L><B>0</B><B send=\"3\">1</B><B send=>2</B><B send='0'>3</B><B>4</B></L>"), 1);
  CXMLNode* l = tree.m_pRoot->GetNode("L");
  l->m_pShared->m_nFilter = 1;
  EXPECT_EQ(Value(l, "B"), "0");
  EXPECT_EQ(Value(l, "B[1]"), "1");  // send="3": an ordinary element
  EXPECT_EQ(Value(l, "B[2]"), "2");  // send without value: ordinary too
  EXPECT_EQ(l->GetNode("B[3]"), nullptr);
  EXPECT_EQ(l->GetNode("B[4]"), nullptr);  // hidden behind the one not sent
  EXPECT_EQ(l->SetNode("B[4]"), nullptr);  // and not created again
  l->m_pShared->m_nFilter = 2;             // only exactly 1 filters
  EXPECT_EQ(Value(l, "B[4]"), "4");
}

struct ParseCase {
  const char* name;
  std::string text;
  int result;
};

TEST(XMLTreeParse, TableOfWellFormedAndMalformedTexts) {
  const std::string longName(1021, 'n'), tooLongName(1022, 'n');
  const ParseCase cases[] = {
      {"empty", "", 0},
      {"leading blanks", "  <a/>", 0},
      {"leaf", "<a>1</a>", 1},
      {"trailing white space", "<a>1</a>\r\n\t ", 1},
      {"two top-level elements", "<a/><b>2</b>", 1},
      {"missing end tag", "<a>1", 0},
      {"tag without >", "<a", 0},
      {"no name", "<>1</>", 0},
      {"comment without end", "<!-- x", 0},
      {"blank inside attribute name", "<a b c='1'/>", 0},
      {"< in value position", "<a b=<'1'/>", 0},
      {"< inside value", "<a b='1<2'/>", 0},
      {"word without =", "<a b/>", 0},
      {"unclosed child", "<a><b></a>", 0},
      {"second element malformed", "<a/><b>", 0},
      {"name at the limit", "<" + longName + ">1</" + longName + ">", 1},
      {"name over the limit", "<" + tooLongName + ">1</" + tooLongName + ">", 0},
      {"self-closed name over the limit", "<" + tooLongName + "/>", 1},
  };
  for (const auto& c : cases) {
    CXMLTree tree;
    EXPECT_EQ(Parse(tree, c.text), c.result) << c.name;
  }
}

TEST(XMLTreeParse, MalformedElementIsDroppedAndEarlierOnesStay) {
  CXMLTree tree;
  EXPECT_EQ(Parse(tree, "<a>1</a><b><c>2</c>"), 0);
  EXPECT_EQ(Value(tree.m_pRoot, "a"), "1");
  ASSERT_NE(tree.m_pRoot->m_pChild, nullptr);
  EXPECT_EQ(tree.m_pRoot->m_pChild->m_pNext, nullptr);
}

TEST(XMLTreeParse, EndTagsPairUpByName) {
  CXMLTree tree;
  ASSERT_EQ(Parse(tree, "<a><a>1</a><a/><b><a>2</a></b></a><Map><MapList>x</MapList><n>7</n></Map>"), 1);
  CXMLNode* root = tree.m_pRoot;
  EXPECT_EQ(Value(root, "a\\a"), "1");
  EXPECT_NE(root->GetNode("a\\a[1]"), nullptr);
  EXPECT_EQ(Value(root, "a\\b\\a"), "2");
  EXPECT_EQ(Value(root, "Map\\MapList"), "x");
  EXPECT_EQ(Value(root, "Map\\n"), "7");
}

// The end-tag search on its own: the position of the "</" that closes an
// element whose content begins at the given place, or -1.
TEST(XMLTreeParse, GetNodeNameEndFindsTheClosingTag) {
  struct Row {
    const char* text;
    const char* name;
    int from;      // where the content begins (openings and closings alike)
    int expected;  // the end tag's "<", or -1
  };
  const Row rows[] = {
      {"<a>x</a>", "a", 3, 4},
      {"<a><a>1</a><a/></a>", "a", 3, 15},      // a nested pair, then a self-closed one
      {"<Map><MapList>x</MapList></Map>", "Map", 5, 25},  // a longer name pairs with its own closing
      {"<a><b>1</b>", "a", 3, -1},               // no end tag
      {"<a><a>1</a>", "a", 3, -1},               // the only closing is the inner one's
      {"<a>x</a>", "", 3, -1},                   // no name
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    CXMLTree tree;
    tree.m_pRoot->m_pShared->m_nTextLength = static_cast<int>(std::strlen(row.text));
    EXPECT_EQ(tree.m_pRoot->GetNodeNameEnd(row.text, row.from, row.from, row.name), row.expected);
  }
  // The length bounds the search: a closing past it is not seen.
  CXMLTree tree;
  tree.m_pRoot->m_pShared->m_nTextLength = 5;
  EXPECT_EQ(tree.m_pRoot->GetNodeNameEnd("<a>x</a>", 3, 3, "a"), -1);
}

TEST(XMLTreeParse, AttributesAndValueTextRules) {
  CXMLTree tree;
  ASSERT_EQ(Parse(tree,
                  "<r>"
                  "<s one='1' two=\"2\"/>"
                  "<g x=\"a>b\">tail</g>"
                  "<d k=\" padded \" k='again'/>"
                  "<m>first<c/>second<c/>  \r\n</m>"
                  "</r>"),
            1);
  CXMLNode* r = tree.m_pRoot->GetNode("r");
  CXMLNode* s = r->GetNode("s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_pChild, nullptr);
  char* v = nullptr;
  ASSERT_NE(s->GetAttrib(nullptr, "one", &v), nullptr);
  EXPECT_STREQ(v, "1");
  ASSERT_NE(s->GetAttrib(nullptr, "two", &v), nullptr);
  EXPECT_STREQ(v, "2");
  // A ">" inside a quoted value ends the tag there.
  ASSERT_NE(r->GetAttrib("g", "x", &v), nullptr);
  EXPECT_STREQ(v, "a");
  EXPECT_EQ(Value(r, "g"), "b\">tail");
  // A repeated attribute replaces the first one's value; values are trimmed.
  CXMLNode* d = r->GetNode("d");
  ASSERT_NE(d->m_pAttrib, nullptr);
  EXPECT_EQ(d->m_pAttrib->m_pNext, nullptr);
  EXPECT_STREQ(d->m_pAttrib->m_pValue, "again");
  // The last piece of text that is not white space wins.
  EXPECT_EQ(Value(r, "m"), "second");
  EXPECT_EQ(r->GetNodeCount("m"), 1);
}

TEST(XMLTreeParse, AddNodeFromBufferParsesIntoTemp) {
  CXMLTree tree;
  const std::string text = "<Reply code=\"0\"><Count>4</Count></Reply>";
  CXMLNode* node = tree.m_pRoot->AddNodeFromBuffer(text.data(), static_cast<int>(text.size()));
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->m_pName, "Reply");
  EXPECT_EQ(Value(tree.m_pRoot, "Reply\\Count"), "4");
  const std::string bad = "<Reply><Count>";
  EXPECT_EQ(tree.m_pRoot->AddNodeFromBuffer(bad.data(), static_cast<int>(bad.size())), nullptr);
  EXPECT_EQ(tree.m_pRoot->GetNode("Temp"), nullptr);  // the failed one is not left behind
  EXPECT_EQ(tree.m_pRoot->GetNodeCount("Reply"), 1);
}

// ------------------------------------------------------------------ paths

TEST(XMLTreePaths, IndexedComponentsAndOwnName) {
  CXMLTree tree;
  ASSERT_EQ(Parse(tree, "<A><B><C>b0</C></B><B/><B><C>b2c0</C><C>b2c1</C></B></A>"), 1);
  CXMLNode* root = tree.m_pRoot;
  EXPECT_EQ(Value(root, "A\\B[2]\\C"), "b2c0");
  EXPECT_EQ(Value(root, "A\\B[2]\\C[1]"), "b2c1");
  EXPECT_EQ(root->GetNode("A\\B"), root->GetNode("A\\B[0]"));
  CXMLNode* a = root->GetNode("A");
  EXPECT_EQ(a->GetNode("A"), a);  // a path equal to the node's own name
  EXPECT_EQ(a->GetNode(nullptr), a);
  EXPECT_EQ(Value(a->GetNode("B\\C"), nullptr), "b0");
  EXPECT_EQ(a->GetNodeCount("B[7]"), 3);

  const char* missing[] = {"A\\B[3]", "A\\X", "A\\\\B", "A\\B\\", "", "A\\B[-1]", "A\\[1]", "A\\B\\C\\D"};
  for (const char* path : missing) EXPECT_EQ(root->GetNode(path), nullptr) << path;
  EXPECT_EQ(root->GetNode(("A\\" + std::string(256, 'B')).c_str()), nullptr);
  EXPECT_EQ(root->SetNode("A\\\\B"), nullptr);
  EXPECT_EQ(root->SetNode(("A\\" + std::string(256, 'B')).c_str()), nullptr);
}

TEST(XMLTreePaths, SetNodeCreatesIndexedNodes) {
  CXMLTree tree;
  CXMLNode* root = tree.m_pRoot;
  ASSERT_EQ(root->SetKey("List\\Item[2]", "third"), 1);
  CXMLNode* list = root->GetNode("List");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetNodeCount("Item"), 3);
  EXPECT_EQ(Value(root, "List\\Item[2]"), "third");
  EXPECT_EQ(root->GetNode("List\\Item[0]")->m_pValue, nullptr);
  EXPECT_STREQ(root->GetNode("List\\Item[1]")->m_pName, "Item");

  // With one child of the name, B[2] adds two.
  ASSERT_EQ(root->SetKey("Other\\B", "0"), 1);
  ASSERT_NE(root->SetNode("Other\\B[2]\\Leaf"), nullptr);
  EXPECT_EQ(root->GetNode("Other")->GetNodeCount("B"), 3);
  EXPECT_NE(root->GetNode("Other\\B[2]\\Leaf"), nullptr);
  // An existing node is found, not created again.
  EXPECT_EQ(root->SetNode("List\\Item[1]"), root->GetNode("List\\Item[1]"));
  EXPECT_EQ(list->GetNodeCount("Item"), 3);
}

TEST(XMLTreePaths, DelNodeAndAttributes) {
  CXMLTree tree;
  CXMLNode* root = tree.m_pRoot;
  root->SetKey("L\\X[1]", "second");
  root->SetKey("L\\X[0]", "first");
  CXMLNode* second = root->GetNode("L\\X[1]");
  EXPECT_EQ(second->DelNode(nullptr), 1);
  EXPECT_EQ(root->GetNode("L")->GetNodeCount("X"), 1);
  EXPECT_EQ(Value(root, "L\\X"), "first");
  EXPECT_EQ(root->DelNode(nullptr), 0);  // the root has no parent
  EXPECT_EQ(root->DelNode("L\\Y"), 0);
  EXPECT_EQ(root->DelNode("L\\X"), 1);
  EXPECT_EQ(root->GetNode("L\\X"), nullptr);
  // A node's own name names the node itself: it goes as with a null path.
  root->SetKey("L\\Z", "z");
  EXPECT_EQ(root->GetNode("L\\Z")->DelNode("Z"), 1);
  EXPECT_EQ(root->GetNode("L\\Z"), nullptr);

  EXPECT_EQ(root->SetAttrib("L\\Missing", "a", "1"), nullptr);  // not created
  ASSERT_NE(root->SetAttrib("L", "a", "1"), nullptr);
  root->SetAttrib("L", "b", nullptr);
  root->SetAttrib("L", "a", "22");
  root->SetAttrib("L", "a", nullptr);  // a null value leaves the value
  char* v = nullptr;
  ASSERT_NE(root->GetAttrib("L", "a", &v), nullptr);
  EXPECT_STREQ(v, "22");
  ASSERT_NE(root->GetAttrib("L", "b", &v), nullptr);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(root->DelAttrib("L", "a"), 1);
  EXPECT_EQ(root->DelAttrib("L", "a"), 1);
  EXPECT_EQ(root->DelAttrib("M", "a"), 0);
  EXPECT_EQ(root->GetAttrib("L", "a", &v), nullptr);
  EXPECT_EQ(Write(tree, 0), "<L b=\"\"></L>");
}

TEST(XMLTreePaths, HelperOperations) {
  char component[] = "Item[12]";
  int index = -1;
  EXPECT_EQ(CXMLNode::FindID(component, &index), 1);
  EXPECT_STREQ(component, "Item");
  EXPECT_EQ(index, 12);
  char open[] = "Item[3";
  index = -1;
  EXPECT_EQ(CXMLNode::FindID(open, &index), 0);
  EXPECT_STREQ(open, "Item[3");
  EXPECT_EQ(index, -1);

  char padded[] = "  a b \t\r\n";
  EXPECT_EQ(CXMLNode::TrimValue(padded, static_cast<int>(std::strlen(padded))), 3);
  EXPECT_STREQ(padded, "a b");

  CXMLTree tree;
  CXMLNode* root = tree.m_pRoot;
  char wanted[] = "Row[3]";
  EXPECT_EQ(root->CheckOrderAccordingID(wanted), 1);
  EXPECT_EQ(root->GetNodeCount("Row"), 2);  // one child for each of the indexes 1 and 2
  root->SetNode("RowList");
  EXPECT_EQ(root->GetNodeCount("Row[0]"), 3);  // a prefix comparison
  EXPECT_EQ(root->CheckNodeNameAccordingToOrder(wanted), 1);

  _GUID g{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  char text[37];
  EXPECT_STREQ(HeaderGuidToString(g, text), "01020304-0506-0708-090a-0b0c0d0e0f10");
}

// ------------------------------------------------------------------ values

TEST(XMLTreeValues, NumberReadersFollowTheCLibraryForms) {
  CXMLTree tree;
  CXMLNode* root = tree.m_pRoot;
  root->SetKey("t", "abc");
  int i = 42;
  long long ll = 42;
  double d = 42;
  EXPECT_EQ(root->GetKey("t", &i), 1);  // no number: untouched, still 1
  EXPECT_EQ(i, 42);
  EXPECT_EQ(root->GetKey("t", &ll), 1);
  EXPECT_EQ(ll, 0);
  EXPECT_EQ(root->GetKey("t", &d), 1);
  EXPECT_EQ(d, 0.0);
  root->SetKey("t", " -17xyz");
  EXPECT_EQ(root->GetKey("t", &i), 1);
  EXPECT_EQ(i, -17);
  root->SetKey("t", "99999999999");
  EXPECT_EQ(root->GetKey("t", &i), 1);
  EXPECT_EQ(i, 2147483647);
  root->SetKey("t", "-9223372036854775808");
  EXPECT_EQ(root->GetKey("t", &ll), 1);
  EXPECT_EQ(ll, INT64_MIN);
  root->SetKey("t", "\r\n 2.5e3 ");
  EXPECT_EQ(root->GetKey("t", &d), 1);
  EXPECT_EQ(d, 2500.0);
  EXPECT_EQ(root->GetKey("t", static_cast<int*>(nullptr)), 0);
  // A node without value reads as empty text.
  root->SetNode("e");
  char* text = nullptr;
  EXPECT_EQ(root->GetKey("e", &text), 1);
  EXPECT_STREQ(text, "");
}

TEST(XMLTreeValues, SettersWriteThePrintfForms) {
  CXMLTree tree;
  CXMLNode* root = tree.m_pRoot;
  const double doubles[] = {0.1, -1.25e-3, 1e300, 123456789.125, 0.0, -0.0, 5e-324, 1.0 / 3.0};
  for (double d : doubles) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.20G", d);
    ASSERT_EQ(root->SetKey("d", d), 1);
    EXPECT_EQ(Value(root, "d"), expected);
    double back = 1;
    root->GetKey("d", &back);
    EXPECT_EQ(back, d);
  }
  const float floats[] = {1.5f, -0.001f, 3.4e38f, 1e-7f, 2.0f / 3.0f};
  for (float f : floats) {
    char expected[128];
    std::snprintf(expected, sizeof expected, "%f", static_cast<double>(f));
    ASSERT_EQ(root->SetKey("f", f), 1);
    EXPECT_EQ(Value(root, "f"), expected);
  }
  root->SetKey("i", -7);
  EXPECT_EQ(Value(root, "i"), "-7");
  root->SetKey("ll", static_cast<long long>(INT64_MIN));
  EXPECT_EQ(Value(root, "ll"), "-9223372036854775808");

  _GUID g{0xDEADBEEF, 0x1, 0xABCD, {0, 1, 2, 3, 0xA4, 0xB5, 0xC6, 0xFF}};
  ASSERT_EQ(root->SetKey("g", g), 1);
  EXPECT_EQ(Value(root, "g"), "deadbeef-0001-abcd-0001-0203a4b5c6ff");
  _GUID back{};
  ASSERT_EQ(root->GetKey("g", &back), 1);
  EXPECT_EQ(std::memcmp(&back, &g, sizeof g), 0);
  // A text that is no identifier still returns 1; fields before the first
  // that does not read are stored.
  root->SetKey("g", "0000abcd-12zz");
  _GUID partial{1, 2, 3, {4, 4, 4, 4, 4, 4, 4, 4}};
  EXPECT_EQ(root->GetKey("g", &partial), 1);
  EXPECT_EQ(partial.Data1, 0xabcdu);
  EXPECT_EQ(partial.Data2, 0x12);
  EXPECT_EQ(partial.Data3, 3);
  // A null text leaves the value.
  EXPECT_EQ(root->SetKey("i", static_cast<const char*>(nullptr)), 1);
  EXPECT_EQ(Value(root, "i"), "-7");
}

TEST(XMLTreeValues, NumbersDoNotDependOnTheProcessLocale) {
  // A locale with a decimal comma, built into a private folder.
  orvtest::TempDir dir;
  std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "localedef cannot build a test locale";
  setenv("LOCPATH", dir.path().c_str(), 1);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "test locale not loadable";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");

  CXMLTree tree;
  CXMLNode* root = tree.m_pRoot;
  root->SetKey("d", 0.5);
  root->SetKey("f", 2.25f);
  EXPECT_EQ(Value(root, "d"), "0.5");
  EXPECT_EQ(Value(root, "f"), "2.250000");
  root->SetKey("t", "1.75");
  double d = 0;
  float f = 0;
  root->GetKey("t", &d);
  root->GetKey("t", &f);
  EXPECT_EQ(d, 1.75);
  EXPECT_EQ(f, 1.75f);
  // Reading never switched the process's locale.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "de_DE.UTF-8");
  // Switching it is an explicit request.
  root->SetBaseLocale();
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  root->RestoreLocale();
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "de_DE.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
}

TEST(XMLTreeValues, ByteBlocksRoundTrip) {
  CXMLTree tree;
  CXMLNode* root = tree.m_pRoot;
  std::mt19937 rng(7);
  for (int length : {1, 2, 3, 4, 255, 1000}) {
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    for (auto& b : bytes) b = static_cast<unsigned char>(rng());
    ASSERT_EQ(root->SetKey("Blob\\Data", bytes.data(), length), 1);
    unsigned char* back = nullptr;
    int backLength = -1;
    ASSERT_EQ(root->GetKey("Blob\\Data", &back, &backLength), 1);
    ASSERT_EQ(backLength, length);
    EXPECT_EQ(std::memcmp(back, bytes.data(), bytes.size()), 0);
    CXMLTree::Release(back);
  }
  // A block survives the text form.
  CXMLTree copy;
  ASSERT_EQ(Parse(copy, Write(tree, 1)), 1);
  unsigned char* back = nullptr;
  int backLength = 0;
  ASSERT_EQ(copy.m_pRoot->GetKey("Blob\\Data", &back, &backLength), 1);
  EXPECT_EQ(backLength, 1000);
  CXMLTree::Release(back);

  // Empty block, node without value, missing node, malformed text.
  unsigned char* none = reinterpret_cast<unsigned char*>(&backLength);
  ASSERT_EQ(root->SetKey("Zero", static_cast<const unsigned char*>(nullptr), 0), 1);
  EXPECT_EQ(root->GetKey("Zero", &none, &backLength), 1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(backLength, 0);
  root->SetNode("NoValue");
  EXPECT_EQ(root->GetKey("NoValue", &none, &backLength), 1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(root->GetKey("Missing", &none, &backLength), 0);
  root->SetKey("Bad", "0000000Zabcd");
  EXPECT_EQ(root->GetKey("Bad", &none, &backLength), 0);
  root->SetKey("Short", "00000004abcd");  // four bytes need two groups
  EXPECT_EQ(root->GetKey("Short", &none, &backLength), 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(root->SetKey("Neg", static_cast<const unsigned char*>(nullptr), -1), 0);
}

// ------------------------------------------------------------------ writing

TEST(XMLTreeWrite, PrettyAndCompactForms) {
  CXMLTree tree;
  CXMLNode* root = tree.m_pRoot;
  root->SetKey("List\\Item[1]", "b");
  root->SetAttrib("List", "n", "2");
  EXPECT_EQ(Write(tree, 0), "<List n=\"2\"><Item></Item><Item>b</Item></List>");
  EXPECT_EQ(Write(tree, 1), "<List n=\"2\">\r\n\t<Item></Item>\r\n\t<Item>b</Item>\r\n</List>\r\n");
  // A named root wraps its children.
  CXMLTree named("Top");
  named.m_pRoot->SetKey("K", 1);
  EXPECT_EQ(Write(named, 1), "<Top>\r\n\t<K>1</K>\r\n</Top>\r\n");
  // Declarations and comments: no end tag, no line break.
  CXMLTree decl;
  ASSERT_EQ(Parse(decl, "<?xml version=\"1.0\"?>\n<!-- c -->\n<a>1</a>"), 1);
  EXPECT_EQ(Write(decl, 1), "<?xml version=\"1.0\"?><!-- c --><a>1</a>\r\n");
  // Size and written length.
  EXPECT_GE(tree.m_pRoot->GetTextSize(1, 0, 1), tree.m_pRoot->SaveToXMLAsText(std::vector<char>(200).data(), 1, 0, 1));
  CXMLTree empty;
  EXPECT_EQ(Write(empty, 1), "");
}

TEST(XMLTreeWrite, BothFormsReadBackToAnEqualTree) {
  CXMLTree tree;
  ASSERT_EQ(Parse(tree, kHeader), 1);
  unsigned char blob[5] = {1, 2, 3, 250, 0};
  tree.m_pRoot->SetKey("Header\\Map0\\Blob", blob, 5);
  tree.m_pRoot->SetKey("Header\\Map0\\Ratio", 0.1);
  for (int indented : {0, 1}) {
    std::string text = Write(tree, indented);
    CXMLTree back;
    ASSERT_EQ(Parse(back, text), 1) << indented;
    EXPECT_TRUE(SameTree(tree.m_pRoot, back.m_pRoot)) << "indented " << indented;
    EXPECT_EQ(Write(back, indented), text);
  }
}

TEST(XMLTreeWrite, RoundTripKeepsTheFormatsLosses) {
  CXMLTree tree;
  CXMLNode* root = tree.m_pRoot;
  root->SetKey("P", "text");
  root->SetKey("P\\Child", "c");
  root->SetKey("Q", "a<b");
  CXMLTree back;
  ASSERT_EQ(Parse(back, Write(tree, 1)), 0);  // "<b" opens an element that never ends
  EXPECT_EQ(Value(back.m_pRoot, "P"), "text\r\n\t");  // the line break written after it
  EXPECT_EQ(Value(back.m_pRoot, "P\\Child"), "c");

  // Escaping first carries such values through.
  tree.ReplaceInvalidCharacters();
  EXPECT_EQ(tree.m_nEscaped, 1);
  CXMLTree escaped;
  ASSERT_EQ(Parse(escaped, Write(tree, 0)), 1);
  escaped.ReturnInvalidCharacters();
  EXPECT_EQ(Value(escaped.m_pRoot, "Q"), "a<b");
}

TEST(XMLTreeWrite, EntityHelpers) {
  CXMLTree tree;
  CXMLNode* root = tree.m_pRoot;
  root->SetKey("v", "\"a\" & <b> 'c'");
  root->SetAttrib("v", "x", "<kept>");
  EXPECT_EQ(CXMLNode::CheckForInvalidCharacters("\"&<>x"), 5 + 6 + 5 + 4 + 4);
  tree.ReplaceInvalidCharacters();
  EXPECT_EQ(Value(root, "v"), "&quot;a&quot; &amp; &lt;b&gt; 'c'");
  char* attr = nullptr;
  root->GetAttrib("v", "x", &attr);
  EXPECT_STREQ(attr, "<kept>");  // values only
  tree.ReturnInvalidCharacters();
  EXPECT_EQ(tree.m_nEscaped, 0);
  EXPECT_EQ(Value(root, "v"), "\"a\" & <b> 'c'");
  // Only the first letters count; a reference cut short ends the value.
  root->SetKey("w", "&apos;&lxyz&amp&x&l");
  tree.ReturnInvalidCharacters();
  EXPECT_EQ(Value(root, "w"), "'<z&x<");
}

// ------------------------------------------------------------------ files

TEST(XMLTreeFiles, SaveAndReadBack) {
  orvtest::TempDir dir;
  CXMLTree tree;
  ASSERT_EQ(Parse(tree, kHeader), 1);
  const std::string path = dir.file("header.xml");
  ASSERT_EQ(tree.SaveToFile(path.c_str(), 1), 1);
  EXPECT_EQ(orvtest::ReadFile(path), Write(tree, 1));
  CXMLTree back;
  ASSERT_EQ(back.ReadFromFile(path.c_str()), 1);
  EXPECT_TRUE(SameTree(tree.m_pRoot, back.m_pRoot));

  CXMLTree none;
  EXPECT_EQ(none.ReadFromFile(dir.file("missing.xml").c_str()), 0);
  EXPECT_EQ(none.ReadFromFile(dir.path().c_str()), 0);  // a folder
  ASSERT_TRUE(orvtest::WriteFile(dir.file("bad.xml"), "<a><b>"));
  EXPECT_EQ(none.ReadFromFile(dir.file("bad.xml").c_str()), 0);
  ASSERT_TRUE(orvtest::WriteFile(dir.file("empty.xml"), ""));
  EXPECT_EQ(none.ReadFromFile(dir.file("empty.xml").c_str()), 0);
  EXPECT_EQ(tree.SaveToFile(dir.file("no/such/folder.xml").c_str(), 0), 0);
  CXMLTree empty;
  EXPECT_EQ(empty.SaveToFile(dir.file("empty-out.xml").c_str(), 0), 1);
  EXPECT_EQ(orvtest::ReadFile(dir.file("empty-out.xml")), "");
}

TEST(XMLTreeLifecycle, ParsedTreesCanBeEditedFreely) {
  // Parsed texts and nodes and those set later live side by side; every
  // change and deletion must free each the right way (checked under
  // AddressSanitizer).
  CXMLTree tree;
  ASSERT_EQ(Parse(tree, kHeader), 1);
  CXMLNode* root = tree.m_pRoot;
  CXMLNode* name = root->GetNode("Header\\Name");
  name->Set(name->m_pValue, "Alps");                          // shorter: in place
  name->Set(name->m_pValue, "Alps, valleys and the plains");  // longer: new storage
  name->Set(name->m_pName, "Title");
  EXPECT_EQ(Value(root, "Header\\Title"), "Alps, valleys and the plains");
  root->SetAttrib("Header\\Map0", "type", "a much longer type than before");
  root->SetAttrib("Header\\Map0", "extra", "1");
  EXPECT_EQ(root->DelAttrib("Header", "version"), 1);
  EXPECT_EQ(root->DelNode("Header\\Map0\\Level[1]"), 1);
  EXPECT_EQ(Value(root, "Header\\Map0\\Level[1]"), "3");
  root->SetKey("Header\\Map0\\Level[5]\\Deep", 5);
  EXPECT_EQ(root->DelNode("Header\\Map1"), 1);
  const std::string more = "<More><K>1</K></More>";
  ASSERT_NE(root->GetNode("Header")->AddNodeFromBuffer(more.data(), static_cast<int>(more.size())), nullptr);
  EXPECT_EQ(Value(root, "Header\\More\\K"), "1");
  ASSERT_EQ(Parse(tree, "<Second a='1'>2</Second>"), 1);  // a second text into the same tree
  EXPECT_EQ(Value(root, "Second"), "2");
  CXMLTree copy;
  ASSERT_EQ(Parse(copy, Write(tree, 1)), 1);
  EXPECT_TRUE(SameTree(tree.m_pRoot, copy.m_pRoot));
  EXPECT_EQ(root->GetNode("Header")->DelNode(nullptr), 1);
}

TEST(XMLTreeLifecycle, CleanAndClearTree) {
  CXMLTree tree("Top");
  ASSERT_EQ(Parse(tree, kHeader), 1);
  tree.m_pRoot->SetAttrib(nullptr, "keep", "1");
  tree.m_pRoot->SetKey(nullptr, "root value");
  EXPECT_EQ(tree.GetTextSize(0), tree.m_pRoot->GetTextSize(0, 0, 1));
  tree.ClearTree();
  EXPECT_EQ(tree.m_pRoot->m_pName, nullptr);
  EXPECT_EQ(tree.m_pRoot->m_pValue, nullptr);
  EXPECT_EQ(tree.m_pRoot->m_pChild, nullptr);
  char* keep = nullptr;
  ASSERT_NE(tree.m_pRoot->GetAttrib(nullptr, "keep", &keep), nullptr);
  EXPECT_STREQ(keep, "1");
  ASSERT_EQ(Parse(tree, "<a>1</a>"), 1);
  tree.Clean();
  ASSERT_NE(tree.m_pRoot, nullptr);
  EXPECT_EQ(tree.m_pRoot->m_pAttrib, nullptr);
  EXPECT_EQ(tree.m_pRoot->m_pChild, nullptr);
  ASSERT_EQ(Parse(tree, "<b>2</b>"), 1);
  EXPECT_EQ(Write(tree, 0), "<b>2</b>");
  tree.Destroy();
  EXPECT_EQ(tree.GetTextSize(1), 1);
  tree.ClearTree();  // a tree without root is initialised empty
  ASSERT_NE(tree.m_pRoot, nullptr);
  EXPECT_EQ(Write(tree, 0), "");
}

// Parsed nodes and texts come from the tree's arena: once no node lives
// there or holds texts from it (a cleared tree, every parsed node deleted),
// it is freed, so that a tree read again and again does not grow. What is
// kept must stay readable (checked under AddressSanitizer).
TEST(XMLTreeLifecycle, TheArenaGoesWhenNothingUsesItAnyMore) {
  const auto arena = [](const CXMLTree& tree) { return tree.m_pRoot->m_pShared->m_pArena; };
  CXMLTree tree;
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(Parse(tree, "<Layer id='7'><Name>Roads</Name><Visible>1</Visible></Layer>"), 1);
    EXPECT_NE(arena(tree), nullptr);
    tree.ClearTree();
    EXPECT_EQ(arena(tree), nullptr) << "round " << round;
  }

  // The root parsed into directly (as a header is): its attributes outlive
  // the arena after ClearTree.
  const std::string header = "<Header version='3' kind='map'><Name>Alps</Name></Header>";
  tree.m_pRoot->m_pShared->m_nTextLength = static_cast<int>(header.size());
  int pos = 0;
  ASSERT_EQ(tree.m_pRoot->ReadFromXMLAsText(header.c_str(), pos), 1);
  ASSERT_NE(arena(tree), nullptr);
  tree.ClearTree();
  EXPECT_EQ(arena(tree), nullptr);
  char* value = nullptr;
  ASSERT_NE(tree.m_pRoot->GetAttrib(nullptr, "kind", &value), nullptr);
  EXPECT_STREQ(value, "map");
  ASSERT_NE(tree.m_pRoot->GetAttrib(nullptr, "version", &value), nullptr);
  EXPECT_STREQ(value, "3");

  // Deleting parsed nodes frees the arena only with the last node that uses
  // it, a heap node parsed into included.
  const std::string reply = "<Reply code='5'/>";
  CXMLNode* added = tree.m_pRoot->AddNodeFromBuffer(reply.data(), static_cast<int>(reply.size()));
  ASSERT_NE(added, nullptr);
  ASSERT_EQ(Parse(tree, "<A>1</A><B><C>2</C></B>"), 1);
  EXPECT_EQ(tree.m_pRoot->DelNode("A"), 1);
  EXPECT_EQ(tree.m_pRoot->DelNode("B"), 1);
  EXPECT_NE(arena(tree), nullptr) << "the added node's texts are there";
  EXPECT_STREQ(added->m_pName, "Reply");
  char* code = nullptr;
  ASSERT_NE(tree.m_pRoot->GetAttrib("Reply", "code", &code), nullptr);
  EXPECT_STREQ(code, "5");
  EXPECT_EQ(tree.m_pRoot->DelNode("Reply"), 1);
  EXPECT_EQ(arena(tree), nullptr);
  ASSERT_EQ(Parse(tree, "<D>4</D>"), 1);
  EXPECT_EQ(Value(tree.m_pRoot, "D"), "4");
}

TEST(XMLTreeLifecycle, InitEmptiesAndDestroyLeavesNoRoot) {
  CXMLTree tree("Name");
  ASSERT_EQ(Parse(tree, kHeader), 1);
  tree.ReplaceInvalidCharacters();
  tree.Init();  // empties the tree (no leak: checked under AddressSanitizer)
  EXPECT_EQ(tree.m_pRoot->m_pName, nullptr);
  EXPECT_EQ(tree.m_pRoot->m_pChild, nullptr);
  EXPECT_EQ(tree.m_nEscaped, 0);
  EXPECT_EQ(tree.m_pRoot->m_pShared->m_nWorkSize, 1024);
  tree.Destroy();
  EXPECT_EQ(tree.m_pRoot, nullptr);
  EXPECT_EQ(Parse(tree, "<a/>"), 0);
  tree.Init();
  EXPECT_EQ(Parse(tree, "<a/>"), 1);
  // The work buffer grows in steps of 1024 for long pieces.
  std::string longValue(3000, 'v');
  ASSERT_EQ(Parse(tree, "<b>" + longValue + "</b>"), 1);
  EXPECT_EQ(tree.m_pRoot->m_pShared->m_nWorkSize, 3072);
  EXPECT_EQ(Value(tree.m_pRoot, "b"), longValue);
}

}  // namespace
