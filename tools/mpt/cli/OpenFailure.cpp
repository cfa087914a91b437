/*
 * Turns the engine's record of a failed opening into one sentence. OpenFailureReason fetches the
 * recorded failure and the parsed name, then chooses by the name's source: LocalReason for a file,
 * ServerReason for a server. Cases without a wording of their own end in CodeText, so the number
 * is still shown.
 */
#include "tools/mpt/cli/OpenFailure.h"

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/mapdata/HeaderKeys.h"
#include "tools/mpt/cli/ToolMessages.h"
#include "tools/mpt/cli/ToolSession.h"

namespace mptcat {

namespace {

std::string LocalReason(const tOpenFailure& f, int code) {
  switch (f.reason) {
    case eOpenFailure::kFileUnreadable:
      return mpttool::ErrnoText(f.detail);
    case eOpenFailure::kFileIsFolder:
      return mpttool::kIsAFolder;
    case eOpenFailure::kFileNotRegular:
      return mpttool::kNotARegularFile;
    case eOpenFailure::kFileEmpty:
      return mpttool::kFileIsEmpty;
    case eOpenFailure::kHeaderUnreadable:
      return "not a terrain database, or the file is damaged or cut short";
    case eOpenFailure::kHeaderUnusable:
      // Only the general setup code is reworded; another code says more by itself and goes to
      // CodeText below.
      if (code == MAPDATA_ERR_UNIT_SETUP)
        return "the header reads but the database does not open: the file is damaged or cut short (" +
               CodeText(code) + ")";
      break;
    default:
      break;
  }
  return CodeText(code);
}

// A database on one server: the server's answer, as the header request got
// it, where the engine's code is the one of a failed request.
std::string ServerReason(const tOpenFailure& f, const tDatabaseName& name, int code, int connectWaitMs) {
  // The recorded reason is used only with the general setup code; other codes already have their
  // own text.
  if (code != MAPDATA_ERR_UNIT_SETUP) return CodeText(code);
  const std::string& server = name.server;
  switch (f.reason) {
    case eOpenFailure::kServerNoAnswer: {
      const tServerAddress& address = name.address;
      // The connection is tried only when the address itself has no problem. An empty result after
      // a try means that something accepted the connection, so the fault is put on the protocol; a
      // refused one gives "cannot connect to the server S: connection refused".
      const std::string problem =
          address.problem.empty() ? mpttool::ConnectProblem(address.host, address.port, connectWaitMs) : "";
      if (!problem.empty()) return "cannot connect to the server " + server + ": " + problem;
      return "the server " + server + " does not answer in the streaming protocol";
    }
    case eOpenFailure::kServerNoDatabase:
      return "the server " + server + " does not have " + name.path;
    case eOpenFailure::kServerRefused:
      return "the server " + server + " refused it: " + CodeText(code);
    case eOpenFailure::kHeaderUnusable:
      return "the server " + server + " sent a header the engine cannot use: " + CodeText(code);
    default:
      return CodeText(code);
  }
}

}  // namespace

std::string OpenFailureReason(int code, int connectWaitMs) {
  tOpenFailure f;
  MPTGetOpenFailure(&f);
  // Checked before the parsed name is looked at, since the text already is the whole reason.
  if (f.reason == eOpenFailure::kBadName) return f.text;
  tDatabaseName parsed;
  MPTGetOpenName(&parsed);
  switch (parsed.source) {
    case eDatabaseSource::kFile:
      return LocalReason(f, code);
    case eDatabaseSource::kServer:
      return ServerReason(f, parsed, code, connectWaitMs);
    case eDatabaseSource::kServerList:
      if (f.reason == eOpenFailure::kServerListUnusable)
        return "the server list " + parsed.server + " cannot be read or names no server: " + CodeText(code);
      return CodeText(code);
  }
  return CodeText(code);
}

}  // namespace mptcat
