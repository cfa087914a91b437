// What the database tools (mptcat, mptview) share for one run: reading
// numbers from the command line, an engine code as text, the run's deadline
// and the streaming waits cut to it, the network side of a database on a
// streaming server, and the closing of the database whatever happens.
//
// Threads: the tool's main thread only.
#pragma once

#include <chrono>
#include <string>

#include "engine/api/mpt/MPTDatabase.h"
#include "wximpl/base/Win32Types.h"

class IDQNet;

namespace mptcat {

// A finite number; false for anything else.
bool ParseNumber(const char* text, double* value);
// A whole number that fits an int; false for anything else.
bool ParseInteger(const char* text, int* value);

// "<the engine's text> (<code>)".
std::string CodeText(int code);

// The end of the run that --timeout sets: every wait of the run takes what
// is left of it.
class tDeadline {
 public:
  explicit tDeadline(int ms);
  long long LeftMs() const;
  bool Passed() const { return LeftMs() == 0; }
  // At least 1: a zero would mean "no limit" to some of the waits.
  unsigned LeftMsAtLeastOne() const;
  long LeftSecondsAtLeastOne() const;
  // The end on the steady clock.
  std::chrono::steady_clock::time_point End() const;

 private:
  long long m_endMs;  // on the steady clock
};

// The streaming waits that bound the opening of a database, cut to what is
// left of the run, and put back afterwards.
class tWaitsWithin {
 public:
  explicit tWaitsWithin(const tDeadline& deadline);
  ~tWaitsWithin();
  tWaitsWithin(const tWaitsWithin&) = delete;
  tWaitsWithin& operator=(const tWaitsWithin&) = delete;

 private:
  DWORD m_header = 0, m_fill = 0;
};

// For a database on a streaming server: the process's network interface
// (unless the process has one already), whose transfers all end by the
// run's deadline, with proxy discovery started on it,
// as the plug-in starts it, the network unit reader and the manager's
// network side. The interface goes last, after the thread that tells the
// server that this client leaves.
struct tNetwork {
  tNetwork(bool server, const tDeadline& deadline);
  ~tNetwork();
  tNetwork(const tNetwork&) = delete;
  tNetwork& operator=(const tNetwork&) = delete;
  IDQNet* net = nullptr;
  bool jse = false;
};

// Closes the database and the render object whatever happens.
struct tSession {
  tSession() = default;
  ~tSession();
  tSession(const tSession&) = delete;
  tSession& operator=(const tSession&) = delete;
};

}  // namespace mptcat
