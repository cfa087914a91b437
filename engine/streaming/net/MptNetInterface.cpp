/*
 * Holds one atomic pointer that threads set and read without locks.
 */
#include "engine/streaming/net/MptNetInterface.h"

std::atomic<IDQNet*> g_MPTNetInterface{nullptr};

void SetMptNetInterface(IDQNet* net) { g_MPTNetInterface.store(net); }

IDQNet* GetMptNetInterface() { return g_MPTNetInterface.load(); }
