// Database names as users and pages write them: files, PATH@HOST:PORT,
// server lists and the malformed names that opening refuses, each read into
// its kind, path, server and address.
#include <gtest/gtest.h>

#include <string>

#include "engine/streaming/dbname/DatabaseName.h"

namespace {

using S = eDatabaseSource;

struct tNameCase {
  const char* name;
  S source;
  const char* path;
  const char* server;
  const char* host;  // the server's host (server names only)
  int port;          // the server's port (server names only)
  bool secure;
  bool mps;
  const char* problem;  // a part of the problem text; "" for a name that opens
};

const tNameCase kNames[] = {
    // Files: every name without an '@', whatever it looks like.
    {"/data/alps.mpt", S::kFile, "/data/alps.mpt", "", "", 0, false, false, ""},
    {"alps.mpt", S::kFile, "alps.mpt", "", "", 0, false, false, ""},
    {"C:\\maps\\alps.mpt", S::kFile, "C:\\maps\\alps.mpt", "", "", 0, false, false, ""},
    {"/data/a:b$.mps", S::kFile, "/data/a:b$.mps", "", "", 0, false, true, ""},
    {"", S::kFile, "", "", "", 0, false, false, "no database name"},
    // A database on a server.
    {"alps.mpt@tiles.example:8080", S::kServer, "alps.mpt", "tiles.example:8080", "tiles.example", 8080, false, false,
     ""},
    {"alps.mpt@127.0.0.1", S::kServer, "alps.mpt", "127.0.0.1", "127.0.0.1", 80, false, false, ""},
    {"maps/alps.mpt@tiles$", S::kServer, "maps/alps.mpt", "tiles$", "tiles", 443, true, false, ""},
    {"alps.mpt@tiles$:8443", S::kServer, "alps.mpt", "tiles$:8443", "tiles", 8443, true, false, ""},
    // A '$' after the port goes with the port text: not secure.
    {"alps.mpt@tiles:81$", S::kServer, "alps.mpt", "tiles:81$", "tiles", 81, false, false, ""},
    {"alps.mpt@tiles:65535", S::kServer, "alps.mpt", "tiles:65535", "tiles", 65535, false, false, ""},
    // The MPS form: the server describes the database.
    {"world.MPS@tiles:81", S::kServer, "world.MPS", "tiles:81", "tiles", 81, false, true, ""},
    {".mps@tiles", S::kServer, ".mps", "tiles", "tiles", 80, false, false, ""},
    // Server lists: the location is taken whole.
    {"serverlist@/etc/lists/alps.xml", S::kServerList, "serverlist", "/etc/lists/alps.xml", "", 0, false, false, ""},
    {"ServerList@http://user@lists.example/alps.xml", S::kServerList, "ServerList",
     "http://user@lists.example/alps.xml", "", 0, false, false, ""},
    {"serverlists.mpt@tiles", S::kServer, "serverlists.mpt", "tiles", "tiles", 80, false, false, ""},
    // Malformed names: still server names, refused with the reason.
    {"serverlist@", S::kServerList, "serverlist", "", "", 0, false, false, "no server list"},
    {"alps.mpt@", S::kServer, "alps.mpt", "", "", 80, false, false, "no server after the '@'"},
    {"@tiles:81", S::kServer, "", "tiles:81", "tiles", 81, false, false, "no database path"},
    {"@", S::kServer, "", "", "", 80, false, false, "no database path"},
    {"alps.mpt@:8080", S::kServer, "alps.mpt", ":8080", "", 8080, false, false, "no server host"},
    {"alps.mpt@$:8080", S::kServer, "alps.mpt", "$:8080", "", 8080, true, false, "no server host"},
    {"alps.mpt@tiles:", S::kServer, "alps.mpt", "tiles:", "tiles", 80, false, false, "the port \"\""},
    {"alps.mpt@tiles:http", S::kServer, "alps.mpt", "tiles:http", "tiles", 80, false, false, "the port \"http\""},
    {"alps.mpt@tiles:0", S::kServer, "alps.mpt", "tiles:0", "tiles", 80, false, false, "not a number from 1 to 65535"},
    {"alps.mpt@tiles:65536", S::kServer, "alps.mpt", "tiles:65536", "tiles", 80, false, false, "1 to 65535"},
    {"alps.mpt@tiles:-81", S::kServer, "alps.mpt", "tiles:-81", "tiles", 80, false, false, "1 to 65535"},
    {"alps.mpt@tiles$:99999999999999999999", S::kServer, "alps.mpt", "tiles$:99999999999999999999", "tiles", 443, true,
     false, "1 to 65535"},
    {"alps.mpt@tiles:81@other:82", S::kServer, "alps.mpt", "tiles:81@other:82", "tiles", 81, false, false,
     "more than one '@'"},
    {"alps.mpt@@tiles", S::kServer, "alps.mpt", "@tiles", "", 80, false, false, "more than one '@'"},
    {"/data/my@home/alps.mpt", S::kServer, "/data/my", "home/alps.mpt", "home/alps.mpt", 80, false, false, ""},
};

TEST(DatabaseNameTest, ReadsEachKindOfNameAndRefusesMalformedOnes) {
  for (const tNameCase& c : kNames) {
    SCOPED_TRACE(c.name);
    const tDatabaseName n = ParseDatabaseName(c.name);
    EXPECT_EQ(n.source, c.source);
    EXPECT_EQ(n.Streamed(), c.source != S::kFile);
    EXPECT_EQ(IsServerName(c.name), c.source != S::kFile);
    EXPECT_EQ(n.path, c.path);
    EXPECT_EQ(n.server, c.server);
    EXPECT_EQ(n.mps, c.mps);
    EXPECT_EQ(n.Text(), c.name);  // the record carries the name as written
    if (c.source == S::kServer) {
      EXPECT_EQ(n.address.host, c.host);
      EXPECT_EQ(n.address.port, c.port);
      EXPECT_EQ(n.address.secure, c.secure);
    }
    if (c.problem[0] == '\0') {
      EXPECT_EQ(n.problem, "");
    } else {
      EXPECT_NE(n.problem.find(c.problem), std::string::npos) << n.problem;
    }
  }
}

TEST(DatabaseNameTest, NullReadsAsTheEmptyName) {
  EXPECT_FALSE(IsServerName(nullptr));
  const tDatabaseName n = ParseDatabaseName(nullptr);
  EXPECT_EQ(n.source, S::kFile);
  EXPECT_FALSE(n.problem.empty());
}

// A file's full path made by the engine may pass through a folder whose
// name holds an '@': it stays a file, whole.
TEST(DatabaseNameTest, AFileKnownToBeOneKeepsAnAtInItsFolders) {
  const tDatabaseName n = FileDatabaseName("/home/me@work/world.mps");
  EXPECT_EQ(n.source, S::kFile);
  EXPECT_EQ(n.path, "/home/me@work/world.mps");
  EXPECT_EQ(n.Text(), "/home/me@work/world.mps");
  EXPECT_TRUE(n.mps);
  EXPECT_EQ(n.problem, "");
}

// The address as the streaming client connects to it, whatever the server
// text holds: a server list's name before a server is chosen ends at its
// '@', and a port it cannot use gives the default of its kind.
TEST(DatabaseNameTest, ServerTextsGiveTheAddressTheClientConnectsTo) {
  const struct {
    const char* text;
    const char* host;
    int port;
    bool secure;
    bool sound;
  } cases[] = {
      {"tiles:8080", "tiles", 8080, false, true},
      {"tiles", "tiles", 80, false, true},
      {"tiles$", "tiles", 443, true, true},
      {"tiles$:444", "tiles", 444, true, true},
      {"tiles:81$", "tiles", 81, false, true},
      {"tiles:81x", "tiles", 81, false, true},
      {"serverlist@/etc/alps.xml", "serverlist", 80, false, true},
      {"tiles:82@other:83", "tiles", 82, false, true},
      {"tiles:0", "tiles", 80, false, false},
      {"tiles$:70000", "tiles", 443, true, false},
      {"tiles: 81", "tiles", 81, false, false},
      {"", "", 80, false, false},
      {nullptr, "", 80, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    const tServerAddress a = ParseServerAddress(c.text);
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.secure, c.secure);
    EXPECT_EQ(a.problem.empty(), c.sound) << a.problem;
  }
}

}  // namespace
