// The machine's physical memory, as the engine sizes its caches from it.
#pragma once

// Physical memory in bytes: the system's memory size in whole megabytes
// times 1,048,576, computed in 64 bits; 0x80000000 (2 GiB) when the system
// does not answer.
long long GetTotalPhysMemory();

// The system query behind GetTotalPhysMemory: the memory size in whole
// megabytes, or a negative value when it is not known. Tests replace it;
// null restores the system's own.
typedef long long (*PhysMemoryQuery)();
void SetPhysMemoryQuery(PhysMemoryQuery query);
