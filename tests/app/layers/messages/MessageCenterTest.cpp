// The message center: keys, the display road, copies, marks, deletion and
// unloading, and the seam the scene objects reach it through.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/layers/messages/MessageCenter.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/seams/MessageServices.h"
#include "app/objects/store/PosToken.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"
#include "wximpl/file/Folders.h"
#include "tests/app/layers/messages/MessagesFixture.h"
#include "wximpl/xml/XMLTree.h"

namespace orvtest {
namespace {

using MessageCenterTest = MessagesTest;

// Keys are dealt out in order, 0, 1 and 2 for the three messages here. Unload empties the center
// but does not restart the count, so serial 204 gets key 3 and a key kept from before the unload
// cannot name a new message.
TEST_F(MessageCenterTest, KeysGoOnAfterUnload) {
  for (unsigned long serial : {201ul, 202ul, 203ul}) Add(serial);
  EXPECT_EQ(center.FindMessage(0, 201), 0);
  EXPECT_EQ(center.FindMessage(0, 202), 1);
  EXPECT_EQ(center.FindMessage(0, 203), 2);
  // The instance is part of the identity: serial 201 exists under instance 0 only, so asking for
  // it under instance 1 gives -1.
  EXPECT_EQ(center.FindMessage(1, 201), -1);
  center.Unload();
  EXPECT_EQ(center.GetCount(), 0);
  EXPECT_EQ(center.FindMessage(0, 201), -1);
  Add(204);
  EXPECT_EQ(center.FindMessage(0, 204), 3);
}

// DisplayMessage returns 0 for an unknown message and for a displayed one alike, so the return
// value cannot tell them apart. The page events, the current message and the shown marks do.
TEST_F(MessageCenterTest, DisplayOffersToThePageAndShows) {
  // An identity no message has: nothing at all.
  EXPECT_EQ(center.DisplayMessage(0, 999, CString("0_0")), 0);
  EXPECT_TRUE(app.pageEvents.empty());
  EXPECT_EQ(center.GetCurrentMessage(), nullptr);

  CMessage* first = Add(42, CMessage::kText, "Hello");
  CMessage* second = Add(43, CMessage::kText, "Again");
  EXPECT_EQ(center.DisplayMessage(0, 42, CString("0_7")), 0);
  // An event is the message's instance and serial, then "|" and the caller's text: instance 0,
  // serial 42 and caller "0_7" give "0_42|0_7".
  EXPECT_EQ(app.pageEvents, std::vector<std::string>{"0_42|0_7"});
  EXPECT_EQ(center.GetCurrentMessage(), first);
  EXPECT_EQ(first->m_bShown, 1);
  EXPECT_EQ(center.GetQueueCount(), 0);

  // A second display makes the second current and leaves the first shown.
  center.DisplayMessage(0, 43, CString("route"));
  EXPECT_EQ(center.GetCurrentMessage(), second);
  EXPECT_EQ(second->m_bShown, 1);
  EXPECT_EQ(first->m_bShown, 1);
  EXPECT_EQ(center.GetQueueCount(), 0);

  // The end of the display hides the current message; nothing is queued.
  center.MessageDone();
  // MessageDone acts on the current message alone. The first message stopped being current when
  // the second was displayed, so its mark stays 1.
  EXPECT_EQ(second->m_bShown, 0);
  EXPECT_EQ(first->m_bShown, 1);
}

// A script counts as a shown document only when a DOCUMENT_LIST start tag, with or without
// attributes, is followed by its end tag. An end tag that comes first does not count. Other
// scripts go to the runner, are not marked as shown and do not become current.
TEST_F(MessageCenterTest, ScriptsWithoutDocumentListGoToTheScriptRunner) {
  const struct {
    const char* text;
    bool shown;
  } rows[] = {
      {"<DOCUMENT_LIST><DOC/></DOCUMENT_LIST>", true},
      {"before <DOCUMENT_LIST a=1> x </DOCUMENT_LIST> after", true},
      {"<DOCUMENT_LIST> never closed", false},
      {"</DOCUMENT_LIST> closed before <DOCUMENT_LIST>", false},
      {"alert('x')", false},
      {"", false},
  };
  unsigned long serial = 300;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // The events add up over the rows, so they are cleared to make the size of 1 below count this
    // row's offer alone.
    app.pageEvents.clear();
    CMessage* script = Add(++serial, CMessage::kScript, row.text);
    // Taken before the display because a script that goes to the runner must leave the current
    // message as it was. For the last four rows that is the script of the second row.
    CMessage* before = center.GetCurrentMessage();
    center.DisplayMessage(0, serial, CString("caller"));
    // The page is offered every message first.
    EXPECT_EQ(app.pageEvents.size(), 1u);
    EXPECT_EQ(script->m_bShown, row.shown ? 1 : 0);
    EXPECT_EQ(center.GetCurrentMessage(), row.shown ? script : before);
    EXPECT_EQ(center.GetQueueCount(), 0);
  }
}

// A display with the clicked object's attribute values leaves the stored
// message as written.
TEST_F(MessageCenterTest, AttributeReferencesStayAsWritten) {
  CMessage* message = Add(77, CMessage::kText, "Owner: [OWNER]");
  CXMLTree attributes("Attributes");
  center.DisplayMessage(0, 77, CString("0_5"), &attributes);
  EXPECT_EQ(app.pageEvents, std::vector<std::string>{"0_77|0_5"});
  EXPECT_EQ(std::string(message->m_strText), "Owner: [OWNER]");
  EXPECT_EQ(center.GetCurrentMessage(), message);
}

// The clicked object's attribute values a hot link passes change nothing:
// a script whose attribute reference would name a document list is still
// run, as without them.
TEST_F(MessageCenterTest, TheClickedObjectsAttributeValuesChangeNothing) {
  // The stored text holds only the reference "[DOC]", while the tag pair sits in the attribute
  // value. If the value were put in before the check, the script would count as a document and be
  // marked as shown.
  CMessage* script = Add(78, CMessage::kScript, "[DOC]");
  CXMLTree attributes;
  const std::string fields = "<FieldsData><DOC t=\"0\">&lt;DOCUMENT_LIST&gt;&lt;/DOCUMENT_LIST&gt;</DOC></FieldsData>";
  attributes.ReadFromBuffer(fields.c_str(), static_cast<int>(fields.size()));
  attributes.ReturnInvalidCharacters();
  const struct {
    CXMLTree* attributes;
    bool shown;
  } rows[] = {{nullptr, false}, {&attributes, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    // Both rows display the same message, so the mark is cleared to keep one row's result out of
    // the next.
    script->m_bShown = 0;
    center.DisplayMessage(0, 78, CString("0_5"), row.attributes);
    EXPECT_EQ(script->m_bShown, row.shown ? 1 : 0);
    EXPECT_EQ(std::string(script->m_strText), "[DOC]");
  }
}

// A copy takes over the instance and the content fields but none of the running state. The
// original gets a display time and both marks first, so that the zeros expected in the copy prove
// they were not carried over.
TEST_F(MessageCenterTest, DuplicateCopiesContentUnderAFreshSerial) {
  MSG_STRUCT record;
  record.m_nInstance = 3;
  record.m_nSerial = 500;
  record.m_nDisplayKind = CMessage::kPopup;
  record.m_nContentKind = CMessage::kHtml;
  record.m_strAddress = "page.htm";
  record.m_strPopupCaption = "Info";
  record.m_nPopupValue = 9;
  record.m_nPopupFlags = 28;
  record.m_PopupRect = CRect(10, 20, 300, 400);
  CMessage* original = center.AddMessageEx(record);
  original->m_dDisplayTime = 4;
  original->m_bShown = 1;
  original->m_bInUse = 1;
  // Read after the original is added and before any copy is made: the copy's serial must be above
  // this value, and the generator must then stand exactly at that serial.
  const unsigned long generator = CSerialNum::m_nSerialGenerator;

  // No message has serial 501 under instance 3, so there is nothing to copy and the result is -1.
  EXPECT_EQ(center.DuplicateMessage(3, 501), -1);
  const long copySerial = center.DuplicateMessage(3, 500);
  ASSERT_GT(copySerial, static_cast<long>(generator));
  EXPECT_EQ(CSerialNum::m_nSerialGenerator, static_cast<unsigned long>(copySerial));
  const long key = center.FindMessage(3, static_cast<unsigned long>(copySerial));
  // FindMessage gives -1 when it finds nothing, so the key is checked before the cast to unsigned,
  // which would turn -1 into a huge key.
  ASSERT_GE(key, 0);
  const CMessage* copy = center.GetMessage(static_cast<unsigned>(key));
  ASSERT_NE(copy, original);
  EXPECT_EQ(copy->m_nInstance, 3u);
  EXPECT_EQ(std::string(copy->m_strAddress), "page.htm");
  EXPECT_EQ(std::string(copy->m_strPopupCaption), "Info");
  EXPECT_EQ(copy->m_nPopupValue, 9);
  EXPECT_EQ(copy->m_nPopupFlags, 28);
  EXPECT_EQ(copy->m_PopupRect, CRect(10, 20, 300, 400));
  EXPECT_EQ(copy->m_nDisplayKind, CMessage::kPopup);
  EXPECT_EQ(copy->m_dDisplayTime, 0.0);
  EXPECT_EQ(copy->m_bShown, 0);
  EXPECT_EQ(copy->m_bInUse, 0);
}

// SetMessageInUse takes a serial without an instance and looks under instance 0 only. Serial 600
// exists just under instance 2 and 602 nowhere, so both calls change nothing.
TEST_F(MessageCenterTest, InUseMarksOnlyInstancePartZero) {
  MSG_STRUCT imported;
  imported.m_nInstance = 2;
  imported.m_nSerial = 600;
  CMessage* other = center.AddMessageEx(imported);
  CMessage* own = Add(601);
  center.SetMessageInUse(600);
  center.SetMessageInUse(601);
  center.SetMessageInUse(602);
  EXPECT_EQ(other->m_bInUse, 0);
  EXPECT_EQ(own->m_bInUse, 1);
}

// Fractions are cut off before multiplying, so 2.9 s gives 2000. Negative values and NaN give 0.
// The second count is capped at 0xFFFFFFFF: 1e12 s becomes 4294967295 s, and times 1000 in 32 bits
// that wraps to 4294966296.
TEST_F(MessageCenterTest, TimerIntervalIsWholeSecondsInMilliseconds) {
  const struct {
    double seconds;
    unsigned milliseconds;
  } rows[] = {
      {2.9, 2000u},
      {-1, 0u},
      {0, 0u},
      {std::numeric_limits<double>::quiet_NaN(), 0u},
      {-std::numeric_limits<double>::infinity(), 0u},
      // 4294967 s still fits; past it the product wraps as 32-bit numbers do.
      {4294967.5, 4294967000u},
      {1e12, 0xFFFFFFFFu * 1000u},
  };
  for (const auto& row : rows) EXPECT_EQ(CMessage::TimerInterval(row.seconds), row.milliseconds) << row.seconds;
}

// Deleting the current message must also clear the center's pointer to it, or the later
// MessageDone would write to freed memory. The test's own pointer is invalid from then on too and
// is not used again. Deleting the same identity twice has no effect, so the count stays 1.
TEST_F(MessageCenterTest, DeletingAShownMessageForgetsIt) {
  CMessage* shownMessage = Add(700, CMessage::kText, "a");
  Add(701);
  center.DisplayMessage(0, 700, CString("x"));
  ASSERT_EQ(center.GetCurrentMessage(), shownMessage);
  center.DeleteMessage(0, 700);
  EXPECT_EQ(center.FindMessage(0, 700), -1);
  EXPECT_EQ(center.GetCount(), 1);
  EXPECT_EQ(center.GetQueueCount(), 0);
  EXPECT_EQ(center.GetCurrentMessage(), nullptr);
  center.MessageDone();  // the deleted message is not touched (ASan)
  center.DeleteMessage(0, 700);
  EXPECT_EQ(center.GetCount(), 1);
}

// Unload frees the messages, so it has to drop the current one as well: a MessageDone that arrives
// afterwards must find null and do nothing.
TEST_F(MessageCenterTest, UnloadForgetsTheCurrentMessage) {
  Add(800, CMessage::kText, "a");
  center.DisplayMessage(0, 800, CString("x"));
  ASSERT_NE(center.GetCurrentMessage(), nullptr);
  center.Unload();
  EXPECT_EQ(center.GetCurrentMessage(), nullptr);
  center.MessageDone();  // a display timer ending after the close (ASan)
  EXPECT_EQ(center.GetCurrentMessage(), nullptr);
}

// The record's instance and serial choose the message to change, and the object stays where it is,
// so pointers to it remain valid. The in-use mark is not overwritten.
TEST_F(MessageCenterTest, UpdateCopiesTheRecordIntoTheSameIdentity) {
  CMessage* message = Add(900, CMessage::kText, "old");
  message->m_bInUse = 1;
  // Starting from the message's own record carries its identity and unchanged fields along, so
  // only the two fields set below differ.
  MSG_STRUCT record = message->GetMsgStruct();
  record.m_strText = "new";
  record.m_nPopupFlags = 3;
  center.UpdateMessageDataEx(record);
  EXPECT_EQ(std::string(message->m_strText), "new");
  EXPECT_EQ(message->m_nPopupFlags, 3);
  EXPECT_EQ(message->m_bInUse, 1);
  record.m_nSerial = 901;  // no such message: nothing changes
  record.m_strText = "other";
  center.UpdateMessageDataEx(record);
  EXPECT_EQ(std::string(message->m_strText), "new");
}

// The scene objects reach the center through the seam while it lives, and
// its messages' serial numbers are never handed out again after the
// generator wraps.
TEST_F(MessageCenterTest, SeamAndLiveSerials) {
  // Serial 100002 is picked to lie in the way of the generator, which starts again at 100001 after
  // the largest serial.
  CMessage* link = Add(100002, CMessage::kHtml);
  link->m_nDisplayKind = CMessage::kExternalBrowser;
  IMessageServices& seam = MessageServices();
  EXPECT_EQ(seam.FindMessageDisplayKind(0, 100002), CMessage::kExternalBrowser);
  // -1 means that no message has this identity, so it must stay distinct from the display kinds.
  EXPECT_EQ(seam.FindMessageDisplayKind(0, 5), -1);
  seam.SetMessageInUse(100002);
  EXPECT_EQ(link->m_bInUse, 1);
  const int copy = seam.DuplicateMessage(0, 100002);
  EXPECT_GT(copy, 0);
  seam.DisplayMessage(0, copy, CString("0_1"), nullptr);
  EXPECT_EQ(app.pageEvents, std::vector<std::string>{"0_" + std::to_string(copy) + "|0_1"});

  // The object store reads its message records through the seam.
  COVProfile record;
  // The record's "(SN) 7" becomes the serial, and the 0 passed to LoadSingleMessage becomes the
  // instance, so the message is then found as 0 and 7.
  record.SetBuffer("0 3 0 0 0 (TX) <{>Start<}> (SN) 7");
  EXPECT_EQ(seam.LoadSingleMessage(record, 0), 1);
  EXPECT_GE(center.FindMessage(0, 7), 0);
  // A serial of -1 makes the load fail with 0.
  record.SetBuffer("0 3 0 0 0 (TX) <{>Bad<}> (SN) -1");
  EXPECT_EQ(seam.LoadSingleMessage(record, 0), 0);

  // From the largest serial the generator goes back to 100001, passes over 100002 because a
  // message still has it, and gives 100003. Once that message is deleted, the same run gives
  // 100002.
  CSerialNum::UpdateSerialGenerator(CSerialNum::kMaxSerial);
  EXPECT_EQ(CSerialNum::NextSerial(), 100001u);
  EXPECT_EQ(CSerialNum::NextSerial(), 100003u);
  center.DeleteMessage(0, 100002);
  CSerialNum::UpdateSerialGenerator(CSerialNum::kMaxSerial);
  EXPECT_EQ(CSerialNum::NextSerial(), 100001u);
  EXPECT_EQ(CSerialNum::NextSerial(), 100002u);
}

// The keyed operations: a message stored as it is, displayed at once,
// hidden, a queue entry taken out, and every message deleted with the
// queue left alone.
TEST_F(MessageCenterTest, KeyedOperationsOnStoredMessages) {
  Add(601);
  // AddToMap takes the message over: the test allocates it but never deletes it. A null pointer is
  // ignored and uses up no key, as the count of 2 shows.
  auto* own = new CMessage();
  own->SetSerial(602);
  center.AddToMap(own);
  center.AddToMap(nullptr);
  EXPECT_EQ(center.FindMessage(0, 602), 1) << "an existing message takes the next key";
  EXPECT_EQ(center.GetCount(), 2);

  // Launch and Stop take the key, not the serial: key 1 is the message with serial 602.
  EXPECT_EQ(center.Launch(7), 0) << "no message under the key";
  EXPECT_EQ(center.Launch(1), 1);
  EXPECT_EQ(center.GetCurrentMessage(), own);
  EXPECT_EQ(own->m_bShown, 1);
  center.Stop(0);  // not shown: nothing
  center.Stop(1);
  EXPECT_EQ(own->m_bShown, 0);

  CList<unsigned, unsigned>& queue = center.Queue().Keys();
  for (unsigned key : {1u, 0u, 1u}) queue.AddTail(key);
  // Takes out the first entry with the key and no more: 1, 0, 1 becomes 0, 1. Key 9 is not queued,
  // so removing it changes nothing.
  center.DeleteMessageFromQueue(1);
  center.DeleteMessageFromQueue(9);
  ASSERT_EQ(center.GetQueueCount(), 2);
  EXPECT_EQ(queue.GetHead(), 0u);
  EXPECT_EQ(queue.GetTail(), 1u);

  center.UnloadLast();
  EXPECT_EQ(center.GetCount(), 0);
  EXPECT_EQ(center.GetCurrentMessage(), nullptr);
  EXPECT_EQ(center.GetQueueCount(), 2) << "the queue is left alone";
  // The queue still holds keys 0 and 1, but their messages are gone, so the lookup has to cope
  // with keys that lead nowhere.
  EXPECT_EQ(center.DisplayNextMessage(), nullptr) << "its keys find no message";
  Add(603);
  // Keys 0 and 1 were used before the unload, so the next message gets 2.
  EXPECT_EQ(center.FindMessage(0, 603), 2);
}

// The messages' stage of the walk over a project's objects: every message
// once, then the next stage; other stages give nothing.
TEST_F(MessageCenterTest, TheWalkVisitsEveryMessageOnceThenMovesOn) {
  // The token carries the walk's state between calls. With no messages the first call gives an
  // empty string and already moves the phase on, so a caller must check the phase, not just the
  // text.
  POS_TOKEN token;
  token.phase = CMessageCenter::kMessagesPhase;
  EXPECT_EQ(std::string(center.GetNextObject(token)), "") << "no messages";
  EXPECT_EQ(token.phase, CMessageCenter::kMessagesPhase + 1);

  for (unsigned long serial : {701ul, 702ul, 703ul}) Add(serial);
  token = POS_TOKEN{};
  token.phase = 3;
  // A phase that belongs to another stage is left as it is, so the token can still be used for
  // that stage.
  EXPECT_EQ(std::string(center.GetNextObject(token)), "");
  EXPECT_EQ(token.phase, 3);
  token.phase = CMessageCenter::kMessagesPhase;
  // A multiset keeps repeats, so a message visited twice would show, while the order of the visits
  // is left open.
  std::multiset<std::string> seen;
  // The guard ends the loop if the phase never moves. The call that returns the last message must
  // move it too: a further call returning an empty string would add "" to the set and fail the
  // comparison.
  for (int guard = 0; guard < 10 && token.phase == CMessageCenter::kMessagesPhase; ++guard)
    seen.insert(static_cast<const char*>(center.GetNextObject(token)));
  EXPECT_EQ(seen, (std::multiset<std::string>{"0_701", "0_702", "0_703"}));
  EXPECT_EQ(token.phase, CMessageCenter::kMessagesPhase + 1);
  EXPECT_EQ(token.position, nullptr);
}

// Occurrences count from 1. In "a_b_c_d" the underscores are at 1, 3 and 5, so the first from the
// end is at 5 and the third at 1. A fourth, or number 0, gives -1.
TEST(MessageTexts, NthOccurrenceAndFileName) {
  const struct {
    const char* text;
    int n;
    bool fromEnd;
    int index;
  } rows[] = {
      {"a_b_c_d", 1, false, 1}, {"a_b_c_d", 3, false, 5}, {"a_b_c_d", 4, false, -1},
      {"a_b_c_d", 1, true, 5},  {"a_b_c_d", 3, true, 1},  {"a_b_c_d", 4, true, -1},
      {"", 1, false, -1},       {"a_b", 0, false, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " " + std::to_string(row.n) + (row.fromEnd ? " from the end" : ""));
    EXPECT_EQ(CMessage::FindNthOccurence(CString(row.text), '_', row.n, row.fromEnd), row.index);
  }
  const struct {
    const char* path;
    const char* file;
  } files[] = {{"C:\\data\\page.htm", "page.htm"}, {"page.htm", "page.htm"}, {"dir\\", ""}, {"a/b.png", "a/b.png"}};
  for (const auto& row : files) {
    CString path(row.path);
    // The path is cut in place after a backslash only: "a/b.png" stays whole, and a path ending in
    // a backslash becomes empty.
    CMessage::StripFile(path);
    EXPECT_EQ(std::string(path), row.file) << row.path;
  }
}

// The page for an external browser window goes to the user's temporary
// folder and sends the window on to the address, its ";" escaped.
TEST(MessageTexts, TheRedirectPageSendsTheWindowOnToTheAddress) {
  orvtest::SavedEnvironment saved;
  orvtest::TempDir home;
  // The home must be in place before the page is written, so that the page and the GetTempPath
  // call below use the same folder.
  ASSERT_TRUE(orvtest::UseTempHome(home.file("home")));
  ASSERT_TRUE(CMessage::SendMessageToFloatBrowser(CString("http://example.test/a;b?x=\"1\"")));
  char folder[1024 + 1] = {};
  ASSERT_GT(GetTempPath(1024, folder), 0);
  // The file name is appended without a separator, so the folder has to end with one. Binary mode
  // keeps the line ends as they were written for the exact comparison.
  std::ifstream page(std::string(folder) + "~OVRedirect.html", std::ios::binary);
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  // In the refresh content ";" separates the delay from the address and a quote would end the
  // attribute, so ";" is written as %3B and each quote as %22.
  EXPECT_EQ(text,
            "<HTML>\n<HEAD>\n<TITLE>OV</TITLE>\n</HEAD>\n<BODY>\n"
            "<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"0; URL=http://example.test/a%3Bb?x=%221%22\"></BODY>\n</HTML>\n");
}

}  // namespace
}  // namespace orvtest
