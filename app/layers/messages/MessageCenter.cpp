/*
 * Owns the project's messages and controls which one is displayed. m_Messages maps running keys to
 * messages and m_pQueue holds only such keys, so a queued key has to be looked up again before
 * use. Callers name a message by instance and serial number; FindMessage turns that into a key,
 * DisplayMessage queues it, and MessageDone hides the current message and shows the next. Scene
 * objects come in through the installed Services adapter, the display timer through Current.
 */
#include "app/layers/messages/MessageCenter.h"

#include "app/base/services/AppServices.h"
#include "app/base/shared/EmptyEntries.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/store/PosToken.h"

namespace {

constexpr UINT kHashBuckets = 17;
// Without the closing ">", so that a start tag with attributes is found as well.
constexpr const char* kDocumentListStart = "<DOCUMENT_LIST";
constexpr const char* kDocumentListEnd = "</DOCUMENT_LIST>";

// The center constructed last; a center being destroyed resets it, and the installed services,
// only if it is still the current one.
CMessageCenter* s_pCurrent = nullptr;

// An identity as the seam passes it: the serial number as a 32-bit int.
unsigned long SerialOf(int id) { return static_cast<unsigned>(id); }

// Whether a script holds a document list: "<DOCUMENT_LIST" with a
// "</DOCUMENT_LIST>" after it.
bool HasDocumentList(const CString& text) {
  const int start = text.Find(kDocumentListStart);
  return start >= 0 && text.Find(kDocumentListEnd, start) >= 0;
}

}  // namespace

// The scene objects' view of the center.
class CMessageCenter::Services : public IMessageServices {
 public:
  explicit Services(CMessageCenter& center) : m_Center(center) {}
  int LoadSingleMessage(COVProfile& reader, unsigned long owner, void** made) override {
    // Starts as null, so the caller gets null when the load makes no message.
    CMessage* message = nullptr;
    const int result = m_Center.LoadSingleMessage(reader, owner, message);
    if (made) *made = message;
    return result;
  }
  void AddMessageEx(const MSG_STRUCT& message) override { m_Center.AddMessageEx(message); }
  // SerialOf converts through 32 unsigned bits, so an id of -1 becomes 4294967295 and is not
  // sign-extended where unsigned long is wider.
  void DisplayMessage(unsigned long owner, int id, const CString& objectId, CXMLTree* attributes) override {
    m_Center.DisplayMessage(owner, SerialOf(id), objectId, attributes);
  }
  int FindMessageDisplayKind(unsigned long owner, int id) override {
    const long key = m_Center.FindMessage(owner, SerialOf(id));
    CMessage* message = key < 0 ? nullptr : m_Center.GetMessage(static_cast<unsigned>(key));
    return message ? message->m_nDisplayKind : -1;
  }
  void SetMessageInUse(unsigned id) override { m_Center.SetMessageInUse(id); }
  int DuplicateMessage(unsigned long owner, int id) override {
    return static_cast<int>(m_Center.DuplicateMessage(owner, SerialOf(id)));
  }

 private:
  CMessageCenter& m_Center;
};

CMessageCenter::CMessageCenter() : m_pQueue(new CPriorityQueue()), m_pServices(new Services(*this)) {
  m_Messages.InitHashTable(kHashBuckets);
  InstallMessageServices(m_pServices);
  s_pCurrent = this;
}

CMessageCenter::~CMessageCenter() {
  if (s_pCurrent == this) {
    InstallMessageServices(nullptr);
    s_pCurrent = nullptr;
  }
  // Messages a closed project left behind are deleted here, so that none
  // outlives the center.
  Unload();
  // Unload has already deleted the old queue and put a fresh one in its place; this frees the
  // fresh one.
  delete m_pQueue;
  delete m_pServices;
}

CMessageCenter* CMessageCenter::Current() { return s_pCurrent; }

// The identity is not checked against existing messages. If two share one, FindMessage returns
// whichever the map yields first.
CMessage* CMessageCenter::AddMessageEx(const MSG_STRUCT& record) {
  auto* message = new CMessage();
  message->SetMsgStruct(record);
  m_Messages[m_nNextKey++] = message;
  return message;
}

// The center takes ownership: UnloadLast deletes the message with the others.
void CMessageCenter::AddToMap(CMessage* message) {
  if (message) m_Messages[m_nNextKey++] = message;
}

CMessage* CMessageCenter::GetMessage(unsigned key) const {
  CMessage* message = nullptr;
  return m_Messages.Lookup(key, message) ? message : nullptr;
}

// The map is ordered by key, not identity, so this walks it entry by entry; -1 means that none
// matches.
long CMessageCenter::FindMessage(unsigned long instance, unsigned long serial) const {
  POSITION position = m_Messages.GetStartPosition();
  while (position) {
    unsigned key = 0;
    CMessage* message = nullptr;
    m_Messages.GetNextAssoc(position, key, message);
    if (message->m_nInstance == instance && message->m_nSerialNumber == serial) return key;
  }
  return -1;
}

int CMessageCenter::DisplayMessage(unsigned long instance, unsigned long serial, const CString& caller,
                                   CXMLTree* /*attributes*/) {
  return DisplayMessage(instance, serial, caller);
}

// Returns 0 on every path, so the result does not tell whether anything was shown.
int CMessageCenter::DisplayMessage(unsigned long instance, unsigned long serial, const CString& caller) {
  const long key = FindMessage(instance, serial);
  if (key < 0) return 0;
  CString id;
  id.Format("%u_%u", static_cast<unsigned>(instance), static_cast<unsigned>(serial));
  // The page may take the message; here it never claims it, and the
  // display goes on either way.
  AppServices().NotifyMessage(id, caller);
  // Fetched only after the notification: should the message be deleted meanwhile, the lookup gives
  // null instead of a stale pointer, and AddMessageToQueue refuses the key.
  CMessage* message = GetMessage(static_cast<unsigned>(key));
  if (message && message->m_nContentKind == CMessage::kScript) {
    const CString& text = message->m_strText;
    // A script holding a document list is not run but queued and shown like the other content
    // kinds.
    if (!HasDocumentList(text)) {
      // Scripts are not run on this platform; the failure is not examined.
      OvRunScript(text, caller, nullptr, nullptr);
      return 0;
    }
  }
  AddMessageToQueue(static_cast<unsigned>(key));
  return 0;
}

int CMessageCenter::AddMessageToQueue(unsigned key) {
  if (!GetMessage(key)) return 0;
  // Added at the end GetNextMessage takes from, so the new message comes before those already
  // waiting.
  m_pQueue->AddToFront(key);
  return DisplayNextMessage() != nullptr;
}

CMessage* CMessageCenter::GetNextMessage() { return GetMessage(m_pQueue->GetFromFront()); }

// A key whose message no longer exists ends the attempt with null; no further key is tried.
CMessage* CMessageCenter::DisplayNextMessage() {
  CMessage* message = GetNextMessage();
  if (!message) return nullptr;
  m_pCurrentMessage = message;
  message->Show(1);
  return message;
}

// When nothing follows, m_pCurrentMessage still points at the message just hidden, so code that
// deletes messages has to reset it, as DeleteMessage and UnloadLast do.
void CMessageCenter::MessageDone() {
  if (m_pCurrentMessage) {
    m_pCurrentMessage->StopTimer();
    m_pCurrentMessage->Show(0);
  }
  DisplayNextMessage();
}

// Only hides the message; its queue entry and m_pCurrentMessage stay as they are.
void CMessageCenter::Stop(unsigned key) {
  CMessage* message = GetMessage(key);
  if (message && message->m_bShown) message->Show(0);
}

void CMessageCenter::DeleteMessageFromQueue(unsigned key) {
  CList<unsigned, unsigned>& keys = m_pQueue->Keys();
  for (POSITION position = keys.GetHeadPosition(); position;) {
    // GetNext moves position on, so the entry's own position is kept for RemoveAt. Only the first
    // entry with the key is removed.
    const POSITION at = position;
    if (keys.GetNext(position) == key) {
      keys.RemoveAt(at);
      return;
    }
  }
}

// Hides the message only if it finds it in the queue; one that is shown but not queued is left
// alone.
void CMessageCenter::RemoveMessage(unsigned long instance, unsigned long serial) {
  CList<unsigned, unsigned>& keys = m_pQueue->Keys();
  for (POSITION position = keys.GetHeadPosition(); position;) {
    const POSITION at = position;
    CMessage* message = GetMessage(keys.GetNext(position));
    if (message && message->m_nInstance == instance && message->m_nSerialNumber == serial) {
      if (message->m_bShown) message->Show(0);
      keys.RemoveAt(at);
      return;
    }
  }
}

void CMessageCenter::DeleteMessage(unsigned long instance, unsigned long serial) {
  const long key = FindMessage(instance, serial);
  CMessage* message = key < 0 ? nullptr : GetMessage(static_cast<unsigned>(key));
  if (!message) return;
  // RemoveMessage resolves queued keys through the map, so it has to run before the key is taken
  // out of it.
  RemoveMessage(instance, serial);
  DeleteFromMap(static_cast<unsigned>(key));
  // The deleted message is no longer the one whose display ends next.
  if (m_pCurrentMessage == message) m_pCurrentMessage = nullptr;
  delete message;
}

// The record's own identity selects the message, so this cannot change an identity; a record
// matching no message is ignored.
void CMessageCenter::UpdateMessageDataEx(const MSG_STRUCT& record) {
  const long key = FindMessage(record.m_nInstance, record.m_nSerial);
  if (CMessage* message = key < 0 ? nullptr : GetMessage(static_cast<unsigned>(key))) message->SetMsgStruct(record);
}

// Returns the copy's serial number, not its map key, or -1 when there is no original. The copy is
// made through a record, so it starts unshown, not in use and with the default display time.
long CMessageCenter::DuplicateMessage(unsigned long instance, unsigned long serial) {
  const long key = FindMessage(instance, serial);
  CMessage* message = key < 0 ? nullptr : GetMessage(static_cast<unsigned>(key));
  if (!message) return -1;
  const unsigned long copy = CSerialNum::NextSerial();
  MSG_STRUCT record = message->GetMsgStruct();
  record.m_nInstance = instance;
  record.m_nSerial = copy;
  AddMessageEx(record);
  return static_cast<long>(copy);
}

void CMessageCenter::SetMessageInUse(unsigned long serial) {
  // Only messages with instance part 0 are considered.
  const long key = FindMessage(0, serial);
  if (CMessage* message = key < 0 ? nullptr : GetMessage(static_cast<unsigned>(key))) message->m_bInUse = 1;
}

// The queued keys go together with the messages, since they would otherwise name entries that no
// longer exist.
void CMessageCenter::Unload() {
  delete m_pQueue;
  m_pQueue = new CPriorityQueue();
  UnloadLast();
}

void CMessageCenter::UnloadLast() {
  // The current message is deleted with the others: a display that ends
  // later finds none.
  m_pCurrentMessage = nullptr;
  POSITION position = m_Messages.GetStartPosition();
  while (position) {
    unsigned key = 0;
    CMessage* message = nullptr;
    // Moves position on before the message is deleted; the map keeps the stale pointers until
    // RemoveAll after the loop.
    m_Messages.GetNextAssoc(position, key, message);
    delete message;
  }
  m_Messages.RemoveAll();
}

// Gives one identity per call and keeps its place in the token, where a null position means the
// start. With two messages, the first call stores a position, the second returns the last identity
// and already advances the phase, and a third returns an empty text. A message without a serial
// number also gives an empty text, so the phase, not the text, marks the end.
CString CMessageCenter::GetNextObject(POS_TOKEN& token) const {
  if (token.phase != kMessagesPhase) return CString();
  POSITION position = token.position ? static_cast<POSITION>(token.position) : m_Messages.GetStartPosition();
  CString id;
  if (position) {
    unsigned key = 0;
    CMessage* message = nullptr;
    m_Messages.GetNextAssoc(position, key, message);
    if (message) id = message->GetUniqSerial();
  }
  if (!position) {
    ++token.phase;
    token.position = nullptr;
  } else {
    token.position = position;
  }
  return id;
}
