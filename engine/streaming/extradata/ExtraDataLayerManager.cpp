/*
 * Keeps layers in a singly linked list and converts that list to and from bytes: a count, then a
 * size, an id and tags for each layer. Reading pushes each record's layer to the front, so the
 * list runs in reverse record order. Writing restarts a growable buffer, lets each layer append
 * itself through the Write overloads, and patches in sizes and count afterwards. Lookups by owner
 * expect an owner's layers to stand next to each other: GroupStart finds the first, and the walk
 * ends at the first layer of another owner.
 */
#include "engine/streaming/extradata/ExtraDataLayerManager.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kInitialCapacity = 4;
constexpr int kWriteCapacity = 1024;
constexpr int kMaxCapacity = 1 << 30;
constexpr size_t kFileChunk = 64 * 1024;

int32_t LoadLE32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void StoreLE32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}
}  // namespace

CExtraDataLayerManager::CExtraDataLayerManager(int owns) : m_nOwns(owns) {}

CExtraDataLayerManager::~CExtraDataLayerManager() {
  // Without ownership the layers outlive the manager, unless ResetLayers, DeleteLayer or
  // RemoveLayers is called explicitly.
  if (m_nOwns) ResetLayers();
}

void CExtraDataLayerManager::ResetLayers() {
  CExtraDataLayer* layer = m_pFirst;
  while (layer) {
    // Fetched before the delete, because the link is stored in the layer itself.
    CExtraDataLayer* next = layer->GetNext();
    delete layer;
    layer = next;
  }
  m_pFirst = nullptr;
  m_nCount = 0;
  CleanWrite();
}

void CExtraDataLayerManager::CleanWrite() {
  // Pointers that WriteLayers handed out earlier point into this buffer and must not be used
  // afterwards.
  m_WriteBuffer.clear();
  m_WriteBuffer.shrink_to_fit();
  m_nWriteLength = 0;
  m_nCapacity = kInitialCapacity;
}

void CExtraDataLayerManager::PushFront(CExtraDataLayer* layer) {
  layer->SetNext(m_pFirst);
  m_pFirst = layer;
}

// --- Reading -----------------------------------------------------------------------

int CExtraDataLayerManager::ReadLayers(const unsigned char* bytes, int length, void* owner) {
  // Counts the layers of this call alone. Layers already in the list stay there, behind the new
  // ones.
  m_nCount = 0;
  // A list too short to hold its count, or with a negative count, is corrupt:
  // it is refused rather than read as an empty list.
  if (!bytes || length < 4) return 0;
  const int32_t count = LoadLE32(bytes);
  if (count < 0) return 0;
  int pos = 4;
  int remaining = length - 4;
  for (int32_t i = 0; i < count; ++i) {
    if (remaining < 4) return 0;
    const int32_t size = LoadLE32(bytes + pos);
    // A record must hold at least its layer id: a shorter size would read the
    // id from the next record's bytes, or past the end of the list.
    if (size < 4 || size > remaining - 4) return 0;
    // The size covers what follows it: the id, then size - 4 bytes of tags. A record with one int
    // tag has size 16 (id, type, length and value) and moves pos on by 20.
    const uint32_t id = static_cast<uint32_t>(LoadLE32(bytes + pos + 4));
    auto* layer = new CExtraDataLayer(id, owner);
    if (!layer->ReadLayer(bytes + pos + 8, size - 4)) {
      delete layer;
      // Only the failed layer is deleted. Those read before it stay in the list, so a result of 0
      // does not mean that nothing was added.
      return 0;
    }
    PushFront(layer);
    ++m_nCount;
    pos += 4 + size;
    remaining -= 4 + size;
  }
  // Bytes left after the last record make the result 0, although all the layers have been added.
  return remaining == 0 ? 1 : 0;
}

int CExtraDataLayerManager::ReadLayers(FILE* file, void* owner) {
  if (!file) return 0;
  unsigned char head[4];
  if (std::fread(head, 1, 4, file) != 4) return 0;
  const int32_t length = LoadLE32(head);
  // Even an empty list has its four-byte count.
  if (length <= 3) return 0;
  // The buffer grows with what arrives, never to the promised length at once.
  std::vector<unsigned char> bytes;
  size_t have = 0;
  const size_t want = static_cast<size_t>(length);
  while (have < want) {
    const size_t step = std::min(kFileChunk, want - have);
    bytes.resize(have + step);
    const size_t got = std::fread(bytes.data() + have, 1, step, file);
    have += got;
    if (got < step) return 0;
  }
  return ReadLayers(bytes.data(), length, owner);
}

// --- Writing -----------------------------------------------------------------------

int CExtraDataLayerManager::AllocLayersChunk() {
  // Stopping at 2^30 keeps the doubling within the range of int.
  if (m_nCapacity >= kMaxCapacity) return 0;
  m_nCapacity = std::max(m_nCapacity, 1) * 2;
  m_WriteBuffer.resize(static_cast<size_t>(m_nCapacity));
  return 1;
}

int CExtraDataLayerManager::Append(const void* bytes, int n) {
  if (n < 0) return 0;
  // CleanWrite leaves a small capacity with an empty buffer, so the real size is brought into line
  // before the copy.
  if (m_WriteBuffer.size() < static_cast<size_t>(m_nCapacity)) m_WriteBuffer.resize(static_cast<size_t>(m_nCapacity));
  // May double more than once: with 1000 of 1024 bytes used and n = 3000, the capacity goes to
  // 2048 and then 4096.
  while (m_nCapacity - m_nWriteLength < n) {
    if (!AllocLayersChunk()) return 0;
  }
  if (n > 0) std::memcpy(m_WriteBuffer.data() + m_nWriteLength, bytes, static_cast<size_t>(n));
  m_nWriteLength += n;
  return 1;
}

int CExtraDataLayerManager::Write(const char* text) {
  if (!text) return 0;
  const size_t n = std::strlen(text) + 1;
  if (n > static_cast<size_t>(kMaxCapacity)) return 0;
  return Append(text, static_cast<int>(n));
}

int CExtraDataLayerManager::Write(int32_t value) { return Write(static_cast<uint32_t>(value)); }

int CExtraDataLayerManager::Write(uint32_t value) {
  unsigned char b[4];
  StoreLE32(b, value);
  return Append(b, 4);
}

int CExtraDataLayerManager::Write(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  unsigned char b[8];
  // Low half first, the order in which the layer's Read for doubles joins them.
  StoreLE32(b, static_cast<uint32_t>(bits));
  StoreLE32(b + 4, static_cast<uint32_t>(bits >> 32));
  return Append(b, 8);
}

int CExtraDataLayerManager::Write(uint8_t value) { return Append(&value, 1); }

int CExtraDataLayerManager::Write(uint16_t value) {
  const unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
  return Append(b, 2);
}

void CExtraDataLayerManager::WriteAt(int pos, int32_t value) {
  // All four bytes must lie in the part already written, so this patches fields but never extends
  // the data.
  if (pos >= 0 && pos <= m_nWriteLength - 4) StoreLE32(m_WriteBuffer.data() + pos, static_cast<uint32_t>(value));
}

void CExtraDataLayerManager::Unwrite(int n) {
  // Only moves the end back, at most to zero; the next Append overwrites the dropped bytes.
  if (n > 0) m_nWriteLength = std::max(0, m_nWriteLength - n);
}

int CExtraDataLayerManager::WriteLayers(unsigned char** bytes, int* length) {
  if (bytes) *bytes = nullptr;
  if (length) *length = 0;
  m_nCapacity = kWriteCapacity;
  m_WriteBuffer.assign(static_cast<size_t>(m_nCapacity), 0);
  m_nWriteLength = 0;
  int count = 0;
  // Reserves the place of the count, which is known only after the walk.
  if (!Write(int32_t(0))) return 0;
  for (CExtraDataLayer* layer = m_pFirst; layer; layer = layer->GetNext()) {
    const int start = m_nWriteLength;
    if (!layer->WriteLayer(this)) return 0;
    // The size leaves out its own four bytes: a layer that appended 20 bytes gets 16, as
    // ReadLayers expects. The position is kept as an offset because the buffer may move as it
    // grows.
    WriteAt(start, m_nWriteLength - start - 4);
    ++count;
  }
  WriteAt(0, count);
  // The caller gets a view into the manager's own buffer and must not free it. It holds until the
  // next write or clean-up.
  if (bytes) *bytes = m_WriteBuffer.data();
  if (length) *length = m_nWriteLength;
  return 1;
}

int CExtraDataLayerManager::WriteLayers(FILE* file) {
  if (!file) return 0;
  unsigned char* bytes = nullptr;
  int length = 0;
  if (!WriteLayers(&bytes, &length)) return 0;
  unsigned char head[4];
  StoreLE32(head, static_cast<uint32_t>(length));
  if (std::fwrite(head, 1, 4, file) != 4) return 0;
  if (length > 0 && std::fwrite(bytes, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) return 0;
  return 1;
}

// --- Layers ------------------------------------------------------------------------

CExtraDataLayer* CExtraDataLayerManager::AddLayer(uint32_t id) { return AddLayer(id, nullptr); }

CExtraDataLayer* CExtraDataLayerManager::AddLayer(uint32_t id, void* owner) {
  auto* layer = new CExtraDataLayer(id, owner);
  layer->ClearWords();
  // Ids are not checked for duplicates. A newer layer with the same id stands in front and hides
  // the older one from GetLayer.
  PushFront(layer);
  return layer;
}

CExtraDataLayer* CExtraDataLayerManager::AddLayer(CExtraDataLayer* model, uint32_t id, void* owner) {
  auto* layer = new CExtraDataLayer(model, id, owner);
  layer->ClearWords();
  PushFront(layer);
  return layer;
}

CExtraDataLayer* CExtraDataLayerManager::GetLayer(uint32_t id) const {
  for (CExtraDataLayer* l = m_pFirst; l; l = l->GetNext())
    if (l->GetId() == id) return l;
  return nullptr;
}

int CExtraDataLayerManager::DeleteLayer(uint32_t id) {
  CExtraDataLayer* prev = nullptr;
  // prev trails one layer behind and is null only while l is the first, where m_pFirst has to move
  // instead of a link.
  for (CExtraDataLayer* l = m_pFirst; l; prev = l, l = l->GetNext()) {
    if (l->GetId() != id) continue;
    if (prev) {
      prev->SetNext(l->GetNext());
    } else {
      m_pFirst = l->GetNext();
    }
    delete l;
    return 1;
  }
  return 0;
}

CExtraDataLayer* CExtraDataLayerManager::GroupStart(void* owner) const {
  // A null owner matches any layer, so the group is then the whole list.
  for (CExtraDataLayer* l = m_pFirst; l; l = l->GetNext())
    if (!owner || l->GetOwner() == owner) return l;
  return nullptr;
}

int CExtraDataLayerManager::GetNumLayers(void* owner) const {
  int n = 0;
  // Counts one unbroken run: in the order A, A, B, A the result for owner A is 2.
  for (CExtraDataLayer* l = GroupStart(owner); l && (!owner || l->GetOwner() == owner); l = l->GetNext()) ++n;
  return n;
}

CExtraDataLayer* CExtraDataLayerManager::GetLayer(void* owner, uint32_t id) const {
  for (CExtraDataLayer* l = GroupStart(owner); l && (!owner || l->GetOwner() == owner); l = l->GetNext())
    if (l->GetId() == id) return l;
  return nullptr;
}

CExtraDataLayer* CExtraDataLayerManager::GetLayerByOrder(void* owner, int index) const {
  if (index < 0) return nullptr;
  int i = 0;
  // Index 0 is the group's layer nearest the front, which is the one added last.
  for (CExtraDataLayer* l = GroupStart(owner); l && (!owner || l->GetOwner() == owner); l = l->GetNext(), ++i)
    if (i == index) return l;
  return nullptr;
}

CExtraDataLayer* CExtraDataLayerManager::GetLayerByName(void* owner, const char* name) const {
  if (!name) return nullptr;
  for (CExtraDataLayer* l = GroupStart(owner); l && (!owner || l->GetOwner() == owner); l = l->GetNext())
    if (std::strcmp(l->GetString(EDL_TAG_NAME), name) == 0) return l;
  return nullptr;
}

int CExtraDataLayerManager::RemoveLayers(void* owner) {
  if (!m_pFirst) return 0;
  CExtraDataLayer* start = GroupStart(owner);
  if (!start) return 0;
  CExtraDataLayer* prev = nullptr;
  // The list has no back links, so a second walk finds the layer in front of the group.
  for (CExtraDataLayer* l = m_pFirst; l != start; l = l->GetNext()) prev = l;
  CExtraDataLayer* l = start;
  while (l && (!owner || l->GetOwner() == owner)) {
    CExtraDataLayer* next = l->GetNext();
    delete l;
    l = next;
  }
  // l is now the first layer after the deleted run, or null at the end of the list, and the part
  // before the run is joined to it.
  if (prev) {
    prev->SetNext(l);
  } else {
    m_pFirst = l;
  }
  return 1;
}
