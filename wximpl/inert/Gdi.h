// GDI handle calls that create and draw nothing on this platform: creations
// give null handles, drawing and queries give 0, and records passed by
// pointer are left untouched. The drawing functions that do work (fonts,
// bitmaps, drawing contexts) are elsewhere. Any thread.
#pragma once

#include "wximpl/base/Win32Types.h"

class CBitmap;

inline HPEN CreatePen(int, int, COLORREF) { return nullptr; }
inline HBRUSH CreateSolidBrush(COLORREF) { return nullptr; }
inline HBRUSH CreateBrushIndirect(const void*) { return nullptr; }
inline HDC CreateCompatibleDC(HDC) { return nullptr; }
inline HBITMAP CreateDIBSection(HDC, const void*, UINT, void**, HANDLE, DWORD) { return nullptr; }
inline HBITMAP CreateCompatibleBitmap(HDC, int, int) { return nullptr; }
inline HBITMAP CreateBitmap(int, int, UINT, UINT, const void*) { return nullptr; }
inline HRGN CreatePolygonRgn(const POINT*, int, int) { return nullptr; }
inline HGDIOBJ GetStockObject(int) { return nullptr; }

inline HGDIOBJ SelectObject(void*, const CBitmap&) { return nullptr; }
inline int SetBkMode(HDC, int) { return 0; }
inline COLORREF SetBkColor(HDC, COLORREF) { return 0; }
inline COLORREF SetTextColor(HDC, COLORREF) { return 0; }
inline UINT SetTextAlign(HDC, UINT) { return 0; }
inline BOOL TextOut(HDC, int, int, LPCSTR, int) { return 0; }
inline BOOL ExtTextOut(HDC, int, int, UINT, const RECT*, LPCSTR, UINT, const int*) { return 0; }
inline BOOL BitBlt(HDC, int, int, int, int, HDC, int, int, DWORD) { return 0; }
inline BOOL Ellipse(HDC, int, int, int, int) { return 0; }
inline BOOL FrameRgn(HDC, HRGN, HBRUSH, int, int) { return 0; }
inline BOOL PtInRegion(HRGN, int, int) { return 0; }
inline COLORREF GetPixel(HDC, int, int) { return 0; }
inline int GetDeviceCaps(HDC, int) { return 0; }
inline int GetTextFace(HDC, int, LPSTR) { return 0; }
inline BOOL GetTextMetrics(HDC, void*) { return 0; }
inline BOOL GetTextExtentPoint32(HDC, LPCSTR, int, LPSIZE) { return 0; }
inline void FrameRect(void*, const _RECT*, void*) {}
