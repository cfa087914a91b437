// The object factory: shapes and labels by number, and object streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/objects/seams/MessageServices.h"

#include "tests/app/objects/store/SectionsFixture.h"

namespace orvtest {
namespace {

// Checks how the factory turns numbers and text records into objects. A code selects the kind of
// object and a second number the entry within it; numbers outside the tables give null. For a
// stream the code at its start is blanked in the caller's text, and an object that loads is
// registered in the store. Message records take another path: they go to the installed message
// center and are not counted among the objects.
class FactoryTest : public SectionsFixture {};

TEST_F(FactoryTest, NumbersOutsideTheTablesMakeNothing) {
  struct tRow {
    int code, kind;
  } const shapes[] = {{1000, 12}, {2000, 8}, {3000, 0}, {1000, -1}, {0, 0}};
  // Kinds 12 and 8 lie just past the last entries, as 1000 with 11 and 2000 with 7 do make
  // objects. Code 3000 belongs to the labels and is no primitive.
  for (const tRow& row : shapes) {
    SCOPED_TRACE(std::to_string(row.code) + "/" + std::to_string(row.kind));
    EXPECT_EQ(army.CreatePrimitive(row.code, row.kind), nullptr);
  }
  for (const int kind : {-1, 3}) EXPECT_EQ(army.CreateLabel(kind), nullptr);
  // An object created directly is held by the test here; only loading from a stream is shown to
  // register it in the store.
  std::unique_ptr<CMoveable2> picture(army.CreateLabel(2));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(AsStoreObject(picture.get())->m_nFamily, kFamilyPictureLabel);
  std::unique_ptr<CMoveable2> layer(army.CreatePrimitive(1000, 11));
  EXPECT_NE(layer, nullptr);
  // Entry 11 also depends on this flag: the call that just succeeded now gives null.
  g_bGeoTexture = 0;
  EXPECT_EQ(army.CreatePrimitive(1000, 11), nullptr);
  // The reset sets the flags back and also drops the registered families, so every check that
  // needs a family has to come before it.
  ResetObjectFactory();
  EXPECT_EQ(g_bGeoTexture, 1);
  EXPECT_EQ(g_bCPT, 0);
  // Without registered families nothing is made.
  EXPECT_EQ(army.CreateLabel(0), nullptr);
}

TEST_F(FactoryTest, StreamsBlankTheirCodeAndRegisterWhatLoads) {
  struct tRow {
    const char* stream;
    const char* blanked;  // the text after the call
    int family;           // -1: nothing made
  } const rows[] = {
      {"10000 cloud", "      cloud", kFamilyPointCloud},
      {"4000 model", "     model", kFamilyStaticModel},
      {"1000 3 flat", "     3 flat", kFamilyFlatShape},
      {"2000 7 building", "     7 building", kFamilySolidShape},
      {"2000 8 nothing", "     8 nothing", -1},
      {"3000 1 0 picture", "     1 0 picture", kFamilyPictureLabel},
      {"3000 0 9 no-text", "     0 9 no-text", -1},  // the text index is not checked first: the label refuses it
      {"6000 vehicle", "     vehicle", kFamilyDynamic},
      {"7000 dome", "     dome", kFamilyThreatDome},
      {"8000 sight", "     sight", kFamilyLineOfSight},
      {"9000 video", "     video", kFamilyVideo},
      {"4000 FAIL", "     FAIL", -1},
      {"4000 THROW", "     THROW", -1},
      {"77 other", "    ther", -1},  // four characters whatever the code
      {"abc", "abc", -1},
      {"40", "  ", -1},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.stream);
    CString text(row.stream);
    void* made = army.LoadObjectFromStream(text);
    // Checked for failed rows too, since the code is blanked even when nothing is made. Blanks
    // replace the digits and the separator, so the length stays: "4000 model" becomes five blanks
    // and "model".
    EXPECT_EQ(std::string(text), row.blanked);
    if (row.family < 0) {
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(army.GetCount(), 0);
      // Nothing may stay alive after FAIL and THROW, so an object begun before the failure has to
      // be destroyed.
      EXPECT_EQ(StoreObject::Live(), 0);
    } else {
      ASSERT_NE(made, nullptr);
      auto* object = AsStoreObject(static_cast<CMoveable2*>(made));
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->m_nFamily, row.family);
      EXPECT_EQ(army.GetObject(object->GetObjectID()), object);
      EXPECT_EQ(object->m_nTreeEntry, 1);  // made from a record: creation argument 1
    }
    // Empties the store, so that the count of 0 in a later row is not spoiled by this one.
    army.UnLoad();
  }
}

// A message center that keeps the records it is given.
class RecordingMessages : public IMessageServices {
 public:
  RecordingMessages() { InstallMessageServices(this); }
  ~RecordingMessages() override { InstallMessageServices(nullptr); }
  int LoadSingleMessage(COVProfile& reader, unsigned long owner, void** made) override {
    records.push_back(static_cast<const char*>(reader.GetBuffer()));
    owners.push_back(owner);
    // Hands out the address of the stored record, which holds only until the vector moves its
    // elements.
    if (made) *made = &records.back();
    return 1;
  }
  std::vector<std::string> records;
  std::vector<unsigned long> owners;
};

TEST_F(FactoryTest, MessageStreamsGoToTheMessageCenter) {
  CString text("5000 0 3 0 0 0 (TX) <{>Start<}> (SN) 7");
  EXPECT_EQ(army.LoadObjectFromStream(text), nullptr);  // no message center
  RecordingMessages messages;
  // Room for four records keeps the first ones from moving, so an address given out stays valid
  // for the comparison.
  messages.records.reserve(4);
  // A new text is needed, as loading blanks the code in the text it is given.
  CString again("5000 0 3 0 0 0 (TX) <{>Start<}> (SN) 7");
  void* made = army.LoadObjectFromStream(again);
  ASSERT_EQ(messages.records.size(), 1u);
  EXPECT_EQ(made, &messages.records.back());
  // The message center receives the whole record with the code blanked, not cut off.
  EXPECT_EQ(messages.records, (std::vector<std::string>{"     0 3 0 0 0 (TX) <{>Start<}> (SN) 7"}));
  EXPECT_EQ(messages.owners, (std::vector<unsigned long>{0}));
  EXPECT_EQ(army.GetCount(), 0);
}

}  // namespace
}  // namespace orvtest
