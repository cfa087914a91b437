// Why a database could not be opened, in words a user can act on. The engine
// reports most failures of opening as one code (a unit failed to open or set
// up) and keeps, beside it, the reason it found where the opening failed: a
// name that cannot work, a file that is missing, a folder, an empty or
// unreadable file, a file whose header does not read, and on a streaming
// server a database the server does not have or a server that does not
// answer.
#pragma once

#include <string>

namespace mptcat {

// The reason text for "cannot open NAME: <reason>": code the engine's
// opening code (not 0), read right after MPTOpen failed, with the name as
// the engine read it (a server's address, a server list or a file, whichever
// form the tool was given). Falls back to the engine's text and code where the engine could
// not tell more. When a server did not answer, a plain connection to it,
// waiting at most connectWaitMs, tells a server that cannot be reached
// (nothing listens there) from one that answers in another protocol.
std::string OpenFailureReason(int code, int connectWaitMs = 1000);

}  // namespace mptcat
