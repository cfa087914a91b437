// The Win32, COM and MFC calls without effect: their fixed results, outputs
// left untouched, and the few that must give something usable.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "wximpl/inert/ComError.h"
#include "wximpl/inert/CriticalSection.h"
#include "wximpl/inert/FileSearch.h"
#include "wximpl/inert/Gdi.h"
#include "wximpl/inert/Menu.h"
#include "wximpl/inert/Registry.h"
#include "wximpl/inert/RuntimeClass.h"
#include "wximpl/inert/SafeArray.h"
#include "wximpl/inert/System.h"
#include "wximpl/inert/WindowHandles.h"
#include "wximpl/inert/XmlDocument.h"
#include "platform/carbon/CarbonState.h"
#include "wximpl/window/Dialog.h"

namespace {

// Turns a returned handle or pointer into an integer, so that it fits the same table column as
// numeric results; a null pointer becomes 0.
intptr_t P(const void* p) { return reinterpret_cast<intptr_t>(p); }

// Fills a record with a canary pattern; Same tells whether it is still there.
template <typename T> struct Canary {
  // No byte of the pattern is zero, so a call that merely clears its output is noticed as well as
  // one that fills it. T must be a plain type that may be overwritten byte by byte.
  Canary() { std::memset(&value, 0xA5, sizeof value); }
  bool Same() const {
    T pattern;
    std::memset(&pattern, 0xA5, sizeof pattern);
    // Compares bytes instead of values, which works for arrays and for records without an equality
    // operator. Padding takes part too, and matches because memset filled it on both sides.
    return std::memcmp(&pattern, &value, sizeof value) == 0;
  }
  T value;
};

// The callbacks are plain functions and cannot capture a local variable, so they report through
// this flag. Once set it stays set until a test clears it.
bool g_callbackCalled = false;
// The assignment does two jobs: it records the call and returns true, which in Win32 asks an
// enumeration to go on.
BOOL CALLBACK_Window(HWND, LPARAM) { return g_callbackCalled = true; }
BOOL CALLBACK_Monitor(void*, HDC, LPRECT, LPARAM) { return g_callbackCalled = true; }

// Builds a table of named calls and runs them in one loop. Building the table runs none of them,
// since each row stores its call as a lambda. Rows about menus, run-time classes and the safe
// array capture the local objects above by reference, so the table must not outlive this function.
TEST(Inert, EveryCallGivesItsFixedResult) {
  CMenu menu;
  CRuntimeClass runtimeClass;
  CObject object;
  const CObject& constObject = object;
  // The braces zero the record, so the safe array starts from a variant with known contents rather
  // than stack remains.
  VARIANT variant{};
  COleSafeArray safeArray(variant);
  // A bitmap is never looked at: any storage stands for one.
  alignas(16) static char bitmapStorage[64];
  const CBitmap& bitmap = *reinterpret_cast<const CBitmap*>(bitmapStorage);
  struct Row {
    const char* name;
    // The common return type for all rows. Pointers go through P, and several unsigned results are
    // cast in the lambda, so one comparison serves handles, flags and counts alike.
    std::function<intptr_t()> call;
    intptr_t expected;
  };
  const std::vector<Row> rows = {
      // Registry
      {"RegOpenKeyEx", [] { return RegOpenKeyEx(HKEY_CURRENT_USER, "k", 0, KEY_READ, nullptr); }, 0},
      {"RegCreateKey", [] { return RegCreateKey(HKEY_CURRENT_USER, "k", nullptr); }, 0},
      {"RegQueryValueEx", [] { return RegQueryValueEx(nullptr, "v", nullptr, nullptr, nullptr, nullptr); }, 0},
      {"RegSetValueEx", [] { return RegSetValueEx(nullptr, "v", 0, REG_SZ, nullptr, 0); }, 0},
      {"RegDeleteKey", [] { return RegDeleteKey(nullptr, "k"); }, 0},
      {"RegDeleteValue", [] { return RegDeleteValue(nullptr, "v"); }, 0},
      {"RegEnumValue", [] { return RegEnumValue(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }, 0},
      {"RegCloseKey", [] { return RegCloseKey(nullptr); }, 0},
      // Messages, timers and window handles
      {"SendMessage", [] { return SendMessage(nullptr, 8u, 0, 0); }, 0},
      {"SetTimer", [] { return static_cast<intptr_t>(SetTimer(nullptr, 1u, 10u, nullptr)); }, 0},
      {"KillTimer", [] { return KillTimer(nullptr, 1u); }, 0},
      {"GetParent", [] { return P(GetParent(nullptr)); }, 0},
      {"AfxGetInstanceHandle", [] { return P(AfxGetInstanceHandle()); }, 0},
      {"AfxGetAppName", [] { return P(AfxGetAppName()); }, 0},
      {"GetWindowLong", [] { return GetWindowLong(nullptr, 0); }, 0},
      // Every key reads as up and not toggled, even one the host holds.
      {"GetKeyState",
       [] {
         // Both keys are marked as held before they are read; otherwise a result of 0 would prove
         // nothing.
         SetKeyHeld(0, true);
         SetKeyHeld(0x10, true);
         // The two states are joined with OR, so a single bit set for either key makes the row
         // fail. The value is stored before the keys are released again.
         const intptr_t state = GetKeyState(0) | GetKeyState(0x10);
         // The held keys are shared state outside this test, so they are released here to keep
         // later tests from seeing them.
         SetKeyHeld(0, false);
         SetKeyHeld(0x10, false);
         return state;
       },
       0},
      {"AfxRegisterWndClass", [] { return P(AfxRegisterWndClass(0u, nullptr, nullptr, nullptr)); }, 0},
      {"IsWindowVisible", [] { return IsWindowVisible(nullptr); }, 1},
      {"AfxIsValidAddress(null)", [] { return AfxIsValidAddress(nullptr, 4u); }, 0},
      {"AfxIsValidAddress(p)", [] { return AfxIsValidAddress("p", 1u, FALSE); }, 1},
      // GDI handles
      {"CreatePen", [] { return P(CreatePen(0, 1, 0)); }, 0},
      {"CreateSolidBrush", [] { return P(CreateSolidBrush(0)); }, 0},
      {"CreateBrushIndirect", [] { return P(CreateBrushIndirect(nullptr)); }, 0},
      {"CreateCompatibleDC", [] { return P(CreateCompatibleDC(nullptr)); }, 0},
      {"CreateCompatibleBitmap", [] { return P(CreateCompatibleBitmap(nullptr, 1, 1)); }, 0},
      {"CreateBitmap", [] { return P(CreateBitmap(1, 1, 1, 32, nullptr)); }, 0},
      {"CreatePolygonRgn", [] { return P(CreatePolygonRgn(nullptr, 0, 1)); }, 0},
      {"GetStockObject", [] { return P(GetStockObject(0)); }, 0},
      {"SelectObject(bitmap)", [&] { return P(SelectObject(nullptr, bitmap)); }, 0},
      {"SetBkMode", [] { return SetBkMode(nullptr, 1); }, 0},
      {"SetBkColor", [] { return static_cast<intptr_t>(SetBkColor(nullptr, 0xFFu)); }, 0},
      {"SetTextColor", [] { return static_cast<intptr_t>(SetTextColor(nullptr, 0xFFu)); }, 0},
      {"SetTextAlign", [] { return static_cast<intptr_t>(SetTextAlign(nullptr, 1u)); }, 0},
      {"TextOut", [] { return TextOut(nullptr, 0, 0, "t", 1); }, 0},
      {"ExtTextOut", [] { return ExtTextOut(nullptr, 0, 0, 0u, nullptr, "t", 1u, nullptr); }, 0},
      {"BitBlt", [] { return BitBlt(nullptr, 0, 0, 1, 1, nullptr, 0, 0, 0u); }, 0},
      {"Ellipse", [] { return Ellipse(nullptr, 0, 0, 1, 1); }, 0},
      {"FrameRgn", [] { return FrameRgn(nullptr, nullptr, nullptr, 1, 1); }, 0},
      {"PtInRegion", [] { return PtInRegion(nullptr, 0, 0); }, 0},
      {"GetPixel", [] { return static_cast<intptr_t>(GetPixel(nullptr, 0, 0)); }, 0},
      {"GetDeviceCaps", [] { return GetDeviceCaps(nullptr, 88); }, 0},
      {"GetTextFace", [] { return GetTextFace(nullptr, 0, nullptr); }, 0},
      {"GetTextMetrics", [] { return GetTextMetrics(nullptr, nullptr); }, 0},
      {"GetTextExtentPoint32", [] { return GetTextExtentPoint32(nullptr, "t", 1, nullptr); }, 0},
      // Menus
      {"AppendMenu", [&] { return menu.AppendMenu(MF_STRING, 1u, "item"); }, 0},
      {"DeleteMenu", [&] { return menu.DeleteMenu(0u, MF_BYPOSITION); }, 0},
      {"GetMenuItemCount", [&] { return static_cast<intptr_t>(menu.GetMenuItemCount()); }, 0},
      {"LoadMenu", [&] { return menu.LoadMenu(100u); }, 0},
      {"RemoveMenu", [&] { return menu.RemoveMenu(0u, MF_BYPOSITION); }, 0},
      {"TrackPopupMenu", [&] { return menu.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, nullptr); }, 0},
      {"EnableMenuItem", [&] { return static_cast<intptr_t>(menu.EnableMenuItem(1u, MF_GRAYED)); }, 0},
      {"CheckMenuItem", [&] { return static_cast<intptr_t>(menu.CheckMenuItem(1u, MF_CHECKED)); }, 0},
      {"ModifyMenu", [&] { return menu.ModifyMenu(0u, MF_BYPOSITION, 1u, "item"); }, 0},
      {"GetSubMenu", [&] { return P(menu.GetSubMenu(0)); }, 0},
      // Run-time classes
      {"CRuntimeClass::CreateObject", [&] { return P(runtimeClass.CreateObject()); }, 0},
      {"CObject::GetRuntimeClass", [&] { return P(object.GetRuntimeClass()); }, 0},
      {"CObject::IsKindOf", [&] { return object.IsKindOf(&runtimeClass); }, 0},
      {"CObject::IsKindOf const", [&] { return constObject.IsKindOf(&runtimeClass); }, 0},
      // COM error, strings, safe arrays
      {"_com_error::Description", [] { return static_cast<intptr_t>(_com_error(5u).Description().length()); }, 0},
      {"_com_error()::Description", [] { return P(static_cast<const char*>(_com_error().Description())); }, 0},
      {"SysAllocString", [] { return P(SysAllocString("text")); }, 0},
      {"COleSafeArray::GetDim", [&] { return static_cast<intptr_t>(safeArray.GetDim()); }, 0},
      {"COleSafeArray::GetOneDimSize", [&] { return static_cast<intptr_t>(safeArray.GetOneDimSize()); }, 0},
      {"SafeArrayAccessData", [] { return SafeArrayAccessData(nullptr, nullptr); }, 0},
      {"SafeArrayUnaccessData", [] { return SafeArrayUnaccessData(nullptr); }, 0},
      {"SafeArrayGetDim", [] { return static_cast<intptr_t>(SafeArrayGetDim(nullptr)); }, 0},
      {"SafeArrayGetLBound", [] { return SafeArrayGetLBound(nullptr, 1u, nullptr); }, 0},
      {"SafeArrayGetUBound", [] { return SafeArrayGetUBound(nullptr, 1u, nullptr); }, 0},
      // Files, processes and the system
      {"FindFirstFile", [] { return P(FindFirstFile("*.*", nullptr)); }, 0},
      {"FindNextFile", [] { return FindNextFile(nullptr, nullptr); }, 0},
      {"FindClose", [] { return FindClose(nullptr); }, 0},
      {"GetFileAttributes", [] { return static_cast<intptr_t>(GetFileAttributes("a")); }, 0},
      {"GetFileAttributesEx", [] { return GetFileAttributesEx("a", 0, nullptr); }, 0},
      {"SetFileAttributes", [] { return SetFileAttributes("a", 0u); }, 0},
      {"GetFileTime", [] { return GetFileTime(nullptr, nullptr, nullptr, nullptr); }, 0},
      {"FileTimeToLocalFileTime", [] { return FileTimeToLocalFileTime(nullptr, nullptr); }, 0},
      {"SetEndOfFile", [] { return SetEndOfFile(nullptr); }, 0},
      {"WriteFile", [] { return WriteFile(nullptr, "x", 1u, nullptr, nullptr); }, 0},
      {"WNetUseConnection",
       [] { return static_cast<intptr_t>(WNetUseConnection(nullptr, nullptr, "", "", 0u, nullptr, nullptr, nullptr)); },
       0},
      {"GetOpenFileName", [] { return GetOpenFileName(nullptr); }, 0},
      {"GetVersionEx", [] { return GetVersionEx(nullptr); }, 0},
      {"MAKELANGID", [] { return static_cast<intptr_t>(MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)); }, 0},
      {"ShellExecute", [] { return P(ShellExecute(nullptr, "open", "a.htm", nullptr, nullptr, 1)); }, 0},
      {"WinExec", [] { return static_cast<intptr_t>(WinExec("a", 1u)); }, 0},
      {"LocalFree", [] { return P(LocalFree(reinterpret_cast<HLOCAL>(0x10))); }, 0},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's name
  // tells which call it was.
  for (const Row& row : rows) EXPECT_EQ(row.call(), row.expected) << row.name;

  // The calls without a result run and change nothing visible.
  CCriticalSection section;
  // These four calls have no result to compare; the test passes if they return with the null
  // arguments given.
  section.Lock();
  SysFreeString(nullptr);
  FrameRect(nullptr, nullptr, nullptr);
  SetCurrentDirectory("/");
}

// Passes canary-filled records as outputs and checks afterwards that no byte changed. A caller of
// these functions therefore has to initialise its variables itself, because a result of 0 does not
// mean that an output was filled in.
TEST(Inert, OutputsStayUntouched) {
  Canary<HKEY> key;
  Canary<DWORD> type, length;
  Canary<BYTE[16]> data;
  Canary<char[16]> name;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "k", 0, KEY_READ, &key.value), 0);
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, "k", &key.value), 0);
  EXPECT_EQ(RegQueryValueEx(nullptr, "v", nullptr, &type.value, data.value, &length.value), 0);
  // The length canary is passed twice, for the name and for the data, so a write through either
  // argument would show.
  EXPECT_EQ(RegEnumValue(nullptr, 0, name.value, &length.value, nullptr, &type.value, data.value, &length.value), 0);
  // Checked once after all four registry calls: a change made by an earlier call would still be
  // visible here, though the failure does not say which call made it.
  EXPECT_TRUE(key.Same() && type.Same() && length.Same() && data.Same() && name.Same());

  Canary<WIN32_FIND_DATA> found;
  HANDLE search = FindFirstFile("/tmp/*", &found.value);
  // The handle is null, whereas a failed search in Win32 gives INVALID_HANDLE_VALUE. Code that
  // compares with that value alone would take this result for a running search.
  EXPECT_EQ(search, nullptr);
  // The null handle from the failed search is passed on as it is; the call has to accept it and
  // report that there is no further file.
  EXPECT_EQ(FindNextFile(search, &found.value), 0);
  EXPECT_TRUE(found.Same());

  Canary<RECT> rect;
  Canary<POINT> point;
  // A null window gives 0, and neither the rectangle nor the point is set to zeros.
  EXPECT_EQ(GetWindowRect(nullptr, &rect.value), 0);
  EXPECT_EQ(ScreenToClient(nullptr, &point.value), 0);
  EXPECT_TRUE(rect.Same() && point.Same());

  VARIANT variant{};
  COleSafeArray safeArray(variant);
  Canary<long> index;
  Canary<double> element;
  Canary<LONG> bound;
  // One canary serves three calls below: StringFromCLSID, SafeArrayAccessData and
  // CreateDIBSection. The pattern is not a null pointer, so storing null would count as a change.
  Canary<void*> bits;
  // For this call and the next only the outputs are checked, after the whole group has run.
  safeArray.GetElement(&index.value, &element.value);
  StringFromCLSID(GUID{}, &bits.value);
  EXPECT_EQ(SafeArrayGetLBound(nullptr, 1u, &bound.value), 0);
  EXPECT_EQ(SafeArrayGetUBound(nullptr, 1u, &bound.value), 0);
  EXPECT_EQ(SafeArrayAccessData(nullptr, &bits.value), 0);
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, 0u, &bits.value, nullptr, 0u), nullptr);
  EXPECT_TRUE(index.Same() && element.Same() && bound.Same() && bits.Same());

  Canary<MEMORYSTATUS> memory;
  // The first element is an output of GetFileTime and then the input of FileTimeToLocalFileTime.
  // Its pattern is no meaningful time, which does not matter as long as nothing is converted.
  Canary<FILETIME> times[3];
  GlobalMemoryStatus(&memory.value);
  EXPECT_EQ(GetFileTime(nullptr, &times[0].value, &times[1].value, &times[2].value), 0);
  EXPECT_EQ(FileTimeToLocalFileTime(&times[0].value, &times[1].value), 0);
  EXPECT_TRUE(memory.Same() && times[0].Same() && times[1].Same() && times[2].Same());
}

TEST(Inert, EnumerationsNeverCallBack) {
  // Cleared first, because the flag is shared by the whole file and the callbacks never reset it.
  g_callbackCalled = false;
  // The callbacks would answer true, so an enumeration that visited even one window or monitor
  // would set the flag.
  EXPECT_EQ(EnumWindows(CALLBACK_Window, 0), 0);
  EXPECT_EQ(EnumChildWindows(nullptr, CALLBACK_Window, 0), 0);
  EXPECT_EQ(EnumDisplayMonitors(nullptr, nullptr, CALLBACK_Monitor, 0), 0);
  EXPECT_FALSE(g_callbackCalled);
}

// Follows the smart pointers from the document to nodes and lists. All of them stay empty, yet
// members can still be called through them, so a chain of calls ends in empty text, zero or
// another empty pointer instead of a crash.
TEST(Inert, XmlDocumentIsNeverCreated) {
  IXMLDOMDocument2Ptr document;
  // In COM a result of 0 is S_OK, yet the pointer stays null. Success therefore has to be judged
  // by the pointer and not by this result.
  EXPECT_EQ(document.CreateInstance("Msxml2.DOMDocument.4.0"), 0);
  EXPECT_EQ(document.GetInterfacePtr(), nullptr);
  EXPECT_TRUE(document == nullptr);

  // Calls through the empty pointer reach the inert object and give empty results.
  EXPECT_EQ(document->loadXML("<a/>"), 0);
  EXPECT_EQ(document->selectSingleNode("a").GetInterfacePtr(), nullptr);
  EXPECT_EQ(document->createNode(1, "a", "").GetInterfacePtr(), nullptr);
  // The node obtained from an empty document is itself empty, and the calls below go through it in
  // the same way.
  IXMLDOMNodePtr node = document->GetfirstChild();
  EXPECT_EQ(node.GetInterfacePtr(), nullptr);
  EXPECT_EQ(node->GetnextSibling().GetInterfacePtr(), nullptr);
  EXPECT_EQ(node->Gettext().length(), 0u);
  EXPECT_EQ(node->Getxml().length(), 0u);
  // The missing attribute comes back as a value that converts to the number 0, so callers that
  // read numbers need no test of their own.
  EXPECT_EQ(static_cast<long>(node->getAttribute("x")), 0);
  // Neither this call nor the next has a checked result; they only have to return, even when the
  // empty node is appended to itself.
  node->setAttribute("x", 1);
  node->appendChild(node);
  // The list is empty too: its length is 0, and asking for item 0 gives an empty pointer rather
  // than failing.
  IXMLDOMNodeListPtr list = node->selectNodes("//a");
  EXPECT_EQ(list->Getlength(), 0);
  EXPECT_EQ(list->Getitem(0).GetInterfacePtr(), nullptr);
}

// With the allocate flag the function makes the buffer itself. The buffer argument then carries
// the address of the caller's pointer, cast to a string type, and the new text is stored through
// it; the size argument is 0.
TEST(Inert, FormatMessageAllocatesAValidText) {
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  struct Row {
    DWORD code;
    const char* text;
  };
  // An unknown code such as 12345 still yields an allocated text, only an empty one, so a caller
  // can print and free it without a test for null.
  const Row rows[] = {{1, "The handle is invalid."}, {2, "The operation failed."}, {12345, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    // Set to null in each round, so the ASSERT below shows that this very call stored a pointer.
    char* text = nullptr;
    const DWORD n =
        FormatMessage(flags, nullptr, row.code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPSTR)&text, 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, row.text);
    // The returned count leaves out the terminating zero, so it is 0 for the empty text.
    EXPECT_EQ(n, std::strlen(row.text));
    // The table of fixed results passes LocalFree the made-up address 0x10, so it must not assume
    // that a pointer came from FormatMessage.
    EXPECT_EQ(LocalFree(text), nullptr);
  }
}

TEST(Inert, FormatMessageFillsTheCallersBuffer) {
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM;
  char buffer[8];
  // Filled with a letter, so the terminating zero that the string comparison needs has to come
  // from the call itself.
  std::memset(buffer, 'x', sizeof buffer);
  // Eight bytes hold seven characters and the zero: the message is cut to "The han" and the result
  // is 7, not the length of the full text.
  EXPECT_EQ(FormatMessage(flags, nullptr, 1, 0, buffer, sizeof buffer, nullptr), 7u);
  EXPECT_STREQ(buffer, "The han");

  std::memset(buffer, 'x', sizeof buffer);
  // No text belongs to this code: the count is 0, but the zero is still written, which leaves a
  // valid empty string.
  EXPECT_EQ(FormatMessage(flags, nullptr, 12345, 0, buffer, sizeof buffer, nullptr), 0u);
  EXPECT_STREQ(buffer, "");

  std::memset(buffer, 'x', sizeof buffer);
  // With size 0 there is no room even for the terminating zero, so the buffer must stay as it was.
  EXPECT_EQ(FormatMessage(flags, nullptr, 1, 0, buffer, 0, nullptr), 0u);
  EXPECT_EQ(buffer[0], 'x');
  // A null buffer gives 0 although the size claims room for eight characters.
  EXPECT_EQ(FormatMessage(flags, nullptr, 1, 0, nullptr, 8, nullptr), 0u);
}

}  // namespace
