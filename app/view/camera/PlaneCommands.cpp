// CPlane: the object tree's play commands. Each Update tells whether its
// command is available for the item selected in the tree; the On commands
// play a locked group or send the item its command and make it the item
// played. Without an object tree nothing is available and the commands do
// nothing.
#include "app/layers/groups/GroupData.h"
#include "app/layers/tree/InfoTree.h"
#include "app/objects/analysis/VideoOnTerrain.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/objects/tree/TreeData.h"
#include "app/view/camera/Plane.h"
#include "app/view/route/Route.h"

namespace {

constexpr unsigned kCmdPause = 34002;
constexpr unsigned kCmdRecord = 34003;

}  // namespace

CTreeData* CPlane::SelectedTreeData() const {
  CInfoTree* tree = OvGetSafeControl<CInfoTree*>(1);
  return tree ? tree->GetTreeData(tree->m_TreeCtrl.GetSelectedItem()) : nullptr;
}

CGroupData* CPlane::SelectedLockedGroup() const {
  CInfoTree* tree = OvGetSafeControl<CInfoTree*>(1);
  const HTREEITEM node = tree ? tree->m_TreeCtrl.GetSelectedItem() : 0;
  if (!node || !tree->IsGroupItem(node)) return nullptr;
  CGroupData* group = tree->GetGroupData(node);
  return group && group->IsLocked() ? group : nullptr;
}

int CPlane::UpdatePlay() {
  if (SelectedLockedGroup()) return 1;
  CTreeData* item = SelectedTreeData();
  return item && item->CanPlay();
}

int CPlane::UpdateRotatePlay() {
  CTreeData* item = SelectedTreeData();
  return item && item->CanRotatePlay();
}

// A route plays that is not a pattern route (type 2).
bool CPlane::PlaysWaypointRoute() const {
  return m_pRoute && m_pRoute->IsPlaying(-1) && m_pRoute->GetCurrentRouteType() != CRouteData::kTypePattern;
}

int CPlane::UpdatePause() { return PlaysWaypointRoute(); }

int CPlane::UpdateStop() { return m_pCurrentPlay != nullptr || PlaysWaypointRoute(); }

int CPlane::UpdateRewind() {
  auto* video = dynamic_cast<CVideoOnTerrain*>(SelectedTreeData());
  return video && video->CanSeek();
}

int CPlane::UpdateFastForward() { return UpdateRewind(); }

void CPlane::OnPlay() {
  if (CGroupData* group = SelectedLockedGroup()) {
    group->FlyToGroup();
    return;
  }
  CTreeData* item = SelectedTreeData();
  if (!item) return;
  item->OnCommand(CTreeData::kCmdFly);
  m_pCurrentPlay = item;
}

void CPlane::OnRotatePlay() {
  CTreeData* item = SelectedTreeData();
  if (!item || !item->CanRotatePlay()) return;
  EndPlay();
  item->OnCommand(CTreeData::kCmdCircle);
  m_pCurrentPlay = item;
}

void CPlane::OnPause() {
  if (CTreeData* item = SelectedTreeData()) item->OnCommand(kCmdPause);
}

void CPlane::OnRecord() {
  CTreeData* item = SelectedTreeData();
  if (item && item->CanRecord()) item->OnCommand(kCmdRecord);
}
