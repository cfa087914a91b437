/*
 * Keeps a few parameters and one read-thread record inside the object, ignoring the map and thread
 * arguments, so all callers share one buffer.
 */
#include "engine/streaming/mpt/BaseICacheManagerImpl.h"

#include <cstring>

CBaseICacheManagerImpl::CBaseICacheManagerImpl() {
  m_Buffer[0] = 0;
  m_ReadThread.pData = m_Buffer;
  // One less than the array's size, so a zero written after a full 409,600-byte reply still fits.
  m_ReadThread.nDataSize = ICM_IMPL_BUFFER_SIZE;
}

INT_PTR CBaseICacheManagerImpl::GetICMParam(int id, int) {
  switch (id) {
    case ICMPARAM_VALUE_1006:
      return reinterpret_cast<INT_PTR>(m_pValue1006);
    case ICMPARAM_SPLIT_FILES:
      return reinterpret_cast<INT_PTR>(m_pValue10002);
    case ICMPARAM_INFO_TEXT:
      return reinterpret_cast<INT_PTR>(m_szText10000);
    default:
      return 0;
  }
}

int CBaseICacheManagerImpl::SetICMParam(int id, int, void* value) {
  switch (id) {
    case ICMPARAM_VALUE_1006:
      m_pValue1006 = value;
      break;
    case ICMPARAM_SPLIT_FILES:
      m_pValue10002 = value;
      break;
    case ICMPARAM_INFO_TEXT:
      // Null leaves the earlier text in place.
      if (value != nullptr) {
        std::strncpy(m_szText10000, static_cast<const char*>(value), sizeof(m_szText10000) - 1);
        // strncpy writes no terminator when the text has 1,023 characters or more.
        m_szText10000[sizeof(m_szText10000) - 1] = 0;
      }
      break;
    default:
      break;
  }
  return 0;
}

int CBaseICacheManagerImpl::GetReadThreadNum() { return 1; }

tReadThreadData* CBaseICacheManagerImpl::GetReadThreadData(int) { return &m_ReadThread; }
