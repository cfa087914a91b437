/*
 * Exercises CINI, which turns INI text into an ordered list of sections, edits it through profile
 * calls and writes it back. The usual path is Parse, then some calls that read or change the
 * object, then SectionsOf for the structure or Saved for the exact text. Saved text is compared
 * byte for byte, so line ends and the order of sections and keys matter. The disk test runs the
 * same path through files in a temporary folder, and the last test calls the scanning steps
 * directly.
 */
#include "wximpl/ini/INI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

// The first string of a section is its name and the others are its lines in order, so the first
// line has index 1.
typedef std::vector<std::vector<std::string>> Sections;

Sections SectionsOf(const CINI& ini) {
  Sections all;
  for (int i = 0; i < ini.GetSectionCount(); ++i) all.push_back(ini.GetSection(i));
  return all;
}

std::string Saved(const CINI& ini) {
  std::string text(static_cast<size_t>(ini.GetSaveBufferSize()), '\0');
  // The buffer has exactly the size announced beforehand, so the two functions must agree on the
  // count of bytes.
  EXPECT_EQ(ini.SaveToBuffer(text.data()), static_cast<long long>(text.size()));
  return text;
}

bool Parse(CINI& ini, const std::string& text) {
  // A copy of exactly the text's size: no terminating zero to lean on.
  std::vector<char> bytes(text.begin(), text.end());
  return ini.OpenINIFromBuff(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

// Lines("k", 64) gives k0=0 to k63=63; with 65 the same text is followed by k64=64, just what the
// growing case expects.
std::string Lines(const char* prefix, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += prefix + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  return text;
}

TEST(CINI, BufferRoundTripKeepsTheSections) {
  // Blank lines and text before the first header disappear. Blanks before "Title" go, while those
  // after its value and around "=" stay.
  const std::string text =
      "ignored=before any section\r\n"
      "[Main]\r\nWidth=640\r\nHeight = 480\r\n\r\n   Title=A  B  \r\nflag\n"
      "[]\r\n[Empty]\r\n[Other\r\nx=\r\n=y\r\n";
  CINI ini;
  ASSERT_TRUE(Parse(ini, text));
  const Sections parsed = SectionsOf(ini);
  EXPECT_EQ(parsed, (Sections{{"Main", "Width=640", "Height = 480", "Title=A  B  ", "flag"},
                              {""},
                              {"Empty"},
                              {"Othe", "x=", "=y"}}));
  // The first save may differ from the input, for instance in line ends, but parsing and saving it
  // again must change nothing.
  const std::string saved = Saved(ini);
  CINI again;
  ASSERT_TRUE(Parse(again, saved));
  EXPECT_EQ(SectionsOf(again), parsed);
  EXPECT_EQ(Saved(again), saved);
}

// A profile call applied after the parse.
struct Write {
  const char* section;
  // Null stands for the whole section, which is then deleted.
  const char* key;
  // Null deletes the key. The pointer is only borrowed, so its text must outlive the table.
  const char* value;
};

struct EdgeCase {
  const char* what;
  std::string text;
  bool continuation;
  std::vector<Write> writes;
  std::string layout;  // SaveToBuffer's text afterwards
};

TEST(CINI, EdgeCases) {
  // The expected cut falls after 1,023 characters, which leaves 1,500 - 1,023 = 477 for the second
  // line.
  const std::string longLine = "k=" + std::string(1498, 'v');  // 1,500 characters
  const std::string longValue(2000, 'v');
  // The row with a zero byte gives its length of 14 explicitly, because a string built from the
  // bare literal would end at that zero.
  const EdgeCase cases[] = {
      {"new section appended", "[A]\r\nx=1\r\n[B]\r\n", false, {{"C", "k", "v"}}, "[A]\r\nx=1\r\n[B]\r\n[C]\r\nk=v\r\n"},
      {"same key twice keeps one line", "[A]\r\nx=1\r\ny=2\r\n", false,
       {{"a", "X", "first"}, {"A", "x", "second"}}, "[A]\r\nx=second\r\ny=2\r\n"},
      {"64 lines kept", "[A]\r\n" + Lines("k", 64), false, {}, "[A]\r\n" + Lines("k", 64)},
      {"65 lines grow the section", "[A]\r\n" + Lines("k", 64), false, {{"A", "k64", "64"}},
       "[A]\r\n" + Lines("k", 65)},
      {"continuation joined", "[A]\r\nx=1\\\r\n2\\\r\n3\r\ny=4\r\n", true, {}, "[A]\r\nx=123\r\ny=4\r\n"},
      {"continuation off keeps the backslash", "[A]\r\nx=1\\\r\n2\r\n", false, {}, "[A]\r\nx=1\\\r\n2\r\n"},
      {"lines before the first section dropped", "a=1\r\nb=2\r\n[A]\r\nc=3", false, {}, "[A]\r\nc=3\r\n"},
      {"1,500-character line cut into two", "[A]\r\n" + longLine + "\r\n", false, {},
       "[A]\r\n" + longLine.substr(0, 1023) + "\r\n" + longLine.substr(1023) + "\r\n"},
      {"bare bracket gives an empty name", "[", false, {}, "[]\r\n"},
      {"key named like its section keeps the name", "[x]\r\n", false, {{"x", "x", "1"}, {"x", "x", "2"}},
       "[x]\r\nx=2\r\n"},
      {"zero byte ends the text", std::string("[A]\r\nx=1\0y=2\r\n", 14), false, {}, "[A]\r\nx=1\r\n"},
      {"delete key", "[A]\r\nx=1\r\ny=2\r\n", false, {{"A", "X", nullptr}, {"A", "missing", nullptr}},
       "[A]\r\ny=2\r\n"},
      {"delete section", "[A]\r\nx=1\r\n[B]\r\n", false, {{"a", nullptr, nullptr}}, "[B]\r\n"},
      {"over-long written line is cut", "", false, {{"A", "k", longValue.c_str()}},
       "[A]\r\nk=" + longValue.substr(0, INI_MAX_LINE - 2) + "\r\n"},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    CINI ini;
    // Set before Parse, so that it is in force while the text is split into lines.
    ini.ChangeFormat(c.continuation);
    ASSERT_TRUE(Parse(ini, c.text));
    // The writes run in table order, and results are ignored because one row also deletes a key
    // that does not exist.
    for (const Write& w : c.writes) ini.WritePrivateProfileString(w.section, w.key, w.value, nullptr);
    EXPECT_EQ(Saved(ini), c.layout);
  }
}

TEST(CINI, SectionOfSixtyFourLinesEndsWithItsNullEntry) {
  CINI ini;
  ASSERT_TRUE(Parse(ini, "[A]\r\n" + Lines("k", 64)));
  // The name and 64 lines make 65 entries, with indexes 0 to 64; the null entry at 65 is not
  // counted.
  ASSERT_EQ(ini.GetSection(0).size(), 65u);
  EXPECT_EQ(ini.SearchKeyName(0, "k63"), 64);
  EXPECT_EQ(ini.SearchKeyName(0, "missing"), 65);  // the ending null entry
  EXPECT_EQ(ini.SearchKeyName(0, "a"), 0);          // the name is index 0
  // A missing section gives -1, but a missing key in an existing section gives the index past its
  // last line, so callers must tell the two apart.
  EXPECT_EQ(ini.SearchKeyName(1, "k0"), -1);
  EXPECT_EQ(ini.SearchAppName("a"), 0);
  // An unknown section gives the section count, here 1, rather than a negative number.
  EXPECT_EQ(ini.SearchAppName("b"), 1);
}

TEST(CINI, GetPrivateProfileStringTable) {
  CINI ini;
  ASSERT_TRUE(Parse(ini, "[A]\r\nx=1\r\nlong=abcdef\r\nbare\r\n"));
  const struct {
    const char* section;
    const char* key;
    const char* def;
    unsigned long size;
    const char* out;  // null: out must stay untouched
    // Counts the copied characters without the zero: "abcdef" with size 4 gives "abc" and 3.
    unsigned long result;
  } rows[] = {
      {"A", "X", "d", 16, "1", 1},             // key in another case
      {"a", "long", "d", 16, "abcdef", 6},
      {"A", "long", "d", 7, "abcdef", 6},      // exact: six characters and the zero
      {"A", "long", "d", 4, "abc", 3},         // cut to size - 1
      {"A", "long", "d", 1, "", 0},
      {"A", "long", "d", 0, nullptr, 0},       // nothing written
      {"A", "bare", "d", 16, "", 0},           // a line without "="
      {"A", "missing", "default", 16, "default", 7},
      {"A", "missing", "default", 4, "def", 3},
      {"A", "missing", nullptr, 16, "", 0},
      {"B", "x", "default", 16, "default", 7},
      {"A", nullptr, "default", 16, "", 0},    // no key, section exists
      {"B", nullptr, "default", 16, "default", 7},
      {nullptr, "x", "default", 16, "default", 7},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.section ? r.section : "(null)") + "/" + (r.key ? r.key : "(null)") + " size " +
                 std::to_string(r.size));
    // No size in the table may exceed these 16 bytes.
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(ini.GetPrivateProfileString(r.section, r.key, r.def, out, r.size, "ignored"), r.result);
    if (r.out) {
      EXPECT_STREQ(out, r.out);
    } else {
      EXPECT_EQ(out[0], '#');
    }
  }
}

TEST(CINI, WritePrivateProfileStringDeletesSectionsAndKeys) {
  CINI ini;
  ASSERT_TRUE(Parse(ini, "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n"));
  EXPECT_EQ(ini.WritePrivateProfileString("A", "x", nullptr, nullptr), 1);
  // The line after the deleted one moves up, and the name stays at index 0.
  EXPECT_EQ(ini.GetSection(0), (std::vector<std::string>{"A", "y=2"}));
  EXPECT_EQ(ini.WritePrivateProfileString("A", nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(SectionsOf(ini), (Sections{{"B", "z=3"}}));
  EXPECT_EQ(ini.WritePrivateProfileString("A", nullptr, nullptr, nullptr), 0);
  // Only B is left, at index 0, so index 1 is just past the end.
  EXPECT_EQ(ini.DeleteSection(1), 0);
  EXPECT_EQ(ini.DeleteKey(1, "z"), 0);
  EXPECT_EQ(ini.AddKey(1, "z=4"), -1);
}

TEST(CINI, DiskRoundTrip) {
  orvtest::TempDir dir;
  const std::string path = dir.file("settings.ini");
  CINI ini;
  EXPECT_EQ(ini.CreateINI(nullptr), 0);
  ASSERT_EQ(ini.CreateINI(path.c_str()), 1);
  EXPECT_TRUE(ini.IsOpen());
  // CreateINI takes the path but makes no file; the file appears with the first flush.
  EXPECT_FALSE(CINI::IsExist(path.c_str()));
  EXPECT_TRUE(ini.FlushToDisk());  // no sections: an empty file
  EXPECT_TRUE(CINI::IsExist(path.c_str()));
  EXPECT_EQ(orvtest::ReadFile(path), "");
  ini.WritePrivateProfileString("View", "Zoom", "3", nullptr);
  ini.WritePrivateProfileString("Net", "Proxy", "none", nullptr);
  ASSERT_TRUE(ini.SaveToDisk(path.c_str()));
  EXPECT_EQ(orvtest::ReadFile(path), "[View]\r\nZoom=3\r\n[Net]\r\nProxy=none\r\n");

  CINI back;
  ASSERT_EQ(back.OpenINI(path.c_str()), 1);
  EXPECT_TRUE(back.IsOpen());
  EXPECT_EQ(SectionsOf(back), SectionsOf(ini));
  EXPECT_EQ(back.CloseINI(), 1);
  EXPECT_FALSE(back.IsOpen());
  EXPECT_EQ(back.GetSectionCount(), 0);
  EXPECT_EQ(back.OpenINI(dir.file("missing.ini").c_str()), 0);
  // A folder cannot be opened as an INI file and gives the same 0 as a missing one.
  EXPECT_EQ(back.OpenINI(dir.path().c_str()), 0);
  // Saving does not create missing parent folders.
  EXPECT_FALSE(back.SaveToDisk(dir.file("no/such/folder.ini").c_str()));
  CINI unnamed;
  // Without CreateINI or OpenINI there is no path to write to.
  EXPECT_FALSE(unnamed.FlushToDisk());
}

TEST(CINI, ScanningStepsStopAtZeroAndAtTheLength) {
  char out[INI_MAX_LINE + 1];
  // No "=", no line end and no zero within n: the scans stop at n.
  const char text[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(CINI::NextEqual(out, text, 3), 3);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(CINI::NextBlankOrEqual(out, text, 2), 2);
  EXPECT_STREQ(out, "ab");
  // The zero at offset 2 ends the scan although "=" follows within the six bytes.
  EXPECT_EQ(CINI::NextEqual(out, "ab\0cd=", 6), 2);
  EXPECT_EQ(CINI::NextBlankOrEqual(out, "key value", 9), 3);
  // NextEqual passes over the blank that stopped the call above at 3.
  EXPECT_EQ(CINI::NextEqual(out, "key value=1", 11), 9);
  CINI ini;
  // The result is where the next row starts: 4 characters, a line end, a row of two blanks and its
  // line end make 10.
  EXPECT_EQ(ini.NextRow(out, "line\r\n  \r\nnext", 14), 10);
  EXPECT_STREQ(out, "line");
  EXPECT_EQ(ini.NextRow(out, text, 4), 4);
  EXPECT_STREQ(out, "abcd");
}

}  // namespace
