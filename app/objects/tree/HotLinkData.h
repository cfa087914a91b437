// CHotLinkData: the link from an object to a message of the project's
// message center (the "Msg" item of a record; the older "HtLnk" item is
// turned into a message of its own). Running the link shows the message.
// The part is always used inside an object that is also an identity
// (CSerialNum), whose instance part is the message's owner.
//
// CHotLink: a tree item that is only a hot link, a tree part and an
// identity; play commands never mark it as played.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "wximpl/string/String.h"

class CMenu;
class CXMLTree;

class CHotLinkData {
 public:
  static constexpr int kNoMessage = -1;
  // The display kind of the messages made from "HtLnk" links.
  static constexpr int kLinkDisplayKind = 4;
  static constexpr unsigned kCmdRunHotLink = 34219;

  CHotLinkData() = default;
  virtual ~CHotLinkData() = default;

  // The object's attribute tree (null here).
  virtual CXMLTree* GetXMLAttributeData() { return nullptr; }
  void SetMessage(int messageId) { m_nMessageId = messageId; }
  CHotLinkData* Init(int messageId) {
    m_nMessageId = messageId;
    return this;
  }
  // Reads "Msg" (the load offset added unless -1), else "HtLnk"; a
  // malformed value ends the reading quietly. 1.
  virtual int Load(const CString& record);
  // With no message linked, passes the run-hot-link command with flags 0 to
  // the menu's EnableMenuItem.
  virtual void DisableMenuItems(CMenu* menu);
  // " (Msg) %d "; marks the message as used.
  virtual CString GetStringToSave();
  // Shows the linked message; 0 when the part has no identity around it.
  virtual int RunHotLink();
  // As RunHotLink for a message that exists and is not a link message;
  // else 0.
  int RunHotLinkIfInternal();

  int m_nMessageId = kNoMessage;
};

class CHotLink : public CTreeData, public CHotLinkData, public CSerialNum {
 public:
  explicit CHotLink(int entry);

  int Load(const CString& record) override;
  CString GetStringToSave() override;
  void OnCommand(unsigned command) override;
  int LoadMenu(CMenu* /*menu*/) override { return 0; }
  void DisableMenuItems(CMenu* menu) override;
  int GetIconIndex() override { return 5; }

 protected:
  bool IsHotLinkItem() const override { return true; }
};
