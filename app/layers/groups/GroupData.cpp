/*
 * Keeps the data of a group in the object tree and works out which groups act as a layer or as its
 * feature and annotation children. Client data text is the source: SetClientData stores it,
 * DeriveFlags turns it into flags, and child groups that own a layer object receive a copy. A
 * group reaches the tree through its parent item, so one without an item has no node and no
 * children to walk. Layer setters are forwarded down to the groups that own a layer object.
 * Deleting a node ends its group data too, which dictates the order of steps in the delete
 * methods.
 */
#include "app/layers/groups/GroupData.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/base/services/AppServices.h"
#include "app/layers/groups/GroupLayerData.h"
#include "app/layers/groups/GroupTree.h"
#include "app/locations/Spot.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/tree/TreeData.h"
#include "app/objects/tree/TreeItem.h"
#include "wximpl/xml/XMLNode.h"

int CGroupData::m_RootSortMode = 3;

namespace {
CGroupData* MakeGroupData(CTreeItem* item) { return (new CGroupData())->SetParentItem(item); }
void FreeGroupData(CGroupData* data) { delete data; }
CGroupData* AdoptGroupData(CGroupData* data, CTreeItem* item) { return data->SetParentItem(item); }
void SetGroupStreamedLayer(CGroupData* data, CStreamedLayer* layer) { data->SetStreamedLayer(layer); }
CStreamedLayer* GetGroupStreamedLayer(CGroupData* data) { return data->GetStreamedLayer(); }

// The commands a group sends to its first object or location.
constexpr unsigned kCmdPlayObject = 34310;
// The height mode that asks an object for its height in its stored mode.
constexpr int kStoredHeightMode = 999;
// The pitch of a viewpoint made from a group's first object.
constexpr double kObjectViewPitch = -50.0;
// What a layer's own description holds.
constexpr const char* kLayerPropertyElement = "layer_property";

bool HasKey(CXMLTree& tree, const char* key) { return tree.m_pRoot->GetNode(key) != nullptr; }

int IntKey(CXMLTree& tree, const char* key) {
  // Starts at 0 so that a key GetKey does not fill in reads as off.
  int value = 0;
  tree.m_pRoot->GetKey(key, &value);
  return value;
}
}  // namespace

// CTreeItem takes plain function pointers, so the small free functions above wrap the constructor,
// the destructor and the member calls.
void CGroupData::InstallInTreeItems() {
  CTreeItem::SetGroupDataMaker(&MakeGroupData, &FreeGroupData);
  CTreeItem::SetGroupDataLinks(&AdoptGroupData, &SetGroupStreamedLayer, &GetGroupStreamedLayer);
}

CGroupData::CGroupData() : m_Location(0) {}

// The view may still be playing the location embedded in this group. The camera is stopped and the
// pointer cleared before m_Location is destroyed, or the view would keep a pointer to a dead
// member.
CGroupData::~CGroupData() {
  IViewServices& view = ViewServices();
  if (view.GetCurrentPlay() == static_cast<CTreeData*>(&m_Location)) {
    view.StopCamera();
    view.SetCurrentPlay(nullptr);
  }
}

// --- Identity, navigation and lock ---

void* CGroupData::GetNode() const { return m_pParentItem ? m_pParentItem->GetNode() : nullptr; }

CString CGroupData::GetName() const { return grouptree::TextOf(GetNode()); }

CGroupData* CGroupData::GetParentGroup() const {
  void* node = GetNode();
  void* parent = node ? grouptree::Parent(node) : nullptr;
  return parent ? grouptree::GroupOf(parent) : nullptr;
}

// Visits direct children only and skips nodes without group data. The callback cannot end the
// walk, so searches keep their own found flag. The next sibling is read after f returns, so f must
// not delete the child it is given.
template <class F> void CGroupData::ForEachChildGroup(F f) const {
  void* node = GetNode();
  if (!node || !grouptree::Tree()) return;
  for (void* child = grouptree::FirstChild(node); child; child = grouptree::NextSibling(child))
    if (CGroupData* group = grouptree::GroupOf(child)) f(group);
}

CGroupData* CGroupData::GetGroupChild(int which) const {
  CGroupData* found = nullptr;
  int seen = 0;
  ForEachChildGroup([&](CGroupData* group) {
    // Counts groups from 0. With which = 1 the first group compares 0 and the second compares 1
    // and is kept. A negative or too large index leaves found null.
    if (!found && seen++ == which) found = group;
  });
  return found;
}

int CGroupData::GetGroupChildrenCount() const {
  int count = 0;
  ForEachChildGroup([&](CGroupData*) { ++count; });
  return count;
}

// Counts objects as well as groups, unlike GetGroupChildrenCount. A streamed layer reports 0
// whatever its node holds.
int CGroupData::GetChildrenCount() const {
  void* node = GetNode();
  if (IsStreamedLayer() || !node || !grouptree::Tree()) return 0;
  int count = 0;
  for (void* child = grouptree::FirstChild(node); child; child = grouptree::NextSibling(child)) ++count;
  return count;
}

namespace {
// Depth first: a child's own data is tested before its branch, and its branch before the next
// sibling. An object inside the first subgroup therefore comes ahead of one placed after that
// subgroup.
CTreeData* FirstTreeDataBelow(void* node) {
  for (void* child = grouptree::FirstChild(node); child; child = grouptree::NextSibling(child)) {
    if (CTreeData* data = grouptree::DataOf(child)) return data;
    if (CTreeData* data = FirstTreeDataBelow(child)) return data;
  }
  return nullptr;
}
}  // namespace

CTreeData* CGroupData::GetFirstTreeDataChild() const {
  void* node = GetNode();
  return node && grouptree::Tree() ? FirstTreeDataBelow(node) : nullptr;
}

int CGroupData::IsLocked() const { return m_pParentItem ? m_pParentItem->m_bLocked : 0; }

void CGroupData::SetLockedGroupIconIndex(int index) {
  m_nLockedGroupIconIndex = index;
  UpdateIcon();
}

// --- Location and visibility ---

CLocationData& CGroupData::GetLoaction() {
  // A layer and its direct child groups that own a layer object share the location of the layer,
  // so changing it through one of them changes it for all. A group with no root uses its own.
  CGroupData* root = GetRootLayer();
  return root ? root->m_Location : m_Location;
}

// A minimum of -1 or lower leaves the stored minimum as it is, while the maximum is taken in every
// case. Children get the raw pair and so apply the same test themselves. A group that owns a layer
// object passes the pair to it and does not go on to its child groups.
void CGroupData::SetVisibilityConditions(double minimum, double maximum) {
  if (minimum > -1.0) m_dMinVisibility = minimum;
  m_dMaxVisibility = maximum;
  if (m_pLayer) {
    m_pLayer->SetVisibilityConditions(minimum, maximum);
    return;
  }
  ForEachChildGroup([&](CGroupData* group) { group->SetVisibilityConditions(minimum, maximum); });
}

// Works for locked groups only and returns 1 once a command was sent. A distance of 0 means that
// no viewpoint is stored, and the first suitable direct child is used instead.
int CGroupData::FlyToGroup() {
  void* node = GetNode();
  if (!node || !IsLocked() || !grouptree::Tree()) return 0;
  CLocationData& location = GetLoaction();
  if (location.m_Spot.m_dDistance != 0.0) {
    location.OnCommand(CTreeData::kCmdFly);
    return 1;
  }
  for (void* child = grouptree::FirstChild(node); child; child = grouptree::NextSibling(child)) {
    CTreeData* data = grouptree::DataOf(child);
    if (!data) continue;
    const bool placeable = dynamic_cast<CMoveable2*>(data) != nullptr;
    const bool saved = dynamic_cast<CLocationData*>(data) != nullptr;
    if (!placeable && !saved) continue;
    unsigned command = CTreeData::kCmdFlyToObject;
    // The group's action picks the command: circling is the same for both kinds, a jump becomes
    // the play command for a placeable object and a plain jump for a saved location, and other
    // actions fly to the child.
    if (location.m_nAction == CLocationData::kActionCircle)
      command = CTreeData::kCmdCircle;
    else if (location.m_nAction == CLocationData::kActionJump)
      command = placeable ? kCmdPlayObject : CTreeData::kCmdJump;
    data->OnCommand(command);
    return 1;
  }
  return 0;
}

void CGroupData::InitLocation() {
  void* node = GetNode();
  CSpot& spot = m_Location.m_Spot;
  // A distance other than 0 marks a viewpoint already set, which must not be overwritten. If the
  // first data found is neither an object nor a location, the distance stays 0 and a later call
  // tries again.
  if (!node || !grouptree::Tree() || spot.m_dDistance != 0.0) return;
  CTreeData* first = GetFirstTreeDataChild();
  if (auto* object = dynamic_cast<CAttachmentMoveable*>(first)) {
    // Seen from its default viewing distance, from above at 50 degrees.
    spot.m_dDistance = object->m_dRadius;
    spot.m_dX = object->m_dX;
    spot.m_dY = object->m_dY;
    const double height = object->GetHeight(kStoredHeightMode);
    // Absolute height and height above ground have separate fields, so the type decides which one
    // receives the value.
    if (object->GetHeightType() == CSpot::kAbsolute) {
      spot.m_nHeightType = CSpot::kAbsolute;
      spot.m_dAbsoluteHeight = height;
    } else {
      spot.m_nHeightType = CSpot::kAboveGround;
      spot.m_dHeightAboveGround = height;
    }
    spot.m_dYaw = 0.0;
    spot.m_dPitch = kObjectViewPitch;
  } else if (auto* location = dynamic_cast<CLocationData*>(first)) {
    const CSpot& from = location->m_Spot;
    spot.m_dDistance = from.m_dDistance;
    spot.m_dX = from.m_dX;
    spot.m_dY = from.m_dY;
    spot.m_dHeightAboveGround = from.m_dHeightAboveGround;
    spot.m_dYaw = from.m_dYaw;
    spot.m_dPitch = from.m_dPitch;
  }
}

// --- Client data and layer description ---

void CGroupData::SetClientData(const CString& text, CString ns, int noFlags) {
  // Text given without a namespace counts as layer base info when it starts with the PlugData
  // element and its plug type is not negative. Find must return 0, so even one leading blank turns
  // the test off.
  if (ns.IsEmpty() && text.Find("<PlugData>") == 0) {
    CLayerXML view(text);
    if (view.GetPlugType() >= 0) ns = kLayerBaseInfo;
  }
  // Base info is kept twice, as a parsed tree and as text. Both are updated here, because
  // DeriveFlags reads the text and GetLayerBaseInfoXML hands out the tree.
  if (ns == kLayerBaseInfo) SetLayerBaseInfo(text);
  CTreeData::SetClientDataNamespace(m_strClientData, text, ns);
  // With noFlags set, the flags keep their former values until DeriveFlags runs again.
  if (!noFlags) DeriveFlags();
}

void CGroupData::SetClientData(CXMLTree& tree, CString ns, int noFlags) {
  SetClientData(XMLTreeToText(tree), ns, noFlags);
}

CString CGroupData::GetClientData(int, CString ns) const {
  if (m_strClientData.IsEmpty()) return CString();
  return CTreeData::GetClientDataNamespace(m_strClientData, ns);
}

void CGroupData::DeriveFlags() {
  const CString text = GetLayerBaseInfoStr();
  // One key tree serves every group, emptied and read again on each call.
  static CXMLTree keys;
  keys.ClearTree();
  if (!text.IsEmpty()) keys.ReadFromBuffer(text, text.GetLength());
  if (text.IsEmpty() || !HasKey(keys, "PlugData\\CLSID")) {
    // Without a class identifier the group is no layer, and the streamed, not-saved, attribute and
    // style flags go with the layer flag.
    m_nGroupFlags = 0;
    UpdateIcon();
    return;
  }
  // An assignment, not an OR: it drops every earlier group flag, so the ones below are built
  // afresh. If the StreamedLayer key is absent, the group ends up not streamed.
  m_nGroupFlags = kFlagLayer;
  m_nLayerFlags = IntKey(keys, "PlugData\\LayerFlags");
  if (HasKey(keys, "PlugData\\StreamedLayer")) SetStreamLayer(IntKey(keys, "PlugData\\StreamedLayer") != 0);
  // These four keys can only add bits to the LayerFlags value. A key holding 0 does not clear a
  // bit that LayerFlags already set.
  if (IntKey(keys, "PlugData\\ThinObjects")) m_nLayerFlags |= kLayerThinObjects;
  if (IntKey(keys, "PlugData\\UseZValue")) m_nLayerFlags |= kLayerUseZ;
  if (IntKey(keys, "PlugData\\DynamicAnnotationPlacement")) m_nLayerFlags |= kLayerDynamicAnnotation;
  if (IntKey(keys, "PlugData\\MinimizeTextDuplications")) m_nLayerFlags |= kLayerMinimizeTexts;
  // Presence is tested first because a missing key also reads as 0 and would otherwise mark the
  // layer as not saved.
  if (HasKey(keys, "PlugData\\SaveItems") && IntKey(keys, "PlugData\\SaveItems") == 0) m_nGroupFlags |= kFlagNotSaved;
  if (IntKey(keys, "PlugData\\FieldsSize")) {
    m_nGroupFlags |= kFlagAttributes;
    if (HasKey(keys, "StyleData\\LastApplied")) m_nGroupFlags |= kFlagStyle;
  }
  UpdateIcon();
  // Child groups that own a layer object take over the streamed state and the layer flags, so this
  // must come after both are final.
  ForEachChildGroup([&](CGroupData* group) {
    if (!group->m_pLayer) return;
    group->SetStreamLayer(IsStreamedLayer());
    group->m_nLayerFlags = m_nLayerFlags;
  });
}

int CGroupData::SetLayerBaseInfo(const CString& text) {
  // Cleared before the empty test, so empty text leaves an empty tree instead of the previous
  // content.
  m_LayerBaseInfo.ClearTree();
  if (text.IsEmpty()) return 0;
  return m_LayerBaseInfo.ReadFromBuffer(text, text.GetLength());
}

CXMLTree& CGroupData::GetLayerBaseInfoXML() {
  // Empty: no top element, or one without name, value and children.
  const CXMLNode* top = m_LayerBaseInfo.m_pRoot->m_pChild;
  // The text is parsed only when the tree is still empty; a filled tree is returned as it stands.
  if (!top || (!top->m_pName && !top->m_pValue && !top->m_pChild)) SetLayerBaseInfo(GetLayerBaseInfoStr());
  return m_LayerBaseInfo;
}

int CGroupData::GetPlugType() const {
  CLayerXML view(GetLayerBaseInfoStr());
  return view.GetPlugType();
}

// The result is the not-saved flag; whether the group is a layer goes to isLayer, which may be
// null.
int CGroupData::IsVirtualLayer(int* isLayer) const {
  if (isLayer) *isLayer = IsLayer();
  return (m_nGroupFlags & kFlagNotSaved) ? 1 : 0;
}

// Switching on also initialises an existing layer object. One created later is covered by
// CreateLayer(int), which checks the flag itself.
void CGroupData::SetStreamLayer(int on) {
  if (on) {
    m_nGroupFlags |= kFlagStreamed;
    if (m_pLayer) m_pLayer->InitStreamLayer();
  } else {
    m_nGroupFlags &= ~kFlagStreamed;
  }
}

// A layer is its own root, and a group that merely owns a layer object answers its parent group,
// which is null at the top of the tree. Other groups have no root, even when they lie deeper
// inside a layer; NearestLayer climbs for those.
CGroupData* CGroupData::GetRootLayer() {
  if (IsLayer()) return this;
  if (m_pLayer) return GetParentGroup();
  return nullptr;
}

tLayerBoundingBox CGroupData::GetLayerBoundingBox() {
  if (!GetRootLayer()) return tLayerBoundingBox{};
  CLayerXML view(this);
  return view.GetLayerBoundingBox();
}

// --- Feature-layer structure ---

namespace {
CGroupData::LayerMaker g_pLayerMaker = nullptr;
}  // namespace

void CGroupData::SetLayerMaker(LayerMaker maker) { g_pLayerMaker = maker; }

CGroupLayerData* CGroupData::CreateLayer() {
  // A second layer object would orphan the first: the group keeps its own.
  if (!m_pLayer && g_pLayerMaker) m_pLayer.reset(g_pLayerMaker(this));
  return m_pLayer.get();
}

// Null when the group has no layer object and no maker is registered. Kind 0 directly below a
// layer also marks the group as an annotation group.
CGroupLayerData* CGroupData::CreateLayer(int kind) {
  CGroupLayerData* layer = CreateLayer();
  if (!layer) return nullptr;
  if (kind == 0) {
    CGroupData* parent = GetParentGroup();
    if (parent && parent->IsLayer()) m_bAnnoGroup = 1;
  }
  layer->CreateMainStyle(kind);
  if (IsStreamedLayer()) layer->InitStreamLayer();
  return layer;
}

// Takes ownership in every case: null destroys the current object, and an object offered to a
// group that already has another is deleted, so the caller must not use it afterwards.
void CGroupData::SetGroupLayer(CGroupLayerData* layer) {
  if (!layer) {
    m_pLayer.reset();
    return;
  }
  // Without this test, passing the group's own object would delete it below while m_pLayer still
  // held it.
  if (layer == m_pLayer.get()) return;
  if (m_pLayer) {
    // A second layer object would orphan the first: the group keeps its own.
    delete layer;
    return;
  }
  m_pLayer.reset(layer);
  layer->m_pGroup = this;
}

// The caller becomes the owner. The object's m_pGroup still names this group until SetGroupLayer
// on the new group resets it.
CGroupLayerData* CGroupData::ReleaseGroupLayer() { return m_pLayer.release(); }

void CGroupData::Load() {
  if (m_pLayer) return;
  if (GetClientData(0, CGroupLayerData::kLayerPropInfo).Find(kLayerPropertyElement) != -1) {
    if (CGroupLayerData* layer = CreateLayer()) layer->Load();
  }
  CGroupData* parent = GetParentGroup();
  if (!parent || !parent->IsLayer()) return;
  // Done after the layer object is created, so that switching streaming on reaches it. The values
  // are copied from the parent, whose flags must be settled before its children load.
  SetStreamLayer(parent->IsStreamedLayer());
  // Copies the single not-saved bit both ways: a parent without it clears it here, and the other
  // group flags stay.
  m_nGroupFlags = (m_nGroupFlags & ~kFlagNotSaved) | (parent->m_nGroupFlags & kFlagNotSaved);
  m_nLayerFlags = parent->m_nLayerFlags;
}

// Without an own layer object the child groups are searched recursively until one gives a type
// other than -1 and 0. Children answering 0, 2, 5 give 2; if none qualifies, the last answer
// remains, so 0 then -1 gives -1.
int CGroupData::GetLayerType() const {
  if (m_pLayer) return m_pLayer->GetLayerType();
  int type = -1;
  bool found = false;
  ForEachChildGroup([&](CGroupData* group) {
    if (found) return;
    type = group->GetLayerType();
    found = type != -1 && type != 0;
  });
  return type;
}

CGroupLayerData* CGroupData::GetLayer(int type) {
  if (m_pLayer && m_pLayer->GetLayerType() == type) return m_pLayer.get();
  // The first child group of the type answers, with its own layer object
  // or none (its type may come from its own children).
  CGroupLayerData* found = nullptr;
  bool matched = false;
  ForEachChildGroup([&](CGroupData* group) {
    if (matched || group->GetLayerType() != type) return;
    matched = true;
    found = group->m_pLayer.get();
  });
  return found;
}

void CGroupData::SetAnnoToSecondeChild() {
  CGroupData* root = GetRootLayer();
  if (!root) return;
  // The root's own mark is cleared before the second child group gets it. Groups without a layer
  // object are passed over, since the mark lives in that object.
  if (root->m_pLayer) root->m_pLayer->m_bAnnotation = 0;
  if (CGroupData* second = root->GetSecondGroupChild(); second && second->m_pLayer) second->m_pLayer->m_bAnnotation = 1;
}

// Refuses only for a layer that has no layer object of its own while a direct child group has one.
int CGroupData::CanInsertObjects() const {
  if (!IsLayer() || m_pLayer) return 1;
  bool childLayer = false;
  ForEachChildGroup([&](CGroupData* group) { childLayer = childLayer || group->m_pLayer != nullptr; });
  return childLayer ? 0 : 1;
}

// A layer can be deleted as a whole, but its direct child groups cannot. Only the immediate parent
// is checked, so groups further down may go.
int CGroupData::CanDelete() const {
  if (IsLayer()) return 1;
  CGroupData* parent = GetParentGroup();
  return parent && parent->IsLayer() ? 0 : 1;
}

// A child group that owns a layer object is held in place by its parent, while the root itself and
// groups without a root may move.
int CGroupData::CanBeDrag() {
  CGroupData* root = GetRootLayer();
  return !root || root == this ? 1 : 0;
}

int CGroupData::CanDrop() {
  if (!IsLayer() || !HasKey(GetLayerBaseInfoXML(), "PlugData\\LayerType")) return 1;
  CGroupData* anno = GetAnno();
  return anno ? 0 : 1;
}

// On success this object has gone with its node, so the caller may use only the returned value.
int CGroupData::Delete() { return IsLayer() ? DeleteGroup(this) : 0; }

int CGroupData::DeleteGroup(CGroupData* group) {
  void* node = group ? group->GetNode() : nullptr;
  if (!node || !grouptree::Tree()) return 0;
  // The group data goes with its node: nothing of it may be used after.
  grouptree::DeleteBranch(node);
  return 1;
}

void CGroupData::DeleteChildrenObjects(int withGroups) {
  void* node = GetNode();
  if (!node || !grouptree::Tree()) return;
  // The children are listed first: deleting one changes the sibling links.
  std::vector<void*> children;
  for (void* child = grouptree::FirstChild(node); child; child = grouptree::NextSibling(child)) children.push_back(child);
  for (void* child : children) {
    if (grouptree::DataOf(child)) {
      grouptree::DeleteBranch(child);
    } else if (CGroupData* group = grouptree::GroupOf(child)) {
      // The recursion passes 0, so deeper groups are emptied but not removed by it; withGroups
      // decides only about the direct child groups of this call.
      group->DeleteChildrenObjects(0);
      if (withGroups) grouptree::DeleteItem(child);
    }
  }
}

// Moves the feature child's layer object up to the layer group, provided the layer has none and an
// annotation child exists. Afterwards GetFeature answers the layer itself and GetAnno answers
// null, so callers must fetch both groups before calling this.
void CGroupData::RaiseFeatureLayer() {
  CGroupData* root = NearestLayer();
  if (!root || root->m_pLayer || !root->GetAnno()) return;
  CGroupData* feature = root->GetFeature();
  if (!feature || feature == root) return;
  root->SetGroupLayer(feature->ReleaseGroupLayer());
}

void CGroupData::DeleteFeature() {
  CGroupData* root = NearestLayer();
  // Fetched before the raise, which would make GetFeature answer root and leave the emptied child
  // group undeleted.
  CGroupData* feature = GetFeature();
  RaiseFeatureLayer();
  // The group data goes with its node: this group may be the one deleted.
  if (feature && feature != root) DeleteGroup(feature);
}

void CGroupData::DeleteAnno() {
  CGroupData* anno = GetAnno();
  if (!anno) return;
  // The raise does nothing once the annotation child is gone, so it has to precede the deletion.
  RaiseFeatureLayer();
  DeleteGroup(anno);
}

int CGroupData::IsAnyClassificationUseAttrField(const CString& name) {
  // Either group may be null: a layer that owns its layer object has no annotation group, and
  // outside a layer both are missing.
  for (CGroupData* group : {GetFeature(), GetAnno()})
    if (group && group->m_pLayer && group->m_pLayer->IsAnyClassificationUseAttrField(name)) return 1;
  return 0;
}

// Stops at the first owner of a layer object on each branch. Called on a layer with a feature and
// an annotation child, it runs f on both; called on one of those children, on that one alone.
template <class F> void CGroupData::Forward(F f) {
  if (m_pLayer) {
    f(*m_pLayer);
    return;
  }
  ForEachChildGroup([&](CGroupData* group) { group->Forward(f); });
}

void CGroupData::SetProperty(const CString& name, const CFieldVariant& value) {
  Forward([&](CGroupLayerData& layer) { layer.SetProperty(name, value); });
}

void CGroupData::SetClassifiaction(const CString& name, const CString& xml) {
  Forward([&](CGroupLayerData& layer) { layer.SetClassifiaction(name, xml); });
}

void CGroupData::DisplayAs(int code) {
  Forward([&](CGroupLayerData& layer) { layer.DisplayAs(code); });
}

void CGroupData::SetDirtyFieldMap(const CFieldValueMap& values, int add) {
  Forward([&](CGroupLayerData& layer) { layer.SetDirtyFieldMap(values, add); });
}

void CGroupData::SetClassificationMap(const CClassificationMap& map, int add) {
  Forward([&](CGroupLayerData& layer) { layer.SetClassificationMap(map, add); });
}

void CGroupData::SetFeatureProperty() {
  Forward([](CGroupLayerData& layer) { layer.SetFeatureProperty(); });
}

void CGroupData::SetAnnotationProperty() {
  Forward([](CGroupLayerData& layer) { layer.SetAnnotationProperty(); });
}

void CGroupData::SetFeatureAndAnnoProperty() {
  Forward([](CGroupLayerData& layer) { layer.SetFeatureAndAnnoProperty(); });
}

// The search starts with the group itself, so a layer answers itself; null means that no ancestor
// is a layer either.
CGroupData* CGroupData::NearestLayer() {
  CGroupData* group = this;
  while (group && !group->IsLayer()) group = group->GetParentGroup();
  return group;
}

CGroupData* CGroupData::GetFeature() {
  CGroupData* layer = NearestLayer();
  if (!layer) return nullptr;
  // A layer that owns the layer object is its own feature group. Otherwise the first direct child
  // whose object is not marked as annotation is taken.
  if (layer->m_pLayer) return layer;
  CGroupData* feature = nullptr;
  layer->ForEachChildGroup([&](CGroupData* group) {
    if (!feature && group->m_pLayer && !group->m_pLayer->m_bAnnotation) feature = group;
  });
  return feature;
}

CGroupData* CGroupData::GetAnno() {
  CGroupData* layer = NearestLayer();
  // Owning the layer object rules out an annotation group, whatever the children hold.
  if (!layer || layer->m_pLayer) return nullptr;
  CGroupData* anno = nullptr;
  layer->ForEachChildGroup([&](CGroupData* group) {
    if (!anno && group->m_pLayer && group->m_pLayer->m_bAnnotation) anno = group;
  });
  return anno;
}

// Builds one line of tagged parts. A locked group of colour 255 starts with " (Grp) 1 255"; the
// ACTION part follows only when an action is set, so a reader must go by the tags and not by
// position.
CString CGroupData::GetStringToSave() {
  const CSpot& spot = m_Location.m_Spot;
  const int locked = IsLocked();
  // A group without a parent item is written with colour 16777215.
  const int colour = m_pParentItem ? static_cast<int>(m_pParentItem->m_nColor) : 0xFFFFFF;
  std::string text;
  // Room for the longest part: a double printed by %lf takes at most 317 characters, and nine of
  // them make 2853.
  char part[4096];
  std::snprintf(part, sizeof part, " (%s) %d %d", "Grp", locked, colour);
  text += part;
  if (m_Location.m_nAction != CLocationData::kActionNone) {
    std::snprintf(part, sizeof part, " (%s) %d %d", "ACTION", m_Location.m_nAction, -1);
    text += part;
  }
  const bool absolute = spot.m_nHeightType == CSpot::kAbsolute;
  // The arguments must keep the order of the format. Grp2 carries the height above ground in
  // either case, while Grp3 carries the height type and the height in force, with type 0 for
  // anything but absolute. Doubles keep six decimals, so 1.23456789 is saved as 1.234568.
  std::snprintf(part, sizeof part, " (%s) %lf %lf %lf %lf %lf %lf %d (%s) %d %lf (%s) %d (%s) %lf %lf", "Grp2",
                spot.m_dX, spot.m_dY, spot.m_dHeightAboveGround, spot.m_dDistance, spot.m_dYaw, spot.m_dPitch,
                m_nLockedGroupIconIndex, "Grp3", absolute ? CSpot::kAbsolute : 0,
                absolute ? spot.m_dAbsoluteHeight : spot.m_dHeightAboveGround, "Grp4", m_nSortMode, "Vis",
                m_dMinVisibility, m_dMaxVisibility);
  text += part;
  return CString(text.c_str());
}
