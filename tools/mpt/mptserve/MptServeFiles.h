// CMptServeFiles: the databases of mptserve's folder that requests may name.
// A name is taken only when it is a plain relative path (no "..", ".", empty
// part, backslash, NUL or other control byte), the file it opens lies inside
// the folder once every link is resolved, and it opens as a terrain database
// (a sound header). Open files are kept by the file actually opened (device
// and inode), so two names of one file share a descriptor, and at most
// kMaxOpen of them are kept: the least recently used one goes first.
//
// Thread-safe: one lock guards the table. A file handed out stays open for
// as long as its holder keeps the shared pointer, also after it left the
// table.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

class CMptServeFiles {
 public:
  static constexpr size_t kMaxOpen = 32;

  // One open database.
  struct File {
    File(int fd, dev_t device, ino_t inode, std::string path)
        : fd(fd), device(device), inode(inode), path(std::move(path)) {}
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    const int fd;
    const dev_t device;
    const ino_t inode;
    const std::string path;  // the real path, inside the folder
  };

  explicit CMptServeFiles(std::string folder);

  // The database that `name` opens, or null (not a database of the folder).
  std::shared_ptr<const File> Open(const std::string& name);
  // Files kept open now.
  size_t OpenCount() const;

  // Whether `name` has the form of a name in the folder (checked before any
  // file is touched).
  static bool IsPlainName(const std::string& name);

 private:
  std::shared_ptr<const File> Find(dev_t device, ino_t inode);
  std::shared_ptr<const File> OpenChecked(const std::string& path);
  void Keep(const std::shared_ptr<const File>& file);

  const std::string m_folder;    // as given
  std::string m_realFolder;      // with every link resolved; empty: not a folder
  mutable std::mutex m_lock;     // guards m_open
  std::list<std::shared_ptr<const File>> m_open;  // most recently used first
};
