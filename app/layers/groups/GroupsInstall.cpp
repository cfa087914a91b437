#include "app/layers/groups/GroupsInstall.h"

#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/InfoTreeSection.h"
#include "app/layers/tree/InfoTree.h"

void InstallGroups() {
  CGroupData::InstallInTreeItems();
  CInfoTree::SetSectionReader(&LoadInfoTreeSection);
}
