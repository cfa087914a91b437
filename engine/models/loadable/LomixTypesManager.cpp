#include "engine/models/loadable/LomixTypesManager.h"

namespace {

// When a type of the first kind changes, the types of the second kind built
// from it must be rebuilt: frame, border and text images feed composites.
struct TypeDependency {
  tLoadableType changed;
  tLoadableType dependent;
};
constexpr TypeDependency kTypeToType[] = {{6, 5}, {7, 5}, {8, 5}};

}  // namespace

CLomixTypesManager::~CLomixTypesManager() { Clear(); }

CLomixList* CLomixTypesManager::ListOf(tLoadableType kind) {
  return kind >= 0 && kind < kKinds ? &m_Lists[kind] : nullptr;
}

void CLomixTypesManager::AddType(CLomixLoadable* loadable) {
  if (loadable == nullptr) return;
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

int CLomixTypesManager::Release(CLomixLoadable* loadable) {
  if (loadable == nullptr) return 0;
  const int count = loadable->GetRefCount();
  if (count == 0) return 0;
  if (count == 1) RemoveType(loadable);
  loadable->Release();
  return count - 1;
}

// The loadable itself, then every listed dependent that says it depends on
// it, by these same steps; later dependency rows are skipped once an error is
// remembered, the rest of the row that failed still runs. Then the sink.
int CLomixTypesManager::Refresh(CLomixLoadable* loadable) {
  if (loadable == nullptr || Find(loadable) == 0) return 0;
  if (int rc = loadable->Refresh(); rc != 0) return rc;
  int firstError = 0;
  for (const TypeDependency& row : kTypeToType) {
    if (firstError != 0) break;
    if (row.changed != loadable->GetKind()) continue;
    CLomixList* dependents = ListOf(row.dependent);
    void* cursor = nullptr;
    for (void* e = dependents->GetFirstElement(&cursor); e; e = dependents->GetNextElement(&cursor)) {
      auto* dependent = static_cast<CLomixLoadable*>(e);
      if (!dependent->DependsOn(loadable)) continue;
      const int rc = Refresh(dependent);
      if (firstError == 0) firstError = rc;
    }
  }
  const int told = m_pRefreshSink ? m_pRefreshSink->Refresh(loadable) : 0;
  return firstError != 0 ? firstError : told;
}

void CLomixTypesManager::Clear() {
  for (CLomixList& list : m_Lists) {
    void* cursor = nullptr;
    for (void* e = list.GetFirstElement(&cursor); e; e = list.GetNextElement(&cursor))
      delete static_cast<CLomixLoadable*>(e);
    list.DeleteList();
  }
}
