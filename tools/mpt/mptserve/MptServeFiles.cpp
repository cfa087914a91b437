#include "tools/mpt/mptserve/MptServeFiles.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>

#include "engine/streaming/mpt/BlockAddData.h"
#include "engine/streaming/mpt/Header.h"

namespace {

// The path with every link resolved, or "".
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return std::string();
  return resolved;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Where the block data of the database on fd end: the header's start, from
// its length after the magic. 0 when it does not fit the file.
long long DataEnd(int fd, long long fileSize) {
  unsigned char start[8];
  if (!CMptServeFiles::ReadAt(fd, 0, start, sizeof start) || RecordGetU32(start) != HEADER_FORMAT_MPT4) return 0;
  const long long length = RecordGetU32(start + 4);
  if (length < 4 || length > fileSize - 8) return 0;
  return fileSize - length;
}

// Walks the index of the database on fd from its entry block: every block
// record that the sons and side links of map `mapId` (0 standing for it)
// lead to, each lying whole within the block data, goes into *blocks. A link
// that leads outside the block data or to no sound record is not followed.
void WalkIndex(int fd, long long dataEnd, long long entry, int mapId,
               std::unordered_map<long long, uint64_t>* blocks) {
  std::deque<long long> next{entry};
  auto follow = [&](const tSon& link) {
    if (link.nPos == SON_POS_NONE || link.nPos < 8 || (link.nMapId != 0 && link.nMapId != mapId)) return;
    if (blocks->count(link.nPos) == 0) next.push_back(link.nPos);
  };
  while (!next.empty() && blocks->size() < CMptServeFiles::kMaxBlocks) {
    const long long at = next.front();
    next.pop_front();
    if (at < 8 || at > dataEnd - BIGBOX_SIZE || blocks->count(at) != 0) continue;
    unsigned char record[BIGBOX_SIZE];
    if (!CMptServeFiles::ReadAt(fd, at, record, sizeof record)) continue;
    BIGBOX box{};
    ReadBigBox(record, &box);
    if (!CBlockAddData::CheckBlock(&box, dataEnd - at - BIGBOX_SIZE)) continue;
    std::string side(size_t(box.nSideLength), '\0');
    if (!CMptServeFiles::ReadAt(fd, at + BIGBOX_SIZE, side.data(), side.size())) continue;
    (*blocks)[at] = CMptServeFiles::BlockDigest(record, side);
    for (const tSon& son : box.Sons) follow(son);
    const auto* sideBytes = reinterpret_cast<const unsigned char*>(side.data());
    for (int i = 0; i < BLOCK_SIDE_COUNT; ++i) {
      if (const unsigned char* link = CBlockAddData::GetSideBlock(i, &box, sideBytes)) {
        tSon son{};
        ReadSon(link, &son);
        follow(son);
      }
    }
  }
}

}  // namespace

bool CMptServeFiles::ReadAt(int fd, long long position, void* buffer, size_t length) {
  char* p = static_cast<char*>(buffer);
  while (length > 0) {
    const ssize_t n = pread(fd, p, length, position);
    if (n <= 0) return false;
    p += n;
    position += n;
    length -= size_t(n);
  }
  return true;
}

bool CMptServeFiles::Stamp::operator==(const Stamp& o) const {
  return size == o.size && SameTime(modified, o.modified) && SameTime(changed, o.changed);
}

CMptServeFiles::Stamp CMptServeFiles::StampOf(const struct stat& st, int grainSeconds) {
  auto cut = [grainSeconds](timespec t) {
    if (grainSeconds > 0) {
      t.tv_sec -= t.tv_sec % grainSeconds;
      t.tv_nsec = 0;
    }
    return t;
  };
  Stamp stamp;
  stamp.size = st.st_size;
  stamp.modified = cut(st.st_mtim);
  stamp.changed = cut(st.st_ctim);
  return stamp;
}

uint64_t CMptServeFiles::BlockDigest(const unsigned char* record, const std::string& side) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  auto add = [&h](const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  };
  add(record, BIGBOX_SIZE);
  add(reinterpret_cast<const unsigned char*>(side.data()), side.size());
  return h;
}

CMptServeFiles::File::~File() { close(fd); }

bool CMptServeFiles::File::Unchanged() const {
  // The status alone misses an overwrite of the same size within one tick
  // of the file system's clock; the magic and the header's length are
  // looked at again too.
  struct stat st {};
  return fstat(fd, &st) == 0 && StampOf(st, grainSeconds) == stamp && DataEnd(fd, st.st_size) == dataEnd;
}

CMptServeFiles::CMptServeFiles(std::string folder, int grainSeconds)
    : m_folder(std::move(folder)), m_grainSeconds(grainSeconds < 0 ? 0 : grainSeconds) {
  m_realFolder = RealPath(m_folder);
}

bool CMptServeFiles::IsPlainName(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '\\') return false;
  }
  size_t from = 0;
  for (;;) {
    const size_t slash = name.find('/', from);
    const std::string part = name.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    from = slash + 1;
  }
}

std::shared_ptr<const CMptServeFiles::File> CMptServeFiles::Open(const std::string& name) {
  if (m_realFolder.empty() || !IsPlainName(name)) return nullptr;
  const std::string path = m_folder + "/" + name;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  if (auto kept = Find(st.st_dev, st.st_ino, StampOf(st, m_grainSeconds))) return kept;
  auto file = OpenChecked(path);
  if (file) Keep(file);
  return file;
}

std::shared_ptr<const CMptServeFiles::File> CMptServeFiles::OpenChecked(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  // The file as opened, not as named: a link swapped after the look-up above
  // is judged by what it led to.
  const std::string real = RealPath("/proc/self/fd/" + std::to_string(fd));
  const bool inside = real.size() > m_realFolder.size() + 1 && real.compare(0, m_realFolder.size(), m_realFolder) == 0 &&
                      real[m_realFolder.size()] == '/';
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !inside) {
    close(fd);
    return nullptr;
  }
  auto file = std::make_shared<File>(fd, st.st_dev, st.st_ino, real, StampOf(st, m_grainSeconds), m_grainSeconds);
  // The header as the descriptor reads it, not the name: the name may lead
  // elsewhere by now.
  CHeader header;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (header.Init(self.c_str()) != 0) return nullptr;  // not a terrain database
  file->dataEnd = DataEnd(fd, st.st_size);
  long long entry = -1;
  int mapId = 0;
  CXMLNode* root = header.m_Tree.m_pRoot;
  if (file->dataEnd <= 0 || root->GetNode("Header\\Map0\\EntryBlockOffset") == nullptr) return nullptr;
  root->GetKey("Header\\Map0\\EntryBlockOffset", &entry);
  root->GetKey("Header\\Map0\\Id", &mapId);
  WalkIndex(fd, file->dataEnd, entry, mapId, &file->blocks);
  // Changed while it was read: judged again at the next request.
  if (!file->Unchanged()) return nullptr;
  return file;
}

std::shared_ptr<const CMptServeFiles::File> CMptServeFiles::Find(dev_t device, ino_t inode, const Stamp& now) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto it = m_open.begin(); it != m_open.end(); ++it) {
    if ((*it)->device != device || (*it)->inode != inode) continue;
    if (!((*it)->stamp == now)) {
      // Overwritten in place: no longer the file that was checked.
      m_open.erase(it);
      return nullptr;
    }
    m_open.splice(m_open.begin(), m_open, it);
    return m_open.front();
  }
  return nullptr;
}

void CMptServeFiles::Keep(const std::shared_ptr<const File>& file) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto it = m_open.begin(); it != m_open.end(); ++it) {
    if ((*it)->device != file->device || (*it)->inode != file->inode) continue;
    if ((*it)->stamp == file->stamp) return;  // another thread was first
    m_open.erase(it);  // an older state of the file
    break;
  }
  m_open.push_front(file);
  if (m_open.size() > kMaxOpen) m_open.pop_back();
}

size_t CMptServeFiles::OpenCount() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_open.size();
}
