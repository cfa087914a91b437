/*
 * Keeps request pointers in a ring whose front and back indexes are both -1 when it is empty. A
 * push appends after the back and grows a full ring first; a pop takes the front item or the first
 * one for an object, then passes it to one hand-over step that either gives the pointer away or
 * copies and deletes the item. Pushes, pops and clearing nest holds of the same lock, so it must
 * stay re-entrant.
 */
#include "engine/streaming/download/Queue.h"

#include <vector>

CQueue::CQueue() : CQueue(1, 500) {}

CQueue::CQueue(int blocks, int blockSize)
    : m_nBlocks(blocks > 0 ? blocks : 1), m_nBlockSize(blockSize > 0 ? blockSize : 1) {
  InitializeCriticalSection(&m_cs);
  m_pItems = new CQueueItem*[size_t(m_nBlocks) * m_nBlockSize]();
}

CQueue::~CQueue() {
  Clear();
  delete[] m_pItems;
  DeleteCriticalSection(&m_cs);
}

int CQueue::IsEmpty() {
  CCriticalSectionHold hold(&m_cs);
  return m_nFront == -1 ? 1 : 0;
}

int CQueue::GetSize() {
  CCriticalSectionHold hold(&m_cs);
  return m_nCount;
}

int CQueue::GetCapacity() {
  CCriticalSectionHold hold(&m_cs);
  return m_nBlocks * m_nBlockSize;
}

// Called with the lock held: one more block, the items moved in order to the
// start of the new array.
void CQueue::DoubleThisQueue() {
  CCriticalSectionHold hold(&m_cs);
  int capacity = m_nBlocks * m_nBlockSize;
  std::vector<CQueueItem*> items;
  items.reserve(size_t(m_nCount));
  // Unrolls the ring: with capacity 4, front 2 and back 1, slots 2, 3, 0, 1 become 0 to 3.
  if (m_nFront != -1) {
    for (int i = m_nFront;; i = (i + 1) % capacity) {
      items.push_back(m_pItems[i]);
      if (i == m_nBack) break;
    }
  }
  delete[] m_pItems;
  ++m_nBlocks;
  m_pItems = new CQueueItem*[size_t(m_nBlocks) * m_nBlockSize]();
  for (size_t i = 0; i < items.size(); ++i) m_pItems[i] = items[i];
  m_nFront = items.empty() ? -1 : 0;
  m_nBack = items.empty() ? -1 : int(items.size()) - 1;
}

void CQueue::Push_back(CQueueItem* item, int copy) {
  CCriticalSectionHold hold(&m_cs);
  int capacity = m_nBlocks * m_nBlockSize;
  // An empty queue doesn't look full here: its back of -1 gives 0, but its front is -1.
  if ((m_nBack + 1) % capacity == m_nFront) {
    DoubleThisQueue();
    capacity = m_nBlocks * m_nBlockSize;
  }
  m_nBack = (m_nBack + 1) % capacity;
  m_pItems[m_nBack] = copy ? new CQueueItem(*item) : item;
  if (m_nFront == -1) m_nFront = 0;
  ++m_nCount;
}

void CQueue::Deliver(CQueueItem* item, CQueueItem** out, int copy) {
  if (!copy) {
    if (out) *out = item;
    return;
  }
  if (out && *out) {
    if (item)
      **out = *item;
    else
      (*out)->m_nKind = OBJECT_WITHDRAWN;
  }
  // The pointer has already left the ring, so a copying pop must free the item here; deleting null
  // does nothing.
  DeleteItem(item);
}

void CQueue::Pop_front(CQueueItem** out, int copy) {
  CCriticalSectionHold hold(&m_cs);
  CQueueItem* item = nullptr;
  if (m_nFront != -1) {
    item = m_pItems[m_nFront];
    m_pItems[m_nFront] = nullptr;
    if (m_nFront == m_nBack) {
      m_nFront = m_nBack = -1;
    } else {
      m_nFront = (m_nFront + 1) % (m_nBlocks * m_nBlockSize);
    }
    --m_nCount;
  }
  Deliver(item, out, copy);
}

int CQueue::Pop_Object(void* object, CQueueItem** out, int copy) {
  if (!object) return 0;
  CCriticalSectionHold hold(&m_cs);
  if (m_nFront == -1) return 0;
  int capacity = m_nBlocks * m_nBlockSize;
  for (int i = m_nFront;; i = (i + 1) % capacity) {
    if (static_cast<void*>(m_pItems[i]->m_pLoadable) == object) {
      CQueueItem* item = m_pItems[i];
      // The items behind it move one slot towards the front.
      int j = i;
      // With capacity 4, front 3, back 1 and the match in slot 3, slot 0 moves to 3 and slot 1 to
      // 0, and the back becomes 0.
      while (j != m_nBack) {
        int next = (j + 1) % capacity;
        m_pItems[j] = m_pItems[next];
        j = next;
      }
      m_pItems[m_nBack] = nullptr;
      if (m_nFront == m_nBack)
        m_nFront = m_nBack = -1;
      else
        m_nBack = (m_nBack - 1 + capacity) % capacity;
      --m_nCount;
      Deliver(item, out, copy);
      return 1;
    }
    if (i == m_nBack) break;
  }
  return 0;
}

void CQueue::DeleteItem(CQueueItem* item) { delete item; }

void CQueue::Clear() {
  CCriticalSectionHold hold(&m_cs);
  CQueueItem scratch;
  // Popping with copy set makes Deliver delete each item; the scratch only takes the contents.
  CQueueItem* p = &scratch;
  while (m_nFront != -1) Pop_front(&p, 1);
}
