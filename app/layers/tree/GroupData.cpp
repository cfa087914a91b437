/*
 * Hands the tree items a maker and a deleter for their group data.
 */
#include "app/layers/tree/GroupData.h"

#include "app/objects/tree/TreeItem.h"

namespace {
CGroupData* MakeGroupData(CTreeItem* item) { return (new CGroupData())->SetParentItem(item); }
void FreeGroupData(CGroupData* data) { delete data; }
}  // namespace

void CGroupData::InstallInTreeItems() { CTreeItem::SetGroupDataMaker(&MakeGroupData, &FreeGroupData); }

// Reads the item's flag on each call, keeping no copy that could go stale.
int CGroupData::IsLocked() const { return m_pParentItem ? m_pParentItem->m_bLocked : 0; }
