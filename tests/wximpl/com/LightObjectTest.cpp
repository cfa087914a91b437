// Light objects and their factory: reference counts, interface answers, one
// object per class, aliases, reset, and creation from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "wximpl/com/Guid.h"
#include "wximpl/com/LightObject.h"
#include "wximpl/com/LightObjectFactory.h"

namespace {

// kClassA and kClassB differ only in the last byte, so a comparison that stops early would take
// them for the same class. kAlias differs from kClassA only in the first field.
constexpr GUID kClassA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr GUID kClassB = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};
constexpr GUID kAlias = {0x99999999, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr GUID kIfaceX = {0xAAAAAAAA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr GUID kIfaceY = {0xAAAAAAAA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

// Shared by the tests of this process, so a test that reads a counter sets it to zero first. They
// are atomic because the thread test may construct objects on several threads.
std::atomic<int> g_made{0};
std::atomic<int> g_deleted{0};

class CThing : public CLightObject {
 public:
  CThing() { ++g_made; }
  ~CThing() override { ++g_deleted; }
  static CLightObject* Create() { return new CThing; }
  // Answers kIfaceX alone; a request for kIfaceY is the refused case in the tests below.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return AnswerInterface(iid, kIfaceX, this, object);
  }
};

CLightObject* Nothing() { return nullptr; }

TEST(Guid, CompareOrderAndText) {
  EXPECT_TRUE(IsEqualGUID(kClassA, kClassA));
  EXPECT_FALSE(IsEqualGUID(kClassA, kClassB));
  EXPECT_TRUE(GuidLess()(kClassA, kClassB));
  EXPECT_FALSE(GuidLess()(kClassB, kClassA));
  // The last eight bytes are printed in order as two hex digits each, with a dash after the
  // second: 01 02, then 03 to 08.
  EXPECT_EQ("{11111111-2222-3333-0102-030405060708}", GuidToText(kClassA));
}

// The object lives on the stack, so the count starts at 0 and a Release that reaches 0 must not
// delete it. A refused query, whether for an unknown interface or with a null output pointer,
// leaves the count at 1.
TEST(LightObject, QueryCountsOnlyAnsweredInterfaces) {
  CThing thing;
  void* out = nullptr;
  EXPECT_EQ(0, thing.QueryInterface(kIfaceX, &out));
  EXPECT_EQ(&thing, out);
  EXPECT_EQ(1, thing.GetRefCount());
  // Starts as a non-null address so that a refused query that wrote null to the output would be
  // noticed.
  void* untouched = &out;
  EXPECT_EQ(LIGHT_E_FAIL, thing.QueryInterface(kIfaceY, &untouched));
  EXPECT_EQ(&out, untouched);
  EXPECT_EQ(LIGHT_E_FAIL, thing.QueryInterface(kIfaceX, nullptr));
  EXPECT_EQ(1, thing.GetRefCount());
  EXPECT_EQ(2, thing.AddRef());
  EXPECT_EQ(1, thing.Release());
  EXPECT_EQ(0, thing.Release());
}

TEST(LightObjectFactory, OneObjectPerClassUntilReset) {
  g_made = 0;
  g_deleted = 0;
  CLightObjectFactory factory;
  factory.Register(kClassA, &CThing::Create);
  factory.RegisterAlias(kAlias, kClassA);
  void* a = nullptr;
  void* b = nullptr;
  // Registering makes nothing, and Find only looks: it gives null until a Create has made the
  // object.
  EXPECT_EQ(nullptr, factory.Find(kClassA));
  ASSERT_EQ(0, factory.Create(kClassA, kIfaceX, &a));
  ASSERT_EQ(0, factory.Create(kAlias, kIfaceX, &b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(1, g_made.load());
  EXPECT_EQ(a, factory.Find(kAlias));
  // One reference for each of the two Create calls, the one through the alias included; Find adds
  // none.
  EXPECT_EQ(2, factory.Find(kClassA)->GetRefCount());
  // Reset deletes the object although two references are still counted, so a and b dangle from
  // here on. The registration stays, which is why the next Create makes a second object.
  factory.Reset();
  EXPECT_EQ(1, g_deleted.load());
  EXPECT_EQ(nullptr, factory.Find(kClassA));
  ASSERT_EQ(0, factory.Create(kClassA, kIfaceX, &a));
  EXPECT_EQ(2, g_made.load());
}

TEST(LightObjectFactory, RefusesWhatItCannotMake) {
  CLightObjectFactory factory;
  factory.Register(kClassA, &CThing::Create);
  factory.Register(kClassB, &Nothing);
  void* out = nullptr;
  EXPECT_EQ(LIGHT_E_FAIL, factory.Create(kAlias, kIfaceX, &out));   // not registered
  EXPECT_EQ(LIGHT_E_FAIL, factory.Create(kClassB, kIfaceX, &out));  // creator gives nothing
  EXPECT_EQ(LIGHT_E_FAIL, factory.Create(kClassA, kIfaceY, &out));  // interface not answered
  EXPECT_EQ(nullptr, out);
  EXPECT_NE(nullptr, factory.Find(kClassA));  // the object was made all the same
  EXPECT_EQ(LIGHT_E_FAIL, factory.Create(kClassA, kIfaceX, nullptr));
  // The order matters for the last check: the registration goes first, then Reset drops the object
  // that the refused kIfaceY request left behind, so Create has neither an object nor a creator to
  // use.
  factory.Unregister(kClassA);
  factory.Reset();
  EXPECT_EQ(LIGHT_E_FAIL, factory.Create(kClassA, kIfaceX, &out));
}

TEST(LightObjectFactory, ThreadsAskingTogetherGetTheSameObject) {
  g_made = 0;
  CLightObjectFactory factory;
  factory.Register(kClassA, &CThing::Create);
  // Sized before the threads start, so each thread writes only its own slot and the vector never
  // moves under them.
  std::vector<void*> got(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&, i] { factory.Create(kClassA, kIfaceX, &got[i]); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(1, g_made.load());
  for (void* p : got) EXPECT_EQ(got[0], p);
  // Eight successful Create calls on one object give eight references; a lost update of the count
  // would show here.
  EXPECT_EQ(8, factory.Find(kClassA)->GetRefCount());
}

}  // namespace
