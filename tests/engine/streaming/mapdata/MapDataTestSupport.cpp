/*
 * Answers the calls that the map data makes to a cache manager and a unit reader, so tests can
 * open maps without a server. The manager passes parameter and index lookups on to a CMapData and
 * owns one read buffer. The reader takes its header from a text in the shared knobs or from a real
 * file, and keeps its open file as a map parameter of the manager, so SetClientIO must come before
 * file opening and block reads. RegisterTestUnits puts knobs and factory into a known state and
 * belongs before the first opening.
 */
#include "tests/engine/streaming/mapdata/MapDataTestSupport.h"

#include <chrono>
#include <thread>

#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mpt/IOFileSplit.h"
#include "engine/streaming/mpt/UnitFactory.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/units/DataUnits.h"
#include "wximpl/sync/Threads.h"

namespace orvtest {

// The buffer has one byte more than the size given to the readers, so a block that fills it still
// has a byte behind it.
CMapDataManager::CMapDataManager(CMapData* data) : m_pData(data), m_Buffer(kBufferSize + 1) {
  m_Thread.pData = m_Buffer.data();
  m_Thread.nDataSize = kBufferSize;
  data->SetICacheManager(this);
}

INT_PTR CMapDataManager::GetICMParam(int id, int map) { return m_pData->GetMapParam(id, map); }
int CMapDataManager::SetICMParam(int id, int map, void* value) { return m_pData->SetMapParam(id, map, value); }
tReadThreadData* CMapDataManager::GetReadThreadData(int) { return &m_Thread; }
int CMapDataManager::GetMapListIndexFromId(int id, int) { return m_pData->GetMapListIndexFromId(id); }
int CMapDataManager::GetIdFromMapListIndex(int index) { return m_pData->GetIdFromMapListIndex(index); }

tTestUnitKnobs& TestUnitKnobs() {
  static tTestUnitKnobs knobs;
  return knobs;
}

void ResetTestUnitKnobs() {
  tTestUnitKnobs& k = TestUnitKnobs();
  k.headerResult = 0;
  k.waitForAbort = 0;
  k.aborted = 0;
  k.ignoreAbort = 0;
  k.stopped = 0;
  k.version = 100;
  k.openResult = 0;
  k.headerText.clear();
}

HRESULT CTestLocalUnit::QueryInterface(REFIID iid, void** object) {
  return AnswerInterface(iid, IID_IUnitIO, static_cast<IUnitIO*>(this), object);
}

int CTestLocalUnit::SetClientIO(IUnknown* client, int) {
  // The cast is unchecked: the client must really be a CBaseICacheManager.
  m_pClient = static_cast<CBaseICacheManager*>(client);
  return m_pClient != nullptr ? 0 : -1;
}

int CTestLocalUnit::GetVersionIO(int* version) {
  *version = TestUnitKnobs().version.load();
  return 0;
}

int CTestLocalUnit::OpenIO(const tDatabaseName& name, int map) {
  // With a header text no file is opened and no split-file parameter is set, so GetBlockIO fails
  // for such a map.
  if (!TestUnitKnobs().headerText.empty()) return TestUnitKnobs().openResult.load();
  auto* file = new IOFileSplit();
  if (file->Open(name.path.c_str(), IOMODE_READ, 1, IOFILESPLIT_ONE_PART) != 0) {
    delete file;
    return static_cast<int>(0x80000000u);
  }
  // From here the map parameter holds the only pointer to the file; CloseIO takes it back and
  // deletes it.
  m_pClient->SetICMParam(ICMPARAM_SPLIT_FILES, map, file);
  return TestUnitKnobs().openResult.load();
}

int CTestLocalUnit::CloseIO(const char*, int map) {
  if (m_pClient == nullptr) return 0;
  auto* file = reinterpret_cast<IOFileSplit*>(m_pClient->GetICMParam(ICMPARAM_SPLIT_FILES, map));
  if (file != nullptr) {
    // Cleared before the delete, so the parameter never points to a deleted file and a second
    // CloseIO finds nothing to do.
    m_pClient->SetICMParam(ICMPARAM_SPLIT_FILES, map, nullptr);
    delete file;
  }
  return 0;
}

int CTestLocalUnit::GetBlockIO(int thread, int map) {
  tReadThreadData* r = m_pClient->GetReadThreadData(thread);
  auto* file = reinterpret_cast<IOFileSplit*>(m_pClient->GetICMParam(ICMPARAM_SPLIT_FILES, map));
  const int fail = static_cast<int>(0x80000000u);
  if (r == nullptr || file == nullptr || file->Seek(r->Son.nPos, IOSEEK_SET) != 0) return fail;
  // nDataSize is the room in the buffer on entry and the number of bytes read on return.
  const int capacity = r->nDataSize > 0 ? r->nDataSize : CMapDataManager::kBufferSize;
  int got;
  if (r->Son.nSize > 0) {
    if (r->Son.nSize > capacity || r->Son.nSize < BIGBOX_SIZE || file->Read(r->pData, r->Son.nSize) != 0) return fail;
    got = r->Son.nSize;
  } else {
    if (file->Read(r->pData, BIGBOX_SIZE) != 0) return fail;
    BIGBOX box;
    ReadBigBox(r->pData, &box);
    // Subtracting from the capacity avoids a sum that could overflow with a huge length. With
    // 409600 bytes of room and a box of 96, the largest length accepted is 409504.
    if (box.nLength < 0 || box.nLength > capacity - BIGBOX_SIZE) return fail;
    if (box.nLength > 0 && file->Read(r->pData + BIGBOX_SIZE, box.nLength) != 0) return fail;
    got = BIGBOX_SIZE + box.nLength;
  }
  ReadBigBox(r->pData, &r->Box);
  r->nReadPos = BIGBOX_SIZE;
  r->nDataSize = got;
  return 0;
}

int CTestLocalUnit::GetHeaderIO(const tDatabaseName& name, int, int map, IUnknown*, IUnknown** header) {
  tTestUnitKnobs& k = TestUnitKnobs();
  if (k.waitForAbort.load()) {
    // The limit keeps a test from hanging if neither an abort nor a stop request arrives.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!k.aborted.load() && std::chrono::steady_clock::now() < until)
      if (ThreadSleep(1) != 0) {  // asked to stop
        k.stopped = 1;
        break;
      }
    return static_cast<int>(0x80000000u);
  }
  if (k.headerResult.load() != 0) return k.headerResult.load();
  // If the map already has a header, success is returned and the output pointer is left as it was.
  if (m_pClient != nullptr && m_pClient->GetICMParam(ICMPARAM_HEADER, map) != 0) return 0;
  auto* h = new CHeader();
  const int rc = k.headerText.empty() ? h->Init(name.path.c_str())
                                      : h->InitFromBuffer(k.headerText.c_str(), int(k.headerText.size()));
  if (rc != 0) {
    delete h;
    return static_cast<int>(0x80000000u);
  }
  *header = h;
  return 0;
}

int CTestLocalUnit::SetParamIO(int id, int*) {
  if (id == UNITIO_PARAM_ABORT_HEADER && !TestUnitKnobs().ignoreAbort.load()) TestUnitKnobs().aborted = 1;
  return 0;
}

void RegisterTestUnits() {
  // The reset comes before the registration, so the classes registered below start without objects
  // from an earlier test.
  ResetLightObjects();
  ResetTestUnitKnobs();
  RegisterLightObjectClass(GuidIOUnitLocal, &CTestLocalUnit::Create);
  RegisterDataUnits();
}

}  // namespace orvtest
