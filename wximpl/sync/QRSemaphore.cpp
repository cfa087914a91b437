/*
 * Builds the lock from a counting semaphore and a critical section; Enter and Leave do nothing
 * until init has run. A Leave must pass the same units as its Enter.
 */
#include "wximpl/sync/QRSemaphore.h"

CQRSemaphore::~CQRSemaphore() { Close(); }

int CQRSemaphore::init(int units) {
  Close();
  if (units < 1) return 0;
  InitializeCriticalSection(&m_writers);
  m_hasCriticalSection = true;
  m_units = std::make_unique<std::counting_semaphore<>>(units);
  return 1;
}

int CQRSemaphore::Enter(int units) {
  if (!m_units) return 0;
  // Without this, two writers could hold 50 of 100 units each and wait forever for the rest.
  if (units > 1) EnterCriticalSection(&m_writers);
  for (int i = 0; i < units; ++i) m_units->acquire();
  return 1;
}

int CQRSemaphore::Leave(int units) {
  if (!m_units) return 0;
  if (units > 0) m_units->release(units);
  if (units > 1) LeaveCriticalSection(&m_writers);
  return 1;
}

void CQRSemaphore::Close() {
  m_units.reset();
  if (m_hasCriticalSection) {
    DeleteCriticalSection(&m_writers);
    m_hasCriticalSection = false;
  }
}
