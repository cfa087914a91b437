// CMapData: the block cache manager's list of open maps. A terrain database
// is one or more maps: map 0 is the database named when opening; further maps
// (unit files named by son links with another map id) are opened on demand.
// For each map the list holds its header, unit reader, data unit, the data
// unit's per-map record, the unit reader's file, the entry block and a fixed
// record of header information (tHeaderInfo).
//
// Opening a map reads its header on a short-lived thread while the opener
// waits in steps (100 ms) and may abort through the abort callback. The keys
// and codes are those of HeaderKeys.h.
//
// Concurrency: entries are allocated one by one and never move, so an entry
// pointer stays valid while the list grows. The list of entry pointers is
// changed under a lock that is never held while a unit is called; readers
// (GetEntry and the lookups by index and id, on every block read) take no
// lock: they read a view of the pointers that is published whole and
// replaced, not changed, when the list grows, and every view is kept until
// Destroy. Init and Destroy must not run while other threads use the list.
// Maps are opened by one thread at a time (the opener, then the update
// thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/mapdata/AbortCallback.h"
#include "engine/streaming/mapdata/HeaderInfo.h"
#include "engine/streaming/mapdata/HeaderKeys.h"
#include "engine/streaming/mpt/BaseICacheManager.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mpt/IOFileSplit.h"
#include "engine/streaming/mpt/IUnitIO.h"
#include "engine/streaming/units/IUnitData.h"
#include "wximpl/base/Win32Types.h"

class CBlockPool;

// One map of the list. A free entry has map id -1 and holds nothing.
struct tMapListEntry {
  CHeader* pHeader = nullptr;             // owned: filled by the unit reader's GetHeaderIO
  CBlockPool* pPool = nullptr;            // not owned: set by the cache manager
  unsigned char nPoolNumber = 255;        // 255 when none
  IUnitData* pDataUnit = nullptr;         // shared object
  tUnitMapRecord* pBuffer = nullptr;      // the data unit's record of the map (parameter 10004)
  IUnitIO* pUnitIO = nullptr;             // shared object
  IOFileSplit* pSplitFiles = nullptr;     // owned: the unit reader's file (parameter 10002)
  int nMapId = -1;                        // the header's Id; -1 marks a free entry
  int64_t nEntryBlockOffset = -1;         // EntryBlockOffset
  int nEntryBlockSize = 0;                // EntryBlockSize
  int nMaxBlockSize = 0;                  // MaxBlockSize (0 when absent)
  tHeaderInfo* pInfo = nullptr;           // owned
};

// Periods of the map data, with their defaults; tests may shorten them.
struct tMapDataTimings {
  std::atomic<DWORD> headerStepMs{100};        // step of the wait for the header thread
  std::atomic<DWORD> abortWaitMs{1500u * 1000u};  // wait for the header thread after an abort
};
tMapDataTimings& GetMapDataTimings();

// The database folder: the folder of the last local map opened (the name up
// to and including its last '\' or '/'); empty after a server map.
std::string GetDatabaseFolder();

class CMapData {
 public:
  static constexpr int kInitialCapacity = 100;
  // The open failure's text for a name of HEADER_INFO_NAME_SIZE characters or more.
  static std::string NameTooLong();

  CMapData();
  ~CMapData();  // Destroy()
  CMapData(const CMapData&) = delete;
  CMapData& operator=(const CMapData&) = delete;

  // Capacity 100, all entries free, old-format flag 0. Registers the data
  // units with the unit factory.
  void Init();
  // Clears every entry and frees the list; capacity 0.
  void Destroy();
  // Release an entry's objects: the header and information record are
  // deleted, the pool forgotten, the unit reader closed (CloseIO(null, i))
  // and forgotten, the unit reader's file deleted, the data unit closed
  // (Close(i)) and forgotten, its record freed; the entry becomes free.
  void ClearList();
  void ClearListIndex(int i);
  // The first free entry; when none, the list is doubled and the first new
  // entry is returned.
  int GetFreeIndex();
  // Doubles the capacity, keeping the entries and making the new ones free.
  void DoubleList();

  // The entry's map id (-1 for a free entry or an index outside the list).
  int GetIdFromMapListIndex(int i);
  // 0 for id 0; otherwise the first entry with that id, searching up to and
  // including the first free entry; -1 when not found.
  int GetMapListIndexFromId(int id);

  void SetICacheManager(CBaseICacheManager* manager) { m_pManager = manager; }
  CBaseICacheManager* GetICacheManager() const { return m_pManager; }
  void SetAbortCB(MPTAbortCallback cb) { m_pAbortCB.store(cb); }

  // Opens a map into entry index, reading the header on thread `thread`'s
  // connection; see MapData.cpp for the steps. Returns index, or a negative
  // code (HeaderKeys.h); an entry whose opening failed is cleared. A name
  // as text (a further map's name from a header) is read here; the record is
  // the name as the opener already read it.
  int AddMapToList(int index, int thread, const char* name);
  int AddMapToList(int index, int thread, const tDatabaseName& name);

  // Asks the entry's unit reader for the header (GetHeaderIO); the result
  // as an opening code (MapHeaderResult), the header (or null) in *header.
  // Runs on the header thread.
  int GetHeader_RunThisInThread(int index, const tDatabaseName& name, int thread, CHeader** header);
  // The header thread's function; parameters is the thread's record.
  static unsigned Call_GetHeader_RunThisInThread(void* parameters);

  // Opens the map with that id: its name from the map-id rules, else from
  // the header of map fromIndex ("Header\Map1" to "Header\Map<count>" whose
  // Id equals id gives its MapName); then a free entry and AddMapToList. The
  // entry's index, or -1.
  int GetNewMapListIndexFromId(int id, int thread, int fromIndex);

  // The old-format flag: 1 when map 0's header has "Header\OldFormat" 1.
  int GetOldFormat() const { return m_nOldFormat.load(); }
  void SetOldFormat(int flag) { m_nOldFormat = flag; }
  int GetCapacity();
  // The entry at index (null outside the list). The pointer stays valid
  // until Destroy.
  tMapListEntry* GetEntry(int index);

  // The map parameters of the cache manager (1002 and 10000 to 10008), for
  // its GetICMParam / SetICMParam: get gives 0 for an unknown id or entry;
  // set returns 1 when the id is known (10000 copies a text into the
  // information record's source name), else 0.
  INT_PTR GetMapParam(int id, int index);
  int SetMapParam(int id, int index, void* value);

 private:
  struct tHeaderThread;
  int OpenMap(int index, int thread, const tDatabaseName& name);
  // Tells the cache manager why the opening failed.
  void NoteOpenFailure(eOpenFailure reason, int detail = 0, const std::string& text = std::string());
  int ReadHeader(int index, int thread, const tDatabaseName& name);

  // The entry pointers as the readers see them.
  struct tEntryView {
    std::vector<tMapListEntry*> entries;
  };
  // Publishes a view of m_entries; the list lock is held.
  void PublishView();
  const tEntryView* View() const { return m_pView.load(std::memory_order_acquire); }

  std::mutex m_listLock;  // guards m_entries and m_views (the vectors, not the entries)
  std::vector<std::unique_ptr<tMapListEntry>> m_entries;
  std::vector<std::unique_ptr<tEntryView>> m_views;  // every view published since Init
  std::atomic<const tEntryView*> m_pView{nullptr};
  std::atomic<int> m_nOldFormat{0};
  CBaseICacheManager* m_pManager = nullptr;
  std::atomic<MPTAbortCallback> m_pAbortCB{nullptr};
};
