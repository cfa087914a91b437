/*
 * Cuts a database name at its first '@' and records the parts, reporting trouble as text in a
 * problem field instead of failing. ParseDatabaseName hands a name without '@' to FileDatabaseName
 * and the text after the '@' to ParseServerAddress, whose own problem is passed up when the path
 * and server text raise none. ServerDatabaseName works the other way round, composing the server
 * text from parts that are already separate. Nothing is shared between calls.
 */
#include "engine/streaming/dbname/DatabaseName.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kServerListPrefix[] = "serverlist";
constexpr char kMpsSuffix[] = ".mps";
constexpr char kNoPath[] = "no database path before the '@'";
constexpr char kSecondAt[] = "more than one '@' (PATH@HOST[:PORT] names one server)";
constexpr int kPlainPort = 80, kSecurePort = 443;

bool PortInRange(long port) { return port >= 1 && port <= 65535; }

std::string PortProblem(const std::string& portText) {
  return "the port \"" + portText + "\" is not a number from 1 to 65535";
}

bool EqualsNoCase(const std::string& text, const char* word) { return strcasecmp(text.c_str(), word) == 0; }

// The port that the text after ':' gives: its leading decimal number as the
// client has always read it (sign and leading blanks included), 0 when there
// is none or it does not fit an int.
long ReadPort(const char* text) {
  // strtol reports overflow through errno and never clears it, so an ERANGE left by earlier code
  // would turn a good port into 0.
  errno = 0;
  const long value = std::strtol(text, nullptr, 10);
  return errno == ERANGE ? 0 : value;
}

bool EndsInMps(const std::string& path) {
  const size_t suffix = std::strlen(kMpsSuffix);
  // The length test comes first, so the subtraction cannot wrap below zero for a short path.
  return path.size() > suffix && EqualsNoCase(path.substr(path.size() - suffix), kMpsSuffix);
}

}  // namespace

bool IsServerName(const char* name) { return name != nullptr && std::strchr(name, '@') != nullptr; }

tServerAddress ParseServerAddress(const char* text) {
  tServerAddress a;
  std::string rest = text != nullptr ? text : "";
  const size_t at = rest.find('@');
  // "h:81@x" is read as "h:81" without complaint here; ParseDatabaseName looks for the second '@'
  // in the full server text.
  if (at != std::string::npos) rest.erase(at);
  long port = 0;
  bool portGiven = false;
  bool portSound = true;
  std::string portText;
  const size_t colon = rest.find(':');
  if (colon != std::string::npos) {
    portText = rest.substr(colon + 1);
    portGiven = true;
    port = ReadPort(portText.c_str());
    // A port written after the host must start with its digits ("81", or
    // "81$" whose '$' goes with the port text); blanks, signs and words are
    // typing mistakes.
    portSound = !portText.empty() && std::isdigit(static_cast<unsigned char>(portText[0])) && PortInRange(port);
    // The port goes before the '$' is looked for, so "h$:444" gives host "h", secure, port 444,
    // while "h:81$" leaves "h" and is not secure.
    rest.erase(colon);
  }
  if (!rest.empty() && rest.back() == '$') {
    rest.pop_back();
    a.secure = true;
  }
  a.host = rest;
  // The port is filled in even when a problem is set: "h:0" gives 80 with a problem, and "h: 81"
  // gives 81 with a problem, because the blank fails the digit test.
  a.port = PortInRange(port) ? static_cast<int>(port) : (a.secure ? kSecurePort : kPlainPort);
  if (a.host.empty()) {
    a.problem = "no server host";
  } else if (portGiven && !portSound) {
    a.problem = PortProblem(portText);
  }
  return a;
}

tDatabaseName ServerDatabaseName(const std::string& path, const std::string& host, long port, bool secure) {
  tDatabaseName n;
  n.source = eDatabaseSource::kServer;
  n.path = path;
  n.mps = EndsInMps(path);
  const int standard = secure ? kSecurePort : kPlainPort;
  n.server = host + (secure ? "$" : "");
  // Host "h" with port 443 gives "h$" when secure and "h:443" when not; a port out of range is
  // written as given, although the address takes the default.
  if (port != standard) n.server += ":" + std::to_string(port);
  n.address.host = host;
  n.address.secure = secure;
  n.address.port = PortInRange(port) ? static_cast<int>(port) : standard;
  if (host.empty())
    n.address.problem = "no server host";
  else if (!PortInRange(port))
    n.address.problem = PortProblem(std::to_string(port));
  if (path.empty())
    n.problem = kNoPath;
  else if (path.find('@') != std::string::npos || host.find('@') != std::string::npos)
    n.problem = kSecondAt;
  else
    n.problem = n.address.problem;
  return n;
}

tDatabaseName FileDatabaseName(const std::string& path) {
  tDatabaseName n;
  n.path = path;
  n.mps = EndsInMps(n.path);
  if (path.empty()) n.problem = "no database name";
  return n;
}

tDatabaseName ParseDatabaseName(const char* name) {
  tDatabaseName n;
  const std::string text = name != nullptr ? name : "";
  const size_t at = text.find('@');
  // The empty name also takes this way and comes back with "no database name".
  if (at == std::string::npos) return FileDatabaseName(text);
  n.path = text.substr(0, at);
  n.server = text.substr(at + 1);
  if (EqualsNoCase(n.path, kServerListPrefix)) {
    // The list's location is taken whole: a URL may hold an '@' of its own.
    n.source = eDatabaseSource::kServerList;
    if (n.server.empty()) n.problem = "no server list after \"" + n.path + "@\"";
    return n;
  }
  n.source = eDatabaseSource::kServer;
  n.mps = EndsInMps(n.path);
  n.address = ParseServerAddress(n.server.c_str());
  if (n.path.empty()) {
    n.problem = kNoPath;
  } else if (n.server.empty()) {
    n.problem = "no server after the '@'";
  } else if (n.server.find('@') != std::string::npos) {
    // Tested before the address problem, since ParseServerAddress drops the second '@' and would
    // find "a@h@b" in order.
    n.problem = kSecondAt;
  } else {
    n.problem = n.address.problem;
  }
  return n;
}
