/*
 * Tests the resource lookup that takes the place of resources linked into a program. InitResource
 * finds the folders, AfxGetResourceHandle reads the XML index into a tree, FindResource turns a
 * name and type into a cached handle, and LoadResource reads the file behind it. Paths, index and
 * cache are shared by the whole process, so the fixture resets them around each test and builds a
 * fresh folder with its own index.
 */
#include "wximpl/resource/Resource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"
#include "wximpl/xml/XMLTree.h"

namespace {

constexpr int kDataCount = 150;  // more than the cache's growth step of 100

// Carries a number in the pointer value itself, as Win32 does for numeric ids; such a pointer must
// never be read through.
const char* Number(uintptr_t n) { return reinterpret_cast<const char*>(n); }

// Writes the lowest byte first, as bitmap files need: 1078 is 0x436 and becomes 36 04 00 00.
void PutLE(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An 8-bit bitmap file of 1,078 bytes: file header (14), info header (40)
// and a 256-colour palette, with no pixel rows.
std::string BitmapFile() {
  std::string bmp = "BM";
  PutLE(bmp, 1078, 4);  // file size
  PutLE(bmp, 0, 4);     // reserved
  PutLE(bmp, 1078, 4);  // offset of the pixels
  PutLE(bmp, 40, 4);    // info header size
  PutLE(bmp, 0, 4);     // width
  PutLE(bmp, 0, 4);     // height
  PutLE(bmp, 1, 2);     // planes
  PutLE(bmp, 8, 2);     // bits per pixel
  // The fields from the header size to the bits per pixel take 16 bytes; six more of 4 bytes
  // complete the 40.
  for (int i = 0; i < 6; ++i) PutLE(bmp, 0, 4);
  // Entry i is the grey with all three colours equal to i; 256 entries of 4 bytes take 1,024,
  // which brings the file to 1,078.
  for (int i = 0; i < 256; ++i) PutLE(bmp, static_cast<uint32_t>(i * 0x010101), 4);
  return bmp;
}

// Number 7 and the name LOGO occur under two types with different files, so the loaded bytes show
// which entry was picked.
std::string Index(const std::string& longHref) {
  std::string xml =
      "<?xml version=\"1.0\"?>\r\n<BVResource>\r\n"
      "<Section type=\"2\">\r\n"
      "<Resource ID=\"7\" href=\"logo.bmp\"/>\r\n"
      "<Resource ID=\"8\" href=\"tiny.bmp\"/>\r\n"
      "<Resource ID=\"LOGO\" href=\"logo.bmp\"/>\r\n"
      "</Section>\r\n"
      "<Section type=\"Text\">\r\n"
      "<Resource ID=\"7\" href=\"seven.txt\"/>\r\n"
      "<Resource ID=\"Logo\" href=\"logo.txt\"/>\r\n"
      "<Resource ID=\"ICON\" href=\"icon.txt\"/>\r\n"
      "<Resource ID=\"GONE\" href=\"missing.txt\"/>\r\n"
      "<Resource ID=\"LONG\" href=\"" + longHref + "\"/>\r\n"
      "<Resource ID=\"NOHREF\"/>\r\n"
      "</Section>\r\n"
      "<Section type=\"DATA\">\r\n";
  for (int i = 0; i < kDataCount; ++i) {
    xml += "<Resource ID=\"" + std::to_string(1000 + i) + "\" href=\"data/" + std::to_string(i) + ".bin\"/>\r\n";
  }
  return xml + "</Section>\r\n</BVResource>\r\n";
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, so that no path or index from an earlier test survives into this one.
    ResetResources();
    ::setenv("ORVANDEL_RESOURCES", dir.path().c_str(), 1);
    ASSERT_EQ(::mkdir(res().c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.file("PMPlugs").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((res() + "/data").c_str(), 0700), 0);
    // A path of 1,024 characters (resource folder, "/" and this href) whose
    // first 1,023 characters name another file.
    std::string longHref;
    const size_t room = 1024 - res().size() - 1;
    // Each folder uses 201 characters, and the loop ends when at most 210 remain, which keeps the
    // last name within the usual limit of 255. With room for 1,000 it makes four folders and
    // leaves 196: 192 letters and ".txt".
    while (room - longHref.size() > 210) {
      longHref += std::string(200, 'd') + "/";
      ASSERT_EQ(::mkdir((res() + "/" + longHref).c_str(), 0700), 0);
    }
    longHref += std::string(room - longHref.size() - 4, 'n') + ".txt";
    ASSERT_EQ(res().size() + 1 + longHref.size(), 1024u);
    ASSERT_TRUE(orvtest::WriteFile(res() + "/BVResource.xml", Index(longHref)));
    ASSERT_TRUE(orvtest::WriteFile(res() + "/logo.bmp", BitmapFile()));
    ASSERT_TRUE(orvtest::WriteFile(res() + "/tiny.bmp", "BM12345678"));
    ASSERT_TRUE(orvtest::WriteFile(res() + "/seven.txt", "seven"));
    ASSERT_TRUE(orvtest::WriteFile(res() + "/logo.txt", "logo text"));
    ASSERT_TRUE(orvtest::WriteFile(res() + "/icon.txt", "icon text"));
    // The path without its last character exists, so code that cut the path would load "cut"
    // instead of failing.
    ASSERT_TRUE(orvtest::WriteFile(res() + "/" + longHref.substr(0, longHref.size() - 1), "cut"));
    for (int i = 0; i < kDataCount; ++i) {
      ASSERT_TRUE(orvtest::WriteFile(res() + "/data/" + std::to_string(i) + ".bin", "data " + std::to_string(i)));
    }
  }
  // Runs before the fixture's members are destroyed, so the shared state is cleared while the
  // temporary folder is still there.
  void TearDown() override { ResetResources(); }

  std::string res() const { return dir.file("res"); }
  // Loads first and asks for the size afterwards. The string is built with that size because a
  // bitmap contains zero bytes.
  std::string Loaded(void* handle) {
    const unsigned char* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, handle)));
    if (!bytes) return "(null)";
    return std::string(reinterpret_cast<const char*>(bytes), SizeofResource(nullptr, handle));
  }

  orvtest::SavedEnvironment env;
  orvtest::TempDir dir;
};

TEST_F(ResourcesTest, InitResourceFindsBothFolders) {
  EXPECT_EQ(InitResource(), 1);
  EXPECT_EQ(std::string(GetOrvandelPath()), dir.path() + "/");
  EXPECT_EQ(std::string(GetResourcePath()), res());
  EXPECT_EQ(std::string(GetPMPlugPath()), dir.file("PMPlugs"));
  // Uninitialising keeps the folder path.
  UninitResource();
  EXPECT_EQ(std::string(GetResourcePath()), res());
}

TEST_F(ResourcesTest, InitResourceWithoutPlugInFolderKeepsTheResourceFolder) {
  ASSERT_EQ(::rmdir(dir.file("PMPlugs").c_str()), 0);
  // The result is 0 unless both folders are found, but the resource path is already set by then,
  // so 0 does not mean that nothing changed.
  EXPECT_EQ(InitResource(), 0);
  EXPECT_EQ(std::string(GetResourcePath()), res());
  EXPECT_EQ(std::string(GetPMPlugPath()), "");
}

TEST_F(ResourcesTest, InitResourceWithoutResourceFolderSetsNeitherPath) {
  // The plug-in folder still exists, yet its path stays empty too when the resource folder is
  // missing.
  ASSERT_EQ(::rename(res().c_str(), dir.file("elsewhere").c_str()), 0);
  EXPECT_EQ(InitResource(), 0);
  EXPECT_EQ(std::string(GetResourcePath()), "");
  EXPECT_EQ(std::string(GetPMPlugPath()), "");
  EXPECT_EQ(AfxGetResourceHandle(), nullptr);
}

TEST_F(ResourcesTest, LocateDirFindsOnlyFolders) {
  CString out = "unchanged";
  EXPECT_TRUE(locate_dir("PMPlugs", out));
  EXPECT_EQ(std::string(out), dir.file("PMPlugs"));
  out = "unchanged";
  EXPECT_FALSE(locate_dir("missing", out));
  // A plain file does not count as a folder, and a failed search leaves the output alone.
  EXPECT_FALSE(locate_dir("res/logo.txt", out));
  EXPECT_EQ(std::string(out), "unchanged");
}

TEST_F(ResourcesTest, NumbersFindTheirSectionAndMatchByNumberAfterwards) {
  ASSERT_EQ(InitResource(), 1);
  void* index = AfxGetResourceHandle();
  ASSERT_NE(index, nullptr);
  void* seven = FindResource(index, Number(7), Number(2));
  ASSERT_NE(seven, nullptr);
  // A bitmap resource comes without the 14-byte file header.
  EXPECT_EQ(Loaded(seven), BitmapFile().substr(14));

  // The index file changes: it is not read again, and the cache answers a
  // number whatever the type.
  ASSERT_TRUE(orvtest::WriteFile(res() + "/BVResource.xml", "<BVResource/>"));
  EXPECT_EQ(AfxGetResourceHandle(), index);
  // Under "Text" the index lists seven.txt for 7, but the number is already cached from the call
  // above, so the bitmap's handle comes back. The first lookup of a number thus decides all later
  // ones.
  EXPECT_EQ(FindResource(index, Number(7), "Text"), seven);
  EXPECT_EQ(FindResource(index, "7", "DATA"), seven);
  EXPECT_NE(FindResource(index, "ICON", "Text"), nullptr);  // still in the tree read first
}

TEST_F(ResourcesTest, TypesAndTextNamesMatchIgnoringCase) {
  ASSERT_EQ(InitResource(), 1);
  void* index = AfxGetResourceHandle();
  void* icon = FindResource(index, "icon", "TEXT");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(Loaded(icon), "icon text");
  EXPECT_EQ(FindResource(index, "Icon", "text"), icon);
  // ICON is cached by now, but for the type "Text"; unlike numbers, text names are matched
  // together with their type.
  EXPECT_EQ(FindResource(index, "ICON", "2"), nullptr);  // no such name in that type
}

TEST_F(ResourcesTest, EachTextNameHasItsOwnHandle) {
  ASSERT_EQ(InitResource(), 1);
  void* index = AfxGetResourceHandle();
  void* logo = FindResource(index, "LOGO", "Text");
  void* icon = FindResource(index, "ICON", "Text");
  // The same name under another type is a separate entry with its own handle and bytes.
  void* logoBitmap = FindResource(index, "LOGO", Number(2));
  ASSERT_NE(logo, nullptr);
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(logoBitmap, nullptr);
  EXPECT_NE(logo, icon);
  EXPECT_NE(logo, logoBitmap);
  EXPECT_EQ(FindResource(index, "logo", "text"), logo);
  EXPECT_EQ(Loaded(logo), "logo text");
  EXPECT_EQ(Loaded(icon), "icon text");
  EXPECT_EQ(Loaded(logoBitmap), BitmapFile().substr(14));
}

TEST_F(ResourcesTest, HandlesStayValidWhileTheCacheGrows) {
  ASSERT_EQ(InitResource(), 1);
  void* index = AfxGetResourceHandle();
  std::vector<void*> handles;
  // 150 entries pass the growth step of 100. Handles point to the cached items, so an item must
  // not move when the cache grows.
  for (int i = 0; i < kDataCount; ++i) {
    handles.push_back(FindResource(index, Number(static_cast<uintptr_t>(1000 + i)), "data"));
    ASSERT_NE(handles.back(), nullptr) << i;
  }
  EXPECT_EQ(Loaded(handles.front()), "data 0");
  EXPECT_EQ(Loaded(handles[120]), "data 120");
  // The first number is still found after the growth, and no second entry is made for it.
  EXPECT_EQ(FindResource(index, Number(1000), "data"), handles.front());
}

TEST_F(ResourcesTest, LoadResourceTable) {
  ASSERT_EQ(InitResource(), 1);
  void* index = AfxGetResourceHandle();
  const struct {
    const char* name;
    const char* type;
    std::string bytes;  // "(null)" when LoadResource gives null
  } rows[] = {
      {Number(7), Number(2), BitmapFile().substr(14)},  // 1,078 bytes give 1,064
      {Number(8), Number(2), "(null)"},                  // shorter than the bitmap file header
      {Number(7), "Text", BitmapFile().substr(14)},      // found by number: the bitmap
      {"ICON", "Text", "icon text"},                     // another type: the whole file
      {"GONE", "Text", "(null)"},                        // the file is missing
      {"LONG", "Text", "(null)"},                        // 1,024 characters: never cut
      {"NOHREF", "Text", "(null)"},
  };
  for (const auto& r : rows) {
    void* handle = FindResource(index, r.name, r.type);
    // The handle comes from the index alone, so it exists even for a missing file or an absent
    // href; the failure shows only on loading. Row order matters too: the first row caches number
    // 7, which the third then finds under "Text".
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Loaded(handle), r.bytes);
  }
  EXPECT_EQ(Loaded(FindResource(index, Number(7), Number(2))).size(), 1064u);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

TEST_F(ResourcesTest, FreeClearsDataAndSize) {
  ASSERT_EQ(InitResource(), 1);
  // The handle is the cached item itself, which lets the test look at its data and size.
  tRscItem* icon = static_cast<tRscItem*>(FindResource(AfxGetResourceHandle(), "ICON", "Text"));
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(LoadResource(nullptr, icon), nullptr);
  ASSERT_NE(LoadResource(nullptr, icon), nullptr);  // a second load frees the first bytes
  // "icon text" has 9 bytes; the second load replaces the data rather than adding to it.
  EXPECT_EQ(SizeofResource(nullptr, icon), 9u);
  EXPECT_EQ(BVFreeResource(nullptr, icon), 0);
  EXPECT_EQ(icon->data, nullptr);
  EXPECT_EQ(icon->size, 0u);
  // The first release left the data null, and releasing again still gives 0.
  EXPECT_EQ(BVFreeResource(nullptr, icon), 0);
}

TEST_F(ResourcesTest, WithoutIndexNothingIsFound) {
  ASSERT_EQ(::unlink((res() + "/BVResource.xml").c_str()), 0);
  ASSERT_EQ(InitResource(), 1);
  // The failed read gives null once; the next call gives an empty tree that has a root without
  // children.
  EXPECT_EQ(AfxGetResourceHandle(), nullptr);
  void* empty = AfxGetResourceHandle();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(static_cast<CXMLTree*>(empty)->m_pRoot->m_pChild, nullptr);
  EXPECT_EQ(FindResource(empty, Number(7), Number(2)), nullptr);
  EXPECT_EQ(FindResource(empty, "ICON", "Text"), nullptr);
  // A null index is accepted and finds nothing.
  EXPECT_EQ(FindResource(nullptr, "ICON", "Text"), nullptr);
}

TEST_F(ResourcesTest, BrokenIndexStaysEmpty) {
  // The text breaks off inside the entry for 7. Nothing read before the break is kept, so 7 is not
  // found.
  ASSERT_TRUE(orvtest::WriteFile(res() + "/BVResource.xml", "<BVResource><Section type=\"2\"><Resource ID=\"7\""));
  ASSERT_EQ(InitResource(), 1);
  EXPECT_EQ(AfxGetResourceHandle(), nullptr);
  EXPECT_EQ(FindResource(AfxGetResourceHandle(), Number(7), Number(2)), nullptr);
}

TEST(StartUpFolders, CacheDataPathIsTheDataFolderInTheUsersCacheFolder) {
  orvtest::SavedEnvironment env;
  orvtest::TempDir dir;
  // Redirects the home folder, so the user's real cache is left alone.
  ASSERT_TRUE(orvtest::UseTempHome(dir.file("home")));
  EXPECT_EQ(std::string(GetCacheDataPath()), dir.file("home") + "/.cache/Orvandel/data/");
  struct stat st;
  // The folder must exist once its path has been handed out.
  EXPECT_EQ(::stat(dir.file("home/.cache/Orvandel/data").c_str(), &st), 0);
  ::setenv("ORVANDEL_RESOURCES", dir.file("none").c_str(), 1);
  // A resource setting that names no existing folder gives an empty path, and locate_dir then
  // finds nothing.
  EXPECT_EQ(std::string(GetOrvandelPath()), "");
  CString out;
  EXPECT_FALSE(locate_dir("res", out));
}

}  // namespace
