// A port on 127.0.0.1 that was free a moment ago: the kernel's choice for a
// socket bound to port 0, closed again. A test server may take it, or a test
// may use it as the address of a server that is not there.
#pragma once

#include <cstdint>

namespace orvtest {

uint16_t FreeLoopbackPort();

}  // namespace orvtest
