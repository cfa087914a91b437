// CBaseICacheManager: what the units talk back to. It hands them parameters
// and the read-thread records into which they read. The base answers every
// operation with a neutral result; the block cache manager and the minimal
// CBaseICacheManagerImpl override it.
#pragma once

#include <mutex>

#include "engine/streaming/mpt/OpenFailure.h"
#include "engine/streaming/mpt/ReadThreadData.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/com/IUnknown.h"

// Parameter ids of GetICMParam / SetICMParam. Values are pointer-sized:
// numbers for the flags and counts, addresses for everything else.
enum {
  ICMPARAM_NETWORK = 1000,          // 1 for a server source
  ICMPARAM_USE_MASKS = 1001,        // sub-block masks are in use
  ICMPARAM_OLD_FORMAT = 1002,       // the database is of the old format
  ICMPARAM_THREAD_COUNT = 1003,     // number of read threads
  ICMPARAM_RENDER_CHANNELS = 1004,  // render channels text
  ICMPARAM_VALUE_1006 = 1006,          // kept for the caller, no meaning here
  ICMPARAM_OLD_HEADER_ALLOWED = 1007,  // non-zero: the old header request is allowed as a fallback
  ICMPARAM_VALUE_1008 = 1008,          // kept for the caller, no meaning here
  ICMPARAM_INFO_TEXT = 10000,       // the map's header information record (set copies a text)
  ICMPARAM_UNIT_IO = 10001,         // the map's unit reader
  ICMPARAM_SPLIT_FILES = 10002,     // the map's split-file objects
  ICMPARAM_DATA_UNIT = 10003,       // the map's data unit
  ICMPARAM_MAP_BUFFER = 10004,      // a buffer of the map entry
  ICMPARAM_HEADER_INFO = 10005,     // the map's header information record
  ICMPARAM_HEADER = 10006,          // the map's header (CHeader)
  ICMPARAM_BLOCK_POOL = 10007,      // the map's block pool
  ICMPARAM_CHANNELS = 10008,        // the map's channel text
};

class CBaseICacheManager : public IUnknown {
 public:
  CBaseICacheManager() = default;
  virtual ~CBaseICacheManager() = default;

  virtual INT_PTR GetICMParam(int id, int map);                    // 0
  virtual int SetICMParam(int id, int map, void* value);           // 1
  virtual int GetReadThreadNum();                                   // 0
  virtual void SetReadThreadNum(int count);                         // nothing
  virtual tReadThreadData* GetReadThreadData(int thread);           // null
  virtual int GetMapListIndexFromId(int id, int from);              // 0
  virtual int GetIdFromMapListIndex(int index);                     // 0
  virtual int DoBase(int a, int b, int c, unsigned char** data);    // 0
  virtual void SetRenderChannels(const char* channels);             // nothing
  virtual char* GetRenderChannels();                                // null

  // Why the opening failed: the last failure noted since the last clear.
  // Readers note from the header thread while the opener waits for it.
  void NoteOpenFailure(const tOpenFailure& failure);
  void NoteOpenFailure(eOpenFailure reason, int detail = 0) { NoteOpenFailure(tOpenFailure{reason, detail, {}}); }
  void ClearOpenFailure() { NoteOpenFailure(tOpenFailure()); }
  tOpenFailure GetOpenFailure() const;

 private:
  mutable std::mutex m_OpenFailureLock;
  tOpenFailure m_OpenFailure;
};
