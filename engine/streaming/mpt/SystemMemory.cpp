/*
 * Reports physical memory through a replaceable query, kept in an atomic pointer so that it can be
 * exchanged while other threads ask.
 */
#include "engine/streaming/mpt/SystemMemory.h"

#include <unistd.h>

#include <atomic>

namespace {

long long SystemMegabytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return -1;
  // Whole megabytes, remainder dropped: 262144 pages of 4096 bytes give 1024.
  return static_cast<long long>(pages) * pageSize / 1048576;
}

std::atomic<PhysMemoryQuery> g_query{&SystemMegabytes};

}  // namespace

void SetPhysMemoryQuery(PhysMemoryQuery query) { g_query.store(query ? query : &SystemMegabytes); }

long long GetTotalPhysMemory() {
  const long long megabytes = g_query.load()();
  // Zero counts as no answer too, like a negative value.
  if (megabytes <= 0) return 0x80000000LL;
  return megabytes * 1048576LL;
}
