// CGroupData: the data of a group of the object tree, kept by the group's
// tree item (made on the first request, freed with the item): the lock and
// colour (on the item), the icon of a locked group, the group's own
// viewpoint with an action (a saved location of kind 0), a visibility
// range, a sort mode, and client data in namespaces. The client data's
// layer description ("LayerBaseInfo", see CLayerXML) makes the group a
// feature layer and sets its group and layer flags; a feature layer owns its
// layer object (CGroupLayerData) and answers the layer machinery's
// questions about the structure of its sub-layers.
//
// The group reaches its children and parent through the object tree
// (OvGetSafeControl<CInfoTree*>); a group of an item outside a tree, or
// while there is no tree, has neither.
// Threads: the browser's thread only.
#pragma once

#include <memory>

#include "app/layers/groups/LayerXML.h"
#include "app/locations/LocationData.h"
#include "wximpl/string/String.h"
#include "wximpl/xml/XMLTree.h"

class CClassificationMap;
class CFieldValueMap;
class CFieldVariant;
class CGroupLayerData;
class CStreamedLayer;
class CTreeData;
class CTreeItem;

class CGroupData {
 public:
  // Group flag bits.
  static constexpr int kFlagLayer = 1;        // a feature layer
  static constexpr int kFlagStreamed = 2;     // the layer streams
  static constexpr int kFlagNotSaved = 4;     // the layer's items are not written
  static constexpr int kFlagAttributes = 8;   // the layer has sized attribute fields
  static constexpr int kFlagStyle = 0x10;     // a style was applied
  // Layer flag bits.
  static constexpr int kLayerDynamicAnnotation = 1;
  static constexpr int kLayerThinObjects = 2;
  static constexpr int kLayerMinimizeTexts = 4;
  static constexpr int kLayerUseZ = 8;
  // The icon shown for a locked group is the stored index plus this.
  static constexpr int kLockedIconBase = 11;
  // The namespace of the layer description.
  static constexpr const char* kLayerBaseInfo = "LayerBaseInfo";

  CGroupData();
  virtual ~CGroupData();
  CGroupData(const CGroupData&) = delete;
  CGroupData& operator=(const CGroupData&) = delete;

  // Lets the tree items make and free group data; the application (and a
  // test) calls it before the object tree asks an item for its group.
  static void InstallInTreeItems();

  // --- Identity, navigation and lock ---
  CGroupData* SetParentItem(CTreeItem* item) {
    m_pParentItem = item;
    return this;
  }
  CTreeItem* GetParentItem() const { return m_pParentItem; }
  // The group's node (null without parent item).
  void* GetNode() const;
  // The text of the group's node; empty without a tree.
  CString GetName() const;
  // The group data of the parent node; null at the top level.
  CGroupData* GetParentGroup() const;
  CGroupData* GetFirstGroupChild() const { return GetGroupChild(0); }
  CGroupData* GetSecondGroupChild() const { return GetGroupChild(1); }
  int GetGroupChildrenCount() const;
  // The number of children; 0 for a streamed layer.
  int GetChildrenCount() const;
  // The first object in a depth-first walk of the children.
  CTreeData* GetFirstTreeDataChild() const;
  // The parent item's locked flag (0 without parent item).
  int IsLocked() const;
  void SetLockedGroupIconIndex(int index);
  // The stored index plus 11 (any stored index comes from a project file:
  // the sum wraps rather than overflows).
  int GetLockedGroupIconIndex() const {
    return static_cast<int>(static_cast<unsigned>(m_nLockedGroupIconIndex) + kLockedIconBase);
  }
  void UpdateIcon() {}

  // --- Location and visibility ---
  // The location to use: the root layer's when the group has a root layer.
  CLocationData& GetLoaction();
  CLocationData& GetOwnLocation() { return m_Location; }
  // Stores the range (the minimum only when it is above -1) and hands it to
  // the feature layer, or else to every child group.
  void SetVisibilityConditions(double minimum, double maximum);
  double GetMinVisibility() const { return m_dMinVisibility; }
  double GetMaxVisibility() const { return m_dMaxVisibility; }
  // A locked group flies to its viewpoint or sends its first object or
  // location the command its action asks for; 1 when a command was sent.
  int FlyToGroup();
  // Derives the group's viewpoint from its first object (nothing calls it).
  void InitLocation();
  int GetSortMode() const { return m_nSortMode; }
  void SetSortMode(int mode) { m_nSortMode = mode; }

  // --- Client data and layer description ---
  // Stores text as the client data's part for ns; a text beginning with
  // "<PlugData>" that names a known plug-in goes to "LayerBaseInfo" when ns
  // is empty. Unless noFlags, the flags follow the layer description.
  void SetClientData(const CString& text, CString ns, int noFlags);
  void SetClientData(CXMLTree& tree, CString ns, int noFlags);
  CString GetClientData(int index, CString ns) const;
  const CString& GetAllClientData() const { return m_strClientData; }
  CString GetLayerBaseInfoStr() const { return GetClientData(0, kLayerBaseInfo); }
  // Empties the layer description and parses text into it; the parse result.
  int SetLayerBaseInfo(const CString& text);
  // The layer description, parsed again from the client data when empty.
  CXMLTree& GetLayerBaseInfoXML();
  int GetPlugType() const;
  int IsLayer() const { return m_nGroupFlags & kFlagLayer; }
  int IsStreamedLayer() const { return (m_nGroupFlags & kFlagStreamed) ? 1 : 0; }
  int IsLayerWithAttrib() const { return (m_nGroupFlags & kFlagAttributes) ? 1 : 0; }
  int IsLayerWithStyle() const { return (m_nGroupFlags & kFlagStyle) ? 1 : 0; }
  int IsVirtualLayer(int* isLayer) const;
  int GetGroupFlags() const { return m_nGroupFlags; }
  int GetLayerFlags() const { return m_nLayerFlags; }
  void SetStreamLayer(int on);
  CGroupData* SetStreamedLayer(CStreamedLayer* layer) {
    m_pStreamedLayer = layer;
    return this;
  }
  CStreamedLayer* GetStreamedLayer() const { return m_pStreamedLayer; }
  // The group itself when it is a feature layer; its parent group when it
  // holds a layer object without being marked a layer; else null.
  CGroupData* GetRootLayer();
  // The root layer's user bounding box; zeros without a root layer.
  tLayerBoundingBox GetLayerBoundingBox();

  // --- Feature-layer structure ---
  // The maker of layer objects (the feature layers install theirs); null
  // makes none.
  using LayerMaker = CGroupLayerData* (*)(CGroupData* group);
  static void SetLayerMaker(LayerMaker maker);
  // Creates the group's layer object (a group that has one keeps it); null
  // while no maker is installed.
  CGroupLayerData* CreateLayer();
  CGroupLayerData* CreateLayer(int kind);
  CGroupLayerData* GetGroupLayer() const { return m_pLayer.get(); }
  // Takes the layer object over (null deletes the held one). A group that
  // holds one keeps it and the offered one is deleted: a second layer
  // object would orphan the first.
  void SetGroupLayer(CGroupLayerData* layer);
  // Hands the held layer object over without deleting it; null for none.
  CGroupLayerData* ReleaseGroupLayer();
  // Without a layer object: makes one when the client data's
  // "LayerPropInfo" part holds "layer_property" and lets it read itself.
  // Under a feature layer the group then takes the parent's streamed and
  // not-saved bits and its layer flags.
  void Load();
  int IsAnnotationGroup() const { return m_bAnnoGroup; }
  // The layer's type; without one the first child group type that is
  // neither -1 nor 0, else the last one examined; -1 without child groups.
  int GetLayerType() const;
  // The own layer object when its type is type; else that of the first
  // child group of that layer type; null.
  CGroupLayerData* GetLayer(int type);
  // The feature and annotation sub-layers of the nearest feature layer at
  // or above the group; null when there is none.
  CGroupData* GetFeature();
  CGroupData* GetAnno();
  // On a root layer: its own layer object loses the annotation flag, the
  // second child group's layer object gets it.
  void SetAnnoToSecondeChild();
  // What the tree lets the user do with the group.
  int CanInsertObjects() const;
  int CanDelete() const;
  int CanMove() const { return CanDelete(); }
  int CanBeDrag();
  int CanDrop();
  // A feature layer deletes itself with its objects (the group data goes
  // with its node); 0 for any other group.
  int Delete();
  // Deletes the group's branch with its objects; 0 for none or without tree.
  static int DeleteGroup(CGroupData* group);
  // Deletes every child object with its branch; empties every child group
  // the same way and, with withGroups, deletes it.
  void DeleteChildrenObjects(int withGroups);
  // Delete the feature sub-layer (never the root layer itself) or the
  // annotation sub-layer with their objects. While an annotation sub-layer
  // exists, the feature sub-layer's layer object first moves up to the
  // root layer.
  void DeleteFeature();
  void DeleteAnno();
  // 1 when the feature's or the annotation's layer object uses the
  // attribute field in a classification.
  int IsAnyClassificationUseAttrField(const CString& name);

  // --- Forwarding: to the own layer object, else to every child group in
  // order (and so on down) ---
  void SetProperty(const CString& name, const CFieldVariant& value);
  void SetClassifiaction(const CString& name, const CString& xml);
  void DisplayAs(int code);
  void SetDirtyFieldMap(const CFieldValueMap& values, int add);
  void SetClassificationMap(const CClassificationMap& map, int add);
  void SetFeatureProperty();
  void SetAnnotationProperty();
  void SetFeatureAndAnnoProperty();

  // --- Layer resource copying (app/layers/featurelayer/LayerResources.cpp) ---
  // Copies the layer's files into the object store's resource folder and
  // rewrites the layer name in clientData's "LayerBaseInfo" part when the
  // plug type gives a new one; 0 without layer description or when the
  // main file could not be copied (after the warning).
  int CopyLayerResources(CString& clientData);
  // Copies one regular file (a missing source counts as copied) or one
  // folder's regular files; 1 or 0.
  static int CopyResource(const CString& source, const CString& destination, int folder);
  // The warning 20124 with source and destination; 0.
  static int DisplayWarning(const CString& source, const CString& destination);

  // The group part of a tree-section line.
  CString GetStringToSave();

  // The root sort mode of the tree section (nothing reads it).
  static int m_RootSortMode;

 private:
  CGroupData* GetGroupChild(int which) const;
  CGroupData* NearestLayer();
  // Applies f to every child group in order.
  template <class F> void ForEachChildGroup(F f) const;
  // Applies f to the own layer object, or else to every child group.
  template <class F> void Forward(F f);
  // Moves the feature sub-layer's layer object up to the root layer while
  // an annotation sub-layer exists.
  void RaiseFeatureLayer();
  void DeriveFlags();

  CTreeItem* m_pParentItem = nullptr;
  CXMLTree m_LayerBaseInfo;
  int m_bAnnoGroup = 0;
  int m_nLockedGroupIconIndex = 0;
  int m_nSortMode = 3;
  CLocationData m_Location;
  CString m_strClientData;
  CStreamedLayer* m_pStreamedLayer = nullptr;
  int m_nLayerFlags = 0;
  int m_nGroupFlags = 0;
  double m_dMinVisibility = 0.0;
  double m_dMaxVisibility = 0.0;
  std::unique_ptr<CGroupLayerData> m_pLayer;
};
