// The string table read from "strings.xml": LoadString, CString(id) and
// Format(id), the retry after a failed read, and the shipped table.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/TempDir.h"
#include "wximpl/resource/Resource.h"
#include "wximpl/string/String.h"
#include "wximpl/string/StringTable.h"

namespace {

std::string Bytes(const CString& s) { return std::string(static_cast<const char*>(s), s.GetLength()); }

const char kTable[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<stringtable>\n"
    "  <string id=\"1\" str=\"One\"/>\n"
    "  <string id=\"20127\" str=\"The file &quot;%s&quot; cannot be opened.\"/>\n"
    "  <string id=\"20144\" str=\"Error %d: %s\"/>\n"
    "  <string id=\"30\" str=\"%s then %s\"/>\n"
    "  <string id=\"40\" str=\"first\"/>\n"
    "  <string id=\"40\" str=\"second\"/>\n"
    "  <string id=\"50\" str=\"Caf\xc3\xa9\"/>\n"
    "  <string id=\"60abc\" str=\"leading digits\"/>\n"
    "  <string id=\"abc\" str=\"no digits\"/>\n"
    "  <string str=\"no id\"/>\n"
    "  <string id=\"70\"/>\n"
    "  <string id=\"80\" str=\"100%% of %d, %d%%\"/>\n"
    "  <string id=\"81\" str=\"%u_%u\"/>\n"
    "</stringtable>\n";

// The table is read from the resource folder that InitResource finds: the
// folder "res" in ORVANDEL_RESOURCES.
class StringTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ORVANDEL_RESOURCES", dir_.path().c_str(), 1);
    ::mkdir(dir_.file("res").c_str(), 0700);
    ResetResources();
    StringTableReset();
    InitResource();
  }
  void TearDown() override {
    unsetenv("ORVANDEL_RESOURCES");
    ResetResources();
    StringTableReset();
  }
  void WriteTable(const std::string& xml) {
    ::mkdir(dir_.file("res").c_str(), 0700);
    ASSERT_TRUE(orvtest::WriteFile(dir_.file("res/strings.xml"), xml));
  }

  orvtest::TempDir dir_;
};

TEST_F(StringTableTest, ServesLoadStringAndConstructor) {
  WriteTable(kTable);
  EXPECT_EQ(StringTableFile(), dir_.path() + "/res/strings.xml");

  CString s("old");
  EXPECT_EQ(s.LoadString(1), 1);
  EXPECT_EQ(Bytes(s), "One");
  EXPECT_EQ(s.LoadString(999), 0);  // absent: the text stays
  EXPECT_EQ(Bytes(s), "One");

  EXPECT_EQ(Bytes(CString(40u)), "second");  // a later entry replaces an earlier one
  EXPECT_EQ(Bytes(CString(50u)), "Caf\xc3\xa9");
  EXPECT_EQ(Bytes(CString(60u)), "leading digits");
  EXPECT_EQ(Bytes(CString(0u)), "no id");  // both "abc" and a missing id give 0; the later wins
  EXPECT_EQ(s.LoadString(70), 1);
  EXPECT_EQ(Bytes(s), "");
  EXPECT_TRUE(CString(999u).IsEmpty());
}

TEST_F(StringTableTest, FormatByIdUsesThePrintfOrder) {
  WriteTable(kTable);
  CString path("/data/a.fly");
  CString s;
  s.Format(20127u, path);
  EXPECT_EQ(Bytes(s), "The file \"/data/a.fly\" cannot be opened.");
  s.Format(20144u, 40205, "no video");
  EXPECT_EQ(Bytes(s), "Error 40205: no video");
  s.Format(30u, "a", CString("b"));
  EXPECT_EQ(Bytes(s), "a then b");
  // An argument that does not fit its conversion empties only its
  // conversion: it is never read as a value of another type.
  s.Format(20144u, "text", "detail");
  EXPECT_EQ(Bytes(s), "Error : detail");
  // Every "%%" prints one '%', also before the first conversion.
  s.Format(80u, 7, 3);
  EXPECT_EQ(Bytes(s), "100% of 7, 3%");
  // The arguments go to the conversions from the first on; a position left
  // empty gives the number 0, and no text to "%s".
  s.Format(81u, 7u);
  EXPECT_EQ(Bytes(s), "7_0");
  s.Format(20144u, 5);
  EXPECT_EQ(Bytes(s), "Error 5: ");
  // An absent id formats the empty text.
  s = "old";
  s.Format(999u, "x");
  EXPECT_EQ(Bytes(s), "");
}

TEST_F(StringTableTest, MissingFileGivesZeroThenLoadsOnceItExists) {
  CString s("old");
  EXPECT_EQ(s.LoadString(1), 0);
  EXPECT_EQ(Bytes(s), "old");
  EXPECT_TRUE(CString(1u).IsEmpty());
  WriteTable(kTable);
  EXPECT_EQ(s.LoadString(1), 1);
  EXPECT_EQ(Bytes(s), "One");
}

TEST_F(StringTableTest, NothingIsReadBeforeTheResourceFolderIsKnown) {
  WriteTable(kTable);
  ResetResources();  // the folder exists, but InitResource has not run
  CString s("old");
  EXPECT_EQ(s.LoadString(1), 0);
  EXPECT_EQ(Bytes(s), "old");
  EXPECT_TRUE(CString(1u).IsEmpty());
  EXPECT_EQ(StringTableFile(), "");
  InitResource();
  EXPECT_EQ(s.LoadString(1), 1);
  EXPECT_EQ(Bytes(s), "One");
}

TEST_F(StringTableTest, LoadedTableIsKeptForTheProcess) {
  WriteTable(kTable);
  EXPECT_EQ(Bytes(CString(1u)), "One");
  WriteTable("<stringtable><string id=\"1\" str=\"Changed\"/></stringtable>");
  EXPECT_EQ(Bytes(CString(1u)), "One");
}

TEST_F(StringTableTest, StrayChildLeavesTheTableUnloaded) {
  WriteTable(
      "<stringtable><string id=\"1\" str=\"One\"/><other/>"
      "<string id=\"2\" str=\"Two\"/></stringtable>");
  CString s;
  EXPECT_EQ(s.LoadString(1), 0);  // read before the stray child, but not loaded
  EXPECT_EQ(s.LoadString(2), 0);
  WriteTable("<stringtable><!-- note --><string id=\"1\" str=\"One\"/></stringtable>");
  EXPECT_EQ(s.LoadString(1), 0);  // a comment is a stray child too
  WriteTable(kTable);
  EXPECT_EQ(s.LoadString(1), 1);
}

TEST_F(StringTableTest, BrokenFilesFindNothing) {
  CString s("old");
  const char* broken[] = {
      "",
      "<stringtable><string id=\"1\" str=\"One\"/>",  // not closed
      "<strings><string id=\"1\" str=\"One\"/></strings>",  // another root
      "<stringtable><string id=\"1\" str=\"a & b\"/></stringtable>",
      "\xff\xfe\x00<",
  };
  for (const char* xml : broken) {
    WriteTable(xml);
    EXPECT_EQ(s.LoadString(1), 0) << xml;
    EXPECT_EQ(Bytes(s), "old");
  }
  // A folder in place of the file.
  ::unlink(dir_.file("res/strings.xml").c_str());
  ::mkdir(dir_.file("res/strings.xml").c_str(), 0700);
  EXPECT_EQ(s.LoadString(1), 0);
}

TEST_F(StringTableTest, TextsBecomeUtf8) {
  WriteTable(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<stringtable><string id=\"5\" str=\"Caf\xe9 \xa9\"/></stringtable>");
  EXPECT_EQ(Bytes(CString(5u)), "Caf\xc3\xa9 \xc2\xa9");
}

TEST(StringTableShipped, EveryEntryLoads) {
  // The table shipped with the viewer keeps the layout that the reader needs.
  setenv("ORVANDEL_RESOURCES", ORV_SOURCE_RESOURCES, 1);
  ResetResources();
  StringTableReset();
  InitResource();  // 0: the source tree has no plug-in folder, but "res" is found
  ASSERT_FALSE(GetResourcePath().IsEmpty());
  CString s;
  EXPECT_EQ(s.LoadString(20030), 1);
  EXPECT_FALSE(s.IsEmpty());
  s.Format(20144u, 42, "detail");
  EXPECT_NE(Bytes(s).find("42"), std::string::npos);
  EXPECT_NE(Bytes(s).find("detail"), std::string::npos);
  s.Format(20124u, "/a/src.png", "/b/dst.png");
  EXPECT_NE(Bytes(s).find("/a/src.png"), std::string::npos);
  EXPECT_LT(Bytes(s).find("/a/src.png"), Bytes(s).find("/b/dst.png"));
}

}  // namespace
