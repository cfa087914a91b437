// Why opening a terrain database failed, recorded where the failure happens
// (the name's check, the file reader, the network reader, the map data) on
// the cache manager that opens it, so that a caller can tell the user more
// than the opening code, which is the same for many of these cases.
#pragma once

#include <string>

enum class eOpenFailure {
  kNone,                // nothing more is known than the opening code
  kBadName,             // the name cannot be opened (text: why)
  kFileUnreadable,      // the file cannot be opened or read (detail: the system's error number)
  kFileIsFolder,        // the name is a folder
  kFileNotRegular,      // the name is neither a file nor a folder
  kFileEmpty,           // the file is empty
  kHeaderUnreadable,    // the file is not a terrain database, or its header is damaged or cut short
  kServerNoAnswer,      // the server does not answer in the streaming protocol (detail: the connection's error)
  kServerNoDatabase,    // the server does not have the database
  kServerRefused,       // the server answered the header request with an error (detail: its code)
  kServerListUnusable,  // the server list cannot be read or names no server to ask
  kHeaderUnusable,      // a header arrived, but the database it describes does not open
};

struct tOpenFailure {
  eOpenFailure reason = eOpenFailure::kNone;
  int detail = 0;
  std::string text;
};

// The failure of a file that could not be opened or whose header did not
// read: what the file system says about path, or kHeaderUnreadable when the
// file itself can be read.
tOpenFailure FileOpenFailure(const char* path);
