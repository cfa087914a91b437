// All the kernel-object calls of the platform layer: events and waits,
// critical sections, threads, atomic counters and the last error.
#pragma once

#include "wximpl/sync/CriticalSection.h"
#include "wximpl/sync/Events.h"
#include "wximpl/sync/Interlocked.h"
#include "wximpl/sync/LastError.h"
#include "wximpl/sync/Threads.h"
