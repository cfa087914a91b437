/*
 * Keeps a block pool whose slot data lies in one file, with an index file that lets a later run
 * find the blocks again. Init loads the index and renames the data file to its "~" name while it
 * is in use; WritePoolToDisk writes the index and renames it back, so a "~" file met by Init means
 * the cache was not closed and is started afresh. WriteToDiskCache and ReadFromDiskCache copy
 * sub-blocks between a map's memory pool and this one through private buffers. Destroy does not
 * write the index, so WritePoolToDisk has to be called before it if the content is to be kept.
 */
#include "engine/streaming/diskcache/CacheDisk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/streaming/manager/BlockManagerLink.h"
#include "wximpl/file/Folders.h"
#include "wximpl/file/IOFILE.h"

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;

bool IsNullIdentifier(const unsigned char id[DISKCACHE_ID_SIZE]) {
  for (int i = 0; i < DISKCACHE_ID_SIZE; ++i)
    if (id[i] != 0) return false;
  return true;
}

// lstat does not follow links, so a link counts as present even when its target is gone.
bool PathExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

void RemovePath(const std::string& path) {
  if (!path.empty()) ::unlink(path.c_str());
}

// The identifier of a map through the link; false when unknown or null.
bool MapIdentifier(IBlockManagerLink* link, int map, unsigned char id[DISKCACHE_ID_SIZE]) {
  std::memset(id, 0, DISKCACHE_ID_SIZE);
  // A null identifier is refused because empty slots carry zeros and would compare equal to it.
  return link && link->GetMapIdentifier(map, id) && !IsNullIdentifier(id);
}
}  // namespace

CacheDisk::CacheDisk() = default;

CacheDisk::~CacheDisk() { Destroy(); }

// Swaps the last three characters: "cache.dat" gives "cache.pol". A shorter path gives an empty
// name, which Init refuses.
std::string CacheDisk::IndexPathOf(const std::string& dataPath) {
  if (dataPath.size() < 3) return std::string();
  return dataPath.substr(0, dataPath.size() - 3) + "pol";
}

// Swaps the last character: "cache.dat" gives "cache.da~". The file stays in the same folder, so
// the rename in Init never has to cross file systems.
std::string CacheDisk::OpenPathOf(const std::string& dataPath) {
  if (dataPath.size() < 3) return std::string();
  return dataPath.substr(0, dataPath.size() - 1) + "~";
}

std::string CacheDisk::GetOpenDataPath() const { return OpenPathOf(m_DataPath); }

int CacheDisk::IsCacheDisk() { return 1; }

// --- Identifiers -------------------------------------------------------------------

void CacheDisk::SetSlotIdentifier(int slot, const unsigned char* identifier) {
  if (!m_pIds || !IsValidSlot(slot)) return;
  // A null identifier stores zeros, the same content as a slot that was never filled.
  unsigned char bytes[DISKCACHE_ID_SIZE] = {};
  if (identifier) std::memcpy(bytes, identifier, DISKCACHE_ID_SIZE);
  for (int w = 0; w < 4; ++w) {
    uint32_t v;
    // The bytes are packed in the machine's own order; GetSlotIdentifier and SameIdentifier use
    // the same packing, so byte order never shows.
    std::memcpy(&v, bytes + 4 * w, 4);
    m_pIds[4 * slot + w].store(v, kRelaxed);
  }
  Cluster(slot).pIdentifier = &m_pIds[4 * slot];
}

void CacheDisk::GetSlotIdentifier(int slot, unsigned char out[DISKCACHE_ID_SIZE]) const {
  std::memset(out, 0, DISKCACHE_ID_SIZE);
  if (!m_pIds || !IsValidSlot(slot)) return;
  for (int w = 0; w < 4; ++w) {
    const uint32_t v = m_pIds[4 * slot + w].load(kRelaxed);
    std::memcpy(out + 4 * w, &v, 4);
  }
}

bool CacheDisk::SameIdentifier(int slot, const unsigned char id[DISKCACHE_ID_SIZE]) const {
  if (!m_pIds || !IsValidSlot(slot)) return false;
  for (int w = 0; w < 4; ++w) {
    uint32_t v;
    std::memcpy(&v, id + 4 * w, 4);
    if (m_pIds[4 * slot + w].load(kRelaxed) != v) return false;
  }
  return true;
}

// Two slots without an identifier compare as equal, since both hold zeros; an invalid slot on
// either side gives 0.
int CacheDisk::InternalExCondition(int slot, int other) {
  if (!IsValidSlot(other)) return 0;
  unsigned char id[DISKCACHE_ID_SIZE];
  GetSlotIdentifier(other, id);
  return SameIdentifier(slot, id) ? 1 : 0;
}

// Given to the pool by CreatePoolPart together with this object, which is why it is static and
// casts its first argument. It compares the slot's stored identifier with the one the link gives
// for the map, not map numbers; a map of -1 or one unknown to the link gives 0.
int CacheDisk::GuidConditionTest(void* cache, int slot, int map) {
  if (map == -1 || !cache) return 0;
  unsigned char id[DISKCACHE_ID_SIZE];
  IBlockManagerLink* link = static_cast<CacheDisk*>(cache)->m_pLink;
  if (!link || !link->GetMapIdentifier(map, id)) return 0;
  return static_cast<CacheDisk*>(cache)->SameIdentifier(slot, id) ? 1 : 0;
}

// --- Pool part and files ----------------------------------------------------------

int CacheDisk::CreatePoolPart(int slots) {
  const tInitPool init = {DISKCACHE_LEVELS, slots, DISKCACHE_SLOT_SIZE, 8, 3, POOL_SUB_BLOCKS};
  m_pIds.reset();
  if (!CBlockPool::Init(&init)) return 0;
  // Four 32-bit words per slot, so slot 3 owns words 12 to 15. The clusters point into this array,
  // so it must live as long as they do.
  m_pIds.reset(new std::atomic<uint32_t>[static_cast<size_t>(slots) * 4]);
  // Before C++20 the atomics made by new[] have no defined value, so each one is set here.
  for (int i = 0; i < slots * 4; ++i) m_pIds[i].store(0, kRelaxed);
  for (int i = 0; i < slots; ++i) Cluster(i).pIdentifier = &m_pIds[4 * i];
  SetCondition(&CacheDisk::GuidConditionTest, this);
  return 1;
}

void CacheDisk::CloseDataFile() {
  // The exclusive lock waits for transfers holding the shared lock; otherwise the descriptor could
  // be closed, and its number reused, in the middle of a read or write.
  std::unique_lock<std::shared_mutex> lock(m_FileLock);
  if (m_nDataFd >= 0) ::close(m_nDataFd);
  m_nDataFd = -1;
}

int CacheDisk::OpenDataFile(const std::string& path, bool create) {
  std::unique_lock<std::shared_mutex> lock(m_FileLock);
  if (m_nDataFd >= 0) ::close(m_nDataFd);
  m_nDataFd = -1;
  // Without create a missing file is an error rather than a new empty one. A file created here is
  // readable and writable by its owner alone at most.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
  if (fd < 0) return 0;
  struct stat st;
  // Checked on the open descriptor, not the path, so the answer is about the very file that will
  // be used; folders and devices are refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 0;
  }
  m_nDataFd = fd;
  return 1;
}

int CacheDisk::SetDataFileLength(long long length) {
  std::unique_lock<std::shared_mutex> lock(m_FileLock);
  // Growing the file adds bytes that read as zeros, shrinking it drops the slots at the end.
  return m_nDataFd >= 0 && ::ftruncate(m_nDataFd, static_cast<off_t>(length)) == 0 ? 1 : 0;
}

long long CacheDisk::DataFileSize(const std::string& path) const {
  struct stat st;
  // The -1 is below any needed length, even 0, so Init starts afresh when the index is there but
  // the data file is not.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

void CacheDisk::DeleteTempLeftovers() {
  char folder[FOLDER_PATH_SIZE + 1];
  if (GetTempPath(sizeof folder, folder) == 0) return;
  // The names are appended as they are, so the folder has to come with its closing separator.
  RemovePath(std::string(folder) + "MPTPool.dat");
  RemovePath(std::string(folder) + "MPTCache.dat");
}

// The "~" name goes too: once opened, the data file carries it, and deleting
// only the normal name would leave a file of slots x 25,600 bytes behind.
void CacheDisk::DeleteCacheFiles() {
  RemovePath(m_DataPath);
  RemovePath(OpenPathOf(m_DataPath));
  RemovePath(m_IndexPath);
}

int CacheDisk::DeleteCacheFilesAndDestroy() {
  // Destroy closes the descriptor but keeps the path members, so the names are still known for the
  // deletion.
  Destroy();
  DeleteCacheFiles();
  return 0;
}

void CacheDisk::Destroy() {
  // The open flag falls first, before the file and the pool are taken apart.
  m_bOpen.store(false, std::memory_order_release);
  CloseDataFile();
  m_nStoredSlots = 0;
  m_bMemory.store(true, kRelaxed);
  // The condition holds a pointer to this object and reads m_pIds, so it is withdrawn before
  // either goes.
  SetCondition(nullptr, nullptr);
  CBlockPool::Destroy();
  // Freed after the pool, whose clusters hold pointers into it.
  m_pIds.reset();
}

// --- Opening ----------------------------------------------------------------------

int CacheDisk::Init(const char* path, int slots, int /*levels*/, const unsigned char* identifier,
                    IBlockManagerLink* link) {
  SetCurrentFrame(0);
  // Only the presence of the identifier counts here; its bytes are not read. Returning at this
  // point leaves a cache that is already open as it was.
  if (!identifier) return 0;
  Destroy();
  m_pLink = link;
  if (!path || slots <= 0) return 0;
  m_DataPath = path;
  m_IndexPath = IndexPathOf(m_DataPath);
  if (m_IndexPath.empty()) return 0;
  const std::string openPath = OpenPathOf(m_DataPath);
  if (!CreatePoolPart(slots)) return 0;

  // A failed opening leaves neither an index nor a data file under either name, so the next
  // attempt starts from nothing.
  auto fail = [this]() {
    Destroy();
    DeleteCacheFiles();
    return 0;
  };

  bool fresh = false;
  if (!ReadPoolFromDisk()) {
    DeleteCacheFiles();
    fresh = true;
  }
  // The index may have loaded well, but it describes the state before the interrupted run, so it
  // is thrown away with the data.
  if (PathExists(openPath)) {  // the previous run did not close the cache
    DeleteCacheFiles();
    fresh = true;
  }
  if (!fresh) {
    // Data that the index promises must be in the data file.
    const long long needed = static_cast<long long>(std::min(m_nStoredSlots, slots)) * DISKCACHE_SLOT_SIZE;
    // An index of 2,000 slots opened with 1,000 needs 1,000 x 25,600 = 25,600,000 bytes, because
    // slots beyond the new count are not used.
    if (DataFileSize(m_DataPath) < needed) {
      DeleteCacheFiles();
      fresh = true;
    }
  }

  if (fresh) DeleteTempLeftovers();
  // Only a fresh start may create the file; otherwise the size check has just found it.
  if (!OpenDataFile(m_DataPath, fresh)) return fail();
  CloseDataFile();
  // From here until WritePoolToDisk succeeds the data is under the "~" name, which is the mark of
  // an unclosed cache.
  if (::rename(m_DataPath.c_str(), openPath.c_str()) != 0) return fail();
  if (!OpenDataFile(openPath, false)) return fail();
  // A changed slot count needs a new length even when the content is kept: the file grows for
  // added slots or loses those cut off.
  if (fresh || m_nStoredSlots != slots) {
    if (!SetDataFileLength(static_cast<long long>(slots) * DISKCACHE_SLOT_SIZE)) return fail();
  }

  m_bMemory.store(false, kRelaxed);
  // The pool may still hold blocks read from an index that was then discarded, so it is built
  // again, empty.
  if (fresh && !CreatePoolPart(slots)) return fail();
  // Set last and with release order, so a thread that sees the flag through an acquire load also
  // sees the finished set-up.
  m_bOpen.store(true, std::memory_order_release);
  return 1;
}

int CacheDisk::ReadPoolFromDisk() {
  const int slots = GetNumSlots();
  if (slots <= 0 || m_IndexPath.empty()) return 0;
  if (!CreatePoolPart(slots)) return 0;  // start from an empty pool part

  IOFILE file;
  if (file.Open(m_IndexPath.c_str(), IOMODE_READ) != 0) return 0;
  unsigned char head[DISKCACHE_HEADER_SIZE];
  if (file.Read(head, sizeof head) != 0 || !IsDiskCacheSignature(head)) return 0;
  const int32_t stored = GetLE32(head + 4);
  if (stored < 0) return 0;
  // Kept as stored, even when larger than the pool, because Init compares it with the wanted count
  // to decide on resizing.
  m_nStoredSlots = stored;

  unsigned char bytes[DISKCACHE_RECORD_SIZE];
  // With 2,000 records and 1,000 slots the rest of the file is ignored; with fewer records the
  // remaining slots stay empty.
  const int n = std::min(stored, slots);
  for (int i = 0; i < n; ++i) {
    if (file.Read(bytes, sizeof bytes) != 0) return 0;
    tDiskIndexRecord rec;
    const DiskRecordKind kind = DecodeIndexRecord(bytes, DISKCACHE_SLOT_SIZE, DISKCACHE_LEVELS, &rec);
    // One bad record condemns the whole index; Init then drops the slots already filled.
    if (kind == DiskRecordKind::kRejected) return 0;
    if (kind == DiskRecordKind::kEmpty) continue;  // stays an empty slot with a zero identifier

    // The list lock is taken before the slot lock, as in WritePoolToDisk; reversing the order in
    // one of them could deadlock.
    LockList();
    Lock(i);
    // The record's chain links, use links and map index are not taken over, since they describe
    // the lists of the run that wrote them.
    tPoolItem& it = Item(i);
    tPoolClusterEx& c = Cluster(i);
    it.nX.store(rec.nX, kRelaxed);
    it.nY.store(rec.nY, kRelaxed);
    it.nLevel.store(rec.nLevel, kRelaxed);
    it.nState.store(rec.nState, kRelaxed);
    c.Box = rec.Box;
    c.nUsed.store(rec.nUsed, kRelaxed);
    for (int s = 0; s < POOL_SUB_BLOCKS; ++s) StoreSubBlockLocked(i, s, rec.nOffset[s], rec.nSize[s]);
    SetSlotIdentifier(i, rec.Id);
    UnLock(i);
    // The slot joins the list once its fields are complete, still under the list lock.
    AddPoolBlockToList(i);
    UnLockList();
    Attach(i);
  }
  file.Close();
  return 1;
}

int CacheDisk::WritePoolToDisk() {
  LockList();
  // The exchange lets one caller through; a second call, or a call on a cache that never opened,
  // returns 0 and touches no file.
  const bool wasOpen = m_bOpen.exchange(false, std::memory_order_acq_rel);
  UnLockList();
  if (!wasOpen) return 0;
  // Closed before the index is written, so the data can no longer change under the records. Every
  // failure below leaves the "~" name in place, and the next Init discards the cache.
  CloseDataFile();

  IOFILE file;
  if (file.Open(m_IndexPath.c_str(), IOMODE_WRITE) != 0) return 0;
  unsigned char head[DISKCACHE_HEADER_SIZE];
  std::memcpy(head, DISKCACHE_SIGNATURE, 4);
  // The slot count follows the four signature bytes and is what ReadPoolFromDisk takes as the
  // number of records.
  PutLE32(head + 4, GetNumSlots());
  bool ok = file.Write(head, sizeof head) == 0;

  // Held over the whole loop, so the links saved in different records belong to one state of the
  // lists. A failed write ends the loop.
  LockList();
  for (int i = 0; ok && i < GetNumSlots(); ++i) {
    tDiskIndexRecord rec;
    Lock(i);
    const tPoolItem& it = Item(i);
    const tPoolClusterEx& c = Cluster(i);
    rec.nX = it.nX.load(kRelaxed);
    rec.nY = it.nY.load(kRelaxed);
    rec.nLevel = it.nLevel.load(kRelaxed);
    rec.nState = it.nState.load(kRelaxed);
    rec.nLastUse = rec.nLevel == 0 ? 0 : it.nLastUse.load(kRelaxed);
    rec.nChainPrev = it.nPrev.load(kRelaxed);
    rec.nChainNext = it.nNext.load(kRelaxed);
    rec.Box = c.Box;
    rec.nUsed = c.nUsed.load(kRelaxed);
    rec.nMapIndex = c.nMapIndex.load(kRelaxed);
    rec.nUseNext = c.nUseNext;
    rec.nUsePrev = c.nUsePrev;
    for (int s = 0; s < POOL_SUB_BLOCKS; ++s) {
      rec.nOffset[s] = c.nOffset[s].load(kRelaxed);
      rec.nSize[s] = c.nSize[s].load(kRelaxed);
    }
    GetSlotIdentifier(i, rec.Id);
    UnLock(i);
    unsigned char bytes[DISKCACHE_RECORD_SIZE];
    EncodeIndexRecord(rec, bytes);
    ok = file.Write(bytes, sizeof bytes) == 0;
  }
  UnLockList();
  // Cuts off anything an earlier, longer index would leave after the last record.
  if (ok) ok = file.SetEndOfFile() == 0;
  // A write error may show up only on closing, so a failed close counts as a failed index.
  if (file.Close() != 0) ok = false;
  if (!ok) return 0;
  // The data file gets its normal name back only once the index matches it.
  return ::rename(GetOpenDataPath().c_str(), m_DataPath.c_str()) == 0 ? 1 : 0;
}

// --- Data --------------------------------------------------------------------------

int CacheDisk::ReadData(int slot, int pos, void* dst, int len) {
  // Comparing with the room left avoids the overflow pos + len could have: at pos 25,000 a len of
  // 600 passes and 601 fails. A pos beyond the slot makes the room negative and fails too.
  if (!IsValidSlot(slot) || pos < 0 || len < 0 || len > DISKCACHE_SLOT_SIZE - pos || (len > 0 && !dst)) return 0;
  if (len == 0) return 1;
  if (m_bMemory.load(kRelaxed)) return CBlockPool::LoadSlotData(slot, pos, dst, len);
  // Shared, so several transfers can run at once; pread takes its own offset, and no file position
  // is disputed.
  std::shared_lock<std::shared_mutex> lock(m_FileLock);
  if (m_nDataFd < 0) return 0;
  // Widened before the multiplication: slot 100,000 starts at byte 2,560,000,000, too large for a
  // 32-bit int.
  off_t at = static_cast<off_t>(slot) * DISKCACHE_SLOT_SIZE + pos;
  auto* p = static_cast<unsigned char*>(dst);
  size_t left = static_cast<size_t>(len);
  while (left > 0) {
    const ssize_t got = ::pread(m_nDataFd, p, left, at);
    // A signal may interrupt the call before any byte is moved; the same request is then made
    // again.
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ends before the requested range does. The destination may then be partly
    // filled, so its content must not be used after a 0.
    if (got <= 0) return 0;
    p += got;
    at += got;
    left -= static_cast<size_t>(got);
  }
  return 1;
}

int CacheDisk::WriteData(int slot, int pos, const void* src, int len) {
  if (!IsValidSlot(slot) || pos < 0 || len < 0 || len > DISKCACHE_SLOT_SIZE - pos || (len > 0 && !src)) return 0;
  if (len == 0) return 1;
  // The base version is named in full because a plain StoreSlotData would come back to WriteData
  // without end.
  if (m_bMemory.load(kRelaxed)) return CBlockPool::StoreSlotData(slot, pos, src, len);
  std::shared_lock<std::shared_mutex> lock(m_FileLock);
  if (m_nDataFd < 0) return 0;
  off_t at = static_cast<off_t>(slot) * DISKCACHE_SLOT_SIZE + pos;
  const auto* p = static_cast<const unsigned char*>(src);
  size_t left = static_cast<size_t>(len);
  while (left > 0) {
    const ssize_t put = ::pwrite(m_nDataFd, p, left, at);
    if (put < 0 && errno == EINTR) continue;
    // A failure after a first partial write leaves those bytes in the file; the caller learns of
    // it only through the 0.
    if (put <= 0) return 0;
    p += put;
    at += put;
    left -= static_cast<size_t>(put);
  }
  return 1;
}

int CacheDisk::StoreSlotData(int slot, int pos, const void* src, int len) { return WriteData(slot, pos, src, len); }

int CacheDisk::LoadSlotData(int slot, int pos, void* dst, int len) { return ReadData(slot, pos, dst, len); }

// --- Copies between the memory pool and the cache ----------------------------------

void CacheDisk::WriteToDiskCache(int poolSlot, int sub, int map) {
  if (map < 0 || map > 100 || !IsOpen() || sub < 0 || sub >= POOL_SUB_BLOCKS) return;
  IBlockManagerLink* link = m_pLink;
  CBlockPool* memory = link ? link->GetMapPool(map) : nullptr;
  // A pool that is this cache itself is refused, as it would be copied onto itself.
  if (!memory || memory == this || !memory->IsValidSlot(poolSlot) || !memory->HasClusters()) return;

  // Copy out of the memory slot under its lock, then let it go before any
  // lock of the cache is taken.
  std::unique_ptr<unsigned char[]> side(new unsigned char[DISKCACHE_SLOT_SIZE]);
  // Both buffers are allocated before the lock is taken, which keeps the time under it short; each
  // can hold a full slot.
  std::unique_ptr<unsigned char[]> data(new unsigned char[DISKCACHE_SLOT_SIZE]);
  BIGBOX box;
  int sideLength = 0;
  int size = 0;
  memory->Lock(poolSlot);
  const tPoolItem& it = memory->Item(poolSlot);
  // Read under the lock, so position, head and data all belong to the same block even if the slot
  // was reused since the caller chose it.
  const int x = it.nX.load(kRelaxed);
  const int y = it.nY.load(kRelaxed);
  const int level = it.nLevel.load(kRelaxed);
  const bool ok =
      memory->CopyBlockHead(poolSlot, x, y, level, &box, side.get(), DISKCACHE_SLOT_SIZE, &sideLength) &&
      memory->CopySubBlock(poolSlot, x, y, level, sub, data.get(), DISKCACHE_SLOT_SIZE, &size);
  memory->UnLock(poolSlot);
  if (!ok) return;
  WriteSubBlock(x, y, level, box, side.get(), sideLength, sub, data.get(), size, map);
}

int CacheDisk::WriteSubBlock(int x, int y, int level, const BIGBOX& box, const unsigned char* side,
                             int sideLength, int sub, const unsigned char* data, int size, int map) {
  if (map < 0 || map > 100 || !IsOpen() || sub < 0 || sub >= POOL_SUB_BLOCKS) return 0;
  // Side data and sub-block must fit one slot together: 600 bytes of side data leave room for
  // 25,000.
  if (sideLength < 0 || size < 0 || sideLength > DISKCACHE_SLOT_SIZE - size) return 0;
  if (box.nSideLength != sideLength || (sideLength > 0 && !side) || (size > 0 && !data)) return 0;
  unsigned char id[DISKCACHE_ID_SIZE];
  // Without an identifier the block could not be matched to its map later, so it is not stored.
  if (!MapIdentifier(m_pLink, map, id)) return 0;

  // A slot that already holds the block and has room is used first; otherwise a new one is taken
  // and given the head, side data and identifier before the sub-block is appended.
  int slot = GetBlockPlace(x, y, level, size, map);
  if (slot < 0) {
    slot = TakeSlotForBlock(x, y, level, POOL_STATE_BLOCK, box, map, side, sideLength, id);
    if (slot < 0) return 0;
  }
  Attach(slot);
  return AppendSubBlock(slot, x, y, level, sub, data, size);
}

int CacheDisk::ReadFromDiskCache(int x, int y, int level, int mask, int map) {
  if (map < 0 || map > 100 || !IsOpen()) return 0;
  IBlockManagerLink* link = m_pLink;
  CBlockPool* memory = link ? link->GetMapPool(map) : nullptr;
  if (!memory || memory == this || !memory->HasClusters()) return 0;
  unsigned char id[DISKCACHE_ID_SIZE];
  // The identifier is not used again here; the call turns away a map that has none.
  if (!MapIdentifier(link, map, id)) return 0;

  std::unique_ptr<unsigned char[]> side;
  std::unique_ptr<unsigned char[]> data;
  const int memorySlotSize = memory->GetSlotSize();
  int result = 0;
  for (int s = 0; s < POOL_SUB_BLOCKS; ++s) {
    // A mask of 5 asks for sub-blocks 0 and 2, a mask of 0 for all of them.
    if (mask != 0 && !(mask & (1 << s))) continue;
    if (memory->GetBlockIndexBox(x, y, level, s, map) >= 0) continue;  // in memory already
    const int cacheSlot = GetBlockIndexBox(x, y, level, s, map);
    if (cacheSlot < 0) continue;
    // Allocated at the first hit, so a call that finds nothing in the cache costs no memory.
    if (!data) {
      side.reset(new unsigned char[DISKCACHE_SLOT_SIZE]);
      data.reset(new unsigned char[DISKCACHE_SLOT_SIZE]);
    }

    // Copy out of the cache slot under its lock. The side data is only
    // needed when the memory pool has no slot of the block with room.
    const int knownSize = Cluster(cacheSlot).nSize[s].load(kRelaxed);
    const bool needSide = memory->GetBlockPlace(x, y, level, std::max(knownSize, 0), map) < 0;
    BIGBOX box;
    int sideLength = 0;
    int size = 0;
    Attach(cacheSlot);
    Lock(cacheSlot);
    const bool ok = CopyBlockHead(cacheSlot, x, y, level, &box, needSide ? side.get() : nullptr,
                                  DISKCACHE_SLOT_SIZE, &sideLength) &&
                    CopySubBlock(cacheSlot, x, y, level, s, data.get(), DISKCACHE_SLOT_SIZE, &size);
    UnLock(cacheSlot);
    if (!ok || size < 0 || size > memorySlotSize) continue;

    // Then into the memory pool, without any lock of the cache.
    int memorySlot = memory->GetBlockPlace(x, y, level, size, map);
    // The memory slot seen earlier may have gone or filled up meanwhile. If the side data was not
    // copied, a new slot cannot be set up, and the sub-block is skipped.
    if (memorySlot < 0) {
      if (!needSide || sideLength > memorySlotSize - size) continue;
      memorySlot = memory->TakeSlotForBlock(x, y, level, POOL_STATE_BLOCK, box, map, side.get(), sideLength);
      if (memorySlot < 0) continue;
    }
    memory->Attach(memorySlot);
    // The result has a bit for each sub-block copied by this call; those already in memory are not
    // reported.
    if (memory->AppendSubBlock(memorySlot, x, y, level, s, data.get(), size)) result |= 1 << s;
  }
  return result;
}

int CacheDisk::TryFillFromDiskCache(unsigned int x, unsigned int y) {
  IBlockManagerLink* link = m_pLink;
  const int levels = link ? link->GetLevelCount() : 0;
  if (levels <= 0 || levels > DISKCACHE_LEVELS || !IsOpen()) return 0;
  const auto blockAt = [&](unsigned int v, int level) {
    // A block of the deepest level spans 256 units and each level above doubles that. With 10
    // levels, 100,000 lies in block 390 at level 9 (shift 8) and block 0 at level 0 (shift 17).
    // The value is widened because from 25 levels on the shift reaches 32.
    return static_cast<int>(static_cast<unsigned long long>(v) >> (levels - 1 - level + 8));
  };
  const int root = ReadFromDiskCache(blockAt(x, 0), blockAt(y, 0), 0, 0, 0);
  const int deepest = std::min(GetLevelLimit(), levels - 1);
  // Coarse levels come first. Around the point, 4 x 4 blocks are tried at each level, from two
  // before to one after; negative positions are skipped, and blocks the cache does not hold are
  // simply not copied.
  for (int level = 1; level <= deepest; ++level) {
    const int bx = blockAt(x, level);
    const int by = blockAt(y, level);
    for (int dy = -2; dy <= 1; ++dy)
      for (int dx = -2; dx <= 1; ++dx)
        if (bx + dx >= 0 && by + dy >= 0) ReadFromDiskCache(bx + dx, by + dy, level, 0, 0);
  }
  // Reports the sub-blocks of the level 0 block alone; what the deeper levels brought in is not
  // told.
  return root;
}
