// A reader-writer lock made of units: a reader takes one unit, a writer takes
// all of them while holding a critical section, so two writers never hold
// part of the units each.
#pragma once

#include <memory>
#include <semaphore>

#include "wximpl/sync/CriticalSection.h"

class CQRSemaphore {
 public:
  CQRSemaphore() = default;
  ~CQRSemaphore();
  CQRSemaphore(const CQRSemaphore&) = delete;
  CQRSemaphore& operator=(const CQRSemaphore&) = delete;

  // Creates the critical section and units units, all available; 1.
  int init(int units);
  // Takes units units, one at a time, without limit; with units > 1 enters
  // the critical section first and keeps it. 1; 0 when the lock does not exist.
  int Enter(int units);
  // Gives the units back; with units > 1 leaves the critical section. 1; 0
  // when the lock does not exist.
  int Leave(int units);
  // Destroys the units and the critical section.
  void Close();

 private:
  std::unique_ptr<std::counting_semaphore<>> m_units;
  CRITICAL_SECTION m_writers = nullptr;
  bool m_hasCriticalSection = false;
};
