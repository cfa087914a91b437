// The settings store: the platform's registry keeps nothing, so every read
// keeps the caller's default; with a backend that keeps values, writes read
// back, and the terrain cache size migrates from its older name.
#include "app/base/settings/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/app/base/MemoryRegistry.h"

namespace {

// The tests give a store one path for each of its three types and then write, read and remove
// values through it. With a MemoryRegistry installed, values survive and its stored bytes and
// write count can be inspected; without one, the tests show what callers get when nothing is kept.
// The terrain cache tests seed an older and a newer value name, then check the size returned and,
// where values are kept, what remains under both names.
CRegistry MakeStore() {
  CRegistry store;
  store.SetPath(REGISTRY_GLOBAL, "Software\\Orvandel\\Global");
  store.SetPath(REGISTRY_PRODUCT, "Software\\Orvandel\\Product");
  store.SetPath(REGISTRY_STATISTICS, "Software\\Orvandel\\Statistics");
  return store;
}

TEST(Registry, PlatformRegistryKeepsNothingSoDefaultsStay) {
  CRegistry store = MakeStore();
  for (REGISTRY_TYPE type : {REGISTRY_GLOBAL, REGISTRY_PRODUCT, REGISTRY_STATISTICS, static_cast<REGISTRY_TYPE>(3)}) {
    SCOPED_TRACE(static_cast<int>(type));
    // Write reports 1 even though nothing is kept, and even for type 3, which names no path. Its
    // result is therefore no proof that a value can be read back.
    EXPECT_EQ(store.Write(type, "Number", 42), 1);
    EXPECT_EQ(store.Write(type, "Real", 2.5), 1);
    EXPECT_EQ(store.Write(type, "Text", "written"), 1);
    // Read takes these variables by reference and must leave them alone when it returns 0, so
    // callers can preset their defaults.
    int number = 7;
    double real = 1.25;
    CString text("default");
    EXPECT_EQ(store.Read(type, "Number", number), 0);
    EXPECT_EQ(store.Read(type, "Real", real), 0);
    EXPECT_EQ(store.Read(type, "Text", text), 0);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(real, 1.25);
    EXPECT_STREQ(text, "default");
  }
  // A null text is the one write here that is refused.
  EXPECT_EQ(store.Write(REGISTRY_GLOBAL, "Text", static_cast<const char*>(nullptr)), 0);
}

TEST(Registry, SetPathOfAnotherTypeChangesNothing) {
  CRegistry store = MakeStore();
  // The result is 1 for ignored types as well, so only the paths checked below show that nothing
  // changed. The values 3 and -1 lie just outside either end of the range.
  EXPECT_EQ(store.SetPath(static_cast<REGISTRY_TYPE>(3), "Elsewhere"), 1);
  EXPECT_EQ(store.SetPath(static_cast<REGISTRY_TYPE>(-1), "Elsewhere"), 1);
  EXPECT_STREQ(store.GetPath(REGISTRY_GLOBAL), "Software\\Orvandel\\Global");
  EXPECT_STREQ(store.GetPath(REGISTRY_PRODUCT), "Software\\Orvandel\\Product");
  EXPECT_STREQ(store.GetPath(REGISTRY_STATISTICS), "Software\\Orvandel\\Statistics");
}

TEST(Registry, KeptValuesReadBackByKindAndPath) {
  // The backend has to outlive the reads below, since its destructor uninstalls it and its values
  // go with it.
  orvtest::MemoryRegistry memory;
  CRegistry store = MakeStore();
  EXPECT_EQ(store.Write(REGISTRY_GLOBAL, "Number", -42), 1);
  EXPECT_EQ(store.Write(REGISTRY_PRODUCT, "Real", 2.5), 1);
  EXPECT_EQ(store.Write(REGISTRY_STATISTICS, "Text", "New OVH Name"), 1);
  EXPECT_EQ(store.Write(REGISTRY_GLOBAL, "Empty", ""), 1);

  int number = 0;
  double real = 0;
  CString text;
  EXPECT_EQ(store.Read(REGISTRY_GLOBAL, "Number", number), 1);
  EXPECT_EQ(number, -42);
  EXPECT_EQ(store.Read(REGISTRY_PRODUCT, "Real", real), 1);
  EXPECT_EQ(real, 2.5);
  EXPECT_EQ(store.Read(REGISTRY_STATISTICS, "Text", text), 1);
  EXPECT_STREQ(text, "New OVH Name");
  // The text is stored with its terminating zero.
  const auto& stored = memory.keys["Software\\Orvandel\\Statistics"]["Text"].bytes;
  // The text has 12 characters, so 13 bytes are stored.
  EXPECT_EQ(stored.size(), std::strlen("New OVH Name") + 1);
  EXPECT_EQ(stored.back(), 0);

  // A value of another kind or path is missing: the default stays.
  number = 7;
  // The first two reads fail because the name exists only under another type's path; the third
  // finds its name, but the value there is a text.
  EXPECT_EQ(store.Read(REGISTRY_GLOBAL, "Real", number), 0);
  EXPECT_EQ(store.Read(REGISTRY_PRODUCT, "Number", number), 0);
  EXPECT_EQ(store.Read(REGISTRY_GLOBAL, "Empty", number), 0);
  EXPECT_EQ(number, 7);
  text = "default";
  EXPECT_EQ(store.Read(REGISTRY_GLOBAL, "Number", text), 0);
  EXPECT_STREQ(text, "default");

  // An integer of a type that names no path is handed over without a key.
  const int writes = memory.writes;
  EXPECT_EQ(store.Write(static_cast<REGISTRY_TYPE>(3), "Number", 5), 1);
  // The backend counts a call before it rejects the null key, so the count rises although nothing
  // is stored, and Write still returns 1.
  EXPECT_EQ(memory.writes, writes + 1);

  EXPECT_TRUE(store.RemoveValue(REGISTRY_GLOBAL, "Number"));
  // The first removal erased the value, so the second finds nothing and says so.
  EXPECT_FALSE(store.RemoveValue(REGISTRY_GLOBAL, "Number"));
  EXPECT_EQ(store.Read(REGISTRY_GLOBAL, "Number", number), 0);
  EXPECT_FALSE(store.Remove(static_cast<REGISTRY_TYPE>(3), "Anything"));
}

// The newer name wins whenever it is stored, and the older is then left in place. Otherwise an
// older value is limited to 1 through 2000, saved under the newer name and removed, so 5000
// becomes 2000; 15 is exempt and stays. A newer value is limited only in the result: 3000 returns
// 2000 but remains stored as 3000.
TEST(Registry, TerrainCacheSizeMigratesFromItsOlderName) {
  const struct {
    const char* name;
    int newer;  // -1: not stored
    int older;  // -1: not stored
    int size;   // the size the controller had
    int expected;
    int newerAfter;  // -1: not stored
    bool olderKept;
  } cases[] = {
      {"nothing stored", -1, -1, 30, 30, -1, false},
      {"older 15 is left alone", -1, 15, 30, 30, -1, true},
      {"older 5000 migrates clamped", -1, 5000, 30, 2000, 2000, false},
      {"older 0 migrates as 1", -1, 0, 30, 1, 1, false},
      {"older 500 migrates", -1, 500, 30, 500, 500, false},
      {"newer wins, clamped", 3000, 500, 30, 2000, 3000, true},
      {"newer 0 gives 1", 0, -1, 30, 1, 0, false},
      {"no size: nothing read", 100, 500, 0, 0, 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh backend for each row keeps one row's values from leaking into the next.
    orvtest::MemoryRegistry memory;
    CRegistry store = MakeStore();
    // The mark for an absent value is -1 and not 0, because a stored 0 is a case of its own that
    // yields 1.
    if (c.newer >= 0) store.Write(REGISTRY_GLOBAL, "TerrainCacheSize1", c.newer);
    if (c.older >= 0) store.Write(REGISTRY_GLOBAL, "TerrainCacheSize", c.older);

    EXPECT_EQ(ReadTerrainCacheSize(store, c.size), c.expected);

    int value = -1;
    EXPECT_EQ(store.Read(REGISTRY_GLOBAL, "TerrainCacheSize1", value), c.newerAfter >= 0 ? 1 : 0);
    if (c.newerAfter >= 0) {
      EXPECT_EQ(value, c.newerAfter);
    }
    // Only the result matters here, so the variable is reused without being preset.
    EXPECT_EQ(store.Read(REGISTRY_GLOBAL, "TerrainCacheSize", value), c.olderKept ? 1 : 0);
  }
}

TEST(Registry, TerrainCacheSizeKeepsTheDefaultOnThePlatformRegistry) {
  CRegistry store = MakeStore();
  // This write is dropped, so there is no 5000 to migrate and the size passed in comes back.
  store.Write(REGISTRY_GLOBAL, "TerrainCacheSize", 5000);
  EXPECT_EQ(ReadTerrainCacheSize(store, 30), 30);
}

}  // namespace
