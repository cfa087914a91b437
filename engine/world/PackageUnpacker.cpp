#include "engine/world/PackageUnpacker.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/streaming/download/QueueItem.h"
#include "engine/streaming/download/Queue.h"
#include "engine/streaming/download/PoolPrivateFiles.h"
#include "engine/streaming/mpt/FolderHelpers.h"
#include "wximpl/file/Folders.h"

namespace {

bool IsOf(const CPackageUnpacker::tJob* job, void* object) {
  return job && job->item && static_cast<void*>(job->item->m_pLoadable) == object;
}

// The name a folder left over at a close takes; the next unpacker to start
// in the same temporary folder removes it.
constexpr char kLeftoverPrefix[] = ".leftover-";

// The walk of one removal (nftw passes no context): the flag that gives it
// up and the entries it may still remove.
thread_local const std::atomic<bool>* t_removalStop = nullptr;
thread_local long t_removalBudget = -1;

int RemoveOne(const char* path, const struct stat*, int type, struct FTW*) {
  if (t_removalStop && t_removalStop->load()) return 1;
  if (t_removalBudget == 0) return 1;
  if (t_removalBudget > 0) --t_removalBudget;
  if (type == FTW_DP) return ::rmdir(path) == 0 || errno == ENOENT ? 0 : 1;
  return ::unlink(path) == 0 || errno == ENOENT ? 0 : 1;
}

// Removes the folder and everything in it, children first, without
// following links; gives up once *stop is set or budget entries (-1: no
// bound) are gone. True when the folder is gone.
bool RemoveTree(const std::string& folder, const std::atomic<bool>* stop, long budget) {
  t_removalStop = stop;
  t_removalBudget = budget;
  ::nftw(folder.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  t_removalStop = nullptr;
  t_removalBudget = -1;
  struct stat st;
  return ::lstat(folder.c_str(), &st) != 0 && errno == ENOENT;
}

// The folder's parent and name; false for a path without a '/'.
bool SplitFolder(const std::string& folder, std::string* parent, std::string* name) {
  const size_t slash = folder.find_last_of('/');
  if (slash == std::string::npos || slash + 1 >= folder.size()) return false;
  *parent = folder.substr(0, slash);
  *name = folder.substr(slash + 1);
  return true;
}

}  // namespace

CPackageUnpacker::~CPackageUnpacker() { Stop(); }

void CPackageUnpacker::SweepLeftovers() {
  // Only a temporary folder that is there already: a sweep at the start
  // makes none (GetTempPath would), so a viewer that unpacks nothing leaves
  // nothing behind.
  char product[FOLDER_PATH_SIZE] = {};
  struct stat st {};
  if (!GetTempPathX(product) || ::lstat(product, &st) != 0) return;
  char temp[FOLDER_PATH_SIZE] = {};
  if (GetTempPath(sizeof temp, temp) == 0 || temp[0] != '/') return;
  std::string parent = temp;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_bSwept) return;
  m_bSwept = true;
  QueueLeftovers(parent);
  // Removed on the unpacker's thread: the browser's thread never waits for
  // folders of tens of thousands of files.
  if (!m_removals.empty() && !m_thread.joinable()) m_thread = std::thread(&CPackageUnpacker::Run, this);
  m_wake.notify_all();
}

void CPackageUnpacker::Add(std::unique_ptr<tJob> job) {
  if (!job) return;
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_thread.joinable()) {
    // Folders an earlier close left in the same temporary folder go first.
    std::string parent, name;
    if (!m_bSwept && SplitFolder(job->folder, &parent, &name)) QueueLeftovers(parent);
    m_bSwept = true;
    m_thread = std::thread(&CPackageUnpacker::Run, this);
  }
  m_waiting.push_back(std::move(job));
  m_wake.notify_all();
}

std::unique_ptr<CPackageUnpacker::tJob> CPackageUnpacker::Take() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_unpacked) return nullptr;
  m_bTaken = true;
  return std::move(m_unpacked);
}

void CPackageUnpacker::GiveBack(std::unique_ptr<tJob> job) {
  if (!job) return;
  std::lock_guard<std::mutex> hold(m_lock);
  m_bTaken = false;
  m_unpacked = std::move(job);  // no other package is unpacked while it is held
  m_wake.notify_all();
}

void CPackageUnpacker::Done(const std::string& folder) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_bTaken = false;
  if (!folder.empty()) m_removals.push_back(folder);
  m_wake.notify_all();
}

void CPackageUnpacker::Withdraw(void* object) {
  if (!object) return;
  std::lock_guard<std::mutex> hold(m_lock);
  for (auto it = m_waiting.begin(); it != m_waiting.end();) {
    if (IsOf(it->get(), object)) {
      Discard(it->get());  // not unpacked yet: no folder
      it = m_waiting.erase(it);
    } else {
      ++it;
    }
  }
  // The thread sees the flag before the package's next entry, deletes what
  // it wrote and the item.
  if (IsOf(m_pCurrent, object)) m_giveUp.store(true);
  if (IsOf(m_unpacked.get(), object)) {
    m_removals.push_back(m_unpacked->folder);
    Discard(m_unpacked.get());
    m_unpacked.reset();
  }
  m_wake.notify_all();
}

void CPackageUnpacker::Stop() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_bStop = true;
    m_giveUp.store(true);
    m_stopping.store(true);
    m_wake.notify_all();
  }
  if (m_thread.joinable()) m_thread.join();
  // The thread has ended: what it held is this thread's now.
  std::lock_guard<std::mutex> hold(m_lock);
  for (const std::unique_ptr<tJob>& job : m_waiting) Discard(job.get());
  m_waiting.clear();
  if (m_unpacked) {
    m_removals.push_back(m_unpacked->folder);
    Discard(m_unpacked.get());
    m_unpacked.reset();
  }
  // A close runs on the browser's thread and must not wait for the removal
  // of tens of thousands of files: a few are removed now, a folder with
  // more is renamed to be removed by the next unpacker to start.
  for (const std::string& folder : m_removals) RemoveOrLeave(folder);
  m_removals.clear();
  m_bTaken = false;
  m_bStop = false;
  m_giveUp.store(false);
  m_stopping.store(false);
}

void CPackageUnpacker::RemoveOrLeave(const std::string& folder) {
  std::string parent, name;
  if (!SplitFolder(folder, &parent, &name) || !FindFolderInsideDir(name.c_str(), parent.c_str())) return;
  if (RemoveTree(folder, nullptr, kRemovedAtStop)) return;
  // A left-over folder whose removal a close gave up keeps its name: one
  // more prefix at each close would grow it until the rename failed.
  if (name.rfind(kLeftoverPrefix, 0) == 0) return;
  for (int n = 0; n < 1000; ++n) {
    const std::string leftover =
        parent + "/" + kLeftoverPrefix + std::to_string(::getpid()) + "-" + std::to_string(n) + "-" + name;
    struct stat st;
    if (::lstat(leftover.c_str(), &st) == 0) continue;
    if (::rename(folder.c_str(), leftover.c_str()) == 0) return;
  }
}

void CPackageUnpacker::QueueLeftovers(const std::string& parent) {
  DIR* dir = ::opendir(parent.c_str());
  if (!dir) return;
  // And the download pool's private folders of viewers that have ended.
  while (const dirent* entry = ::readdir(dir))
    if (std::strncmp(entry->d_name, kLeftoverPrefix, sizeof kLeftoverPrefix - 1) == 0 ||
        IsEndedPoolPrivateFolder(entry->d_name))
      m_removals.push_back(parent + "/" + entry->d_name);
  ::closedir(dir);
}

int CPackageUnpacker::Pending() {
  std::lock_guard<std::mutex> hold(m_lock);
  return static_cast<int>(m_waiting.size() + m_removals.size()) + (m_pCurrent ? 1 : 0) + (m_unpacked ? 1 : 0) +
         (m_bTaken ? 1 : 0) +
         (m_bRemoving ? 1 : 0);
}

void CPackageUnpacker::Run() {
  std::unique_lock<std::mutex> lock(m_lock);
  for (;;) {
    // A folder to delete goes before the next package, which may unpack
    // into the same folder.
    m_wake.wait(lock, [this] {
      return m_bStop || !m_removals.empty() || (!m_bTaken && !m_unpacked && !m_waiting.empty());
    });
    if (m_bStop) return;
    if (!m_removals.empty()) {
      const std::string folder = std::move(m_removals.front());
      m_removals.pop_front();
      m_bRemoving = true;
      lock.unlock();
      const bool removed = RemoveFolder(folder, &m_stopping);
      lock.lock();
      m_bRemoving = false;
      // Given up for a stop: the folder is the close's to settle.
      if (!removed && m_stopping.load()) m_removals.push_back(folder);
      continue;
    }
    std::unique_ptr<tJob> job = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_pCurrent = job.get();
    m_giveUp.store(false);
    lock.unlock();
    Unpack(job.get());
    lock.lock();
    m_pCurrent = nullptr;
    if (m_giveUp.load()) {
      // Withdrawn, or the unpacker stops: what was written goes.
      m_removals.push_back(job->folder);
      Discard(job.get());
      continue;
    }
    m_unpacked = std::move(job);
  }
}

void CPackageUnpacker::Unpack(tJob* job) {
  char text[1200];
  if (::mkdir(job->folder.c_str(), 0700) != 0 && errno != EEXIST) {
    std::snprintf(text, sizeof text, "Failed to create Uncompress Directory  %s.\n", job->folder.c_str());
    job->result = LOMIX_ERR_LOAD_FAILED;
    job->error = text;
    return;
  }
  // A package that cannot be unpacked whole is a failed download; what was
  // written of it goes.
  if (UnCompressAllFiles(job->folder.c_str(), job->package.c_str(), job->name, &m_giveUp) != 0) {
    // Given up for a stop, the folder is left to the close (Run queues it).
    if (!m_giveUp.load()) RemoveFolder(job->folder, &m_stopping);
    std::snprintf(text, sizeof text, "Failed to unpack %s.\n", job->package.c_str());
    job->result = LOMIX_ERR_LOAD_FAILED;
    job->error = text;
  }
}

bool CPackageUnpacker::RemoveFolder(const std::string& folder, const std::atomic<bool>* stop) {
  std::string parent, name;
  if (!SplitFolder(folder, &parent, &name)) return true;
  if (!FindFolderInsideDir(name.c_str(), parent.c_str())) return true;
  return RemoveTree(folder, stop, -1);
}

void CPackageUnpacker::Discard(tJob* job) {
  CQueue::DeleteItem(job->item);
  job->item = nullptr;
}
