/*
 * Exercises the registry of loadables with fakes in place of real types: how it lists them by
 * kind, shares them between requests, reloads dependents and counts references. The fakes and the
 * sink write to one log, so a test checks the order of reloads, notices and deletions by comparing
 * whole sequences. The first tests list hand-made loadables with AddType; the later ones install
 * makers in SetUp and ask the registry to create, with the fakes' Compare methods telling whether
 * an earlier loadable fits. A successful request gives the caller one reference, which the test
 * hands back through Release, directly or by way of Held.
 */
#include "engine/models/loadable/LomixTypesManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loadables freed after a test's last check still append here, so SetUp has to empty it before the
// next test.
std::vector<std::string> g_log;

// A loadable that logs its reloads and its deletion, answers a set error and
// depends on the loadables it is told of.
class FakeType : public CLomixLoadable {
 public:
  FakeType(const char* name, tLoadableType kind, int error = 0) : CLomixLoadable(kind), m_name(name), m_error(error) {}
  ~FakeType() override { g_log.push_back("delete " + m_name); }
  int Refresh() override {
    g_log.push_back("refresh " + m_name);
    return m_error;
  }
  int DependsOn(CLomixLoadable* other) override {
    for (CLomixLoadable* p : m_parts)
      if (p == other) return 1;
    return 0;
  }
  std::string m_name;
  int m_error;
  // Plain pointers that carry no references: the destructor releases none of them, so a test
  // releases the parts itself.
  std::vector<CLomixLoadable*> m_parts;
};

class RecordingSink : public ILoadableRefreshSink {
 public:
  int Refresh(CLomixLoadable* loadable) override {
    // The cast holds only while the loadables refreshed with this sink set are FakeType; a
    // MadeType would be read as the wrong class.
    g_log.push_back("told " + static_cast<FakeType*>(loadable)->m_name);
    return m_result;
  }
  int m_result = 0;
};

class TypesManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  CLomixTypesManager m_registry;
};

TEST_F(TypesManagerTest, ReleaseUnlistsAtTheLastReferenceOnly) {
  auto* type = new FakeType("a", 6);
  m_registry.AddType(type);
  // The count is 1 after AddType and 2 from here, so the first release answers 1 and leaves the
  // loadable listed, and the second answers 0 and deletes it.
  type->AddRef();
  EXPECT_EQ(m_registry.Release(type), 1);
  EXPECT_EQ(m_registry.Find(type), 1);
  EXPECT_EQ(m_registry.Release(type), 0);
  EXPECT_EQ(g_log, std::vector<std::string>{"delete a"});
}

TEST_F(TypesManagerTest, AddFindRemoveKeepCreationOrderPerKind) {
  FakeType a("a", 6), b("b", 6), c("c", 7);
  m_registry.AddType(&a);
  m_registry.AddType(&b);
  m_registry.AddType(&c);
  m_registry.AddType(nullptr);
  // Find answers the one-based place within the loadable's own kind, or 0 when it is not listed: a
  // and b are 1 and 2 in kind 6, and c is 1 in kind 7. The null added above took no place.
  EXPECT_EQ(m_registry.Find(&b), 2);
  EXPECT_EQ(m_registry.Find(&c), 1);
  m_registry.RemoveType(&a);
  EXPECT_EQ(m_registry.Find(&a), 0);
  EXPECT_EQ(m_registry.Find(&b), 1);
  // No list exists for kind 14, so AddType leaves this one out and Find answers 0.
  FakeType outside("x", 14);
  m_registry.AddType(&outside);
  EXPECT_EQ(m_registry.Find(&outside), 0);
  // These loadables live on the stack, so they must leave the registry before they go out of
  // scope, or it would keep pointers to dead objects.
  m_registry.RemoveType(&b);
  m_registry.RemoveType(&c);
}

TEST_F(TypesManagerTest, RefreshReloadsDependentsThenTellsTheSink) {
  RecordingSink sink;
  m_registry.SetRefreshSink(&sink);
  auto* frame = new FakeType("frame", 6);
  auto* unrelated = new FakeType("other", 5);
  auto* composite = new FakeType("composite", 5);
  // Only composite depends on frame. The unrelated one sits before it in the same kind 5, so a
  // reload of the whole kind would show up in the log.
  composite->m_parts = {frame};
  for (CLomixLoadable* t : {static_cast<CLomixLoadable*>(frame), static_cast<CLomixLoadable*>(unrelated),
                            static_cast<CLomixLoadable*>(composite)})
    m_registry.AddType(t);

  // No reload fails here, so the sink's 7 becomes the result of Refresh.
  sink.m_result = 7;
  EXPECT_EQ(m_registry.Refresh(frame), 7);
  EXPECT_EQ(g_log, (std::vector<std::string>{"refresh frame", "refresh composite", "told composite", "told frame"}));
  for (CLomixLoadable* t : {static_cast<CLomixLoadable*>(frame), static_cast<CLomixLoadable*>(unrelated),
                            static_cast<CLomixLoadable*>(composite)})
    m_registry.Release(t);
}

TEST_F(TypesManagerTest, RefreshErrorsAndUnlistedLoadables) {
  RecordingSink sink;
  m_registry.SetRefreshSink(&sink);
  FakeType unlisted("unlisted", 6);
  // A loadable the registry does not list is neither reloaded nor reported, and the answer 0 looks
  // the same as success.
  EXPECT_EQ(m_registry.Refresh(&unlisted), 0);
  EXPECT_TRUE(g_log.empty());

  auto* failing = new FakeType("failing", 8, 22004);
  m_registry.AddType(failing);
  // A failed rebuild still tells the sink (what shows the loadable reads it
  // again instead of keeping what the rebuild let go of), and its error wins.
  EXPECT_EQ(m_registry.Refresh(failing), 22004);
  EXPECT_EQ(g_log, (std::vector<std::string>{"refresh failing", "told failing"}));

  // A failing dependent's error wins over the sink's answer; the rest of its
  // row is still reloaded, and the failing one is told too.
  g_log.clear();
  auto* text = new FakeType("text", 8);
  auto* bad = new FakeType("bad", 5, 20003);
  auto* good = new FakeType("good", 5);
  // Both depend on text and are listed bad first, so an early stop at bad's error would leave good
  // out of the log.
  bad->m_parts = good->m_parts = {text};
  m_registry.AddType(text);
  m_registry.AddType(bad);
  m_registry.AddType(good);
  EXPECT_EQ(m_registry.Refresh(text), 20003);
  EXPECT_EQ(g_log, (std::vector<std::string>{"refresh text", "refresh bad", "told bad", "refresh good", "told good",
                                              "told text"}));
  for (CLomixLoadable* t : {static_cast<CLomixLoadable*>(failing), static_cast<CLomixLoadable*>(text),
                            static_cast<CLomixLoadable*>(bad), static_cast<CLomixLoadable*>(good)})
    m_registry.Release(t);
}

TEST_F(TypesManagerTest, ClearDetachesReferencedLoadablesThatTheirLastReleaseFrees) {
  auto* held = new FakeType("held", 6);
  held->AddRef();
  auto* other = new FakeType("other", 13);
  m_registry.AddType(held);
  m_registry.AddType(other);
  m_registry.Clear();
  // Clear empties the lists but deletes nothing, even though other has a single reference.
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(m_registry.Find(held), 0);
  EXPECT_EQ(m_registry.Refresh(held), 0);  // no longer the registry's
  // Release still counts down a detached loadable and deletes it at zero: held goes from 2 to 1 to
  // 0.
  EXPECT_EQ(m_registry.Release(held), 1);
  EXPECT_EQ(m_registry.Release(held), 0);
  EXPECT_EQ(m_registry.Release(other), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"delete held", "delete other"}));
}

// A loadable made by name, label, pattern or members, with the comparisons
// of the kinds that the makers below make.
class MadeType : public CLomixLoadable {
 public:
  MadeType(const char* folder, const char* name, tLoadableType kind, int extra = 0)
      : CLomixLoadable(folder, name, kind), m_extra(extra) {}
  MadeType(tLoadableType kind, unsigned long key) : CLomixLoadable(kind), m_key(key) {}
  // Members go back through the registry instead of being deleted, so one that is still held
  // elsewhere survives. Only the composite maker sets m_registry and fills m_members; for the
  // other loadables the loop is empty.
  ~MadeType() override {
    for (CLomixLoadable* member : m_members)
      if (m_registry) m_registry->Release(member);
  }
  int Refresh() override {
    g_log.push_back("refresh " + std::string(GetRequestedName() ? GetRequestedName() : "?"));
    return 0;
  }
  int Compare(const char* folder, const char* name, int extra) override {
    return CLomixLoadable::Compare(folder, name) && extra == m_extra;
  }
  // The address itself is the identity and is never followed, which lets the tests pass made-up
  // labels such as 0x10.
  int Compare(_LomixLabel* label) override { return reinterpret_cast<unsigned long>(label) == m_key; }
  int Compare(unsigned long pattern) override { return pattern == m_key; }
  // Compares without regard to order: each listed element must be a member and the counts must
  // agree, so {text, frame} matches {frame, text} while {frame} alone does not.
  int CompareTypesList(CLomixList* list) override {
    size_t count = 0;
    void* cursor = nullptr;
    for (void* e = list->GetFirstElement(&cursor); e; e = list->GetNextElement(&cursor), ++count)
      if (!DependsOn(static_cast<CLomixLoadable*>(e))) return 0;
    return count == m_members.size();
  }
  int DependsOn(CLomixLoadable* other) override {
    for (CLomixLoadable* p : m_members)
      if (p == other) return 1;
    return 0;
  }
  int m_extra = 0;
  unsigned long m_key = 0;
  std::vector<CLomixLoadable*> m_members;
  CLomixTypesManager* m_registry = nullptr;
};

class CreateTypeTest : public TypesManagerTest {
 protected:
  void SetUp() override {
    TypesManagerTest::SetUp();
    LoadableMakers byName;
    // The makers capture the fixture and read m_kindMade when they run, so a test sets the kind
    // just before its request.
    byName.byName = [this](const char* folder, const char* name, int) {
      ++m_made;
      return new MadeType(folder, name, m_kindMade);
    };
    for (tLoadableType kind : {1, 4, 6}) m_registry.SetMakers(kind, byName);
    LoadableMakers tables;
    tables.byPath = [this](const char* path) {
      ++m_made;
      return new MadeType("", path, 10);
    };
    m_registry.SetMakers(10, tables);
    LoadableMakers labels;
    labels.byLabel = [this](_LomixLabel* label) {
      ++m_made;
      // The cast gives both returns the same pointer type, which the lambda's deduced return type
      // requires.
      if (m_refuse) return static_cast<MadeType*>(nullptr);
      return new MadeType(m_kindMade, reinterpret_cast<unsigned long>(label));
    };
    m_registry.SetMakers(8, labels);
    m_registry.SetMakers(9, labels);
    LoadableMakers borders;
    borders.border = [this](const char* folder, const char* name, int size) {
      ++m_made;
      return new MadeType(folder, name, 7, size);
    };
    m_registry.SetMakers(7, borders);
    LoadableMakers composites;
    composites.byPattern = [this](unsigned long pattern) {
      ++m_made;
      return new MadeType(5, pattern);
    };
    composites.composite = [this](CLomixList* members) {
      ++m_made;
      // The key 0 keeps a composite made from members from matching a request for a pattern such
      // as 0x80000001.
      auto* made = new MadeType(5, 0);
      made->m_registry = &m_registry;
      void* cursor = nullptr;
      // No AddRef here: the references that came with the list become the composite's, and its
      // destructor releases them.
      for (void* e = members->GetFirstElement(&cursor); e; e = members->GetNextElement(&cursor))
        made->m_members.push_back(static_cast<CLomixLoadable*>(e));
      return made;
    };
    m_registry.SetMakers(5, composites);
    LoadableMakers models = byName;
    models.unshared = [this] {
      ++m_made;
      return new MadeType(4, 0);
    };
    // Replaces the makers set for kind 4 in the loop above; the copy of byName keeps creation by
    // name working beside the unshared maker.
    m_registry.SetMakers(4, models);
  }
  void TearDown() override {
    // A loadable requested twice through Held stands here twice, so each of its references is
    // given back.
    for (CLomixLoadable* l : m_held) m_registry.Release(l);
  }
  // Keeps the caller's reference until the end of the test.
  CLomixLoadable* Held(CLomixLoadable* l) {
    if (l) m_held.push_back(l);
    return l;
  }
  tLoadableType m_kindMade = 4;
  int m_made = 0;
  bool m_refuse = false;
  std::vector<CLomixLoadable*> m_held;
};

TEST_F(CreateTypeTest, NamesAndKindsThatAreRefused) {
  struct Case {
    const char* what;
    const char* folder;
    const char* name;
    tLoadableType kind;
    bool made;
  } cases[] = {
      {"null folder", nullptr, "a.x", 4, false},
      {"null name", "/m", nullptr, 4, false},
      {"empty folder", "", "a.x", 4, false},
      {"empty folder, inline content", "", "<text>", 4, true},
      {"model", "/m", "a.x", 4, true},
      {"own model kind, its maker", "/m", "a.x", 1, true},
      {"own model kind without a maker", "/m", "a.x", 2, false},
      {"text kind by name", "/m", "a.x", 8, false},
      {"kind outside the lists", "/m", "a.x", 14, false},
      {"negative kind", "/m", "a.x", -1, false},
  };
  for (const Case& c : cases) {
    // The maker must answer with the requested kind, or the request would be refused for that
    // reason instead of the one under test.
    m_kindMade = c.kind;
    CLomixLoadable* made = Held(m_registry.CreateType(c.folder, c.name, c.kind, 0));
    EXPECT_EQ(made != nullptr, c.made) << c.what;
    if (made) {
      EXPECT_EQ(m_registry.Find(made), 1) << c.what;
    }
    // Two cases make a loadable of kind 4; without emptying the lists the second would be found at
    // place 2, not 1. TearDown can still release the detached ones.
    m_registry.Clear();
  }
}

TEST_F(CreateTypeTest, TheSameModelTwiceIsOneLoadableThatTwoReleasesDelete) {
  CLomixLoadable* first = m_registry.CreateType("/models", "tank.x", 4, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(m_registry.CreateType("/models", "tank.x", 4, 1), first);
  EXPECT_EQ(first->GetRefCount(), 2);
  EXPECT_EQ(m_made, 1);
  // Names are compared with regard to case, so Tank.x is a loadable of its own, listed second
  // after tank.x.
  CLomixLoadable* other = Held(m_registry.CreateType("/models", "Tank.x", 4, 1));
  EXPECT_NE(other, first);
  EXPECT_NE(Held(m_registry.CreateType("/models/tank.x", 4)), first) << "split into /models/ and tank.x";
  EXPECT_EQ(m_registry.Release(first), 1);
  EXPECT_EQ(m_registry.Find(first), 1);
  EXPECT_EQ(m_registry.Release(first), 0);
  EXPECT_EQ(m_registry.Find(other), 1);  // the first one left the list
  CLomixLoadable* builder = Held(m_registry.CreateType(4));
  ASSERT_NE(builder, nullptr);
  EXPECT_NE(Held(m_registry.CreateType(4)), builder) << "never shared";
  // Kind 5 has makers, but none for an unshared loadable.
  EXPECT_EQ(m_registry.CreateType(5), nullptr);
}

TEST_F(CreateTypeTest, FullPathsSplitIntoFolderAndName) {
  CLomixLoadable* model = Held(m_registry.CreateType("/models/sub/tank.x", 4));
  ASSERT_NE(model, nullptr);
  EXPECT_STREQ(model->GetRequestedFolder(), "/models/sub/");
  EXPECT_STREQ(model->GetRequestedName(), "tank.x");
  EXPECT_EQ(m_registry.CreateType("/models/sub/", "tank.x", 4, 0), model);
  // The request above added a second reference without going through Held, so it is noted by hand.
  m_held.push_back(model);

  CLomixLoadable* table = Held(m_registry.CreateType("/tables/heights.xml", 10));
  ASSERT_NE(table, nullptr);
  // For kind 10 the path is not split: the whole of it is the name.
  EXPECT_STREQ(table->GetRequestedName(), "/tables/heights.xml");
  EXPECT_EQ(Held(m_registry.CreateType("/tables/heights.xml", 10)), table);

  CLomixLoadable* border = Held(m_registry.CreateBorderType("/b/frame.bmp", 3, 7));
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(Held(m_registry.CreateBorderType("/b/frame.bmp", 3, 7)), border);
  EXPECT_NE(Held(m_registry.CreateBorderType("/b/frame.bmp", 4, 7)), border) << "another size";
  EXPECT_EQ(m_registry.CreateBorderType("/b/frame.bmp", 3, 6), nullptr);
}

TEST_F(CreateTypeTest, AFrameTypeWithNothingToLoadIsRefused) {
  m_kindMade = 6;
  EXPECT_EQ(m_registry.CreateType("/frames", "", 6, 1), nullptr);
  CLomixLoadable* frame = Held(m_registry.CreateType("/frames", "f.gif", 6, 1));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetLoadState(), LOAD_STATE_READY);
  m_kindMade = 4;  // a maker that answers with the wrong kind is refused
  EXPECT_EQ(m_registry.CreateType("/frames", "g.gif", 6, 1), nullptr);
}

TEST_F(CreateTypeTest, TextsShareOnRequestFontsAlways) {
  auto* label = reinterpret_cast<_LomixLabel*>(0x10);
  m_kindMade = 8;
  CLomixLoadable* text = Held(m_registry.CreateType(label, 8, 0));
  ASSERT_NE(text, nullptr);
  EXPECT_NE(Held(m_registry.CreateType(label, 8, 0)), text);
  // Two texts with this label are listed by now, and the shared request gets the earlier one.
  EXPECT_EQ(Held(m_registry.CreateType(label, 8, 1)), text);
  m_kindMade = 9;
  CLomixLoadable* font = Held(m_registry.CreateType(label, 9, 0));
  EXPECT_EQ(Held(m_registry.CreateType(label, 9, 0)), font);
  EXPECT_EQ(m_registry.CreateType(label, 5, 1), nullptr);
  m_refuse = true;  // a text that does not measure, a font that does not fit
  // A new address is needed here: with 0x10 the existing font would be shared and the refusing
  // maker would not be reached.
  EXPECT_EQ(m_registry.CreateType(reinterpret_cast<_LomixLabel*>(0x20), 9, 0), nullptr);
  EXPECT_EQ(m_registry.Find(font), 1);
}

TEST_F(CreateTypeTest, CompositesShareByMembersAndOwnTheirReferences) {
  m_kindMade = 6;
  CLomixLoadable* frame = m_registry.CreateType("/f", "a.gif", 6, 1);
  m_kindMade = 8;
  CLomixLoadable* text = Held(m_registry.CreateType(reinterpret_cast<_LomixLabel*>(0x10), 8, 1));
  ASSERT_TRUE(frame && text);

  auto members = [&](std::vector<CLomixLoadable*> parts) {
    auto* list = new CLomixList;
    for (CLomixLoadable* p : parts) {
      p->AddRef();  // the caller's reference, handed over
      list->AddElement(p);
    }
    return list;
  };
  CLomixList* both = members({frame, text});
  CLomixLoadable* composite = m_registry.CreateComplexType(both, 5);
  ASSERT_NE(composite, nullptr);
  CLomixList* again = members({text, frame});
  // The frame's count goes from 1 to 2 with the first list and to 3 with the second; finding the
  // existing composite releases the second list's references, which brings it back to 2.
  EXPECT_EQ(m_registry.CreateComplexType(again, 5), composite);
  EXPECT_EQ(frame->GetRefCount(), 2) << "the second request's references were given back";
  CLomixList* one = members({frame});
  CLomixLoadable* single = m_registry.CreateComplexType(one, 5);
  EXPECT_NE(single, composite);

  CLomixLoadable* pattern = m_registry.CreateType(0x80000001ul, 5);
  EXPECT_EQ(Held(m_registry.CreateType(0x80000001ul, 5)), pattern);
  EXPECT_EQ(m_registry.CreateType(0x1ul, 6), nullptr);
  m_held.push_back(pattern);

  // Refreshing the frame rebuilds both composites before the sink is told.
  g_log.clear();
  EXPECT_EQ(m_registry.Refresh(frame), 0);
  // Composites have no name and log as "?". The pattern loadable has no members, so it is not
  // reloaded, and no sink is set, so no notices appear.
  EXPECT_EQ(g_log, (std::vector<std::string>{"refresh a.gif", "refresh ?", "refresh ?"}));

  // The composite was requested twice and needs two releases. Its end takes the frame from 3 to 2,
  // and the end of single takes it to 1, the test's own reference.
  EXPECT_EQ(m_registry.Release(composite), 1);
  EXPECT_EQ(m_registry.Release(composite), 0);
  EXPECT_EQ(m_registry.Release(single), 0);
  EXPECT_EQ(frame->GetRefCount(), 1) << "the composites released their members";
  m_registry.Release(frame);
  // The registry took over the references in the lists, not the list objects, which stay with the
  // caller.
  for (CLomixList* list : {both, again, one}) delete list;
}

}  // namespace
