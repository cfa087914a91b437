#include "app/layers/groups/GroupTree.h"

namespace grouptree {
CInfoTree* Tree() { return nullptr; }
void* FirstChild(void*) { return nullptr; }
void* NextSibling(void*) { return nullptr; }
void* Parent(void*) { return nullptr; }
CGroupData* GroupOf(void*) { return nullptr; }
CTreeData* DataOf(void*) { return nullptr; }
CString TextOf(void*) { return CString(); }
}  // namespace grouptree
