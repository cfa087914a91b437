// The message record: reading one record, writing it back, the MESSAGES
// section, and the resource files of a saved project.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/layers/messages/MessageCenter.h"
#include "app/objects/identity/SerialNum.h"
#include "tests/app/layers/messages/MessagesFixture.h"
#include "tests/support/TempDir.h"

namespace orvtest {
namespace {

// These tests turn record text into messages and back, comparing fields, written strings and the
// message boxes the fixture collects in shown. Each record goes through Read into the fixture's
// one center, so messages pile up within a test: counts are compared with an earlier count and
// lookups use distinct serials. The serial offset and the serial generator are static state shared
// by all reads, which is why a test that sets the offset must zero it before reading anything
// else.
class MessageRecordTest : public MessagesTest {
 protected:
  // Reads record as the current record of a fresh reader.
  CMessage* Read(const std::string& record, int* result = nullptr) {
    COVProfile reader;
    reader.SetBuffer(record.c_str());
    // A non-null marker that is never a real message: if a failed load left the pointer alone
    // instead of setting it to null, the check below would fail.
    CMessage* message = reinterpret_cast<CMessage*>(1);
    const int ok = center.LoadSingleMessage(reader, 0, message);
    if (result) *result = ok;
    // Result and pointer must agree: non-zero comes with a message, zero with null. Callers can
    // therefore test the pointer alone.
    EXPECT_EQ(ok != 0, message != nullptr);
    return message;
  }
  // The text of a string-table entry.
  static std::string TableText(unsigned id) {
    CString text;
    text.LoadString(id);
    return std::string(text);
  }
};

// The fields of a message after reading. A client-area record without a popup part gives caption
// "", popup value -1, flags 0 and an empty rectangle. Rejected rows leave this empty, since the
// loop moves on before using it.
struct Expected {
  int contentKind;
  int displayKind;
  const char* text;
  const char* address;
  unsigned long serial;
  const char* caption;
  int popupValue;
  int popupFlags;
  CRect rect;
};

TEST_F(MessageRecordTest, RecordsReadAndWrittenBack) {
  // Each record opens with five numbers, the first being the content kind and the second the
  // display kind, followed by tagged parts. The adjust value is added to the serial that is read:
  // 10 with 5000 gives 5010. With 0xFFFFFFFE, serial 1 becomes 0xFFFFFFFF, the 32-bit pattern of
  // -1, and is refused just like a written -1.
  const struct {
    const char* name;
    std::string record;
    unsigned long adjust;
    bool stored;
    size_t warnings;
    Expected expected;
    // An image message writes its address, never a text its record carried.
    bool textWrittenBack = true;
  } rows[] = {
      {"text", "0 3 0 0 0 (TX) <{>Hello<}> (SN) 42", 0, true, 0,
       {0, 3, "Hello", "", 42, "", -1, 0, CRect()}},
      {"page with popup", "1 5 0 2.5 0 (HTM) <{>.\\pages\\a.htm<}> (POP) <{>Info<}> 3.9 28 10 20 300 400", 0, true, 0,
       {1, 5, "", ".\\pages\\a.htm", 0, "Info", 3, 28, CRect(10, 20, 300, 400)}},
      {"negative popup value", "1 5 0 0 0 (HTM) <{>a.htm<}> (POP) <{>I<}> -3.9 1 0 0 5 5", 0, true, 0,
       {1, 5, "", "a.htm", 0, "I", -3, 1, CRect(0, 0, 5, 5)}},
      {"image and text", "2 3 0 0 0 (IMG) <{>pic.png<}> (TX) <{>Words<}> (SN) 43", 0, true, 0,
       {2, 3, "Words", "", 43, "", -1, 0, CRect()}, false},
      {"two-line script", "3 3 7 0 9 (SCRIPT) <{>first\\nsecond<}> (SN) 44", 0, true, 0,
       {3, 3, "first\r\nsecond", "", 44, "", -1, 0, CRect()}},
      {"popup missing a number", "0 5 0 0 0 (TX) <{>x<}> (SN) 45 (POP) <{>Cap<}> 1 2 3 4 5", 0, true, 0,
       {0, 5, "x", "", 45, "", -1, 5, CRect()}},
      {"popup value not a number", "0 5 0 0 0 (TX) <{>x<}> (POP) <{>Cap<}> nan 2 3 4 5 6", 0, true, 0,
       {0, 5, "x", "", 0, "", -1, 5, CRect()}},
      {"imported serial", "0 3 0 0 0 (TX) <{>y<}> (SN) 10", 5000, true, 0,
       {0, 3, "y", "", 5010, "", -1, 0, CRect()}},
      {"letter as leading number", "x 3 0 0 0 (TX) <{>a<}>", 0, false, 1, {}},
      {"missing fifth number", "0 3 0 0", 0, false, 1, {}},
      {"serial -1", "0 3 0 0 0 (TX) <{>a<}> (SN) -1", 0, false, 0, {}},
      {"import offset wraps to -1", "0 3 0 0 0 (TX) <{>a<}> (SN) 1", 0xFFFFFFFEul, false, 0, {}},
      {"serial not a number", "0 3 0 0 0 (TX) <{>a<}> (SN) x", 0, false, 0, {}},
      {"unterminated text", "0 3 0 0 0 (TX) <{>a", 0, false, 0, {}},
      {"unterminated AD", "0 3 0 0 0 (TX) <{>a<}> (AD) <{>b", 0, false, 0, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    shown.clear();
    // Set for this one read and zeroed straight after it. Otherwise reading the written record
    // further down would shift the serial again, from 5010 to 10010.
    CSerialNum::m_nSerialAdjust = row.adjust;
    const int before = center.GetCount();
    CMessage* message = Read(row.record);
    CSerialNum::m_nSerialAdjust = 0;
    EXPECT_EQ(shown.size(), row.warnings);
    // Only faulty leading numbers bring up a warning. A bad serial or an unterminated part drops
    // the record silently, with warnings at 0.
    if (row.warnings) {
      EXPECT_EQ(shown[0], TableText(CMessageCenter::kMsgBadRecord));
    }
    // Fatal, because the lines below dereference the message; a mismatch ends the whole test, not
    // just this row.
    ASSERT_EQ(message != nullptr, row.stored);
    EXPECT_EQ(center.GetCount(), before + (row.stored ? 1 : 0));
    if (!message) continue;
    const Expected& e = row.expected;
    EXPECT_EQ(message->m_nInstance, 0u);
    EXPECT_EQ(message->m_nContentKind, e.contentKind);
    EXPECT_EQ(message->m_nDisplayKind, e.displayKind);
    EXPECT_EQ(std::string(message->m_strText), e.text);
    EXPECT_EQ(std::string(message->m_strAddress), e.address);
    EXPECT_EQ(message->m_nSerialNumber, e.serial);
    EXPECT_EQ(std::string(message->m_strPopupCaption), e.caption);
    // The popup value is cut toward zero: 3.9 gives 3 and -3.9 gives -3. If a popup part has five
    // numbers instead of six, or nan among them, its caption and rectangle are dropped and the
    // value stays -1, while these display kind 5 rows end with flags 5.
    EXPECT_EQ(message->m_nPopupValue, e.popupValue);
    EXPECT_EQ(message->m_nPopupFlags, e.popupFlags);
    EXPECT_EQ(message->m_PopupRect, e.rect);
    EXPECT_EQ(message->m_bSavable, 1);

    // Written and read again, the record gives the same message.
    const std::string written(message->GetStringToSave(CString()));
    // This loads a second message with the same serial into the same center. The first one is
    // still read below, so the test relies on it staying alive.
    CMessage* again = Read(written);
    ASSERT_NE(again, nullptr) << written;
    const MSG_STRUCT a = message->GetMsgStruct();
    const MSG_STRUCT b = again->GetMsgStruct();
    EXPECT_EQ(b.m_nContentKind, a.m_nContentKind);
    EXPECT_EQ(b.m_nDisplayKind, a.m_nDisplayKind);
    // Third and fifth are not in Expected, so only this round trip covers them. The two-line
    // script row, with 7 and 9, is the one that would reveal them swapped or lost.
    EXPECT_EQ(b.m_nThird, a.m_nThird);
    EXPECT_EQ(b.m_nFifth, a.m_nFifth);
    EXPECT_EQ(std::string(b.m_strText), row.textWrittenBack ? std::string(a.m_strText) : std::string());
    EXPECT_EQ(std::string(b.m_strAddress), std::string(a.m_strAddress));
    EXPECT_EQ(b.m_nSerial, a.m_nSerial);
    EXPECT_EQ(std::string(b.m_strPopupCaption), std::string(a.m_strPopupCaption));
    EXPECT_EQ(b.m_nPopupValue, a.m_nPopupValue);
    EXPECT_EQ(b.m_nPopupFlags, a.m_nPopupFlags);
    EXPECT_EQ(b.m_PopupRect, a.m_PopupRect);
  }
}

TEST_F(MessageRecordTest, WrittenFormAndTheSerialGenerator) {
  CMessage* hello = Read("0 3 0 0 0 (TX) <{>Hello<}> (SN) 100001");
  ASSERT_NE(hello, nullptr);
  EXPECT_EQ(std::string(hello->GetStringToSave(CString())), "0 3 0 0 0 (TX) <{>Hello<}> (SN) 100001");
  EXPECT_EQ(CSerialNum::m_nSerialGenerator, 100001u);
  ASSERT_NE(Read("0 3 0 0 0 (TX) <{>Low<}> (SN) 42"), nullptr);
  // A loaded serial can raise the generator but not lower it: 42 after 100001 changes nothing.
  EXPECT_EQ(CSerialNum::m_nSerialGenerator, 100001u);

  CMessage* script = Read("3 3 0 0 0 (SCRIPT) <{>first\\nsecond<}> (SN) 7");
  ASSERT_NE(script, nullptr);
  // In the record the line break is a backslash and an n, which keeps the record on one line.
  // Reading turns it into CR LF, and writing must turn it back.
  EXPECT_EQ(std::string(script->GetStringToSave(CString())), "3 3 0 0 0 (SCRIPT) <{>first\\nsecond<}> (SN) 7");

  // A client-area message writes no popup part, whatever caption it has.
  CMessage* client = Read("0 3 0 0 0 (TX) <{>c<}> (SN) 8 (POP) <{>Cap<}> 2 28 1 2 3 4");
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(std::string(client->m_strPopupCaption), "Cap");
  const std::string written(client->GetStringToSave(CString()));
  EXPECT_EQ(written.find("(POP)"), std::string::npos) << written;
  CMessage* back = Read(written);
  ASSERT_NE(back, nullptr);
  // Caption, value 2 and flags 28 were held in memory but not written, so the copy read back has
  // the values of a record without a popup part.
  EXPECT_EQ(std::string(back->m_strPopupCaption), "");
  EXPECT_EQ(back->m_nPopupValue, -1);
  EXPECT_EQ(back->m_nPopupFlags, 0);
}

TEST_F(MessageRecordTest, LayerImportMakesAddressesAbsolute) {
  app.projectPath = "/projects/city.fly";
  app.layerImport = true;
  CMessage* page = Read("1 3 0 0 0 (HTM) <{>.\\pages\\a.htm<}>");
  ASSERT_NE(page, nullptr);
  // The project's file name is replaced by the address without its leading dot and backslash. The
  // inner backslash is kept, not turned into a slash.
  EXPECT_EQ(std::string(page->m_strAddress), "/projects/pages\\a.htm");
}

TEST_F(MessageRecordTest, SectionKeysStopAtTheFirstGap) {
  const std::string text =
      "[MESSAGES]\n"
      "0 = 0 3 0 0 0 (TX) <{>zero<}> (SN) 10\n"
      "1 = 0 3 0 0 0 (TX) <{>one<}> (SN) 11\n"
      "3 = 0 3 0 0 0 (TX) <{>three<}> (SN) 13\n";
  COVProfile reader;
  ASSERT_EQ(reader.SetFile(text.data(), text.size()), 1);
  EXPECT_EQ(center.Load(reader, 0), 1);
  EXPECT_EQ(center.GetCount(), 2);
  EXPECT_GE(center.FindMessage(0, 10), 0);
  EXPECT_GE(center.FindMessage(0, 11), 0);
  // Keys are tried upward from 0, and the missing key 2 ends the reading, so serial 13 under key 3
  // is not reached.
  EXPECT_EQ(center.FindMessage(0, 13), -1);
  EXPECT_EQ(app.progress.size(), 1u);

  // A bad record is skipped and the reading goes on; a missing section
  // reads nothing.
  const std::string second =
      "[MESSAGES]\n"
      "0 = x\n"
      "1 = 0 3 0 0 0 (TX) <{>one<}> (SN) 21\n";
  COVProfile other;
  ASSERT_EQ(other.SetFile(second.data(), second.size()), 1);
  // A key with an unreadable record still counts as present, unlike a gap, so key 1 is read.
  // Messages are filed under the instance passed here, 4. The result 1 does not prove that
  // anything was loaded: the missing section below gives it too.
  EXPECT_EQ(center.Load(other, 4), 1);
  EXPECT_GE(center.FindMessage(4, 21), 0);
  const std::string none = "[OTHER]\n0 = 0 3 0 0 0 (TX) <{>a<}> (SN) 30\n";
  COVProfile empty;
  ASSERT_EQ(empty.SetFile(none.data(), none.size()), 1);
  EXPECT_EQ(center.Load(empty, 0), 1);
  EXPECT_EQ(center.FindMessage(0, 30), -1);
}

TEST_F(MessageRecordTest, SectionSavesTheMarkedMessagesWhole) {
  TempDir dir;
  // Long enough that a shorter limit on a line or value, in writing or reading, would show when
  // the text is compared.
  const std::string longText(12000, 'w');
  ASSERT_NE(Read("0 3 0 0 0 (TX) <{>" + longText + "<}> (SN) 50"), nullptr);
  ASSERT_NE(Read("0 5 1 0 2 (TX) <{>popup<}> (SN) 51 (POP) <{>Cap<}> 4 28 1 2 3 4"), nullptr);
  ASSERT_NE(Read("0 3 0 0 0 (TX) <{>unused<}> (SN) 52"), nullptr);
  CMessage* unsavable = Read("0 3 0 0 0 (TX) <{>unsavable<}> (SN) 53");
  ASSERT_NE(unsavable, nullptr);
  unsavable->m_bSavable = 0;
  // Saving needs both the mark and m_bSavable: 52 lacks the mark and 53 is not savable, so only 50
  // and 51 reach the file.
  for (unsigned long serial : {50ul, 51ul, 53ul}) center.SetMessageInUse(serial);

  const std::string path = dir.file("messages.ovh");
  COVProfile writer;
  ASSERT_EQ(writer.OpenFileForWriting(path.c_str()), 1);
  EXPECT_EQ(center.Save(writer, CString()), 1);
  // The file must be finished before the second reader opens it below.
  writer.EndWritingFile();
  // The written messages' marks are cleared; the unsavable one keeps its.
  for (unsigned long serial : {50ul, 51ul, 53ul}) {
    const long key = center.FindMessage(0, serial);
    ASSERT_GE(key, 0);
    EXPECT_EQ(center.GetMessage(static_cast<unsigned>(key))->m_bInUse, serial == 53 ? 1 : 0) << serial;
  }

  // A fresh center, so that what it finds can only have come from the file.
  CMessageCenter loaded;
  COVProfile reader;
  ASSERT_EQ(reader.SetFile(CString(path.c_str())), 1);
  EXPECT_EQ(loaded.Load(reader, 0), 1);
  EXPECT_EQ(loaded.GetCount(), 2);
  const long longKey = loaded.FindMessage(0, 50);
  ASSERT_GE(longKey, 0);
  EXPECT_EQ(std::string(loaded.GetMessage(static_cast<unsigned>(longKey))->m_strText), longText);
  const long popupKey = loaded.FindMessage(0, 51);
  ASSERT_GE(popupKey, 0);
  const CMessage* popup = loaded.GetMessage(static_cast<unsigned>(popupKey));
  EXPECT_EQ(std::string(popup->m_strPopupCaption), "Cap");
  EXPECT_EQ(popup->m_nPopupValue, 4);
  EXPECT_EQ(popup->m_PopupRect, CRect(1, 2, 3, 4));
  EXPECT_EQ(popup->m_nThird, 1);
  EXPECT_EQ(popup->m_nFifth, 2);
}

// Resource files cannot be copied on this platform: the writer warns and
// the record still names the file where it is, with its serial number.
TEST_F(MessageRecordTest, AFailedResourceCopyKeepsTheRecord) {
  TempDir dir;
  const std::string image = dir.file("pic.png");
  ASSERT_TRUE(WriteFile(image, "png"));
  CMessage* message = Read("2 3 0 0 0 (IMG) <{>" + image + "<}> (SN) 60");
  ASSERT_NE(message, nullptr);
  shown.clear();
  const std::string written(message->GetStringToSave(CString((dir.path() + "/out/").c_str())));
  // Two boxes appear, and only the second is compared: it names the source and the target, which
  // is the folder plus the bare file name.
  ASSERT_EQ(shown.size(), 2u);
  CString warning;
  warning.Format(CMessageCenter::kMsgImageNotCopied, image.c_str(), (dir.path() + "/out/pic.png").c_str());
  EXPECT_EQ(shown[1], std::string(warning));
  EXPECT_EQ(written, "2 3 0 0 0 (IMG) <{>" + image + "<}> (SN) 60");

  // Without a folder, or for an address on the web, nothing is copied.
  shown.clear();
  EXPECT_EQ(std::string(message->GetStringToSave(CString())), written);
  CMessage* web = Read("1 3 0 0 0 (HTM) <{>http://example.org/a.htm<}> (SN) 61");
  ASSERT_NE(web, nullptr);
  // A folder is given here, so it is the web address itself that prevents the copy and leaves the
  // record as it was read.
  EXPECT_EQ(std::string(web->GetStringToSave(CString(dir.path().c_str()))),
            "1 3 0 0 0 (HTM) <{>http://example.org/a.htm<}> (SN) 61");
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace orvtest
