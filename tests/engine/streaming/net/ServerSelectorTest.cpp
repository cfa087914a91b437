// The server list: loading, priorities, the choice and the exclusions.
#include "engine/streaming/net/ServerSelector.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/TempDir.h"

namespace server_selector_test {
namespace {

// The length goes in alongside the pointer, so an empty text is passed as a buffer of length 0.
int Load(CServerSelector& s, const std::string& text) { return s.LoadSelectionBuffer(text.data(), int(text.size())); }

// The attributes are pasted straight after the closing quote of the name, so a caller has to begin
// them with a space, as in " randomize=\"0\"".
std::string List(const std::string& servers, const std::string& attributes = "") {
  return "<Brevant><ServerList name=\"db/world.mpt\"" + attributes + ">" + servers + "</ServerList></Brevant>";
}

TEST(ServerSelectorTest, LoadsMapNameServersAndPriorities) {
  CServerSelector s;
  EXPECT_EQ(0, s.IsLoaded());
  EXPECT_EQ(-1, s.GetCurrentIndex());
  ASSERT_EQ(0, Load(s, List("<Server priority=\"3\">a.example:81</Server>"
                            "<Server>b.example$</Server>"
                            "<Server priority=\"-4\">c.example</Server>"
                            "<Server priority=\"many\">d.example</Server>")));
  EXPECT_EQ(1, s.IsLoaded());
  EXPECT_STREQ("db/world.mpt", s.GetMapName());
  ASSERT_EQ(4, s.GetServerCount());
  // A missing priority and one that is not a number both become 1, while -4 is raised to 0. The
  // server texts keep their port and a trailing $ unchanged.
  const int priorities[] = {3, 1, 0, 1};
  const char* texts[] = {"a.example:81", "b.example$", "c.example", "d.example"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(priorities[i], s.GetServer(i)->nPriority) << i;
    EXPECT_STREQ(texts[i], s.GetServer(i)->pServer) << i;
    EXPECT_EQ(0, s.GetServer(i)->nExcluded) << i;
  }
  // The list has no randomize attribute, so this is the default.
  EXPECT_EQ(1, s.GetRandomize());
  EXPECT_EQ(3, s.GetIncludeServerCount());  // priority 0 does not count
}

TEST(ServerSelectorTest, RefusesWhatIsNotAList) {
  const std::string cases[] = {
      "",
      "not xml",
      "<Brevant><ServerList><Server>a</Server></ServerList></Brevant>",  // no name
      "<Other><ServerList name=\"x\"/></Other>",
      "<Brevant><ServerList name=\"x\"><Server>a</Server>",  // cut short
  };
  for (const std::string& text : cases) {
    // A fresh selector for each text, so the unloaded state checked below cannot come from an
    // earlier case.
    CServerSelector s;
    EXPECT_EQ(-1, Load(s, text)) << text;
    EXPECT_EQ(0, s.IsLoaded()) << text;
  }
}

// A negative priority is first raised to 0. When that leaves no server above 0, each one gets 1,
// so the list stays usable. The -4 in the first test stays 0 because other servers there have a
// positive priority.
TEST(ServerSelectorTest, PrioritiesAllZeroCountAsOne) {
  for (const char* p : {"0", "-2"}) {
    CServerSelector s;
    const std::string server = std::string("<Server priority=\"") + p + "\">";
    ASSERT_EQ(0, Load(s, List(server + "a</Server>" + server + "b</Server>")));
    EXPECT_EQ(1, s.GetServer(0)->nPriority);
    EXPECT_EQ(1, s.GetServer(1)->nPriority);
    EXPECT_EQ(2, s.GetIncludeServerCount());
  }
}

// A draw d from 0 to sum - 1 of the usable priorities picks the server whose
// running total first exceeds d; excluded servers take no share.
TEST(ServerSelectorTest, DrawPicksByPriorityShare) {
  CServerSelector s;
  ASSERT_EQ(0, Load(s, List("<Server priority=\"1\">a</Server><Server priority=\"3\">b</Server>"
                            "<Server priority=\"2\">c</Server>")));
  long long draw = 0, seenSum = 0;
  // The chooser holds references, so changing draw steers the next selection without installing it
  // again, and seenSum shows the range it was offered.
  s.SetChooser([&](long long sum) {
    seenSum = sum;
    return draw;
  });
  const struct {
    long long draw;
    const char* server;
  } rows[] = {{0, "a"}, {1, "b"}, {3, "b"}, {4, "c"}, {5, "c"}, {6, "a"}, {-1, "a"}};
  // The running totals are a 1, b 4 and c 6. A draw of 3 is below 4 and gives b, while 4 is not
  // and gives c. The draws 6 and -1 lie outside 0 to 5 and fall back to a.
  for (const auto& row : rows) {
    draw = row.draw;
    EXPECT_STREQ(row.server, s.SelectServer()) << "draw " << row.draw;
    EXPECT_EQ(6, seenSum);
  }
  // With b excluded the usable sum is 3 and a draw of 1 lands on c.
  draw = 1;
  // This selection makes b the current server, which is the one a null exclusion takes out. The
  // totals are then a 1 and c 3, so a draw of 1 passes over a.
  ASSERT_STREQ("b", s.SelectServer());
  s.SetExclusionServer(nullptr);
  EXPECT_STREQ("c", s.SelectServer());
  EXPECT_EQ(3, seenSum);
}

TEST(ServerSelectorTest, ChoiceSkipsExcludedAndZeroPriorityServers) {
  CServerSelector s;
  ASSERT_EQ(0, Load(s, List("<Server priority=\"0\">never</Server><Server>one</Server><Server>two</Server>")));
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const char* chosen = s.SelectServer();
    // Stops the test before a null pointer could be turned into a std::string by the insert.
    ASSERT_NE(nullptr, chosen);
    seen.insert(chosen);
  }
  EXPECT_EQ(0u, seen.count("never"));

  // Excluding by part of the text excludes the first server that holds it.
  EXPECT_EQ(0, s.SetExclusionServer("tw"));
  EXPECT_EQ(1, s.GetServer(2)->nExcluded);
  for (int i = 0; i < 20; ++i) EXPECT_STREQ("one", s.SelectServer());
  // The last usable server is never excluded.
  EXPECT_EQ(1, s.GetIncludeServerCount());
  // Only "one" is still usable, since "two" is excluded and "never" has priority 0. Both ways of
  // excluding it, as the current server and by its text, must therefore leave it in.
  s.SetExclusionServer(nullptr);
  s.SetExclusionServer("one");
  EXPECT_EQ(0, s.GetServer(1)->nExcluded);
  EXPECT_STREQ("one", s.SelectServer());

  s.ResetExculsions();
  // The count returns to 2, not 3, because a reset does not make a priority 0 server usable.
  EXPECT_EQ(2, s.GetIncludeServerCount());
}

TEST(ServerSelectorTest, WithoutRandomisingTheCurrentServerStays) {
  CServerSelector s;
  ASSERT_EQ(0, Load(s, List("<Server>a</Server><Server>b</Server><Server>c</Server>", " randomize=\"0\"")));
  EXPECT_EQ(0, s.GetRandomize());
  // The first choice may be any of the three, so the test remembers it instead of expecting a
  // fixed name.
  const std::string first = s.SelectServer();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(first, s.SelectServer());
  // Excluding the current one moves the choice for good.
  s.SetExclusionServer(nullptr);
  const std::string second = s.SelectServer();
  EXPECT_NE(first, second);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(second, s.SelectServer());
}

// Nothing has been selected since the load, so a matching text alone excludes nothing. With two
// usable servers, the rule that keeps the last one is not the cause.
TEST(ServerSelectorTest, ExcludingNeedsACurrentServer) {
  CServerSelector s;
  ASSERT_EQ(0, Load(s, List("<Server>a</Server><Server>b</Server>")));
  s.SetExclusionServer("a");
  EXPECT_EQ(0, s.GetServer(0)->nExcluded);
}

TEST(ServerSelectorTest, EmptyListChoosesNothing) {
  CServerSelector s;
  // A list without servers still loads successfully, unlike the malformed texts above. Its usable
  // count is then -1, not 0, and an exclusion returns 0 without effect.
  ASSERT_EQ(0, Load(s, List("")));
  EXPECT_EQ(0, s.GetServerCount());
  EXPECT_EQ(-1, s.GetIncludeServerCount());
  EXPECT_EQ(nullptr, s.SelectServer());
  EXPECT_EQ(0, s.SetExclusionServer(nullptr));
  EXPECT_EQ(-1, s.GetCurrentIndex());
}

TEST(ServerSelectorTest, LoadsFromFilesAndRefusesUnreachableLocations) {
  orvtest::TempDir dir;
  const std::string path = dir.file("list.xml");
  ASSERT_TRUE(orvtest::WriteFile(path, List("<Server>a</Server>")));
  for (const std::string& location : {path, "file://" + path, "FILE://" + path}) {
    CServerSelector s;
    EXPECT_EQ(0, s.LoadSelectionFile(location.c_str())) << location;
    EXPECT_STREQ("a", s.SelectServer());
  }
  CServerSelector s;
  EXPECT_EQ(-1, s.LoadSelectionFile(dir.file("absent.xml").c_str()));
  // A list by URL is never delivered by the HTTP file layer.
  EXPECT_NE(0, s.LoadSelectionFile("http://127.0.0.1:9/list.xml"));
  // Neither failed load may leave the selector marked as loaded, and it must still accept the good
  // lists that follow.
  EXPECT_EQ(0, s.IsLoaded());
  // Reloading replaces what was loaded.
  ASSERT_EQ(0, Load(s, List("<Server>x</Server><Server>y</Server>")));
  ASSERT_EQ(0, Load(s, List("<Server>z</Server>")));
  // Had the second list been added to the first, the count would be 3.
  EXPECT_EQ(1, s.GetServerCount());
}

}  // namespace
}  // namespace server_selector_test
