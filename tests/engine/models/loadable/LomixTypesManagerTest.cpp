#include "engine/models/loadable/LomixTypesManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
  std::vector<CLomixLoadable*> m_parts;
};

class RecordingSink : public ILoadableRefreshSink {
 public:
  int Refresh(CLomixLoadable* loadable) override {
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
  EXPECT_EQ(m_registry.Find(&b), 2);
  EXPECT_EQ(m_registry.Find(&c), 1);
  m_registry.RemoveType(&a);
  EXPECT_EQ(m_registry.Find(&a), 0);
  EXPECT_EQ(m_registry.Find(&b), 1);
  FakeType outside("x", 14);
  m_registry.AddType(&outside);
  EXPECT_EQ(m_registry.Find(&outside), 0);
  m_registry.RemoveType(&b);
  m_registry.RemoveType(&c);
}

TEST_F(TypesManagerTest, RefreshReloadsDependentsThenTellsTheSink) {
  RecordingSink sink;
  m_registry.SetRefreshSink(&sink);
  auto* frame = new FakeType("frame", 6);
  auto* unrelated = new FakeType("other", 5);
  auto* composite = new FakeType("composite", 5);
  composite->m_parts = {frame};
  for (CLomixLoadable* t : {static_cast<CLomixLoadable*>(frame), static_cast<CLomixLoadable*>(unrelated),
                            static_cast<CLomixLoadable*>(composite)})
    m_registry.AddType(t);

  sink.m_result = 7;
  EXPECT_EQ(m_registry.Refresh(frame), 7);
  EXPECT_EQ(g_log, (std::vector<std::string>{"refresh frame", "refresh composite", "told composite", "told frame"}));
}

TEST_F(TypesManagerTest, RefreshErrorsAndUnlistedLoadables) {
  RecordingSink sink;
  m_registry.SetRefreshSink(&sink);
  FakeType unlisted("unlisted", 6);
  EXPECT_EQ(m_registry.Refresh(&unlisted), 0);
  EXPECT_TRUE(g_log.empty());

  auto* failing = new FakeType("failing", 8, 22004);
  m_registry.AddType(failing);
  EXPECT_EQ(m_registry.Refresh(failing), 22004);
  EXPECT_EQ(g_log, std::vector<std::string>{"refresh failing"});

  // A failing dependent's error wins over the sink's answer; the rest of its
  // row is still reloaded.
  g_log.clear();
  auto* text = new FakeType("text", 8);
  auto* bad = new FakeType("bad", 5, 20003);
  auto* good = new FakeType("good", 5);
  bad->m_parts = good->m_parts = {text};
  m_registry.AddType(text);
  m_registry.AddType(bad);
  m_registry.AddType(good);
  EXPECT_EQ(m_registry.Refresh(text), 20003);
  EXPECT_EQ(g_log, (std::vector<std::string>{"refresh text", "refresh bad", "refresh good", "told good", "told text"}));
}

TEST_F(TypesManagerTest, ClearDeletesEveryListedLoadableWhateverItsCount) {
  auto* a = new FakeType("a", 1);
  a->AddRef();
  m_registry.AddType(a);
  m_registry.AddType(new FakeType("b", 13));
  m_registry.Clear();
  EXPECT_EQ(g_log, (std::vector<std::string>{"delete a", "delete b"}));
}

}  // namespace
