/*
 * Converts a message link to and from its " (Msg) <id>" record text. Load clears the old id first,
 * so each early return leaves the item without a link.
 */
#include "app/objects/HotLinkData.h"

#include "app/base/project/Profile.h"

namespace {
constexpr const char* kMsgTag = "Msg";
}  // namespace

void CHotLinkData::Load(CProfile& profile) {
  m_nMessageId = kNoMessage;
  if (!profile.SetLabelInBuffer(CString(kMsgTag))) return;
  int id = kNoMessage;
  try {
    profile.GetIntegerFromBuffer(&id);
  } catch (const CProfileError&) {
    return;
  }
  m_nMessageId = id;
}

CString CHotLinkData::GetStringToSave() const {
  CString text;
  if (m_nMessageId != kNoMessage) text.Format(" (%s) %d", kMsgTag, m_nMessageId);
  return text;
}
