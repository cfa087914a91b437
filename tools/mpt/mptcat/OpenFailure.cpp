#include "tools/mpt/mptcat/OpenFailure.h"

#include <cstdio>
#include <vector>

#include "engine/streaming/mapdata/HeaderKeys.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "engine/streaming/net/MptNetClient.h"
#include "engine/streaming/net/NetProtocol.h"
#include "tools/mpt/cli/ToolMessages.h"
#include "tools/mpt/mptcat/ToolSession.h"

namespace mptcat {

namespace {

std::string LocalReason(const std::string& path, int code) {
  const std::string problem = mpttool::FileProblem(path);
  if (!problem.empty()) return problem;
  CHeader header;
  if (header.Init(path.c_str()) != 0) return "not a terrain database, or the file is damaged or cut short";
  if (code == MAPDATA_ERR_UNIT_SETUP)
    return "the header reads but the database does not open: the file is damaged or cut short (" + CodeText(code) +
           ")";
  return CodeText(code);
}

// Asks the server for the header once more, through the engine's own client,
// to tell a database the server does not have from a server that does not
// answer; when it does not, a plain connection to it tells a server that
// cannot be reached (nothing listens there) from one that answers in another
// protocol. The reply is waited for only as long as the run has left.
std::string ServerReason(const std::string& path, const std::string& server, int code, const tDeadline& deadline) {
  const tWaitsWithin waits(deadline);
  CMptNetClient client;
  client.Connect(server.c_str());
  std::vector<char> buffer(mptnet::kWorkBufferSize);
  _HeaderRequestInfo info;
  const GUID none{};
  info.File = path.c_str();
  info.Guid = &none;
  info.NewFormat = 1;
  info.buffer = buffer.data();
  if (client.GetHeader(&info) != 0) {
    const std::string problem =
        mpttool::ConnectProblem(client.GetHost(), client.GetPort(), int(deadline.LeftMsAtLeastOne()));
    if (!problem.empty()) return "cannot connect to the server " + server + ": " + problem;
    return "the server " + server + " does not answer in the streaming protocol";
  }
  if (info.ErrorCode == mptnet::kServerErrorNoDatabase) return "the server " + server + " does not have " + path;
  if (info.ErrorCode != 0) return "the server " + server + " refused it: " + CodeText(code);
  return "the server " + server + " sent a header the engine cannot use: " + CodeText(code);
}

}  // namespace

std::string OpenFailureReason(const std::string& name, int code, const tDeadline& deadline) {
  const size_t at = name.find('@');
  if (at == std::string::npos) return LocalReason(name, code);
  const std::string path = name.substr(0, at), server = name.substr(at + 1);
  if (code != MAPDATA_ERR_UNIT_SETUP || path == "serverlist" || path.empty() || server.empty()) return CodeText(code);
  return ServerReason(path, server, code, deadline);
}

}  // namespace mptcat
