// CHeader: reading headers from database files and header files, refusing
// files whose lengths or packed text do not hold together, the send filter,
// and writing headers back (header files, and database headers in place).
#include "engine/streaming/mpt/Header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/lzrw3/Lzrw3.h"
#include "wximpl/file/IOFILE.h"
#include "tests/support/TempDir.h"

namespace {

// Secret and Shown differ only in how their send value is spelt, "0" against "00". The filtered
// read treats both as zero, while DeleteNotSend removes only the first, so the two spellings must
// stay different.
const std::string kText =
    "<MPT><Header><Version>1</Version><MaxDepth>12</MaxDepth><MPP>0.5</MPP>"
    "<Map0><Id>0</Id><Channels>C0H0</Channels><MaxBlockSize>409600</MaxBlockSize></Map0>"
    "<Map1><Id>3</Id><Channels>C0H0</Channels><MaxBlockSize>409600</MaxBlockSize></Map1></Header>"
    "<UserTag>a tag</UserTag><Secret send=\"0\"><Key>hidden</Key></Secret>"
    "<Shown send=\"00\"><Key>kept</Key></Shown></MPT>";

// Builds the bytes by shifting, so the files come out the same whatever the byte order of the
// machine.
std::string LE32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = char(v >> (8 * i));
  return s;
}

uint32_t GetLE32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // The step through uint8_t matters where char is signed: a byte of 0xFF would otherwise widen to
  // all ones and overwrite the higher bytes.
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[at + i])) << (8 * i);
  return v;
}

std::string PackStream(const std::string& text) {
  std::vector<BYTE> work(LZRW3_WORK_SIZE);
  // The output needs room beyond the text's own size while the compressor works; it is cut to the
  // real length afterwards.
  std::string out(text.size() + LZRW3_PACK_MARGIN, '\0');
  ULONG_PTR n = 0;
  compress_(COMPRESS_ACTION_COMPRESS, work.data(), reinterpret_cast<const BYTE*>(text.data()),
            ULONG(text.size()), reinterpret_cast<BYTE*>(out.data()), &n);
  out.resize(n);
  return out;
}

const std::string kBlocks = std::string("BLOCKDATA") + std::string(100, '\x07');

// A database file: magic, L, blocks, P and the stored text.
std::string Database(const std::string& stored, uint32_t plain, const std::string& blocks = kBlocks) {
  // L counts the four bytes of P plus the stored text, so the header is found from the end of the
  // file: it starts at file size minus L. P is the length of the text once unpacked, and 0 says
  // that it is stored plain.
  return "MPT4" + LE32(uint32_t(4 + stored.size())) + blocks + LE32(plain) + stored;
}

std::string PlainDatabase() { return Database(kText, 0); }
std::string PackedDatabase() { return Database(PackStream(kText), uint32_t(kText.size())); }

class HeaderTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(orvtest::WriteFile(path, bytes));
    return path;
  }
  // Each call overwrites the same file and reads it into the same CHeader, so the tests also
  // depend on Init replacing whatever an earlier read left behind.
  int Read(const std::string& bytes, int filtered = 0) {
    return header.Init(Write("db.mpt", bytes).c_str(), nullptr, filtered);
  }
  std::string Key(const char* path) {
    char* value = nullptr;
    // The marker tells a missing key from one that is present but empty.
    if (header.m_Tree.m_pRoot == nullptr || !header.m_Tree.m_pRoot->GetKey(path, &value)) return "<missing>";
    return value;
  }

  orvtest::TempDir dir;
  CHeader header;
};

TEST_F(HeaderTest, ReadsPlainAndPackedDatabaseHeadersAndHeaderFiles) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"database, plain header", PlainDatabase()},
      {"database, packed header", PackedDatabase()},
      {"database without blocks", Database(kText, 0, "")},
      {"header file", "HDR4" + kText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(0, Read(c.bytes));
    EXPECT_STREQ("MPT", header.m_Tree.m_pRoot->m_pName);
    EXPECT_EQ("12", Key("Header\\MaxDepth"));
    EXPECT_EQ("3", Key("Header\\Map1\\Id"));
    EXPECT_EQ("a tag", Key("UserTag"));
    EXPECT_EQ("hidden", Key("Secret\\Key"));
  }
  // Guards the test data: if packing changed nothing, the packed case would prove no more than the
  // plain one.
  EXPECT_NE(PackedDatabase().size(), PlainDatabase().size());
}

TEST_F(HeaderTest, FormatCodeIsTheFirstFourBytes) {
  EXPECT_EQ(HEADER_FORMAT_MPT4, header.GetFormatCode(Write("a", PlainDatabase()).c_str()));
  EXPECT_EQ(HEADER_FORMAT_HDR4, header.GetFormatCode(Write("b", "HDR4").c_str()));
  // Three bytes are too few for a code, and a missing file gives the same 0.
  EXPECT_EQ(0u, header.GetFormatCode(Write("c", "MPT").c_str()));
  EXPECT_EQ(0u, header.GetFormatCode(dir.file("missing").c_str()));
  // Null: the kept path of the last Init.
  ASSERT_EQ(0, Read(PackedDatabase()));
  EXPECT_EQ(HEADER_FORMAT_MPT4, header.GetFormatCode(nullptr));
}

TEST_F(HeaderTest, RefusesFilesWhoseLayoutDoesNotHold) {
  const std::string packed = PackStream(kText);
  const uint32_t plain = uint32_t(kText.size());
  auto withL = [&](uint32_t l) {
    std::string b = PlainDatabase();
    // Replaces L alone, at offset 4 behind the magic, and leaves the rest of the file sound, so a
    // refusal can come only from the length.
    b.replace(4, 4, LE32(l));
    return b;
  };
  // The header may start at offset 8 at the earliest, behind magic and L. An L equal to the file
  // size puts the start at 0, and one that is 7 less puts it at 7, inside L itself. The cases one
  // above and one below the true plain length show that the unpacked size must match exactly.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"magic only", "MPT4"},
      {"header file of exactly its magic", "HDR4"},
      {"another magic", "MPT3" + PlainDatabase().substr(4)},
      {"lower-case magic", "hdr4" + kText},
      {"header length 0", withL(0)},
      {"header length 3", withL(3)},
      {"header length 4: no text", Database("", 0)},
      {"header length reaching into the magic", withL(uint32_t(PlainDatabase().size()))},
      {"header length reaching into L", withL(uint32_t(PlainDatabase().size() - 7))},
      {"header length of all ones", withL(0xFFFFFFFFu)},
      {"plain length beyond what the text can give", Database(packed, uint32_t(packed.size() * 9 + 1))},
      {"plain length of all ones", Database(packed, 0xFFFFFFFFu)},
      {"plain length one more than the text gives", Database(packed, plain + 1)},
      {"plain length one less than the text gives", Database(packed, plain - 1)},
      {"plain text claimed packed", Database(kText, plain)},
      {"text that does not parse", Database("<MPT><Header>", 0)},
      {"text with blanks before the element", Database("  " + kText, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(-1, Read(c.bytes));
  }
  EXPECT_EQ(-1, header.Init(dir.file("missing.mpt").c_str()));
  EXPECT_EQ(-1, header.Init(nullptr));
}

TEST_F(HeaderTest, TruncatedFilesAreRefused) {
  for (const std::string& whole : {PlainDatabase(), PackedDatabase(), "HDR4" + kText}) {
    // Every proper prefix is tried, from the empty file to the one that lacks just its last byte.
    for (size_t n = 0; n < whole.size(); ++n) {
      SCOPED_TRACE(n);
      // Cutting a database file moves its header's start; cutting a header
      // file removes its end tag. Either way the header is refused.
      ASSERT_EQ(-1, Read(whole.substr(0, n)));
    }
  }
}

TEST_F(HeaderTest, BitFlippedFilesNeverCrash) {
  // A fixed seed gives the same flips on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  int refused = 0;
  for (const std::string& whole : {PlainDatabase(), PackedDatabase()}) {
    for (int round = 0; round < 400; ++round) {
      std::string bad = whole;
      const size_t at = rng() % bad.size();
      bad[at] = char(uint8_t(bad[at]) ^ (1u << (rng() % 8)));
      // The refusals are only counted, since a flip inside the blocks leaves the header readable
      // and is no error for this reader.
      if (Read(bad) != 0) ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  // Every flip of the header length or plain length field is refused.
  for (const std::string& whole : {PlainDatabase(), PackedDatabase()}) {
    // The file size minus L is the offset of the plain length field P.
    const size_t pAt = whole.size() - (GetLE32(whole, 4));
    // For P only the two upper bytes are flipped. Both are zero in these files, so a flip adds at
    // least 65536, far more than a text of a few hundred bytes can unpack to.
    for (size_t at : {size_t(4), size_t(5), size_t(6), size_t(7), pAt + 2, pAt + 3}) {
      for (int bit = 0; bit < 8; ++bit) {
        std::string bad = whole;
        bad[at] = char(uint8_t(bad[at]) ^ (1u << bit));
        SCOPED_TRACE(at * 8 + bit);
        EXPECT_EQ(-1, Read(bad));
      }
    }
  }
}

TEST_F(HeaderTest, FilteredReadKeepsOnlyTheNamesOfHiddenElements) {
  ASSERT_EQ(0, Read(PackedDatabase(), 1));
  CXMLNode* root = header.m_Tree.m_pRoot;
  // send="0" and send="00" both read as 0 for the filter.
  int hidden = 0;
  for (CXMLNode* n = root->m_pChild; n; n = n->m_pNext) {
    if (n->m_pName && (std::strcmp(n->m_pName, "Secret") == 0 || std::strcmp(n->m_pName, "Shown") == 0)) {
      // The element itself stays in the tree with its name; what the filter drops is its content.
      EXPECT_EQ(nullptr, n->m_pChild);
      ++hidden;
    }
  }
  EXPECT_EQ(2, hidden);
  EXPECT_EQ("a tag", Key("UserTag"));
  // The filter holds only for the parse.
  EXPECT_EQ(0, root->m_pShared->m_nFilter);
}

TEST_F(HeaderTest, DeleteNotSendRemovesElementsMarkedExactlyZero) {
  ASSERT_EQ(0, Read(PlainDatabase()));
  header.DeleteNotSend();
  EXPECT_EQ("<missing>", Key("Secret"));
  // The value is compared as text here: "00" is not "0", so this element survives, unlike in the
  // filtered read.
  EXPECT_EQ("kept", Key("Shown\\Key"));
  EXPECT_EQ("12", Key("Header\\MaxDepth"));
}

TEST_F(HeaderTest, InitFromBufferParsesOneElement) {
  EXPECT_EQ(0, header.InitFromBuffer(kText.c_str(), int(kText.size())));
  EXPECT_EQ("0.5", Key("Header\\MPP"));
  // Only length bytes are read: a cut text does not parse, and leaves the tree empty.
  EXPECT_EQ(-1, header.InitFromBuffer(kText.c_str(), int(kText.size()) - 1));
  // After a failed parse the root node still exists but has no children, so nothing of the cut
  // text can be mistaken for a header.
  EXPECT_EQ(nullptr, header.m_Tree.m_pRoot->m_pChild);
  EXPECT_EQ(-1, header.InitFromBuffer("", 0));
  EXPECT_EQ(-1, header.InitFromBuffer(nullptr, 5));
}

TEST_F(HeaderTest, SavesHeaderFilesIndentedAndPlain) {
  ASSERT_EQ(0, header.InitFromBuffer(kText.c_str(), int(kText.size())));
  const std::string path = dir.file("out.hdr");
  // pack is ignored: a header file has no place for a plain length.
  ASSERT_EQ(1, header.Save(path.c_str(), 0, 1));
  const std::string bytes = orvtest::ReadFile(path);
  ASSERT_EQ("HDR4", bytes.substr(0, 4));
  EXPECT_NE(std::string::npos, bytes.find("\r\n\t<Header>"));
  CHeader back;
  ASSERT_EQ(0, back.Init(path.c_str()));
  char* depth = nullptr;
  ASSERT_TRUE(back.m_Tree.m_pRoot->GetKey("Header\\MaxDepth", &depth));
  EXPECT_STREQ("12", depth);
  // The header came from a buffer and had no path of its own; saving it makes the target its path.
  EXPECT_STREQ(path.c_str(), header.GetPath());
}

TEST_F(HeaderTest, SaveInDatabaseRewritesTheHeaderInPlace) {
  // All four combinations run, because the stored form before the save must not decide the form
  // after it.
  for (bool startPacked : {false, true}) {
    for (int pack : {0, 1}) {
      SCOPED_TRACE(std::string(startPacked ? "packed" : "plain") + " file, pack " + std::to_string(pack));
      const std::string path = Write("db.mpt", startPacked ? PackedDatabase() : PlainDatabase());
      ASSERT_EQ(0, header.Init(path.c_str()));
      ASSERT_TRUE(header.m_Tree.m_pRoot->SetKey("Header\\MaxDepth", 14));
      // The longer header makes the file grow, which would expose a wrong start offset as damaged
      // blocks or a wrong file size.
      ASSERT_TRUE(header.m_Tree.m_pRoot->SetKey("Header\\Map0\\Note", "a longer header than before, to grow the file"));
      ASSERT_EQ(1, header.Save(nullptr, 1, pack));

      const std::string bytes = orvtest::ReadFile(path);
      ASSERT_EQ("MPT4", bytes.substr(0, 4));
      EXPECT_EQ(kBlocks, bytes.substr(8, kBlocks.size()));
      const uint32_t l = GetLE32(bytes, 4);
      // The 8 bytes are magic and L; P is already counted in l, so it is not added again.
      ASSERT_EQ(bytes.size(), 8 + kBlocks.size() + l);
      const uint32_t p = GetLE32(bytes, 8 + kBlocks.size());
      EXPECT_EQ(pack == 1, p != 0);
      if (p == 0) {
        // The search covers the whole file, which is fair because the blocks are letters and bytes
        // of 7, and a tab is 9.
        EXPECT_EQ(std::string::npos, bytes.find('\t'));  // unindented
      }

      CHeader back;
      ASSERT_EQ(0, back.Init(path.c_str()));
      int depth = 0;
      ASSERT_TRUE(back.m_Tree.m_pRoot->GetKey("Header\\MaxDepth", &depth));
      EXPECT_EQ(14, depth);
    }
  }
}

TEST_F(HeaderTest, SaveInDatabaseStoresPlainWhenPackingDoesNotPay) {
  std::mt19937 rng(5);
  std::string noise;
  // The characters run from 'A' to 'z' (65 + 57 = 122). Random text of this kind has few repeats
  // for the packer to use.
  for (int i = 0; i < 4000; ++i) noise += char('A' + rng() % 58);
  for (char& c : noise)
    if (c == '<' || c == '>' || c == '\\') c = 'x';
  const std::string text = "<MPT><Noise>" + noise + "</Noise></MPT>";
  const std::string path = Write("db.mpt", Database(text, 0));
  ASSERT_EQ(0, header.Init(path.c_str()));
  ASSERT_EQ(1, header.Save(path.c_str(), 1, 1));
  const std::string bytes = orvtest::ReadFile(path);
  // P is 0 although packing was asked for: the plain form is kept when the packed one does not
  // save enough.
  EXPECT_EQ(0u, GetLE32(bytes, 8 + kBlocks.size()));
  // Magic, L and P make 12 bytes, so the text starts 12 bytes plus the blocks into the file. It
  // must match byte for byte.
  EXPECT_EQ(text, bytes.substr(12 + kBlocks.size()));
}

TEST_F(HeaderTest, SaveInDatabaseWritesNothingIntoOtherFiles) {
  ASSERT_EQ(0, header.InitFromBuffer(kText.c_str(), int(kText.size())));
  std::string badL = PlainDatabase();
  // An L as large as the file puts the header start at offset 0, on top of the magic.
  badL.replace(4, 4, LE32(uint32_t(badL.size())));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a header file", "HDR4" + kText},
      {"a header length reaching the magic", badL},
      {"a header length of 3", PlainDatabase().replace(4, 4, LE32(3))},
      {"a file of 6 bytes", "MPT4\x04\x00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("other", c.bytes);
    EXPECT_EQ(0, header.Save(path.c_str(), 1, 1));
    // Comparing the whole content shows that the refusal comes before the first write, not halfway
    // through.
    EXPECT_EQ(c.bytes, orvtest::ReadFile(path));
  }
  EXPECT_EQ(0, header.Save(dir.file("missing.mpt").c_str(), 1, 0));
  // A save into a database needs an existing file and must not create one when it fails.
  EXPECT_FALSE(IOFILE::IsExist(dir.file("missing.mpt").c_str()));
}

TEST(HeaderCompUncomp, PacksAndUnpacksToTheExpectedLength) {
  const auto* src = reinterpret_cast<const unsigned char*>(kText.data());
  unsigned char* packed = nullptr;
  int packedLength = 0;
  ASSERT_EQ(0, CHeader::CompUncomp(src, int(kText.size()), &packed, &packedLength, 1));
  ASSERT_NE(nullptr, packed);
  // Packing hands out a buffer only when it saves at least a tenth, so a returned buffer implies
  // this bound. The caller frees it with delete[].
  EXPECT_LT(packedLength, int(kText.size()) * 9 / 10);

  unsigned char* plain = nullptr;
  // For unpacking, the length goes in as the expected size and comes back as the size obtained.
  int plainLength = int(kText.size());
  ASSERT_EQ(0, CHeader::CompUncomp(packed, packedLength, &plain, &plainLength, 0));
  ASSERT_EQ(int(kText.size()), plainLength);
  EXPECT_EQ(0, std::memcmp(plain, src, kText.size()));
  delete[] plain;

  // An expected length of 0 does nothing; a wrong one fails cleanly.
  plainLength = 0;
  EXPECT_EQ(0, CHeader::CompUncomp(packed, packedLength, &plain, &plainLength, 0));
  // The pointer still held the address of the deleted buffer before this call, so the null must
  // have been stored by CompUncomp itself.
  EXPECT_EQ(nullptr, plain);
  for (int expected : {int(kText.size()) - 1, int(kText.size()) + 1}) {
    plainLength = expected;
    // On failure the outputs are cleared as well, so there is nothing for the caller to free.
    EXPECT_EQ(-1, CHeader::CompUncomp(packed, packedLength, &plain, &plainLength, 0));
    EXPECT_EQ(nullptr, plain);
    EXPECT_EQ(0, plainLength);
  }
  delete[] packed;

  // Text that does not shrink to 90 % gives no packed buffer.
  const unsigned char noise[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // Not being worth packing is no error: the result is 0, and the null buffer tells the caller to
  // store the text plain. For 12 bytes the packed form would have to stay under 10.8.
  EXPECT_EQ(0, CHeader::CompUncomp(noise, 12, &packed, &packedLength, 1));
  EXPECT_EQ(nullptr, packed);
  EXPECT_EQ(0, packedLength);
}

}  // namespace
