/*
 * Reads a database's header and blocks from a server, with one connection per read thread. OpenIO
 * settles the server and map name and makes the first connections; GetHeaderIO then asks for the
 * header on connection 0, and LoadMptHeader replaces the connections by as many as the reply calls
 * for. After that GetBlockIO fills a read thread's buffer, and PrepareStreamIO converts what came
 * in the old format. The connection array is swapped and aborted under m_ClientsLock, but a
 * pointer from GetClient is used outside it, so it must be fetched again after every swap.
 */
#include "engine/streaming/net/IOUnitNet.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/net/HeaderCoder.h"
#include "engine/streaming/net/NetProtocol.h"
#include "engine/streaming/mpt/BlockAddData.h"
#include "wximpl/util/CopyText.h"

// What one header request carries between its steps.
struct CIOUnitNet::tHeaderState {
  // Not owned: it points at m_szServer or at the string GetHeaderIO keeps for the chosen server,
  // which has to outlive this state.
  const char* server = nullptr;     // the server being asked
  bool oldRequest = false;          // the header came through the old request
  std::vector<char> oldHeader;      // its header bytes
  unsigned long oldLength = 0;
  int oldInMemory = 0;              // 1: a header text; 0: a header file's content
};

namespace {

// PrepareStreamIO and ConvertToBigBox look for the record at this same position.
constexpr int kOldRecordPos = CONVERT_READ_POSITION;  // where an old-format record is read to

// nFailed is a plain field of a thread's shared record. The atomic_ref here and in IsFailed lets
// CheckReplaceServer look at the flags of all read threads while those threads set their own.
void SetFailed(tReadThreadData* r, bool failed) { std::atomic_ref<int>(r->nFailed).store(failed ? 1 : 0); }
bool IsFailed(tReadThreadData* r) { return std::atomic_ref<int>(r->nFailed).load() != 0; }

// Sets the flag while a header request runs on this object.
class HeaderBusy {
 public:
  // Tied to a scope so that each early return of GetHeaderIO clears the flag; AbortThread reads it
  // to decide whether connection 0 has to be aborted too.
  explicit HeaderBusy(std::atomic<bool>& flag) : m_flag(flag) { m_flag = true; }
  ~HeaderBusy() { m_flag = false; }
  HeaderBusy(const HeaderBusy&) = delete;
  HeaderBusy& operator=(const HeaderBusy&) = delete;

 private:
  std::atomic<bool>& m_flag;
};

}  // namespace

CIOUnitNet::CIOUnitNet() {
  m_szServer[0] = 0;
  m_szMapName[0] = 0;
}

CIOUnitNet::~CIOUnitNet() { Destroy(); }

// Also forgets the client, so SetClientIO has to be called again before OpenIO; without a client
// OpenIO makes a single connection and GetBlockIO fails.
void CIOUnitNet::Init() {
  Destroy();
  m_nLastResult = 0;
  SetServerText("");
  m_szMapName[0] = 0;
  m_nMpsForm = 0;
  m_pClient = nullptr;
}

void CIOUnitNet::Destroy() {
  // The array is moved out under the lock and freed after it, so an abort from another thread
  // finds either the whole array or none and does not wait for the connections to be destroyed.
  std::unique_ptr<CMptNetClient[]> old;
  {
    std::lock_guard<std::mutex> lock(m_ClientsLock);
    for (int i = 0; i < m_nClients; ++i) m_pClients[i].Cleanup();
    old = std::move(m_pClients);
    m_nClients = 0;
  }
  old.reset();
  delete[] m_pMps;
  m_pMps = nullptr;
  m_nMps = 0;
}

// The new array is built before the lock is taken and the old one is destroyed after it is
// released, so the lock covers only the swap. Pointers obtained from GetClient before the call are
// dangling afterwards. A count of 0 or less leaves no connections.
void CIOUnitNet::MakeClients(int count) {
  if (count < 0) count = 0;
  std::unique_ptr<CMptNetClient[]> fresh(count > 0 ? new CMptNetClient[size_t(count)] : nullptr);
  std::unique_ptr<CMptNetClient[]> old;
  {
    std::lock_guard<std::mutex> lock(m_ClientsLock);
    old = std::move(m_pClients);
    m_pClients = std::move(fresh);
    m_nClients = count;
  }
  // The old connections close their transfers as they go.
}

int CIOUnitNet::GetClientCount() const {
  std::lock_guard<std::mutex> lock(m_ClientsLock);
  return m_nClients;
}

// Null for a thread number outside the array. The lock protects the lookup only: the pointer stays
// good until the next MakeClients, LoadMptHeader or Destroy.
CMptNetClient* CIOUnitNet::GetClient(int thread) {
  std::lock_guard<std::mutex> lock(m_ClientsLock);
  return thread >= 0 && thread < m_nClients ? &m_pClients[thread] : nullptr;
}

// Returns a copy, since the buffer may be rewritten as soon as the lock is released.
std::string CIOUnitNet::GetServerText() const {
  std::lock_guard<std::mutex> lock(m_ServerLock);
  return m_szServer;
}

void CIOUnitNet::SetServerText(const char* text) {
  std::lock_guard<std::mutex> lock(m_ServerLock);
  CopyText(m_szServer, sizeof(m_szServer), text);
}

// Lends the text without giving it away: the pointer is valid until the next successful
// MPSGetBuffer or until Destroy.
void CIOUnitNet::GetMps(char** text, int* length) const {
  if (text) *text = m_pMps;
  if (length) *length = m_nMps;
}

int CIOUnitNet::GetUnitIO(GUID*, const char*, char*, int, int) { return 0; }
int CIOUnitNet::DisconnectIO(const char*, int, int) { return 0; }
int CIOUnitNet::ConnectIO(const char*, int, int) { return 0; }
int CIOUnitNet::CloseIO(const char*, int) { return 0; }

int CIOUnitNet::SetClientIO(IUnknown* client, int) {
  // The cast is unchecked, so the caller must pass an object that really is a CBaseICacheManager.
  m_pClient = static_cast<CBaseICacheManager*>(client);
  return 0;
}

int CIOUnitNet::GetVersionIO(int* version) {
  if (version) *version = 100;
  return 0;
}

int CIOUnitNet::OpenIO(const tDatabaseName& parsed, int) {
  m_nMpsForm = parsed.mps ? 1 : 0;
  if (parsed.source == eDatabaseSource::kServerList) {
    // The list is read by the header request; until a server is chosen the
    // server text is the list's name.
    SetServerText(parsed.Text().c_str());
    m_szMapName[0] = 0;
  } else {
    SetServerText(parsed.server.c_str());
    CopyText(m_szMapName, sizeof(m_szMapName), parsed.path.c_str());
  }
  // At least one connection is made even when the client reports 0 read threads, because the
  // header request runs on connection 0.
  const int count = m_pClient ? m_pClient->GetReadThreadNum() : 1;
  MakeClients(count > 0 ? count : 1);
  return 0;
}

// Gives the header request a place for its reply: the read thread's own buffer when it can hold
// the largest reply, otherwise a buffer made once and kept. What is found in it must be used or
// copied before the thread reads its next block.
char* CIOUnitNet::WorkBuffer(int thread) {
  tReadThreadData* r = m_pClient ? m_pClient->GetReadThreadData(thread) : nullptr;
  if (r != nullptr && r->pData != nullptr && r->nDataSize >= mptnet::kMaxHeaderReply)
    return reinterpret_cast<char*>(r->pData);
  if (!m_pOwnBuffer) m_pOwnBuffer.reset(new char[mptnet::kWorkBufferSize]);
  return m_pOwnBuffer.get();
}

void CIOUnitNet::SetMapNameEverywhere(const char* name) {
  CopyText(m_szMapName, sizeof(m_szMapName), name);
  std::lock_guard<std::mutex> lock(m_ClientsLock);
  for (int i = 0; i < m_nClients; ++i) m_pClients[i].SetMapName(m_szMapName);
}

// Takes one of three routes to the header: an MPS text that names the map, a server list whose
// servers are tried in turn, or the one server of the name. On success *header belongs to the
// caller; on failure it is null. The return value can carry a server's own code, so callers should
// test for non-zero and not for UNITNET_FAIL alone.
int CIOUnitNet::GetHeaderIO(const tDatabaseName& parsed, int thread, int map, IUnknown* reserved, CHeader** header) {
  if (header == nullptr) return UNITNET_FAIL;
  *header = nullptr;
  HeaderBusy busy(m_bHeaderBusy);
  // RequestHeader uses connection 0 without a null check, so there has to be one.
  if (GetClientCount() == 0) MakeClients(1);

  char path[kTextSize];
  CopyText(path, sizeof(path), parsed.path.c_str());
  tHeaderState state;

  if (m_nMpsForm) {
    state.server = m_szServer;
    const int rc = MPSGetBuffer(path, thread, reserved, header, &state);
    if (rc != 0) return rc;
    // The map name: the first quoted text after the first '='.
    const char* end = m_pMps + m_nMps;
    // For example, the text File="maps/a.mpt" gives maps/a.mpt. The searches are bounded by
    // m_nMps, and a missing closing quote takes the rest of the text.
    const char* eq = static_cast<const char*>(std::memchr(m_pMps, '=', size_t(m_nMps)));
    const char* quote = eq ? static_cast<const char*>(std::memchr(eq, '"', size_t(end - eq))) : nullptr;
    if (quote == nullptr) {
      // MPSGetBuffer has already made a header; it is dropped so that a failure does not leave the
      // caller with one.
      delete *header;
      *header = nullptr;
      NoteOpenFailure(eOpenFailure::kHeaderUnusable);
      return UNITNET_FAIL;
    }
    const char* from = quote + 1;
    const char* close = static_cast<const char*>(std::memchr(from, '"', size_t(end - from)));
    const std::string mapName(from, close ? close : end);
    SetMapNameEverywhere(mapName.c_str());
  } else if (parsed.source == eDatabaseSource::kServerList) {
    if (m_Selector.LoadSelectionFile(parsed.server.c_str()) != 0) {
      NoteOpenFailure(eOpenFailure::kServerListUnusable);
      return UNITNET_FAIL;
    }
    const std::string mapName = m_Selector.GetMapName() ? m_Selector.GetMapName() : "";
    CopyText(m_szMapName, sizeof(m_szMapName), mapName.c_str());
    // Each server is tried at most once: a failed one is excluded before the
    // next choice, and the last usable one ends the loop.
    int rc = UNITNET_FAIL;
    // With three servers that all fail, the first two are excluded in turn and the third ends the
    // loop through the include count of 1. The bound on tries only guards against a selection that
    // does not shrink.
    for (int tries = 0; tries <= m_Selector.GetServerCount(); ++tries) {
      const char* server = m_Selector.SelectServer();
      if (server == nullptr) {  // an empty list, or no usable server
        // After tries, the last server's failure says more.
        if (tries == 0) NoteOpenFailure(eOpenFailure::kServerListUnusable);
        return UNITNET_FAIL;
      }
      // Kept as a copy because state.server points at it during the whole request, whatever the
      // selector does with its own text.
      const std::string chosen = server;
      // Starts clean for each server, so that an old-format header left by the previous try cannot
      // be taken for this server's answer.
      state = tHeaderState();
      state.server = chosen.c_str();
      rc = GetSingleHeader(mapName.c_str(), chosen.c_str(), thread, map, reserved, header, &state);
      if (rc == 0) {
        SetServerText(chosen.c_str());
        break;
      }
      if (m_Selector.GetIncludeServerCount() <= 1) return rc;
      m_Selector.SetExclusionServer(nullptr);
    }
    if (rc != 0) return rc;
  } else {
    CopyText(m_szMapName, sizeof(m_szMapName), path);
    state.server = m_szServer;
    const int rc = GetSingleHeader(path, m_szServer, thread, map, reserved, header, &state);
    if (rc != 0) return rc;
  }
  // GetBlockIO asks the client for parameter 10000 to name the map in its block requests.
  if (m_pClient) m_pClient->SetICMParam(10000, map, m_szMapName);
  return 0;
}

int CIOUnitNet::GetSingleHeader(const char* path, const char* server, int thread, int, IUnknown* reserved,
                                CHeader** header, tHeaderState* state) {
  // The reply's details are dropped here; only the header and the new connections made from it
  // remain.
  _HeaderRequestInfo info;
  return RequestHeader(path, server, thread, reserved, header, state, &info);
}

int CIOUnitNet::MPSGetBuffer(const char* path, int thread, IUnknown* reserved, CHeader** header,
                             tHeaderState* state) {
  _HeaderRequestInfo info;
  const int rc = RequestHeader(path, m_szServer, thread, reserved, header, state, &info);
  if (rc != 0) return rc;
  if (info.MpsLength <= 0 || info.Mps == nullptr) {
    delete *header;
    *header = nullptr;
    NoteOpenFailure(eOpenFailure::kHeaderUnusable);
    return UNITNET_FAIL;
  }
  // The reply's text can lie in the work buffer, which later block reads overwrite, so it is
  // copied, with a zero added after it. The earlier text is freed only now, so a failed request
  // leaves it in place.
  delete[] m_pMps;
  m_pMps = new char[size_t(info.MpsLength) + 1];
  std::memcpy(m_pMps, info.Mps, size_t(info.MpsLength));
  m_pMps[info.MpsLength] = 0;
  m_nMps = info.MpsLength;
  return 0;
}

// Asks one server for the header and turns every outcome into a result and a noted reason. No
// answer and a missing database give UNITNET_FAIL; another server error keeps its number with the
// top bit set, so code 5 returns 0x80000005. Success is noted too, as kNone, since an earlier
// server of a list may have noted a failure.
int CIOUnitNet::RequestHeader(const char* path, const char* server, int thread, IUnknown* reserved,
                              CHeader** header, tHeaderState* state, _HeaderRequestInfo* info) {
  CMptNetClient* first = GetClient(0);
  m_nLastResult = first->Connect(server);
  // Static because info keeps a pointer to it and belongs to the caller, so it is still in use
  // after this function returns.
  static const GUID kNullGuid{};
  info->File = path;
  info->Guid = &kNullGuid;
  info->NewFormat = 1;
  info->buffer = WorkBuffer(thread);
  const int r = GetMPTHeaderFromNet(info, state);
  m_nLastResult = r;
  if (r != 0) {
    // The old request may have replaced the connections: ask the current one.
    const CMptNetClient* asked = GetClient(0);
    NoteOpenFailure(eOpenFailure::kServerNoAnswer, asked != nullptr ? asked->GetError() : 0);
    return UNITNET_FAIL;
  }
  if (info->ErrorCode == mptnet::kServerErrorNoDatabase) {
    NoteOpenFailure(eOpenFailure::kServerNoDatabase, info->ErrorCode);
    return UNITNET_FAIL;
  }
  if (info->ErrorCode != 0) {
    NoteOpenFailure(eOpenFailure::kServerRefused, info->ErrorCode);
    return static_cast<int>(static_cast<unsigned>(info->ErrorCode) | 0x80000000u);
  }
  const int rc = LoadMptHeader(info, reserved, header, state);
  NoteOpenFailure(rc == 0 ? eOpenFailure::kNone : eOpenFailure::kHeaderUnusable);
  return rc;
}

void CIOUnitNet::NoteOpenFailure(eOpenFailure reason, int detail) {
  if (m_pClient != nullptr) m_pClient->NoteOpenFailure(reason, detail);
}

int CIOUnitNet::GetMPTHeaderFromNet(_HeaderRequestInfo* info, tHeaderState* state) {
  CMptNetClient* first = GetClient(0);
  int r = first->GetHeader(info);
  const bool oldAllowed = m_pClient != nullptr && m_pClient->GetICMParam(ICMPARAM_OLD_HEADER_ALLOWED, 0) != 0;
  // The old request is a fallback for servers that do not understand the new one. It is skipped
  // after an abort, when the client does not allow it or there is no client, and when the server
  // did answer with an error code, since asking again would hide that code.
  if (r != 0 && !first->IsAborted() && oldAllowed && !info->HasErrorCode) r = GetOldHeaderFromNet(info, state);
  return r;
}

int CIOUnitNet::GetOldHeaderFromNet(_HeaderRequestInfo* info, tHeaderState* state) {
  GetClient(0)->Cleanup();
  // The old request starts on fresh connections, so any connection pointer a caller holds is
  // dangling from here on.
  MakeClients(GetClientCount());
  CMptNetClient* first = GetClient(0);
  // The server being asked (for a server list, the one chosen), not the
  // list's name.
  first->Connect(state->server ? state->server : m_szServer);
  // One zero byte more than the largest part.
  state->oldHeader.assign(size_t(mptnet::kMaxOldPart) + 1, 0);
  int mpsLength = 0;
  int inMemory = 0;
  unsigned long headerLength = 0;
  const int r = first->GetHeader(info->File, m_nMpsForm ? info->buffer : nullptr, &mpsLength,
                                 state->oldHeader.data(), &headerLength, &inMemory, info->Guid);
  if (r != 0) return r;
  if (m_nMpsForm) {
    info->Mps = info->buffer;
    info->MpsLength = mpsLength;
  }
  // The old reply brings no thread count of its own, so 3 is used, within the limits LoadMptHeader
  // applies. Clearing HeaderIsText sends LoadMptHeader to the bytes kept in state.
  info->NumThreads = 3;
  info->HeaderIsText = 0;
  state->oldRequest = true;
  state->oldLength = headerLength;
  state->oldInMemory = inMemory;
  return 0;
}

// Builds the header from whichever reply came, then remakes the connections for the number of read
// threads. The second part runs even when the header was unusable; rc still reports that failure
// at the end.
int CIOUnitNet::LoadMptHeader(_HeaderRequestInfo* info, IUnknown* reserved, CHeader** header,
                              tHeaderState* state) {
  int rc = UNITNET_FAIL;
  if (info->HeaderIsText && info->MptHdr != nullptr) {
    std::string bytes;
    const mptnet::HeaderCoder coder;
    // An empty text must not reach InitHeader, which takes length 0 to mean that source is not a
    // buffer.
    if (coder.Decode(info->MptHdr, &bytes) && !bytes.empty())
      rc = InitHeader(int(bytes.size()), bytes.data(), reserved, header);
  } else if (state->oldRequest && state->oldLength > 0) {
    if (state->oldInMemory) {
      rc = InitHeader(int(state->oldLength), state->oldHeader.data(), reserved, header);
    } else {
      CHeader* made = new CHeader();
      if (CMptNetClient::InitHeaderFromTempFile(state->oldHeader.data(), int(state->oldLength), made) == 0) {
        made->m_Tree.m_pRoot->SetKey("Header\\Map0\\UnitIO\\CLSID", GuidIOUnitNet);
        *header = made;
        rc = 0;
      } else {
        delete made;
      }
    }
  }

  // A reply that asks for 0 threads, for instance, gets UNITNET_MIN_THREADS. The client's thread
  // count and the number of connections have to agree, because GetBlockIO uses the thread number
  // as the connection's index.
  const int count = std::clamp(info->NumThreads, UNITNET_MIN_THREADS, UNITNET_MAX_THREADS);
  if (m_pClient) m_pClient->SetReadThreadNum(count);
  CMptNetClient* first = GetClient(0);
  // Everything the new connections inherit is copied out first, since the connection it comes from
  // is destroyed with the old array.
  const std::string host = first->GetHost();
  const int port = first->GetPort();
  const int secure = first->IsSecure();
  const int withMessage = first->GetBlockWithMessage();
  const std::string guid = first->GetMapGuid();
  std::unique_ptr<CMptNetClient[]> fresh(new CMptNetClient[size_t(count)]);
  for (int i = 0; i < count; ++i) {
    fresh[i].SetBlockWithMessage(withMessage);
    fresh[i].SetMapGuid(guid.c_str());
    fresh[i].Connect2(host.c_str(), port, secure);
  }
  std::unique_ptr<CMptNetClient[]> old;
  {
    std::lock_guard<std::mutex> lock(m_ClientsLock);
    old = std::move(m_pClients);
    m_pClients = std::move(fresh);
    m_nClients = count;
  }
  return rc;
}

// With a length, source is the header's bytes; with length 0 it is handed to CHeader::Init
// instead. *header is set only on success, and the caller then owns it.
int CIOUnitNet::InitHeader(int length, const char* source, IUnknown*, CHeader** header) {
  CHeader* made = new CHeader();
  const int rc = length != 0 ? made->InitFromBuffer(source, length) : made->Init(source);
  if (rc != 0) {
    delete made;
    return UNITNET_FAIL;
  }
  // The database's blocks are read through this reader.
  made->m_Tree.m_pRoot->SetKey("Header\\Map0\\UnitIO\\CLSID", GuidIOUnitNet);
  *header = made;
  return 0;
}

// Fetches one block, or its missing sub-blocks, into the read thread's buffer at nReadPos. nPacked
// 1 means the block's box is already in memory; nPacked 0 means it has to come with the data. The
// result is also recorded in the thread's failed flag, which CheckReplaceServer looks at.
int CIOUnitNet::GetBlockIO(int thread, int map) {
  if (map == -1) return -1;
  tReadThreadData* r = m_pClient ? m_pClient->GetReadThreadData(thread) : nullptr;
  if (r == nullptr) return -1;
  CMptNetClient* connection = GetClient(thread);
  if (connection == nullptr || r->pData == nullptr || r->nReadPos < 0 || r->nReadPos > r->nDataSize) {
    SetFailed(r, true);
    return -1;
  }
  char* data = reinterpret_cast<char*>(r->pData);
  int result = -1;
  if (m_pClient->GetICMParam(ICMPARAM_OLD_FORMAT, map) != 0) {
    if (r->nPacked == 1) {
      // Only sub-blocks are missing: describe the block by an old record
      // made from the one in memory, whose side data start the buffer.
      DISKDATA record;
      Bigbox2Diskdata(r->Box, record);
      // GetBlockBoxSize works from the side data at the start of the buffer, so their length has
      // to fit the buffer before the loop runs.
      bool sound = r->Box.nSideLength >= 0 && r->Box.nSideLength <= r->nDataSize;
      long long offset = 0;
      for (int i = 0; i < BLOCK_SUB_COUNT && sound; ++i) {
        int size = 0;
        int at = 0;
        // Each sub-block starts where the previous one ends: sizes 100, 0 and 50 give offsets 0,
        // 100 and 100 and a total of 150. The sum is kept in 64 bits and compared with the buffer
        // size before the record is used.
        record.SubOffset[i] = static_cast<int32_t>(offset);
        CBlockAddData::GetBlockBoxSize(i, &r->Box, r->pData, &size, &at);
        offset += size;
      }
      if (sound && offset <= r->nDataSize) {
        record.nDataLength = static_cast<int32_t>(offset);
        result = connection->GetSmallBlock(r->Son.nPos, static_cast<int>(r->nMask), 0, &record, data + r->nReadPos,
                                           r->nDataSize - r->nReadPos);
      }
    } else {
      // Whatever position the caller set is replaced, because the conversion expects the record at
      // this fixed place.
      r->nReadPos = kOldRecordPos;
      if (r->nDataSize < kOldRecordPos) {
        result = -1;
      } else if (r->nMask == 0 || r->nMask == 0xFFFF) {
        result = connection->GetBlock(r->Son.nPos, data + kOldRecordPos, r->nDataSize - kOldRecordPos);
      } else {
        result = connection->GetSmallBlock(r->Son.nPos, static_cast<int>(r->nMask), 1, nullptr,
                                           data + kOldRecordPos, r->nDataSize - kOldRecordPos);
      }
    }
  } else {
    // The extra bit asks the server to send the box ahead of the data, which is needed only when
    // it is not in memory yet.
    const unsigned long mask = r->nMask | (r->nPacked == 0 ? mptnet::kMaskWithBox : 0ul);
    const char* name = reinterpret_cast<const char*>(m_pClient->GetICMParam(10000, map));
    if (name == nullptr) name = m_szMapName;
    result = connection->GetNewBlock(name, r->Son.nPos, static_cast<uint32_t>(r->Son.nSize), mask, &r->Box,
                                     data + r->nReadPos, r->nDataSize - r->nReadPos, r->nReadPos);
    if (result == 0 && r->nPacked == 0) {
      // The box comes first in the reply. It is unpacked into the thread's record, and nReadPos
      // moves past it to the data: from 0 it becomes BIGBOX_SIZE.
      ReadBigBox(r->pData + r->nReadPos, &r->Box);
      r->nReadPos += BIGBOX_SIZE;
    }
  }
  SetFailed(r, result != 0);
  return result;
}

// Runs after GetBlockIO and turns an old-format record into the new layout. New-format blocks, and
// fetches that only added sub-blocks to a box in memory, need no conversion and return 0.
int CIOUnitNet::PrepareStreamIO(int thread, int map) {
  if (m_pClient == nullptr || m_pClient->GetICMParam(ICMPARAM_OLD_FORMAT, map) == 0) return 0;
  tReadThreadData* r = m_pClient->GetReadThreadData(thread);
  if (r == nullptr || r->pData == nullptr) return UNITNET_FAIL;
  if (r->nPacked != 0) return 0;
  if (r->nDataSize < CONVERT_READ_POSITION + DISKDATA_SIZE) return UNITNET_FAIL;
  DISKDATA record;
  ReadDiskData(r->pData + CONVERT_READ_POSITION, &record);
  // A record without data counts as a failure, not as an empty block.
  if (record.nDataLength == 0) return UNITNET_FAIL;
  if (ConvertToBigBox(thread) != 0) return UNITNET_FAIL;
  // A size of 0 or -1 means it was not known when the block was requested; the converted box now
  // gives it, so a length of 1000 becomes 1000 + BIGBOX_SIZE.
  if (r->Son.nSize == 0 || r->Son.nSize == -1) r->Son.nSize = r->Box.nLength + BIGBOX_SIZE;
  return 0;
}

int CIOUnitNet::ConvertToBigBox(int thread) {
  tReadThreadData* r = m_pClient ? m_pClient->GetReadThreadData(thread) : nullptr;
  if (r == nullptr || r->pData == nullptr || r->nDataSize < CONVERT_READ_POSITION + DISKDATA_SIZE) return -1;
  // The bytes the fetch delivered: the record and its data, which the fetch
  // checked against the buffer.
  DISKDATA record;
  ReadDiskData(r->pData + CONVERT_READ_POSITION, &record);
  // Added in 64 bits, because a data length near 2,147,483,647 would overflow an int and slip past
  // the comparison below.
  const int64_t present = int64_t(CONVERT_READ_POSITION) + DISKDATA_SIZE + record.nDataLength;
  if (record.nDataLength < 0 || present > r->nDataSize) return -1;
  // The qualifier selects the free function; without it the name would find this method.
  return ::ConvertToBigBox(r, present);
}

void CIOUnitNet::AbortThread(int thread) {
  // Held during the abort so that the array cannot be swapped away under it.
  std::lock_guard<std::mutex> lock(m_ClientsLock);
  if (thread >= 0 && thread < m_nClients) m_pClients[thread].Abort();
  // The header request runs on connection 0 whatever thread asked for it.
  if (m_bHeaderBusy && thread != 0 && m_nClients > 0) m_pClients[0].Abort();
}

void CIOUnitNet::AbortAll() {
  std::lock_guard<std::mutex> lock(m_ClientsLock);
  for (int i = 0; i < m_nClients; ++i) m_pClients[i].Abort();
}

// Moves to another server of the list, but only when every read thread's last fetch failed: one
// thread without the flag is enough to keep the current server.
void CIOUnitNet::CheckReplaceServer() {
  if (!m_Selector.IsLoaded() || m_pClient == nullptr) return;
  const int threads = m_pClient->GetReadThreadNum();
  if (threads <= 0) return;
  for (int t = 0; t < threads; ++t) {
    tReadThreadData* r = m_pClient->GetReadThreadData(t);
    if (r == nullptr || !IsFailed(r)) return;
  }
  // When only the current server is left, the exclusions are lifted before it is excluded, so the
  // choice starts over. With three servers, two of them excluded, all three return and the failing
  // one is then taken out, leaving two.
  if (m_Selector.GetIncludeServerCount() == 1) m_Selector.ResetExculsions();
  m_Selector.SetExclusionServer(nullptr);
  if (const char* server = m_Selector.SelectServer()) SetServerText(server);
  // Cleared so that the next change of server needs a new failure from each thread.
  for (int t = 0; t < threads; ++t)
    if (tReadThreadData* r = m_pClient->GetReadThreadData(t)) SetFailed(r, false);
}
