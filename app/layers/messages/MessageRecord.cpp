// The message record of a project file and the MESSAGES section: the reader
// (CMessageCenter::LoadSingleMessage, Load) and the writer
// (CMessage::GetStringToSave, CMessageCenter::Save).
//
// A record: content kind, display kind, a third number, a fourth (floating)
// number that is not kept, a fifth number, then tagged parts in any order:
// "TX", "HTM", "IMG" or "SCRIPT" (the first present of these is the
// content), "SN" (the serial number, plus the load offset of an import),
// "AD" (read and dropped) and "POP" (caption, value, flags, rectangle).
#include <cmath>
#include <limits>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/EmptyEntries.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Paths.h"
#include "app/layers/messages/Message.h"
#include "app/layers/messages/MessageCenter.h"
#include "app/objects/identity/SerialNum.h"
#include "wximpl/file/File.h"
#include "wximpl/file/FileStatus.h"
#include "wximpl/inert/FileSearch.h"
#include "wximpl/util/Win32Util.h"

namespace {

constexpr const char* kSection = "MESSAGES";
constexpr const char* kTextTag = "TX";
constexpr const char* kHtmlTag = "HTM";
constexpr const char* kImageTag = "IMG";
constexpr const char* kScriptTag = "SCRIPT";
constexpr const char* kSerialTag = "SN";
constexpr const char* kAddressTag = "AD";
constexpr const char* kPopupTag = "POP";
constexpr const char* kDataFolder = ".\\data\\";
constexpr const char* kPressEscape = "Press ESC to abort the loading process";
// Progress is shown for every tenth record.
constexpr int kProgressStep = 10;
// The popup flags of a record whose "POP" part cannot be read.
constexpr int kBadPopupFlags = 5;
// The style of the warning of a resource that cannot be copied.
constexpr UINT kCopyWarningStyle = 32;

// The page's progress text: CR LF, the first line, CR LF, the second.
void ShowProgress(const char* format, int n) {
  IAppServices& app = AppServices();
  CString first;
  first.Format(format, n);
  CString text;
  text.Format("%c%c%s%c%c%s", 13, 10, static_cast<const char*>(first), 13, 10, app.IsLoading() ? kPressEscape : "");
  app.SetMessageText(text, 0, 0);
}

// The integer part of a popup value; false for a value out of the range of
// an int (or not a number).
bool TruncatedInt(double value, int& result) {
  if (!(value > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
        value < static_cast<double>(std::numeric_limits<int>::max()) + 1.0))
    return false;
  result = static_cast<int>(std::trunc(value));
  return true;
}

// Copies a resource file to target, its attributes cleared to their low 16
// bits first; warns (the system's error, then the string-table text with
// both paths) when the copy fails.
bool CopyResource(const CString& source, const CString& target, unsigned warning) {
  SetFileAttributes(target, GetFileAttributes(target) & 0xFFFFu);
  if (CopyFile(source, target, FALSE)) return true;
  OvDisplayLastError();
  CString text;
  text.Format(warning, static_cast<const char*>(source), static_cast<const char*>(target));
  OvWarningMessage(text, kCopyWarningStyle);
  return false;
}

}  // namespace

int CMessageCenter::LoadSingleMessage(COVProfile& reader, unsigned long instance, CMessage*& message) {
  message = nullptr;
  MSG_STRUCT record;
  record.m_nInstance = instance;
  record.m_nPopupFlags = 0;
  try {
    double fourth = 0;
    reader.GetIntegerFromBuffer(&record.m_nContentKind);
    reader.GetIntegerFromBuffer(&record.m_nDisplayKind);
    reader.GetIntegerFromBuffer(&record.m_nThird);
    reader.GetDoubleFromBuffer(&fourth);
    reader.GetIntegerFromBuffer(&record.m_nFifth);
  } catch (const CProfileError&) {
    OvWarningMessage(kMsgBadRecord);
    return 0;
  }
  try {
    if (reader.SetLabelInBuffer(CString(kTextTag))) {
      CString text;
      reader.GetStringFromBuffer(text);
      record.m_strText = CProfile::ConverLineToMultiLine(text);
    } else if (reader.SetLabelInBuffer(CString(kHtmlTag)) || reader.SetLabelInBuffer(CString(kImageTag))) {
      reader.GetStringFromBuffer(record.m_strAddress);
      // A project never comes from the internet here, so the address is
      // never one of the URL cache; a layer file's addresses are made
      // absolute.
      if (AppServices().IsLayerImport()) record.m_strAddress = OvConvertRelativeToAbsolutPath(record.m_strAddress);
    } else if (reader.SetLabelInBuffer(CString(kScriptTag))) {
      CString text;
      reader.GetStringFromBuffer(text);
      record.m_strText = CProfile::ConverLineToMultiLine(text);
    }
    if (reader.SetLabelInBuffer(CString(kSerialTag))) {
      int number = 0;
      reader.GetIntegerFromBuffer(&number);
      const unsigned long serial =
          static_cast<unsigned>(static_cast<unsigned>(number) + static_cast<unsigned>(CSerialNum::m_nSerialAdjust));
      // 0xFFFFFFFF is the written "no serial" and no identity: the record is
      // malformed like any other unreadable number.
      if (serial == CSerialNum::kNoSerialValue) return 0;
      record.m_nSerial = serial;
      CSerialNum::UpdateSerialGenerator(serial);
    }
    if (reader.SetLabelInBuffer(CString(kAddressTag))) {
      CString unused;
      reader.GetStringFromBuffer(unused);
    }
  } catch (const CProfileError&) {
    return 0;
  }
  if (reader.SetLabelInBuffer(CString(kPopupTag))) {
    try {
      CString caption;
      double value = 0;
      int flags = 0;
      CRect rect;
      reader.GetStringFromBuffer(caption);
      reader.GetDoubleFromBuffer(&value);
      reader.GetIntegerFromBuffer(&flags);
      reader.GetIntegerFromBuffer(&rect.left);
      reader.GetIntegerFromBuffer(&rect.top);
      reader.GetIntegerFromBuffer(&rect.right);
      reader.GetIntegerFromBuffer(&rect.bottom);
      int popupValue = -1;
      if (!TruncatedInt(value, popupValue)) throw CProfileError("Error reading parameters");
      record.m_strPopupCaption = caption;
      record.m_nPopupValue = popupValue;
      record.m_nPopupFlags = flags;
      record.m_PopupRect = rect;
    } catch (const CProfileError&) {
      record.m_strPopupCaption.Empty();
      record.m_nPopupValue = -1;
      record.m_nPopupFlags = kBadPopupFlags;
      record.m_PopupRect = CRect();
    }
  }
  record.m_bSavable = 1;
  message = AddMessageEx(record);
  return 1;
}

int CMessageCenter::Load(COVProfile& reader, unsigned long instance) {
  if (!reader.SetSection(kSection)) return 1;
  for (int n = 0;; ++n) {
    OvEnableUserInterrupt();
    CString key;
    key.Format("%d", n);
    if (!reader.GetNextStringToBuffer(key)) break;
    CMessage* message = nullptr;
    LoadSingleMessage(reader, instance, message);
    if (n % kProgressStep == 0) ShowProgress("Buffering (Messages - %d)", n);
  }
  return 1;
}

int CMessageCenter::Save(COVProfile& writer, const CString& folder) {
  if (m_Messages.IsEmpty()) return 1;
  writer.StartWritingSection(kSection);
  int n = 0;
  POSITION position = m_Messages.GetStartPosition();
  while (position) {
    unsigned key = 0;
    CMessage* message = nullptr;
    m_Messages.GetNextAssoc(position, key, message);
    if (!message->m_bSavable || !message->m_bInUse) continue;
    // The record is written whole: the section's reader joins the continued
    // chunks of a long line again.
    CString line;
    line.Format("%d = ", n);
    line += message->GetStringToSave(folder);
    writer.AddLine(line);
    if (n % kProgressStep == 0) ShowProgress("Saving (Messages - %d)", n);
    ++n;
    message->m_bInUse = 0;
  }
  writer.EndWrittingSection();
  return 1;
}

CString CMessage::ResourceText(const CString& folder) const {
  CString text = m_strAddress;
  CFileStatus status;
  if (folder.IsEmpty() || !CFile::GetStatus(m_strAddress, status)) return text;
  if (m_nContentKind == kImage) {
    // The file name after the last separator of either kind: paths here use
    // slashes, and a name cut at backslashes only would put the whole source
    // path after the folder.
    const CString name = OvGetFileName(m_strAddress);
    if (CopyResource(m_strAddress, folder + name, CMessageCenter::kMsgImageNotCopied)) text = kDataFolder + name;
  } else if (m_nContentKind == kHtml && m_strAddress.Find("http:") < 0 && m_strAddress.Find("https:") < 0 &&
             m_strAddress.Find("www") < 0) {
    const CString name = OvGetFileName(m_strAddress);
    if (CopyResource(m_strAddress, folder + name, CMessageCenter::kMsgPageNotCopied)) text = kDataFolder + name;
  }
  // A copy that failed leaves the record naming the file where it is, so
  // the message keeps its content and identity.
  return OvGetSavedResourceName(text, !folder.IsEmpty());
}

CString CMessage::GetStringToSave(const CString& folder) {
  // The display time is written in whole seconds; one that is no number or
  // beyond an int is written as 0 rather than converted out of range.
  const int seconds = std::isfinite(m_dDisplayTime) && std::fabs(m_dDisplayTime) < 2147483647.0
                          ? static_cast<int>(m_dDisplayTime)
                          : 0;
  CString record;
  record.Format("%s%d %d %d %d %d", "", m_nContentKind, m_nDisplayKind, m_nThird, seconds, m_nFifth);
  const char* tag = nullptr;
  CString content;
  switch (m_nContentKind) {
    case kText:
    case kScript:
      tag = m_nContentKind == kText ? kTextTag : kScriptTag;
      content = CProfile::ConverMultiLineToLine(m_strText);
      break;
    case kHtml:
    case kImage:
      tag = m_nContentKind == kHtml ? kHtmlTag : kImageTag;
      content = ResourceText(folder);
      break;
    default:
      break;
  }
  CString part;
  if (tag) part.Format(" (%s) <{>%s<}>", tag, static_cast<const char*>(content));
  record += part;
  part.Format(" (%s) %d", kSerialTag, static_cast<int>(static_cast<unsigned>(m_nSerialNumber)));
  record += part;
  if (m_nDisplayKind == kPopup) {
    part.Format(" (%s) <{>%s<}> %lf %d %d %d %d %d", kPopupTag, static_cast<const char*>(m_strPopupCaption),
                static_cast<double>(m_nPopupValue), m_nPopupFlags, m_PopupRect.left, m_PopupRect.top, m_PopupRect.right,
                m_PopupRect.bottom);
    record += part;
  }
  return record;
}
