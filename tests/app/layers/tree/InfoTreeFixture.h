// A small world for the object tree's tests: application services that
// record the tree's reports to the page and answer the loading and closing
// marks and the registered controls, and objects that record the commands
// they get (and destroy themselves on the delete command, as scene objects
// do through the store).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/layers/groups/GroupsInstall.h"
#include "app/layers/tree/InfoTree.h"
#include "app/objects/tree/TreeData.h"
#include "tests/app/base/FakeAppServices.h"

namespace orvtest {

class TreeAppServices : public FakeAppServices {
 public:
  bool IsClosing() override { return closing; }
  CControlData* GetControlData(int id) override {
    auto it = controls.find(id);
    return it == controls.end() ? nullptr : it->second;
  }
  void NotifyTreeAction(unsigned long node, int action) override { actions.emplace_back(node, action); }

  bool closing = false;
  std::map<int, CControlData*> controls;
  std::vector<std::pair<unsigned long, int>> actions;
};

// An object of the tree: the commands it gets go to the log as
// "name:command"; with selfDelete the delete command destroys it.
class TreeObject : public CTreeData {
 public:
  TreeObject(const char* name, int index, std::vector<std::string>& log, bool selfDelete = false)
      : CTreeData(1), m_Log(log), m_bSelfDelete(selfDelete) {
    m_strDescription = CString(name);
    m_nItemIndex = index;
  }
  ~TreeObject() override { m_Log.push_back(std::string(m_strDescription) + ":gone"); }
  int LoadMenu(CMenu*) override { return 0; }
  int GetIconIndex() override { return 0; }
  void OnCommand(unsigned command) override {
    m_Log.push_back(std::string(m_strDescription) + ":" + std::to_string(command));
    if (m_bThrowOnDelete && command == kCmdDelete) throw std::runtime_error("refused");
    if (m_bSelfDelete && command == kCmdDelete) delete this;
  }
  bool m_bThrowOnDelete = false;

 private:
  std::vector<std::string>& m_Log;
  bool m_bSelfDelete;
};

class InfoTreeFixture : public ::testing::Test {
 protected:
  InfoTreeFixture() { InstallGroups(); }
  // The texts of parent's children, in order.
  std::string Children(HTREEITEM parent) const {
    std::string text;
    for (HTREEITEM item = tree.m_TreeCtrl.GetChildItem(parent); item; item = tree.m_TreeCtrl.GetNextSiblingItem(item))
      text += std::string(text.empty() ? "" : " ") + static_cast<const char*>(tree.m_TreeCtrl.GetItemText(item));
    return text;
  }
  // A heap object that destroys itself when deleted from the tree.
  TreeObject* NewObject(const char* name, int index) { return new TreeObject(name, index, log, true); }

  TreeAppServices app;
  std::vector<std::string> log;
  CInfoTree tree;
};

}  // namespace orvtest
