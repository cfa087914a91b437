// CMPTFileName: a terrain database name taken apart into server, port,
// secure flag and database name, and the old-style name the database layer
// opens. Accepted forms:
//   "quorr://" SERVER [":" PORT] "/" PATH          network, port 80
//   "quorrs://" SERVER [":" PORT] "/" PATH         network, secure, port 443
//   "quorr:\\" SERVER [":" PORT] "\" PATH          as "quorr://"
//   "quorrs:\\" SERVER [":" PORT] "\" PATH         as "quorrs://"
//   DATABASE "@" SERVER ["$"] [":" PORT]           network; "$" is secure
//   anything else                                   a local path
// The scheme prefixes are compared without regard to case. Of a scheme
// name's PATH only the last component is kept as the database name.
//
// The old-style name is DATABASE "@" SERVER, then "$" when secure, then ":"
// and the port when it is not the default of its kind; for a local path its
// absolute form (the path unchanged where the platform resolves nothing).
//
// Beside the old-style name, the name is kept as the record the database
// layer opens (m_Name), so that nothing below reads the text again: for a
// server the record of the parts the old-style name is made of (refused as
// well when the PATH@SERVER text held a second '@'), for a local path its
// absolute form as a file (whole, even where a folder's name holds an '@').
// A server list ("serverlist@" and the list's location) keeps its location
// whole: a location may hold a ':' or an '@' of its own, which no port or
// server reading may cut.
//
// A scheme name whose parts the old-style form cannot carry is invalid
// rather than opened elsewhere: a database name holding "@" (the database
// layer would cut it there and take the rest as the server), a server
// holding "$" (read back as the secure mark), or a database name that
// itself starts with a scheme prefix.
#pragma once

#include "engine/streaming/dbname/DatabaseName.h"

class CMPTFileName {
 public:
  // A null or empty name is invalid; otherwise the name is copied, analysed
  // and its old-style name built. Running out of memory marks it invalid.
  explicit CMPTFileName(const char* name);
  // The texts are released here as well as by Free, so a name going out of
  // scope on any way out leaks nothing.
  ~CMPTFileName();
  CMPTFileName(const CMPTFileName&) = delete;
  CMPTFileName& operator=(const CMPTFileName&) = delete;

  // Takes the full name apart: 0, or -1 when it is invalid (m_Invalid is
  // then -1).
  int Analyze();
  // Builds m_OldName: 0, or m_Invalid when the name is invalid (nothing is
  // built then).
  int BuildOldName();
  // Releases the texts and sets the port and the flags to 0. Safe to call
  // more than once.
  void Free();

  char* m_FullName = nullptr;  // a copy of the name given
  int m_Port = 0;
  char* m_Server = nullptr;    // the host, without port and marks
  char* m_MPTName = nullptr;   // a server's database; a local name whole
  int m_Net = 0;               // 1 for a server address
  int m_Secure = 0;            // 1 for a secure server address
  int m_Invalid = 0;           // 0, or -1 when the name does not analyse
  char* m_OldName = nullptr;   // the name for the database layer
  tDatabaseName m_Name;        // the same name as the database layer's record (built with m_OldName)

 private:
  int AnalyzeScheme(int prefixLength);
  // A PATH@SERVER name, split at its first '@' by the database-name reader.
  void AnalyzeAt(const tDatabaseName& parsed);

  tDatabaseName m_Parsed;  // a PATH@SERVER name as it was read (empty for the other forms)
};
