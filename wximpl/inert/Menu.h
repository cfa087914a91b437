// CMenu: no menu is shown on this platform. Every call answers 0 and a
// sub-menu is never found. Browser's thread only.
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
  BOOL AppendMenu(UINT, UINT_PTR = 0, LPCSTR = nullptr) { return 0; }
  BOOL DeleteMenu(UINT, UINT) { return 0; }
  UINT GetMenuItemCount() const { return 0; }
  BOOL LoadMenu(UINT) { return 0; }
  BOOL RemoveMenu(UINT, UINT) { return 0; }
  BOOL TrackPopupMenu(UINT, int, int, CWnd*, LPCRECT = nullptr) { return 0; }
  UINT EnableMenuItem(UINT, UINT) { return 0; }
  UINT CheckMenuItem(UINT, UINT) { return 0; }
  BOOL ModifyMenu(UINT, UINT, UINT_PTR = 0, LPCSTR = nullptr) { return 0; }
  CMenu* GetSubMenu(int) const { return nullptr; }
};
