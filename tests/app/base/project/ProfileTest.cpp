// The project-file text layer: the text format and its two search modes,
// the items of records, the one-line form of texts of several lines, the
// writer read back, and the restore of an empty file from its backup.
#include "app/base/project/Profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/defs.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/shared/Messages.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/support/TempDir.h"

namespace {

// Records the texts of the message boxes shown, answering with `answer`.
class ShownMessages {
 public:
  // The presenter holds a pointer to this object, so the object must stay at its address for as
  // long as it is installed. The answer is copied into it and given to each box, whatever buttons
  // the box has.
  explicit ShownMessages(int answer = wxID_OK) {
    SetMessageBoxPresenter([this, answer](const char* text, const char*, long) {
      texts.push_back(text);
      return answer;
    });
  }
  // Taking the presenter out here keeps a later message box from writing into texts after they are
  // gone.
  ~ShownMessages() { SetMessageBoxPresenter(nullptr); }

  std::vector<std::string> texts;
};

// Builds the expected message from the same string table by id, so the tests check which message
// was shown and with what argument, not a wording repeated here.
std::string TableText(unsigned id, const char* argument = nullptr) {
  CString text;
  if (argument != nullptr)
    text.Format(id, argument);
  else
    text.LoadString(id);
  return std::string(text);
}

// kNext searches forward from where the last read ended, kAt searches from the start of the
// section, and kNextBuffer is the forward search into a fixed character buffer. The kDefault forms
// pass a fallback value for a missing key.
enum class Op { kSection, kNext, kAt, kNextBuffer, kInt, kIntDefault, kDouble, kDoubleDefault };

struct tStep {
  Op op;
  std::string arg;
  int result;
  std::string value;  // the value read (numbers as printed with %g)
};

// The steps of one case run on one reader, so each starts at the position the step before left.
// Their order is part of the case.
struct tTextCase {
  const char* name;
  std::string text;
  std::vector<tStep> steps;
  unsigned warning;  // the string-table id of the one warning shown, or 0
};

// Gives the call's return code through result and the value read as text, so that strings,
// integers and doubles fit one table column.
std::string RunStep(CProfile& profile, const tStep& step, int& result) {
  CString text;
  // One character above the longest value the buffer read gives, for the closing zero.
  char buffer[CProfile::kMaxBufferValue + 1];
  char number[64];
  // Both numbers start at -1, which no case expects. A failed read that shows 0 in the table has
  // therefore written that 0 itself.
  int i = -1;
  double d = -1;
  switch (step.op) {
    case Op::kSection:
      result = profile.SetSection(step.arg.c_str());
      return "";
    case Op::kNext:
      result = profile.GetNextString(step.arg.c_str(), text);
      return std::string(text);
    case Op::kAt:
      result = profile.GetString(step.arg.c_str(), text);
      return std::string(text);
    case Op::kNextBuffer:
      // Emptied first, so a read that writes nothing returns an empty string and not what the
      // stack held.
      buffer[0] = 0;
      result = profile.GetNextString(step.arg.c_str(), buffer);
      return buffer;
    case Op::kInt:
      result = profile.GetInteger(step.arg.c_str(), &i);
      break;
    case Op::kIntDefault:
      // This form returns the value and not a code, so a return equal to the fallback 7 counts as
      // not found. A case that stores 7 in the text could not be told from a missing key.
      result = profile.GetInteger(step.arg.c_str(), i, 7) == 7 ? 0 : 1;
      break;
    case Op::kDouble:
      result = profile.GetDouble(step.arg.c_str(), &d);
      std::snprintf(number, sizeof number, "%g", d);
      return number;
    case Op::kDoubleDefault:
      result = profile.GetDouble(step.arg.c_str(), d, 1.5);
      std::snprintf(number, sizeof number, "%g", d);
      return number;
  }
  // The two integer steps break out of the switch to here, while the other steps have returned
  // their own text.
  return std::to_string(i);
}

std::vector<tTextCase> TextCases() {
  // The two lengths lie on either side of the 4095 characters a buffer read can give: 4000 fits
  // alone and passes the limit only when joined to more, 5000 passes it on its first line.
  const std::string long4000(4000, 'a');
  const std::string long5000(5000, 'b');
  return {
      {"CR breaks", "[S]\rk=1\r", {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 1, "1"}}, 0},
      {"LF breaks", "[S]\nk=1\n", {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 1, "1"}}, 0},
      {"CR LF breaks", "[S]\r\nk=1\r\n", {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 1, "1"}}, 0},
      {"mixed breaks", "[S]\r\n\r\nj=0\n\rk=1\r",
       {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 1, "1"}, {Op::kAt, "j", 1, "0"}}, 0},
      {"last line without break", "[S]\nj=0\nk=1", {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 0, ""}}, 0},
      {"header after a blank", " [S]\nk=1\n", {{Op::kSection, "S", 0, ""}, {Op::kAt, "k", 0, ""}}, 0},
      {"first of two sections", "[S]\nk=1\n[S]\nk=2\n", {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 1, "1"}}, 0},
      {"a longer name is another section", "[MPTX]\nk=0\n[MPT]\nk=1\n",
       {{Op::kSection, "MPT", 1, ""}, {Op::kAt, "k", 1, "1"}}, 0},
      {"a header without its bracket is no section", "[MPT\nk=0\n[MPT)\nk=1\n",
       {{Op::kSection, "MPT", 0, ""}, {Op::kAt, "k", 0, ""}}, 0},
      {"header with trailing text", "[S] old\nk=1\n", {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 1, "1"}}, 0},
      {"key with further letters", "[S]\nkey2=1\n\t key \t= \t2\nkeyx=3\n",
       {{Op::kSection, "S", 1, ""}, {Op::kAt, "key", 1, "2"}, {Op::kAt, "keyx", 1, "3"}, {Op::kAt, "ke", 0, ""}},
       0},
      {"comment lines", "[S]\n;k=0\nk=1\n", {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 1, "1"}}, 0},
      {"empty value stops a forward search", "[S]\nk=\nk=2\n",
       {{Op::kSection, "S", 1, ""}, {Op::kNext, "k", 0, ""}, {Op::kNext, "k", 1, "2"}}, 0},
      {"forward reads go on", "[S]\n0=a\n1=b\n0=c\n",
       {{Op::kSection, "S", 1, ""}, {Op::kNext, "0", 1, "a"}, {Op::kNext, "0", 1, "c"}, {Op::kAt, "0", 1, "a"}}, 0},
      {"failed forward read ends in the next section", "[A]\na=1\n[B]\nb=2\n",
       {{Op::kSection, "A", 1, ""}, {Op::kNext, "x", 0, ""}, {Op::kNext, "b", 1, "2"}}, 0},
      {"missing section keeps the old start", "[A]\na=1\n[B]\nb=2\n",
       {{Op::kSection, "A", 1, ""}, {Op::kSection, "C", 0, ""}, {Op::kAt, "a", 1, "1"}, {Op::kNext, "b", 0, ""}},
       0},
      {"continuation by backslash and slash", "[S]\nk=ab\\\n;comment\n[X]\ncd/\n  ef\nj=1\n",
       {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 1, "abcd  ef"}, {Op::kNext, "j", 1, "1"}}, 0},
      {"slash takes in the next key line", "[S]\nurl=http://h/\nj=1\n",
       {{Op::kSection, "S", 1, ""}, {Op::kAt, "url", 1, "http://hj=1"}}, 0},
      {"continuation at the end of the text", "[S]\nk=ab\\\n;c\n",
       {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 0, ""}}, 20004},
      {"buffer read over 4095 characters", "[S]\nk=" + long4000 + "\\\n" + std::string(200, 'c') + "\n",
       {{Op::kSection, "S", 1, ""}, {Op::kNextBuffer, "k", 1, long4000 + "\\"}}, 20135},
      {"buffer read of a first line over 4095", "[S]\nk=" + long5000 + "\n",
       {{Op::kSection, "S", 1, ""}, {Op::kNextBuffer, "k", 1, std::string(4095, 'b')}}, 20135},
      // The mark counts: 4000 + 1 + 94 characters stay within 4095 and join,
      // one character more passes it.
      {"buffer read joined up to 4095 characters", "[S]\nk=" + long4000 + "\\\n" + std::string(94, 'c') + "\n",
       {{Op::kSection, "S", 1, ""}, {Op::kNextBuffer, "k", 1, long4000 + std::string(94, 'c')}}, 0},
      {"buffer read joined to 4096 characters", "[S]\nk=" + long4000 + "\\\n" + std::string(95, 'c') + "\n",
       {{Op::kSection, "S", 1, ""}, {Op::kNextBuffer, "k", 1, long4000 + "\\"}}, 20135},
      {"text read has no limit", "[S]\nk=" + long4000 + "\\\n" + long5000 + "\n",
       {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 1, long4000 + long5000}}, 0},
      {"quoted values", "[S]\nk=<{>  word/<}>\nj=<{><}>\nq=<{>x\n",
       {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 1, "  word/"}, {Op::kAt, "j", 1, ""}, {Op::kAt, "q", 1, "<{>x"}},
       0},
      {"a section read leaves the next forward read after its line", "[S]\n0=a\nx=1\n0=b\n[T]\nt=1\n",
       {{Op::kSection, "S", 1, ""}, {Op::kAt, "0", 1, "a"}, {Op::kNext, "0", 1, "b"}, {Op::kAt, "x", 1, "1"}}, 0},
      {"a missing key's section read ends after the next header", "[S]\n0=a\n[T]\nt=1\n",
       {{Op::kSection, "S", 1, ""}, {Op::kAt, "zz", 0, ""}, {Op::kNext, "t", 1, "1"}}, 0},
      {"a section read stops at the first empty value", "[S]\n  k =\nk=2\n",
       {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 0, ""}, {Op::kNext, "k", 1, "2"}}, 0},
      {"keys with blanks and equals signs", "[S]\na=b = v\n a b\t=w\n",
       {{Op::kSection, "S", 1, ""}, {Op::kAt, "a", 1, "b = v"}, {Op::kAt, "a b", 1, "w"}, {Op::kAt, "a=b", 1, "v"}},
       0},
      {"a commented key and the next section's key are not the section's", "[S]\n;k=0\nj=1\n[T]\nk=1\n",
       {{Op::kSection, "S", 1, ""}, {Op::kAt, "k", 0, ""}, {Op::kSection, "T", 1, ""}, {Op::kAt, "k", 1, "1"}}, 0},
      {"numbers need a section", "[S]\ni=42\nd=2.5\n",
       {{Op::kInt, "i", 0, "0"},
        {Op::kDouble, "d", 0, "0"},
        {Op::kSection, "S", 1, ""},
        {Op::kInt, "i", 1, "42"},
        {Op::kInt, "x", 0, "0"},
        {Op::kIntDefault, "x", 0, "7"},
        {Op::kDouble, "d", 1, "2.5"},
        {Op::kDouble, "x", 0, "0"},
        {Op::kDoubleDefault, "x", 0, "1.5"}},
       0},
  };
}

TEST(ProfileText, ReadsFollowTheFormat) {
  for (const tTextCase& c : TextCases()) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the count of warnings starts at zero and no real box opens.
    ShownMessages shown;
    CProfile profile;
    ASSERT_EQ(profile.SetFile(c.text.data(), c.text.size()), 1);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      // A code the table does not use, so a step that forgot to set its result would fail.
      int result = -1;
      const std::string value = RunStep(profile, c.steps[i], result);
      EXPECT_EQ(result, c.steps[i].result);
      // Setting a section reads no value, so there is only the code to compare.
      if (c.steps[i].op != Op::kSection) {
        EXPECT_EQ(value, c.steps[i].value);
      }
    }
    if (c.warning == 0) {
      EXPECT_TRUE(shown.texts.empty());
    } else {
      // Stops the test here when no box was shown, because the next line reads the first text.
      ASSERT_EQ(shown.texts.size(), 1u);
      // Message 20135 takes the key's name as its argument. It is written as "k" here, so a case
      // that expects this warning must use that key.
      EXPECT_EQ(shown.texts[0], c.warning == 20135 ? TableText(20135, "k") : TableText(c.warning));
    }
  }
}

// Without a text the searches return 0 and leave the caller's string as it was. A null pointer or
// a length of 0 is refused as a text.
TEST(ProfileText, EmptyReaderFindsNothing) {
  CProfile profile;
  CString value("kept");
  EXPECT_EQ(profile.SetSection("S"), 0);
  EXPECT_EQ(profile.GetNextString("k", value), 0);
  EXPECT_EQ(profile.GetString("k", value), 0);
  EXPECT_STREQ(value, "kept");
  EXPECT_EQ(profile.GetFileType(), FILE_TYPE_NONE);
  EXPECT_EQ(profile.SetFile(nullptr, 5), 0);
  EXPECT_EQ(profile.SetFile("x", 0), 0);
}

// --- Records ---

TEST(ProfileRecord, NumbersTagsAndStrings) {
  CProfile p;
  int i = 0;
  double d = 0;
  CString s;

  // A blank ends a number's item, a comma alone does not: "1,2," is one item that reads as 1, and
  // the next read gives 3. The 2 is never seen.
  p.SetBuffer("1,2, 3");
  EXPECT_EQ(p.GetIntegerFromBuffer(&i), 1);
  EXPECT_EQ(i, 1);
  // The return value tells whether more follows: 0 means this was the last item, and its value has
  // still been read. It must not be taken for a failure.
  EXPECT_EQ(p.GetIntegerFromBuffer(&i), 0);
  EXPECT_EQ(i, 3);

  p.SetBuffer(" (Lct) 1.5 2.5 (HT) 3");
  // HT stands after Lct in the record, yet both are found on each pass, so a tag search begins at
  // the record's start wherever the last read stopped.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(p.SetLabelInBuffer("HT"), 1);
    EXPECT_EQ(p.GetIntegerFromBuffer(&i), 0);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(p.SetLabelInBuffer("Lct"), 1);
    EXPECT_EQ(p.GetDoubleFromBuffer(&d), 1);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(p.GetDoubleFromBuffer(&d), 1);
    EXPECT_EQ(d, 2.5);
    // Tag names are compared with their case.
    EXPECT_EQ(p.SetLabelInBuffer("lct"), 0);
  }

  // A name in parentheses inside a marked string is text and not a tag, so the search for B passes
  // the string and reaches the 7 behind the real tag.
  p.SetBuffer("<{>a (B) c<}> (B) 7");
  EXPECT_EQ(p.SetLabelInBuffer("B"), 1);
  EXPECT_EQ(p.GetIntegerFromBuffer(&i), 0);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(p.SetLabelInBuffer("B) c<}>"), 0);
  // Set again because the tag searches moved the position, and the string is the record's first
  // item.
  p.SetBuffer("<{>a (B) c<}> (B) 7");
  p.GetStringFromBuffer(s);
  EXPECT_STREQ(s, "a (B) c");

  // An empty marked string is an item of its own. The comma between the two strings separates
  // them, while the comma and blank inside the second belong to it.
  p.SetBuffer("<{><}>,<{>x, y<}>");
  p.GetStringFromBuffer(s);
  EXPECT_STREQ(s, "");
  p.GetStringFromBuffer(s);
  EXPECT_STREQ(s, "x, y");

  // A number directly followed by a name in parentheses is one item.
  p.SetBuffer("5(T) 6");
  EXPECT_EQ(p.SetLabelInBuffer("T"), 0);

  // The record is a copy: the text it came from may change.
  CString text("4 5");
  p.SetBuffer(text);
  text = CString("8 9");
  EXPECT_EQ(p.GetIntegerFromBuffer(&i), 1);
  EXPECT_EQ(i, 4);
  EXPECT_STREQ(p.GetBuffer(), "4 5");
}

// A string item needs both marks: a missing end gives "EOL", and an item that does not begin with
// the opening mark gives the format text. An empty record throws too, with a text that depends on
// which reader was asked.
TEST(ProfileRecord, MalformedItemsThrowTheirTexts) {
  const struct {
    const char* record;
    bool number;
    const char* thrown;
  } cases[] = {
      {"<{>word", false, "EOL"},          {"word", false, "String format incorrect"},
      {"", false, "EOL"},                 {"<{", false, "EOL"},
      {"  ,", false, "EOL"},              {"<x>a<}>", false, "String format incorrect"},
      {"abc", true, "Error reading parameters"}, {"", true, "Error reading parameters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    CProfile p;
    p.SetBuffer(c.record);
    CString s;
    int i = 0;
    try {
      if (c.number)
        p.GetIntegerFromBuffer(&i);
      else
        p.GetStringFromBuffer(s);
      // Reached only if the read returned normally, which for these records is the failure.
      ADD_FAILURE() << "nothing thrown";
    } catch (const CProfileError& e) {
      EXPECT_STREQ(e.Text(), c.thrown);
    }
  }
}

// The walk keeps the first 99 characters of a tag's name. Compared with the full 150 they differ,
// so the tag cannot be selected by its own name.
TEST(ProfileRecord, LongTagIsCutAndMatchesNothing) {
  const std::string name(150, 't');
  CProfile p;
  p.SetBuffer(("(" + name + ") 5").c_str());
  EXPECT_EQ(p.SetLabelInBuffer(name.c_str()), 0);
  char label[CProfile::kMaxLabel + 1];
  // The failed search has moved through the record, so it is set again to read the label from its
  // start.
  p.SetBuffer(("(" + name + ") 5").c_str());
  EXPECT_EQ(p.GetLabelFromBuffer(label), 1);
  EXPECT_EQ(std::string(label), std::string(99, 't'));
  // A "(" without ")" ends the walk.
  p.SetBuffer("(open 5");
  EXPECT_EQ(p.GetLabelFromBuffer(label), 0);
}

// A failed key search keeps the record that was loaded and goes back to its first item. Callers
// that ignore the 0 would read the old record's values again.
TEST(ProfileRecord, MissingKeyRewindsThePreviousRecord) {
  const std::string text = "[S]\n0=1 2 3\n1=4\n";
  CProfile p;
  ASSERT_EQ(p.SetFile(text.data(), text.size()), 1);
  ASSERT_EQ(p.SetSection("S"), 1);
  ASSERT_EQ(p.GetNextStringToBuffer("0"), 1);
  int i = 0;
  p.GetIntegerFromBuffer(&i);
  // Two reads leave the position before the 3, so the 1 read after the failed search can only come
  // from a rewind.
  p.GetIntegerFromBuffer(&i);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(p.GetNextStringToBuffer("9"), 0);
  EXPECT_EQ(p.GetIntegerFromBuffer(&i), 1);
  EXPECT_EQ(i, 1);
  // The failed forward search ran past this key, but the search from the section's start still
  // finds it.
  EXPECT_EQ(p.GetStringToBuffer("1"), 1);
  EXPECT_EQ(p.GetIntegerFromBuffer(&i), 0);
  EXPECT_EQ(i, 4);
}

// --- Texts of several lines ---

// What the round trip gives: LF CR pairs become CR LF, nothing else changes
// (an LF CR that a LF follows leaves its CR to that CR LF).
std::string PairsAsCrLf(const std::string& t) {
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // The third condition looks one character ahead. In LF CR LF the first LF is copied alone and
    // the CR is left to form CR LF with the last one, so the text stays as it was.
    if (i + 1 < t.size() && t[i] == '\n' && t[i + 1] == '\r' && !(i + 2 < t.size() && t[i + 2] == '\n')) {
      out += "\r\n";
      ++i;
    } else if (i + 1 < t.size() && t[i] == '\r' && t[i + 1] == '\n') {
      // The pair is taken as a whole although it does not change. Copied one character at a time,
      // the LF of CR LF CR would pair with the second CR and give CR CR LF.
      out += "\r\n";
      ++i;
    } else {
      out += t[i];
    }
  }
  return out;
}

// Both conversions to and from CString pass the length, because the random texts can hold zero
// bytes and a read up to the first zero would cut them.
std::string RoundTrip(const std::string& t) {
  const CString packed = CProfile::ConverMultiLineToLine(CString(reinterpret_cast<const unsigned char*>(t.data()),
                                                                 static_cast<unsigned long>(t.size())));
  const CString back = CProfile::ConverLineToMultiLine(packed);
  return std::string(static_cast<const char*>(back), static_cast<std::size_t>(back.GetLength()));
}

// A break becomes a backslash and an n, so a backslash already in the text is doubled. Otherwise a
// typed backslash and n would come back as a line break.
TEST(ProfileLines, MultiLineTextsComeBack) {
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      {"a\\nb", "a\\\\nb"},
      {"one\r\ntwo", "one\\ntwo"},
      {"one\n\rtwo", "one\\ntwo"},
      {"lone\rcr\nlf", "lone\rcr\nlf"},
      // A line feed before CR LF stays where it is.
      {"a\n\n\r\nb", "a\n\n\\nb"},
      {"\\", "\\\\"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(std::string(CProfile::ConverMultiLineToLine(c.text.c_str())), c.line);
    EXPECT_EQ(RoundTrip(c.text), PairsAsCrLf(c.text));
  }
  // The fixed seed gives the same texts on each run, so the number printed with a failure finds
  // its text again.
  std::mt19937 random(78);
  for (int n = 0; n < 500; ++n) {
    std::string t(random() % 64, '\0');
    for (char& ch : t) {
      // Mostly the characters that matter, and any other byte.
      const unsigned pick = random() % 8;
      // Half of the picks give one of the four characters the conversion treats specially or
      // builds its marks from, so pairs and triples of them turn up even in texts under 64
      // characters.
      ch = pick == 0 ? '\r' : pick == 1 ? '\n' : pick == 2 ? '\\' : pick == 3 ? 'n' : static_cast<char>(random());
    }
    ASSERT_EQ(RoundTrip(t), PairsAsCrLf(t)) << "text " << n;
    // From the first round trip on the text stays as it is.
    ASSERT_EQ(RoundTrip(RoundTrip(t)), RoundTrip(t)) << "text " << n;
  }
}

// --- The writer ---

std::string Words(std::size_t length, bool blanks) {
  std::string t;
  // Seeded by the length, so a second call with the same arguments gives the same words. The test
  // relies on this to compare what it read with what it wrote without keeping the texts.
  std::mt19937 random(static_cast<unsigned>(length));
  while (t.size() < length) {
    t += static_cast<char>('a' + random() % 26);
    // A blank is added only while at least one more letter must follow, and each round begins with
    // a letter. The text thus never starts or ends with a blank and has exactly the length asked
    // for.
    if (blanks && t.size() < length - 1 && random() % 6 == 0) t += ' ';
  }
  return t.substr(0, length);
}

TEST(ProfileWriter, WrittenLinesReadBackEqual) {
  orvtest::TempDir dir;
  const std::string path = dir.file("written.fly");
  const std::vector<std::size_t> lengths = {1, 91, 5000, 20000};
  {
    // The writer lives in its own block, so it has ended the file and is gone before the reader
    // opens it.
    CProfile writer;
    ASSERT_EQ(writer.OpenFileForWriting(path.c_str()), 1);
    ASSERT_EQ(writer.StartWritingSection("TEXTS"), 1);
    // A section cannot be opened inside another. The refusal leaves the open one usable, as the
    // lines that follow still go into it.
    EXPECT_EQ(writer.StartWritingSection("NESTED"), 0);
    for (std::size_t length : lengths) {
      for (bool blanks : {false, true}) {
        const std::string key = std::to_string(length) + (blanks ? "b" : "w");
        writer.AddLine((key + "=" + Words(length, blanks)).c_str());
      }
    }
    EXPECT_EQ(writer.EndWrittingSection(), 1);
    // The longest section name accepted has 108 characters. The refused name leaves no section
    // open, so the next start succeeds.
    EXPECT_EQ(writer.StartWritingSection(std::string(109, 's').c_str()), 0);
    EXPECT_EQ(writer.StartWritingSection(std::string(108, 's').c_str()), 1);
    writer.AddLine("k=1");
    writer.EndWrittingSection();
    writer.EndWritingFile();
  }
  COVProfile reader;
  ASSERT_EQ(reader.SetFile(CString(path.c_str())), 1);
  // The name ends in .fly, but the content is plain, so the reader takes it as a text and not as a
  // packed file.
  EXPECT_EQ(reader.GetFileType(), FILE_TYPE_TEXT);
  ASSERT_EQ(reader.SetSection("TEXTS"), 1);
  for (std::size_t length : lengths) {
    for (bool blanks : {false, true}) {
      const std::string key = std::to_string(length) + (blanks ? "b" : "w");
      SCOPED_TRACE(key);
      CString value;
      ASSERT_EQ(reader.GetString(key.c_str(), value), 1);
      EXPECT_EQ(std::string(value), Words(length, blanks));
    }
  }
  ASSERT_EQ(reader.SetSection(std::string(108, 's').c_str()), 1);
  int k = 0;
  EXPECT_EQ(reader.GetInteger("k", &k), 1);
  EXPECT_EQ(k, 1);
}

// Opening puts the old content under the .bak name before anything new is written, and ending the
// file removes that copy. If writing stops in between, the old project is still in the .bak file.
TEST(ProfileWriter, RewritingKeepsTheOldFileUntilDone) {
  orvtest::TempDir dir;
  const std::string path = dir.file("site.fly");
  ASSERT_TRUE(orvtest::WriteFile(path, "old"));
  CProfile writer;
  ASSERT_EQ(writer.OpenFileForWriting(path.c_str()), 1);
  EXPECT_EQ(orvtest::ReadFile(dir.file("site.bak")), "old");
  writer.StartWritingSection("S");
  writer.AddLine("k=new");
  writer.EndWrittingSection();
  writer.EndWritingFile();
  EXPECT_EQ(orvtest::ReadFile(path), "[S]\nk=new\n\n");
  struct stat st {};
  EXPECT_NE(::stat(dir.file("site.bak").c_str(), &st), 0);

  ShownMessages shown;
  EXPECT_EQ(writer.OpenFileForWriting(""), 0);
  EXPECT_EQ(writer.OpenFileForWriting(dir.file("no/such/folder/x.fly").c_str()), 0);
  // After the failed opens no file is being written, so no section can start. This refusal shows
  // no message, which is why two are counted below and not three.
  EXPECT_EQ(writer.StartWritingSection("S"), 0);
  ASSERT_EQ(shown.texts.size(), 2u);
  EXPECT_EQ(shown.texts[0], TableText(20005));
  EXPECT_EQ(shown.texts[1], TableText(20127, dir.file("no/such/folder/x.fly").c_str()));
}

// --- Loading files ---

TEST(ProfileBackup, EmptyProjectIsRestoredOnlyWhenTheUserAgrees) {
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    // Each answer gets a folder of its own, because agreeing changes the project file.
    orvtest::TempDir dir;
    const std::string path = dir.file("Site.FLY");
    ASSERT_TRUE(orvtest::WriteFile(path, ""));
    ASSERT_TRUE(orvtest::WriteFile(dir.file("Site.bak"), "[S]\nk=restored\n"));
    ShownMessages shown(yes ? wxID_YES : wxID_NO);
    COVProfile profile;
    EXPECT_EQ(profile.SetFile(CString(path.c_str())), yes ? 1 : 0);
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0], TableText(57854, path.c_str()));
    if (yes) {
      CString value;
      ASSERT_EQ(profile.SetSection("S"), 1);
      EXPECT_EQ(profile.GetString("k", value), 1);
      EXPECT_STREQ(value, "restored");
      // Agreeing also writes the backup's text into the project file, so the next load finds it
      // without asking.
      EXPECT_EQ(orvtest::ReadFile(path), "[S]\nk=restored\n");
    } else {
      EXPECT_EQ(orvtest::ReadFile(path), "");
      EXPECT_EQ(orvtest::ReadFile(dir.file("Site.bak")), "[S]\nk=restored\n");
    }
  }
}

// Only a dot inside the last path part, and not at its start, begins an extension. Dots in folder
// names are left alone, a name such as ".hidden" has .bak added, and of two extensions just the
// last is replaced.
TEST(ProfileBackup, BackupIsTheFileNameWithItsOwnExtension) {
  const struct {
    const char* path;
    const char* backup;
  } cases[] = {
      {"/data/Maps.v2/site", "/data/Maps.v2/site.bak"},
      {"/data/Site.FLY", "/data/Site.bak"},
      {"site.tar.fly", "site.tar.bak"},
      {"/data/.hidden", "/data/.hidden.bak"},
      {"/data/dir.d/", "/data/dir.d/.bak"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CProfile::BackupName(c.path), c.backup);
  }
}

TEST(ProfileBackup, UnrelatedFileNamedByTheOldRuleIsLeftAlone) {
  orvtest::TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("Maps.v2").c_str(), 0700), 0);
  const std::string path = dir.file("Maps.v2/site");
  ASSERT_TRUE(orvtest::WriteFile(path, ""));
  ASSERT_TRUE(orvtest::WriteFile(dir.file("maps.bak"), "someone else's file"));
  // The user would agree if asked. The empty file's backup would be "Maps.v2/site.bak", which does
  // not exist, so no question comes and the load fails.
  ShownMessages shown(wxID_YES);
  CProfile profile;
  EXPECT_EQ(profile.SetFile(path.c_str()), 0);
  EXPECT_TRUE(shown.texts.empty());
  EXPECT_EQ(orvtest::ReadFile(dir.file("maps.bak")), "someone else's file");
  EXPECT_EQ(orvtest::ReadFile(path), "");
}

TEST(ProfileLimitsTest, FileOverTheSizeLimitIsNotRead) {
  orvtest::TempDir dir;
  const std::string text = "[S]\nk=" + std::string(200, 'v') + "\n";
  ASSERT_TRUE(orvtest::WriteFile(dir.file("big.ovh"), text));
  // The limit includes its own value: one byte under the file's size refuses the file, exactly its
  // size accepts it.
  ProfileLimits().maxFileBytes = static_cast<int64_t>(text.size()) - 1;
  COVProfile profile;
  EXPECT_EQ(profile.SetFile(CString(dir.file("big.ovh").c_str())), 0);
  EXPECT_TRUE(profile.GetText().empty());
  ProfileLimits().maxFileBytes = static_cast<int64_t>(text.size());
  EXPECT_EQ(profile.SetFile(CString(dir.file("big.ovh").c_str())), 1);
  // The limits are shared by the whole process, so a changed one would reach the tests that run
  // later.
  ResetProfileLimits();
}

// The section reads of a section's keys ("0", "1", "2" ... each searched
// from the section's start, as the tree section and the object sections
// ask) read each line of the section a bounded number of times, in any
// order, instead of walking the section again for every key.
TEST(ProfileText, SectionReadsOfManyKeysWalkTheSectionOnce) {
  constexpr int kLines = 2000;
  std::string text = "[S]\n";
  for (int i = 0; i < kLines; ++i) text += std::to_string(i) + " = v" + std::to_string(i) + "\n";
  text += "[T]\nt=1\n";
  CProfile profile;
  ASSERT_EQ(profile.SetFile(text.data(), text.size()), 1);
  ASSERT_EQ(profile.SetSection("S"), 1);
  // The counter goes on from earlier reads, so the cost is taken as a difference.
  const uint64_t before = profile.LinesRead();
  CString value;
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < kLines; ++k) {
      // The second pass asks for the keys from last to first, the order in which a reader that
      // only remembers its last position would start over for each key.
      const int i = pass == 0 ? k : kLines - 1 - k;
      ASSERT_EQ(profile.GetString(std::to_string(i).c_str(), value), 1);
      ASSERT_EQ(std::string(value), "v" + std::to_string(i));
      ASSERT_EQ(profile.GetStringToBuffer(std::to_string(i).c_str()), 1);
    }
  }
  // The key exists, but in the next section, and a section read must not go past its own end.
  EXPECT_EQ(profile.GetString("t", value), 0);
  // The loops make 8000 reads, and the bound is 12000 lines. Walking from the section's start each
  // time would take about 1000 lines a read on average, some eight million.
  EXPECT_LE(profile.LinesRead() - before, uint64_t(6 * kLines));
  // A new text of the same length is searched anew.
  const std::string other = "[S]\n0 = w0\n";
  const std::string same = "[S]\n0 = v0\n";
  // The two texts differ in one letter and not in length, so anything remembered about the first
  // and checked by length alone would return "v0" again below.
  ASSERT_EQ(profile.SetFile(same.data(), same.size()), 1);
  ASSERT_EQ(profile.SetSection("S"), 1);
  ASSERT_EQ(profile.GetString("0", value), 1);
  EXPECT_STREQ(value, "v0");
  ASSERT_EQ(profile.SetFile(other.data(), other.size()), 1);
  ASSERT_EQ(profile.SetSection("S"), 1);
  ASSERT_EQ(profile.GetString("0", value), 1);
  EXPECT_STREQ(value, "w0");
}

// A section of many keys read after other sections were read key by key (a
// project reads its header sections before the tree's, and the object
// sections go back to the tree's) is still walked a bounded number of
// times, and going back and forth between sections finds every value.
TEST(ProfileText, EverySectionReadAgainKeepsItsOwnIndex) {
  constexpr int kLines = 2000;
  std::string text = "[A]\nx = 1\ny = 2\n";
  for (const char* name : {"S", "T"}) {
    text += std::string("[") + name + "]\n";
    for (int i = 0; i < kLines; ++i) text += std::to_string(i) + " = " + name + std::to_string(i) + "\n";
  }
  CProfile profile;
  ASSERT_EQ(profile.SetFile(text.data(), text.size()), 1);
  CString value;
  ASSERT_EQ(profile.SetSection("A"), 1);
  ASSERT_EQ(profile.GetString("x", value), 1);
  ASSERT_EQ(profile.GetString("y", value), 1);
  EXPECT_STREQ(value, "2");
  const uint64_t before = profile.LinesRead();
  // The lines of the whole text: 3 for A with its header, and 2001 each for S and T, 4005
  // together.
  const uint64_t total = 3 + 2 * (kLines + 1);
  // S, T, S, A, T: every key of each, every key read twice.
  int sectionsSet = 0;
  for (const char* name : {"S", "T", "S", "A", "T"}) {
    ASSERT_EQ(profile.SetSection(name), 1);
    ++sectionsSet;
    if (*name == 'A') {
      ASSERT_EQ(profile.GetString("x", value), 1);
      EXPECT_STREQ(value, "1");
      // Key 0 exists in S and T, which were read before, so finding it here would mean that A was
      // answered from another section's index.
      EXPECT_EQ(profile.GetString("0", value), 0);
      continue;
    }
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < kLines; ++i) {
        ASSERT_EQ(profile.GetString(std::to_string(i).c_str(), value), 1) << name << i;
        ASSERT_EQ(std::string(value), name + std::to_string(i));
      }
    EXPECT_EQ(profile.GetString("x", value), 0);
  }
  // Each header search walks the text once at most; the key reads add a
  // bounded number of lines each.
  EXPECT_LE(profile.LinesRead() - before, sectionsSet * total + uint64_t(4 * 2 * 6 * kLines));
}

// The value buffer grows by doubling, so a value continued over many lines
// is copied a bounded number of times per byte; what it held is kept and
// the new room is zeroed.
TEST(ProfileValue, TheValueBufferGrowsByDoubling) {
  char* buffer = nullptr;
  int size = 0;
  int grown = 0;
  int filled = 0;
  // The size needed rises by 5000 a call over 4096 calls, so growing by just what is needed would
  // copy the content thousands of times.
  for (int needed = 1; needed <= 200 * 102400; needed += 5000) {
    const int before = size;
    size = ReAlocStr(&buffer, size, needed);
    // Strictly more than needed, which leaves room for a closing zero.
    ASSERT_GT(size, needed);
    if (size != before) {
      ++grown;
      for (int i = 0; i < filled; ++i) ASSERT_EQ(buffer[i], static_cast<char>('a' + i % 26)) << i;
      for (int i = filled; i < size; ++i) ASSERT_EQ(buffer[i], 0) << i;
    }
    // Each letter follows from its index, so the check after the next growth would notice bytes
    // that were lost or moved.
    for (; filled < needed; ++filled) buffer[filled] = static_cast<char>('a' + filled % 26);
  }
  // The buffer belongs to the caller, who frees it as an array.
  delete[] buffer;
  EXPECT_LE(grown, 10);
}

// A value continued over many lines reads as its lines joined, each line's
// mark removed.
TEST(ProfileValue, AValueOfManyContinuedLinesReadsWhole) {
  std::string text = "[S]\nk=";
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i) + " of a value continued over many lines ";
    // Even lines end in a slash and odd ones in a backslash, so both marks are joined in turn. The
    // blank before the mark belongs to the value and must survive.
    text += line + (i % 2 ? "\\\n" : "/\n");
    expected += line;
  }
  text += "end\nj=1\n";
  expected += "end";
  CProfile profile;
  ASSERT_EQ(profile.SetFile(text.data(), text.size()), 1);
  ASSERT_EQ(profile.SetSection("S"), 1);
  CString value;
  ASSERT_EQ(profile.GetString("k", value), 1);
  // Compared as a truth value, so a mismatch does not print two texts of about a megabyte each.
  EXPECT_TRUE(std::string(value) == expected);
  // The forward search finds j only if the read before it ended after the last joined line.
  ASSERT_EQ(profile.GetNextString("j", value), 1);
  EXPECT_STREQ(value, "1");
}

}  // namespace
