/*
 * Keeps one preallocated record per possible read thread and answers the few parameters it knows
 * from public fields that a test can set directly; other parameters read as 0.
 */
#include "tests/engine/streaming/net/support/TestCacheManager.h"

#include <cstring>

namespace nettest {

TestCacheManager::TestCacheManager(int count) : threads(count) {
  // All eight records are made whatever count says, so the thread number can be raised later.
  for (int i = 0; i < kMaxThreads; ++i) {
    auto record = std::make_unique<Record>();
    // The extra zeroed byte lies beyond nDataSize, so a completely filled buffer still ends in a
    // zero.
    record->buffer.reset(new unsigned char[kBufferSize + 1]);
    std::memset(record->buffer.get(), 0, kBufferSize + 1);
    record->data.pData = record->buffer.get();
    record->data.nDataSize = kBufferSize;
    m_records.push_back(std::move(record));
  }
}

INT_PTR TestCacheManager::GetICMParam(int id, int) {
  switch (id) {
    case ICMPARAM_OLD_FORMAT:
      return oldFormat;
    case ICMPARAM_OLD_HEADER_ALLOWED:
      return allowOld;
    case ICMPARAM_INFO_TEXT:
      // The pointer is into mapName and holds only until that string changes.
      return mapName.empty() ? 0 : reinterpret_cast<INT_PTR>(mapName.c_str());
    default:
      return 0;
  }
}

int TestCacheManager::SetICMParam(int id, int, void* value) {
  if (id == ICMPARAM_INFO_TEXT) mapName = value ? static_cast<const char*>(value) : "";
  return 0;
}

tReadThreadData* TestCacheManager::GetReadThreadData(int thread) {
  return thread >= 0 && thread < kMaxThreads ? &m_records[size_t(thread)]->data : nullptr;
}

// The thread must be 0 to 7; buffer bytes from an earlier read remain.
void TestCacheManager::HandOver(int thread, const tSon& link, unsigned mask, int level) {
  tReadThreadData* r = GetReadThreadData(thread);
  r->Son = link;
  r->nMask = mask;
  r->nLevel = level;
  r->nPacked = 0;
  r->nReadPos = 0;
}

}  // namespace nettest
