// CMptServeFiles: the databases of mptserve's folder that requests may name.
// A name is taken only when it is a plain relative path (no "..", ".", empty
// part, backslash, NUL or other control byte), the file it opens lies inside
// the folder once every link is resolved, and it opens as a terrain database
// (a sound header). Open files are kept by the file actually opened (device
// and inode), so two names of one file share a descriptor, and at most
// kMaxOpen of them are kept: the least recently used one goes first.
//
// When a file is checked, its block records are found by walking the index
// from the header's entry block (sons and side links within the file), and
// only those are ever served. A kept file is handed out again only while it
// is still the file that was checked (size, modification and change times
// unchanged); a file overwritten in place is checked afresh. Times are told
// apart to a grain: a file system that keeps whole seconds (or two) leaves
// size and times as they were across a write within one grain, and only the
// block digests then show the change.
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
#include <unordered_map>

class CMptServeFiles {
 public:
  static constexpr size_t kMaxOpen = 32;

  // The most block records a database's index may give.
  static constexpr size_t kMaxBlocks = 1 << 22;

  // What a file was when it was checked.
  struct Stamp {
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const Stamp& o) const;
  };
  // The stamp of st, its times cut to whole multiples of grainSeconds (0:
  // as the file system keeps them).
  static Stamp StampOf(const struct stat& st, int grainSeconds = 0);

  // One open database.
  struct File {
    File(int fd, dev_t device, ino_t inode, std::string path, Stamp stamp, int grainSeconds)
        : fd(fd), device(device), inode(inode), path(std::move(path)), stamp(stamp), grainSeconds(grainSeconds) {}
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // Whether the file still is what was checked (its descriptor's status,
    // its magic and header length).
    bool Unchanged() const;
    const int fd;
    const dev_t device;
    const ino_t inode;
    const std::string path;  // the real path, inside the folder
    const Stamp stamp;
    const int grainSeconds;  // of the times in stamp
    // Where the block data end (the header follows).
    long long dataEnd = 0;
    // The block records the index gives: position, and a digest of the
    // record and its side data as they were checked.
    std::unordered_map<long long, uint64_t> blocks;
  };

  // Reads exactly `length` bytes at `position`; false when they are not there.
  static bool ReadAt(int fd, long long position, void* buffer, size_t length);
  // The digest kept for a block: its record and side data.
  static uint64_t BlockDigest(const unsigned char* record, const std::string& side);

  // Times are compared to grainSeconds (0: as the file system keeps them).
  explicit CMptServeFiles(std::string folder, int grainSeconds = 0);

  // The database that `name` opens, or null (not a database of the folder).
  std::shared_ptr<const File> Open(const std::string& name);
  // Files kept open now.
  size_t OpenCount() const;

  // Whether `name` has the form of a name in the folder (checked before any
  // file is touched).
  static bool IsPlainName(const std::string& name);

 private:
  // The kept file of that device and inode while it is unchanged (a changed
  // one leaves the table).
  std::shared_ptr<const File> Find(dev_t device, ino_t inode, const Stamp& now);
  std::shared_ptr<const File> OpenChecked(const std::string& path);
  void Keep(const std::shared_ptr<const File>& file);

  const std::string m_folder;    // as given
  const int m_grainSeconds;
  std::string m_realFolder;      // with every link resolved; empty: not a folder
  mutable std::mutex m_lock;     // guards m_open
  std::list<std::shared_ptr<const File>> m_open;  // most recently used first
};
