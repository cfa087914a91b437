// The process's one network interface: open a handle, start fetching a URL on
// it, pull the body with blocking reads, abort, close. The streaming client and
// the HTTP file layer call it from their own threads.
//
// Calling order: open() once; then for each URL get_url() followed by read()
// in a loop until it returns DQNET_END (keep the bytes of that last call) or a
// positive code; then close(). One handle may fetch many URLs one after the
// other (the live server connection is kept). abort() and close() may come
// from another thread while a read() waits.
#pragma once

#include <cstddef>
#include <cstdint>

// A handle: a positive number carried in a pointer-sized value; 0 is no handle.
// Numbers are never given twice by one object.
typedef intptr_t DQNET_HANDLE;

// Results of get_url() and read().
enum : int32_t {
  DQNET_OK = 0,               // success; for read(), more data may follow
  DQNET_END = -1,             // end of data: everything the transfer delivered has been read
  DQNET_BAD_HANDLE = 1,       // the handle names no live connection
  DQNET_NULL_ARGUMENT = 2,    // the URL or the buffer is null
  DQNET_ABORTED = 3,          // the transfer was aborted
  DQNET_FAILED = 100,         // any other transfer failure
  DQNET_SETUP_FAILED = 101,   // the transfer cannot be set up or driven
  DQNET_UNREACHABLE = 102,    // server unreachable, HTTP status >= 400, time-out, too many redirects
  DQNET_BAD_URL = 103,        // malformed URL or scheme not allowed (only http and https are)
  DQNET_NOT_FOUND = 104,      // the file cannot be read or the remote file was not found
  DQNET_NOTHING = 105,        // the server sent nothing
  DQNET_NO_MEMORY = 106,      // out of memory
  DQNET_LOGIN_DENIED = 107,   // the login was denied
  DQNET_SECURE_FAILED = 108,  // TLS handshake, certificate or CA failure
};

class IDQNet {
 public:
  // A new handle, or 0 when no connection could be made.
  virtual DQNET_HANDLE open() = 0;
  // Starts fetching `url` on the handle and returns at once: DQNET_OK, or
  // DQNET_NULL_ARGUMENT, DQNET_BAD_HANDLE, DQNET_SETUP_FAILED.
  virtual int32_t get_url(DQNET_HANDLE handle, const char* url) = 0;
  // Waits until `length` bytes are available or the transfer ends, copies at
  // most `length` bytes into `buffer` and stores their number in *count (set
  // to 0 first in every case). DQNET_OK: exactly `length` bytes, more may
  // follow; DQNET_END: the last of the data (*count may still be positive);
  // otherwise an error code. A read returns fewer than `length` bytes only
  // together with DQNET_END.
  virtual int32_t read(DQNET_HANDLE handle, void* buffer, size_t length, size_t* count) = 0;
  // Makes the transfer end as aborted (reads give DQNET_ABORTED until the next
  // get_url) and returns once no read is in progress on the handle.
  virtual void abort(DQNET_HANDLE handle) = 0;
  // Aborts, frees the connection and releases the handle.
  virtual void close(DQNET_HANDLE handle) = 0;

 protected:
  // Objects are destroyed only by the function that made them.
  ~IDQNet() = default;
};
