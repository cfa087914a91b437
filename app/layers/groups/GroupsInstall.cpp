/*
 * Registers this folder's functions with the object tree, which calls back through them for group
 * data, lock state, layer state and the project section.
 */
#include "app/layers/groups/GroupsInstall.h"

#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/InfoTreeSection.h"
#include "app/layers/tree/InfoTree.h"

namespace {

// A group without group data takes no new objects, as a locked one.
bool IsGroupLocked(CInfoTree& tree, HTREEITEM group) {
  CGroupData* data = tree.GetGroupData(group);
  return !data || data->IsLocked();
}

// Asks the root layer, so a sub-group holding a layer object answers with its parent's streaming
// state.
bool IsGroupInStreamedLayer(CInfoTree& tree, HTREEITEM group) {
  CGroupData* data = tree.GetGroupData(group);
  CGroupData* root = data ? data->GetRootLayer() : nullptr;
  return root && root->IsStreamedLayer();
}

// -1 means no group data, as 0 is a valid set of flags.
int LayerFlags(CInfoTree& tree, HTREEITEM group) {
  CGroupData* data = tree.GetGroupData(group);
  return data ? data->GetLayerFlags() : -1;
}

}  // namespace

void InstallGroups() {
  CGroupData::InstallInTreeItems();
  CInfoTree::SetSectionReader(&LoadInfoTreeSection);
  CInfoTree::SetGroupQuestions(&IsGroupLocked, &IsGroupInStreamedLayer);
  CInfoTree::SetLayerFlagsQuestion(&LayerFlags);
}
