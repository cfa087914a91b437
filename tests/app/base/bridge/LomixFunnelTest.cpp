// The bridges' error funnel and the object bridges' base: which engine
// results are recorded, shown to the user, or made the page call's last
// error; instance changes reported to the scene object or cleared; the
// object parameter word.
#include "app/base/bridge/Lomix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/bridge/LomixObject.h"
#include "app/base/shared/ComMethodCall.h"
#include "app/base/shared/Messages.h"
#include "engine/api/startup/LomixErrors.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/RecordingEntries.h"

namespace {

struct tShown {
  std::string text, caption;
};

// The message box presenter is replaced by a lambda that writes into this fixture's shown, so no
// real dialog opens and each test can count the boxes. SetUp and TearDown both reset
// CComMethodCall, whose page call mark and last error are static and would otherwise leak from one
// test into the next.
class LomixFunnelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CComMethodCall::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char* caption, long) {
      shown.push_back(tShown{text, caption});
      return 0;
    });
  }
  void TearDown() override {
    // The lambda holds this fixture's address, so it must be taken out before the fixture is
    // destroyed; a box raised later would write into a dead vector.
    SetMessageBoxPresenter(nullptr);
    CComMethodCall::ResetForTests();
  }

  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  std::vector<tShown> shown;
};

std::string EngineText(int code) { return LomixGetErrorString(code); }

// One engine result sent through the funnel. When wantShown is false and pageCall is true,
// wantText is compared with the stored error instead of a box, so an empty text there means
// nothing was stored.
struct tFunnelRow {
  const char* name;
  int code;
  int silent;
  bool pageCall;
  bool wantShown;        // a warning box appears (with wantText)
  std::string wantText;  // the box's text, or the page call's last error
};

// The same code 20016 runs through four rows to separate the conditions: silence drops it in and
// out of a page call, a page call stores it with the engine's sentence, and otherwise a box shows
// only "Error 20016: ". Code 40205 is the row whose box carries the engine's text as well.
TEST_F(LomixFunnelTest, ResultsAreRecordedAndShownOrStoredByCodeSilenceAndPageCall) {
  const tFunnelRow rows[] = {
      {"success shows nothing", 0, 0, false, false, ""},
      {"success in a page call stores nothing", 0, 0, true, false, ""},
      {"a warning is never shown", 22003, 0, false, false, ""},
      {"a warning is never stored", 22003, 0, true, false, ""},
      {"silent outside a page call", 20016, 1, false, false, ""},
      {"silent in a page call", 20016, 1, true, false, ""},
      {"a page call stores the engine's text", 20016, 0, true, false,
       "Error code: (20016) \nA polyline requires at least two vertices"},
      {"a video code shows its text", 40205, 0, false, true, "Error 40205: \n" + EngineText(40205)},
      {"another code shows an empty detail", 20016, 0, false, true, "Error 20016: "},
  };
  for (const tFunnelRow& row : rows) {
    SCOPED_TRACE(row.name);
    shown.clear();
    // This must come before the page call mark is set, since it also clears the mark and the error
    // text left by the previous row.
    CComMethodCall::ResetForTests();
    if (row.pageCall) CComMethodCall::m_nCallInProgress = 1;
    CLomix bridge;
    bridge.SetSilent(row.silent);
    EXPECT_EQ(bridge.TryLomix(row.code), row.code);
    EXPECT_EQ(bridge.GetLastResult(), row.code);
    if (row.wantShown) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, row.wantText);
      EXPECT_EQ(shown[0].caption, kOvWarningCaption);
    } else {
      EXPECT_TRUE(shown.empty()) << shown.front().text;
    }
    // Outside a page call the stored error must stay empty even when a box was shown; the two
    // outlets are not used together.
    EXPECT_EQ(std::string(CComMethodCall::m_LastError), row.pageCall ? row.wantText : "");
  }
}

// Silence holds back the box but not the record: the code is still kept, and GetLastError turns it
// into text on request.
TEST_F(LomixFunnelTest, ASilentBridgeStillAnswersTheTextOfItsLastResult) {
  CLomix bridge;
  bridge.SetSilent(1);
  bridge.TryLomix(20016);
  EXPECT_EQ(std::string(bridge.GetLastError()), "A polyline requires at least two vertices");
  EXPECT_TRUE(shown.empty());
}

class RecordingCallback : public CLomixCallback {
 public:
  void fLomixCallback(void* oldInstance, void* newInstance) override { calls.push_back({oldInstance, newInstance}); }
  std::vector<std::pair<void*, void*>> calls;
};

// An object bridge standing for a given engine instance.
class TestObject : public CLomixObject {
 public:
  TestObject(CLomixCallback* callback, void* instance) : CLomixObject(callback), m_instance(instance) {}
  bool SetPosition(double, double, double) override { return true; }
  bool SetOrientation(double, double, double) override { return true; }
  bool Scale(double) override { return true; }
  bool Show(int) override { return true; }
  void* GetInstance() const override { return m_instance; }

 private:
  // Not owned: the tests pass addresses of local variables, which serve only as distinct
  // identities.
  void* m_instance;
};

struct tInstanceRow {
  const char* name;
  bool withCallback;
  void* oldInstance;
  void* newInstance;
  void* hovered;         // the render window's object under the cursor before
  bool wantUserDataCleared;
  void* wantHovered;     // after
};

// The hovered record is dropped when it equals the old instance, with or without a callback; a
// record of another object stays. User data is cleared only without a callback and only on a new
// instance that is not null, so a plain removal makes no engine call.
TEST_F(LomixFunnelTest, InstanceChangesReachTheCallbackOrClearUserDataAndTheHoveredRecord) {
  int a = 0, b = 0, other = 0;
  const tInstanceRow rows[] = {
      {"callback, created", true, nullptr, &b, nullptr, false, nullptr},
      {"callback, replaced while hovered", true, &a, &b, &a, false, nullptr},
      {"no callback, created", false, nullptr, &b, &other, true, &other},
      {"no callback, removed while hovered", false, &a, nullptr, &a, false, nullptr},
      {"no callback, removed while another is hovered", false, &a, nullptr, &other, false, &other},
  };
  for (const tInstanceRow& row : rows) {
    SCOPED_TRACE(row.name);
    orvtest::RecordingEntries entries;
    entries.answers["PrimitiveSetUserData"] = 0;
    RecordingCallback callback;
    // The object already answers the new instance when the change is reported, so in the removal
    // rows GetInstance() gives null.
    TestObject object(row.withCallback ? &callback : nullptr, row.newInstance);
    view.objectUnderCursor = row.hovered;
    object.InstaceChanged(row.oldInstance, row.newInstance);
    if (row.withCallback) {
      ASSERT_EQ(callback.calls.size(), 1u);
      EXPECT_EQ(callback.calls[0].first, row.oldInstance);
      EXPECT_EQ(callback.calls[0].second, row.newInstance);
    }
    const auto cleared = entries.Calls("PrimitiveSetUserData");
    if (row.wantUserDataCleared) {
      ASSERT_EQ(cleared.size(), 1u);
      EXPECT_EQ(cleared[0].args, (std::vector<double>{orvtest::RecordingEntries::Arg(row.newInstance), 0.0}));
    } else {
      EXPECT_TRUE(cleared.empty());
    }
    EXPECT_EQ(view.objectUnderCursor, row.wantHovered);
  }
}

// The object parameter word that the fake model entries keep.
unsigned long g_word = 0;

// Setting ORs the bits in and clearing masks them out, leaving the others alone: 0x5 with 0x2 on
// gives 0x7, 0x7 with 0x5 off gives 0x2, and clearing 0x1 from 0x2 changes nothing.
TEST_F(LomixFunnelTest, ObjectParametersAreOredInAndClearedOnTheWord) {
  // A copy of the engine's entries with two replaced. The entries are plain function pointers, so
  // the lambdas cannot capture and the word has to live in g_word.
  tLomixEntries table = LomixEngineEntries();
  table.D3DGetObjectParams = [](void*, unsigned long* flags) {
    *flags = g_word;
    return 0;
  };
  table.D3DSetObjectParams = [](void*, unsigned long flags) {
    g_word = flags;
    return 0;
  };
  SetLomixEntries(&table);
  int instance = 0;
  TestObject object(nullptr, &instance);
  const struct {
    unsigned long start, bits;
    int on;
    unsigned long want;
  } rows[] = {{0x0, 0x5, 1, 0x5}, {0x5, 0x2, 1, 0x7}, {0x7, 0x5, 0, 0x2}, {0x2, 0x1, 0, 0x2}};
  for (const auto& row : rows) {
    g_word = row.start;
    EXPECT_TRUE(object.SetObjectParam(row.bits, row.on));
    EXPECT_EQ(g_word, row.want) << std::hex << row.start << " " << row.bits << " " << row.on;
  }
  // A failing write is reported through the funnel.
  table.D3DSetObjectParams = [](void*, unsigned long) { return 20004; };
  EXPECT_FALSE(object.SetObjectParam(0x1, 1));
  EXPECT_EQ(object.GetLastResult(), 20004);
  EXPECT_EQ(shown.size(), 1u);
  // The table is installed by address, which is why the failing write above took effect without a
  // second install. It must be uninstalled before this local goes out of scope.
  SetLomixEntries(nullptr);
}

// With a null instance both setters stop before the engine, fail, and leave 1 as the last result.
// That 1 raises no box, although the bridge is not silent.
TEST_F(LomixFunnelTest, WithoutAnEngineInstanceNothingIsAskedOfTheEngine) {
  orvtest::RecordingEntries entries;
  TestObject object(nullptr, nullptr);
  EXPECT_FALSE(object.SetObjectParam(0x1, 1));
  EXPECT_EQ(object.GetLastResult(), 1);
  EXPECT_FALSE(object.SetMinMaxVisibilityDistance(10, 100));
  EXPECT_EQ(object.GetLastResult(), 1);
  EXPECT_TRUE(entries.calls.empty());
  EXPECT_TRUE(shown.empty());
}

}  // namespace
