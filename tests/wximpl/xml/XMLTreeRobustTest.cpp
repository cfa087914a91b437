// Hostile and damaged input: truncated texts without a terminating zero and
// absurd nesting must parse or fail cleanly (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/wximpl/xml/HeaderFixture.h"
#include "wximpl/xml/XMLTree.h"

namespace {

using xmlfixture::kHeader;

// A heap copy of exactly text's size with no terminating zero.
std::unique_ptr<char[]> Exact(const std::string& text) {
  std::unique_ptr<char[]> p(new char[text.size() ? text.size() : 1]);
  std::memcpy(p.get(), text.data(), text.size());
  return p;
}

int Parse(CXMLTree& tree, const std::string& text) {
  auto exact = Exact(text);
  return tree.ReadFromBuffer(exact.get(), static_cast<int>(text.size()));
}

std::string Write(CXMLTree& tree, int indented) {
  std::vector<char> buffer(static_cast<size_t>(tree.m_pRoot->GetTextSize(indented, 0, 1)) + 1);
  int length = 0;
  tree.WriteToBuffer(buffer.data(), &length, indented);
  return std::string(buffer.data(), static_cast<size_t>(length));
}

int CountChildren(const CXMLNode* n) {
  int count = 0;
  for (const CXMLNode* c = n->m_pChild; c; c = c->m_pNext) ++count;
  return count;
}

TEST(XMLTreeRobust, EveryTruncationParsesOrFailsCleanly) {
  // The cuts after which only whole top-level elements remain.
  const size_t declEnd = kHeader.find("?>") + 2;
  const size_t commentEnd = kHeader.find("-->") + 3;
  const size_t headerEnd = kHeader.find("</Header>") + 9;
  for (int filter : {0, 1}) {
    for (size_t n = 0; n <= kHeader.size(); ++n) {
      const std::string cut = kHeader.substr(0, n);
      CXMLTree tree;
      tree.m_pRoot->m_pShared->m_nFilter = filter;
      const bool whole = n == declEnd || n == declEnd + 1 || n == commentEnd || n == commentEnd + 1 ||
                         n == headerEnd || n == headerEnd + 1;
      ASSERT_EQ(Parse(tree, cut), whole ? 1 : 0) << "cut at " << n << " filter " << filter;
      // What parsed is the complete elements before the cut.
      int complete = (n >= declEnd) + (n >= commentEnd) + (n >= headerEnd);
      ASSERT_EQ(CountChildren(tree.m_pRoot), complete) << "cut at " << n;
      // One element parsed alone from the cut text.
      CXMLTree single;
      auto exact = Exact(cut);
      CXMLNode* node = single.m_pRoot->AddNodeFromBuffer(exact.get(), static_cast<int>(n));
      ASSERT_EQ(node != nullptr, n >= declEnd) << "cut at " << n;
    }
  }
}

TEST(XMLTreeRobust, EveryTruncationOfAWrittenTreeFailsCleanly) {
  CXMLTree tree;
  ASSERT_EQ(Parse(tree, kHeader), 1);
  for (int indented : {0, 1}) {
    const std::string text = Write(tree, indented);
    for (size_t n = 0; n < text.size(); ++n) {
      CXMLTree back;
      int r = Parse(back, text.substr(0, n));
      if (r) {
        // Only cuts between top-level elements parse.
        std::string rewritten = Write(back, indented);
        ASSERT_EQ(text.compare(0, rewritten.size(), rewritten), 0) << "cut at " << n;
      }
    }
  }
}

std::string Nest(int levels, bool closed = true) {
  std::string text;
  text.reserve(static_cast<size_t>(levels) * 7 + 1);
  for (int i = 0; i < levels; ++i) text += "<a>";
  text += "1";
  if (closed)
    for (int i = 0; i < levels; ++i) text += "</a>";
  return text;
}

TEST(XMLTreeRobust, DeepNestingFailsCleanly) {
  CXMLTree deep;
  EXPECT_EQ(Parse(deep, Nest(100000)), 0);
  EXPECT_EQ(deep.m_pRoot->m_pChild, nullptr);
  CXMLTree open;
  EXPECT_EQ(Parse(open, Nest(100000, false)), 0);
  EXPECT_EQ(open.m_pRoot->m_pChild, nullptr);

  // Up to the limit nesting is read; one level more is malformed.
  CXMLTree limit;
  ASSERT_EQ(Parse(limit, Nest(CXMLNode::kMaxDepth)), 1);
  std::string path = "a";
  for (int i = 1; i < CXMLNode::kMaxDepth; ++i) path += "\\a";
  int one = 0;
  EXPECT_EQ(limit.m_pRoot->GetKey(path.c_str(), &one), 1);
  EXPECT_EQ(one, 1);
  EXPECT_EQ(Write(limit, 0), Nest(CXMLNode::kMaxDepth));
  CXMLTree over;
  EXPECT_EQ(Parse(over, Nest(CXMLNode::kMaxDepth + 1)), 0);
}

// One element of 200,000 attributes (2.3 MB, as a hostile server reply may
// be) reads in linear time: every name is looked up once among those seen.
// A repeated name keeps its first place and takes the later value.
TEST(XMLTreeRobust, ElementOfManyAttributesReadsEveryOneOnce) {
  constexpr int kCount = 200000;
  std::string text = "<e";
  for (int i = 0; i < kCount; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i % 7) + "\"";
  text += " a5=\"again\" a0=\"first\"/>";
  CXMLTree tree;
  ASSERT_EQ(Parse(tree, text), 1);
  const CXMLNode* e = tree.m_pRoot->m_pChild;
  ASSERT_NE(e, nullptr);
  int count = 0;
  const CAttribItem* at[6] = {};
  for (const CAttribItem* a = e->m_pAttrib; a; a = a->m_pNext, ++count)
    if (count < 6) at[count] = a;
  EXPECT_EQ(count, kCount);
  ASSERT_NE(at[5], nullptr);
  EXPECT_STREQ(at[0]->m_pName, "a0");
  EXPECT_STREQ(at[0]->m_pValue, "first");
  EXPECT_STREQ(at[5]->m_pName, "a5");
  EXPECT_STREQ(at[5]->m_pValue, "again");
  EXPECT_STREQ(at[4]->m_pValue, "4");
}

TEST(XMLTreeRobust, DeepTreesBuiltByCodeAreFreedWithoutRecursion) {
  CXMLTree tree;
  CXMLNode* n = tree.m_pRoot;
  for (int i = 0; i < 200000; ++i) n = n->AddNode("d");
  n->SetKey("v", "x");
  CXMLNode* parent = nullptr;
  EXPECT_EQ(n->FindFatherNode(n, &parent), 1);
  EXPECT_EQ(n->DelNode(nullptr), 1);
  tree.Destroy();
  EXPECT_EQ(tree.m_pRoot, nullptr);
}

TEST(XMLTreeRobust, BinaryNoiseAndEmbeddedZerosFailOrParseCleanly) {
  using namespace std::string_literals;
  const std::string text = "<a k='v\0w'>x\0y<b>\0</b></a><c>\0\0\0"s;
  CXMLTree tree;
  EXPECT_EQ(Parse(tree, text), 0);
  CXMLNode* a = tree.m_pRoot->GetNode("a");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->GetNode("b"), nullptr);
  char* k = nullptr;
  ASSERT_NE(a->GetAttrib(nullptr, "k", &k), nullptr);
  EXPECT_STREQ(k, "v");  // a zero inside a value ends the stored text
}

}  // namespace
