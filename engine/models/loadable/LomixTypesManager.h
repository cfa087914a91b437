// The registry of loadable types: one list per kind (index = kind) of the live
// loadables in creation order, so that equal loadables are shared, released by
// reference count, and reloaded together with the composites built on them
// when a download arrives. The lists hold no reference of their own: a
// loadable stays listed until its last reference is released through the
// registry (or the registry is cleared).
//
// This holds the registry's keeping and reloading; the factories (`CreateType`
// and its kinds) grow here with the loadable types themselves.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/streaming/loadable/LoadableRegistry.h"
#include "engine/streaming/loadable/LomixLoadable.h"
#include "wximpl/sync/LomixList.h"

// Told after a loadable and its dependents were reloaded; the objects manager
// passes the change on to the managers that draw that kind.
class ILoadableRefreshSink {
 public:
  virtual ~ILoadableRefreshSink() = default;
  // 0 or the first error of the managers told.
  virtual int Refresh(CLomixLoadable* loadable) = 0;
};

class CLomixTypesManager : public ILoadableRegistry {
 public:
  static constexpr int kKinds = 14;

  CLomixTypesManager() = default;
  // Clears (deletes every listed loadable) and destroys the lists.
  ~CLomixTypesManager() override;
  CLomixTypesManager(const CLomixTypesManager&) = delete;
  CLomixTypesManager& operator=(const CLomixTypesManager&) = delete;

  // Appends to the list of the loadable's kind; null, or a kind outside the
  // lists, is ignored.
  void AddType(CLomixLoadable* loadable) override;
  // Removes the loadable's first occurrence from its kind's list.
  void RemoveType(CLomixLoadable* loadable) override;
  // The 1-based position in its kind's list; 0 when absent.
  int Find(CLomixLoadable* loadable) override;
  // Drops one reference: a count of 0 does nothing and gives 0; the last
  // reference first unlists the loadable. The count before the call minus 1.
  int Release(CLomixLoadable* loadable);
  // Reloads a listed loadable after a download, then the listed types that
  // depend on it, then tells the sink. 0 for an unlisted loadable; otherwise
  // the loadable's own error, the first error of a dependent, or the sink's
  // result. 22004 asks the caller to try again later.
  int Refresh(CLomixLoadable* loadable);
  // Deletes every listed loadable of every kind, whatever its count.
  void Clear();

  // Where reloads are announced (the objects manager); may be null.
  void SetRefreshSink(ILoadableRefreshSink* sink) { m_pRefreshSink = sink; }

 private:
  CLomixList* ListOf(tLoadableType kind);

  CLomixList m_Lists[kKinds];
  ILoadableRefreshSink* m_pRefreshSink = nullptr;
};
