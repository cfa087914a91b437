#include "engine/streaming/local/ComUnitIOLocal.h"

#include <cstdint>
#include <mutex>

#include "engine/streaming/mpt/BlockAddData.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mpt/IOFileSplit.h"
#include "engine/streaming/mpt/UnitFactory.h"
#include "engine/streaming/mpt/UnitGuids.h"

namespace {

// Room in the thread's buffer from offset `at` on; negative when `at` lies
// outside it.
int64_t RoomFrom(const tReadThreadData* r, int64_t at) {
  if (at < 0 || at > r->nDataSize) return -1;
  return int64_t(r->nDataSize) - at;
}

// Reads n bytes at pos to dst in one positioned read; false on any failure.
// n = 0 reads nothing.
bool ReadAt(IOFileSplit* f, int64_t pos, unsigned char* dst, int64_t n) {
  if (pos < 0 || n < 0) return false;
  if (n == 0) return true;
  return f->ReadAt(pos, dst, n) == 0;
}

}  // namespace

HRESULT CComUnitIOLocal::QueryInterface(REFIID iid, void** object) {
  return AnswerInterface(iid, IID_IUnitIO, static_cast<IUnitIO*>(this), object);
}

int CComUnitIOLocal::SetClientIO(IUnknown* client, int) {
  m_pClient = static_cast<CBaseICacheManager*>(client);
  return 0;
}

int CComUnitIOLocal::GetVersionIO(int* version) {
  if (version != nullptr) *version = UNITIO_LOCAL_VERSION;
  return 0;
}

int CComUnitIOLocal::OpenIO(const tDatabaseName& name, int map) {
  if (m_pClient == nullptr) return UNITIO_LOCAL_FAIL;
  const char* path = name.path.c_str();
  auto* file = new IOFileSplit();
  if (file->Open(path, IOMODE_READ, 1, IOFILESPLIT_ONE_PART) != 0) {
    delete file;
    m_pClient->NoteOpenFailure(FileOpenFailure(path));
    return UNITIO_LOCAL_FAIL;
  }
  std::unique_lock<std::shared_mutex> lock(m_ReadLock);
  delete reinterpret_cast<IOFileSplit*>(m_pClient->GetICMParam(ICMPARAM_SPLIT_FILES, map));
  m_pClient->SetICMParam(ICMPARAM_SPLIT_FILES, map, file);
  return 0;
}

int CComUnitIOLocal::CloseIO(const char*, int map) {
  if (m_pClient == nullptr) return 0;
  std::unique_lock<std::shared_mutex> lock(m_ReadLock);
  auto* file = reinterpret_cast<IOFileSplit*>(m_pClient->GetICMParam(ICMPARAM_SPLIT_FILES, map));
  if (file != nullptr) {
    m_pClient->SetICMParam(ICMPARAM_SPLIT_FILES, map, nullptr);
    delete file;
  }
  return 0;
}

int CComUnitIOLocal::ConnectIO(const char*, int, int) { return 0; }
int CComUnitIOLocal::DisconnectIO(const char*, int, int) { return 0; }
int CComUnitIOLocal::GetUnitIO(REFGUID, const char*, char*, int, int) { return 0; }
int CComUnitIOLocal::SetParamIO(int, int*) { return 0; }
int CComUnitIOLocal::GetParamIO(int, int*) { return 0; }

int CComUnitIOLocal::GetBlockIO(int thread, int map) {
  if (m_pClient == nullptr || map == -1) return UNITIO_LOCAL_FAIL;
  tReadThreadData* r = m_pClient->GetReadThreadData(thread);
  if (r == nullptr || r->pData == nullptr) return UNITIO_LOCAL_FAIL;

  std::shared_lock<std::shared_mutex> lock(m_ReadLock);
  auto* f = reinterpret_cast<IOFileSplit*>(m_pClient->GetICMParam(ICMPARAM_SPLIT_FILES, map));
  if (f == nullptr) return UNITIO_LOCAL_FAIL;

  // The local reader always reads whole blocks.
  r->nMask = 0;
  const int64_t pos = r->Son.nPos;

  // Old-format records: the DISKDATA goes to offset 32, the data right behind.
  if (m_pClient->GetICMParam(ICMPARAM_OLD_FORMAT, map) != 0) {
    r->nReadPos = UNITIO_LOCAL_OLD_RECORD_POS;
    if (RoomFrom(r, r->nReadPos) < DISKDATA_SIZE) return UNITIO_LOCAL_FAIL;
    unsigned char* record = r->pData + r->nReadPos;
    if (!ReadAt(f, pos, record, DISKDATA_SIZE)) return UNITIO_LOCAL_FAIL;
    const int32_t length = RecordGetI32(record + 176);
    if (length < 0 || length > RoomFrom(r, int64_t(r->nReadPos) + DISKDATA_SIZE)) return UNITIO_LOCAL_FAIL;
    if (!ReadAt(f, pos + DISKDATA_SIZE, record + DISKDATA_SIZE, length)) return UNITIO_LOCAL_FAIL;
    return 0;
  }

  const int64_t room = RoomFrom(r, r->nReadPos);
  if (room < 0) return UNITIO_LOCAL_FAIL;

  // Packed: only the block data, behind the record and the side data.
  if (r->nPacked == 1) {
    const int64_t length = r->Box.nLength;
    if (r->Box.nSideLength < 0 || length < 0 || length > room) return UNITIO_LOCAL_FAIL;
    if (!ReadAt(f, pos + r->Box.nSideLength + BIGBOX_SIZE, r->pData + r->nReadPos, length)) return UNITIO_LOCAL_FAIL;
    return 0;
  }

  // The link does not give the size: the record first, then side data and
  // data as the record says.
  if (r->Son.nSize == 0 || r->Son.nSize == -1) {
    unsigned char record[BIGBOX_SIZE];
    if (!ReadAt(f, pos, record, BIGBOX_SIZE)) return UNITIO_LOCAL_FAIL;
    ReadBigBox(record, &r->Box);
    const int64_t side = r->Box.nSideLength;
    const int64_t length = r->Box.nLength;
    if (side < 0 || length < 0 || side + length > room) return UNITIO_LOCAL_FAIL;
    const int64_t total = side + length + BIGBOX_SIZE;
    if (total > INT32_MAX) return UNITIO_LOCAL_FAIL;
    r->Son.nSize = static_cast<int32_t>(total);
    if (!ReadAt(f, pos + BIGBOX_SIZE, r->pData + r->nReadPos, side + length)) return UNITIO_LOCAL_FAIL;
    return 0;
  }

  // The link gives the size: record, side data and data in one read; the
  // first 96 bytes are the record.
  const int64_t size = r->Son.nSize;
  if (size < BIGBOX_SIZE || size > room) return UNITIO_LOCAL_FAIL;
  if (!ReadAt(f, pos, r->pData + r->nReadPos, size)) return UNITIO_LOCAL_FAIL;
  ReadBigBox(r->pData + r->nReadPos, &r->Box);
  r->nReadPos += BIGBOX_SIZE;
  // A record that claims more bytes than the link's size brought is not
  // trusted: its count is made impossible, so the copy treats the block as
  // missing instead of taking bytes that were never read.
  if (r->Box.nSideLength < 0 || r->Box.nLength < r->Box.nSideLength || r->Box.nLength > size - BIGBOX_SIZE)
    r->Box.nCount = -1;
  return 0;
}

int CComUnitIOLocal::GetHeaderIO(const tDatabaseName& name, int, int map, IUnknown* reserved, IUnknown** header) {
  if (m_pClient != nullptr && m_pClient->GetICMParam(ICMPARAM_HEADER, map) != 0) return 0;
  if (header == nullptr) return UNITIO_LOCAL_FAIL;
  const char* path = name.path.c_str();
  auto* h = new CHeader();
  if (h->Init(path, reserved) != 0) {
    delete h;
    if (m_pClient != nullptr) m_pClient->NoteOpenFailure(FileOpenFailure(path));
    return UNITIO_LOCAL_FAIL;
  }
  *header = h;
  return 0;
}

int CComUnitIOLocal::PrepareStreamIO(int thread, int map) {
  if (m_pClient == nullptr) return UNITIO_LOCAL_FAIL;
  if (m_pClient->GetICMParam(ICMPARAM_OLD_FORMAT, map) == 0) return 0;
  tReadThreadData* r = m_pClient->GetReadThreadData(thread);
  if (r == nullptr || r->pData == nullptr) return UNITIO_LOCAL_FAIL;
  if (r->nPacked != 0) return 0;
  if (r->nDataSize < UNITIO_LOCAL_OLD_RECORD_POS + DISKDATA_SIZE) return UNITIO_LOCAL_FAIL;
  const int32_t length = RecordGetI32(r->pData + UNITIO_LOCAL_OLD_RECORD_POS + 176);
  if (length <= 0) return UNITIO_LOCAL_FAIL;
  const int64_t present = int64_t(UNITIO_LOCAL_OLD_RECORD_POS) + DISKDATA_SIZE + length;
  if (present > r->nDataSize) return UNITIO_LOCAL_FAIL;
  if (ConvertToBigBox(r, present) != 0) return UNITIO_LOCAL_FAIL;
  if (r->Son.nSize == 0 || r->Son.nSize == -1) r->Son.nSize = r->Box.nLength + BIGBOX_SIZE;
  return 0;
}

CLightObject* CComUnitIOLocal::Create() {
  auto* made = new CComUnitIOLocal;
  pCIOUnitLocal = made;
  return made;
}

void RegisterLocalUnitIO() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterLightObjectClass(GuidIOUnitLocal, &CComUnitIOLocal::Create); });
}
