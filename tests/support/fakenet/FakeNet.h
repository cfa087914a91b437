// An in-process network interface for tests: serves bodies by URL from a
// table, with latches that hold replies ("busy"), fail them ("fail") or cut
// them off part-way ("abort mid-reply"), and counters of everything asked of
// it. Thread-safe; reads that wait are released by Release(), abort(),
// close() or the destructor.
#pragma once

#include <condition_variable>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/IDQNet.h"

namespace orvtest {

struct FakeReply {
  std::string body;
  // What get_url answers for this URL.
  int32_t getUrlResult = DQNET_OK;
  // Abort mid-reply: after this many bytes the transfer fails with failCode
  // (a read that would need bytes past the point gives the code).
  std::optional<size_t> failAfter;
  int32_t failCode = DQNET_UNREACHABLE;
  // Busy: a read that would need bytes past this point waits until
  // Release(), or until the transfer is aborted or closed.
  std::optional<size_t> holdAfter;
};

class FakeNet final : public IDQNet {
 public:
  FakeNet();
  ~FakeNet();
  FakeNet(const FakeNet&) = delete;
  FakeNet& operator=(const FakeNet&) = delete;

  // --- the table of replies ---
  void Serve(const std::string& url, std::string body);
  void SetReply(const std::string& url, FakeReply reply);
  void Remove(const std::string& url);
  // The reply of a URL that is not in the table (default: fails with
  // DQNET_UNREACHABLE at the first read, as a 404 does).
  int32_t unknownUrlCode = DQNET_UNREACHABLE;
  // Answers URLs that are not in the table (for requests whose URL cannot
  // be known in advance): get_url calls it, under the fake's lock (so it must
  // not call the fake), and a reply it gives joins the table for that URL.
  using Fallback = std::function<std::optional<FakeReply>(const std::string& url)>;
  void SetFallback(Fallback fallback);

  // --- latches over every URL ---
  // Busy: every read waits (before delivering anything) until Release().
  void SetBusy(bool busy);
  // Fail: every transfer fails at its first read with code (0 clears).
  void SetFailAll(int32_t code);
  // open() gives no handle.
  void SetOpenFails(bool fails);
  // Lets every waiting and later read go on: clears the busy latch and every
  // reply's hold point.
  void Release();

  // --- counters ---
  int GetCount(const std::string& url) const;  // get_url calls for url
  int TotalGets() const;
  std::vector<std::string> Requests() const;  // URLs in the order of get_url
  int Opens() const;
  int Closes() const;
  int Aborts() const;
  int OpenHandles() const;
  int Waiting() const;  // reads waiting now
  int CompletedTransfers() const;  // transfers that delivered their end
  // Polls (with a bound) until at least n reads wait; false on time-out.
  bool WaitForWaiting(int n, int timeoutMs = 10000) const;

  // --- IDQNet ---
  DQNET_HANDLE open() override;
  int32_t get_url(DQNET_HANDLE handle, const char* url) override;
  int32_t read(DQNET_HANDLE handle, void* buffer, size_t length, size_t* count) override;
  void abort(DQNET_HANDLE handle) override;
  void close(DQNET_HANDLE handle) override;

 private:
  struct Transfer {
    bool started = false;
    std::string url;
    size_t pos = 0;
    bool aborted = false;
    bool closed = false;
    bool ended = false;
    int readers = 0;
  };

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::map<std::string, FakeReply> replies_;
  Fallback fallback_;
  std::map<DQNET_HANDLE, Transfer> handles_;
  DQNET_HANDLE nextHandle_ = 1;
  bool busy_ = false;
  bool released_ = false;
  bool stopping_ = false;
  int32_t failAll_ = 0;
  bool openFails_ = false;

  std::map<std::string, int> counts_;
  std::vector<std::string> requests_;
  int opens_ = 0;
  int closes_ = 0;
  int aborts_ = 0;
  int waiting_ = 0;
  int completed_ = 0;
};

}  // namespace orvtest
