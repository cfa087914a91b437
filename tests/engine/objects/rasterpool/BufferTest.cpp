// The tagged stack of CBuffer: item layout and results, reverse-order
// loading, and plug-in items saved and rebuilt through the test plug-in.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/objects/rasterpool/Buffer.h"
#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "engine/objects/rasterpool/PlugShell.h"
#include "tests/support/rasterplug/TestPlugTiles.h"

namespace {

// The macro must expand to a string naming the folder that holds the test plug-in libraries. The
// fixture registers it as the folder of kind 3, and most SetName calls below also pass it
// outright.
const char* const kFolder = ORV_TEST_RASTERPLUG_DIR;

// ---- One table of operations and their results ----

enum class Op { SaveDWORD, SaveBYTE, Savedouble, SaveString, LoadDWORD, Loaddouble, LoadString, LoadChunk };

// One call on the buffer and what it must give. A field the operation does not use is 0 or nullptr
// in the table.
struct Step {
  Op op;
  double value;      // saved or expected loaded value (chunk: the tag)
  const char* text;  // saved or expected loaded string
  int result;
};

// Steps run in order on one buffer, so each starts at the position the step before it left, even
// when that step failed.
struct StackCase {
  const char* label;
  unsigned long capacity;
  std::vector<Step> steps;
  long position;  // after the last step
};

class TaggedStack : public ::testing::TestWithParam<StackCase> {};

TEST_P(TaggedStack, GivesTheResultsAndPosition) {
  const StackCase& c = GetParam();
  // The extra byte past the capacity is a guard: CBuffer is told only of c.capacity bytes, and the
  // last check expects the byte still to be 0x7f.
  std::vector<char> memory(c.capacity + 1, '\x7f');
  CBuffer buffer(memory.data(), c.capacity);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    switch (s.op) {
      case Op::SaveDWORD: EXPECT_EQ(buffer.SaveDWORD(static_cast<unsigned long>(s.value)), s.result); break;
      case Op::SaveBYTE: EXPECT_EQ(buffer.SaveBYTE(static_cast<unsigned char>(s.value)), s.result); break;
      case Op::Savedouble: EXPECT_EQ(buffer.Savedouble(s.value), s.result); break;
      case Op::SaveString: EXPECT_EQ(buffer.SaveString(s.text), s.result); break;
      case Op::LoadDWORD: {
        // The starting value differs from every value the table loads, so a load that returns 0
        // without storing anything is caught.
        unsigned long v = 12345;
        EXPECT_EQ(buffer.LoadDWORD(&v), s.result);
        if (s.result == 0) {
          EXPECT_EQ(v, static_cast<unsigned long>(s.value));
        }
        break;
      }
      case Op::Loaddouble: {
        double v = -1;
        EXPECT_EQ(buffer.Loaddouble(&v), s.result);
        if (s.result == 0) {
          EXPECT_EQ(v, s.value);
        }
        break;
      }
      case Op::LoadString: {
        char* text = nullptr;
        EXPECT_EQ(buffer.LoadString(&text), s.result);
        if (s.result == 0) {
          EXPECT_STREQ(text, s.text);
          // Loading moves the position back to the item's first byte, and for a string that is its
          // first character. The pointer therefore stays good only as long as the memory does and
          // no later save overwrites those bytes.
          EXPECT_EQ(text, memory.data() + buffer.GetPosition());  // inside the buffer, no copy
        }
        break;
      }
      case Op::LoadChunk: EXPECT_EQ(buffer.LoadChunk(static_cast<unsigned long>(s.value)), s.result); break;
    }
  }
  // The position is checked after failures too: a failed call may have moved it, as when a tag was
  // taken off before it was found to be the wrong one.
  EXPECT_EQ(buffer.GetPosition(), c.position);
  EXPECT_EQ(memory[c.capacity], '\x7f') << "wrote past the capacity";
}

// An item is its value followed by a 4-byte tag, so a DWORD takes 4 + 4 = 8 bytes and a double 8 +
// 4 = 12. A string is its characters with their zero, then its count as a whole DWORD item, then
// its own tag: "abc" takes 4 + 8 + 4 = 16. Typed loads give -2 when the expected tag is not on
// top, also on an empty buffer, and -1 when the data under the tag is missing or bad. LoadChunk
// itself gives -1 on an empty buffer and -2 for another tag.
const StackCase kStackCases[] = {
    {"DwordThenDoubleFill20Bytes",
     20,
     {{Op::SaveDWORD, 7, nullptr, 0}, {Op::Savedouble, 2.5, nullptr, 0}},
     20},
    {"DwordFirstMeetsTheDoubleTagAt16",
     20,
     {{Op::SaveDWORD, 7, nullptr, 0}, {Op::Savedouble, 2.5, nullptr, 0}, {Op::LoadDWORD, 0, nullptr, -2}},
     16},
    {"DoubleThenDwordLoadBack",
     20,
     {{Op::SaveDWORD, 7, nullptr, 0},
      {Op::Savedouble, 2.5, nullptr, 0},
      {Op::Loaddouble, 2.5, nullptr, 0},
      {Op::LoadDWORD, 7, nullptr, 0}},
     0},
    // The tags are part of the saved state that plug-ins built apart read.
    {"DoubleEndsWithTagSix", 12, {{Op::Savedouble, 2.5, nullptr, 0}, {Op::LoadChunk, 6, nullptr, 0}}, 8},
    {"ByteEndsWithTagThree", 5, {{Op::SaveBYTE, 9, nullptr, 0}, {Op::LoadChunk, 3, nullptr, 0}}, 1},
    {"ThreeCharacterStringTakes16Bytes", 64, {{Op::SaveString, 0, "abc", 0}}, 16},
    {"StringComesBackWherePositionWasBefore",
     64,
     {{Op::SaveDWORD, 1, nullptr, 0}, {Op::SaveString, 0, "abc", 0}, {Op::LoadString, 0, "abc", 0}},
     8},
    {"EmptyStringTakes13Bytes",
     13,
     {{Op::SaveString, 0, "", 0}, {Op::LoadString, 0, "", 0}},
     0},
    {"LoadChunkOnEmptyBuffer", 16, {{Op::LoadChunk, 0, nullptr, -1}}, 0},
    {"LoadDwordOnEmptyBuffer", 16, {{Op::LoadDWORD, 0, nullptr, -2}}, 0},
    {"LoadStringOnEmptyBuffer", 16, {{Op::LoadString, 0, nullptr, -2}}, 0},
    {"FourByteBufferRejectsByteTag", 4, {{Op::SaveBYTE, 9, nullptr, -1}}, 1},
    {"ValueThatDoesNotFitIsNotWritten", 3, {{Op::SaveDWORD, 9, nullptr, -1}}, 0},
    {"StringWhoseCountDoesNotFit", 7, {{Op::SaveString, 0, "abc", -1}}, 4},
    {"ChunkOfAnotherTagIsTakenOff",
     8,
     {{Op::SaveDWORD, 5, nullptr, 0}, {Op::LoadChunk, 2, nullptr, -2}},
     4},
    {"StringTagOverADwordIsMissingItsCount",
     16,
     {{Op::SaveDWORD, 0, nullptr, 0}, {Op::LoadChunk, 1, nullptr, 0}, {Op::LoadString, 0, nullptr, -1}},
     0},
};

// Labels become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TaggedStack, ::testing::ValuesIn(kStackCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Both halves damage a string item by hand. LoadString must answer -1 and not hand out a pointer
// to characters it cannot bound.
TEST(TaggedStack, StringWithoutItsZeroIsRejected) {
  char memory[32];
  CBuffer buffer(memory, sizeof memory);
  ASSERT_EQ(buffer.SaveString("abc"), 0);
  memory[3] = 'x';  // the zero overwritten: the characters run into the count
  // Starts non-null so that the check below proves a failed load clears the pointer.
  char* text = memory;
  EXPECT_EQ(buffer.LoadString(&text), -1);
  EXPECT_EQ(text, nullptr);
  // A count larger than the bytes in use.
  buffer.Reset();
  // A forged string top: a DWORD item as the count and tag 0, the string's tag, above it. Once
  // those 12 bytes are taken off nothing is left below, so a count of 1000 cannot be met.
  ASSERT_EQ(buffer.SaveDWORD(1000), 0);
  ASSERT_EQ(buffer.SaveChunk(0), 0);
  EXPECT_EQ(buffer.LoadString(&text), -1);
}

// ---- Property: any save sequence loads back in reverse order ----

struct Item {
  int kind;  // 0 DWORD, 1 UINT, 2 BYTE, 3 double, 4 string, 5 chunk
  // Serves the three integer kinds and the chunk's tag; a BYTE keeps only its low 8 bits.
  uint32_t u;
  double d;
  std::string s;
};

TEST(TaggedStack, RandomSaveSequencesLoadBackInReverse) {
  // The seed is fixed and mt19937's sequence is set by the standard, so a failing round can be
  // repeated.
  std::mt19937 random(20261215);
  for (int round = 0; round < 300; ++round) {
    // Between 0 and 23 items; an empty round checks that a buffer of no bytes starts and ends at
    // position 0.
    std::vector<Item> items(random() % 24);
    int size = 0;
    for (Item& item : items) {
      item.kind = static_cast<int>(random() % 6);
      item.u = static_cast<uint32_t>(random());
      // An integer of at most 32 bits scaled by a power of two from -20 to 19 is exact in a double
      // and never NaN, so the loaded value can be compared with plain equality.
      item.d = std::ldexp(static_cast<double>(random()) - 2147483648.0, static_cast<int>(random() % 40) - 20);
      item.s.assign(random() % 20, '\0');
      // Characters run from 1 to 255. A zero inside would cut the string short at c_str() and the
      // comparison after loading would fail.
      for (char& ch : item.s) ch = static_cast<char>(1 + random() % 255);
      // Indexed by Item::kind, so the order here must match the numbering there and the two
      // switches below.
      const int sizes[] = {CBuffer::SizeOfDWORD(), CBuffer::SizeOfUINT(), CBuffer::SizeOfBYTE(),
                           CBuffer::SizeOfdouble(), CBuffer::SizeOfString(item.s.c_str()), CBuffer::SizeOfChunk()};
      size += sizes[item.kind];
    }
    // Exactly the sum of the SizeOf results: one that is too small makes a save fail, and one that
    // is too large shows up in the position check after the saves.
    std::vector<char> memory(static_cast<size_t>(size));
    CBuffer buffer(memory.data(), memory.size());
    for (const Item& item : items) {
      int r = -9;
      switch (item.kind) {
        case 0: r = buffer.SaveDWORD(item.u); break;
        case 1: r = buffer.SaveUINT(item.u); break;
        case 2: r = buffer.SaveBYTE(static_cast<unsigned char>(item.u)); break;
        case 3: r = buffer.Savedouble(item.d); break;
        case 4: r = buffer.SaveString(item.s.c_str()); break;
        case 5: r = buffer.SaveChunk(item.u); break;
      }
      ASSERT_EQ(r, 0) << "round " << round;
    }
    ASSERT_EQ(buffer.GetPosition(), size) << "round " << round;
    // The last item saved is on top, so loading has to walk the items backwards; any other order
    // meets the wrong tag.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      SCOPED_TRACE("round " + std::to_string(round) + " kind " + std::to_string(it->kind));
      unsigned long dw = 0;
      unsigned int ui = 0;
      unsigned char b = 0;
      double d = 0;
      char* text = nullptr;
      switch (it->kind) {
        case 0: ASSERT_EQ(buffer.LoadDWORD(&dw), 0); EXPECT_EQ(dw, it->u); break;
        case 1: ASSERT_EQ(buffer.LoadUINT(&ui), 0); EXPECT_EQ(ui, it->u); break;
        case 2: ASSERT_EQ(buffer.LoadBYTE(&b), 0); EXPECT_EQ(b, static_cast<unsigned char>(it->u)); break;
        case 3: ASSERT_EQ(buffer.Loaddouble(&d), 0); EXPECT_EQ(d, it->d); break;
        case 4: ASSERT_EQ(buffer.LoadString(&text), 0); EXPECT_EQ(std::string(text), it->s); break;
        case 5: ASSERT_EQ(buffer.LoadChunk(it->u), 0); break;
      }
    }
    EXPECT_EQ(buffer.GetPosition(), 0);
  }
}

// ---- Plug-in items ----

intptr_t Ask(CPlugShell* shell, int command) {
  // The plug-in answers through a pointer-sized slot. A number comes back in the pointer itself,
  // while a text comes back as its address, which the caller casts again.
  void* out = nullptr;
  EXPECT_EQ(shell->InstanceCommand(command, nullptr, &out), 0);
  return reinterpret_cast<intptr_t>(out);
}

// A shell of the test plug-in that has been given a source and a level.
void OpenTestPlug(CPlugShell* shell, const char* name, const char* source, int level) {
  // A failed ASSERT returns from this helper only, and the calling test runs on with a half-opened
  // shell.
  ASSERT_EQ(shell->SetName(name, 3, kFolder), 0);
  std::vector<char> memory(256, 0);
  CBuffer text(memory.data(), memory.size());
  // SaveText reports success with 1, unlike the tagged saves, which return 0.
  ASSERT_EQ(text.SaveText(source), 1);
  shell->Load(&text);  // a plug-in told to fail its Load keeps its source text
  shell->SetLevel(level);
  shell->SetFlags(5);
}

class PlugItems : public ::testing::Test {
 protected:
  void SetUp() override {
    // The plug-in managers outlive a single test, so they are reset both before and after, and no
    // test sees entries from another.
    PMResetForTests();
    PMCheckInit(3, kFolder);  // the folder that a rebuilt plug-in is loaded from
    // The colour plug-ins a saved state may name: the test plug-in, and one
    // whose library is missing from the folder.
    GetPlugFiltersManager(3)->AddEntry("testplug.so", "Test (*.tst)", "*.tst");
    // Being registered gets this name past LoadPlug's check of the entries, so that the failure
    // comes from loading the library.
    GetPlugFiltersManager(3)->AddEntry("nosuch.so", "Missing (*.nsx)", "*.nsx");
  }
  void TearDown() override { PMResetForTests(); }
};

TEST_F(PlugItems, ShellLoadsFromItsKindsFolderWithoutAFolder) {
  CPlugShell shell;
  // With a null folder, SetName falls back on the one PMCheckInit set for the same kind.
  EXPECT_EQ(shell.SetName("testplug.so", 3, nullptr), 0);
  EXPECT_TRUE(shell.HasInstance());
  CPlugShell height;  // kind 4 has no folder set up
  EXPECT_EQ(height.SetName("testplug.so", 4, nullptr), -1);
}

TEST_F(PlugItems, SavedPlugInIsRebuiltWithItsStateAndTheOldOneDeleted) {
  CPlugShell original;
  OpenTestPlug(&original, "testplug.so,w=512", "maps/a.tst", 2);
  std::vector<char> memory(8192);
  CBuffer buffer(memory.data(), memory.size());
  ASSERT_EQ(buffer.SaveDWORD(77), 0);  // an item of the caller's below the plug-in
  ASSERT_EQ(buffer.SavePlug(&original), 0);
  EXPECT_EQ(buffer.GetPosition(), CBuffer::SizeOfDWORD() + CBuffer::SizeOfPlug(&original));

  CPlugShell* rebuilt = new CPlugShell;
  // Given another width than the saved 512, so the width check below can only pass if the saved
  // plug-in took this one's place.
  ASSERT_EQ(rebuilt->SetName("testplug.so,w=64", 3, kFolder), 0);
  const intptr_t instances = Ask(rebuilt, testplug::kInstances);
  ASSERT_EQ(buffer.LoadPlug(&rebuilt), 0);
  ASSERT_NE(rebuilt, nullptr);
  // The count was taken with two instances alive. Rebuilding adds one and deleting the previous
  // shell removes one; a leaked shell would leave it one higher.
  EXPECT_EQ(Ask(rebuilt, testplug::kInstances), instances) << "the previous shell is deleted";
  EXPECT_STREQ(rebuilt->GetName(), "testplug.so,w=512");
  EXPECT_EQ(rebuilt->GetType(), 3);
  EXPECT_EQ(rebuilt->GetWidth(), 512);
  EXPECT_EQ(rebuilt->GetFlags(), 5);
  EXPECT_STREQ(reinterpret_cast<const char*>(Ask(rebuilt, testplug::kLastSource)), "maps/a.tst");
  // Same source and level: the same tile.
  std::vector<unsigned char> a(testplug::TileBytes(3)), b(testplug::TileBytes(3), 1);
  // The two tiles start filled with 0 and 1, so they can only compare equal if the loads really
  // wrote them.
  ASSERT_EQ(original.LoadRect(a.data(), 256, 0), 0);
  ASSERT_EQ(rebuilt->LoadRect(b.data(), 256, 0), 0);
  EXPECT_EQ(a, b);
  // The caller's DWORD must still be intact on top, which shows that LoadPlug took off its own
  // items and nothing more.
  unsigned long below = 0;
  EXPECT_EQ(buffer.LoadDWORD(&below), 0);
  EXPECT_EQ(below, 77u);
  EXPECT_EQ(buffer.GetPosition(), 0);
  delete rebuilt;
}

TEST_F(PlugItems, DescriptionReadsAsTextFromTheFront) {
  CPlugShell shell;
  OpenTestPlug(&shell, "testplug.so", "maps/b.tst", 0);
  std::vector<char> memory(1024, 0);
  CBuffer buffer(memory.data(), memory.size());
  // Calls the shell's Save directly, not SavePlug, so what the shell writes is read back with
  // LoadText without taking off any items first.
  ASSERT_EQ(shell.Save(&buffer), 0);
  EXPECT_EQ(buffer.GetPosition(), shell.GetSaveSize());
  char* text = nullptr;
  ASSERT_GT(buffer.LoadText(&text), 0);
  EXPECT_STREQ(text, "described:maps/b.tst]testplug level 3");
}

// How a buffer for LoadPlug is made.
enum class Make { Nothing, DwordOnly, Real, Named, NoType };

struct LoadPlugCase {
  const char* label;
  Make make;
  const char* name;  // the real plug-in's name, or the name item written
  int result;
  bool replaced;  // *shell holds a new shell
  bool instance;  // ... with an instance
  // The default lets the table leave this field out; only the case registered for the other kind
  // sets it.
  unsigned long type = 3;  // the type item written with a name (Make::Named)
};

// PlugItems already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LoadPlugTable : public PlugItems, public ::testing::WithParamInterface<LoadPlugCase> {};

TEST_P(LoadPlugTable, GivesTheResultAndShell) {
  const LoadPlugCase& c = GetParam();
  std::vector<char> memory(4096);
  CBuffer buffer(memory.data(), memory.size());
  CPlugShell source;
  switch (c.make) {
    case Make::Nothing: break;
    case Make::DwordOnly: buffer.SaveDWORD(4); break;
    case Make::Real:
      OpenTestPlug(&source, c.name, "maps/c.tst", 1);
      ASSERT_EQ(buffer.SavePlug(&source), 0);
      break;
    case Make::Named:
      // Type, name and tag 4 are the top items of a saved plug-in, written by hand. They are read
      // in reverse: tag, name, type.
      buffer.SaveDWORD(c.type);
      buffer.SaveString(c.name);
      buffer.SaveChunk(4);
      break;
    case Make::NoType:
      // With no type below the name, the load gets through the tag and the name and then fails
      // with -1, not -2.
      buffer.SaveString("testplug.so");
      buffer.SaveChunk(4);
      break;
  }
  CPlugShell* kept = new CPlugShell;
  CPlugShell* shell = kept;
  EXPECT_EQ(buffer.LoadPlug(&shell), c.result);
  ASSERT_NE(shell, nullptr);
  // A refusal before the rebuild must leave the caller's own shell in place and undeleted.
  if (!c.replaced) {
    EXPECT_EQ(shell, kept);
  }
  EXPECT_EQ(shell->HasInstance(), c.instance);
  // Whichever shell the pointer holds now belongs to the test, also after a failure.
  delete shell;
}

// -2 means the top item is not a plug-in; every later failure is -1. The old shell is given up
// only after the name, type and registration have been accepted, so the last three cases replace
// it, two of them although the call fails. Registration is matched without the options after the
// comma: "testplug.so,load=-7" passes as "testplug.so".
const LoadPlugCase kLoadPlugCases[] = {
    {"EmptyBuffer", Make::Nothing, nullptr, -2, false, false},
    {"LastItemNotAPlugIn", Make::DwordOnly, nullptr, -2, false, false},
    {"NameMissingItsType", Make::NoType, nullptr, -1, false, false},
    {"NameNotAPlainFileName", Make::Named, "../plugs/testplug.so", -1, false, false},
    {"LibraryNotRegistered", Make::Named, "testplug_nullcreate.so", -1, false, false},
    {"RegisteredForTheOtherKindOnly", Make::Named, "testplug.so", -1, false, false, 4},
    {"RegisteredLibraryMissing", Make::Named, "nosuch.so", -1, true, false},
    {"InstanceLoadFails", Make::Real, "testplug.so,load=-7", -1, true, true},
    {"Rebuilt", Make::Real, "testplug.so", 0, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, LoadPlugTable, ::testing::ValuesIn(kLoadPlugCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlugItems, SavePlugFailsWithoutAnInstanceOrRoom) {
  CPlugShell empty;
  // Here SetName gives 1, neither the 0 of a usable plug-in nor the -1 of a refused one, and the
  // shell has no instance to save.
  ASSERT_EQ(empty.SetName("testplug_nullcreate.so", 3, kFolder), 1);
  char memory[4096];
  CBuffer buffer(memory, sizeof memory);
  EXPECT_EQ(buffer.SavePlug(&empty), -1);
  EXPECT_EQ(buffer.SavePlug(nullptr), -1);
  CPlugShell shell;
  OpenTestPlug(&shell, "testplug.so", "maps/d.tst", 0);
  const int size = CBuffer::SizeOfPlug(&shell);
  // One byte short must fail and the exact size must succeed, which pins SizeOfPlug to what
  // SavePlug really needs.
  for (int room : {0, size - 1}) {
    CBuffer small(memory, static_cast<unsigned long>(room));
    EXPECT_EQ(small.SavePlug(&shell), -1) << room;
  }
  CBuffer exact(memory, static_cast<unsigned long>(size));
  EXPECT_EQ(exact.SavePlug(&shell), 0);
}

}  // namespace
