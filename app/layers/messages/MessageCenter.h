// CMessageCenter: the project's messages. Every message is stored under an
// internal key (0, 1, 2, ... in the order they are added, never reused, not
// even after Unload) and found from outside by its identity (instance part
// and serial number). Displaying a message first offers it to the page as
// the event OnOrvandelMessage (the message's "%u_%u" and the caller's text);
// a script message without a complete "<DOCUMENT_LIST" ... "</DOCUMENT_LIST>"
// part is then run as a script, and every other message becomes the current,
// shown message. The display queue is last in, first out, so a displayed
// message is shown at once.
//
// The center installs the message seam of the scene objects for its
// lifetime, and reads and writes the message records (MessageRecord.cpp):
// one record of the INDEPENDENT_OBJECTS section, and the MESSAGES section.
// Threads: the browser's thread only.
#pragma once

#include "app/layers/messages/Message.h"
#include "app/objects/seams/MessageServices.h"
#include "wximpl/containers/LFCCList.h"
#include "wximpl/containers/LFCCMap.h"
#include "wximpl/string/String.h"

class COVProfile;
class CXMLTree;
struct POS_TOKEN;

// The display queue: message keys, taken from the front and put at the
// front.
class CPriorityQueue {
 public:
  // The key taken off the front; kNone when the queue is empty.
  static constexpr unsigned kNone = 0xFFFFFFFFu;
  void AddToFront(unsigned key) { m_Keys.AddHead(key); }
  unsigned GetFromFront() { return m_Keys.IsEmpty() ? kNone : m_Keys.RemoveHead(); }
  int GetCount() const { return m_Keys.GetCount(); }
  CList<unsigned, unsigned>& Keys() { return m_Keys; }

 private:
  CList<unsigned, unsigned> m_Keys;
};

class CMessageCenter {
 public:
  // The warning of a record that cannot be read, and of resource files that
  // cannot be copied beside a saved project.
  static constexpr unsigned kMsgBadRecord = 57686;
  static constexpr unsigned kMsgImageNotCopied = 57685;
  static constexpr unsigned kMsgPageNotCopied = 20124;

  CMessageCenter();
  // Deletes the messages still stored.
  ~CMessageCenter();
  CMessageCenter(const CMessageCenter&) = delete;
  CMessageCenter& operator=(const CMessageCenter&) = delete;

  // The center that installed the message seam last (the display timer's
  // callback reaches it); null without one.
  static CMessageCenter* Current();

  // A new message with the record's content, under the next key.
  CMessage* AddMessageEx(const MSG_STRUCT& message);
  // The message under key; null when there is none.
  CMessage* GetMessage(unsigned key) const;
  // The key of the first message (in the map's order) with the identity;
  // -1 when none has it.
  long FindMessage(unsigned long instance, unsigned long serial) const;

  // Stores an existing message under the next key; the center owns it
  // from then on.
  void AddToMap(CMessage* message);

  // Offers the message of the identity to the page with caller as its
  // source, then runs or shows it; nothing at all when no message has the
  // identity. 0. The clicked object's attribute values a hot link passes
  // are not used: the display is the same with or without them.
  int DisplayMessage(unsigned long instance, unsigned long serial, const CString& caller);
  int DisplayMessage(unsigned long instance, unsigned long serial, const CString& caller, CXMLTree* attributes);
  // Displays the message under key at once, as AddMessageToQueue.
  int Launch(unsigned key) { return AddMessageToQueue(key); }
  // Hides the message under key when it is shown.
  void Stop(unsigned key);
  // Puts key at the front of the queue and displays the next message; 0
  // when key holds no message.
  int AddMessageToQueue(unsigned key);
  CMessage* GetNextMessage();
  // Makes the message at the front of the queue current and shows it; null
  // when the queue holds none.
  CMessage* DisplayNextMessage();
  // The current message's display has ended: it is hidden and the next one
  // displayed.
  void MessageDone();
  CMessage* GetCurrentMessage() const { return m_pCurrentMessage; }
  int GetQueueCount() const { return m_pQueue->GetCount(); }
  CPriorityQueue& Queue() { return *m_pQueue; }

  // Removes the first queue entry equal to key.
  void DeleteMessageFromQueue(unsigned key);
  // Takes the identity's key out of the queue (hiding its message first).
  void RemoveMessage(unsigned long instance, unsigned long serial);
  // Removes the identity's message from queue and map and deletes it.
  void DeleteMessage(unsigned long instance, unsigned long serial);
  void DeleteFromMap(unsigned key) { m_Messages.RemoveKey(key); }
  // Copies the record into the message of the record's identity.
  void UpdateMessageDataEx(const MSG_STRUCT& message);
  // A copy of the identity's message under instance and a new serial
  // number, which it returns; -1 when no message has the identity.
  long DuplicateMessage(unsigned long instance, unsigned long serial);
  // Marks the message of instance part 0 and the serial as in use.
  void SetMessageInUse(unsigned long serial);
  // Empties the queue and deletes every message (the project closed); the
  // next key goes on.
  void Unload();
  // Deletes every message and empties the map, leaving the queue as it is
  // (keys left in it find no message).
  void UnloadLast();
  int GetCount() const { return m_Messages.GetCount(); }

  // The messages' stage of a walk over every object of the project: the
  // unique id of the message after the token's position (the first one
  // when it has none), empty outside the stage or past the last message;
  // the token moves to the next stage after the last message.
  static constexpr int kMessagesPhase = 4;
  CString GetNextObject(POS_TOKEN& token) const;

  // --- The message records ---
  // Reads the reader's current record as a message of instance part
  // instance: 1 with the new message in message, else 0 with null.
  int LoadSingleMessage(COVProfile& reader, unsigned long instance, CMessage*& message);
  // Reads the MESSAGES section, when there is one; 1.
  int Load(COVProfile& reader, unsigned long instance);
  // Writes the MESSAGES section of the savable messages in use (clearing
  // their in-use marks); resource files are copied into folder. 1.
  int Save(COVProfile& writer, const CString& folder);

 private:
  class Services;

  CMap<unsigned, unsigned, CMessage*, CMessage*> m_Messages;
  CPriorityQueue* m_pQueue = nullptr;
  CMessage* m_pCurrentMessage = nullptr;
  unsigned m_nNextKey = 0;
  Services* m_pServices = nullptr;
};
