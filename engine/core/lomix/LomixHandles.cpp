/*
 * Keeps one process-wide map from object address to a mask of kind bits, with each operation
 * holding its mutex. Null is ignored on adding and removing, and is no handle of any kind.
 */
#include "engine/core/lomix/LomixHandles.h"

#include <mutex>
#include <unordered_map>

namespace {

struct tHandleTable {
  std::mutex lock;
  std::unordered_map<const void*, unsigned> kinds;
};

// Never destroyed: objects of static lifetime leave the table after the
// end of main.
tHandleTable& Table() {
  static tHandleTable* table = new tHandleTable;
  return *table;
}

}  // namespace

void LomixHandleAdd(const void* address, tLomixHandleKind kind) {
  if (address == nullptr) return;
  tHandleTable& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  // Adding a kind twice sets the same bit, so one removal clears it.
  t.kinds[address] |= kind;
}

void LomixHandleRemove(const void* address, tLomixHandleKind kind) {
  if (address == nullptr) return;
  tHandleTable& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  auto found = t.kinds.find(address);
  if (found == t.kinds.end()) return;
  found->second &= ~static_cast<unsigned>(kind);
  // With mask 3, removing kind 1 leaves 2 and keeps the entry.
  if (found->second == 0) t.kinds.erase(found);
}

bool LomixHandleIs(const void* address, tLomixHandleKind kind) {
  if (address == nullptr) return false;
  tHandleTable& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  auto found = t.kinds.find(address);
  return found != t.kinds.end() && (found->second & kind) != 0;
}
