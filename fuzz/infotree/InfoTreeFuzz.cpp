// Fuzz target of INFO_TREE sections: the input is the section's body, read
// into an object tree (once as a project, once as an import under a base
// group); every group built is then asked for its line, its viewpoint and
// its layer structure, and the tree is emptied.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/GroupsInstall.h"
#include "app/layers/tree/InfoTree.h"
#include "wximpl/string/String.h"

namespace {
class Services : public IAppServices {
 public:
  bool IsLoading() override { return true; }
  CString GetFlyFileVersion() override { return CString("4.06.000"); }
  CControlData* GetControlData(int id) override { return id == 1 ? tree : nullptr; }
  CControlData* tree = nullptr;
};

void Visit(CInfoTree& tree, HTREEITEM node) {
  for (; node; node = tree.m_TreeCtrl.GetNextSiblingItem(node)) {
    if (CGroupData* group = tree.GetGroupData(node)) {
      (void)group->GetStringToSave();
      (void)group->FlyToGroup();
      (void)group->GetFeature();
      (void)group->GetAnno();
      (void)group->GetLayerType();
      (void)group->GetLayerBoundingBox();
      group->SetVisibilityConditions(-1, 100);
    }
    Visit(tree, tree.m_TreeCtrl.GetChildItem(node));
  }
}

void LoadOnce(CInfoTree& tree, const std::string& text, int import) {
  COVProfile profile;
  if (!profile.SetFile(text.data(), text.size())) return;
  profile.m_bImport = import;
  try {
    tree.Load(profile, 0);
  } catch (const CProfileError&) {
  }
  Visit(tree, tree.m_TreeCtrl.GetRootItem());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSuppressMessages::m_bSuppressMessages = 1;
  static Services services;
  InstallAppServices(&services);
  InstallGroups();
  const std::string text = "[INFO_TREE]\n" + std::string(reinterpret_cast<const char*>(data), size);
  {
    CInfoTree tree;
    services.tree = &tree;
    LoadOnce(tree, text, 0);
    tree.SetBaseGroupForImport(tree.AddGroup("Layer1", 0, 0, 0));
    LoadOnce(tree, text, 1);
    tree.SetBaseGroupForImport(0);
    tree.UnLoad();
    services.tree = nullptr;
  }
  InstallAppServices(nullptr);
  return 0;
}
