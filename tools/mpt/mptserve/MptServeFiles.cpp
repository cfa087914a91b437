#include "tools/mpt/mptserve/MptServeFiles.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/streaming/mpt/Header.h"

namespace {

// The path with every link resolved, or "".
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return std::string();
  return resolved;
}

}  // namespace

CMptServeFiles::File::~File() { close(fd); }

CMptServeFiles::CMptServeFiles(std::string folder) : m_folder(std::move(folder)) {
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
  if (auto kept = Find(st.st_dev, st.st_ino)) return kept;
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
  auto file = std::make_shared<const File>(fd, st.st_dev, st.st_ino, real);
  CHeader header;
  if (header.Init(real.c_str()) != 0) return nullptr;  // not a terrain database
  return file;
}

std::shared_ptr<const CMptServeFiles::File> CMptServeFiles::Find(dev_t device, ino_t inode) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto it = m_open.begin(); it != m_open.end(); ++it) {
    if ((*it)->device != device || (*it)->inode != inode) continue;
    m_open.splice(m_open.begin(), m_open, it);
    return m_open.front();
  }
  return nullptr;
}

void CMptServeFiles::Keep(const std::shared_ptr<const File>& file) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (const auto& kept : m_open)
    if (kept->device == file->device && kept->inode == file->inode) return;  // another thread was first
  m_open.push_front(file);
  if (m_open.size() > kMaxOpen) m_open.pop_back();
}

size_t CMptServeFiles::OpenCount() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_open.size();
}
