/*
 * Opens maps into a growable list of entries and hands out their parts by index. AddMapToList
 * clears an entry, has OpenMap build it step by step, and clears it again if a step fails. The
 * header is fetched on a thread of its own, so that the opener can keep asking the abort callback
 * meanwhile. Lookups go through a published view of the list, and a change of the list's size
 * publishes a new view under the list lock. That lock protects the list's shape, not the fields of
 * an entry.
 */
#include "engine/streaming/mapdata/MapData.h"

#include <cstdio>
#include <cstring>

#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/mpt/UnitFactory.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/units/DataUnits.h"
#include "engine/streaming/units/MapID.h"
#include "platform/log/Log.h"
#include "wximpl/com/Guid.h"
#include "wximpl/sync/Events.h"
#include "wximpl/sync/Threads.h"
#include "wximpl/util/CopyText.h"

namespace {

// Guards the folder, which is one value for the whole process: each opening that gets past the
// name checks replaces it.
std::mutex g_folderLock;
std::string g_databaseFolder;

void SetDatabaseFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folderLock);
  g_databaseFolder = folder;
}

// The most map entries of a header that the lookup by id looks through.
constexpr int kMaxMapsScanned = 4096;

// Asks a unit reader for a map's header: the opening code, the header (or
// null) in *header.
int RequestHeader(IUnitIO* unit, const tDatabaseName& name, int thread, int index, CHeader** header) {
  *header = nullptr;
  if (unit == nullptr) return MAPDATA_ERR_UNIT_SETUP;
  IUnknown* got = nullptr;
  const int code = MapHeaderResult(unit->GetHeaderIO(name, thread, index, nullptr, &got));
  CHeader* h = static_cast<CHeader*>(got);
  if (code != 0) {
    // A failed request may still have delivered a header; it is deleted here, so a non-zero code
    // always comes with a null *header.
    delete h;
    return code;
  }
  *header = h;
  return 0;
}

}  // namespace

tMapDataTimings& GetMapDataTimings() {
  // A function-local static gives the process one shared instance, built on first use.
  static tMapDataTimings timings;
  return timings;
}

std::string GetDatabaseFolder() {
  // The return value is copied while the lock is held, so the caller's string is unaffected by a
  // later opening.
  std::lock_guard<std::mutex> lock(g_folderLock);
  return g_databaseFolder;
}

// The record shared by the opener and the header thread. It is owned jointly,
// so that a header thread the opener gave up on (after an abort) touches only
// this record, never the map list.
struct CMapData::tHeaderThread {
  // Borrowed from the map entry; the record does not close or delete it.
  IUnitIO* pUnit = nullptr;
  tDatabaseName name;
  int nThread = 0;
  int nIndex = 0;
  // Starts as a failure, so a thread that ends before storing its result does not read as a
  // success.
  int nResult = MAPDATA_ERR_UNIT_SETUP;
  CHeader* pHeader = nullptr;
  // Frees a header that nobody collected. Whoever takes the header must set pHeader to null.
  ~tHeaderThread() { delete pHeader; }
};

CMapData::CMapData() { Init(); }

CMapData::~CMapData() { Destroy(); }

void CMapData::Init() {
  RegisterDataUnits();
  // Drops an earlier list, so Init can be called again. It must run before the lock is taken,
  // because Destroy locks the same non-recursive mutex.
  Destroy();
  std::lock_guard<std::mutex> lock(m_listLock);
  m_entries.clear();
  for (int i = 0; i < kInitialCapacity; ++i) m_entries.push_back(std::make_unique<tMapListEntry>());
  PublishView();
  m_nOldFormat = 0;
}

void CMapData::Destroy() {
  // Must come first: it finds the entries through the view, which the lines below take away.
  ClearList();
  std::lock_guard<std::mutex> lock(m_listLock);
  // Later lookups find a null view and answer as for an empty list. Views and entries are freed
  // next, so no other thread may still be using one.
  m_pView.store(nullptr, std::memory_order_release);
  m_views.clear();
  m_entries.clear();
}

// Call with m_listLock held. Older views stay in m_views until Destroy, so a reader that loaded
// one just before the list grew can finish with it. Entries are allocated singly, so their
// addresses stay the same when the vector grows.
void CMapData::PublishView() {
  auto view = std::make_unique<tEntryView>();
  view->entries.reserve(m_entries.size());
  for (const auto& e : m_entries) view->entries.push_back(e.get());
  // Stored with release order after the view is filled, so a reader that acquires the pointer sees
  // all its entries. Moving the unique_ptr afterwards does not move the view itself.
  m_pView.store(view.get(), std::memory_order_release);
  m_views.push_back(std::move(view));
}

void CMapData::ClearList() {
  const int n = GetCapacity();
  for (int i = 0; i < n; ++i) ClearListIndex(i);
}

void CMapData::ClearListIndex(int i) {
  tMapListEntry* e = GetEntry(i);
  if (e == nullptr) return;
  delete e->pHeader;
  e->pHeader = nullptr;
  delete e->pInfo;
  e->pInfo = nullptr;
  // The pool is only forgotten, not deleted: the entry does not own it.
  e->pPool = nullptr;
  e->nPoolNumber = 255;
  if (e->pUnitIO != nullptr) {
    IUnitIO* unit = e->pUnitIO;
    unit->CloseIO(nullptr, i);
    e->pUnitIO = nullptr;
  }
  delete e->pSplitFiles;
  e->pSplitFiles = nullptr;
  if (e->pDataUnit != nullptr) {
    IUnitData* unit = e->pDataUnit;
    // Close runs before pBuffer is deleted, so the map's record still exists during the call.
    unit->Close(i);
    e->pDataUnit = nullptr;
  }
  delete e->pBuffer;
  e->pBuffer = nullptr;
  // Marks the entry free. This comes after its parts are gone, so GetFreeIndex does not offer a
  // used entry that is still being cleared.
  e->nMapId = -1;
  e->nEntryBlockOffset = -1;
  e->nEntryBlockSize = 0;
  e->nMaxBlockSize = 0;
}

int CMapData::GetCapacity() {
  const tEntryView* view = View();
  return view != nullptr ? static_cast<int>(view->entries.size()) : 0;
}

tMapListEntry* CMapData::GetEntry(int index) {
  const tEntryView* view = View();
  if (view == nullptr || index < 0 || index >= static_cast<int>(view->entries.size())) return nullptr;
  return view->entries[size_t(index)];
}

void CMapData::DoubleList() {
  std::lock_guard<std::mutex> lock(m_listLock);
  // An empty list grows to one entry, since doubling zero would add nothing; otherwise 8 entries
  // become 16.
  const size_t n = m_entries.empty() ? 1 : m_entries.size();
  for (size_t i = 0; i < n; ++i) m_entries.push_back(std::make_unique<tMapListEntry>());
  PublishView();
}

// Returns the lowest free entry, growing the list when there is none. The index is not reserved:
// the entry counts as free until OpenMap stores a map id in it.
int CMapData::GetFreeIndex() {
  {
    std::lock_guard<std::mutex> lock(m_listLock);
    for (size_t i = 0; i < m_entries.size(); ++i)
      if (m_entries[i]->nMapId == -1) return static_cast<int>(i);
  }
  // The lock has been released by now, as DoubleList takes it itself. The old capacity is the
  // index of the first new entry: with 8 used entries the answer is 8.
  const int first = GetCapacity();
  DoubleList();
  return first;
}

int CMapData::GetIdFromMapListIndex(int i) {
  tMapListEntry* e = GetEntry(i);
  return e != nullptr ? e->nMapId : -1;
}

int CMapData::GetMapListIndexFromId(int id) {
  // Id 0 stands for the first entry and is answered without looking at the list.
  if (id == 0) return 0;
  if (id == -1) return -1;  // a free entry is not a map
  const tEntryView* view = View();
  if (view == nullptr) return -1;
  for (size_t i = 0; i < view->entries.size(); ++i) {
    if (view->entries[i]->nMapId == id) return static_cast<int>(i);
    // The list is filled from the front, so the first free entry ends the search. With ids 5, 7,
    // -1, looking for 7 gives 1, and looking for 9 stops at index 2 and gives -1.
    if (view->entries[i]->nMapId == -1) break;
  }
  return -1;
}

void CMapData::NoteOpenFailure(eOpenFailure reason, int detail, const std::string& text) {
  // Without a manager the reason is dropped; the caller still gets the code.
  if (m_pManager != nullptr) m_pManager->NoteOpenFailure(tOpenFailure{reason, detail, text});
}

std::string CMapData::NameTooLong() {
  return "the name is longer than " + std::to_string(HEADER_INFO_NAME_SIZE - 1) + " characters";
}

int CMapData::AddMapToList(int index, int thread, const char* name) {
  return AddMapToList(index, thread, ParseDatabaseName(name));
}

int CMapData::AddMapToList(int index, int thread, const tDatabaseName& name) {
  if (GetEntry(index) == nullptr) return MAPDATA_ERR_UNIT_SETUP;
  // Whatever the entry held is closed first, so opening into a used index replaces its map.
  ClearListIndex(index);
  const int code = OpenMap(index, thread, name);
  if (code < 0) {
    // The header arrived, but the database it describes did not open.
    const tMapListEntry* e = GetEntry(index);
    // Must be checked before ClearListIndex, which deletes the header that this test looks at.
    if (e != nullptr && e->pHeader != nullptr) NoteOpenFailure(eOpenFailure::kHeaderUnusable);
    ClearListIndex(index);
    return code;
  }
  return index;
}

// Returns at the first failing step and leaves cleaning up to AddMapToList. That is why each
// object is stored in the entry as soon as it exists, before the next call that can fail.
int CMapData::OpenMap(int index, int thread, const tDatabaseName& name) {
  tMapListEntry* e = GetEntry(index);
  const std::string text = name.Text();
  // The record's 1024 bytes include the terminator: 1023 characters fit, 1024 are refused.
  if (text.size() >= HEADER_INFO_NAME_SIZE) {
    NoteOpenFailure(eOpenFailure::kBadName, 0, NameTooLong());
    return MAPDATA_ERR_UNIT_SETUP;
  }

  // 1. A server or a server list is read through the network; a file's
  // folder becomes the database folder. A malformed server name is refused
  // here, before any connection is tried.
  if (!name.problem.empty()) {
    NoteOpenFailure(eOpenFailure::kBadName, 0, name.problem);
    return MAPDATA_ERR_UNIT_SETUP;
  }
  const bool server = name.Streamed();
  if (server) {
    SetDatabaseFolder(std::string());
  } else {
    const std::string& n = name.path;
    size_t cut = n.rfind('\\');
    if (cut == std::string::npos) cut = n.rfind('/');
    // Keeps the separator: "C:\maps\a.mpt" gives "C:\maps\". A forward slash counts only when the
    // name has no backslash, and a bare file name gives an empty folder.
    SetDatabaseFolder(cut == std::string::npos ? std::string() : n.substr(0, cut + 1));
  }

  // 2. The information record, with the name.
  e->pInfo = new tHeaderInfo();
  CopyText(e->pInfo->szSourceName, sizeof e->pInfo->szSourceName, text.c_str());

  // 3. The unit reader of the source's kind.
  void* object = nullptr;
  if (CreateLightObject(server ? GuidIOUnitNet : GuidIOUnitLocal, IID_IUnitIO, &object) != 0 || object == nullptr)
    return MAPDATA_ERR_UNIT_CREATE;
  e->pUnitIO = static_cast<IUnitIO*>(object);
  if (e->pUnitIO->SetClientIO(m_pManager, thread) != 0) return MAPDATA_ERR_UNIT_SETUP;
  if (e->pUnitIO->OpenIO(name, index) != 0) return MAPDATA_ERR_UNIT_SETUP;

  // 4. The header, on its own thread.
  int code = ReadHeader(index, thread, name);
  if (code != 0) return code;
  if (e->pHeader == nullptr || e->pHeader->m_Tree.m_pRoot == nullptr) return MAPDATA_ERR_UNIT_SETUP;

  // 5. The keys.
  tMapHeaderKeys keys;
  code = ReadMapHeaderKeys(e->pHeader->m_Tree.m_pRoot, &keys);
  if (code != 0) return code;
  if (keys.id == -1) return MAPDATA_ERR_KEY;  // -1 marks a free entry
  tHeaderInfo* info = e->pInfo;
  info->nLevels = keys.maxDepth;
  info->dMPP = keys.mpp;
  CopyText(info->szChannels, sizeof info->szChannels, keys.channels);
  CopyText(info->Geo.szUnits, sizeof info->Geo.szUnits, keys.units);
  info->Geo.x1 = keys.x1;
  info->Geo.y1 = keys.y1;
  info->Geo.x2 = keys.x2;
  info->Geo.y2 = keys.y2;
  std::memcpy(info->MapHandle, keys.mapHandle, sizeof info->MapHandle);
  // From here on the entry counts as used. If a later step fails, ClearListIndex sets the id back
  // to -1.
  e->nMapId = keys.id;
  e->nEntryBlockOffset = keys.entryBlockOffset;
  e->nEntryBlockSize = keys.entryBlockSize;
  e->nMaxBlockSize = keys.maxBlockSize;

  // 6. The unit reader the header names.
  object = nullptr;
  if (CreateLightObject(keys.unitIOClsid, IID_IUnitIO, &object) != 0 || object == nullptr)
    return MAPDATA_ERR_UNIT_CREATE;
  e->pUnitIO = static_cast<IUnitIO*>(object);
  if (e->pUnitIO->SetClientIO(m_pManager, thread) != 0) return MAPDATA_ERR_UNIT_SETUP;
  if (keys.hasUnitIOVersion) {
    int version = 0;
    e->pUnitIO->GetVersionIO(&version);
    // The header states the lowest version it needs: if it asks for 3, a reader of version 2 is
    // refused and one of version 3 passes.
    if (version < keys.unitIOVersion) return MAPDATA_ERR_VERSION;
  }

  // 7. The data unit.
  object = nullptr;
  if (CreateLightObject(keys.unitDataClsid, IID_IUnitData, &object) != 0 || object == nullptr)
    return MAPDATA_ERR_UNIT_CREATE;
  e->pDataUnit = static_cast<IUnitData*>(object);
  if (e->pDataUnit->SetClient(m_pManager, thread) != 0) return MAPDATA_ERR_UNIT_SETUP;
  if (keys.hasUnitDataVersion) {
    int version = 0;
    e->pDataUnit->GetVersion(&version);
    if (version < keys.unitDataVersion) return MAPDATA_ERR_VERSION;
  }

  // 8. Heights, and the data unit's record of the map.
  if (keys.hasExtra) {
    info->dHeightScale = keys.heightScale;
    info->dHeightOffset = keys.heightOffset;
  }
  // Open comes last, when the entry already holds the information record, the block positions and
  // both units.
  if (e->pDataUnit->Open(index) != 0) return MAPDATA_ERR_UNIT_SETUP;

  // 9.
  if (keys.oldFormat == 1) m_nOldFormat = 1;
  if (e->pUnitIO == nullptr || e->pDataUnit == nullptr) return MAPDATA_ERR_UNIT_CREATE;
  return 0;
}

// Starts the header thread and waits for it in short steps, asking the abort callback between
// them. On success the header moves into the entry.
int CMapData::ReadHeader(int index, int thread, const tDatabaseName& name) {
  tMapListEntry* e = GetEntry(index);
  auto params = std::make_shared<tHeaderThread>();
  params->pUnit = e->pUnitIO;
  params->name = name;
  params->nThread = thread;
  params->nIndex = index;
  // The thread takes a single raw pointer, so its share of the record travels in a shared_ptr on
  // the heap. The thread deletes that holder, or the branch below does when no thread was started.
  auto* handover = new std::shared_ptr<tHeaderThread>(params);
  unsigned id = 0;
  HANDLE h = _beginthreadex(nullptr, 0, &CMapData::Call_GetHeader_RunThisInThread, handover, 0, &id);
  if (h == nullptr) {
    delete handover;
    return MAPDATA_ERR_THREAD;
  }

  tMapDataTimings& timings = GetMapDataTimings();
  for (;;) {
    const DWORD w = WaitForSingleObject(h, timings.headerStepMs.load());
    if (w == WAIT_OBJECT_0) break;
    // A failed wait means the opener itself is being stopped: give up as on
    // an abort.
    bool abort = w != WAIT_TIMEOUT;
    // Loaded anew in each round, so a callback installed or removed during the wait takes effect.
    const MPTAbortCallback cb = m_pAbortCB.load();
    if (!abort && cb != nullptr && cb(eAbortActionLoad, -1.0f, nullptr, 0) != 0) abort = true;
    if (abort) {
      int t = thread;
      params->pUnit->SetParamIO(UNITIO_PARAM_ABORT_HEADER, &t);
      // The reader has been told to give up the request; its thread gets a limited time to return
      // by itself.
      if (WaitForSingleObject(h, timings.abortWaitMs.load()) != WAIT_OBJECT_0) {
        OrvLog("map data: the header thread of \"%s\" did not answer the abort; it is asked to stop\n",
               name.Text().c_str());
        TerminateThread(h, static_cast<DWORD>(MAPDATA_ERR_ABORTED));
      }
      CloseHandle(h);
      return MAPDATA_ERR_ABORTED;
    }
  }
  CloseHandle(h);
  // The thread has ended by now, so its result and header can be read without a lock.
  if (params->nResult != 0) return params->nResult;
  if (params->pHeader != nullptr) {
    delete e->pHeader;
    e->pHeader = params->pHeader;
    // The entry owns the header now; without this line the record's destructor would delete it as
    // well.
    params->pHeader = nullptr;
  }
  return 0;
}

unsigned CMapData::Call_GetHeader_RunThisInThread(void* parameters) {
  auto* handover = static_cast<std::shared_ptr<tHeaderThread>*>(parameters);
  // Takes the thread's own share before the holder is deleted, which keeps the record alive until
  // this function returns, even if the opener has left.
  std::shared_ptr<tHeaderThread> p = *handover;
  delete handover;
  p->nResult = RequestHeader(p->pUnit, p->name, p->nThread, p->nIndex, &p->pHeader);
  return 0;
}

// Makes the same request on the calling thread, with no abort polling. A caller that passes a
// header pointer owns what it receives.
int CMapData::GetHeader_RunThisInThread(int index, const tDatabaseName& name, int thread, CHeader** header) {
  CHeader* dummy = nullptr;
  if (header == nullptr) header = &dummy;
  tMapListEntry* e = GetEntry(index);
  const int code = RequestHeader(e != nullptr ? e->pUnitIO : nullptr, name, thread, index, header);
  // With no place given by the caller, the header landed in dummy and is deleted here; only the
  // code is wanted.
  if (header == &dummy) delete dummy;
  return code;
}

// Opens the map with this id into a free entry. Its name comes from pMapID or, failing that, from
// the map nodes in the header of fromIndex. Returns the new index, or -1 when no name is found or
// the opening fails.
int CMapData::GetNewMapListIndexFromId(int id, int thread, int fromIndex) {
  char name[MAPID_NAME_SIZE] = {};
  if (pMapID->GetNameFromId(id, name) == 0) {
    tMapListEntry* from = GetEntry(fromIndex);
    CXMLNode* root = (from != nullptr && from->pHeader != nullptr) ? from->pHeader->m_Tree.m_pRoot : nullptr;
    if (root == nullptr) return -1;
    int count = 0;
    root->GetKey(HDRKEY_MAPLISTCOUNT, &count);
    // Bounds the loop whatever the header claims: a count of 1,000,000 is searched only up to
    // Map4096.
    if (count > kMaxMapsScanned) count = kMaxMapsScanned;
    bool found = false;
    char path[64];
    for (int i = 1; i <= count && !found; ++i) {
      std::snprintf(path, sizeof path, HDRKEY_MAP_FORMAT, i);
      CXMLNode* node = root->GetNode(path);
      int mapId = 0;
      char* mapName = nullptr;
      // Nodes that are missing, have no id or carry another id are passed over, so gaps in the
      // numbering do no harm.
      if (node == nullptr || node->GetKey(HDRKEY_MAP_ID, &mapId) == 0 || mapId != id) continue;
      if (node->GetKey(HDRKEY_MAP_NAME, &mapName) == 0 || mapName == nullptr) continue;
      CopyText(name, sizeof name, mapName);
      found = true;
    }
    if (!found) return -1;
  }
  const int index = GetFreeIndex();
  if (AddMapToList(index, thread, name) != index) {
    ClearListIndex(index);
    return -1;
  }
  // OpenMap stored the id found in the opened database's own header. The requested id replaces it,
  // so that GetMapListIndexFromId finds this entry next time.
  GetEntry(index)->nMapId = id;
  return index;
}

INT_PTR CMapData::GetMapParam(int id, int index) {
  // Belongs to the list and not to one map, so it is answered before the index is checked.
  if (id == ICMPARAM_OLD_FORMAT) return m_nOldFormat.load();
  tMapListEntry* e = GetEntry(index);
  if (e == nullptr) return 0;
  switch (id) {
    case ICMPARAM_INFO_TEXT:
    case ICMPARAM_HEADER_INFO:
      // Serves both ids: the name is the record's first member, so the same address also reads as
      // the name's text. Like the other pointers returned here, it is valid only until the entry
      // is cleared.
      return reinterpret_cast<INT_PTR>(e->pInfo);
    case ICMPARAM_UNIT_IO:
      return reinterpret_cast<INT_PTR>(e->pUnitIO);
    case ICMPARAM_SPLIT_FILES:
      return reinterpret_cast<INT_PTR>(e->pSplitFiles);
    case ICMPARAM_DATA_UNIT:
      return reinterpret_cast<INT_PTR>(e->pDataUnit);
    case ICMPARAM_MAP_BUFFER:
      return reinterpret_cast<INT_PTR>(e->pBuffer);
    case ICMPARAM_HEADER:
      return reinterpret_cast<INT_PTR>(e->pHeader);
    case ICMPARAM_BLOCK_POOL:
      return reinterpret_cast<INT_PTR>(e->pPool);
    case ICMPARAM_CHANNELS:
      return e->pInfo != nullptr ? reinterpret_cast<INT_PTR>(e->pInfo->szChannels) : 0;
    default:
      return 0;
  }
}

// Stores the pointer without freeing the one it replaces. The header, information record, split
// files and map buffer then belong to the entry, and ClearListIndex deletes them, so they must
// come from new. Returns 0 for an unknown id or index.
int CMapData::SetMapParam(int id, int index, void* value) {
  tMapListEntry* e = GetEntry(index);
  if (e == nullptr) return 0;
  switch (id) {
    case ICMPARAM_INFO_TEXT:
      // The name is the exception: its text is copied into the existing record, and the caller
      // keeps its string. Without a record or a text nothing changes, but the answer is still 1.
      if (e->pInfo != nullptr && value != nullptr)
        CopyText(e->pInfo->szSourceName, sizeof e->pInfo->szSourceName, static_cast<const char*>(value));
      return 1;
    case ICMPARAM_UNIT_IO:
      e->pUnitIO = static_cast<IUnitIO*>(value);
      return 1;
    case ICMPARAM_SPLIT_FILES:
      e->pSplitFiles = static_cast<IOFileSplit*>(value);
      return 1;
    case ICMPARAM_DATA_UNIT:
      e->pDataUnit = static_cast<IUnitData*>(value);
      return 1;
    case ICMPARAM_MAP_BUFFER:
      e->pBuffer = static_cast<tUnitMapRecord*>(value);
      return 1;
    case ICMPARAM_HEADER_INFO:
      e->pInfo = static_cast<tHeaderInfo*>(value);
      return 1;
    case ICMPARAM_HEADER:
      e->pHeader = static_cast<CHeader*>(value);
      return 1;
    case ICMPARAM_BLOCK_POOL:
      e->pPool = static_cast<CBlockPool*>(value);
      return 1;
    default:
      return 0;
  }
}
