// The seam through which the scene objects reach the message center, which
// lies above this layer: the object store reads the message records of its
// INDEPENDENT_OBJECTS section through it; the hot-link parts add the
// messages made from their older link text, display the linked message,
// ask for its display kind and mark it as used when they are written. The message center
// installs the real implementation when it is created; tests install
// recording fakes. The defaults answer as an application without a message
// center: nothing is stored or shown, and no message is found.
//
// Installing keeps the pointer, not the object: the installer keeps it alive
// until it installs null (which restores the default).
// Threads: the browser's thread only.
#pragma once

#include "wximpl/geometry/Rect.h"
#include "wximpl/string/String.h"

class COVProfile;
class CXMLTree;

// A message record: the content of a message as it passes into and out of
// the message center. A copy copies every field and text.
struct MSG_STRUCT {
  unsigned long m_nInstance = 0;
  unsigned long m_nSerial = 0;
  int m_nDisplayKind = 0;
  int m_nThird = 0;
  int m_nContentKind = 0;
  CString m_strAddress;
  CString m_strText;
  int m_nFifth = 0;
  int m_nPopupFlags = 28;
  CString m_strPopupCaption;
  int m_nPopupValue = -1;
  CRect m_PopupRect;
  int m_bSavable = 1;
};

class IMessageServices {
 public:
  virtual ~IMessageServices() = default;

  // Reads the reader's current record as a message of instance part owner
  // and stores it; 1, or 0 when the record cannot be read (no message).
  // made, when given, takes the new message (null when none).
  virtual int LoadSingleMessage(COVProfile& /*reader*/, unsigned long /*owner*/, void** made = nullptr) {
    if (made) *made = nullptr;
    return 0;
  }
  // Stores a new message with the record's content.
  virtual void AddMessageEx(const MSG_STRUCT& /*message*/) {}
  // Offers the message of the identity to the page and shows it; objectId
  // is the unique text of the caller, attributes the clicked object's
  // attribute values (may be null).
  virtual void DisplayMessage(unsigned long /*owner*/, int /*id*/, const CString& /*objectId*/,
                              CXMLTree* /*attributes*/) {}
  // The display kind of the message of the identity; -1 when there is none.
  virtual int FindMessageDisplayKind(unsigned long /*owner*/, int /*id*/) { return -1; }
  // Marks the message of instance part 0 and serial number id as used by a
  // saved object.
  virtual void SetMessageInUse(unsigned /*id*/) {}
  // A copy under the owner and a new serial number; -1 when the message is
  // not found.
  virtual int DuplicateMessage(unsigned long /*owner*/, int /*id*/) { return -1; }
};

// The installed services, or the defaults; never null.
IMessageServices& MessageServices();
// Install an implementation; null restores the default.
void InstallMessageServices(IMessageServices* services);
