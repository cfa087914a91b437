// A circular queue of download requests with its own re-entrant lock. It never
// refuses an item: when full it grows by one block, keeping the order.
#pragma once

#include "engine/streaming/download/QueueItem.h"
#include "wximpl/sync/CriticalSection.h"

class CQueue {
 public:
  // One block of 500 items.
  CQueue();
  CQueue(int blocks, int blockSize);
  // Clears the queue (deleting its items) and frees the array and the lock.
  ~CQueue();
  CQueue(const CQueue&) = delete;
  CQueue& operator=(const CQueue&) = delete;

  int IsEmpty();
  int GetSize();
  // Items the queue holds before it grows next.
  int GetCapacity();

  // Appends the item itself, or with copy set a new copy of it.
  void Push_back(CQueueItem* item, int copy);
  // Removes the front item. Without copy *out receives it (null when the
  // queue is empty). With copy it is copied into the item *out points to and
  // deleted; an empty queue then sets that item's kind to 0.
  void Pop_front(CQueueItem** out, int copy);
  // Removes the first item, from the front, whose loadable is object, keeping
  // the order of the others; *out as for Pop_front, untouched when no item
  // matches. Nothing happens for a null object. 1 when an item was removed.
  int Pop_Object(void* object, CQueueItem** out, int copy);
  static void DeleteItem(CQueueItem* item);
  // Deletes every item.
  void Clear();

 private:
  void DoubleThisQueue();
  void Deliver(CQueueItem* item, CQueueItem** out, int copy);

  int m_nBack = -1;
  int m_nFront = -1;
  int m_nBlocks = 1;
  int m_nBlockSize = 500;
  CQueueItem** m_pItems = nullptr;
  CRITICAL_SECTION m_cs;
  int m_nCount = 0;
};
