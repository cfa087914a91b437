// CMessage: one message of the project's message center: a plain text, an
// HTML page or address, an image or a script, identified like the scene
// objects by an instance part and a serial number ("%u_%u", empty without a
// serial number). The message registers its serial number with the live
// identities (CSerialNum), so that the serial generator never hands it out
// again after a wrap.
//
// Showing a message marks it as shown and starts its display timer (window
// timers never fire on this platform, and no message client control is ever
// registered, so a shown message only carries the mark). The message writes
// its own record (MessageRecord.cpp).
// Threads: the browser's thread only.
#pragma once

#include "app/objects/identity/ObjectManagerItem.h"
#include "app/objects/seams/MessageServices.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/geometry/Rect.h"
#include "wximpl/string/String.h"

class CMessage : public CObjectManagerItem {
 public:
  // Content kinds.
  static constexpr int kText = 0;
  static constexpr int kHtml = 1;
  static constexpr int kImage = 2;
  static constexpr int kScript = 3;
  // Display kinds: the message client area (the default), an external
  // browser window, a popup window.
  static constexpr int kClientArea = 3;
  static constexpr int kExternalBrowser = 4;
  static constexpr int kPopup = 5;
  // The main window's timer that ends a display.
  static constexpr UINT_PTR kDisplayTimer = 32;

  CMessage() = default;
  virtual ~CMessage();
  CMessage(const CMessage&) = delete;
  CMessage& operator=(const CMessage&) = delete;

  // on: starts the display timer, marks the message shown and hands it to
  // the client area. off: stops the timer, leaves the client, clears the
  // mark.
  void Show(int on);
  void StartTimer();
  void StopTimer();
  // The client control of a client-area message: none exists here.
  void SendToClient();
  void RemoveFromClient() { m_pClientControl = nullptr; }
  int GetPopupFlags() const { return m_nPopupFlags; }

  // The content in and out; SetMsgStruct returns the popup flags and leaves
  // the display state (shown, timer, client, display time, in use) alone.
  MSG_STRUCT GetMsgStruct() const;
  int SetMsgStruct(const MSG_STRUCT& message);
  // "%u_%u" of instance part and serial number; empty without a serial.
  CString GetUniqSerial() const;
  // Sets the serial number, keeping the live identities up to date.
  void SetSerial(unsigned long serial);

  // The message record of a project file (MessageRecord.cpp): when folder
  // is not empty, an image or local HTML file is copied into it and the
  // record names the copy (the file where it is when the copy fails).
  CString GetStringToSave(const CString& folder);

  // The display timer's interval in milliseconds: whole seconds (negative,
  // not a number: 0; at most 0xFFFFFFFF) times 1000 in 32-bit arithmetic.
  static UINT TimerInterval(double seconds);
  // The index (from the start of text) of the n-th occurrence of c,
  // counted from the start or, with fromEnd, from the end; -1 when there
  // are fewer.
  static int FindNthOccurence(const CString& text, char c, int n, bool fromEnd);
  // Replaces path by its part after the last backslash (unchanged without
  // one).
  static void StripFile(CString& path);
  // Writes a page to the temporary folder ("~OVRedirect.html") that sends
  // an external browser window on to address (made absolute, ";" escaped);
  // the page is not opened. Whether the page was written.
  static bool SendMessageToFloatBrowser(const CString& address);
  // The display timer's callback: the message center's MessageDone.
  static void MessageEndProc(void* window, UINT message, UINT_PTR timer, DWORD time);

  int m_bShown = 0;
  UINT_PTR m_nTimerId = 0;
  void* m_pClientControl = nullptr;
  unsigned long m_nInstance = 0;
  // Set through SetSerial only.
  unsigned long m_nSerialNumber = 0;
  int m_nDisplayKind = kClientArea;
  int m_nContentKind = kText;
  int m_nThird = 0;
  double m_dDisplayTime = 0.0;
  CString m_strAddress;
  CString m_strText;
  int m_nFifth = 0;
  int m_bSavable = 1;
  int m_bInUse = 0;
  CString m_strPopupCaption;
  int m_nPopupValue = -1;
  int m_nPopupFlags = 27;
  CRect m_PopupRect;

 private:
  // The record's resource text of an HTML or image address.
  CString ResourceText(const CString& folder) const;
};
