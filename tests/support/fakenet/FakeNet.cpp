/*
 * Plays a network in memory: get_url binds a handle to a URL, and read copies pieces of that URL's
 * reply under one mutex. A read that must wait sleeps on the condition variable and looks at
 * everything afresh when woken, so latches and replies may change while it waits. abort, close and
 * the destructor raise a flag and then wait until the reads concerned have left.
 */
#include "tests/support/fakenet/FakeNet.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace orvtest {

FakeNet::FakeNet() = default;

FakeNet::~FakeNet() {
  std::unique_lock<std::mutex> lock(mutex_);
  stopping_ = true;
  cv_.notify_all();
  cv_.wait(lock, [&] {
    for (auto& [h, t] : handles_)
      if (t.readers) return false;
    return true;
  });
}

void FakeNet::Serve(const std::string& url, std::string body) {
  FakeReply reply;
  reply.body = std::move(body);
  SetReply(url, std::move(reply));
}

void FakeNet::SetReply(const std::string& url, FakeReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_[url] = std::move(reply);
  cv_.notify_all();
}

void FakeNet::SetFallback(Fallback fallback) {
  std::lock_guard<std::mutex> lock(mutex_);
  fallback_ = std::move(fallback);
}

void FakeNet::Remove(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_.erase(url);
}

void FakeNet::SetBusy(bool busy) {
  std::lock_guard<std::mutex> lock(mutex_);
  busy_ = busy;
  // A new busy period also brings the replies' hold points back into force.
  if (busy) released_ = false;
  cv_.notify_all();
}

void FakeNet::SetFailAll(int32_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  failAll_ = code;
  cv_.notify_all();
}

void FakeNet::SetOpenFails(bool fails) {
  std::lock_guard<std::mutex> lock(mutex_);
  openFails_ = fails;
}

void FakeNet::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  busy_ = false;
  released_ = true;
  cv_.notify_all();
}

int FakeNet::GetCount(const std::string& url) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = counts_.find(url);
  return it == counts_.end() ? 0 : it->second;
}

int FakeNet::TotalGets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(requests_.size());
}

std::vector<std::string> FakeNet::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

int FakeNet::Opens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}

int FakeNet::Closes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closes_;
}

int FakeNet::Aborts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return aborts_;
}

int FakeNet::OpenHandles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(handles_.size());
}

int FakeNet::Waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

int FakeNet::CompletedTransfers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return completed_;
}

bool FakeNet::WaitForWaiting(int n, int timeoutMs) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (Waiting() >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return Waiting() >= n;
}

DQNET_HANDLE FakeNet::open() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++opens_;
  // Handles start at 1, so 0 is free to mean failure; the attempt is counted either way.
  if (openFails_) return 0;
  DQNET_HANDLE h = nextHandle_++;
  handles_[h] = Transfer{};
  return h;
}

int32_t FakeNet::get_url(DQNET_HANDLE handle, const char* url) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!url) return DQNET_NULL_ARGUMENT;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return DQNET_BAD_HANDLE;
  // Counted before the outcome is known, so refused requests show in the counters as well.
  ++counts_[url];
  requests_.push_back(url);
  auto r = replies_.find(url);
  if (r == replies_.end() && fallback_) {
    if (std::optional<FakeReply> made = fallback_(url)) r = replies_.emplace(url, std::move(*made)).first;
  }
  // A refusal leaves the handle's transfer as it was; success starts it again from the first byte,
  // even after an abort.
  if (r != replies_.end() && r->second.getUrlResult != DQNET_OK) return r->second.getUrlResult;
  Transfer& t = it->second;
  t.started = true;
  t.url = url;
  t.pos = 0;
  t.aborted = false;
  t.ended = false;
  return DQNET_OK;
}

int32_t FakeNet::read(DQNET_HANDLE handle, void* buffer, size_t length, size_t* count) {
  if (count) *count = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  if (!buffer || !count) return DQNET_NULL_ARGUMENT;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return DQNET_BAD_HANDLE;
  Transfer& t = it->second;
  if (!t.started) return DQNET_SETUP_FAILED;
  ++t.readers;
  // Made after the lock and so destroyed before it: the count falls with the mutex still held, on
  // each way out, which lets abort and close stop waiting.
  struct Leave {
    Transfer& t;
    std::condition_variable& cv;
    ~Leave() {
      --t.readers;
      cv.notify_all();
    }
  } leave{t, cv_};

  for (;;) {
    if (t.aborted || t.closed || stopping_) return DQNET_ABORTED;
    if (failAll_) return failAll_;
    auto r = replies_.find(t.url);
    if (r == replies_.end()) return unknownUrlCode;
    const FakeReply& reply = r->second;
    size_t size = reply.body.size();
    // The inner min keeps the subtraction from wrapping when a shorter reply has replaced the one
    // being read.
    size_t want = std::min(length, size - std::min(t.pos, size));
    size_t need = t.pos + want;  // bytes the transfer must have delivered after this read
    // A read is held whole, with no partial delivery. With a 10-byte body, holdAfter 6 and reads
    // of 4, the first needs 4 and passes, the second needs 8 and waits.
    bool held = busy_ || (!released_ && reply.holdAfter && need > *reply.holdAfter);
    if (held) {
      ++waiting_;
      cv_.wait(lock);
      --waiting_;
      continue;
    }
    if (reply.failAfter && need > *reply.failAfter) return reply.failCode;
    std::memcpy(buffer, reply.body.data() + t.pos, want);
    t.pos += want;
    *count = want;
    // The end is told by a read that got less than it asked for: 10 bytes read with length 10 give
    // DQNET_OK, and the next read gives DQNET_END with count 0. The ended flag keeps further reads
    // from counting the transfer twice.
    if (t.pos >= size && want < length) {
      if (!t.ended) ++completed_;
      t.ended = true;
      return DQNET_END;
    }
    if (t.pos >= size && length == 0) return DQNET_END;
    return DQNET_OK;
  }
}

void FakeNet::abort(DQNET_HANDLE handle) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++aborts_;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return;
  it->second.aborted = true;
  cv_.notify_all();
  cv_.wait(lock, [&] {
    // Looked up anew on each wake-up, since a close on another thread may have erased the handle
    // while this one slept.
    auto again = handles_.find(handle);
    return again == handles_.end() || again->second.readers == 0;
  });
}

void FakeNet::close(DQNET_HANDLE handle) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = handles_.find(handle);
  if (it == handles_.end()) return;
  ++closes_;
  it->second.closed = true;
  cv_.notify_all();
  cv_.wait(lock, [&] {
    auto again = handles_.find(handle);
    return again == handles_.end() || again->second.readers == 0;
  });
  // Only now may the entry go, because a read in progress holds a reference to it.
  handles_.erase(handle);
}

}  // namespace orvtest
