/*
 * Starts a watcher thread that sleeps until the destructor sets m_done or the time runs out, and
 * in the second case aborts the transfer.
 */
#include "engine/streaming/deadline/TransferDeadline.h"

#include <chrono>
#include <system_error>

CTransferDeadline::CTransferDeadline(IDQNet* net, DQNET_HANDLE handle, unsigned milliseconds) {
  if (net == nullptr || handle == 0) return;
  try {
    m_watcher = std::thread([this, net, handle, milliseconds] { Watch(net, handle, milliseconds); });
  } catch (const std::system_error&) {
    // No thread: the transfer keeps the interface's own guards only.
  }
}

CTransferDeadline::~CTransferDeadline() {
  {
    // Set under the lock, so the watcher cannot miss it between its test and its sleep.
    std::lock_guard<std::mutex> lock(m_lock);
    m_done = true;
  }
  m_wake.notify_all();
  if (m_watcher.joinable()) m_watcher.join();
}

void CTransferDeadline::Watch(IDQNet* net, DQNET_HANDLE handle, unsigned milliseconds) {
  {
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_done; })) return;
  }
  // Stored before the abort, so the reader it wakes already finds Expired() true.
  m_expired.store(true);
  net->abort(handle);
}
