#include "app/objects/tree/HotLinkData.h"

#include "app/base/project/Profile.h"
#include "app/base/services/AppServices.h"
#include "app/objects/seams/MessageServices.h"
#include "wximpl/inert/Menu.h"

namespace {
constexpr const char* kMsgTag = "Msg";
constexpr const char* kOldLinkTag = "HtLnk";
// The content kind of an address.
constexpr int kContentAddress = 1;
// The oldest project-file version whose hot-link items carry serials.
constexpr const char* kSerialVersion = "4.00.000";
}  // namespace

int CHotLinkData::Load(const CString& record) {
  CProfile profile;
  profile.SetBuffer(record);
  try {
    if (profile.SetLabelInBuffer(CString(kMsgTag))) {
      int id = kNoMessage;
      profile.GetIntegerFromBuffer(&id);
      m_nMessageId = id == kNoMessage ? id : static_cast<int>(static_cast<unsigned>(id) +
                                                              static_cast<unsigned>(CSerialNum::m_nSerialAdjust));
      return 1;
    }
    if (!profile.SetLabelInBuffer(CString(kOldLinkTag))) return 1;
    CString link;
    profile.GetStringFromBuffer(link);
    if (!link.IsEmpty()) {
      MSG_STRUCT message;
      message.m_nSerial = CSerialNum::NextSerial();
      message.m_nDisplayKind = kLinkDisplayKind;
      message.m_nThird = 0;
      message.m_nContentKind = kContentAddress;
      message.m_strAddress = link;
      m_nMessageId = static_cast<int>(message.m_nSerial);
      MessageServices().AddMessageEx(message);
    }
    CString tip;
    profile.GetStringFromBuffer(tip);
    if (auto* tooltip = dynamic_cast<CTollTipData*>(this)) tooltip->m_strTollTip = tip;
  } catch (const CProfileError&) {
  }
  return 1;
}

void CHotLinkData::DisableMenuItems(CMenu* menu) {
  if (menu && m_nMessageId == kNoMessage) menu->EnableMenuItem(kCmdRunHotLink, 0);
}

CString CHotLinkData::GetStringToSave() {
  CString text;
  text.Format(" (%s) %d ", kMsgTag, m_nMessageId);
  MessageServices().SetMessageInUse(static_cast<unsigned>(m_nMessageId));
  return text;
}

int CHotLinkData::RunHotLink() {
  auto* identity = dynamic_cast<CSerialNum*>(this);
  // A hot-link part without an identity has no message owner to name: it
  // shows nothing rather than stop the viewer.
  if (!identity) return 0;
  MessageServices().DisplayMessage(identity->m_nInstance, m_nMessageId, identity->GetUniqSerial(),
                                   GetXMLAttributeData());
  return 1;
}

int CHotLinkData::RunHotLinkIfInternal() {
  auto* identity = dynamic_cast<CSerialNum*>(this);
  // Without an identity there is no owner to look the message up under: the
  // part shows nothing rather than end the process, which on this platform
  // is the browser's, as RunHotLink does.
  if (!identity) return 0;
  const int kind = MessageServices().FindMessageDisplayKind(identity->m_nInstance, m_nMessageId);
  if (kind < 0 || kind == kLinkDisplayKind) return 0;
  return RunHotLink();
}

CHotLink::CHotLink(int entry) : CTreeData(entry) {
  m_bShowInTree = 1;
  m_bCanBeMarked = 0;
}

int CHotLink::Load(const CString& record) {
  CHotLinkData::Load(record);
  CTreeData::Load(record);
  CSerialNum::Load(record);
  return 1;
}

CString CHotLink::GetStringToSave() {
  if (AppServices().GetFlyFileVersion().Compare(kSerialVersion) < 0 && !HasSerialNumber()) SetSerialNumber();
  return CHotLinkData::GetStringToSave() + CTreeData::GetStringToSave() + CSerialNum::GetStringToSave();
}

void CHotLink::OnCommand(unsigned command) {
  CTreeData::OnCommand(command);
  CSerialNum::OnCommand(command);
  // The deleted item's report to the page (command 34004) carries nothing
  // on this platform.
  if (command == kCmdFly) RunHotLink();
}

void CHotLink::DisableMenuItems(CMenu* menu) {
  CHotLinkData::DisableMenuItems(menu);
  CSerialNum::DisableMenuItems(menu);
}
