/*
 * Keeps what the object tree needs of an item and moves it between the item, its text record and
 * the tree. Load reads the placement, client data and description, then joins the tree;
 * GetStringToSave asks the tree for the group's current number and writes them back. Client data
 * is one string split into namespace sections by markers, and the attribute tree kept beside it is
 * derived from that string, so it is dropped whenever the string is replaced. Commands and
 * property changes update the item's own fields, and the tree is asked to redraw where its display
 * depends on them.
 */
#include "app/objects/tree/TreeData.h"

#include <string>

#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/objects/fields/FieldRegistry.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "wximpl/xml/XMLTree.h"

namespace {

constexpr const char* kTagDescription = "Dscrip";
constexpr const char* kTagTollTip = "TlTp";
constexpr const char* kTagOldTree = "InTr";
constexpr const char* kTagTree = "InTr2";
constexpr const char* kTagXML = "XML";
constexpr const char* kDefaultGroup = "Default Group";
constexpr const char* kMarkerStart = "<<!!NameSpace=";
constexpr const char* kAnnotation = "<FieldsData AnnotationID=\"";
constexpr const char* kRequestFID = "<RequestData><FID>";
constexpr const char* kFIDEnd = "</FID>";
// The warning style of a load without a tree.
constexpr unsigned kWarningStyle = 32;

std::string Std(const CString& text) { return std::string(static_cast<const char*>(text), text.GetLength()); }

// Made on the first call, so it does not depend on the order in which static objects of different
// files are initialised.
std::unique_ptr<CXMLTree>& StaticTree() {
  static std::unique_ptr<CXMLTree> tree;
  return tree;
}

}  // namespace

// --- The description and the tooltip ---

int CDescriptionData::Load(const CString& record) {
  CProfile profile;
  profile.SetBuffer(record);
  if (!profile.SetLabelInBuffer(CString(kTagDescription))) return 1;
  CString text;
  m_strDescription = TryReadString(profile, text) ? text : CString();
  return 1;
}

CString CDescriptionData::GetStringToSave() {
  CString text;
  text.Format(" (%s) <{>%s<}>", kTagDescription, static_cast<const char*>(m_strDescription));
  return text;
}

int CTollTipData::Load(const CString& record) {
  CProfile profile;
  profile.SetBuffer(record);
  CString text;
  if (profile.SetLabelInBuffer(CString(kTagTollTip)) && TryReadString(profile, text))
    m_strTollTip = CProfile::ConverLineToMultiLine(text);
  else
    m_strTollTip = CString();
  return 1;
}

CString CTollTipData::GetStringToSave() {
  CString text;
  text.Format(" (%s) <{>%s<}>", kTagTollTip, static_cast<const char*>(CProfile::ConverMultiLineToLine(m_strTollTip)));
  return text;
}

// --- The tree data ---

CTreeData::CTreeData(int entry) : m_nTreeEntry(entry) {}

// The derived parts are already destroyed here, so a virtual call on the item from within Remove
// would not reach their overrides.
CTreeData::~CTreeData() {
  IObjectTreeServices& tree = ObjectTreeServices();
  if (m_hNode && tree.HasTree()) tree.Remove(this);
}

int CTreeData::Load(const CString& record) {
  IObjectTreeServices& tree = ObjectTreeServices();
  if (!tree.HasTree()) {
    OvWarningMessage(kNoTreeWarning, kWarningStyle);
    return 0;
  }
  IAppServices& app = AppServices();
  CProfile profile;
  profile.SetBuffer(record);

  // The older item names its group by path. Its three values are taken together or not at all: one
  // bad value puts the item in the default group, at index 0 and hidden.
  if (profile.SetLabelInBuffer(CString(kTagOldTree))) {
    CString path;
    int index = 0, shown = 0;
    if (TryReadString(profile, path) && TryReadInt(profile, index) && TryReadInt(profile, shown)) {
      m_strGroupPath = path;
      m_nItemIndex = index;
      m_bShowInTree = shown;
      if (app.IsImporting()) {
        // An imported item goes below the base group: with base "A", the path "B\C" becomes
        // "A\B\C", and an empty path becomes "A".
        const CString base = tree.GetBaseGroupPathForImport();
        if (m_strGroupPath.IsEmpty())
          m_strGroupPath = base;
        // Without a base the path stays as it is: a leading backslash would
        // name no group, and the item would land at the top of the tree.
        else if (!base.IsEmpty())
          m_strGroupPath = base + "\\" + m_strGroupPath;
      }
    } else {
      m_strGroupPath = kDefaultGroup;
      m_nItemIndex = 0;
      m_bShowInTree = 0;
    }
  }

  void* node = nullptr;
  // This is read after the older item, so its values win when a record has both. It names the
  // group by number, which is turned into a path during a load or an import; at other times the
  // path is emptied.
  if (profile.SetLabelInBuffer(CString(kTagTree))) {
    int group = 0;
    if (TryReadInt(profile, group)) {
      if (app.IsLoading() || app.IsImporting())
        m_strGroupPath = tree.GetGroup(group, 0, node);
      else
        m_strGroupPath = CString();
      int index = 0, shown = 0;
      // Unlike the older item, the values are taken one by one: a bad index keeps both the index
      // and the shown flag, and a bad flag still lets the new index stand.
      if (TryReadInt(profile, index)) {
        m_nItemIndex = index;
        if (TryReadInt(profile, shown)) m_bShowInTree = shown;
      }
    }
  }

  // Old client data goes even when the record has no XML item, and the attribute tree built from
  // it goes too. The feature and linked-object identifiers are not taken from the text here, as
  // SetClientData does.
  m_strClientData = CString();
  ClearXMLClientData();
  if (profile.SetLabelInBuffer(CString(kTagXML))) {
    CString data;
    if (TryReadString(profile, data)) m_strClientData = data;
  }

  CDescriptionData::Load(record);
  // Joining comes last, so the tree receives an item whose path, index and description are already
  // set. The test also copies the shown flag into m_nTreeEntry.
  if (CanAddToTree()) tree.Add(this, 1, 1, node);
  return 1;
}

CString CTreeData::GetStringToSave() {
  IObjectTreeServices& tree = ObjectTreeServices();
  int group = -1;
  void* parent = m_hNode && tree.IsTreeItem(m_hNode) ? tree.GetParentItem(m_hNode) : nullptr;
  // When the group is not found, the index is reset in the item itself, not just in the saved
  // text, so saving can change the item.
  if (!tree.FindGroupIndex(group, m_strGroupPath, 0, parent)) m_nItemIndex = 0;
  CString text;
  const CString description = CDescriptionData::GetStringToSave();
  // The XML part is left out when there is no client data. An item in group 3 at index 2 that is
  // shown then gives "(InTr2) 3 2 1" followed by its description.
  if (m_strClientData.IsEmpty())
    text.Format(" (%s) %d %d %d %s", kTagTree, group, m_nItemIndex, m_bShowInTree,
                static_cast<const char*>(description));
  else
    text.Format(" (%s) %d %d %d (%s) <{>%s<}> %s", kTagTree, group, m_nItemIndex, m_bShowInTree, kTagXML,
                static_cast<const char*>(m_strClientData), static_cast<const char*>(description));
  return text;
}

void CTreeData::SetDescription(const CString& text) {
  CDescriptionData::SetDescription(text);
  IObjectTreeServices& tree = ObjectTreeServices();
  // A description may be set while no tree exists; the text is kept then and there is nothing to
  // redraw.
  if (tree.HasTree()) tree.RefreshItem(this);
}

void CTreeData::SetAutoStartMark(int mark) {
  m_bAutoStart = mark;
  ObjectTreeServices().RefreshItem(this);
}

void CTreeData::OnCommand(unsigned command) {
  IViewServices& view = ViewServices();
  // Any command ends a running auto start, even one that no branch below handles, such as
  // kCmdDelete.
  view.StopAutoStart();
  // Play covers 34000, 34309 and the whole range 34200 to 34211, so a new command numbered inside
  // that range also counts as play.
  const bool play = command == kCmdFly || (command >= kCmdPlayFirst && command <= kCmdArc) ||
                    command == kCmdFlyToObject;
  if (play) {
    view.StopCamera();
    if (!IsHotLinkItem()) view.SetCurrentPlay(this);
    if (m_bCanBeMarked) m_bPlayed = 1;
  } else if (command == kCmdStop) {
    if (m_bCanBeMarked) m_bPlayed = 0;
  } else if (command == kCmdJump) {
    view.StopCamera();
  }
  // The redraw follows the branches above so that the tree sees the new played mark.
  ObjectTreeServices().RefreshItem(this);
  if (view.HasRenderWindow()) view.FocusRenderWindow();
}

void CTreeData::SetParam(long, VARIANT) {}

void CTreeData::GetParam(long id, VARIANT* out) {
  if (out && (id == kParamFeatureId || id == kParamLinkedObject)) *out = VARIANT{};
}

void CTreeData::SetParam(long id, const CString& value) {
  if (id == kParamFeatureId) m_strFID = value;
  if (id == kParamLinkedObject) m_strLinkedObjectID = value;
}

bool CTreeData::GetParam(long id, CString& value) {
  if (id == kParamFeatureId) value = m_strFID;
  else if (id == kParamLinkedObject) value = m_strLinkedObjectID;
  else return false;
  return true;
}

// --- Client data ---

CString CTreeData::NamespaceMarker(const CString& ns) {
  if (ns.IsEmpty()) return CString();
  return CString(kMarkerStart) + ns + "!!>>";
}

// The stored text is the default part followed by sections, each a marker and its data. Writing
// [n] for the marker of n, setting n to "x" in "a[n]b[m]c" gives "a[n]x[m]c", and setting it to an
// empty text gives "a[m]c". An empty ns replaces the default part "a" and keeps the sections.
void CTreeData::SetClientDataNamespace(CString& stored, const CString& data, CString& ns) {
  const std::string text = Std(stored);
  std::string marker = Std(NamespaceMarker(ns));
  std::size_t start = 0;
  if (!marker.empty()) {
    const std::size_t found = text.find(marker);
    // A namespace not yet present is appended at the end, which leaves the existing sections in
    // place.
    if (found == std::string::npos) {
      stored = CString((text + marker + Std(data)).c_str());
      return;
    }
    start = found;
    if (data.IsEmpty()) marker.clear();
  }
  // The search for the next marker has to step past the section's own marker. For the default part
  // it starts at 0, because a text without a default part begins with a marker, and starting at 1
  // would miss it and overwrite the first section.
  const std::size_t from = ns.IsEmpty() ? 0 : start + 1;
  std::size_t end = text.find(kMarkerStart, from);
  if (end == std::string::npos) end = text.size();
  stored = CString((text.substr(0, start) + marker + Std(data) + text.substr(end)).c_str());
}

CString CTreeData::GetClientDataNamespace(const CString& stored, CString& ns) {
  const std::string text = Std(stored);
  // Without any marker, find gives npos and substr returns the whole text.
  if (ns.IsEmpty()) return CString(text.substr(0, text.find(kMarkerStart)).c_str());
  const std::string marker = Std(NamespaceMarker(ns));
  const std::size_t found = text.find(marker);
  // The caller gets an empty text both for a missing namespace and for one with no data.
  if (found == std::string::npos) return CString();
  const std::size_t begin = found + marker.size();
  const std::size_t end = text.find(kMarkerStart, found + 1);
  return CString(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin).c_str());
}

CString CTreeData::GetClientData(CString ns) { return GetClientDataNamespace(m_strClientData, ns); }

void CTreeData::SetClientData(const CString& data, CString ns) {
  // The kept tree was built from the text about to be replaced. The identifiers are taken from the
  // default part alone, so setting another namespace leaves them unchanged.
  ClearXMLClientData();
  if (ns.IsEmpty()) PreParseClientData(data);
  SetClientDataNamespace(m_strClientData, data, ns);
}

// An identifier whose part is missing from data keeps its former value. With an annotation
// identifier of 42 followed by a request whose FID is 7, the linked object becomes "42" and the
// feature "7".
void CTreeData::PreParseClientData(const CString& data) {
  const std::string text = Std(data);
  std::size_t from = 0;
  const std::string annotation = kAnnotation;
  const std::size_t found = text.find(annotation);
  if (found != std::string::npos) {
    const std::size_t begin = found + annotation.size();
    // The identifier runs to the next quote followed by ">"; an unclosed
    // one runs to the end of the text.
    const std::size_t close = text.find("\">", begin);
    const std::size_t end = close == std::string::npos ? text.size() : close;
    m_strLinkedObjectID = CString(text.substr(begin, end - begin).c_str());
    // The store's entry is found by serial, so it is told only when the item is also an identity;
    // other items just keep the identifier themselves.
    if (auto* self = dynamic_cast<CSerialNum*>(this))
      ObjectTreeServices().SetStoreEntryLinkedObjectID(m_strLinkedObjectID, self->GetUniqSerial());
    // The search for the feature identifier goes on behind the closing quote and bracket, hence
    // the 2. After an unclosed annotation nothing is left to search.
    from = close == std::string::npos ? text.size() : close + 2;
  }
  const std::size_t request = text.find(kRequestFID, from);
  if (request != std::string::npos) {
    const std::size_t begin = request + std::string(kRequestFID).size();
    const std::size_t close = text.find(kFIDEnd, begin);
    const std::size_t end = close == std::string::npos ? text.size() : close;
    m_strFID = CString(text.substr(begin, end - begin).c_str());
  }
}

void CTreeData::ClearXMLClientData() { m_pXMLTree.reset(); }

CXMLTree& CTreeData::KeptXMLClientData() {
  if (!m_pXMLTree) m_pXMLTree = std::make_unique<CXMLTree>();
  return *m_pXMLTree;
}

// The item owns the result. The pointer ends with the next ClearXMLClientData, which Load and
// SetClientData both call, so callers should not hold it across them.
CXMLTree* CTreeData::GetXMLClientData(CString ns) {
  if (!m_pXMLTree) {
    const CString data = GetClientData(ns);
    if (!data.IsEmpty()) {
      m_pXMLTree = std::make_unique<CXMLTree>();
      m_pXMLTree->ReadFromBuffer(data, data.GetLength());
    }
  }
  return m_pXMLTree.get();
}

// All items share this one tree: the next call with data, on whatever item, overwrites what an
// earlier caller was given. The item's own kept tree is not touched.
CXMLTree* CTreeData::StaticGetXMLClientData(CString ns) {
  const CString data = GetClientData(ns);
  if (data.IsEmpty()) return nullptr;
  std::unique_ptr<CXMLTree>& tree = StaticTree();
  if (!tree) tree = std::make_unique<CXMLTree>();
  // The tree is reused between calls, so the previous content is cleared before the new text is
  // read.
  tree->ClearTree();
  tree->ReadFromBuffer(data, data.GetLength());
  return tree.get();
}

void CTreeData::ResetStaticXMLTreeForTests() { StaticTree().reset(); }

// --- Property exchange ---

namespace {

constexpr unsigned kFieldName = 0x20063;
constexpr unsigned kFieldShowInViewer = 0x20059;

void BindTreeFields(CMapField& registry) {
  registry.Bind<CTreeData>(kFieldShowInViewer, &CTreeData::SetVisibleInViewerInfoTree);
  // The setter is virtual, so a call through this pointer on a CTreeData runs its override and the
  // tree redraws the renamed item.
  registry.Bind<CDescriptionData>(kFieldName, &CDescriptionData::SetDescription);
}

// The value itself does not matter: initialising it hands BindTreeFields to the registry at
// program start.
const int kTreeFieldsRegistered = CMapField::AddRegistrar(&BindTreeFields);

}  // namespace

void CDescriptionData::PropFieldUpdateData(CFieldValueMap* map) {
  (void)kTreeFieldsRegistered;
  if (map->IsQuery())
    map->SetAt(kFieldName, CFieldVariant::Text(m_strDescription));
  else
    CMapField::Apply<CDescriptionData>(this, *map, kFieldName);
}

void CTreeData::PropFieldUpdateData(CFieldValueMap* map) {
  CDescriptionData::PropFieldUpdateData(map);
  // Applying the flag changes m_bShowInTree alone. The item neither joins nor leaves the tree
  // here, and m_nTreeEntry follows at the next CanAddToTree.
  if (map->IsQuery())
    map->SetAt(kFieldShowInViewer, CFieldVariant::Int(m_bShowInTree));
  else
    CMapField::Apply<CTreeData>(this, *map, kFieldShowInViewer);
}
