// Messages to the debugger. Offscreen there is no debugger to stop in: the
// message goes to the log (standard error) as one line.
// Threads: any.
#pragma once

void DebugStr(const char* message);
