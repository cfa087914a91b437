#include "wximpl/file/LFCCMemFile.h"

#include <cstdint>
#include <cstring>

#include "wximpl/base/Assert.h"

unsigned int CMemFile::Read(void* buffer, unsigned int n) {
  if (!buffer || m_position >= m_length) return 0;
  const unsigned int left = m_length - m_position;
  const unsigned int count = n < left ? n : left;
  std::memcpy(buffer, m_data + m_position, count);
  m_position += count;
  return count;
}

unsigned int CMemFile::Write(const void*, unsigned int) { OvAssertFail(__FILE__, __LINE__); }

long long CMemFile::Seek(long long offset, unsigned int origin) {
  long long target = offset;
  bool overflow = false;
  if (origin == current) {
    overflow = __builtin_add_overflow(static_cast<long long>(m_position), offset, &target);
  } else if (origin == end) {
    overflow = __builtin_sub_overflow(static_cast<long long>(m_length), offset, &target);
  } else if (origin != begin) {
    return m_position;
  }
  // A target before the block or beyond 32 bits leaves the position: cut to
  // 32 bits it would wrap round to some other place in the block.
  if (!overflow && target >= 0 && target <= static_cast<long long>(UINT32_MAX)) m_position = static_cast<unsigned int>(target);
  return m_position;
}
