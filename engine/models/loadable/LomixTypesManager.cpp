/*
 * Keeps shared loadables in per-kind lists and hands them out with counted references. The
 * creating calls that share take the same path: check the kind, search its list, and return a
 * match with one more reference, or else let the installed maker build one and list it. Release
 * unlists a loadable just before its last reference goes, and Refresh carries a reload from a part
 * to the composites that use it and on to the sink. Lists and makers are indexed by the same kind
 * number.
 */
#include "engine/models/loadable/LomixTypesManager.h"

#include <string>
#include <utility>

#include "wximpl/util/Win32Util.h"

namespace {

// When a type of the first kind changes, the types of the second kind built
// from it must be rebuilt: frame, border and text images feed composites.
struct TypeDependency {
  tLoadableType changed;
  tLoadableType dependent;
};
// Refresh recurses along these rows. It ends after one level because kind 5 is never in the first
// column; a row leading back to an earlier kind could make two loadables that depend on each other
// refresh without end.
constexpr TypeDependency kTypeToType[] = {{6, 5}, {7, 5}, {8, 5}};

// These numbers are used directly as indexes into the lists and makers, so each must stay below
// kKinds (14).
constexpr tLoadableType kCompositeKind = 5;
constexpr tLoadableType kFrameKind = 6;
constexpr tLoadableType kBorderKind = 7;
constexpr tLoadableType kTextKind = 8;
constexpr tLoadableType kFontKind = 9;
constexpr tLoadableType kPseudoColourKind = 10;

// Splits a full path into folder (root and directories, with the trailing
// '/') and name (file name and extension).
void SplitPath(const char* path, std::string& folder, std::string& name) {
  char root[_MAX_DRIVE], dir[_MAX_DIR], file[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(path, root, dir, file, ext);
  // For "C:/maps/a.png" the parts are "C:", "/maps/", "a" and ".png", which gives folder
  // "C:/maps/" and name "a.png".
  folder = std::string(root) + dir;
  name = std::string(file) + ext;
}

// Gives up one reference per entry, so a member listed twice loses two. It goes through the
// registry's Release so that a member losing its last reference is also unlisted. The list itself
// is neither emptied nor deleted.
void ReleaseMembers(CLomixTypesManager& registry, CLomixList* members) {
  if (members == nullptr) return;
  void* cursor = nullptr;
  for (void* e = members->GetFirstElement(&cursor); e; e = members->GetNextElement(&cursor))
    registry.Release(static_cast<CLomixLoadable*>(e));
}

}  // namespace

CLomixTypesManager::~CLomixTypesManager() { Clear(); }

// Valid kinds are 0 to 13. Callers that have not already checked the kind must test for null.
CLomixList* CLomixTypesManager::ListOf(tLoadableType kind) {
  return kind >= 0 && kind < kKinds ? &m_Lists[kind] : nullptr;
}

void CLomixTypesManager::AddType(CLomixLoadable* loadable) {
  if (loadable == nullptr) return;
  // No reference is added. The list is picked by the kind the loadable reports now, so that kind
  // must not change while it is listed, or RemoveType and Find would search another list.
  if (CLomixList* list = ListOf(loadable->GetKind())) list->AddElement(loadable);
}

void CLomixTypesManager::RemoveType(CLomixLoadable* loadable) {
  if (loadable == nullptr) return;
  if (CLomixList* list = ListOf(loadable->GetKind())) list->RemoveElement(loadable);
}

int CLomixTypesManager::Find(CLomixLoadable* loadable) {
  if (loadable == nullptr) return 0;
  CLomixList* list = ListOf(loadable->GetKind());
  return list ? list->FindElement(loadable) : 0;
}

int CLomixTypesManager::CountOf(tLoadableType kind) {
  CLomixList* list = ListOf(kind);
  int count = 0;
  void* cursor = nullptr;
  // With no list the first element is null, so the loop ends before its step can use the null
  // list.
  for (void* e = list ? list->GetFirstElement(&cursor) : nullptr; e; e = list->GetNextElement(&cursor)) ++count;
  return count;
}

int CLomixTypesManager::Release(CLomixLoadable* loadable) {
  if (loadable == nullptr) return 0;
  // Read before anything is dropped, because the loadable may be gone after its own Release. A
  // count of 2 returns 1 and stays listed; a count of 1 is unlisted and returns 0.
  const int count = loadable->GetRefCount();
  if (count == 0) return 0;
  // Must come before the release below: RemoveType still asks the loadable for its kind.
  if (count == 1) RemoveType(loadable);
  loadable->Release();
  return count - 1;
}

// The loadable itself, then every listed dependent that says it depends on
// it, by these same steps; later dependency rows are skipped once an error is
// remembered, the rest of the row that failed still runs. Then the sink.
int CLomixTypesManager::Refresh(CLomixLoadable* loadable) {
  // An unlisted loadable gives 0, the same result as a successful reload, so callers cannot tell
  // the two apart.
  if (loadable == nullptr || Find(loadable) == 0) return 0;
  if (int rc = loadable->Refresh(); rc != 0) {
    // A rebuild that failed has already let go of what the loadable drew
    // with (a composite deletes its textures before it combines its members
    // again): what shows the loadable is told all the same, so that it reads
    // the loadable again (no texture) instead of keeping textures that are
    // gone.
    if (m_pRefreshSink) m_pRefreshSink->Refresh(loadable);
    return rc;
  }
  int firstError = 0;
  for (const TypeDependency& row : kTypeToType) {
    if (firstError != 0) break;
    if (row.changed != loadable->GetKind()) continue;
    // Not tested for null, which holds as long as every row names a kind inside the lists.
    CLomixList* dependents = ListOf(row.dependent);
    void* cursor = nullptr;
    for (void* e = dependents->GetFirstElement(&cursor); e; e = dependents->GetNextElement(&cursor)) {
      auto* dependent = static_cast<CLomixLoadable*>(e);
      if (!dependent->DependsOn(loadable)) continue;
      // The dependent runs the whole procedure, so the sink hears of each composite before it
      // hears of the part that changed. For a changed frame (kind 6), the composites in list 5
      // that depend on it are reloaded and announced first, then the frame.
      const int rc = Refresh(dependent);
      if (firstError == 0) firstError = rc;
    }
  }
  // The sink is told even when a dependent failed, since the loadable itself did reload; the
  // dependent's error still wins over the sink's result.
  const int told = m_pRefreshSink ? m_pRefreshSink->Refresh(loadable) : 0;
  return firstError != 0 ? firstError : told;
}

void CLomixTypesManager::Clear() {
  for (CLomixList& list : m_Lists) {
    void* cursor = nullptr;
    for (void* e = list.GetFirstElement(&cursor); e; e = list.GetNextElement(&cursor)) {
      auto* loadable = static_cast<CLomixLoadable*>(e);
      // Release does nothing at a count of 0, so an unreferenced loadable could not be freed
      // through it once unlisted.
      if (loadable->GetRefCount() <= 0) delete loadable;
    }
    list.DeleteList();
  }
}

void CLomixTypesManager::SetMakers(tLoadableType kind, LoadableMakers makers) {
  if (kind >= 0 && kind < kKinds) m_Makers[kind] = std::move(makers);
}

// The entry exists for every valid kind, but any maker in it may be empty. Callers test the one
// they need first, because calling an empty std::function throws.
const LoadableMakers* CLomixTypesManager::MakersOf(tLoadableType kind) const {
  return kind >= 0 && kind < kKinds ? &m_Makers[kind] : nullptr;
}

// Searches in list order and stops at the first match. No reference is added, so a caller that
// hands the result out must pass it through Share.
CLomixLoadable* CLomixTypesManager::FindIn(tLoadableType kind,
                                           const std::function<int(CLomixLoadable*)>& equal) {
  CLomixList* list = ListOf(kind);
  if (list == nullptr) return nullptr;
  void* cursor = nullptr;
  for (void* e = list->GetFirstElement(&cursor); e; e = list->GetNextElement(&cursor)) {
    auto* loadable = static_cast<CLomixLoadable*>(e);
    if (equal(loadable)) return loadable;
  }
  return nullptr;
}

CLomixLoadable* CLomixTypesManager::Share(CLomixLoadable* loadable) {
  loadable->AddRef();
  return loadable;
}

CLomixLoadable* CLomixTypesManager::Listed(CLomixLoadable* made, tLoadableType kind) {
  if (made == nullptr) return nullptr;
  if (made->GetKind() != kind) {
    // A maker of the wrong kind would file the loadable in another list.
    delete made;
    return nullptr;
  }
  // The maker's single reference becomes the caller's, so none is added here.
  AddType(made);
  return made;
}

CLomixLoadable* CLomixTypesManager::DoesExist(const char* folder, const char* name, tLoadableType kind) {
  return FindIn(kind, [&](CLomixLoadable* l) { return l->Compare(folder, name); });
}

CLomixLoadable* CLomixTypesManager::DoesExist(const char* folder, const char* name, tLoadableType kind,
                                              int extra) {
  return FindIn(kind, [&](CLomixLoadable* l) { return l->Compare(folder, name, extra); });
}

CLomixLoadable* CLomixTypesManager::DoesExist(_LomixLabel* label, tLoadableType kind) {
  return FindIn(kind, [&](CLomixLoadable* l) { return l->Compare(label); });
}

CLomixLoadable* CLomixTypesManager::DoesExist(unsigned long pattern, tLoadableType kind) {
  return FindIn(kind, [&](CLomixLoadable* l) { return l->Compare(pattern); });
}

CLomixLoadable* CLomixTypesManager::DoesComplexTypeExist(CLomixList* members, tLoadableType kind) {
  return FindIn(kind, [&](CLomixLoadable* l) { return l->CompareTypesList(members); });
}

CLomixLoadable* CLomixTypesManager::DoesBorderTypeExist(const char* folder, const char* name, int size,
                                                        tLoadableType kind) {
  return DoesExist(folder, name, kind, size);
}

CLomixLoadable* CLomixTypesManager::CreateType(const char* folder, const char* name, tLoadableType kind,
                                               int flag) {
  if (folder == nullptr || name == nullptr) return nullptr;
  if (*folder == 0 && *name != '<') return nullptr;
  const bool ownModel = kind >= 1 && kind <= 3;
  if (!ownModel && kind != LOADABLE_MODEL && kind != kFrameKind) return nullptr;
  // For kinds 1 to 3 the flag is part of the identity. For the other two kinds a match by folder
  // and name is handed out whatever flag this call passes.
  CLomixLoadable* existing = ownModel ? DoesExist(folder, name, kind, flag) : DoesExist(folder, name, kind);
  if (existing) return Share(existing);
  const LoadableMakers* makers = MakersOf(kind);
  if (!makers->byName) return nullptr;
  CLomixLoadable* made = makers->byName(folder, name, flag);
  // Tested before listing, so a plain delete is enough and no list is left with a dangling entry.
  if (made && kind == kFrameKind && made->GetLoadState() == LOAD_STATE_NOTHING) {
    // A frame image with nothing to load is of no use to anyone.
    delete made;
    return nullptr;
  }
  return Listed(made, kind);
}

CLomixLoadable* CLomixTypesManager::CreateType(const char* path, tLoadableType kind) {
  if (path == nullptr) return nullptr;
  if (kind == kPseudoColourKind) {
    // This kind is looked up by its whole, unsplit path, just as its maker receives it.
    if (CLomixLoadable* existing = DoesExist("", path, kind)) return Share(existing);
    const LoadableMakers* makers = MakersOf(kind);
    return makers->byPath ? Listed(makers->byPath(path), kind) : nullptr;
  }
  std::string folder, name;
  SplitPath(path, folder, name);
  return CreateType(folder.c_str(), name.c_str(), kind, 1);
}

CLomixLoadable* CLomixTypesManager::CreateType(_LomixLabel* label, tLoadableType kind, int share) {
  if (label == nullptr || (kind != kTextKind && kind != kFontKind)) return nullptr;
  // Fonts ignore the share argument. Text asked for with share 0 skips the search but is still
  // listed, so a later call with share 1 may be given it.
  if (share != 0 || kind == kFontKind)
    if (CLomixLoadable* existing = DoesExist(label, kind)) return Share(existing);
  const LoadableMakers* makers = MakersOf(kind);
  return makers->byLabel ? Listed(makers->byLabel(label), kind) : nullptr;
}

CLomixLoadable* CLomixTypesManager::CreateType(unsigned long pattern, tLoadableType kind) {
  if (kind != kCompositeKind) return nullptr;
  // Pattern composites and member composites live in the same list, so this comparison is also put
  // to those built from members.
  if (CLomixLoadable* existing = DoesExist(pattern, kind)) return Share(existing);
  const LoadableMakers* makers = MakersOf(kind);
  return makers->byPattern ? Listed(makers->byPattern(pattern), kind) : nullptr;
}

CLomixLoadable* CLomixTypesManager::CreateType(tLoadableType kind) {
  if (kind != LOADABLE_MODEL) return nullptr;
  const LoadableMakers* makers = MakersOf(kind);
  // No search is made, yet the result is listed so that Refresh and Release treat it like any
  // other.
  return makers->unshared ? Listed(makers->unshared(), kind) : nullptr;
}

CLomixLoadable* CLomixTypesManager::CreateBorderType(const char* path, int size, tLoadableType kind) {
  if (path == nullptr || kind != kBorderKind) return nullptr;
  std::string folder, name;
  SplitPath(path, folder, name);
  // The size takes part in the comparison, so a border of the same file in another size need not
  // match.
  if (CLomixLoadable* existing = DoesBorderTypeExist(folder.c_str(), name.c_str(), size, kind))
    return Share(existing);
  const LoadableMakers* makers = MakersOf(kind);
  return makers->border ? Listed(makers->border(folder.c_str(), name.c_str(), size), kind) : nullptr;
}

// The caller's member references are used up on every path, including refusals, so the caller must
// not release them again.
CLomixLoadable* CLomixTypesManager::CreateComplexType(CLomixList* members, tLoadableType kind) {
  if (kind != kCompositeKind) {
    ReleaseMembers(*this, members);
    return nullptr;
  }
  if (CLomixLoadable* existing = DoesComplexTypeExist(members, kind)) {
    // The composite found holds its own references to these members.
    ReleaseMembers(*this, members);
    return Share(existing);
  }
  const LoadableMakers* makers = MakersOf(kind);
  if (!makers->composite) {
    ReleaseMembers(*this, members);
    return nullptr;
  }
  // Nothing is released here even if the result is null, because the maker has taken over the
  // references.
  return Listed(makers->composite(members), kind);
}
