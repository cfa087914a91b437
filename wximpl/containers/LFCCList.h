// CList: the doubly linked list of the application layer, with the MFC list
// conventions. A POSITION is a pointer to a node; nodes are allocated one by
// one and freed when removed. Every violated precondition is the fatal
// assertion.
#pragma once

#include <utility>

#include "wximpl/base/Assert.h"
#include "wximpl/containers/Position.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
 public:
  CList() = default;
  // A list owns its nodes; it is not copied.
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  ~CList() { RemoveAll(); }

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }

  POSITION GetHeadPosition() const { return ToPosition(m_pNodeHead); }
  POSITION GetTailPosition() const { return ToPosition(m_pNodeTail); }

  TYPE& GetHead() {
    OV_ASSERT(m_pNodeHead != nullptr);
    return m_pNodeHead->data;
  }
  const TYPE& GetHead() const {
    OV_ASSERT(m_pNodeHead != nullptr);
    return m_pNodeHead->data;
  }
  TYPE& GetTail() {
    OV_ASSERT(m_pNodeTail != nullptr);
    return m_pNodeTail->data;
  }
  const TYPE& GetTail() const {
    OV_ASSERT(m_pNodeTail != nullptr);
    return m_pNodeTail->data;
  }

  // The value at position, then position moves to the next node (null after
  // the tail).
  TYPE& GetNext(POSITION& position) {
    Node* node = ToNode(position);
    position = ToPosition(node->pNext);
    return node->data;
  }
  const TYPE& GetNext(POSITION& position) const {
    Node* node = ToNode(position);
    position = ToPosition(node->pNext);
    return node->data;
  }
  // The value at position, then position moves to the previous node (null
  // before the head).
  TYPE& GetPrev(POSITION& position) {
    Node* node = ToNode(position);
    position = ToPosition(node->pPrev);
    return node->data;
  }
  const TYPE& GetPrev(POSITION& position) const {
    Node* node = ToNode(position);
    position = ToPosition(node->pPrev);
    return node->data;
  }

  TYPE& GetAt(POSITION position) { return ToNode(position)->data; }
  const TYPE& GetAt(POSITION position) const { return ToNode(position)->data; }
  void SetAt(POSITION position, ARG_TYPE newElement) { ToNode(position)->data = newElement; }

  POSITION AddHead(ARG_TYPE newElement) {
    Node* node = new Node(newElement);
    node->pNext = m_pNodeHead;
    if (m_pNodeHead) {
      m_pNodeHead->pPrev = node;
    } else {
      m_pNodeTail = node;
    }
    m_pNodeHead = node;
    ++m_nCount;
    return ToPosition(node);
  }
  POSITION AddTail(ARG_TYPE newElement) {
    Node* node = new Node(newElement);
    node->pPrev = m_pNodeTail;
    if (m_pNodeTail) {
      m_pNodeTail->pNext = node;
    } else {
      m_pNodeHead = node;
    }
    m_pNodeTail = node;
    ++m_nCount;
    return ToPosition(node);
  }

  TYPE RemoveHead() {
    OV_ASSERT(m_pNodeHead != nullptr);
    TYPE value(std::move(m_pNodeHead->data));
    RemoveAt(ToPosition(m_pNodeHead));
    return value;
  }
  TYPE RemoveTail() {
    OV_ASSERT(m_pNodeTail != nullptr);
    TYPE value(std::move(m_pNodeTail->data));
    RemoveAt(ToPosition(m_pNodeTail));
    return value;
  }
  void RemoveAt(POSITION position) {
    Node* node = ToNode(position);
    if (node->pPrev) {
      node->pPrev->pNext = node->pNext;
    } else {
      m_pNodeHead = node->pNext;
    }
    if (node->pNext) {
      node->pNext->pPrev = node->pPrev;
    } else {
      m_pNodeTail = node->pPrev;
    }
    --m_nCount;
    delete node;
  }
  void RemoveAll() {
    Node* node = m_pNodeHead;
    while (node) {
      Node* next = node->pNext;
      delete node;
      node = next;
    }
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
  }

 private:
  struct Node {
    explicit Node(ARG_TYPE value) : data(value) {}
    Node* pNext = nullptr;
    Node* pPrev = nullptr;
    TYPE data;
  };

  static POSITION ToPosition(Node* node) { return reinterpret_cast<POSITION>(node); }
  static Node* ToNode(POSITION position) {
    OV_ASSERT(position != nullptr);
    return reinterpret_cast<Node*>(position);
  }

  Node* m_pNodeHead = nullptr;
  Node* m_pNodeTail = nullptr;
  int m_nCount = 0;
};
