// CHotLinkData: the message linked to an item (the "(Msg)" part of its
// record), shown when the item is flown or jumped to. In this form the link
// keeps its message id and running it shows nothing; the message center
// grows it.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CProfile;

class CHotLinkData {
 public:
  static constexpr int kNoMessage = -1;

  CHotLinkData() = default;
  virtual ~CHotLinkData() = default;

  // Reads the "(Msg)" part of the current record of profile; a missing or
  // malformed part leaves no link. Never throws.
  void Load(CProfile& profile);
  // " (Msg) %d", or empty without a link.
  CString GetStringToSave() const;
  // Shows the linked message (nothing in this form).
  virtual void RunHotLink() {}

  int m_nMessageId = kNoMessage;
};
