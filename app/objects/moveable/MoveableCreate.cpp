// CMoveable2's creation: Init of a new object, creation by mouse, the
// information text and visibility after a load.
#include <cstdint>

#include "app/base/services/AppServices.h"
#include "app/base/shared/Timing.h"
#include "app/base/units/Units.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "wximpl/base/Assert.h"
#include "wximpl/dialogs/MessageBox.h"

namespace {

// Handle for an object kept out of the tree: Init answers 1 for it without asking for a tree.
constexpr unsigned long kNotInTree = 0xFFFFFFFFul;
// The degree sign and what stands for it in the information text.
constexpr char kDegree = static_cast<char>(176);
constexpr const char* kDegreeMark = "^|!I^";

void* Node(unsigned long handle) { return reinterpret_cast<void*>(static_cast<uintptr_t>(handle)); }

CString Row(const char* title, const CString& value) {
  CString row;
  // Format takes variable arguments, so the CString is cast to the plain text pointer that %s
  // reads.
  row.Format("<p var=\"%s\">%s</p>", title, static_cast<const char*>(value));
  return row;
}

// Copies the text character by character, since one degree character grows into a longer mark;
// everything else passes unchanged.
CString WithDegreeMarks(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == kDegree)
      out += kDegreeMark;
    else
      out += text[i];
  }
  return out;
}

}  // namespace

// The serial number, message link, tooltip and name are set before the tree is looked at, so they
// are in place even when 0 is returned for want of a tree. Group 0 means the root of the tree;
// another value is used as the parent node itself.
int CMoveable2::Init(const CString& name, unsigned long group, const CString& tooltip, int messageId) {
  SetSerialNumber();
  CHotLinkData::Init(messageId);
  CTollTipData::Init(tooltip);
  m_strDescription = name;
  if (group == kNotInTree) return 1;
  IObjectTreeServices& tree = ObjectTreeServices();
  if (!tree.HasTree()) return 0;
  m_nItemIndex = -1;
  tree.Add(this, 1, 0, Node(group == 0 ? kTreeRoot : group));
  return 1;
}

// --- Creation by mouse ---

int CMoveable2::OnMessage(unsigned code, int flags, int point) {
  IViewServices& view = ViewServices();
  // While the object is being created, a move that falls in the frame noted in m_nCreateFrame is
  // answered here and does not reach Create.
  if (code == kMsgMove && m_nCreationState == kCreationCreating && OvIsSameRenderFrame(m_nCreateFrame)) return 1;
  // The confirmation is a yes/no warning box: style 5 in the platform layer's bits.
  static_assert((MB_YESNO | MB_ICONWARNING) == 5u);
  // The box appears only for a remove message without flags. Any answer but yes lets the message
  // go on to the creation states below.
  if (code == kMsgRemove && flags == 0 && AfxMessageBox(kMsgConfirmRemove, MB_YESNO | MB_ICONWARNING, static_cast<UINT>(-1)) == IDYES) {
    // The notice needs this object's serial text and the input mode must be released, so both come
    // before the removal.
    AppServices().NotifyObjectAction(GetUniqSerial(), kActionRemoved);
    view.SetInputMode(0);
    view.UnRegisterInputMoveable(-1);
    // The store destroys this object: nothing of it may be touched after.
    IObjectStore* store = ObjectStore();
    return store ? store->RemoveObject(m_nObjectID, 1, nullptr) : 0;
  }
  // A nonzero answer ends the message here. Zero means that the click was accepted and the state
  // is now creating, so the same click goes on to Create below.
  if (m_nCreationState == kCreationPlacing) {
    const int placed = OnMessage_PreCreateMode(code, flags, point);
    if (placed != 0) return placed;
  }
  // Once created, the object answers with its state less one, and Create is not run again.
  if (m_nCreationState >= kCreationCreated) return m_nCreationState - 1;
  if (code != kMsgKeepCursor) view.SetCursor(kCreateCursor);
  // While Create answers 0 the state stays as it is, and the next message comes back to this
  // point.
  if (!Create(code, flags, point)) return 0;
  OnEndCreate();
  m_nCreationState = kCreationCreated;
  return Draw();
}

int CMoveable2::OnMessage_PreCreateMode(unsigned code, int, int point) {
  OV_ASSERT(m_nCreationState == kCreationPlacing);
  if (code != kMsgKeepCursor) ViewServices().SetCursor(kCreateCursor);
  if (code == kMsgMove) {
    PreCreateScreen2Terrain(point);
    return 1;
  }
  // A click that fails MinimumRequirement is answered 1 like other messages, and the object stays
  // in the placing state.
  if (code == kMsgLeftDown && MinimumRequirement()) {
    m_nCreationState = kCreationCreating;
    CheckAndUpdtaeAbsoluteHeightToGroundHeight();
    return 0;
  }
  return 1;
}

// Chooses the parent of the new object: the selected group, or the root when that group is locked
// or lies in a streamed layer.
int CMoveable2::OnEndCreate() {
  IObjectTreeServices& tree = ObjectTreeServices();
  OV_ASSERT(tree.HasTree());
  void* group = tree.GetSelectedGroupID();
  const bool toRoot = tree.IsGroupLocked(group) || tree.IsGroupInStreamedLayer(group);
  m_nItemIndex = -1;
  // An object that already has a node in the tree keeps it, so it is not added twice.
  if (m_hNode && tree.IsTreeItem(m_hNode)) return 1;
  // The tree answers the new node, a handle wider than an int here: 1 when
  // the tree took the item, else 0.
  if (toRoot) {
    m_strGroupPath = CString();
    return tree.Add(this, 1, 0, Node(kTreeRoot)) ? 1 : 0;
  }
  tree.SetExpandForSelected();
  void* node = nullptr;
  // One call gives both the path kept in the object and the node used as parent, so the two name
  // the same group.
  m_strGroupPath = tree.GetSelectedGroup(&node);
  return tree.Add(this, 1, 0, node) ? 1 : 0;
}

// --- The information text ---

CString CMoveable2::GetGeneralInfoString() {
  CString xText, yText, xTitle, yTitle;
  CUnits::BuildLocationString(m_dX, m_dY, xText, yText, xTitle, yTitle);
  const CString unit = CUnits::GetAltitudeString();
  const double absolute = CUnits::OVHAltitudeToUserAltitude(GetHeight(kHeightAbsolute, 2), true);
  const double relative = CUnits::OVHAltitudeToUserAltitude(GetHeight(kHeightAboveTerrain, 2), true);
  CString altitude;
  altitude.Format("%.2lf %s %s (%.2lf %s AGL)", absolute, static_cast<const char*>(unit), "", relative,
                  static_cast<const char*>(unit));
  // Only the two pivot rows pass through WithDegreeMarks, so a degree sign in the description
  // stays as typed.
  return Row("Description", m_strDescription) + Row("Type", GetType()) +
         WithDegreeMarks(Row(static_cast<const char*>(CString("Pivot ") + xTitle), xText)) +
         WithDegreeMarks(Row(static_cast<const char*>(CString("Pivot ") + yTitle), yText)) +
         Row("Pivot Altitude", altitude);
}

// --- Visibility after a load ---

namespace {

// Whether node lies under the import's base group.
bool UnderImportBase(IObjectTreeServices& tree, void* node) {
  void* base = tree.GetBaseGroupNodeForImport();
  if (!base) return false;
  // The climb starts at the parent, so the base group's own node does not count as lying under
  // itself, and a null node gives false.
  for (void* parent = node ? tree.GetParentItem(node) : nullptr; parent; parent = tree.GetParentItem(parent))
    if (parent == base) return true;
  return false;
}

}  // namespace

// Outside an import the saved flag is applied directly. During one, only objects under the
// import's base group take it; the others keep their present visibility.
void CMoveable2::LoadVisibleStatus() {
  if (!AppServices().IsImporting()) {
    Show(m_bSavedShow);
    return;
  }
  if (UnderImportBase(ObjectTreeServices(), m_hNode)) Show(m_bSavedShow);
}

int CMoveable2::GetVisibleStatusForSave() {
  if (!AppServices().IsImporting()) return m_bSavedShow;
  IObjectTreeServices& tree = ObjectTreeServices();
  if (!tree.HasTree()) return 0;
  // Objects outside the imported group answer their current visibility, because LoadVisibleStatus
  // does not apply the saved flag to them during an import.
  return UnderImportBase(tree, m_hNode) ? m_bSavedShow : m_bShown;
}
