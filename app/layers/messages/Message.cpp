/*
 * Holds one message's content, identity and display state. Show drives the display timer and the
 * shown mark together, and the timer's callback goes to the current message center, which ends the
 * display. GetMsgStruct and SetMsgStruct exchange the content with plain records, and serial
 * numbers pass through SetSerial so that the live identities follow them. The remaining helpers
 * search text, shorten paths and write a redirect page.
 */
#include "app/layers/messages/Message.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/base/services/AppServices.h"
#include "app/base/shared/Paths.h"
#include "app/layers/messages/MessageCenter.h"
#include "app/objects/identity/SerialNum.h"
#include "wximpl/file/Folders.h"
#include "wximpl/inert/WindowHandles.h"

CMessage::~CMessage() {
  StopTimer();
  CSerialNum::RemoveLiveSerial(m_nSerialNumber);
}

// With the old number removed before the new one is added, setting the same serial again still
// leaves it registered.
void CMessage::SetSerial(unsigned long serial) {
  CSerialNum::RemoveLiveSerial(m_nSerialNumber);
  m_nSerialNumber = serial;
  CSerialNum::AddLiveSerial(m_nSerialNumber);
}

void CMessage::Show(int on) {
  if (on) {
    StartTimer();
    m_bShown = 1;
    SendToClient();
  } else {
    StopTimer();
    m_pClientControl = nullptr;
    m_bShown = 0;
  }
}

// For example 2.9 seconds give 2000, while 4294968 seconds give 4294968000, which wraps to 704.
UINT CMessage::TimerInterval(double seconds) {
  // Whole seconds as an unsigned 32-bit number; the product wraps as the
  // 32-bit multiplication does.
  UINT whole = 0;
  // The range is tested before the cast because converting a double that does not fit into UINT is
  // undefined.
  if (seconds >= 4294967295.0)
    whole = 0xFFFFFFFFu;
  else if (seconds > 0)  // also false for a value that is not a number
    whole = static_cast<UINT>(std::trunc(seconds));
  return whole * 1000u;
}

void CMessage::StartTimer() {
  StopTimer();
  // The identifier SetTimer returns is kept for KillTimer; a 0 from a failed call reads as "no
  // timer" in StopTimer.
  m_nTimerId = SetTimer(AppServices().GetMainWindow(), kDisplayTimer, TimerInterval(m_dDisplayTime), &MessageEndProc);
}

void CMessage::StopTimer() {
  if (m_nTimerId == 0) return;
  KillTimer(AppServices().GetMainWindow(), m_nTimerId);
  m_nTimerId = 0;
}

void CMessage::SendToClient() {
  // A client-area message goes to the message client control of the
  // application core; no such control is ever registered on this platform.
  if (m_nDisplayKind == kClientArea) m_pClientControl = nullptr;
}

// The callback is static and gets no message, so it reaches the display through the current center
// and does nothing when there is none.
void CMessage::MessageEndProc(void*, UINT, UINT_PTR, DWORD) {
  if (CMessageCenter* center = CMessageCenter::Current()) center->MessageDone();
}

MSG_STRUCT CMessage::GetMsgStruct() const {
  MSG_STRUCT message;
  message.m_nInstance = m_nInstance;
  message.m_nSerial = m_nSerialNumber;
  message.m_nDisplayKind = m_nDisplayKind;
  message.m_nThird = m_nThird;
  message.m_nContentKind = m_nContentKind;
  message.m_strAddress = m_strAddress;
  message.m_strText = m_strText;
  message.m_nFifth = m_nFifth;
  message.m_nPopupFlags = m_nPopupFlags;
  message.m_strPopupCaption = m_strPopupCaption;
  message.m_nPopupValue = m_nPopupValue;
  message.m_PopupRect = m_PopupRect;
  message.m_bSavable = m_bSavable;
  return message;
}

// A content field added to MSG_STRUCT has to be copied both here and in GetMsgStruct, or
// duplicating a message loses it.
int CMessage::SetMsgStruct(const MSG_STRUCT& message) {
  m_nInstance = message.m_nInstance;
  SetSerial(message.m_nSerial);
  m_nDisplayKind = message.m_nDisplayKind;
  m_nThird = message.m_nThird;
  m_nContentKind = message.m_nContentKind;
  m_strAddress = message.m_strAddress;
  m_strText = message.m_strText;
  m_nFifth = message.m_nFifth;
  m_nPopupFlags = message.m_nPopupFlags;
  m_strPopupCaption = message.m_strPopupCaption;
  m_nPopupValue = message.m_nPopupValue;
  m_PopupRect = message.m_PopupRect;
  m_bSavable = message.m_bSavable;
  return m_nPopupFlags;
}

// Instance 0 with serial 17 gives "0_17"; serial 0 gives an empty text whatever the instance is.
CString CMessage::GetUniqSerial() const {
  CString text;
  if (m_nSerialNumber != 0)
    text.Format("%u_%u", static_cast<unsigned>(m_nInstance), static_cast<unsigned>(m_nSerialNumber));
  return text;
}

// In "a\\b\\c", read as five characters, the first backslash from the end is at index 3, the
// second at 1, and a third gives -1.
int CMessage::FindNthOccurence(const CString& text, char c, int n, bool fromEnd) {
  if (n < 1) return -1;
  const int length = text.GetLength();
  int found = 0;
  for (int step = 0; step < length; ++step) {
    const int i = fromEnd ? length - 1 - step : step;
    if (text.GetAt(i) == c && ++found == n) return i;
  }
  return -1;
}

// A path ending in a backslash becomes empty.
void CMessage::StripFile(CString& path) {
  const int slash = path.ReverseFind('\\');
  if (slash >= 0) path = path.Mid(slash + 1);
}

bool CMessage::SendMessageToFloatBrowser(const CString& address) {
  std::string target(static_cast<const char*>(OvConvertRelativeToAbsolutPath(address)));
  char folder[1024 + 1] = {};
  if (!GetTempPath(1024, folder)) return false;
  const std::string page = std::string(folder) + "~OVRedirect.html";
  // ";" would end the refresh's URL early; a double quote would end the
  // attribute the address stands in.
  std::string escaped;
  for (const char c : target) {
    if (c == ';')
      escaped += "%3B";
    else if (c == '"')
      escaped += "%22";
    else
      escaped += c;
  }
  std::FILE* file = std::fopen(page.c_str(), "w");
  if (!file) return false;
  std::fputs("<HTML>\n<HEAD>\n<TITLE>OV</TITLE>\n</HEAD>\n<BODY>\n", file);
  std::fprintf(file, "<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"0; URL=%s\">", escaped.c_str());
  std::fputs("</BODY>\n</HTML>\n", file);
  // Buffered text may reach the disk only on closing, so a failed write can still show up here.
  return std::fclose(file) == 0;
}
