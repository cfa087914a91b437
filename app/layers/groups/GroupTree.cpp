#include "app/layers/groups/GroupTree.h"

namespace grouptree {
CInfoTree* Tree() { return nullptr; }
void* FirstChild(void*) { return nullptr; }
void* NextSibling(void*) { return nullptr; }
void* Parent(void*) { return nullptr; }
CGroupData* GroupOf(void*) { return nullptr; }
CTreeData* DataOf(void*) { return nullptr; }
CString TextOf(void*) { return CString(); }
void BeginSection(CInfoTree&, int) {}
void LoadContainer(CInfoTree&, COVProfile&) {}
void SetDefaultContainer(CInfoTree&) {}
int GetNameIndex(CInfoTree&) { return 0; }
void SetNameIndex(CInfoTree&, int) {}
void SetTableValid(CInfoTree&, bool) {}
CString ImportBasePath(CInfoTree&) { return CString(); }
bool TablePath(CInfoTree&, int, CString&) { return false; }
void AddTableEntry(CInfoTree&, const CString&, void*) {}
void* InsertGroup(CInfoTree&, const CString&, int, int, int) { return nullptr; }
}  // namespace grouptree
