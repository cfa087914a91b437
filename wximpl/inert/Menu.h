// CMenu: no menu is shown on this platform. Every call answers 0 and a
// sub-menu is never found. The calls are virtual so that a test can stand
// a recording menu in for this one and see what the code asks of a menu.
// Browser's thread only.
#pragma once

#include "wximpl/base/Win32Types.h"

class CWnd;

#define MF_STRING 0x0000u
#define MF_BYCOMMAND 0x0000u
#define MF_ENABLED 0x0000u
#define MF_UNCHECKED 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_BYPOSITION 0x0400u
#define MF_SEPARATOR 0x0800u
#define TPM_LEFTALIGN 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_RETURNCMD 0x0100u

class CMenu {
 public:
  virtual ~CMenu() = default;
  virtual BOOL AppendMenu(UINT, UINT_PTR = 0, LPCSTR = nullptr) { return 0; }
  virtual BOOL DeleteMenu(UINT, UINT) { return 0; }
  virtual UINT GetMenuItemCount() const { return 0; }
  virtual BOOL LoadMenu(UINT) { return 0; }
  virtual BOOL RemoveMenu(UINT, UINT) { return 0; }
  virtual BOOL TrackPopupMenu(UINT, int, int, CWnd*, LPCRECT = nullptr) { return 0; }
  virtual UINT EnableMenuItem(UINT, UINT) { return 0; }
  virtual UINT CheckMenuItem(UINT, UINT) { return 0; }
  virtual BOOL ModifyMenu(UINT, UINT, UINT_PTR = 0, LPCSTR = nullptr) { return 0; }
  virtual CMenu* GetSubMenu(int) const { return nullptr; }
};
