// The seams through which the scene objects reach the object tree and the
// lists that keep identities (routes, the store), all of which lie above
// this layer (the message center has its own, MessageServices.h). The
// object-tree and route issues install the real implementations; tests
// install recording fakes. The defaults answer as an application without an
// object tree, routes or store: HasTree() is false, so a tree item's
// load warns "Fatal error: (Info Tree 01)".
//
// Installing keeps the pointer, not the object: the installer keeps it alive
// until it installs null (which restores the default).
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CSerialNum;
class CTreeData;

class IObjectTreeServices {
 public:
  virtual ~IObjectTreeServices() = default;

  // --- The object tree ---
  // Whether the object tree exists.
  virtual bool HasTree() { return false; }
  // Puts the item into the tree under parent (null: its group path, or the
  // selected group); the item's node is set by the tree.
  virtual void* Add(CTreeData* /*item*/, int /*a*/, int /*b*/, void* /*parent*/) { return nullptr; }
  // Takes the item's node out of the tree; 0 when it is not there.
  virtual int Remove(CTreeData* /*item*/) { return 0; }
  // The name of the group at index of the group table, and its node.
  virtual CString GetGroup(int /*index*/, int /*a*/, void*& node) {
    node = nullptr;
    return CString();
  }
  // The index of the group of path; 0 when the search fails.
  virtual int FindGroupIndex(int& /*index*/, const CString& /*path*/, int /*a*/, void* /*parent*/) { return 0; }
  virtual void* GetParentItem(void* /*node*/) { return nullptr; }
  virtual bool IsTreeItem(void* /*node*/) { return false; }
  virtual void RefreshItem(CTreeData* /*item*/) {}
  virtual void SelectItem(void* /*node*/) {}
  virtual void* GetSelectedGroupID() { return nullptr; }
  virtual CString GetSelectedGroup(void** node) {
    if (node) *node = nullptr;
    return CString();
  }
  // The path of the group under which an imported project's groups go
  // (empty: none).
  virtual CString GetBaseGroupPathForImport() { return CString(); }
  // The node of that group; null without one.
  virtual void* GetBaseGroupNodeForImport() { return nullptr; }
  // Whether a group takes no new objects: it is locked, or it has no group
  // data (the default: no tree, no data).
  virtual bool IsGroupLocked(void* /*group*/) { return true; }
  // Whether the group's root layer is a streamed layer.
  virtual bool IsGroupInStreamedLayer(void* /*group*/) { return false; }
  // Expands the selected group.
  virtual void SetExpandForSelected() {}
  // The layer flags of the group that holds the item (1 dynamic annotation
  // placement, 2 thin objects, 4 fewer repeated texts, 8 use Z value); -1
  // when the item has no group or the group no data.
  virtual int GetLayerFlagsOfItem(CTreeData* /*item*/) { return -1; }

  // --- The lists that keep identities ---
  // The route of the identity; null without one (or without routes).
  virtual CSerialNum* FindRouteSerial(unsigned long /*serial*/, unsigned long /*instance*/) { return nullptr; }
  // The store entry of the identity; null without one.
  virtual CSerialNum* FindStoreSerial(unsigned long /*serial*/, unsigned long /*instance*/) { return nullptr; }
  // The store entry of a unique text ("%u_%u"); null without one.
  virtual CSerialNum* FindStoreSerialText(const CString& /*text*/) { return nullptr; }
  // Hands the store entry of a unique text the linked object identifier
  // through the entry's own SetLinkedObjectID (a placeable object keeps
  // nothing, a light entry keeps the link); nothing without such an entry.
  virtual void SetStoreEntryLinkedObjectID(const CString& /*text*/, const CString& /*id*/) {}
};

// The installed services, or the defaults; never null.
IObjectTreeServices& ObjectTreeServices();
// Install an implementation; null restores the default.
void InstallObjectTreeServices(IObjectTreeServices* services);
