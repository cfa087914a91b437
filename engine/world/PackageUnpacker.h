// CPackageUnpacker: unpacks the model packages that downloads bring on a
// thread of its own, so that the frame that hands a finished download to its
// loadable never waits for one: a package may expand to hundreds of
// megabytes or hold tens of thousands of files, seconds of work. The same
// thread deletes an unpacked folder once its model has been read, which for
// many files takes long as well.
//
// One package at a time, end to end: it is unpacked, taken by the browser's
// thread (Take), read there, and its folder deleted (Done) before the next
// one starts. Two downloads of the same package unpack into the same folder,
// so neither may be unpacked over, or deleted under, the other.
//
// Threads: every call on the browser's thread (Withdraw on whichever thread
// withdraws); the unpacking and deleting on the unpacker's own, started by
// the first Add and ended by Stop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/media/package/ModelPackage.h"

class CQueueItem;

class CPackageUnpacker {
 public:
  // One finished download of a package.
  struct tJob {
    // The download's item: owned by the job until the browser's thread
    // finishes it.
    CQueueItem* item = nullptr;
    std::string package;  // the package's file in the URL cache
    std::string folder;   // the folder it is unpacked into (made by the unpack)
    // The item's file name on entry; the package's model file once unpacked.
    char name[kPackagePathMax + 1] = {};
    // 0, or LOMIX_ERR_LOAD_FAILED with the text to report (its folder is
    // then gone already).
    int result = 0;
    std::string error;
  };

  CPackageUnpacker() = default;
  // Stop.
  ~CPackageUnpacker();
  CPackageUnpacker(const CPackageUnpacker&) = delete;
  CPackageUnpacker& operator=(const CPackageUnpacker&) = delete;

  // Queues the package (starting the thread when it is not running).
  void Add(std::unique_ptr<tJob> job);
  // The package whose unpack has ended, with its result; null when none
  // has. The caller holds it, and no other package starts, until Done.
  std::unique_ptr<tJob> Take();
  // Gives the taken package back unchanged (its loadable asked to be tried
  // again later): the next Take returns it, and Withdraw finds it meanwhile.
  void GiveBack(std::unique_ptr<tJob> job);
  // The caller has finished with the taken package: the unpacker's thread
  // deletes its folder (when it exists), then goes on with the next one.
  void Done(const std::string& folder);
  // Withdraws the object's packages, without a report: a waiting one goes;
  // one being unpacked is given up before its next entry, and its folder
  // deleted; an unpacked one not yet taken goes with its folder. Their items
  // are deleted. Does not wait.
  void Withdraw(void* object);
  // Ends the thread (giving up the package being unpacked or the folder
  // being deleted, waiting for it to stop: within a megabyte or a file of
  // any step), then deletes the folders of every package held here and
  // their items; a folder of many files is renamed instead, and the next
  // unpacker to start in the same temporary folder deletes it (a close
  // never waits for a long removal). The next Add starts afresh.
  void Stop();
  // The entries a close removes itself before it leaves a folder over.
  static constexpr long kRemovedAtStop = 256;
  // Queues the removal of the folders earlier closes left in the private
  // temporary folder, and of the download pool's folders of viewers that
  // have ended (starting the thread for them): at the engine's start,
  // so that they go also when no package is unpacked again. Once per
  // unpacker; the first Add sweeps when this has not run.
  void SweepLeftovers();

  // Removes the folder (a path inside a folder only) unless *stop comes
  // first (checked before every entry); true when it is gone or was never
  // there.
  static bool RemoveFolder(const std::string& folder, const std::atomic<bool>* stop);

  // Packages waiting, being unpacked, unpacked and not yet taken, or taken
  // and not done; and folders still to be deleted.
  int Pending();

 private:
  void Run();
  // Makes the job's folder and unpacks the package there, giving up once
  // m_giveUp is set; sets the job's result and name.
  void Unpack(tJob* job);
  // At a close: removes the folder when it holds few entries, else renames
  // it to a left-over name for the next start (QueueLeftovers) to remove;
  // a folder named so already keeps its name.
  static void RemoveOrLeave(const std::string& folder);
  // Queues the removal of the left-over folders and of the ended viewers'
  // download folders inside parent (m_lock held).
  void QueueLeftovers(const std::string& parent);

  static void Discard(tJob* job);

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::thread m_thread;
  std::deque<std::unique_ptr<tJob>> m_waiting;
  tJob* m_pCurrent = nullptr;  // being unpacked, by the thread
  std::unique_ptr<tJob> m_unpacked;
  bool m_bTaken = false;
  std::deque<std::string> m_removals;
  bool m_bRemoving = false;  // the thread deletes a folder
  bool m_bStop = false;
  // Read by the unpack before every entry of the current package.
  std::atomic<bool> m_giveUp{false};
  // Set by Stop: a removal on the thread gives up too.
  std::atomic<bool> m_stopping{false};
  // The left-over folders of earlier closes were queued for removal.
  bool m_bSwept = false;
};
