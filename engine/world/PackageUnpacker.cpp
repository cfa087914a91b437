#include "engine/world/PackageUnpacker.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/streaming/download/QueueItem.h"
#include "engine/streaming/download/Queue.h"
#include "engine/streaming/mpt/FolderHelpers.h"

namespace {

bool IsOf(const CPackageUnpacker::tJob* job, void* object) {
  return job && job->item && static_cast<void*>(job->item->m_pLoadable) == object;
}

}  // namespace

CPackageUnpacker::~CPackageUnpacker() { Stop(); }

void CPackageUnpacker::Add(std::unique_ptr<tJob> job) {
  if (!job) return;
  std::lock_guard<std::mutex> hold(m_lock);
  m_waiting.push_back(std::move(job));
  if (!m_thread.joinable()) m_thread = std::thread(&CPackageUnpacker::Run, this);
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
  for (const std::string& folder : m_removals) RemoveFolder(folder);
  m_removals.clear();
  m_bTaken = false;
  m_bStop = false;
  m_giveUp.store(false);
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
      RemoveFolder(folder);
      lock.lock();
      m_bRemoving = false;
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
    DeleteDirectoryWithFiles(job->folder.c_str());
    std::snprintf(text, sizeof text, "Failed to unpack %s.\n", job->package.c_str());
    job->result = LOMIX_ERR_LOAD_FAILED;
    job->error = text;
  }
}

void CPackageUnpacker::RemoveFolder(const std::string& folder) {
  const size_t slash = folder.find_last_of('/');
  if (slash == std::string::npos) return;
  if (FindFolderInsideDir(folder.substr(slash + 1).c_str(), folder.substr(0, slash).c_str()))
    DeleteDirectoryWithFiles(folder.c_str());
}

void CPackageUnpacker::Discard(tJob* job) {
  CQueue::DeleteItem(job->item);
  job->item = nullptr;
}
