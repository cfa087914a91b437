/*
 * Pins the exact results of the Win32-style helpers, from text and number conversion, path
 * splitting and clocks to library loading and the calls that do nothing. Many buffers are filled
 * with marker bytes first, so the tests see both what a call writes and what it leaves alone.
 * Split() and ReadBetweenClocks() gather several outputs into one value for their tests. The tests
 * share no fixture; the one that changes the graphics library's global state resets it first.
 */
#include "wximpl/util/Win32Util.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/carbon/PluginWindowInfo.h"
#include "tests/support/Poll.h"
#include "wximpl/util/ComValue.h"
#include "wximpl/util/DynGdiPlus.h"

namespace {

TEST(Win32Util, CaseInsensitiveComparisons) {
  EXPECT_EQ(_strcmpi("Orvandel", "ORVANDEL"), 0);
  EXPECT_EQ(_stricmp("abc", "ABC"), 0);
  EXPECT_EQ(stricmp("abc", "ABC"), 0);
  EXPECT_LT(_stricmp("abc", "abd"), 0);
  // This order holds only if case is folded before comparing: as raw bytes 'B' (66) sorts before
  // 'a' (97).
  EXPECT_GT(_stricmp("B", "a"), 0);
  EXPECT_EQ(_strnicmp("HEADER1", "header2", 6), 0);
  EXPECT_NE(_strnicmp("HEADER1", "header2", 7), 0);
}

TEST(Win32Util, NumbersToText) {
  // Each row feeds one value to both widths. Radix 16 shows the two's complement bits, so -1 gives
  // eight digits from _itoa and sixteen from _i64toa, while radix 10 gives a signed number.
  // Radixes 8 and 2 give an empty text.
  struct Case {
    long long value;
    int radix;
    const char* itoa;
    const char* i64toa;
  } cases[] = {
      {0, 10, "0", "0"},
      {-1, 16, "FFFFFFFF", "FFFFFFFFFFFFFFFF"},
      {255, 16, "FF", "FF"},
      {-42, 10, "-42", "-42"},
      {5, 8, "", ""},
      {5, 2, "", ""},
      {INT_MIN, 10, "-2147483648", "-2147483648"},
      {INT_MIN, 16, "80000000", "FFFFFFFF80000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " radix " + std::to_string(c.radix));
    char buffer[40];
    // The marker fill proves that even an empty result writes its terminator.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(_itoa(static_cast<int>(c.value), buffer, c.radix), buffer);
    EXPECT_STREQ(buffer, c.itoa);
    EXPECT_EQ(_i64toa(c.value, buffer, c.radix), buffer);
    EXPECT_STREQ(buffer, c.i64toa);
  }
  char buffer[40];
  // The lowest value has no positive counterpart in 64 bits, so a conversion that simply negates
  // it first would overflow.
  EXPECT_STREQ(_i64toa(LLONG_MIN, buffer, 10), "-9223372036854775808");
  EXPECT_EQ(_atoi64("-9000000000"), -9000000000LL);
  EXPECT_EQ(_atoi64("12abc"), 12);
  EXPECT_EQ(_copysign(3.0, -0.0), -3.0);
  EXPECT_EQ(_copysign(-3.0, 1.0), 3.0);
  // Negative zero compares equal to zero, so only signbit can tell that the sign was copied.
  EXPECT_TRUE(std::signbit(_copysign(0.0, -1.0)));
}

TEST(Win32Util, MemoryFills) {
  char a[8] = "abcdefg", b[8];
  CopyMemory(b, a, sizeof a);
  EXPECT_STREQ(b, "abcdefg");
  // Clearing three of the eight bytes must stop before index 3, where 'd' is still expected.
  ZeroMemory(b, 3);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 'd');
  // A size of zero makes null pointers acceptable to both calls.
  CopyMemory(nullptr, nullptr, 0);
  ZeroMemory(nullptr, 0);
}

// Every output in a heap buffer of exactly its _MAX_* size, so that a write
// past it shows under AddressSanitizer.
struct SplitResult {
  std::string root, folder, name, ext;
};

// Runs _splitpath on the four buffers and copies the results out before they are freed. The arrays
// start zeroed, so the '?' put in each first byte is what reveals an output that was never
// written.
SplitResult Split(const char* path) {
  auto root = std::make_unique<char[]>(_MAX_DRIVE);
  auto folder = std::make_unique<char[]>(_MAX_DIR);
  auto name = std::make_unique<char[]>(_MAX_FNAME);
  auto ext = std::make_unique<char[]>(_MAX_EXT);
  for (char* p : {root.get(), folder.get(), name.get(), ext.get()}) p[0] = '?';
  _splitpath(path, root.get(), folder.get(), name.get(), ext.get());
  return {root.get(), folder.get(), name.get(), ext.get()};
}

TEST(Win32Util, SplitPath) {
  const std::string longName(300, 'n'), longExt = "." + std::string(300, 'e'),
                    longFolder(2000, 'd');
  // The root takes one leading slash and the folder keeps its trailing one, so "//x" splits into
  // "/", "/" and "x". The extension starts at the last dot after the last slash: "x.tar.gz" gives
  // "x.tar" and ".gz", while the dot in "a.b/c" stays in the folder.
  struct Case {
    std::string path;
    const char *root, *folder, *name, *ext;
  } cases[] = {
      {"/a/b/c.txt", "/", "a/b/", "c", ".txt"},
      {"/c.txt", "/", "", "c", ".txt"},
      {"dir/file", "", "dir/", "file", ""},
      {"x.tar.gz", "", "", "x.tar", ".gz"},
      {"a.b/c", "", "a.b/", "c", ""},
      {"", "", "", "", ""},
      {"/", "/", "", "", ""},
      {"folder/", "", "folder/", "", ""},
      {".hidden", "", "", "", ".hidden"},
      {"name.", "", "", "name", "."},
      {"//x", "/", "/", "x", ""},
      {"/usr/share/xplanet/images/earth.jpg", "/", "usr/share/xplanet/images/", "earth", ".jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SplitResult r = Split(c.path.c_str());
    EXPECT_EQ(r.root, c.root);
    EXPECT_EQ(r.folder, c.folder);
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.ext, c.ext);
  }
  // Parts longer than their outputs are cut to fit.
  SplitResult r = Split(("/" + longFolder + "/" + longName + longExt).c_str());
  EXPECT_EQ(r.root, "/");
  // The limit counts the terminator, and the closing slash survives the cut, which leaves _MAX_DIR
  // - 2 places for letters.
  EXPECT_EQ(r.folder, std::string(_MAX_DIR - 2, 'd') + "/");
  EXPECT_EQ(r.name, std::string(_MAX_FNAME - 1, 'n'));
  // Here the dot and the terminator take the two places.
  EXPECT_EQ(r.ext, "." + std::string(_MAX_EXT - 2, 'e'));
  // Null outputs and a null path.
  char name[_MAX_FNAME] = "?";
  _splitpath("/a/b.c", nullptr, nullptr, name, nullptr);
  EXPECT_STREQ(name, "b");
  // The name still holds "b" from the call above, so an empty text proves that a null path clears
  // the outputs it is given.
  _splitpath(nullptr, nullptr, nullptr, name, nullptr);
  EXPECT_STREQ(name, "");
}

// The time of day in microseconds, read the way the counter is documented.
long long WallMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One counter reading between two readings of the time of day.
struct tSandwich {
  long long before = 0, counter = 0, after = 0;
};

// The order of the three readings is what makes the bounds valid: the counter has to be read after
// one clock reading and before the other.
tSandwich ReadBetweenClocks() {
  tSandwich s;
  s.before = WallMicroseconds();
  LARGE_INTEGER c;
  EXPECT_EQ(QueryPerformanceCounter(&c), 1);
  s.counter = c.QuadPart;
  s.after = WallMicroseconds();
  return s;
}

TEST(Win32Util, PerformanceCounterAdvancesAMillionPerSecond) {
  LARGE_INTEGER frequency;
  ASSERT_EQ(QueryPerformanceFrequency(&frequency), 1);
  EXPECT_EQ(frequency.QuadPart, 1000000);
  // The frequency can also be stored in a plain 64-bit integer and must be the same there.
  LONGLONG f2 = 0;
  ASSERT_EQ(QueryPerformanceFrequency(&f2), 1);
  EXPECT_EQ(f2, 1000000);

  // The counter is the time of day in microseconds: each reading lies between
  // the clock's readings around it, and over a span of the clock's own
  // choosing (at least 50 ms, however long the machine takes) the counter
  // advances by what the clock advanced, within the readings around each end.
  // A counter in other units drifts out of these bounds whatever the load.
  const tSandwich start = ReadBetweenClocks();
  EXPECT_LE(start.before, start.counter);
  EXPECT_LE(start.counter, start.after);
  // Waiting is measured on the same clock from start.after, so a slow machine only lengthens the
  // span and does not upset the bounds below.
  ASSERT_TRUE(orvtest::PollUntil([&] { return WallMicroseconds() - start.after >= 50000; }));
  const tSandwich end = ReadBetweenClocks();
  EXPECT_LE(end.before, end.counter);
  EXPECT_LE(end.counter, end.after);
  const long long advanced = end.counter - start.counter;
  // The inner readings give the least possible advance and the outer ones the greatest. With a
  // start of 100, 102, 105 and an end of 50110, 50112, 50115, the counter advanced 50010, which
  // must lie between 50005 and 50015.
  EXPECT_GE(advanced, end.before - start.after);
  EXPECT_LE(advanced, end.after - start.before);
  EXPECT_GE(advanced, 50000);

  // The cast names the pointer type, since both LARGE_INTEGER and LONGLONG outputs are accepted.
  EXPECT_EQ(QueryPerformanceCounter(static_cast<LARGE_INTEGER*>(nullptr)), 0);
}

TEST(Win32Util, ClientRectIsTheWindowSize) {
  PluginWindowInfo window;
  window.x = 10;
  window.y = 20;
  window.width = 640;
  window.height = 480;
  // The client rectangle starts at its own origin, so the window's position of 10, 20 must not
  // appear in it. Starting at -1 shows that all four fields are written.
  RECT r = {-1, -1, -1, -1};
  EXPECT_EQ(GetClientRect(&window, &r), 1);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 480);
  EXPECT_EQ(GetClientRect(nullptr, &r), 0);
  EXPECT_EQ(GetClientRect(&window, nullptr), 0);
}

TEST(Win32Util, ProcessAndSystem) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
  SYSTEM_INFO info;
  // The pattern makes a field that the call leaves alone recognisable afterwards.
  std::memset(&info, 0xAB, sizeof info);
  GetSystemInfo(&info);
  EXPECT_EQ(info.dwNumberOfProcessors, static_cast<DWORD>(::sysconf(_SC_NPROCESSORS_ONLN)));
  EXPECT_EQ(info.dwPageSize, 0xABABABABu);  // no other field is written
}

TEST(Win32Util, FormattingIsBounded) {
  std::string big(5000, 'z');
  std::string buffer(2048, 'x');
  // The result is 0 whatever the length, so callers cannot use it as a character count.
  // WSPRINTF_MAX includes the terminator, and the bytes from that index on must keep their
  // markers.
  EXPECT_EQ(wsprintf(buffer.data(), "%s", big.c_str()), 0);
  EXPECT_EQ(std::strlen(buffer.c_str()), static_cast<size_t>(WSPRINTF_MAX - 1));
  EXPECT_EQ(buffer.substr(WSPRINTF_MAX), std::string(2048 - WSPRINTF_MAX, 'x'));
  char small[16];
  EXPECT_EQ(wsprintf(small, "%d-%s", 7, "ok"), 0);
  EXPECT_STREQ(small, "7-ok");

  char s[8];
  std::memset(s, 'x', sizeof s);
  // A size of 5 leaves four characters and a zero at index 4; index 5 is beyond the bound and
  // keeps its marker.
  EXPECT_EQ(_snprintf(s, 5, "%s", "abcdefgh"), 0);
  EXPECT_STREQ(s, "abcd");
  EXPECT_EQ(s[5], 'x');
}

TEST(Win32Util, DynamicLibraries) {
  HMODULE lib = LoadLibrary(ORV_TEST_DYNLIB);
  ASSERT_NE(lib, nullptr) << dlerror();
  typedef int (*AddFn)(int, int);
  AddFn add = reinterpret_cast<AddFn>(GetProcAddress(lib, "OrvTestDynLibAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(40, 2), 42);
  // Data symbols are found the same way as functions; the result is the variable's address, not
  // its value.
  int* value = reinterpret_cast<int*>(GetProcAddress(lib, "OrvTestDynLibValue"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 42);
  EXPECT_EQ(GetProcAddress(lib, "NoSuchSymbol"), nullptr);
  EXPECT_EQ(GetProcAddress(lib, nullptr), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "OrvTestDynLibAdd"), nullptr);
  // Symbols are kept local to the library.
  EXPECT_EQ(::dlsym(RTLD_DEFAULT, "OrvTestDynLibAdd"), nullptr);
  // Zero means success here, as with dlclose and unlike the Win32 call of this name; the null
  // handle below gives a non-zero result.
  EXPECT_EQ(FreeLibrary(lib), 0);

  HMODULE again = LoadLibraryEx(ORV_TEST_DYNLIB, nullptr, 0x8);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(FreeLibrary(again), 0);
  EXPECT_EQ(LoadLibrary("/nonexistent/libnothing.so"), nullptr);
  EXPECT_EQ(LoadLibrary(nullptr), nullptr);
  EXPECT_NE(FreeLibrary(nullptr), 0);
}

TEST(Win32Util, FunctionsWithoutEffectReturnTheirFixedResults) {
  // This text is handed to several of the calls below and must still read "keep" afterwards, so a
  // stray write shows.
  char buffer[8] = "keep";
  EXPECT_EQ(_mkdir("/nonexistent/x"), 0);
  EXPECT_EQ(CreateFile("f", 0, 0, nullptr, 0, 0, nullptr), nullptr);
  EXPECT_EQ(CopyFile("a", "b", 0), 0);
  EXPECT_EQ(DeleteFile("a"), 0);
  EXPECT_EQ(RemoveDirectory("a"), 0);
  LPSTR part = nullptr;
  EXPECT_EQ(GetFullPathName("a", sizeof buffer, buffer, &part), 0u);
  EXPECT_EQ(GetCurrentDirectory(sizeof buffer, buffer), 0u);
  EXPECT_EQ(GetModuleFileName(nullptr, buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetPrivateProfileString("s", "k", "d", buffer, sizeof buffer, "f"), 0u);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(part, nullptr);
  EXPECT_EQ(GetModuleHandle(nullptr), nullptr);

  // MoveToEx gets this point as its output for the old position and must leave it at 3.
  POINT p = {3, 4};
  EXPECT_EQ(DeleteObject(nullptr), 0);
  EXPECT_EQ(GetObject(nullptr, 0, nullptr), 0);
  EXPECT_EQ(DeleteDC(nullptr), 0);
  EXPECT_EQ(ReleaseDC(nullptr, nullptr), 0);
  EXPECT_EQ(Rectangle(nullptr, 0, 0, 1, 1), 0);
  EXPECT_EQ(MoveToEx(nullptr, 1, 1, &p), 0);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(LineTo(nullptr, 1, 1), 0);
  EXPECT_EQ(SelectObject(nullptr, nullptr), nullptr);
  EXPECT_EQ(GetDC(nullptr), nullptr);
  EXPECT_EQ(GetAsyncKeyState(0x10), 0);
  EXPECT_EQ(GetSystemMetrics(0), 0);
  EXPECT_EQ(Beep(440, 10), 0);

  GUID g;
  std::memset(&g, 0x5A, sizeof g);
  GUID before = g;
  // The result is 0 but the bytes stay as they were, so callers cannot count on a fresh
  // identifier.
  EXPECT_EQ(CoCreateGuid(&g), 0);
  EXPECT_TRUE(IsEqualGUID(g, before));
  EXPECT_EQ(CoInitialize(nullptr), 0);
  CoUninitialize();
  // The call has to return; a real trap here would end the test process.
  DebugBreak();
  SYSTEMTIME st;
  // Filling each byte with 0x11 makes the 16-bit year read 0x1111 for as long as nothing writes to
  // it.
  std::memset(&st, 0x11, sizeof st);
  GetLocalTime(&st);
  EXPECT_EQ(st.wYear, 0x1111);
  FILETIME ft = {7, 8};
  EXPECT_EQ(FileTimeToSystemTime(&ft, &st), 0);
  EXPECT_EQ(SystemTimeToFileTime(&st, &ft), 0);
  EXPECT_EQ(ft.dwLowDateTime, 7u);
  EXPECT_EQ(st.wYear, 0x1111);

  EXPECT_EQ(LoadImage(nullptr, "x", 0, 0, 0, 0), nullptr);
  EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
  EXPECT_EQ(GetIconInfo(nullptr, nullptr), 0);
  EXPECT_EQ(DrawIcon(nullptr, 0, 0, nullptr), 0);
  EXPECT_EQ(DestroyIcon(nullptr), 0);
  EXPECT_EQ(GetDriveType("/"), 0u);
  EXPECT_EQ(GetVolumeInformation("/", buffer, sizeof buffer, nullptr, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_STREQ(buffer, "keep");

  unsigned char block[4] = {1, 2, 3, 4};
  // Source and destination are the same block, and its last byte must still be 4 after both calls.
  MMX_ScaleColorMatrixX2(block, block, 2);
  MMX_ScaleHeightMatrixX2(block, block, 2);
  EXPECT_EQ(block[3], 4);
}

// Whatever a value is built from, it reads back as zero, VT_EMPTY or a null text. Joining two
// texts or passing one through a variant gives length 0 as well, so no code may store data in
// these types and expect it back.
TEST(Win32Util, ComValuesAreInert) {
  _variant_t v(3.5);
  EXPECT_EQ(static_cast<double>(v), 0.0);
  EXPECT_EQ(static_cast<float>(_variant_t(7L)), 0.0f);
  EXPECT_EQ(static_cast<long>(_variant_t("12")), 0);
  EXPECT_EQ(static_cast<VARIANT>(v).vt, VT_EMPTY);
  EXPECT_EQ(v.Detach().vt, VT_EMPTY);
  _bstr_t b("text", true);
  EXPECT_EQ(static_cast<const char*>(b), nullptr);
  EXPECT_EQ(b.copy(), nullptr);
  EXPECT_EQ(b.length(), 0u);
  EXPECT_EQ((b + _bstr_t("more")).length(), 0u);
  EXPECT_EQ(_bstr_t(_variant_t(b)).length(), 0u);
}

TEST(Win32Util, GraphicsLibraryIsNeverInitialised) {
  // The state is global and outlives a test. After a reset HaveLibrary() answers true, and the
  // first initialisation turns that to false, so the answer before it says nothing about a usable
  // library.
  dynGdiPlus::ResetForTest();
  EXPECT_TRUE(dynGdiPlus::HaveLibrary());
  INITDYNGDIPLUS();
  EXPECT_FALSE(dynGdiPlus::HaveLibrary());
  EXPECT_FALSE(dynGdiPlus::IsGdiPlusInit());
  INITDYNGDIPLUS();  // once per project; the marker is made once
  UNINITDYNGDIPLUS();
  UNINITDYNGDIPLUS();
  // Without this second reset the marker from above would remain, and the last check would pass
  // even if GDIPLUSINIT did nothing.
  dynGdiPlus::ResetForTest();
  GDIPLUSINIT();
  EXPECT_FALSE(dynGdiPlus::HaveLibrary());
}

}  // namespace
