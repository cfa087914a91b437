// The network interface the streaming engine talks HTTP through: the
// process's one IDQNet, handed to the engine by the host at start-up and
// taken away at shut-down. Read by every connection of the streaming client
// from its own thread.
#pragma once

#include <atomic>

#include "platform/net/IDQNet.h"

extern std::atomic<IDQNet*> g_MPTNetInterface;

// Sets (or, with null, clears) the interface.
void SetMptNetInterface(IDQNet* net);
IDQNet* GetMptNetInterface();
