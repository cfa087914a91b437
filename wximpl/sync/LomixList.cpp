/*
 * Keeps untyped pointers in a singly linked list, and puts the same list behind a lock that counts
 * units. The head serves walks and lookups, the tail makes appending take one step, and the count
 * bounds the positions; adding, removing and emptying keep the three in agreement. The locked
 * class passes its calls on to a plain list between Lock and UnLock, except for the cursor walks
 * and the emptying in its destructor.
 */
#include "wximpl/sync/LomixList.h"

CLomixList::~CLomixList() { DeleteList(); }

void CLomixList::AddElement(void* element) {
  if (!element) return;
  Link* link = new Link{element, nullptr};
  if (m_tail)
    m_tail->next = link;
  else
    m_head = link;
  m_tail = link;
  ++m_count;
}

int CLomixList::RemoveElement(void* element) {
  Link* previous = nullptr;
  for (Link* link = m_head; link; previous = link, link = link->next) {
    if (link->element != element) continue;
    if (previous)
      previous->next = link->next;
    else
      m_head = link->next;
    // Removing the only link leaves previous null, so head and tail are both null again and the
    // next AddElement starts a new chain.
    if (m_tail == link) m_tail = previous;
    delete link;
    --m_count;
    return 1;
  }
  return 0;
}

void* CLomixList::GetElement(int position) {
  if (position < 0 || position >= m_count) return nullptr;
  Link* link = m_head;
  for (int i = 0; i < position && link; ++i) link = link->next;
  return link ? link->element : nullptr;
}

void CLomixList::ReplaceElement(void* element, int position) {
  if (position < 0 || position >= m_count) return;
  Link* link = m_head;
  for (int i = 0; i < position && link; ++i) link = link->next;
  if (link) link->element = element;
}

// Counts from 1 so that 0 can mean absent, while GetElement counts from 0: in a list A, B,
// FindElement(B) gives 2 and GetElement(1) gives B.
int CLomixList::FindElement(void* element) {
  if (!element) return 0;
  int position = 1;
  for (Link* link = m_head; link; link = link->next, ++position) {
    if (link->element == element) return position;
  }
  return 0;
}

void* CLomixList::GetFirstElement(void** cursor) {
  if (!cursor) return nullptr;
  *cursor = m_head;
  return m_head ? m_head->element : nullptr;
}

void* CLomixList::GetNextElement(void** cursor) {
  if (!cursor || !*cursor) return nullptr;
  // Reads the link under the cursor, so that link must still exist: step past an element before
  // removing it.
  Link* next = static_cast<Link*>(*cursor)->next;
  *cursor = next;
  return next ? next->element : nullptr;
}

void CLomixList::DeleteList() {
  Link* link = m_head;
  while (link) {
    Link* next = link->next;
    delete link;
    link = next;
  }
  m_head = m_tail = nullptr;
  m_count = 0;
}

// The lock is made with the list and closed with it, never in between: a
// lock closed when the list runs empty could be destroyed under a thread
// that is waiting for it.
CLomixListWithLock::CLomixListWithLock() { m_lockActive = m_lock.init(kWriterUnits); }

CLomixListWithLock::~CLomixListWithLock() {
  m_list.DeleteList();
  m_lock.Close();
  m_lockActive = 0;
}

void CLomixListWithLock::AddElement(void* element) {
  Lock(kWriterUnits);
  m_list.AddElement(element);
  UnLock(kWriterUnits);
}

int CLomixListWithLock::RemoveElement(void* element) {
  Lock(kWriterUnits);
  const int found = m_list.RemoveElement(element);
  UnLock(kWriterUnits);
  return found;
}

void* CLomixListWithLock::GetElement(int position) {
  Lock(1);
  void* element = m_list.GetElement(position);
  UnLock(1);
  return element;
}

void CLomixListWithLock::ReplaceElement(void* element, int position) {
  Lock(kWriterUnits);
  m_list.ReplaceElement(element, position);
  UnLock(kWriterUnits);
}

int CLomixListWithLock::FindElement(void* element) {
  Lock(1);
  const int position = m_list.FindElement(element);
  UnLock(1);
  return position;
}

void CLomixListWithLock::DeleteList() {
  Lock(kWriterUnits);
  m_list.DeleteList();
  UnLock(kWriterUnits);
}

// Units are not tied to a thread: one that holds Lock(1) and calls AddElement waits forever, as
// only 99 of the 100 units can come free.
void CLomixListWithLock::Lock(int units) {
  if (m_lockActive) m_lock.Enter(units);
}

void CLomixListWithLock::UnLock(int units) {
  if (m_lockActive) m_lock.Leave(units);
}
