// The unit-reader and cache-manager interfaces: the defaults of the bases,
// the minimal cache manager, and units created through the factory and
// asked for their interface.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/mpt/BaseICacheManagerImpl.h"
#include "engine/streaming/mpt/BaseUnitIO.h"
#include "engine/streaming/mpt/UnitFactory.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/mpt/IUnitIO.h"
#include "wximpl/com/LightObject.h"

namespace {

// A unit reader as the concrete ones are built: the interface plus a
// reference-counted light object that answers IID_IUnitIO.
class CTestUnit : public IUnitIO, public CLightObject {
 public:
  // Counts constructions, which lets a test tell a newly made unit from one that is handed out
  // again.
  static int s_created;
  CTestUnit() { ++s_created; }
  static CLightObject* Create() { return new CTestUnit; }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    // The class has two bases, and the result travels through a void pointer. The cast picks the
    // IUnitIO part, because callers cast the void pointer straight back to IUnitIO; passing plain
    // this would hand them the wrong address type.
    return AnswerInterface(iid, IID_IUnitIO, static_cast<IUnitIO*>(this), object);
  }
  int SetClientIO(IUnknown* client, int thread) override {
    // The downcast is unchecked, so the client must really be a CBaseICacheManager. Only the raw
    // pointer is kept, without taking a reference, so the manager has to outlive every later
    // GetBlockIO.
    m_pClient = static_cast<CBaseICacheManager*>(client);
    m_nThread = thread;
    return 0;
  }
  // The comma expression stores 7 through the pointer and then returns 0 for success.
  int GetVersionIO(int* version) override { return *version = 7, 0; }
  int OpenIO(const tDatabaseName&, int) override { return 0; }
  int CloseIO(const char*, int) override { return 0; }
  int ConnectIO(const char*, int, int) override { return 0; }
  int DisconnectIO(const char*, int, int) override { return 0; }
  // SetClientIO must have run first, since the target buffer comes from the client's record for
  // this thread. Six bytes are copied, the five letters and the terminating zero, so the test can
  // read the result as a string.
  int GetBlockIO(int thread, int) override {
    tReadThreadData* r = m_pClient->GetReadThreadData(thread);
    std::memcpy(r->pData, "block", 6);
    return 0;
  }
  int GetHeaderIO(const tDatabaseName&, int, int, IUnknown*, IUnknown**) override { return 0; }
  int GetUnitIO(REFGUID, const char*, char*, int, int) override { return -1; }
  int PrepareStreamIO(int, int) override { return 0; }
  int SetParamIO(int, int*) override { return 0; }
  int GetParamIO(int, int*) override { return 0; }

  CBaseICacheManager* m_pClient = nullptr;
  int m_nThread = -1;
};
int CTestUnit::s_created = 0;

class CTestDataUnit : public CLightObject {
 public:
  static CLightObject* Create() { return new CTestDataUnit; }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    // With a single base there is no interface part to select, so this is passed as it stands.
    return AnswerInterface(iid, IID_IUnitData, this, object);
  }
};

TEST(BaseUnitIO, AUnitThatOverridesNothingRefusesToOpenAndRead) {
  CBaseUnitIO unit;
  GUID id{};
  char out[8] = {};
  int value = 3;
  EXPECT_EQ(0, unit.GetVersionIO());
  EXPECT_EQ(-1, unit.GetUnitIO(&id, "a", out, 0, 0));
  EXPECT_EQ(0, unit.GetHeaderIO(ParseDatabaseName("a"), 0, 0, nullptr));
  EXPECT_EQ(-1, unit.GetBlockIO(0, 0));
  EXPECT_EQ(-1, unit.DisconnectIO("a", 0, 0));
  EXPECT_EQ(-1, unit.ConnectIO("a", 0, 0));
  EXPECT_EQ(-1, unit.CloseIO("a", 0));
  EXPECT_EQ(-1, unit.OpenIO(ParseDatabaseName("a"), 0));
  EXPECT_EQ(-1, unit.SetClientIO(nullptr, 0));
  // Preparing is the one call here that answers 1, and the parameter calls answer 0; neither
  // counts as a refusal.
  EXPECT_EQ(1, unit.PrepareStreamIO(0, 0));
  EXPECT_EQ(0, unit.SetParamIO(UNITIO_PARAM_ABORT_HEADER, &value));
  EXPECT_EQ(0, unit.GetParamIO(1, &value));
}

TEST(BaseICacheManager, BaseAnswersAreNeutral) {
  CBaseICacheManager manager;
  EXPECT_EQ(0, manager.GetICMParam(ICMPARAM_HEADER, 0));
  // The base answers 1 to a set call, while CBaseICacheManagerImpl answers 0 to the same one.
  EXPECT_EQ(1, manager.SetICMParam(ICMPARAM_VALUE_1006, 0, nullptr));
  EXPECT_EQ(0, manager.GetReadThreadNum());
  manager.SetReadThreadNum(4);
  // The base drops the number it was just given, so the count stays 0 and there is no record for
  // thread 0 either.
  EXPECT_EQ(0, manager.GetReadThreadNum());
  EXPECT_EQ(nullptr, manager.GetReadThreadData(0));
  EXPECT_EQ(0, manager.GetMapListIndexFromId(5, 0));
  EXPECT_EQ(0, manager.GetIdFromMapListIndex(2));
  EXPECT_EQ(0, manager.DoBase(0, 0, 0, nullptr));
  manager.SetRenderChannels("C032");
  EXPECT_EQ(nullptr, manager.GetRenderChannels());
}

TEST(BaseICacheManagerImpl, OneRecordWithItsOwnBufferServesEveryThread) {
  auto manager = std::make_unique<CBaseICacheManagerImpl>();
  EXPECT_EQ(1, manager->GetReadThreadNum());
  tReadThreadData* r0 = manager->GetReadThreadData(0);
  ASSERT_NE(nullptr, r0);
  // The thread number does not select anything: thread 5 gets the record of thread 0 although the
  // manager reports one read thread. Two threads reading at once would therefore write into the
  // same buffer.
  EXPECT_EQ(r0, manager->GetReadThreadData(5));
  ASSERT_NE(nullptr, r0->pData);
  EXPECT_EQ(ICM_IMPL_BUFFER_SIZE, r0->nDataSize);
  // The whole buffer and its terminating byte belong to the record.
  std::memset(r0->pData, 0x5A, size_t(r0->nDataSize) + 1);
  // Checked after the fill on purpose of order: these fields would no longer be 0 if the buffer
  // overlapped them.
  EXPECT_EQ(0, r0->Son.nPos);
  EXPECT_EQ(0, r0->Box.Sons[3].nMapId);
}

TEST(BaseICacheManagerImpl, KeepsItsThreeParameters) {
  auto manager = std::make_unique<CBaseICacheManagerImpl>();
  int a = 0, b = 0;
  EXPECT_EQ(0, manager->SetICMParam(ICMPARAM_VALUE_1006, 0, &a));
  EXPECT_EQ(0, manager->SetICMParam(ICMPARAM_SPLIT_FILES, 0, &b));
  EXPECT_EQ(0, manager->SetICMParam(ICMPARAM_INFO_TEXT, 0, const_cast<char*>("db.mpt")));
  EXPECT_EQ(0, manager->SetICMParam(ICMPARAM_HEADER, 0, &a));  // not kept, still 0
  // The pointer itself comes back as an integer, not the int it points at. It was set with 0 as
  // the second argument and is read with 3, so that argument does not separate values.
  EXPECT_EQ(reinterpret_cast<INT_PTR>(&a), manager->GetICMParam(ICMPARAM_VALUE_1006, 3));
  EXPECT_EQ(reinterpret_cast<INT_PTR>(&b), manager->GetICMParam(ICMPARAM_SPLIT_FILES, 0));
  EXPECT_STREQ("db.mpt", reinterpret_cast<const char*>(manager->GetICMParam(ICMPARAM_INFO_TEXT, 0)));
  EXPECT_EQ(0, manager->GetICMParam(ICMPARAM_HEADER, 0));
  // A text longer than the record is cut, never overrun.
  std::string longText(3000, 'n');
  manager->SetICMParam(ICMPARAM_INFO_TEXT, 0, longText.data());
  // 3000 characters go in and 1023 come back, followed by the terminating zero.
  EXPECT_EQ(1023u, std::strlen(reinterpret_cast<const char*>(manager->GetICMParam(ICMPARAM_INFO_TEXT, 0))));
}

// The registered classes and live units are shared by the whole process, so each test resets the
// units both before and after it runs.
class UnitFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLightObjects();
    RegisterLightObjectClass(GuidIOUnitLocal, &CTestUnit::Create);
    RegisterLightObjectClass(GuidMmxJpegUnit, &CTestDataUnit::Create);
    // Zeroed for each test, so the counts checked below cover only units made by that test.
    CTestUnit::s_created = 0;
  }
  void TearDown() override { ResetLightObjects(); }
};

TEST_F(UnitFactoryTest, OneUnitPerClassIsCreatedAndHandedOutAgain) {
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(0, CreateLightObject(GuidIOUnitLocal, IID_IUnitIO, &first));
  // The second request goes through the other entry point with the same class id and gets the
  // existing unit; the name plays no part.
  ASSERT_EQ(0, MyCreateInstance("ignored", GuidIOUnitLocal, nullptr, 0, IID_IUnitIO, &second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(1, CTestUnit::s_created);
  CLightObject* object = FindLightObject(GuidIOUnitLocal);
  ASSERT_NE(nullptr, object);
  // Each successful request adds one reference, which makes two here. Looking the object up with
  // FindLightObject adds none.
  EXPECT_EQ(2, object->GetRefCount());

  // The unit works for the minimal cache manager it is given.
  auto* unit = static_cast<IUnitIO*>(first);
  auto manager = std::make_unique<CBaseICacheManagerImpl>();
  ASSERT_EQ(0, unit->SetClientIO(manager.get(), 0));
  ASSERT_EQ(0, unit->GetBlockIO(0, 0));
  EXPECT_STREQ("block", reinterpret_cast<char*>(manager->GetReadThreadData(0)->pData));

  // The reset forgets the unit but keeps the registered creators, so the next request succeeds
  // without registering again and builds a second unit. The old value of first is overwritten, not
  // used again.
  ResetLightObjects();
  EXPECT_EQ(nullptr, FindLightObject(GuidIOUnitLocal));
  ASSERT_EQ(0, CreateLightObject(GuidIOUnitLocal, IID_IUnitIO, &first));
  EXPECT_EQ(2, CTestUnit::s_created);
}

TEST_F(UnitFactoryTest, WrongInterfaceOrNullOutLeavesTheCountUnchanged) {
  void* unit = nullptr;
  ASSERT_EQ(0, CreateLightObject(GuidIOUnitLocal, IID_IUnitIO, &unit));
  CLightObject* object = FindLightObject(GuidIOUnitLocal);
  ASSERT_EQ(1, object->GetRefCount());
  // Preset to a known address that is not null, so the check below can show that a failed query
  // leaves the caller's pointer untouched.
  void* other = &unit;
  EXPECT_EQ(LIGHT_E_FAIL, object->QueryInterface(IID_IUnitData, &other));
  EXPECT_EQ(&unit, other);
  EXPECT_EQ(LIGHT_E_FAIL, object->QueryInterface(IID_IUnitIO, nullptr));
  // The unit already exists, so this request fails only at the interface, and it must not leave an
  // extra reference behind.
  EXPECT_EQ(LIGHT_E_FAIL, CreateLightObject(GuidIOUnitLocal, IID_IUnitData, &other));
  EXPECT_EQ(1, object->GetRefCount());
}

TEST_F(UnitFactoryTest, UnknownClassesFailAndTheExtendedIdSharesTheDataUnit) {
  void* object = nullptr;
  EXPECT_EQ(LIGHT_E_FAIL, CreateLightObject(GuidIOUnitNet, IID_IUnitIO, &object));  // no creator
  // An interface id is not a class id, so no class is found. Both failures leave object null.
  EXPECT_EQ(LIGHT_E_FAIL, CreateLightObject(IID_IUnitIO, IID_IUnitIO, &object));
  EXPECT_EQ(nullptr, object);
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_EQ(0, CreateLightObject(GuidMmxJpegUnit, IID_IUnitData, &a));
  // SetUp registers no creator under the extended id; the request is served by the unit of
  // GuidMmxJpegUnit. The old id gets no such treatment and fails below.
  ASSERT_EQ(0, CreateLightObject(GuidMmxJpegUnitEx, IID_IUnitData, &b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(LIGHT_E_FAIL, CreateLightObject(GuidMmxJpegUnitOld, IID_IUnitData, &a));
}

}  // namespace
