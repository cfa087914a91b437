// A recording object tree and message center for the scene objects' tests:
// it installs itself for its lifetime, answers from its fields and keeps
// every call as text.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/objects/identity/SerialNum.h"
#include "app/objects/moveable/ArmyMan.h"
#include "app/objects/seams/MessageServices.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/tree/TreeData.h"

namespace orvtest {

// Stands in for the application's object tree and message center so that scene objects can run
// without either. The constructor registers the instance for both interfaces, so calls made
// through those services land here. Tests fill fields such as groups, routes and store beforehand,
// and read the recorded vectors afterwards. Objects are held as plain pointers and never deleted
// here, so the test keeps them alive while lookups may reach them.
class FakeObjectTree : public IObjectTreeServices, public IMessageServices {
 public:
  FakeObjectTree() {
    InstallObjectTreeServices(this);
    InstallMessageServices(this);
  }
  ~FakeObjectTree() override {
    // Both services are reset to null rather than to an earlier instance, so two of these trees
    // must not overlap in lifetime.
    InstallMessageServices(nullptr);
    InstallObjectTreeServices(nullptr);
  }
  FakeObjectTree(const FakeObjectTree&) = delete;
  FakeObjectTree& operator=(const FakeObjectTree&) = delete;

  bool HasTree() override { return hasTree; }
  void* Add(CTreeData* item, int, int, void* parent) override {
    // Only a root item that asks to join the selected group and has no path of its own takes
    // selectedGroup; a path already set is kept.
    if (!parent && item->m_bJoinSelectedGroup && item->m_strGroupPath.IsEmpty()) item->m_strGroupPath = CString(selectedGroup.c_str());
    // The item's own address serves as its node handle, so a test can compare selected or
    // addedUnder directly with an item.
    item->m_hNode = item;
    added.push_back(item);
    addedUnder.push_back(parent);
    calls.push_back("Add");
    return item;
  }
  int Remove(CTreeData* item) override {
    removed.push_back(item);
    return 1;
  }
  CString GetGroup(int index, int, void*& node) override {
    node = nullptr;
    auto it = groups.find(index);
    return it == groups.end() ? CString() : CString(it->second.c_str());
  }
  // The match is exact. With groups {0: "A", 1: "B"}, "B" gives index 1 and returns 1, "C" gives
  // -1 and 0, and an empty path with no group of that name gives -1 but still returns 1.
  int FindGroupIndex(int& index, const CString& path, int, void*) override {
    for (const auto& [i, name] : groups)
      if (name == static_cast<const char*>(path)) {
        index = i;
        return 1;
      }
    index = -1;
    return path.IsEmpty() ? 1 : 0;
  }
  void RefreshItem(CTreeData*) override { calls.push_back("RefreshItem"); }
  void SelectItem(void* node) override {
    selected = node;
    calls.push_back("SelectItem");
  }
  CString GetBaseGroupPathForImport() override { return CString(importBase.c_str()); }

  void AddMessageEx(const MSG_STRUCT& message) override { messages.push_back(message); }
  void DisplayMessage(unsigned long owner, int id, const CString& objectId, CXMLTree* attributes) override {
    displayed.push_back(std::to_string(owner) + "/" + std::to_string(id) + "/" + static_cast<const char*>(objectId) +
                        (attributes ? "/tree" : "/none"));
  }
  int FindMessageDisplayKind(unsigned long, int id) override {
    auto it = messageKinds.find(id);
    return it == messageKinds.end() ? -1 : it->second;
  }
  void SetMessageInUse(unsigned id) override { inUse.push_back(id); }
  CSerialNum* FindRouteSerial(unsigned long serial, unsigned long instance) override {
    calls.push_back("FindRoute");
    for (CSerialNum* route : routes)
      if (route->IsEqualSerial(serial, instance)) return route;
    return nullptr;
  }
  CSerialNum* FindStoreSerial(unsigned long serial, unsigned long instance) override {
    calls.push_back("FindStore");
    for (CSerialNum* entry : store)
      if (entry->IsEqualSerial(serial, instance)) return entry;
    return nullptr;
  }
  CSerialNum* FindStoreSerialText(const CString& text) override {
    for (CSerialNum* entry : store)
      if (entry->GetUniqSerial() == text) return entry;
    return nullptr;
  }
  void SetStoreEntryLinkedObjectID(const CString& text, const CString& id) override {
    // An unknown text gives a null entry, and the cast then yields null too, so this does nothing,
    // as it does for an entry that is not an IArmyMan.
    if (auto* entry = dynamic_cast<IArmyMan*>(FindStoreSerialText(text))) entry->SetLinkedObjectID(id);
  }

  bool hasTree = true;
  std::string selectedGroup = "Selected";
  std::string importBase;
  std::map<int, std::string> groups;
  std::map<int, int> messageKinds;
  std::vector<CSerialNum*> routes;
  std::vector<CSerialNum*> store;
  // Remove leaves this list alone, so it holds every item ever added, index for index with
  // addedUnder.
  std::vector<CTreeData*> added;
  std::vector<void*> addedUnder;  // the parent each Add was given
  std::vector<CTreeData*> removed;
  std::vector<MSG_STRUCT> messages;
  std::vector<std::string> displayed;
  std::vector<unsigned> inUse;
  std::vector<std::string> calls;
  void* selected = nullptr;
};

}  // namespace orvtest
