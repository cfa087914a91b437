// The engine's small list of untyped pointers: singly linked, in insertion
// order, walked with a cursor held by the caller. The list never owns its
// elements; it frees only its links.
#pragma once

#include <cstdint>

#include "wximpl/sync/QRSemaphore.h"

class CLomixList {
 public:
  CLomixList() = default;
  ~CLomixList();
  // Links are owned: a copy would free them twice.
  CLomixList(const CLomixList&) = delete;
  CLomixList& operator=(const CLomixList&) = delete;

  // Appends at the tail; a null element is ignored.
  void AddElement(void* element);
  // Unlinks the first link holding element; 1 when found, else 0.
  int RemoveElement(void* element);
  // The element at the 0-based position; null when the position is out of range.
  void* GetElement(int position);
  // Stores element at the 0-based position; nothing when out of range.
  void ReplaceElement(void* element, int position);
  // The 1-based position of the first link holding element; 0 when absent or null.
  int FindElement(void* element);
  // Sets *cursor to the first link and returns its element; null for an
  // empty list or a null cursor pointer.
  void* GetFirstElement(void** cursor);
  // Moves *cursor to the next link and returns its element; null at the end.
  void* GetNextElement(void** cursor);
  // Frees all links (not the elements); the list is empty.
  void DeleteList();

 private:
  struct Link {
    void* element;
    Link* next;
  };
  Link* m_head = nullptr;
  Link* m_tail = nullptr;
  int32_t m_count = 0;
};

// The same list under a reader-writer lock: changes take 100 units (writer),
// lookups one unit (reader). The lock lives as long as the list.
class CLomixListWithLock {
 public:
  CLomixListWithLock();
  ~CLomixListWithLock();
  CLomixListWithLock(const CLomixListWithLock&) = delete;
  CLomixListWithLock& operator=(const CLomixListWithLock&) = delete;

  void AddElement(void* element);
  int RemoveElement(void* element);
  void* GetElement(int position);
  void ReplaceElement(void* element, int position);
  int FindElement(void* element);
  // Cursor walks are not locked: hold Lock(1) around them.
  void* GetFirstElement(void** cursor) { return m_list.GetFirstElement(cursor); }
  void* GetNextElement(void** cursor) { return m_list.GetNextElement(cursor); }
  void DeleteList();

  // Take and give back units for a caller's own sequence of operations.
  void Lock(int units);
  void UnLock(int units);

  static constexpr int kWriterUnits = 100;

 private:
  CLomixList m_list;
  CQRSemaphore m_lock;
  int m_lockActive = 0;
};
