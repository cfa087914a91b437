// Terrain database names as pages and projects write them: the streaming
// server's URL forms, the old "database@server" form and local paths, each
// taken apart and turned into the name the database layer opens; names that
// cannot be analysed, or whose old-style form would name another database
// or server, are invalid.
#include "engine/api/mpt/MPTFileName.h"

#include <gtest/gtest.h>

#include "engine/streaming/dbname/DatabaseName.h"

#include <string>

namespace {

struct tNameCase {
  const char* name;
  int invalid;
  int net;
  int secure;
  int port;
  const char* server;    // null: no server text
  const char* database;  // null: no database text
  const char* oldName;   // null: nothing built
};

const tNameCase kNames[] = {
    // The URL forms: only the last path component is the database.
    {"quorr://tiles.example/alps.mpt", 0, 1, 0, 80, "tiles.example", "alps.mpt", "alps.mpt@tiles.example"},
    {"QUORRS://tiles.example:8443/maps/europe/alps.mpt", 0, 1, 1, 8443, "tiles.example", "alps.mpt",
     "alps.mpt@tiles.example$:8443"},
    {"quorrs://tiles.example/alps.mpt", 0, 1, 1, 443, "tiles.example", "alps.mpt", "alps.mpt@tiles.example$"},
    {"Quorr://127.0.0.1:443/alps.mpt", 0, 1, 0, 443, "127.0.0.1", "alps.mpt", "alps.mpt@127.0.0.1:443"},
    {"quorrs://tiles:80/alps.mpt", 0, 1, 1, 80, "tiles", "alps.mpt", "alps.mpt@tiles$:80"},
    {"quorr:\\\\tiles:81\\maps\\alps.mpt", 0, 1, 0, 81, "tiles", "alps.mpt", "alps.mpt@tiles:81"},
    {"quorrs:\\\\tiles\\alps.mpt", 0, 1, 1, 443, "tiles", "alps.mpt", "alps.mpt@tiles$"},
    // A port is read from its leading digits; no digits read as 0.
    {"quorr://tiles:81x/alps.mpt", 0, 1, 0, 81, "tiles", "alps.mpt", "alps.mpt@tiles:81"},
    {"quorr://tiles:/alps.mpt", 0, 1, 0, 0, "tiles", "alps.mpt", "alps.mpt@tiles:0"},
    {"quorr://tiles:99999999999999999999/alps.mpt", 0, 1, 0, 2147483647, "tiles", "alps.mpt",
     "alps.mpt@tiles:2147483647"},
    // The old form: a '$' counts only before the port.
    {"alps.mpt@tiles:81", 0, 1, 0, 81, "tiles", "alps.mpt", "alps.mpt@tiles:81"},
    {"alps.mpt@tiles$", 0, 1, 1, 443, "tiles", "alps.mpt", "alps.mpt@tiles$"},
    {"alps.mpt@tiles:81$", 0, 1, 0, 81, "tiles", "alps.mpt", "alps.mpt@tiles:81"},
    {"alps.mpt@tiles$:443", 0, 1, 1, 443, "tiles", "alps.mpt", "alps.mpt@tiles$"},
    {"maps/alps.mpt@tiles", 0, 1, 0, 80, "tiles", "maps/alps.mpt", "maps/alps.mpt@tiles"},
    // A server list keeps its location whole: its ':' is no port.
    {"serverlist@http://lists.example:8080/alps.xml", 0, 1, 0, 0, "http://lists.example:8080/alps.xml", "serverlist",
     "serverlist@http://lists.example:8080/alps.xml"},
    {"ServerList@/lists/a:b.xml", 0, 1, 0, 0, "/lists/a:b.xml", "ServerList", "ServerList@/lists/a:b.xml"},
    // Local paths: unchanged, since the platform resolves no absolute form.
    {"/data/alps.mpt", 0, 0, 0, 0, nullptr, "/data/alps.mpt", "/data/alps.mpt"},
    {"alps.mpt", 0, 0, 0, 0, nullptr, "alps.mpt", "alps.mpt"},
    {"quorr:/tiles/alps.mpt", 0, 0, 0, 0, nullptr, "quorr:/tiles/alps.mpt", "quorr:/tiles/alps.mpt"},
    // Names that do not analyse; a URL name keeps the flags of its prefix.
    {"", -1, 0, 0, 0, nullptr, nullptr, nullptr},
    {"quorr://tiles.example", -1, 1, 0, 0, nullptr, nullptr, nullptr},
    {"quorr:///alps.mpt", -1, 1, 0, 0, nullptr, nullptr, nullptr},
    {"quorrs:\\\\tiles", -1, 1, 1, 0, nullptr, nullptr, nullptr},
    // URL names whose old-style form would open another database or server.
    {"quorr://tiles/alps@other.mpt", -1, 1, 0, 0, nullptr, nullptr, nullptr},
    {"quorr://tiles$/alps.mpt", -1, 1, 0, 0, nullptr, nullptr, nullptr},
    {"quorr://tiles/quorrs:\\\\other\\alps.mpt", -1, 1, 0, 0, nullptr, nullptr, nullptr},
};

std::string Text(const char* s) { return s ? s : "(none)"; }

TEST(MPTFileNameTest, AnalysesEachFormAndBuildsTheOldStyleName) {
  for (const tNameCase& c : kNames) {
    SCOPED_TRACE(c.name);
    CMPTFileName n(c.name);
    EXPECT_EQ(n.m_Invalid, c.invalid);
    EXPECT_EQ(n.m_Net, c.net);
    EXPECT_EQ(n.m_Secure, c.secure);
    EXPECT_EQ(n.m_Port, c.port);
    EXPECT_EQ(Text(n.m_Server), Text(c.server));
    EXPECT_EQ(Text(n.m_MPTName), Text(c.database));
    EXPECT_EQ(Text(n.m_OldName), Text(c.oldName));
    EXPECT_EQ(Text(n.m_FullName), Text(*c.name ? c.name : nullptr));
  }
}

// The record handed to the database layer is the one its own reading of the
// old-style name gives: the layer below never reads the text again, so the
// two must not part.
TEST(MPTFileNameTest, RecordIsWhatTheOldStyleNameReadsAs) {
  for (const tNameCase& c : kNames) {
    if (c.invalid != 0) continue;
    SCOPED_TRACE(c.name);
    CMPTFileName n(c.name);
    ASSERT_NE(n.m_OldName, nullptr);
    const tDatabaseName read = ParseDatabaseName(n.m_OldName);
    EXPECT_EQ(n.m_Name.source, read.source);
    EXPECT_EQ(n.m_Name.path, read.path);
    EXPECT_EQ(n.m_Name.server, read.server);
    EXPECT_EQ(n.m_Name.Text(), n.m_OldName);
    EXPECT_EQ(n.m_Name.address.host, read.address.host);
    EXPECT_EQ(n.m_Name.address.port, read.address.port);
    EXPECT_EQ(n.m_Name.address.secure, read.address.secure);
    EXPECT_EQ(n.m_Name.mps, read.mps);
    EXPECT_EQ(n.m_Name.problem, read.problem);
  }
}

// Names the old-style form would open somewhere else, or not at all: the
// record says why they cannot be opened.
TEST(MPTFileNameTest, RecordRefusesWhatCannotBeOpened) {
  const struct {
    const char* name;
    const char* problem;  // the start of it
  } kCases[] = {
      {"alps.mpt@tiles:81@other", "more than one '@'"},  // the old-style name would drop "@other"
      {"quorr://tiles:/alps.mpt", "the port \"0\""},
      {"quorr://tiles:70000/alps.mpt", "the port \"70000\""},
      {"alps.mpt@:81", "no server host"},
      {"@tiles", "no database path"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CMPTFileName n(c.name);
    EXPECT_EQ(n.m_Invalid, 0);
    EXPECT_TRUE(n.m_Name.Streamed());
    EXPECT_EQ(n.m_Name.problem.rfind(c.problem, 0), 0u) << n.m_Name.problem;
  }
  CMPTFileName local("/data/alps.mpt");
  EXPECT_EQ(local.m_Name.source, eDatabaseSource::kFile);
  EXPECT_EQ(local.m_Name.path, "/data/alps.mpt");
  EXPECT_TRUE(local.m_Name.problem.empty());
}

TEST(MPTFileNameTest, NullNameIsInvalidAndBuildsNothing) {
  CMPTFileName n(nullptr);
  EXPECT_EQ(n.m_Invalid, -1);
  EXPECT_EQ(n.BuildOldName(), -1);
  EXPECT_EQ(n.m_OldName, nullptr);
  EXPECT_EQ(n.m_FullName, nullptr);
}

TEST(MPTFileNameTest, FreeReleasesThePartsAndMayBeRepeated) {
  CMPTFileName n("quorrs://tiles:8443/alps.mpt");
  ASSERT_EQ(n.m_Invalid, 0);
  n.Free();
  EXPECT_EQ(n.m_FullName, nullptr);
  EXPECT_EQ(n.m_Server, nullptr);
  EXPECT_EQ(n.m_MPTName, nullptr);
  EXPECT_EQ(n.m_OldName, nullptr);
  EXPECT_EQ(n.m_Port, 0);
  EXPECT_EQ(n.m_Net, 0);
  EXPECT_EQ(n.m_Secure, 0);
  EXPECT_EQ(n.m_Invalid, 0);
  EXPECT_TRUE(n.m_Name.Text().empty());
  n.Free();  // and the destructor once more: no double release (ASan)
  CMPTFileName invalid("quorr://tiles");
  invalid.Free();
  EXPECT_EQ(invalid.m_Invalid, 0);
}

}  // namespace
