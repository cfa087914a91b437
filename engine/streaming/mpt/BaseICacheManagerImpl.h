// CBaseICacheManagerImpl: a minimal cache manager with a single read-thread
// record, used to read a database's header without opening the database.
// It is large (its data buffer is embedded): create it on the heap.
#pragma once

#include "engine/streaming/mpt/BaseICacheManager.h"

// A server reply of up to this many bytes, plus the zero the protocol
// client writes after it.
constexpr int ICM_IMPL_BUFFER_SIZE = 409600;

class CBaseICacheManagerImpl : public CBaseICacheManager {
 public:
  CBaseICacheManagerImpl();  // points the record's data buffer at the embedded one
  ~CBaseICacheManagerImpl() override = default;

  // 1006 and 10002: the stored values; 10000: the text's address; else 0.
  INT_PTR GetICMParam(int id, int map) override;
  // Stores 1006 and 10002, copies the text of 10000 (cut to 1,023
  // characters); always 0.
  int SetICMParam(int id, int map, void* value) override;
  int GetReadThreadNum() override;                          // 1
  tReadThreadData* GetReadThreadData(int thread) override;  // the one record, whatever the thread

 private:
  tReadThreadData m_ReadThread;
  unsigned char m_Buffer[ICM_IMPL_BUFFER_SIZE + 1];
  void* m_pValue10002 = nullptr;
  void* m_pValue1006 = nullptr;
  char m_szText10000[1024] = {};
};
