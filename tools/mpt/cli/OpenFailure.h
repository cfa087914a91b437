// Why a database could not be opened, in words a user can act on. The engine
// reports most failures of opening as one code (a unit failed to open or set
// up); the tool looks at what it was given to tell the cases apart: a file
// that is missing, a folder, an empty or unreadable file, a file whose header
// does not read, and on a streaming server a database the server does not
// have or a server that does not answer.
#pragma once

#include <string>

namespace mptcat {

class tDeadline;

// The reason text for "cannot open NAME: <reason>": name as given to the
// tool, code the engine's opening code (not 0). Falls back to the engine's
// text and code where the tool cannot tell more. A server is asked again
// only within what is left of the run's deadline.
std::string OpenFailureReason(const std::string& name, int code, const tDeadline& deadline);

}  // namespace mptcat
