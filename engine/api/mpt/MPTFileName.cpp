#include "engine/api/mpt/MPTFileName.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "engine/streaming/dbname/DatabaseName.h"
#include "wximpl/util/Win32Util.h"

namespace {

constexpr int kPortPlain = 80;
constexpr int kPortSecure = 443;

// The length of the scheme prefix the text starts with (any letter case),
// 0 when none.
size_t SchemePrefix(const char* text) {
  static const char* const kPrefixes[] = {"quorr://", "quorrs://", "quorr:\\\\", "quorrs:\\\\"};
  for (const char* p : kPrefixes) {
    size_t n = std::strlen(p);
    if (::strncasecmp(text, p, n) == 0) return n;
  }
  return 0;
}

char* CopyText(const char* begin, size_t length) {
  char* copy = new char[length + 1];
  std::memcpy(copy, begin, length);
  copy[length] = '\0';
  return copy;
}

char* CopyText(const std::string& text) { return CopyText(text.data(), text.size()); }

// The decimal number of the text's leading digits, 0 when there are none.
// A number beyond an int's range reads as INT_MAX.
int LeadingPort(const char* text) {
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

void Release(char*& text) {
  delete[] text;
  text = nullptr;
}

}  // namespace

CMPTFileName::CMPTFileName(const char* name) {
  if (name == nullptr || *name == '\0') {
    m_Invalid = -1;
    return;
  }
  try {
    m_FullName = CopyText(name, std::strlen(name));
    if (Analyze() == 0) BuildOldName();
  } catch (...) {
    m_Invalid = -1;
  }
}

CMPTFileName::~CMPTFileName() { Free(); }

void CMPTFileName::Free() {
  Release(m_FullName);
  Release(m_Server);
  Release(m_MPTName);
  Release(m_OldName);
  m_Port = 0;
  m_Net = 0;
  m_Secure = 0;
  m_Invalid = 0;
  m_Name = tDatabaseName();
  m_Parsed = tDatabaseName();
}

int CMPTFileName::Analyze() {
  Release(m_Server);
  Release(m_MPTName);
  m_Port = 0;
  m_Net = 0;
  m_Secure = 0;
  m_Parsed = tDatabaseName();
  if (m_FullName == nullptr || *m_FullName == '\0') {
    m_Invalid = -1;
    return -1;
  }
  if (size_t prefix = SchemePrefix(m_FullName); prefix != 0) {
    if (AnalyzeScheme(static_cast<int>(prefix)) != 0) {
      // The network and secure flags stay as the prefix set them.
      m_Port = 0;
      Release(m_Server);
      Release(m_MPTName);
      m_Invalid = -1;
      return -1;
    }
    return 0;
  }
  if (tDatabaseName parsed = ParseDatabaseName(m_FullName); parsed.Streamed()) {
    AnalyzeAt(parsed);
    m_Parsed = std::move(parsed);
    return 0;
  }
  m_MPTName = CopyText(m_FullName, std::strlen(m_FullName));
  return 0;
}

int CMPTFileName::AnalyzeScheme(int prefixLength) {
  const char* name = m_FullName;
  m_Net = 1;
  m_Secure = name[5] == ':' ? 0 : 1;

  // The database: what follows the last '/' of the whole name, or the last
  // backslash when there is no '/'.
  const char* last = std::strrchr(name, '/');
  if (last == nullptr) last = std::strrchr(name, '\\');
  if (last == nullptr) return -1;
  const char* database = last + 1;

  // The server: from the prefix to the first '/' after it, or the first
  // backslash when there is no '/'.
  const char* start = name + prefixLength;
  const char* end = std::strchr(start, '/');
  if (end == nullptr) end = std::strchr(start, '\\');
  if (end == nullptr || end == start) return -1;

  std::string server(start, end);
  m_Port = m_Secure ? kPortSecure : kPortPlain;
  if (size_t colon = server.find(':'); colon != std::string::npos) {
    m_Port = LeadingPort(server.c_str() + colon + 1);
    server.resize(colon);
  }

  // Parts the old-style name cannot carry: reading it back would give
  // another database or server.
  if (server.find('$') != std::string::npos) return -1;
  if (IsServerName(database) || SchemePrefix(database) != 0) return -1;

  m_Server = CopyText(server);
  m_MPTName = CopyText(database, std::strlen(database));
  return 0;
}

void CMPTFileName::AnalyzeAt(const tDatabaseName& parsed) {
  m_MPTName = CopyText(parsed.path);
  m_Net = 1;
  if (parsed.source == eDatabaseSource::kServerList) {
    // The list's location is no server: it is kept whole, without a port.
    m_Server = CopyText(parsed.server);
    return;
  }
  std::string server = parsed.server;
  bool portGiven = false;
  if (size_t colon = server.find(':'); colon != std::string::npos) {
    m_Port = LeadingPort(server.c_str() + colon + 1);
    server.resize(colon);
    portGiven = true;
  }
  // A '$' counts only before the port: one after it went with the port text.
  if (size_t dollar = server.find('$'); dollar != std::string::npos) {
    m_Secure = 1;
    server.resize(dollar);
  }
  if (!portGiven) m_Port = m_Secure ? kPortSecure : kPortPlain;
  m_Server = CopyText(server);
}

int CMPTFileName::BuildOldName() {
  if (m_Invalid != 0) return m_Invalid;
  if (m_MPTName == nullptr) {
    m_Invalid = -1;
    return m_Invalid;
  }
  Release(m_OldName);
  if (m_Net && m_Parsed.source == eDatabaseSource::kServerList) {
    m_OldName = CopyText(m_Parsed.Text());
    m_Name = m_Parsed;
    return 0;
  }
  if (m_Net) {
    // The record of the parts the old-style name is made of; a problem
    // found when the PATH@SERVER name was read (a second '@' after the
    // port) still refuses it.
    m_Name = ServerDatabaseName(m_MPTName, m_Server, m_Port, m_Secure != 0);
    if (m_Name.problem.empty()) m_Name.problem = m_Parsed.problem;
    std::string old = std::string(m_MPTName) + "@" + m_Server;
    if (m_Secure) old += '$';
    if (m_Port != (m_Secure ? kPortSecure : kPortPlain)) old += ":" + std::to_string(m_Port);
    m_OldName = CopyText(old);
    return 0;
  }
  char full[4096];
  DWORD length = GetFullPathName(m_MPTName, sizeof full, full, nullptr);
  if (length > 0 && length < sizeof full)
    m_OldName = CopyText(full, length);
  else
    m_OldName = CopyText(m_MPTName, std::strlen(m_MPTName));
  m_Name = FileDatabaseName(m_OldName);
  return 0;
}
