// CMap: bucket placement and visiting order, the fixed bucket count, key
// kinds (integers, pointers, strings), and the asserted preconditions.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "wximpl/containers/LFCCMap.h"
#include "wximpl/string/String.h"

namespace {

std::string Bytes(const CString& s) { return std::string(static_cast<const char*>(s), s.GetLength()); }

// K and V appear only in the return type and cannot be deduced, so callers name all three.
// GetNextAssoc fills key and value and moves p, which becomes null after the last entry; an empty
// map starts with null and gives an empty vector.
template <class M, class K, class V>
std::vector<std::pair<K, V>> Visit(const M& map) {
  std::vector<std::pair<K, V>> out;
  POSITION p = map.GetStartPosition();
  while (p != nullptr) {
    K key{};
    V value{};
    map.GetNextAssoc(p, key, value);
    out.emplace_back(key, value);
  }
  return out;
}

using IntMap = CMap<int, int, int, int>;

std::vector<int> Keys(const IntMap& map) {
  std::vector<int> keys;
  for (const auto& kv : Visit<IntMap, int, int>(map)) keys.push_back(kv.first);
  return keys;
}

// The bucket is key / 16 modulo the bucket count: 288 / 16 = 18, and 18 % 17 = 1, while 272 / 16 =
// 17 gives bucket 0. The visiting order pinned here depends on both this placement and the
// insertion order.
TEST(CMap, BucketsAndVisitingOrder) {
  IntMap map;
  EXPECT_EQ(map.GetHashTableSize(), 17u);
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  // 16 and 288 fall into bucket 1; 0 to 15 and 272 into bucket 0; 40 into 2.
  for (int key : {16, 40, 5, 288, 0, 272, 15}) map[key] = key * 10;
  // For a map with entries the start is a marker, not an entry; the first GetNextAssoc turns it
  // into the first entry.
  EXPECT_EQ(map.GetStartPosition(), BEFORE_START_POSITION);
  // Buckets from 0 upwards, each chain newest first.
  EXPECT_EQ(Keys(map), (std::vector<int>{15, 272, 0, 5, 288, 16, 40}));
  for (const auto& kv : Visit<IntMap, int, int>(map)) EXPECT_EQ(kv.second, kv.first * 10);
}

TEST(CMap, BucketCountNeverChanges) {
  IntMap map;
  // 5000 entries in 17 buckets make chains of about 294, so lookups slow down as a map grows
  // unless InitHashTable gave it a larger count beforehand.
  for (int i = 0; i < 5000; ++i) map[i * 7] = i;
  EXPECT_EQ(map.GetCount(), 5000);
  EXPECT_EQ(map.GetHashTableSize(), 17u);
  int value = 0;
  EXPECT_TRUE(map.Lookup(4999 * 7, value));
  EXPECT_EQ(value, 4999);
  EXPECT_EQ(Keys(map).size(), 5000u);

  IntMap sized;
  sized.InitHashTable(3, FALSE);
  EXPECT_EQ(sized.GetHashTableSize(), 3u);
  for (int key : {0, 16, 32, 48}) sized[key] = 1;  // buckets 0, 1, 2, 0
  // Keys 0 and 48 share bucket 0 (48 / 16 = 3, 3 % 3 = 0), and 48 comes first because it was added
  // later.
  EXPECT_EQ(Keys(sized), (std::vector<int>{48, 0, 16, 32}));
}

TEST(CMap, LookupSetRemove) {
  CMap<int, int, CString, const CString&> map;
  // Reading with [] inserts the missing key, so the SetAt(7) below replaces a value instead of
  // adding an entry. That is why one entry is left once 7 is removed.
  EXPECT_TRUE(map[7].IsEmpty());  // a new entry's value starts empty
  map.SetAt(7, CString("seven"));
  map.SetAt(8, CString("eight"));
  CString out("none");
  EXPECT_TRUE(map.Lookup(7, out));
  EXPECT_EQ(Bytes(out), "seven");
  // A failed Lookup leaves the output as it was, so callers must test the result and not the
  // value.
  EXPECT_FALSE(map.Lookup(9, out));
  EXPECT_EQ(Bytes(out), "seven");
  EXPECT_TRUE(map.RemoveKey(7));
  EXPECT_FALSE(map.RemoveKey(7));
  EXPECT_EQ(map.GetCount(), 1);

  CMap<int, int, double, double> zeroes;
  EXPECT_EQ(zeroes[3], 0.0);
}

TEST(CMap, RemovingTheLastEntryFreesTheTableButKeepsItsSize) {
  IntMap map;
  map.InitHashTable(5);
  map[1] = 1;
  EXPECT_TRUE(map.RemoveKey(1));
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  EXPECT_EQ(map.GetHashTableSize(), 5u);
  map.InitHashTable(5);  // allowed again: the map is empty
  // Key 16 goes to bucket 1 of 5, so 80 is visited first.
  map[80] = 2;           // 80 / 16 = 5: bucket 0 of 5
  map[16] = 3;
  EXPECT_EQ(Keys(map), (std::vector<int>{80, 16}));
  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_EQ(map.GetHashTableSize(), 5u);
  map[3] = 4;
  EXPECT_EQ(map.GetCount(), 1);
}

// An emptied map (by its last key or by RemoveAll) holds nothing of what it
// held, places and visits new entries as a new map of its size would, and
// empties again.
TEST(CMap, AnEmptiedMapBehavesAsANewOne) {
  for (const bool byKey : {true, false}) {
    IntMap map;
    map.InitHashTable(5);
    for (int key : {80, 16, 3, 161}) map[key] = key;
    if (byKey) {
      // With 5 buckets, 16 is alone in bucket 1 and bucket 0 holds the chain 161, 3, 80. This
      // order therefore removes a bucket's only entry, a chain's head, a chain's tail and finally
      // the map's last entry.
      for (int key : {16, 161, 80, 3}) EXPECT_TRUE(map.RemoveKey(key));
    } else {
      map.RemoveAll();
    }
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    int value = 0;
    for (int key : {80, 16, 3, 161}) EXPECT_FALSE(map.Lookup(key, value));
    EXPECT_FALSE(map.RemoveKey(80));

    // Filled in step with the emptied map: 80 and 3 share bucket 0, 16 goes to 1 and 48 to 3. A
    // leftover entry or link in the emptied map would make the two visiting orders differ.
    IntMap fresh;
    fresh.InitHashTable(5);
    for (int key : {16, 80, 48, 3}) {
      map[key] = key * 2;
      fresh[key] = key * 2;
    }
    EXPECT_EQ(Keys(map), Keys(fresh));
    EXPECT_TRUE(map.Lookup(48, value));
    EXPECT_EQ(value, 96);
    EXPECT_TRUE(map.RemoveKey(48));
    EXPECT_EQ(map.GetCount(), 3);
    map.RemoveAll();
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    map.RemoveAll();  // an empty map empties again
    // An empty map may also take a different bucket count, not just its old one.
    map.InitHashTable(7);
    map[5] = 1;
    EXPECT_EQ(map.GetHashTableSize(), 7u);
    EXPECT_EQ(map.GetCount(), 1);
  }
}

TEST(CMap, PointerKeysCompareByAddress) {
  CMap<const char*, const char*, int, int> map;
  // Two named arrays have distinct addresses, whereas two equal string literals could be merged
  // into one and make the second Lookup succeed.
  static const char a[] = "key";
  static const char b[] = "key";
  map[a] = 1;
  int value = 0;
  EXPECT_TRUE(map.Lookup(a, value));
  EXPECT_FALSE(map.Lookup(b, value));
}

TEST(CMap, StringKeysCompareByText) {
  CMap<CString, const char*, int, int> byText;
  byText["alpha"] = 1;
  byText["beta"] = 2;
  // A copy at another address than the literal used for the insertion, so a hit can only come from
  // comparing the text.
  std::string alpha("alpha");
  int value = 0;
  EXPECT_TRUE(byText.Lookup(alpha.c_str(), value));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(byText.RemoveKey("beta"));

  CMap<CString, const CString&, CString, const CString&> strings;
  // 300 keys in 17 buckets must share chains, so finding "key 123" takes comparisons within a
  // chain and not only the right bucket.
  for (int i = 0; i < 300; ++i) {
    CString key;
    key.Format("key %d", i);
    CString v;
    v.Format("value %d", i);
    strings[key] = v;
  }
  CString out;
  EXPECT_TRUE(strings.Lookup(CString("key 123"), out));
  EXPECT_EQ(Bytes(out), "value 123");
  EXPECT_EQ(strings.GetCount(), 300);
}

TEST(CMapDeathTest, PreconditionsAreFatal) {
  const char* fatal = "ASSERT ERROR on .*LFCCMap.h:[0-9]+";
  EXPECT_EXIT(IntMap(0), ::testing::ExitedWithCode(255), fatal);
  IntMap map;
  EXPECT_EXIT(map.InitHashTable(0), ::testing::ExitedWithCode(255), fatal);
  // GetNextAssoc moves p only in the child process of each check, so here p stays at the start
  // marker and is used again below.
  POSITION p = BEFORE_START_POSITION;
  int key = 0;
  int value = 0;
  EXPECT_EXIT(map.GetNextAssoc(p, key, value), ::testing::ExitedWithCode(255), fatal);  // no table
  map[1] = 1;
  EXPECT_EXIT(map.InitHashTable(31), ::testing::ExitedWithCode(255), fatal);  // not empty
  POSITION none = nullptr;
  EXPECT_EXIT(map.GetNextAssoc(none, key, value), ::testing::ExitedWithCode(255), fatal);
  // Removing the only entry frees the table, so the start marker is refused as it was before the
  // first insertion.
  map.RemoveKey(1);
  EXPECT_EXIT(map.GetNextAssoc(p, key, value), ::testing::ExitedWithCode(255), fatal);  // freed table
  IntMap allocated;
  // TRUE allocates the table at once, so this check gets past the missing table and fails because
  // every bucket is empty.
  allocated.InitHashTable(17, TRUE);
  EXPECT_EXIT(allocated.GetNextAssoc(p, key, value), ::testing::ExitedWithCode(255), fatal);  // no entry
}

}  // namespace
