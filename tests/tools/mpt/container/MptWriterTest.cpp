// Our database and header-file writer, proved by reading its files back
// through the system's own header reader (CHeader).
#include "tools/mpt/container/MptWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/streaming/mpt/Header.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/TestHeader.h"

namespace {

// Builds header trees in memory, writes them with CMptWriter, reads the files back with CHeader
// and compares both trees through SameTree. A database file holds the mark MPT4, a 4-byte header
// length, the blocks from byte 8 on and last the header, which opens with the unpacked text size,
// or 0 for plain text; GetLE32 takes both numbers straight from the bytes. A writer object goes
// through Create, AppendBlock and Finish in that order, while the static functions write a whole
// file in one call.
uint32_t GetLE32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // The step through uint8_t keeps a signed char from spreading its sign: 0x80 would widen to
  // 0xFFFFFF80 and spoil the higher bytes. Bytes 2C 01 00 00 give 0x2C + 0x100 = 300.
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[at + i])) << (8 * i);
  return v;
}

// A header as the database builder makes one: keys of every type, several
// maps, attributes, and a byte block.
void FillHeader(CXMLTree& tree, int maps) {
  CXMLNode* root = tree.m_pRoot;
  orvtest::FillGlobeHeader(root, 9, 0.299, maps);
  for (int i = 0; i < maps; ++i) {
    const std::string map = "Header\\Map" + std::to_string(i) + "\\";
    root->SetKey((map + "Id").c_str(), i);
    root->SetKey((map + "MapName").c_str(), ("unit" + std::to_string(i) + ".mpt").c_str());
    root->SetKey((map + "Channels").c_str(), "C0H0");
    // A different 64-bit offset per map, so a reader that mixes maps up is noticed: map 7 gets 8 +
    // 7 = 15, which the read-back test looks up.
    root->SetKey((map + "EntryBlockOffset").c_str(), 8LL + i);
    root->SetKey((map + "EntryBlockSize").c_str(), 1000 + i);
    root->SetKey((map + "MaxBlockSize").c_str(), 409600);
    root->SetKey((map + "UnitIO\\CLSID").c_str(),
                 GUID{0x900000FF, 0x2CCB, 0x47F1, {0xB6, 0xC8, 0x7C, 0x7F, 0x35, 0x81, 0x39, 0x8D}});
    root->SetKey((map + "UnitIO\\SourceName").c_str(), "local");
  }
  root->SetKey("UserTag", "made by the writer test");
  // Starts with a 0 byte and has values above 127, so handling it as a C string or as plain ASCII
  // would lose data.
  const unsigned char pmid[] = {0, 1, 2, 250, 251, 252, 9};
  root->SetKey("PMID", pmid, int(sizeof(pmid)));
  orvtest::FillPrivateNote(root, "not for the server");
}

// Same names, attributes and leaf values, the same structure.
::testing::AssertionResult SameTree(CXMLNode* a, CXMLNode* b, const std::string& where = "") {
  // Runs while either list has a node, so a shorter list on one side fails here instead of ending
  // the comparison early.
  for (; a || b; a = a->m_pNext, b = b->m_pNext) {
    if (!a || !b) return ::testing::AssertionFailure() << "sibling count differs at " << where;
    const std::string name = a->m_pName ? a->m_pName : "";
    const std::string at = where + "\\" + name;
    if (name != (b->m_pName ? b->m_pName : "")) return ::testing::AssertionFailure() << "name differs at " << at;
    CAttribItem* x = a->m_pAttrib;
    CAttribItem* y = b->m_pAttrib;
    for (; x || y; x = x->m_pNext, y = y->m_pNext) {
      if (!x || !y || std::strcmp(x->m_pName, y->m_pName) != 0 ||
          std::strcmp(x->m_pValue ? x->m_pValue : "", y->m_pValue ? y->m_pValue : "") != 0)
        return ::testing::AssertionFailure() << "attributes differ at " << at;
    }
    // Only leaves of a have their values compared, with null equal to empty. If b has children
    // where a has none, the recursive call reports it as a sibling count difference.
    if (!a->m_pChild && std::strcmp(a->m_pValue ? a->m_pValue : "", b->m_pValue ? b->m_pValue : "") != 0)
      return ::testing::AssertionFailure() << "value differs at " << at;
    auto r = SameTree(a->m_pChild, b->m_pChild, at);
    if (!r) return r;
    // The path is empty only in the outermost call, since each recursive call passes one that
    // starts with a backslash.
    if (where.empty()) break;  // the root's siblings are not part of a header
  }
  return ::testing::AssertionSuccess();
}

// Each test gets a new fixture, so its folder and tree start fresh and changes to the tree do not
// reach other tests.
class MptWriterTest : public ::testing::Test {
 protected:
  MptWriterTest() : tree("MPTHeader") {}
  orvtest::TempDir dir;
  CXMLTree tree;
};

TEST_F(MptWriterTest, DatabaseHeadersReadBackIntoAnEqualTree) {
  FillHeader(tree, 40);
  for (bool pack : {false, true}) {
    SCOPED_TRACE(pack ? "packed" : "plain");
    const std::string path = dir.file(pack ? "packed.mpt" : "plain.mpt");
    CMptWriter writer;
    ASSERT_EQ(0, writer.Create(path.c_str()));
    EXPECT_EQ(8, writer.AppendBlock("first block", 11));
    // AppendBlock returns where the block starts: 8 + 11 = 19, and 19 + 6 = 25 is then the
    // position where the header goes.
    EXPECT_EQ(19, writer.AppendBlock("second", 6));
    EXPECT_EQ(25, writer.Position());
    ASSERT_EQ(0, writer.Finish(tree, pack));
    EXPECT_EQ(pack, writer.HeaderPacked());

    const std::string bytes = orvtest::ReadFile(path);
    EXPECT_EQ("MPT4", bytes.substr(0, 4));
    EXPECT_EQ("first blocksecond", bytes.substr(8, 17));
    const uint32_t l = GetLE32(bytes, 4);
    // The length counts the 4-byte size word as well as the stored text, so header start plus
    // length is exactly the file size.
    ASSERT_EQ(bytes.size(), 25 + l);
    const uint32_t p = GetLE32(bytes, 25);
    const std::string text = CMptWriter::HeaderText(tree, false);
    EXPECT_EQ(pack ? text.size() : 0u, p);
    if (pack) {
      // Takes off the size word to compare stored text with unpacked text; the repeated key names
      // of 40 maps must bring it to about 90 percent or less.
      EXPECT_LE(uint64_t(l - 4) * 100 / text.size(), 90u);
    }

    CHeader header;
    ASSERT_EQ(0, header.Init(path.c_str()));
    EXPECT_TRUE(SameTree(tree.m_pRoot, header.m_Tree.m_pRoot));
    long long entry = 0;
    ASSERT_TRUE(header.m_Tree.m_pRoot->GetKey("Header\\Map7\\EntryBlockOffset", &entry));
    EXPECT_EQ(15, entry);
  }
}

TEST_F(MptWriterTest, HeaderFilesReadBackIntoAnEqualTree) {
  FillHeader(tree, 3);
  const std::string path = dir.file("db.hdr");
  ASSERT_EQ(0, CMptWriter::WriteHeaderFile(path.c_str(), tree));
  EXPECT_EQ("HDR4<MPTHeader>\r\n\t<Header>", orvtest::ReadFile(path).substr(0, 26));
  CHeader header;
  ASSERT_EQ(0, header.Init(path.c_str()));
  EXPECT_TRUE(SameTree(tree.m_pRoot, header.m_Tree.m_pRoot));
  EXPECT_EQ(HEADER_FORMAT_HDR4, header.GetFormatCode(nullptr));
}

TEST_F(MptWriterTest, TextThatDoesNotShrinkIsStoredPlain) {
  std::mt19937 rng(2);
  std::string noise;
  for (int i = 0; i < 3000; ++i) noise += char('a' + rng() % 26);
  tree.m_pRoot->SetKey("Noise", noise.c_str());
  const std::string path = dir.file("noise.mpt");
  ASSERT_EQ(0, CMptWriter::WriteDatabase(path.c_str(), "b", 1, tree, true));
  // One block byte puts the header at 8 + 1 = 9. Its size word is 0 although packing was asked
  // for, so readers must go by this word and not by the request.
  EXPECT_EQ(0u, GetLE32(orvtest::ReadFile(path), 9));
  CHeader header;
  ASSERT_EQ(0, header.Init(path.c_str()));
  EXPECT_TRUE(SameTree(tree.m_pRoot, header.m_Tree.m_pRoot));
}

TEST_F(MptWriterTest, SaveRewritesTheWritersHeaderInPlace) {
  FillHeader(tree, 10);
  const std::string blocks(5000, '\x5A');
  const std::string path = dir.file("db.mpt");
  ASSERT_EQ(0, CMptWriter::WriteDatabase(path.c_str(), blocks.data(), 5000, tree, true));
  // Each round opens what the last one saved, so the header goes from packed to packed, to plain
  // and back to packed.
  for (int pack : {1, 0, 1}) {
    CHeader header;
    ASSERT_EQ(0, header.Init(path.c_str()));
    header.DeleteNotSend();
    ASSERT_TRUE(header.m_Tree.m_pRoot->SetKey("Header\\Map3\\MapName", "renamed.mpt"));
    // Save reports success with 1, unlike the writer's functions and Init, which return 0.
    ASSERT_EQ(1, header.Save(nullptr, HEADER_SAVE_IN_DATABASE, pack));

    // The expected tree gets the same changes as the saved one; without this the private note
    // would make SameTree fail.
    tree.m_pRoot->DelNode("Private");
    tree.m_pRoot->SetKey("Header\\Map3\\MapName", "renamed.mpt");
    const std::string bytes = orvtest::ReadFile(path);
    EXPECT_EQ(blocks, bytes.substr(8, 5000));
    EXPECT_EQ(pack != 0, GetLE32(bytes, 8 + 5000) != 0);
    CHeader back;
    ASSERT_EQ(0, back.Init(path.c_str()));
    EXPECT_TRUE(SameTree(tree.m_pRoot, back.m_Tree.m_pRoot));
  }
}

TEST_F(MptWriterTest, DamagedFilesAreRefusedOrReadWithoutHarm) {
  FillHeader(tree, 12);
  const std::string path = dir.file("db.mpt");
  const std::string blocks(300, 'k');
  for (bool pack : {false, true}) {
    SCOPED_TRACE(pack ? "packed" : "plain");
    ASSERT_EQ(0, CMptWriter::WriteDatabase(path.c_str(), blocks.data(), 300, tree, pack));
    const std::string whole = orvtest::ReadFile(path);
    const std::string damaged = dir.file("damaged.mpt");
    // One reader serves all the damaged files, so an Init must also cope with whatever the one
    // before left in it.
    CHeader header;
    // Every cut moves the header's start or removes its end: all refused.
    for (size_t n = 0; n < whole.size(); n += (n < 340 ? 1 : 13)) {
      ASSERT_TRUE(orvtest::WriteFile(damaged, whole.substr(0, n)));
      ASSERT_EQ(-1, header.Init(damaged.c_str())) << "cut at " << n;
    }
    // Bit flips in the header region: refused, or read as some other tree.
    std::mt19937 rng(pack ? 1 : 2);
    // Single flips may still give a readable header, and bytes 300 to 307 are still block data, so
    // only some refusals are required.
    int refused = 0;
    for (int round = 0; round < 600; ++round) {
      std::string bad = whole;
      const size_t at = 300 + rng() % (whole.size() - 300);
      bad[at] = char(uint8_t(bad[at]) ^ (1u << (rng() % 8)));
      ASSERT_TRUE(orvtest::WriteFile(damaged, bad));
      if (header.Init(damaged.c_str()) != 0) ++refused;
    }
    EXPECT_GT(refused, 0);
    // Bytes 4 to 7 are the header length. Flipping 0x40 changes it by 64 in the lowest byte and by
    // 16384 in the next, so the header is sought in the wrong place.
    for (size_t at = 4; at < 8; ++at) {
      std::string bad = whole;
      bad[at] = char(uint8_t(bad[at]) ^ 0x40);
      ASSERT_TRUE(orvtest::WriteFile(damaged, bad));
      EXPECT_EQ(-1, header.Init(damaged.c_str())) << "header length byte " << at;
    }
  }
}

TEST_F(MptWriterTest, WritingFailsCleanly) {
  CMptWriter writer;
  // Nothing has been created yet, so adding a block and finishing must both return -1.
  EXPECT_EQ(-1, writer.AppendBlock("x", 1));
  EXPECT_EQ(-1, writer.Finish(tree, false));
  EXPECT_EQ(-1, writer.Create(dir.file("no/such/folder.mpt").c_str()));
  // A failed Create leaves the writer without a position, just as if it had never been called.
  EXPECT_EQ(-1, writer.Position());
  EXPECT_EQ(-1, CMptWriter::WriteHeaderFile(dir.file("no/such/folder.hdr").c_str(), tree));
}

}  // namespace
