// CRequestList: the blocks that the renderer and the prefetch want, with a
// frame stamp and an importance, one slot per hash position; the update
// thread picks the most important one. Direct-mapped: slot (x & 7) +
// ((y & 7) << 3) + level x 64, and a newer block that maps to the same slot
// takes it over, keeping the larger stamps and importance.
//
// Beside the slots the list keeps one word per level whose bit i says that
// slot i of that level holds a request; the walks that look for requests
// (the choice, the lookup, the fathers) visit only those slots, in slot
// order, so they choose as a walk over every slot would.
//
// The render thread writes and the update thread reads the list at the same
// time. Every operation on the slots runs under the list's own lock, which is
// held only for a few words' worth of work: a request is never seen half
// written, and neither side waits for more than the other's copy. The disk
// cache that the caller hands to GetMaxImportant is offered the candidates
// after the lock is let go.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

class CacheDisk;
class IBlockManagerLink;

struct tRequestSlot {
  int32_t nX = -1;
  int32_t nY = -1;
  int32_t nLevel = -1;
  int32_t nFree = 1;         // 1 free, 0 requested
  int32_t nFrame = 0;        // newest frame that asked for the block
  int32_t nImportance = -1;  // largest importance asked for
  int32_t nStamps[16] = {};  // per sub-block, the newest frame that asked (0 = not asked)
};

// One AddBoxes call of a batch (CRequestList::AddBoxesList).
struct tBoxesRequest {
  int x, y, level;
  unsigned int mask;
  int frame, importance;
};

// A request taken for serving (CRequestList::TakeRequest).
struct tTakenRequest {
  int x = 0, y = 0, level = 0, importance = 0;
  unsigned int boxes = 0xFFFFFFFFu;  // the priority boxes, or all ones when not asked for
};

class CRequestList {
 public:
  CRequestList();
  ~CRequestList();
  CRequestList(const CRequestList&) = delete;
  CRequestList& operator=(const CRequestList&) = delete;

  // levels x 64 free slots; keeps value (unused) and the manager (null for
  // the decoded-block cache's list). levels outside 0 to 32 give no slots.
  void Init(int levels, unsigned int value, IBlockManagerLink* manager);
  void Destroy();

  // Asks for one sub-block (0 to 15). The slot, or -1 when the block has no
  // slot (a level outside the table) or sub is outside 0 to 15.
  int AddBox(int x, int y, int level, int sub, int frame, int importance);
  // AddBox for every sub-block of mask, under one hold of the lock. The
  // slot, or -1 (also for an empty mask).
  int AddBoxes(int x, int y, int level, unsigned int mask, int frame, int importance);
  // AddBoxes for each of count requests in turn, under one hold of the lock.
  void AddBoxesList(const tBoxesRequest* requests, int count);
  // Asks for the sub-blocks of mask (0: the block without touching the
  // sub-block stamps). The slot, or -1.
  int AddMask(int x, int y, int level, unsigned int mask, int frame, int importance);
  // The slot to serve next, or -1: among requested slots with a frame stamp
  // of at least frameBound, the first with the highest score (100,000 at
  // level 0, else L + 5 x importance - 4 x level); a score must be above 0.
  // Each candidate's block is first offered to diskCache (null: none), which
  // the caller keeps open for the call. The level count L is the open
  // database's, through the process's manager link (0 while none is open).
  int GetMaxImportant(int frameBound, CacheDisk* diskCache = nullptr);
  // The sub-blocks of a slot stamped at frameBound - 1 or later; clears those
  // stamps and sets the slot's frame stamp to 1. A free slot answers 0 and
  // is left as it is.
  unsigned int GetMaxPriorityBoxes(int slot, int frameBound);
  // GetRequest and, with boxes, GetMaxPriorityBoxes(slot, frameBound) in
  // one hold of the lock: 1 with the request in *out; 0, changing nothing,
  // when the slot holds no request.
  int TakeRequest(int slot, int frameBound, bool boxes, tTakenRequest* out);
  void Remove(int slot);
  void RemoveList();
  // The first requested slot holding the block, or -1. flag is kept for the
  // callers' sake; the lookup never waits.
  int IsMaskInList(int x, int y, int level, int flag);
  // For every request of the current frames, requests the missing father
  // sub-blocks up the levels; 1.
  int CheckRequestsForAllLevels();
  int AddMaskIndex() { return -1; }
  int RemoveMinImportants() { return -1; }

  // A copy of a slot; 1 when slot is in the table.
  int GetSlot(int slot, tRequestSlot* out);
  // The requested block of a slot: 1 with its coordinates and importance
  // when the slot is requested, else 0.
  int GetRequest(int slot, int* x, int* y, int* level, int* importance);
  int GetNumSlots() const { return m_nSlots; }
  int GetRequestCount();
  unsigned int GetValue() const { return m_nValue; }
  IBlockManagerLink* GetManager() const { return m_pManager; }
  // The slot of a block, or -1.
  int SlotOf(int x, int y, int level) const;

 private:
  // How a request names its sub-blocks: one by number, or a mask whose
  // stamps are raised (boxes) or set (mask).
  enum class AddKind { kBox, kBoxes, kMask };
  // Records a request; takes the list's lock itself.
  int AddRequest(int x, int y, int level, int sub, unsigned int mask, AddKind kind, int frame, int importance);
  // AddRequest's work; the list's lock is held.
  int AddRequestLocked(int x, int y, int level, int sub, unsigned int mask, AddKind kind, int frame, int importance);
  // GetMaxPriorityBoxes' work; the list's lock is held.
  unsigned int TakePriorityBoxes(tRequestSlot& s, int frameBound);
  // Frees a slot and its bit; the list's lock is held.
  void FreeSlot(int slot);
  // Calls visit(slot, record) for every requested slot in slot order; the
  // list's lock is held.
  template <class Visit>
  void ForEachRequested(Visit visit) const;

  std::mutex m_Lock;
  int m_nSlots = 0;
  int m_nLevels = 0;
  int m_nRequestCount = 0;
  std::vector<tRequestSlot> m_Slots;
  std::vector<uint64_t> m_Requested;  // per level, bit i: slot i of the level is requested
  IBlockManagerLink* m_pManager = nullptr;
  unsigned int m_nValue = 0;
};
