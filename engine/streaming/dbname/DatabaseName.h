// The names a terrain database is opened by, read in one place:
//   - a file: any name without an '@' ("/data/alps.mpt");
//   - a database on a streaming server: PATH@SERVER, cut at the first '@'
//     ("alps.mpt@tiles.example:8080"); a PATH ending in ".mps" asks the
//     server for a description that names the database;
//   - a server list: "serverlist@" (any letter case) and the location of a
//     list file that names the database and the servers to choose from.
// A server text is HOST, optionally '$' (secure) and ':' PORT; without a
// port the port is 80, or 443 when secure.
//
// Opening refuses a name whose problem is not empty (no database path before
// the '@', no host, a port that is not 1 to 65535, a second '@'); the kind of
// source (IsServerName) is that of the name whatever its problem.
#pragma once

#include <string>

enum class eDatabaseSource { kFile, kServer, kServerList };

struct tServerAddress {
  std::string host;
  int port = 80;          // as given, or the default of its kind (80; 443 when secure)
  bool secure = false;
  std::string problem;    // "" when there is a host and a given port reads as 1 to 65535
};

struct tDatabaseName {
  eDatabaseSource source = eDatabaseSource::kFile;
  // A file: the whole name. A server: the database path before the first
  // '@'. A server list: the prefix as written.
  std::string path;
  // A server: the server text after the first '@'. A server list: the list's
  // location. A file: empty.
  std::string server;
  tServerAddress address;  // a server's address (not for a server list)
  bool mps = false;        // the path ends in ".mps" (at least five characters; not for a list)
  std::string problem;     // "" when the name can be opened; otherwise why not
  bool Streamed() const { return source != eDatabaseSource::kFile; }
  // The name as it was written.
  std::string Text() const { return Streamed() ? path + "@" + server : path; }
};

// True when the name is read from a server or a server list: it holds an '@'.
// False for null.
bool IsServerName(const char* name);

// Takes a database name apart; null reads as the empty name.
tDatabaseName ParseDatabaseName(const char* name);

// The record of a file known to be one (a path made by the engine, which may
// hold an '@' in a folder's name).
tDatabaseName FileDatabaseName(const std::string& path);

// The record of a database on a server whose parts were read elsewhere (an
// address form of the name): the server text is HOST, '$' when secure, and
// ':' PORT when the port is not the default of its kind. The problem is the
// one the PATH@SERVER text of these parts would have: no path or host, a
// port that is not 1 to 65535, an '@' in the path or the host.
tDatabaseName ServerDatabaseName(const std::string& path, const std::string& host, long port, bool secure);

// Takes a server text apart as the streaming client connects to it: the text
// ends at an '@'; a ':' starts the port, read as a decimal number (a port
// outside 1 to 65535, or none, gives the default of its kind); a '$' ending
// what is left marks a secure server. The problem says what is wrong with
// the text as part of a database name.
tServerAddress ParseServerAddress(const char* text);
