// CCriticalSection: the application layer's critical section. On this
// platform it does not lock (Lock does nothing); the code that needs mutual
// exclusion uses the Win32-style sections of wximpl/sync.
#pragma once

class CCriticalSection {
 public:
  void Lock() {}
};
