// The object store: ids, category lists, look-ups by serial text and by
// engine instance, the frame step, temporary objects and unloading, and the
// map under it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/services/ModelLoadSink.h"
#include "app/objects/moveable/ArmyMan.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/DWORDSmartMap.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/Primitive.h"
#include "tests/app/objects/ObjectsTest.h"
#include "tests/app/objects/moveable/TestMoveable.h"
#include "tests/app/objects/store/StoreFamilies.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"
#include "wximpl/resource/Resource.h"

namespace orvtest {
namespace {

// Fixture with one store for each test. Step log and live counter are static members of
// StoreObject, so they outlast a test and are reset before it. A test that takes an object out of
// the store without destroying it must delete it itself, or the live count in TearDown fails.
class StoreTest : public ObjectsTest {
 public:
  void SetUp() override {
    ObjectsTest::SetUp();
    StoreObject::Steps().clear();
    StoreObject::Live() = 0;
  }
  void TearDown() override {
    // The member store is destroyed only after TearDown, so without this call its objects would
    // still count as live in the next check.
    army.UnLoad();
    EXPECT_EQ(StoreObject::Live(), 0);
    ObjectsTest::TearDown();
  }
  // A new object of list, named name, in the store; its id.
  unsigned Add(const char* name, int list = 1, StoreObject** made = nullptr) {
    // On success the store owns the object and destroys it on removal or unloading. The pointer
    // given out through made is therefore good only as long as the entry stays in the store.
    auto* object = new StoreObject(kFamilyStaticModel, list);
    object->m_strName = name;
    if (made) *made = object;
    return army.AddToArmy(object, nullptr);
  }
  CArmy2 army;
};

// Unloading empties the store but does not turn the id counter back, so an id kept from before
// cannot name a newer object: after 1 and 2 the next is 3, though the store is empty.
TEST_F(StoreTest, IdsStartAtOneAndKeepRisingAcrossUnload) {
  EXPECT_EQ(Add("a"), 1u);
  EXPECT_EQ(Add("b"), 2u);
  army.UnLoad();
  EXPECT_EQ(army.GetCount(), 0);
  EXPECT_EQ(Add("c"), 3u);
}

// The reset for tests leaves the store as a new one: ids from 1 again, no
// entries, resources or save folder, and a store that works as before.
TEST_F(StoreTest, ResetForTestsLeavesTheStoreAsNew) {
  Add("a");
  Add("b", 0);
  army.AddModel(CString("m.x"), 3);
  army.AddImage(CString("p.png"));
  army.SetSaveFolder(CString("/somewhere"));
  // Set by hand to a value other than the expected 0, so that the check below can tell a reset
  // from a flag nobody touched.
  army.m_bLoading = 1;
  army.ResetForTests();
  EXPECT_EQ(army.GetCount(), 0);
  EXPECT_EQ(army.GetModelCount(), 0);
  EXPECT_EQ(army.GetImageCount(), 0);
  EXPECT_TRUE(army.GetSaveFolder().IsEmpty());
  EXPECT_EQ(army.m_bLoading, 0);
  EXPECT_EQ(Add("c"), 1u);
  EXPECT_EQ(Add("d", 0), 2u);
  // One, not two: the "b" that was in list 0 before the reset must be gone from the list as well
  // as from the map.
  EXPECT_EQ(army.GetListCount(0), 1);
  army.MoveAll();
}

// The cases share one store, unloaded after each. Ids go on rising from case to case, so a case
// works with the ids it was given and not with fixed numbers. The lambdas capture nothing, which
// lets them convert to plain function pointers; the fixture comes in as a parameter.
TEST_F(StoreTest, StoreCases) {
  struct tCase {
    const char* name;
    void (*run)(StoreTest& t);
  };
  const tCase cases[] = {
      {"an object with an id is refused and stays where it is",
       [](StoreTest& t) {
         StoreObject* object = nullptr;
         const unsigned id = t.Add("a", 1, &object);
         // The refusal must not disturb the first entry: count, look-up and the object's own id
         // are the same as before the second call.
         EXPECT_EQ(t.army.AddToArmy(object, nullptr), CArmy2::kNoObject);
         EXPECT_EQ(t.army.GetCount(), 1);
         EXPECT_EQ(t.army.GetObject(id), object);
         EXPECT_EQ(object->GetObjectID(), id);
       }},
      {"an object refusing its id is out of the store again and not destroyed",
       [](StoreTest& t) {
         // On the stack on purpose: the store may not delete it after the refusal. The live count
         // is 1 here and falls to 0 when the case returns, before the loop checks it.
         StoreObject object(kFamilyStaticModel);
         object.m_bRefuseId = true;
         EXPECT_EQ(t.army.AddToArmy(&object, nullptr), CArmy2::kNoObject);
         EXPECT_EQ(t.army.GetCount(), 0);
         EXPECT_EQ(StoreObject::Live(), 1);
       }},
      {"list 2 hides on insertion",
       [](StoreTest& t) {
         StoreObject* hidden = nullptr;
         StoreObject* shown = nullptr;
         t.Add("hidden", LIST_HIDDEN, &hidden);
         t.Add("shown", LIST_DEFAULT, &shown);
         EXPECT_EQ(hidden->m_bShown, 0);
         EXPECT_EQ(shown->m_bShown, 1);
       }},
      {"removing the second of two objects of list 0 and of list 3",
       [](StoreTest& t) {
         // The second object goes first, so the entry left behind is the head of the list;
         // removing that one then proves the list was still linked properly. Both lists go through
         // the same steps.
         for (const int list : {LIST_DYNAMIC, LIST_ATTACHED}) {
           const unsigned first = t.Add("first", list);
           const unsigned second = t.Add("second", list);
           // The second argument 1 asks the store to destroy the object, so there is nothing to
           // hand out and the last argument may be null.
           EXPECT_EQ(t.army.RemoveObject(second, 1, nullptr), 1);
           EXPECT_EQ(t.army.GetListCount(list), 1);
           EXPECT_NE(t.army.GetObject(first), nullptr);
           EXPECT_EQ(t.army.GetObject(second), nullptr);
           EXPECT_EQ(t.army.RemoveObject(first, 1, nullptr), 1);
           EXPECT_EQ(t.army.GetListCount(list), 0);
         }
         EXPECT_EQ(StoreObject::Live(), 0);
       }},
      {"removing without destroying hands the entry out",
       [](StoreTest& t) {
         StoreObject* object = nullptr;
         const unsigned id = t.Add("a", 1, &object);
         IArmyMan* out = nullptr;
         // With 0 the object survives and passes to the caller through out, hence the delete at
         // the end of the case. A repeated removal finds no such id and answers 0.
         EXPECT_EQ(t.army.RemoveObject(id, 0, &out), 1);
         EXPECT_EQ(out, object);
         EXPECT_EQ(t.army.RemoveObject(id, 0, &out), 0);
         delete object;
       }},
      {"TransferIDtoList from list 4 answers 0",
       [](StoreTest& t) {
         const unsigned id = t.Add("spare", LIST_SPARE);
         // The refused transfer leaves the object where it was, as the count of the spare list
         // shows. The second call uses an id that was never given out.
         EXPECT_EQ(t.army.TransferIDtoList(id, LIST_DEFAULT), 0);
         EXPECT_EQ(t.army.GetListCount(LIST_SPARE), 1);
         EXPECT_EQ(t.army.TransferIDtoList(12345, LIST_DEFAULT), 0);
       }},
      {"Launch and Stop reach the object; an id not in the store answers 0",
       [](StoreTest& t) {
         StoreObject* object = nullptr;
         const unsigned id = t.Add("a", 1, &object);
         // Stop hides and Launch shows, so the shown flag reveals that the call arrived at the
         // object.
         EXPECT_EQ(t.army.Stop(id), 1);
         EXPECT_EQ(object->m_bShown, 0);
         EXPECT_EQ(t.army.Launch(id), 1);
         EXPECT_EQ(object->m_bShown, 1);
         EXPECT_EQ(t.army.Launch(id + 100), 0);
         double quality = 7;
         EXPECT_EQ(t.army.GetExposureQuality(id + 100, &quality), 0);
       }},
      {"TransferIDtoList and back to the default list",
       [](StoreTest& t) {
         const unsigned id = t.Add("a", LIST_DEFAULT);
         EXPECT_EQ(t.army.TransferIDtoList(id, LIST_ATTACHED), 1);
         EXPECT_EQ(t.army.GetListCount(LIST_DEFAULT), 0);
         EXPECT_EQ(t.army.GetListCount(LIST_ATTACHED), 1);
         // The id stays valid through both moves. The removal afterwards checks that the entry is
         // really linked in the default list again, and not just counted there.
         EXPECT_EQ(t.army.ReturnIDtoDefaultList(id), 1);
         EXPECT_EQ(t.army.GetListCount(LIST_DEFAULT), 1);
         EXPECT_EQ(t.army.RemoveObject(id, 1, nullptr), 1);
         EXPECT_EQ(t.army.GetListCount(LIST_DEFAULT), 0);
       }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.run(*this);
    // Unloading inside the trace's scope makes a leaked object show up under the name of the case
    // that leaked it.
    army.UnLoad();
    EXPECT_EQ(StoreObject::Live(), 0);
  }
}

TEST_F(StoreTest, FindSerialConfirmsTheIndexAndFallsBackToTheLinearSearch) {
  // None.
  EXPECT_EQ(army.FindSerial(CString("0_424242")), nullptr);
  // Two entries with equal serial texts: the later one while it is there.
  StoreObject* earlier = nullptr;
  StoreObject* later = nullptr;
  Add("earlier", 1, &earlier);
  const unsigned laterId = Add("later", 1, &later);
  // Renumbered only after it came in, so the index still has this object under its former text.
  // That leaves the shared text to the earlier one. The instance is copied too, since the text is
  // made of both numbers.
  later->SetSerial(earlier->m_nSerialNumber);
  later->m_nInstance = earlier->m_nInstance;
  // The index names the earlier one under the shared text.
  const CString text = earlier->GetUniqSerial();
  EXPECT_EQ(army.FindSerial(text), static_cast<CSerialNum*>(earlier));
  // Re-enter the later one so that the index names it under the shared text.
  IArmyMan* out = nullptr;
  // Taken out without being destroyed, so that the same object can come in a second time under its
  // new number.
  ASSERT_EQ(army.RemoveObject(laterId, 0, &out), 1);
  // The store refuses an object that already has an id, so the old one is wiped before the object
  // is added again.
  later->m_nObjectID = CMoveable2::kNoObject;
  const unsigned again = army.AddToArmy(later, nullptr);
  EXPECT_EQ(army.FindSerial(text), static_cast<CSerialNum*>(later));
  // The look-up by numbers must agree with the one by text: it gives the new id of the later
  // object, not that of the earlier one with the same numbers.
  EXPECT_EQ(army.FindObject(earlier->m_nSerialNumber, earlier->m_nInstance), again);
  // Removed: the stale index entry is ignored, the earlier one is found.
  ASSERT_EQ(army.RemoveObject(again, 1, nullptr), 1);
  EXPECT_EQ(army.FindSerial(text), static_cast<CSerialNum*>(earlier));
  EXPECT_EQ(army.FindSerial(earlier->m_nSerialNumber, earlier->m_nInstance), static_cast<CSerialNum*>(earlier));
  // Only the exact text finds it: the same numbers written otherwise do not.
  const std::string exact = static_cast<const char*>(text);
  // Puts a zero after the underscore, so that a text such as "0_12" becomes "0_012". Both read as
  // the same numbers, which shows that the comparison is made on the text.
  const std::string padded = exact.substr(0, exact.find('_') + 1) + "0" + exact.substr(exact.find('_') + 1);
  EXPECT_EQ(army.FindSerial(CString(padded.c_str())), nullptr);
  EXPECT_EQ(army.FindSerial(CString((exact + " ").c_str())), nullptr);
  EXPECT_EQ(army.FindSerial(CString("")), nullptr);
}

// The index names an entry by the number it had when it came in; an entry
// whose number changed since is found by its new number only.
TEST_F(StoreTest, FindSerialNeverDecidesByTheIndexAlone) {
  StoreObject* object = nullptr;
  const unsigned id = Add("renumbered", 1, &object);
  const unsigned long old = object->m_nSerialNumber, instance = object->m_nInstance;
  const CString oldText = object->GetUniqSerial();
  // The index still leads from the old text to this entry, but the entry no longer carries that
  // number, so old look-ups must fail. The new number is not in the index, and the linear search
  // has to find it.
  object->SetSerial(old + 5000);
  EXPECT_EQ(army.FindSerial(old, instance), nullptr);
  EXPECT_EQ(army.FindSerial(oldText), nullptr);
  EXPECT_EQ(army.FindObject(old, instance), CArmy2::kNoObject);
  EXPECT_EQ(army.FindSerial(old + 5000, instance), static_cast<CSerialNum*>(object));
  EXPECT_EQ(army.FindObject(old + 5000, instance), id);
}

// Objects read from a project whose last serial is at the top of the range,
// then new objects: the generator wraps past the live numbers, and every new
// object keeps a text of its own that the store finds it by.
TEST_F(StoreTest, NewSerialsPastTheTopOfTheRangeAreFoundByTheirTexts) {
  // The records are read in the loading state, which ends before the new objects are made below.
  app.loading = true;
  std::vector<StoreObject*> loaded;
  for (const char* record : {"(SN) 100001", "(SN) 100002", "(SN) -2"}) {  // -2 is 4294967294 as written
    auto* object = new StoreObject(kFamilyStaticModel);
    // The qualified call runs the serial number's own Load and passes by any override in
    // StoreObject, so a record with nothing but a serial is enough.
    ASSERT_EQ(object->CSerialNum::Load(CString(record)), 1) << record;
    ASSERT_NE(army.AddToArmy(object, nullptr), CArmy2::kNoObject);
    loaded.push_back(object);
  }
  app.loading = false;
  // -2 wraps to 4294967296 - 2 = 4294967294. The next two values up would be 4294967295 and then
  // 0, and the loop below rules out both for new objects.
  ASSERT_EQ(loaded.back()->m_nSerialNumber, 4294967294ul);
  std::vector<StoreObject*> all = loaded;
  for (const char* name : {"new1", "new2", "new3"}) {
    StoreObject* made = nullptr;
    Add(name, 1, &made);
    SCOPED_TRACE(name);
    EXPECT_NE(made->m_nSerialNumber, 0u);
    EXPECT_NE(made->m_nSerialNumber, 0xFFFFFFFFu);
    all.push_back(made);
  }
  std::set<std::string> texts;
  for (StoreObject* object : all) {
    const CString text = object->GetUniqSerial();
    SCOPED_TRACE(static_cast<const char*>(text));
    // insert reports false for a text already in the set, so two objects sharing a serial text
    // fail here even if the store finds one of them.
    EXPECT_TRUE(texts.insert(static_cast<const char*>(text)).second);
    EXPECT_EQ(army.FindSerial(text), static_cast<CSerialNum*>(object));
  }
}

TEST_F(StoreTest, FindObjectByEngineInstanceHonoursVisibleOnly) {
  StoreObject* object = nullptr;
  const unsigned id = Add("a", 1, &object);
  auto primitive = std::make_unique<CPrimitive>();
  // The user data is how the store gets from an engine instance to its entry. The cast matters: in
  // a class with several bases the address of the IArmyMan part can differ from that of the
  // object.
  ASSERT_EQ(LomixPrimitiveSetUserData(primitive.get(), static_cast<IArmyMan*>(object)), 0);
  EXPECT_EQ(army.FindObject(primitive.get(), 1), id);
  object->Show(0);
  // With 1 a hidden object counts as not found; with 0 the same look-up gives its id.
  EXPECT_EQ(army.FindObject(primitive.get(), 1), CArmy2::kNoObject);
  EXPECT_EQ(army.FindObject(primitive.get(), 0), id);
  // An entry the store no longer holds names nothing.
  IArmyMan* out = nullptr;
  // The object is still alive and the primitive still points to it, so the failing look-up below
  // proves that being in the store is what counts. The caller owns the object from here and
  // deletes it after the last look-up.
  ASSERT_EQ(army.RemoveObject(id, 0, &out), 1);
  EXPECT_EQ(army.FindObject(primitive.get(), 0), CArmy2::kNoObject);
  EXPECT_EQ(army.FindObject(nullptr, 0), CArmy2::kNoObject);
  delete object;
}

TEST_F(StoreTest, ModelLoadReportsReachTheObjectOfTheInstance) {
  StoreObject* object = nullptr;
  const unsigned id = Add("model", 1, &object);
  auto primitive = std::make_unique<CPrimitive>();
  ASSERT_EQ(LomixPrimitiveSetUserData(primitive.get(), static_cast<IArmyMan*>(object)), 0);
  // The test installs no sink of its own: one is in place as long as the fixture's store is the
  // latest to have come and gone.
  ASSERT_NE(ModelLoadSink(), nullptr);
  ModelLoadSink()->ModelLoaded(primitive.get(), 40067);
  EXPECT_EQ(object->m_LoadReports, std::vector<int>{40067});
  // Once the object is gone from the store the report reaches no one.
  ASSERT_EQ(army.RemoveObject(id, 1, nullptr), 1);
  // The primitive's user data still holds the address of the destroyed object. The sink has to
  // check it against the store's entries before calling through it.
  ModelLoadSink()->ModelLoaded(primitive.get(), 0);
  {
    // There is one sink for the whole process. When this second store goes, the sink is empty, and
    // the first store does not get it back although it is still alive.
    CArmy2 second;
    EXPECT_NE(ModelLoadSink(), nullptr);
  }
  EXPECT_EQ(ModelLoadSink(), nullptr);
}

// The engine reports a download by the loadable it brought, which is no
// instance: the engine refuses it as one (it is not cast and called
// through), and the report reaches the objects whose instances show that
// loadable, and no other.
TEST_F(StoreTest, ALoadReportNamingALoadableReachesTheObjectsThatShowIt) {
  // The addresses serve as identities and the values are never read. They are static because a
  // lambda without captures can use static locals but not automatic ones.
  static int instances[3], types[2];
  tLomixEntries table = LomixEngineEntries();
  // Instances 0 and 1 show types[0], instance 2 shows types[1]. Any other pointer, types[0] itself
  // included, is answered as no instance, which pushes the report onto the path by loadable.
  table.D3DGetObject = [](void* instance, void** type) {
    for (int i = 0; i < 3; ++i)
      if (instance == &instances[i]) {
        *type = &types[i == 2 ? 1 : 0];
        return 0;
      }
    return LOMIX_INSTANCE_IS_NULL;
  };
  SetLomixEntries(&table);
  StoreObject* a = nullptr;
  StoreObject* b = nullptr;
  StoreObject* other = nullptr;
  StoreObject* none = nullptr;
  Add("a", 1, &a);
  Add("b", 1, &b);
  Add("other", 1, &other);
  Add("none", 1, &none);
  a->m_pShown = &instances[0];
  b->m_pShown = &instances[1];
  other->m_pShown = &instances[2];
  ASSERT_NE(ModelLoadSink(), nullptr);
  // Objects a and b show types[0] and both get the report. The object showing types[1] and the one
  // with no instance stay without.
  ModelLoadSink()->ModelLoaded(&types[0], LOMIX_ERR_LOAD_FAILED);
  EXPECT_EQ(a->m_LoadReports, std::vector<int>{LOMIX_ERR_LOAD_FAILED});
  EXPECT_EQ(b->m_LoadReports, std::vector<int>{LOMIX_ERR_LOAD_FAILED});
  EXPECT_TRUE(other->m_LoadReports.empty());
  EXPECT_TRUE(none->m_LoadReports.empty());
  // A loadable no object shows tells nobody.
  int unknown = 0;
  ModelLoadSink()->ModelLoaded(&unknown, 0);
  EXPECT_EQ(a->m_LoadReports.size(), 1u);
  EXPECT_TRUE(other->m_LoadReports.empty());
  // The table is a local variable, so it must be taken out of use before the test returns.
  SetLomixEntries(nullptr);
}

// Added in mixed order, so stepping by order of arrival would fail. Within a list the order of
// arrival holds, and the object of list 1 is not stepped at all.
TEST_F(StoreTest, MoveAllStepsListZeroBeforeListThree) {
  Add("attached-1", LIST_ATTACHED);
  Add("dynamic-1", LIST_DYNAMIC);
  Add("default", LIST_DEFAULT);
  Add("attached-2", LIST_ATTACHED);
  Add("dynamic-2", LIST_DYNAMIC);
  army.MoveAll();
  EXPECT_EQ(StoreObject::Steps(), (std::vector<std::string>{"dynamic-1", "dynamic-2", "attached-1", "attached-2"}));
}

TEST_F(StoreTest, StepsThatChangeTheListsStepEveryRemainingObjectOnce) {
  StoreObject* remover = nullptr;
  StoreObject* mover = nullptr;
  Add("remover", LIST_DYNAMIC, &remover);
  const unsigned removed = Add("removed", LIST_DYNAMIC);
  Add("mover", LIST_DYNAMIC, &mover);
  Add("last", LIST_DYNAMIC);
  Add("attached", LIST_ATTACHED);
  // Destroys the next object of the list while the walk stands on this one. The walk may neither
  // touch the destroyed object nor lose the ones after it.
  remover->m_OnStep = [this, removed] { army.RemoveObject(removed, 1, nullptr); };
  // The hook runs again when the object is stepped in list 3 and then asks for the list it is
  // already in. The expected log has no third step, so that must not start another round.
  mover->m_OnStep = [this, mover] { army.TransferIDtoList(mover->GetObjectID(), LIST_ATTACHED); };
  army.MoveAll();
  // The moved object is stepped again in list 3, as a walk of the lists
  // would do.
  EXPECT_EQ(StoreObject::Steps(), (std::vector<std::string>{"remover", "mover", "last", "attached", "mover"}));
  // Without the hooks the second pass changes nothing, and its log shows the lists as the first
  // pass left them.
  remover->m_OnStep = nullptr;
  mover->m_OnStep = nullptr;
  StoreObject::Steps().clear();
  army.MoveAll();
  EXPECT_EQ(StoreObject::Steps(), (std::vector<std::string>{"remover", "last", "attached", "mover"}));
}

TEST_F(StoreTest, CleanTemporaryObjectsRemovesEveryTemporaryEntry) {
  StoreObject* keep = nullptr;
  for (int i = 0; i < 6; ++i) {
    StoreObject* object = nullptr;
    Add("x", i % 2 ? LIST_DEFAULT : LIST_DYNAMIC, &object);
    // Marks 0, 2, 3 and 5 and leaves 1 and 4. List 0 then holds 0, 2, 4 and list 1 holds 1, 3, 5,
    // so both have two temporary entries in a row, which a walk that skips after a removal would
    // miss.
    if (i % 3 != 1) object->m_nTreeFlags |= CTreeData::kTemporary;
    if (i == 1) keep = object;
  }
  army.CleanTemporaryObjects();
  EXPECT_EQ(army.GetCount(), 2);
  EXPECT_EQ(StoreObject::Live(), 2);
  EXPECT_EQ(army.GetObject(keep->GetObjectID()), keep);
}

TEST_F(StoreTest, UnloadDestroysEveryEntryAndClearsTheFonts) {
  // One object in each list, so a list forgotten by UnLoad would leave a live object behind.
  for (int list = 0; list < CArmy2::kLists; ++list) Add("x", list);
  EXPECT_EQ(StoreObject::Live(), 5);
  army.UnLoad();
  EXPECT_EQ(StoreObject::Live(), 0);
  EXPECT_EQ(army.GetFontManager().GetCount(), 0);
  for (int list = 0; list < CArmy2::kLists; ++list) EXPECT_EQ(army.GetListCount(list), 0);
}

TEST_F(StoreTest, GetNextObjectWalksListsOneZeroThreeAndEnds) {
  StoreObject* a = nullptr;
  StoreObject* b = nullptr;
  StoreObject* c = nullptr;
  Add("c", LIST_ATTACHED, &c);
  Add("b", LIST_DYNAMIC, &b);
  Add("a", LIST_DEFAULT, &a);
  Add("spare", LIST_SPARE);
  // The token carries the place of the walk from call to call and starts at the beginning when
  // new. The end is told by an empty text, and asking again with the same token stays at the end.
  POS_TOKEN token;
  std::vector<std::string> seen;
  for (CString text = army.GetNextObject(token); !text.IsEmpty(); text = army.GetNextObject(token))
    seen.push_back(static_cast<const char*>(text));
  EXPECT_EQ(seen, (std::vector<std::string>{static_cast<const char*>(a->GetUniqSerial()),
                                            static_cast<const char*>(b->GetUniqSerial()),
                                            static_cast<const char*>(c->GetUniqSerial())}));
  EXPECT_TRUE(army.GetNextObject(token).IsEmpty());
}

TEST_F(StoreTest, ReOrderListsSortsByTreeOrder) {
  std::vector<StoreObject*> objects(3);
  const int orders[] = {5, -1, 2};  // -1 is the largest unsigned order
  for (int i = 0; i < 3; ++i) {
    Add(std::to_string(i).c_str(), LIST_DYNAMIC, &objects[i]);
    objects[i]->m_nTreeOrder = orders[i];
  }
  // Compared as unsigned numbers, -1 becomes 4294967295, so the orders 5, -1, 2 sort to 2, 5, -1,
  // which are the objects "2", "0", "1".
  army.ReOrderLists();
  army.MoveAll();
  EXPECT_EQ(StoreObject::Steps(), (std::vector<std::string>{"2", "0", "1"}));
}

// An entry without tree data (a feature layer's thin entry) compares equal
// to every other: it keeps its place and the objects are sorted around it.
TEST_F(StoreTest, ReOrderListsKeepsAnEntryWithoutTreeDataInItsPlace) {
  StoreObject* late = nullptr;
  StoreObject* early = nullptr;
  Add("late", LIST_DEFAULT, &late);
  auto* thin = new CArmyMan;
  // Numbered by hand before it comes in, because the walk below tells entries apart by their
  // serial texts.
  thin->SetSerialNumber();
  ASSERT_NE(army.AddToArmy(thin, nullptr), CArmy2::kNoObject);
  Add("early", LIST_DEFAULT, &early);
  late->m_nTreeOrder = 7;
  early->m_nTreeOrder = 1;
  // Being equal to everything is not a valid ordering for a standard sort: late and early both
  // equal the thin entry, yet early comes before late. The sort must therefore exchange the two
  // around the middle entry.
  army.ReOrderLists();
  POS_TOKEN token;
  std::vector<std::string> seen;
  for (CString text = army.GetNextObject(token); !text.IsEmpty(); text = army.GetNextObject(token))
    seen.push_back(static_cast<const char*>(text));
  EXPECT_EQ(seen, (std::vector<std::string>{static_cast<const char*>(early->GetUniqSerial()),
                                            static_cast<const char*>(thin->GetUniqSerial()),
                                            static_cast<const char*>(late->GetUniqSerial())}));
}

TEST_F(StoreTest, AttachIdToIdMovesTheObjectToListThree) {
  // Attaching needs the fixture's store installed as the current one. It is taken out again at the
  // end, as the store goes with the fixture.
  InstallObjectStore(&army);
  StoreObject* follower = nullptr;
  const unsigned id = Add("follower", LIST_DEFAULT, &follower);
  const unsigned target = Add("target");
  const unsigned plain = army.AddToArmy(new TestMoveable(1), nullptr);
  EXPECT_EQ(army.AttachIdToId(plain, target, 1, 1), 0);  // not attachable
  EXPECT_EQ(army.AttachIdToId(id, CArmy2::kNoObject, 1, 1), 0);
  EXPECT_EQ(army.AttachIdToId(id, 999, 1, 1), 0);
  // The three refusals, for the object that cannot be attached, no target and an unknown target,
  // must not have moved anything.
  EXPECT_EQ(army.GetListCount(LIST_ATTACHED), 0);
  EXPECT_EQ(army.AttachIdToId(id, target, 1, 1), 1);
  EXPECT_EQ(follower->m_nAttachedObjectID, target);
  EXPECT_EQ(army.GetListCount(LIST_ATTACHED), 1);
  InstallObjectStore(nullptr);
}

TEST_F(StoreTest, ResourceListsShareNamesWithoutRegardToCase) {
  EXPECT_EQ(army.AddModel("Tank.x", 0), 0);
  // The same name gives the same index, and the type 4 fills in the 0 stored before. The 7 that
  // follows does not replace the 4: a type once set stays.
  EXPECT_EQ(army.AddModel("tank.X", 4), 0);
  EXPECT_EQ(army.GetModel(0).m_nType, 4);
  EXPECT_EQ(army.AddModel("TANK.x", 7), 0);
  EXPECT_EQ(army.GetModel(0).m_nType, 4);
  EXPECT_EQ(army.AddModel("plane.x", 0), 1);
  // An index outside the list gives an empty entry instead of failing; -1 for images and 0 in the
  // empty animation list do the same.
  EXPECT_TRUE(army.GetModel(5).m_strName.IsEmpty());
  EXPECT_EQ(army.AddImage("A.png"), 0);
  EXPECT_EQ(army.AddImage("a.PNG"), 0);
  EXPECT_TRUE(army.GetImage(-1).IsEmpty());
  EXPECT_TRUE(army.GetAnimation(0).IsEmpty());
  COrvandelLabel2 label;
  label.SetText("Hello");
  EXPECT_EQ(army.AddText(label), 0);
  COrvandelLabel2 other = label;
  EXPECT_EQ(army.AddText(other), 0);
  // Texts, unlike file names, are compared with regard to case, so "hello" becomes a second entry
  // beside "Hello".
  other.SetText("hello");
  EXPECT_EQ(army.AddText(other), 1);
  COrvandelLabel2 read;
  EXPECT_EQ(army.GetText(1, read), 1);
  EXPECT_TRUE(read == other);
  EXPECT_EQ(army.GetText(2, read), 0);
}

// A shape half that makes the compass rectangle as a test object in the
// store and records how it is dressed.
class CompassShapes : public StoreShapes {
 public:
  explicit CompassShapes(CArmy2& army) : m_Army(army) {}
  int ComCreateRectangle(double, double, double, double width, double depth, COLORREF, double opacity, COLORREF,
                         int heightType, int, const CString& name, CMoveable2** rectangle) override {
    auto* made = new StoreObject(kFamilyFlatShape);
    made->m_strName = name;
    // Put into the store as an ordinary shape would be; it is then up to the store to take the
    // compass out of its lists.
    m_Army.AddToArmy(made, nullptr);
    *rectangle = made;
    calls.push_back(std::string(name) + " " + std::to_string(static_cast<int>(width)) + "x" +
                    std::to_string(static_cast<int>(depth)) + " " + std::to_string(opacity).substr(0, 3) + " " +
                    std::to_string(heightType));
    return 0;
  }
  void DressCompass(CMoveable2* rectangle, const CString& texture, double rotation) override {
    // Read at this moment because the store switches redrawing on again before GetCompass returns.
    redrawWhileDressed = rectangle->GetRedraw();
    textures.push_back(static_cast<const char*>(texture));
    rotations.push_back(rotation);
  }
  CArmy2& m_Army;
  std::vector<std::string> calls, textures;
  std::vector<double> rotations;
  // Neither 0 nor 1, so a compass that was never dressed cannot pass for one dressed with
  // redrawing off.
  int redrawWhileDressed = -1;
};

TEST_F(StoreTest, TheCompassIsMadeOnceOutsideTheStoreWithItsPictureInTheCache) {
  // Declared first and so destroyed last, after the temporary folder is gone.
  SavedEnvironment saved;
  TempDir cache;
  // Has to come before the first GetCompass, which writes the picture under this folder; otherwise
  // the test would write to the user's own cache.
  setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  InitResource();
  CompassShapes shapes(army);
  CMoveable2* compass = army.GetCompass();
  ASSERT_NE(compass, nullptr);
  EXPECT_EQ(army.GetCompass(), compass);
  EXPECT_EQ(shapes.calls, std::vector<std::string>{"_COMPASS_ 128x128 0.8 3"});
  EXPECT_EQ(army.GetCount(), 0);  // not a project object
  EXPECT_EQ(shapes.redrawWhileDressed, 0);
  EXPECT_EQ(compass->GetRedraw(), 1);
  EXPECT_EQ(shapes.rotations, std::vector<double>{-90});
  EXPECT_EQ(compass->GetSaveInFlyFile(), 0);
  EXPECT_EQ(std::string(compass->m_strClientData), "<OBJECTPARAM>IgnoreTerrainZBuffer</OBJECTPARAM>");
  ASSERT_EQ(shapes.textures.size(), 1u);
  // rfind with position 0 can match at the very start alone, which makes this a test for a prefix.
  EXPECT_EQ(shapes.textures[0].rfind(cache.path(), 0), 0u) << shapes.textures[0];
  EXPECT_EQ(ReadFile(shapes.textures[0]).substr(0, 4), "\x89PNG");
  // Unloading destroys it; the next compass takes the picture already there.
  army.UnLoad();
  // The compass is in no list, so UnLoad has to destroy it apart from the entries.
  EXPECT_EQ(StoreObject::Live(), 0);
  // Replaces the picture by a text that is no picture. If the next compass wrote the file anew,
  // the text would be gone.
  ASSERT_TRUE(WriteFile(shapes.textures[0], "kept"));
  ASSERT_NE(army.GetCompass(), nullptr);
  EXPECT_EQ(ReadFile(shapes.textures[0]), "kept");
}

TEST_F(StoreTest, NoCompassWithoutShapes) { EXPECT_EQ(army.GetCompass(), nullptr); }

// The map under the store, with plain integers as entries.
TEST(DWORDSmartMapTest, KeptListPositionsAndSearchedListsStayConsistent) {
  // The map keeps pointers to these integers and does not own them. Odd keys go to list 1 and even
  // keys to list 3, which makes 1, 3, 5 and 2, 4, 6.
  int entries[6] = {};
  CDWORDSmartMap<int, 5> map(16);
  for (DWORD key = 1; key <= 6; ++key) {
    map.SetAt(key, &entries[key - 1]);
    EXPECT_EQ(map.PutInList(key % 2 ? 1 : 3, key), 1);
  }
  EXPECT_EQ(map.PutInList(1, 99), 0);
  EXPECT_EQ(map.GetListCount(1), 3);
  EXPECT_EQ(map.RemoveAtKeyFromList(3, 1), 0);  // key 1 is in list 1
  // Takes key 3 out of the list but not out of the map, which is why the walk over the whole map
  // below still meets it.
  EXPECT_EQ(map.RemoveAtKeyFromList(1, 3), 1);
  EXPECT_EQ(map.RemoveAtKeyFromList(1, 3), 0);
  // RemoveKey works on both: the entry leaves the map and also list 3, whose count drops from 3 to
  // 2.
  EXPECT_EQ(map.RemoveKey(4), 1);
  EXPECT_EQ(map.RemoveKey(4), 0);
  EXPECT_EQ(map.GetListCount(3), 2);
  std::vector<DWORD> order;
  for (POSITION at = map.GetStartPosition(); at;) {
    DWORD key = 0;
    int* entry = nullptr;
    // Moves the position on and sets it to null after the last entry, so the loop needs no step of
    // its own.
    map.GetNextAssoc(at, key, entry);
    EXPECT_EQ(entry, &entries[key - 1]);
    order.push_back(key);
  }
  EXPECT_EQ(order, (std::vector<DWORD>{1, 2, 3, 5, 6}));
  std::vector<DWORD> kept;
  for (POSITION at = map.GetHeadPositionFromList(1); at;) kept.push_back(map.GetNextFromList(1, at)->m_Key);
  EXPECT_EQ(kept, (std::vector<DWORD>{1, 5}));
  map.RemoveAllFromList(1);
  // Key 5 is in no list any more and must still be removable. Of six entries 4 and 5 are now gone,
  // which leaves four.
  EXPECT_EQ(map.RemoveKey(5), 1);
  EXPECT_EQ(map.GetCount(), 4);
  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0);
}

TEST(DWORDSmartMapDeathTest, AListIndexAboveFourIsFatal) {
  CDWORDSmartMap<int, 5> map(16);
  // Five lists have the indices 0 to 4, so 5 is the first one outside. The statement runs in a
  // child process, and the text must turn up in its error output.
  EXPECT_DEATH(map.GetListCount(5), "ASSERT ERROR");
}

}  // namespace
}  // namespace orvtest
