// CDWORDSmartMap: a hash map from a 32-bit key to an entry, with a master
// list in insertion order and LISTS category lists. Every key has one node;
// the node knows its place in the master list and, for the kept list (list
// 1, which holds most entries), its place there, so removing an entry of
// that list costs no search. The node also keeps which category lists hold
// it, so a removal searches only the lists that do.
//
// The map owns its nodes, never the entries: destroying it or RemoveAll
// frees the nodes and leaves the entries to their owner.
//
// A list index out of range, a null position and a node whose kept
// positions do not point back at it are fatal assertions.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/base/Assert.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/containers/LFCCList.h"
#include "wximpl/containers/LFCCMap.h"
#include "wximpl/containers/Position.h"

template <class ENTRY, int LISTS>
class CDWORDSmartMap {
 public:
  static_assert(LISTS > 1 && LISTS <= 32, "the kept list is list 1; lists are marked in one word");
  // The list whose nodes keep their position.
  static constexpr int kKeptList = 1;

  struct CNode {
    ENTRY* m_pEntry = nullptr;
    DWORD m_Key = 0;
    POSITION m_posMaster = nullptr;
    POSITION m_posKept = nullptr;  // in the kept list; null when not there
    unsigned m_nLists = 0;         // bit n: list n holds the node
  };

  explicit CDWORDSmartMap(int blockSize = 10) : m_Map(blockSize) {}
  ~CDWORDSmartMap() { FreeNodes(); }
  CDWORDSmartMap(const CDWORDSmartMap&) = delete;
  CDWORDSmartMap& operator=(const CDWORDSmartMap&) = delete;

  void InitHashTable(UINT size) { m_Map.InitHashTable(size); }
  int GetCount() const { return m_Map.GetCount(); }

  // A node for the entry at the end of the master list. The key must be new.
  void SetAt(DWORD key, ENTRY* entry) {
    CNode* found = nullptr;
    OV_ASSERT(!m_Map.Lookup(key, found));
    CNode* node = new CNode;
    node->m_pEntry = entry;
    node->m_Key = key;
    node->m_posMaster = m_Master.AddTail(node);
    m_Map.SetAt(key, node);
  }

  ENTRY* Lookup(DWORD key) const {
    CNode* node = nullptr;
    return m_Map.Lookup(key, node) ? node->m_pEntry : nullptr;
  }

  // Appends the key's node to the list; 0 when the key is not in the map.
  // A node already in the list stays where it is (a second place would be
  // left behind when the node is freed).
  int PutInList(int list, DWORD key) {
    CheckList(list);
    CNode* node = Find(key);
    if (!node) return 0;
    if (node->m_nLists & (1u << list)) return 1;
    const POSITION at = m_Lists[list].AddTail(node);
    if (list == kKeptList) node->m_posKept = at;
    node->m_nLists |= 1u << list;
    return 1;
  }

  // Takes the key's node out of the list; 0 when the key is not in the map
  // or the node is not in that list.
  int RemoveAtKeyFromList(int list, DWORD key) {
    CheckList(list);
    CNode* node = Find(key);
    if (!node || !(node->m_nLists & (1u << list))) return 0;
    TakeFromList(list, node);
    return 1;
  }

  // Removes the node from the master list, every category list and the
  // map, and frees it; 0 for a key that is not in the map.
  int RemoveKey(DWORD key) {
    CNode* node = Find(key);
    if (!node) return 0;
    OV_ASSERT(node->m_posMaster && m_Master.GetAt(node->m_posMaster) == node);
    m_Master.RemoveAt(node->m_posMaster);
    for (int list = 0; list < LISTS; ++list)
      if (node->m_nLists & (1u << list)) TakeFromList(list, node);
    m_Map.RemoveKey(key);
    delete node;
    return 1;
  }

  // The master list in insertion order.
  POSITION GetStartPosition() const { return m_Master.GetHeadPosition(); }
  void GetNextAssoc(POSITION& position, DWORD& key, ENTRY*& entry) const {
    OV_ASSERT(position != nullptr);
    const CNode* node = m_Master.GetNext(position);
    key = node->m_Key;
    entry = node->m_pEntry;
  }

  POSITION GetHeadPositionFromList(int list) const {
    CheckList(list);
    return m_Lists[list].GetHeadPosition();
  }
  // The node at position; position moves to the next one.
  CNode* GetNextFromList(int list, POSITION& position) const {
    CheckList(list);
    OV_ASSERT(position != nullptr);
    const POSITION at = position;
    CNode* node = m_Lists[list].GetNext(position);
    OV_ASSERT(node != nullptr);
    if (list == kKeptList) OV_ASSERT(node->m_posKept == at);
    return node;
  }
  int GetListCount(int list) const {
    CheckList(list);
    return m_Lists[list].GetCount();
  }

  // Empties one list; its nodes stay in the map.
  void RemoveAllFromList(int list) {
    CheckList(list);
    for (POSITION at = m_Lists[list].GetHeadPosition(); at;) {
      CNode* node = m_Lists[list].GetNext(at);
      node->m_nLists &= ~(1u << list);
      if (list == kKeptList) node->m_posKept = nullptr;
    }
    m_Lists[list].RemoveAll();
  }

  // Frees every node and empties the master list, the map and the lists.
  void RemoveAll() { FreeNodes(); }

 private:
  static void CheckList(int list) { OV_ASSERT(list >= 0 && list < LISTS); }

  CNode* Find(DWORD key) const {
    CNode* node = nullptr;
    return m_Map.Lookup(key, node) ? node : nullptr;
  }

  void TakeFromList(int list, CNode* node) {
    if (list == kKeptList) {
      OV_ASSERT(node->m_posKept && m_Lists[list].GetAt(node->m_posKept) == node);
      m_Lists[list].RemoveAt(node->m_posKept);
      node->m_posKept = nullptr;
    } else {
      for (POSITION at = m_Lists[list].GetHeadPosition(); at;) {
        const POSITION here = at;
        if (m_Lists[list].GetNext(at) == node) {
          m_Lists[list].RemoveAt(here);
          break;
        }
      }
    }
    node->m_nLists &= ~(1u << list);
  }

  void FreeNodes() {
    for (POSITION at = m_Master.GetHeadPosition(); at;) delete m_Master.GetNext(at);
    m_Master.RemoveAll();
    m_Map.RemoveAll();
    for (auto& list : m_Lists) list.RemoveAll();
  }

  CMap<DWORD, DWORD, CNode*, CNode*> m_Map;
  CList<CNode*, CNode*> m_Master;
  CList<CNode*, CNode*> m_Lists[LISTS];
};
