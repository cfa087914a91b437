// The registry of loadable types: one list per kind (index = kind) of the live
// loadables in creation order, so that equal loadables are shared, released by
// reference count, and reloaded together with the composites built on them
// when a download arrives. The lists hold no reference of their own: a
// loadable stays listed until its last reference is released through the
// registry (or the registry is cleared).
//
// The registry makes loadables through a table of makers by kind that the
// libraries of the kinds install (model readers, composite images, text and
// font types, pseudo-colour tables), so it depends on none of them. The
// registry owns the sharing: it looks for an equal listed loadable first,
// hands that out with one more reference, and lists what a maker made.
//
// Threads: the browser's thread only.
#pragma once

#include <functional>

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

// How the loadables of one kind are made. Each maker returns a new loadable
// with one reference, or null when it refuses (a maker checks what its type
// needs, such as a text that measures or a font atlas that fits). A missing
// maker refuses.
struct LoadableMakers {
  // By requested folder and file name (kinds 1 to 4 and 6); the flag is the
  // caller's extra integer (kinds 1 to 3 compare it).
  std::function<CLomixLoadable*(const char* folder, const char* name, int flag)> byName;
  // By full path (kind 10).
  std::function<CLomixLoadable*(const char* path)> byPath;
  // From a label description (kinds 8 and 9).
  std::function<CLomixLoadable*(_LomixLabel* label)> byLabel;
  // From a 32-bit line pattern (kind 5).
  std::function<CLomixLoadable*(unsigned long pattern)> byPattern;
  // A new, never shared loadable (kind 4: a building mesh builder).
  std::function<CLomixLoadable*()> unshared;
  // A border by folder, name and size (kind 7).
  std::function<CLomixLoadable*(const char* folder, const char* name, int size)> border;
  // A composite of member types (kind 5); it takes over the caller's
  // references to the members, also when it refuses.
  std::function<CLomixLoadable*(CLomixList* members)> composite;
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
  // How many loadables of the kind are listed (0 for a kind outside the lists).
  int CountOf(tLoadableType kind);
  // Drops one reference: a count of 0 does nothing and gives 0; the last
  // reference first unlists the loadable. The count before the call minus 1.
  int Release(CLomixLoadable* loadable);
  // Reloads a listed loadable after a download, then the listed types that
  // depend on it, then tells the sink. 0 for an unlisted loadable; otherwise
  // the loadable's own error, the first error of a dependent, or the sink's
  // result. 22004 asks the caller to try again later.
  int Refresh(CLomixLoadable* loadable);
  // Empties every list. Run after the objects manager has deleted its
  // objects (project close): a loadable that is still referenced is only
  // unlisted, so that its last Release frees it; one without references is
  // deleted.
  void Clear();

  // Installs the makers of a kind (replacing any before); a kind outside the
  // lists is ignored.
  void SetMakers(tLoadableType kind, LoadableMakers makers);

  // Lookups: the first listed loadable of the kind whose comparison answers
  // non-zero, or null.
  CLomixLoadable* DoesExist(const char* folder, const char* name, tLoadableType kind);
  CLomixLoadable* DoesExist(const char* folder, const char* name, tLoadableType kind, int extra);
  CLomixLoadable* DoesExist(_LomixLabel* label, tLoadableType kind);
  CLomixLoadable* DoesExist(unsigned long pattern, tLoadableType kind);
  CLomixLoadable* DoesComplexTypeExist(CLomixList* members, tLoadableType kind);
  CLomixLoadable* DoesBorderTypeExist(const char* folder, const char* name, int size, tLoadableType kind);

  // Every form returns the loadable with one reference for the caller (an
  // equal listed one gets one more), or null, leaving the registry unchanged.
  // By folder and name, kinds 1 to 4 and 6: a null folder or name, or an
  // empty folder unless the name is inline content (starts with '<'), is
  // refused; a kind 6 type that has nothing to load is refused.
  CLomixLoadable* CreateType(const char* folder, const char* name, tLoadableType kind, int flag);
  // Kind 10 by its full path; other kinds split the path into folder and
  // name and go on with flag 1.
  CLomixLoadable* CreateType(const char* path, tLoadableType kind);
  // Text (kind 8, shared only when asked) or font (kind 9, always shared).
  CLomixLoadable* CreateType(_LomixLabel* label, tLoadableType kind, int share);
  // A line pattern (kind 5).
  CLomixLoadable* CreateType(unsigned long pattern, tLoadableType kind);
  // A new, unshared building mesh builder (kind 4).
  CLomixLoadable* CreateType(tLoadableType kind);
  // A border (kind 7) by path and size.
  CLomixLoadable* CreateBorderType(const char* path, int size, tLoadableType kind);
  // A composite (kind 5) of the listed member types; it takes over the
  // caller's references to them (a shared composite releases them at once).
  CLomixLoadable* CreateComplexType(CLomixList* members, tLoadableType kind);

  // Where reloads are announced (the objects manager); may be null.
  void SetRefreshSink(ILoadableRefreshSink* sink) { m_pRefreshSink = sink; }

 private:
  CLomixList* ListOf(tLoadableType kind);
  const LoadableMakers* MakersOf(tLoadableType kind) const;
  // The first listed loadable of the kind that the test accepts.
  CLomixLoadable* FindIn(tLoadableType kind, const std::function<int(CLomixLoadable*)>& equal);
  // One more reference for a shared loadable.
  static CLomixLoadable* Share(CLomixLoadable* loadable);
  // Lists a new loadable when it has the kind asked for; otherwise deletes it.
  CLomixLoadable* Listed(CLomixLoadable* made, tLoadableType kind);

  CLomixList m_Lists[kKinds];
  LoadableMakers m_Makers[kKinds];
  ILoadableRefreshSink* m_pRefreshSink = nullptr;
};
