// The map data: opening maps through the header keys and their codes, the
// header thread and its abort, the server's error codes, the list itself and
// the lookup of maps by id.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/streaming/mapdata/MapData.h"
#include "engine/streaming/mapdata/UnitLoader.h"
#include "engine/streaming/mpt/UnitFactory.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/units/MmxJpegUnit.h"
#include "engine/streaming/units/MmxJpegUnitOld.h"
#include "tests/engine/streaming/mapdata/MapDataTestSupport.h"
#include "wximpl/sync/Threads.h"
#include "wximpl/xml/XMLTree.h"

namespace {

using orvtest::TestUnitKnobs;

// A complete header of one map, as the database builder writes it.
void ValidHeader(CXMLNode* root) {
  // Versions up to 100 open, so the 1.0 written here lies well inside the range; the table of
  // mutated headers probes the limit itself.
  root->SetKey("Header\\Version", 1.0);
  root->SetKey("Header\\GeoCoords\\GeoUnits", "LatLongGlobe");
  root->SetKey("Header\\GeoCoords\\x1", -180.0);
  root->SetKey("Header\\GeoCoords\\y1", 90.0);
  root->SetKey("Header\\GeoCoords\\x2", 180.0);
  root->SetKey("Header\\GeoCoords\\y2", -90.0);
  root->SetKey("Header\\MaxDepth", 4);
  root->SetKey("Header\\MPP", 0.17578125);
  // The count stays 1 although two map nodes follow. Opening a database uses Map0, while the
  // lookup by id starts at Map1, so a single map must be listed under both names for both ways to
  // find it.
  root->SetKey("Header\\MapListCount", 1);
  for (int m = 0; m <= 1; ++m) {
    CXMLNode* map = root->SetNode(m == 0 ? "Header\\Map0" : "Header\\Map1");
    map->SetKey("Id", 0);
    map->SetKey("MapName", "earth.mpt");
    map->SetKey("MapHandle", GUID{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}});
    map->SetKey("Channels", "C0H0T0E0");
    map->SetKey("EntryBlockOffset", 1471124LL);
    map->SetKey("EntryBlockSize", 25062);
    map->SetKey("MaxBlockSize", 42931);
    map->SetKey("UnitIO\\CLSID", GuidIOUnitLocal);
    map->SetKey("UnitIO\\SourceName", "earth.mpt");
    // This equals the version the test reader reports after a knob reset (100). Asking for 101 is
    // refused, so raising this number alone would make every opening in these tests fail.
    map->SetKey("UnitIO\\Version", 100);
    map->SetKey("UnitData\\CLSID", GuidMmxJpegUnit);
    map->SetKey("UnitData\\SourceName", "MmxJpeg");
    map->SetKey("UnitData\\Version", 102);
    map->SetKey("Extra\\HeightScale", 15.0);
    map->SetKey("Extra\\HeightOffset", -20.0);
  }
}

// Builds the sound header first and then lets mutate change it, so a test states only its
// difference from a header that opens. A null mutate gives the sound header itself. The tree is
// written out as text because the test reader parses its header from text.
std::string HeaderText(const std::function<void(CXMLNode*)>& mutate) {
  CXMLTree tree("MPTHeader");
  ValidHeader(tree.m_pRoot);
  if (mutate) mutate(tree.m_pRoot);
  // The buffer has one byte more than the reported size, while the returned string takes its
  // length from what WriteToBuffer reports.
  std::vector<char> text(size_t(tree.GetTextSize(0)) + 1);
  int length = 0;
  tree.WriteToBuffer(text.data(), &length, 0);
  return std::string(text.data(), size_t(length));
}

// The data member must stay declared before the manager: the manager's constructor registers
// itself with it through SetICacheManager, so the map data has to exist by then. Destruction runs
// the other way round, and TearDown empties the list while both still exist.
class MapDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvtest::RegisterTestUnits();
    // The timings are set again for each test because one test shortens the abort wait to 20 ms,
    // and that value must not leak into the next one.
    GetMapDataTimings().headerStepMs = 5;
    GetMapDataTimings().abortWaitMs = 10000;
  }
  void TearDown() override {
    // List entries point to unit objects that the factory also hands out, so the list is emptied
    // before the factory's objects are reset.
    data.Destroy();
    ResetLightObjects();
  }
  // The text goes into a knob that makes the test reader parse it instead of a file, so no file
  // has to exist under the given name. The name still matters: the source name and the database
  // folder are taken from it, and a server form of it selects another reader. The result is the
  // code of AddMapToList, 0 for success.
  int Open(const std::string& text, const char* name = "/data/earth.mpt") {
    TestUnitKnobs().headerText = text;
    return data.AddMapToList(0, 0, name);
  }

  CMapData data;
  orvtest::CMapDataManager manager{&data};
};

// Runs one opening per case and compares its code. The cases share a single CMapData, so this also
// shows that a failed opening does not spoil the next one.
TEST_F(MapDataTest, MutatedHeadersGiveTheirCodes) {
  const GUID unknown = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  struct Case {
    const char* what;
    std::function<void(CXMLNode*)> mutate;
    int code;
  };
  // Both helpers return closures that keep the bare pointers they were given. That works because
  // the callers pass string literals, which live as long as the program; a temporary string's
  // c_str() would dangle by the time the closure runs.
  auto del = [](const char* path) { return [path](CXMLNode* r) { r->DelNode(path); }; };
  auto set = [](const char* path, const char* value) { return [path, value](CXMLNode* r) { r->SetKey(path, value); }; };
  // Code 0 marks keys that may be absent or values just inside a limit; the neighbours fall just
  // outside it. Version 100 opens and 100.5 does not, a unit reader version of 101 exceeds the
  // reported 100, and data unit version 102 opens while 103 does not. Values are given as text so
  // that a case can also hold something that is no number.
  const Case cases[] = {
      {"a sound header", nullptr, 0},
      {"version 100 opens", set("Header\\Version", "100"), 0},
      {"no version opens", del("Header\\Version"), 0},
      {"map count 3 opens only map 0", set("Header\\MapListCount", "3"), 0},
      {"version above 100", set("Header\\Version", "100.5"), MAPDATA_ERR_VERSION},
      {"version not a number", set("Header\\Version", "nan"), MAPDATA_ERR_VERSION},
      {"missing GeoUnits", del("Header\\GeoCoords\\GeoUnits"), MAPDATA_ERR_GEOCOORDS},
      {"GeoUnits too long", set("Header\\GeoCoords\\GeoUnits", "LatLongGlobeLatLongGlobeLatLongGlobe"),
       MAPDATA_ERR_GEOCOORDS},
      {"missing corner", del("Header\\GeoCoords\\y2"), MAPDATA_ERR_GEOCOORDS},
      {"corner not a number", set("Header\\GeoCoords\\x1", "west"), MAPDATA_ERR_GEOCOORDS},
      {"infinite corner", set("Header\\GeoCoords\\x2", "inf"), MAPDATA_ERR_GEOCOORDS},
      {"missing MaxDepth", del("Header\\MaxDepth"), MAPDATA_ERR_KEY},
      {"MaxDepth 0", set("Header\\MaxDepth", "0"), MAPDATA_ERR_KEY},
      {"MaxDepth 33", set("Header\\MaxDepth", "33"), MAPDATA_ERR_KEY},
      {"missing MPP", del("Header\\MPP"), MAPDATA_ERR_KEY},
      {"MPP 0", set("Header\\MPP", "0"), MAPDATA_ERR_KEY},
      {"missing MapListCount", del("Header\\MapListCount"), MAPDATA_ERR_KEY},
      {"MapListCount 0", set("Header\\MapListCount", "0"), MAPDATA_ERR_KEY},
      {"missing Map0", del("Header\\Map0"), MAPDATA_ERR_KEY},
      {"missing Id", del("Header\\Map0\\Id"), MAPDATA_ERR_KEY},
      {"Id -1", set("Header\\Map0\\Id", "-1"), MAPDATA_ERR_KEY},
      {"missing MapName", del("Header\\Map0\\MapName"), MAPDATA_ERR_KEY},
      {"missing MapHandle opens", del("Header\\Map0\\MapHandle"), 0},
      {"missing Channels", del("Header\\Map0\\Channels"), MAPDATA_ERR_KEY},
      {"empty Channels", set("Header\\Map0\\Channels", ""), MAPDATA_ERR_KEY},
      {"missing EntryBlockOffset", del("Header\\Map0\\EntryBlockOffset"), MAPDATA_ERR_KEY},
      {"missing EntryBlockSize", del("Header\\Map0\\EntryBlockSize"), MAPDATA_ERR_KEY},
      {"EntryBlockSize -5", set("Header\\Map0\\EntryBlockSize", "-5"), MAPDATA_ERR_KEY},
      {"missing MaxBlockSize opens", del("Header\\Map0\\MaxBlockSize"), 0},
      {"MaxBlockSize negative", set("Header\\Map0\\MaxBlockSize", "-1"), MAPDATA_ERR_KEY},
      {"MaxBlockSize of a gigabyte", set("Header\\Map0\\MaxBlockSize", "1073741824"), MAPDATA_ERR_KEY},
      {"no unit reader CLSID", del("Header\\Map0\\UnitIO\\CLSID"), MAPDATA_ERR_KEY},
      {"unit reader CLSID unknown", [&](CXMLNode* r) { r->SetKey("Header\\Map0\\UnitIO\\CLSID", unknown); },
       MAPDATA_ERR_UNIT_CREATE},
      {"no unit reader source", del("Header\\Map0\\UnitIO\\SourceName"), MAPDATA_ERR_KEY},
      {"unit reader version newer", set("Header\\Map0\\UnitIO\\Version", "101"), MAPDATA_ERR_VERSION},
      {"no data unit CLSID", del("Header\\Map0\\UnitData\\CLSID"), MAPDATA_ERR_UNIT_CREATE},
      {"data unit CLSID unknown", [&](CXMLNode* r) { r->SetKey("Header\\Map0\\UnitData\\CLSID", unknown); },
       MAPDATA_ERR_UNIT_CREATE},
      {"data unit version newer", set("Header\\Map0\\UnitData\\Version", "103"), MAPDATA_ERR_VERSION},
      {"old data unit of a newer version",
       [](CXMLNode* r) {
         // The old data unit has its own limit: 101 is refused here, though the current unit
         // accepts 102. Version 100 of it opens in a later test.
         r->SetKey("Header\\Map0\\UnitData\\CLSID", GuidMmxJpegUnitOld);
         r->SetKey("Header\\Map0\\UnitData\\Version", 101);
       },
       MAPDATA_ERR_VERSION},
      {"no data unit source opens", del("Header\\Map0\\UnitData\\SourceName"), 0},
      {"no Extra opens", del("Header\\Map0\\Extra"), 0},
  };
  for (const Case& c : cases) {
    const int got = Open(HeaderText(c.mutate));
    EXPECT_EQ(got, c.code) << c.what;
    if (c.code == 0) {
      EXPECT_EQ(data.GetEntry(0)->nMapId, 0) << c.what;
      EXPECT_EQ(data.GetEntry(1)->nMapId, -1) << c.what;  // only map 0 is opened
    } else {
      // A failed opening leaves the entry free and holding nothing.
      const tMapListEntry* e = data.GetEntry(0);
      EXPECT_TRUE(e->nMapId == -1 && e->pHeader == nullptr && e->pInfo == nullptr && e->pUnitIO == nullptr &&
                  e->pDataUnit == nullptr && e->pBuffer == nullptr)
          << c.what;
    }
    // Frees entry 0 after a success, so that the next case lands in the same entry the checks look
    // at.
    data.ClearListIndex(0);
  }
}

TEST_F(MapDataTest, AnOpenMapHoldsItsRecords) {
  ASSERT_EQ(Open(HeaderText(nullptr)), 0);
  const tMapListEntry* e = data.GetEntry(0);
  ASSERT_NE(e->pInfo, nullptr);
  // A map opened by name keeps the caller's full name. The header's MapName, "earth.mpt", is used
  // only when a map is opened by its id.
  EXPECT_STREQ(e->pInfo->szSourceName, "/data/earth.mpt");
  EXPECT_EQ(e->pInfo->nLevels, 4);
  // Plain equality is fair here: 0.17578125 is 45/256, which a double holds exactly, so writing it
  // as text and reading it back brings in no rounding.
  EXPECT_EQ(e->pInfo->dMPP, 0.17578125);
  EXPECT_STREQ(e->pInfo->szChannels, "C0H0T0E0");
  EXPECT_STREQ(e->pInfo->Geo.szUnits, "LatLongGlobe");
  EXPECT_EQ(e->pInfo->Geo.y2, -90.0);
  EXPECT_EQ(e->pInfo->dHeightScale, 15.0);
  EXPECT_EQ(e->pInfo->dHeightOffset, -20.0);
  // The first three fields of a GUID lie in memory low byte first, so 0x01020304 becomes 4, 3, 2,
  // 1, then 0x0506 becomes 6, 5 and 0x0708 becomes 8, 7. The last eight bytes keep their order.
  const unsigned char handle[16] = {4, 3, 2, 1, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(std::memcmp(e->pInfo->MapHandle, handle, 16), 0);
  EXPECT_EQ(e->nEntryBlockOffset, 1471124);
  EXPECT_EQ(e->nEntryBlockSize, 25062);
  EXPECT_EQ(e->nMaxBlockSize, 42931);
  // The folder is the part of the source name up to and including the last slash.
  EXPECT_EQ(GetDatabaseFolder(), "/data/");
  // The data unit's record, reached through the manager as the units reach it.
  auto* record = reinterpret_cast<tUnitMapRecord*>(manager.GetICMParam(ICMPARAM_MAP_BUFFER, 0));
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->szChannels, "C0H0T0E0");
  // With the header's MPP of 45/256 the product is exactly 23040.
  EXPECT_DOUBLE_EQ(record->dPixelSize, 0.17578125 * 131072);
  // The parameter is an address carried in an integer. Comparing with a std::string compares the
  // characters; two bare char pointers would compare addresses.
  EXPECT_EQ(reinterpret_cast<const char*>(manager.GetICMParam(ICMPARAM_CHANNELS, 0)), std::string("C0H0T0E0"));
  // ValidHeader writes no OldFormat key, so the flag falls back to 0.
  EXPECT_EQ(manager.GetICMParam(ICMPARAM_OLD_FORMAT, 0), 0);
  // The data unit is the process's one of its class, under its own name.
  ASSERT_NE(pCMmxJpegUnit.load(), nullptr);
  // The unit has more than one base class, and each base part can lie at its own address. The
  // casts bring both sides to the same base before the pointers are compared.
  EXPECT_EQ(static_cast<CLightObject*>(pCMmxJpegUnit.load()), FindLightObject(GuidMmxJpegUnit));
  EXPECT_EQ(static_cast<IUnitData*>(pCMmxJpegUnit.load()), e->pDataUnit);
  EXPECT_EQ(pCMmxJpegUnitOld.load(), nullptr) << "no object of a class not used";

  // The entry pointer e stays usable after this call: clearing resets the entry in place and does
  // not free it, which the next checks rely on.
  data.ClearListIndex(0);
  EXPECT_EQ(e->nMapId, -1);
  EXPECT_EQ(e->pBuffer, nullptr);
  EXPECT_EQ(e->pHeader, nullptr);
}

TEST_F(MapDataTest, OldFormatFlag) {
  ASSERT_EQ(Open(HeaderText([](CXMLNode* r) { r->SetKey("Header\\OldFormat", 1); })), 0);
  EXPECT_EQ(data.GetOldFormat(), 1);
}

// Follows the global pointer of the old unit class through its life: set when a map asks for that
// class, and null again once the factory is reset.
TEST_F(MapDataTest, TheOldDataUnitHasItsNameUntilTheUnitsAreReset) {
  ASSERT_EQ(Open(HeaderText([](CXMLNode* r) {
              r->SetKey("Header\\Map0\\UnitData\\CLSID", GuidMmxJpegUnitOld);
              r->SetKey("Header\\Map0\\UnitData\\Version", 100);
            })),
            0);
  ASSERT_NE(pCMmxJpegUnitOld.load(), nullptr);
  EXPECT_EQ(static_cast<IUnitData*>(pCMmxJpegUnitOld.load()), data.GetEntry(0)->pDataUnit);
  // TearDown repeats these two calls afterwards, so both have to accept being run on a list and a
  // factory that are already empty.
  data.Destroy();
  ResetLightObjects();
  EXPECT_EQ(pCMmxJpegUnitOld.load(), nullptr);
  EXPECT_EQ(pCMmxJpegUnit.load(), nullptr);
}

TEST_F(MapDataTest, ServerErrorCodesAreMapped) {
  // A result with the high bit set and a low part from 50001 to 50254 becomes 49975 minus that low
  // part. 0x8000C351 holds 50001 and gives -26; 0x8000C44E holds 50254 and gives -279. The
  // neighbours 50000 and 50255, a low part of 0 and a positive result all fall back to the general
  // setup error.
  const struct {
    int result;
    int code;
  } cases[] = {
      {int(0x8000C351u), -26}, {int(0x8000C352u), -27}, {int(0x8000C353u), -28}, {int(0x8000C354u), -29},
      {int(0x8000C44Eu), 49975 - 50254}, {int(0x8000C44Fu), MAPDATA_ERR_UNIT_SETUP},
      {int(0x8000C350u), MAPDATA_ERR_UNIT_SETUP}, {int(0x80000000u), MAPDATA_ERR_UNIT_SETUP},
      {42, MAPDATA_ERR_UNIT_SETUP},
  };
  for (const auto& c : cases) {
    // A non-zero value makes the reader return before it parses anything, so the sound header text
    // passed to Open plays no part in the result.
    TestUnitKnobs().headerResult = c.result;
    EXPECT_EQ(Open(HeaderText(nullptr)), c.code) << std::hex << c.result;
    EXPECT_EQ(data.GetEntry(0)->nMapId, -1);
  }
}

TEST_F(MapDataTest, SourceFailures) {
  // With a header text set, the reader's OpenIO returns this knob without touching a file, so the
  // failure comes from the opening step and not from the header.
  TestUnitKnobs().openResult = int(0x80000000u);
  EXPECT_EQ(Open(HeaderText(nullptr)), MAPDATA_ERR_UNIT_SETUP);
  // Has to be cleared again, or the failures below would come from this knob and not from their
  // own causes.
  TestUnitKnobs().openResult = 0;
  // A server name asks for the network reader, which is not registered here.
  EXPECT_EQ(Open(HeaderText(nullptr), "earth.mpt@localhost:8080"), MAPDATA_ERR_UNIT_CREATE);
  // A server name has no folder, and the "/data/" of the previous opening must not remain.
  EXPECT_EQ(GetDatabaseFolder(), "");
  // A name that does not fit the information record.
  EXPECT_EQ(Open(HeaderText(nullptr), std::string(2000, 'n').c_str()), MAPDATA_ERR_UNIT_SETUP);
  // A header that does not parse.
  EXPECT_EQ(Open("<MPTHeader><Header>"), MAPDATA_ERR_UNIT_SETUP);
}

// The callbacks have no parameter for caller data, so the count is kept in a global. Each test
// that uses it sets it to 0 first.
std::atomic<int> g_abortCalls{0};
// Returns 0, 0 and then 1: the increment comes before the comparison, so the third call is the one
// that aborts. It also checks what the caller passes while a header is loading: no progress value
// (-1), no data and a length of 0.
int AbortAfterThree(eAbortAction action, float progress, unsigned char* data, int length) {
  EXPECT_EQ(action, eAbortActionLoad);
  EXPECT_EQ(progress, -1.0f);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0);
  return ++g_abortCalls >= 3;
}
int NeverAbort(eAbortAction, float, unsigned char*, int) {
  ++g_abortCalls;
  return 0;
}

// The reader waits until it is told to abort, so this opening can end early only if the callback's
// answer travels all the way to SetParamIO. The reader then returns 0x80000000, which on its own
// would give the setup error; the abort code has to win over it.
TEST_F(MapDataTest, AbortWhileTheHeaderIsReadGivesMinus41) {
  g_abortCalls = 0;
  TestUnitKnobs().waitForAbort = 1;
  data.SetAbortCB(&AbortAfterThree);
  EXPECT_EQ(Open(HeaderText(nullptr)), MAPDATA_ERR_ABORTED);
  // Exactly three: once the callback has asked for the abort, it is not called again.
  EXPECT_EQ(g_abortCalls.load(), 3);
  EXPECT_EQ(TestUnitKnobs().aborted.load(), 1);  // the reader was told to abort
  EXPECT_EQ(data.GetEntry(0)->nMapId, -1);
}

// Covers the second stage of an abort. The reader takes no notice of SetParamIO, so its wait ends
// through ThreadSleep reporting a stop request, after the short abort wait has run out.
TEST_F(MapDataTest, AHeaderThreadThatIgnoresTheAbortIsStopped) {
  g_abortCalls = 0;
  TestUnitKnobs().waitForAbort = 1;
  TestUnitKnobs().ignoreAbort = 1;
  GetMapDataTimings().abortWaitMs = 20;
  // The grace time is far longer than the 1 ms the reader sleeps between its checks. The thread
  // therefore has ample time to notice the request, set the stopped knob and return by itself.
  orvsync::GetThreadTimings().stopGraceMs = 5000;
  data.SetAbortCB(&AbortAfterThree);
  EXPECT_EQ(Open(HeaderText(nullptr)), MAPDATA_ERR_ABORTED);
  // Zero shows that the thread did not leave its wait through the ordinary abort path.
  EXPECT_EQ(TestUnitKnobs().aborted.load(), 0);
  EXPECT_EQ(TestUnitKnobs().stopped.load(), 1);  // the thread was stopped, not left waiting
  EXPECT_EQ(data.GetEntry(0)->nMapId, -1);
}

// A callback that returns 0 must not alter the outcome: the reader's failure still arrives as its
// own code, -27, and a good header still opens.
TEST_F(MapDataTest, ACallbackThatDoesNotAbortIsAskedWhileWaiting) {
  g_abortCalls = 0;
  data.SetAbortCB(&NeverAbort);
  TestUnitKnobs().headerResult = int(0x8000C352u);
  EXPECT_EQ(Open(HeaderText(nullptr)), -27);
  TestUnitKnobs().headerResult = 0;
  EXPECT_EQ(Open(HeaderText(nullptr)), 0);
}

TEST_F(MapDataTest, GetMapListIndexFromId) {
  // Nothing is open yet, and id 0 gives index 0 all the same.
  EXPECT_EQ(data.GetMapListIndexFromId(0), 0);
  ASSERT_EQ(Open(HeaderText([](CXMLNode* r) { r->SetKey("Header\\Map0\\Id", 7); })), 0);
  EXPECT_EQ(data.GetMapListIndexFromId(0), 0);  // map 0 whatever its id
  EXPECT_EQ(data.GetMapListIndexFromId(7), 0);
  EXPECT_EQ(data.GetMapListIndexFromId(8), -1);
  // Free entries carry -1 as their id, so a plain search for -1 would hit the first free one. The
  // lookup has to refuse that value.
  EXPECT_EQ(data.GetMapListIndexFromId(-1), -1);
  EXPECT_EQ(data.GetIdFromMapListIndex(0), 7);
  // An index past the end of the list gives -1 and is not used to reach an entry.
  EXPECT_EQ(data.GetIdFromMapListIndex(5000), -1);
}

TEST_F(MapDataTest, OpeningAMapByItsIdGoesThroughMapOneOnwards) {
  // Map 0 lists a unit with id 5 as "Header\Map2" (the lookup by id counts
  // from 1).
  const std::string text = HeaderText([](CXMLNode* r) {
    // The search by id runs from Map1 up to this count, so it must be 2 for Map2 to be seen.
    r->SetKey("Header\\MapListCount", 2);
    // Map2 gets only an id and a name, no unit classes or block sizes. The name is enough to open
    // the other database, for which the test reader supplies this same header text again.
    r->SetKey("Header\\Map2\\Id", 5);
    r->SetKey("Header\\Map2\\MapName", "/data/unit_5.mpt");
  });
  ASSERT_EQ(Open(text), 0);
  EXPECT_EQ(data.GetNewMapListIndexFromId(5, 0, 0), 1);
  // The entry takes the id that was asked for. The header text read for the unit has id 0 in its
  // own Map0.
  EXPECT_EQ(data.GetEntry(1)->nMapId, 5);
  EXPECT_STREQ(data.GetEntry(1)->pInfo->szSourceName, "/data/unit_5.mpt");
  EXPECT_EQ(data.GetMapListIndexFromId(5), 1);
  // The map's own id 0 is found through "Header\Map1", the copy of map 0.
  EXPECT_EQ(data.GetNewMapListIndexFromId(0, 0, 0), 2);
  // The short name comes from the header's MapName, which shows that entry 2 is a second opening
  // through Map1 and not entry 0 found again.
  EXPECT_STREQ(data.GetEntry(2)->pInfo->szSourceName, "earth.mpt");
  // An id the header does not list.
  EXPECT_EQ(data.GetNewMapListIndexFromId(6, 0, 0), -1);
  // A failed search must not use up an entry; index 3 is the next free one.
  EXPECT_EQ(data.GetEntry(3)->nMapId, -1);
  // A map that fails to open leaves its entry free.
  TestUnitKnobs().headerResult = int(0x80000000u);
  // Id 5 is already open at index 1, yet the call tries to open it afresh and fails with the
  // reader. Looking up an open map is the job of GetMapListIndexFromId.
  EXPECT_EQ(data.GetNewMapListIndexFromId(5, 0, 0), -1);
  EXPECT_EQ(data.GetEntry(3)->nMapId, -1);
  EXPECT_EQ(data.GetEntry(3)->pUnitIO, nullptr);
}

TEST_F(MapDataTest, TheListDoublesWhenFull) {
  EXPECT_EQ(data.GetCapacity(), CMapData::kInitialCapacity);
  tMapListEntry* first = data.GetEntry(0);
  // Entries are marked as taken by writing an id alone, without opening anything. The same entries
  // are set back to -1 before Destroy, so that it does not meet ids with no map behind them.
  for (int i = 0; i < CMapData::kInitialCapacity; ++i) data.GetEntry(i)->nMapId = 1000 + i;
  // GetFreeIndex itself enlarges the list when no entry is free, and returns the first entry of
  // the new half.
  EXPECT_EQ(data.GetFreeIndex(), CMapData::kInitialCapacity);
  EXPECT_EQ(data.GetCapacity(), 2 * CMapData::kInitialCapacity);
  EXPECT_EQ(data.GetEntry(0), first);  // entries stay where they are
  EXPECT_EQ(data.GetEntry(99)->nMapId, 1099);
  EXPECT_EQ(data.GetEntry(150)->nMapId, -1);
  EXPECT_EQ(data.GetEntry(150)->nPoolNumber, 255);
  for (int i = 0; i < CMapData::kInitialCapacity; ++i) data.GetEntry(i)->nMapId = -1;
  // Destroy leaves a list of capacity 0 whose entries read as null, and Init makes it usable
  // again.
  data.Destroy();
  EXPECT_EQ(data.GetCapacity(), 0);
  EXPECT_EQ(data.GetEntry(0), nullptr);
  data.Init();
  EXPECT_EQ(data.GetCapacity(), CMapData::kInitialCapacity);
}

// Readers take no lock: while the list grows on another thread, every entry
// they find is the one that was there before, and a new entry is free.
TEST_F(MapDataTest, ReadersSeeTheSameEntriesWhileTheListGrows) {
  std::vector<tMapListEntry*> before;
  for (int i = 0; i < CMapData::kInitialCapacity; ++i) before.push_back(data.GetEntry(i));
  std::atomic<bool> done{false};
  std::thread grower([&] {
    // Four doublings multiply the capacity by 2 * 2 * 2 * 2 = 16, the factor checked at the end.
    for (int round = 0; round < 4; ++round) data.DoubleList();
    done = true;
  });
  int wrong = 0;
  bool last = false;
  while (!last) {
    // The flag is read before the pass and not after it, so at least one whole pass runs once the
    // growth is finished.
    last = done.load();
    // The capacity is read once, before the entries. Any index below it must already lead to a
    // complete entry, since the second loop follows the pointer without a null check.
    const int capacity = data.GetCapacity();
    for (int i = 0; i < CMapData::kInitialCapacity; ++i) wrong += data.GetEntry(i) != before[size_t(i)];
    for (int i = CMapData::kInitialCapacity; i < capacity; ++i) wrong += data.GetEntry(i)->nMapId != -1;
    // No entry has id 7, so a hit would mean that the search had read an entry before it was set
    // up.
    wrong += data.GetMapListIndexFromId(7) != -1;
  }
  grower.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(data.GetCapacity(), 16 * CMapData::kInitialCapacity);
  // The index equal to the capacity is the first one outside the list.
  EXPECT_EQ(data.GetEntry(16 * CMapData::kInitialCapacity), nullptr);
}

TEST_F(MapDataTest, NoLoadableUnits) {
  // Starts as null so that the last check can tell that the failed creation stored nothing through
  // the pointer.
  void* object = nullptr;
  EXPECT_EQ(TryMyLoadLibrary("libunit.so"), 0);
  EXPECT_EQ(CreateUnitInstanse("libunit.so", GuidIOUnitLocal, IID_IUnitIO, &object), 0);
  EXPECT_EQ(object, nullptr);
}

}  // namespace
