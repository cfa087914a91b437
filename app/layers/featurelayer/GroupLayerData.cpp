/*
 * Keeps one template object per secondary type of a feature layer and builds the layer's points,
 * polylines and polygons from it. The main style picks the geometry kind and the secondary style
 * the object class; both are stored in the group's client data, which Load reads back.
 * GetCurrentDummy supplies the template for the current secondary style, and the creation methods
 * pass each new object through InitObject, which attaches attributes, applies the dirty fields and
 * classifications and registers the object. In a thin layer the template itself is filled in and
 * turned into a light store entry by CreateThinObject, so its state has to be reset between
 * objects. A main style must be set before a template or object can be made.
 */
#include "app/layers/featurelayer/GroupLayerData.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/base/project/Profile.h"
#include "app/base/services/AppServices.h"
#include "app/layers/classification/ClassXml.h"
#include "app/layers/featurelayer/LayerProp.h"
#include "app/layers/groups/GroupData.h"
#include "app/objects/labels/PictureLabel.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/objects/models/Static3D.h"
#include "app/objects/moveable/ArmyMan.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/tree/TreeItem.h"
#include "app/primitives/arrow/Arrow.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "app/primitives/rect/Rect.h"
#include "app/primitives/reg/Arc.h"
#include "app/primitives/reg/Circle.h"
#include "app/primitives/reg/Ellipse.h"
#include "app/primitives/reg/Regular.h"
#include "app/primitives/solids/Rect3D.h"
#include "app/primitives/solids/RegSolids.h"
#include "app/primitives/solids/Sphere.h"
#include "wximpl/dialogs/MessageBox.h"
#include "wximpl/xml/XMLNode.h"
#include "wximpl/xml/XMLTree.h"

// Static, so one list serves all layers; DisplayAs uses it to turn a type code into a secondary
// id.
CSeconderyList CGroupLayerData::m_SeconderyList;

namespace {

constexpr UINT kBoxStyle = 0x80;
constexpr const char* kVersionError = "Error in Loading: Fly file Version incorrect";
// WriteDescription and Load both use this path, and Load spells it again with slashes for the
// classifications, so a change has to be made in both places.
constexpr const char* kDescriptionPath = "layer_property\\ObjListRepresentLayerProp";
constexpr int kFirstStreamVersion = 1000;

// An object of the class that stands for secondary id within a geometry
// kind: a template (given its layer) or a plain object; null for a pair
// outside the table.
template <class T>
CMoveable2* Make(CGroupLayerData* layer, bool asTemplate) {
  if (asTemplate) return new CLayerProp<T>(layer);
  return new T(0);
}

// polygon is 0 for an open polyline and 1 for a closed polygon.
CMoveable2* MakePoly(CGroupLayerData* layer, bool asTemplate, int polygon) {
  if (asTemplate) return new CLayerProp<CPrimitive2Poly>(layer, polygon);
  return new CPrimitive2Poly(polygon, 0);
}

using Maker = CMoveable2* (*)(CGroupLayerData*, bool);
// Indexed by secondary id: id 0 makes a text label, id 2 a rectangle, id 14 a C3DStatic2. The ids
// are written into layer descriptions, so reordering would change the class an existing layer
// loads. The 15 entries must match SecondStyleCount(kPoints).
constexpr Maker kPointMakers[] = {
    &Make<CTextLabel2>,        &Make<CPictureLabel>,     &Make<CPrimitive2Rect>,     &Make<CPrimitive2Regular>,
    &Make<CPrimitive2Circle>,  &Make<CPrimitive2Ellipse>, &Make<CPrimitive2Arc>,     &Make<CPrimitive2Arrow>,
    &Make<CPrimitive2Box>,     &Make<CPrimitive2Pyramid>, &Make<CPrimitive2Cone>,    &Make<CPrimitive2Cylinder>,
    &Make<CPrimitive2Sphere>,  &Make<CPrimitive2Arrow3D>, &Make<C3DStatic2>,
};

CMoveable2* MakeObject(CGroupLayerData* layer, int kind, int id, bool asTemplate) {
  // This check keeps the table index below in range; an unknown kind has a count of 0, so it is
  // refused here for every id.
  if (id < 0 || id >= CGroupLayerData::SecondStyleCount(kind)) return nullptr;
  switch (kind) {
    case CGroupLayerData::kPoints:
      return kPointMakers[id](layer, asTemplate);
    case CGroupLayerData::kPolylines:
      return MakePoly(layer, asTemplate, 0);
    case CGroupLayerData::kPolygons:
      if (id == 0) return MakePoly(layer, asTemplate, 1);
      return Make<CPrimitive2Building>(layer, asTemplate);
    default:
      return nullptr;
  }
}

// An integer XML attribute read whole ("12", not "12x" or ""); false when
// it is missing or not such a number.
bool IntAttribute(CXMLNode& node, const char* name, int& value) {
  const char* text = nullptr;
  for (const CAttribItem* a = node.m_pAttrib; a && !text; a = a->m_pNext) {
    if (a->m_pName && std::strcmp(a->m_pName, name) == 0) text = a->m_pValue;
  }
  if (!text) return false;
  char* end = nullptr;
  // strtol reports overflow only through errno and does not clear an earlier error itself.
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  // The accepted range is symmetric, -2147483647 to 2147483647. On failure value is left
  // untouched, so a caller's default survives.
  if (end == text || *end != '\0' || errno != 0 || number < -0x7FFFFFFFL || number > 0x7FFFFFFFL) return false;
  value = static_cast<int>(number);
  return true;
}

void LoadError(const CString& what) {
  AfxMessageBox(CString("Error loading layer: ") + what, kBoxStyle, 0);
}

CGroupLayerData* MakeLayer(CGroupData* group) { return new CGroupLayerData(group); }

}  // namespace

CGroupLayerData::CGroupLayerData(CGroupData* group) : m_DirtyFields(0), m_pGroup(group) {
  m_DirtyFields.m_nFlags &= ~CFieldValueMap::kOpen;
  LinkClassifications();
}

// The callback captures this layer, so it has to be set again after m_Classifications is assigned
// from another layer; Copy does so.
void CGroupLayerData::LinkClassifications() {
  m_Classifications.SetFieldExposed([this](unsigned id) {
    // Searches the map directly instead of calling GetCurrentDummy, so asking about a field never
    // creates a template. Without a template no field counts as exposed.
    const auto found = m_Templates.find(m_nSecondStyle);
    return found != m_Templates.end() && found->second && found->second->IsPropertyFieldExist(id) != 0;
  });
}

CGroupLayerData::~CGroupLayerData() { Clear(); }

// Registers MakeLayer with CGroupData as the function that creates a group's layer data.
void CGroupLayerData::Install() { CGroupData::SetLayerMaker(&MakeLayer); }

// Gives the exclusive upper limit for secondary ids: polygons accept 0 and 1. A result of 0 also
// serves callers as the test for an unknown kind.
int CGroupLayerData::SecondStyleCount(int kind) {
  switch (kind) {
    case kPoints:
      return 15;
    case kPolylines:
      return 1;
    case kPolygons:
      return 2;
    default:
      return 0;
  }
}

void CGroupLayerData::Clear() { m_Templates.clear(); }

// --- Styles ---

void CGroupLayerData::CreateMainStyle(int kind) {
  if (SecondStyleCount(kind) == 0) return;
  // Set before CreateSecondStyle, which checks its id and picks the class against the main style.
  m_nMainStyle = kind;
  CreateSecondStyle(0);
  WriteDescription();
}

void CGroupLayerData::WriteDescription() {
  if (!m_pGroup) return;
  // Starts from an empty tree, so the text written holds the two style numbers and nothing from an
  // earlier description.
  CXMLTree tree;
  CXMLNode* node = tree.m_pRoot->SetNode(kDescriptionPath);
  if (!node) return;
  CString number;
  number.Format("%d", m_nMainStyle);
  node->SetAttrib(node->m_pName, "MainStyle", number);
  number.Format("%d", m_nSecondStyle);
  node->SetAttrib(node->m_pName, "SecondStyle", number);
  CString text = XMLTreeToText(tree);
  text.TrimRight();
  m_pGroup->SetClientData(text, kLayerPropInfo, 0);
}

// Returns 1 only when a new template was made. An id in range is selected even when 0 comes back
// because its template already exists or could not be built; an id out of range changes nothing.
int CGroupLayerData::CreateSecondStyle(int id) {
  if (id < 0 || id >= SecondStyleCount(m_nMainStyle)) return 0;
  // CreateObject reads the class from m_nSecondStyle, so the id is selected first.
  m_nSecondStyle = id;
  if (m_Templates.count(id)) return 0;
  CMoveable2* made = CreateObject(1);
  if (!made) return 0;
  m_Templates[id].reset(made);
  if (m_nMainStyle == kPolygons && id == 1 && !m_bLoading) {
    // The building takes the array over.
    if (auto* building = dynamic_cast<CPrimitive2Poly*>(made)) building->SetVertices(2, new double[6]());
    // Drops a recorded elevation, which ApplyValues would otherwise hand on to new objects.
    m_DirtyFields.m_map.erase(kFieldElevation);
  }
  made->Show(0);
  return 1;
}

// Returns the template of the current secondary id, creating it on first use, or null when the id
// does not fit the main style. The layer keeps ownership. CreateObject(1) never calls back here,
// so the creation cannot recurse.
CMoveable2* CGroupLayerData::GetCurrentDummy() {
  if (!m_Templates.count(m_nSecondStyle)) {
    // A secondary id chosen without its template gets it first.
    const int id = m_nSecondStyle;
    m_nSecondStyle = -1;
    // A refused id is put back, so a failed lookup leaves the selection as it was.
    if (!CreateSecondStyle(id)) m_nSecondStyle = id;
  }
  auto found = m_Templates.find(m_nSecondStyle);
  return found == m_Templates.end() ? nullptr : found->second.get();
}

int CGroupLayerData::DisplayAs(int code) {
  // The 0 returned here is also a valid secondary id, so the result alone does not show that the
  // call was ignored.
  if (!m_bPropertiesAccepted) return 0;
  const int id = m_SeconderyList.GetSeconderyId(code, m_nMainStyle);
  if (id == CSeconderyList::kNotListed) {
    CString text;
    text.Format("Can not create ObjectType = %d on %s", code, static_cast<const char*>(GetMainStyleStr()));
    // Thrown as a CString by value, so a caller has to catch that type.
    throw text;
  }
  // The template of the new secondary id exists from now on.
  if (!CreateSecondStyle(id)) m_nSecondStyle = id;
  return id;
}

CString CGroupLayerData::GetMainStyleStr() const {
  switch (m_nMainStyle) {
    case kPolylines:
      return "Polylines";
    case kPolygons:
      return "Polygons";
    case kPoints:
      return m_pGroup && m_pGroup->IsAnnotationGroup() ? "Annotations" : "Points";
    default:
      return CString();
  }
}

// --- Loading the description ---

int CGroupLayerData::Load() {
  // The destructor clears m_bLoading on every way out of Load, exceptions included. The pending
  // mark is dropped because Load completes the template itself through InitDummy.
  struct tLoading {
    explicit tLoading(CGroupLayerData& layer) : m_Layer(layer) {
      m_Layer.m_bLoading = 1;
      m_Layer.m_bTemplatePending = 0;
    }
    ~tLoading() { m_Layer.m_bLoading = 0; }
    CGroupLayerData& m_Layer;
  } loading(*this);

  if (!m_pGroup) return 0;
  const CString text = m_pGroup->GetClientData(0, kLayerPropInfo);
  CXMLTree tree;
  // The condition below parses the text, then calls ReturnInvalidCharacters, whose result the
  // comma and false discard, and only then looks up the node. A failed parse skips the later
  // steps.
  CXMLNode* node = nullptr;
  // The object record stands escaped in the description.
  if (text.IsEmpty() || !tree.ReadFromBuffer(text, text.GetLength()) || (tree.ReturnInvalidCharacters(), false) ||
      !(node = tree.m_pRoot->GetNode(kDescriptionPath))) {
    LoadError("no layer property description");
    return 0;
  }
  // The numbers are checked in locals first, so a description with bad styles leaves the layer's
  // current styles and templates alone.
  int kind = -1;
  int second = -1;
  if (!IntAttribute(*node, "MainStyle", kind) || SecondStyleCount(kind) == 0) {
    LoadError("MainStyle out of range");
    return 0;
  }
  if (!IntAttribute(*node, "SecondStyle", second) || second < 0 || second >= SecondStyleCount(kind)) {
    LoadError("SecondStyle out of range");
    return 0;
  }
  CXMLNode* element = node->m_pChild;
  // Without a child element the template is that of SecondStyle; with one, its ID attribute must
  // be present and in range.
  int templateId = second;
  if (element && (!IntAttribute(*element, "ID", templateId) || templateId < 0 ||
                  templateId >= SecondStyleCount(kind))) {
    LoadError("template ID out of range");
    return 0;
  }

  m_nMainStyle = kind;
  m_nSecondStyle = second;
  int annotation = 0;
  if (IntAttribute(*node, "Annotation", annotation)) {
    m_bAnnotation = annotation ? 1 : 0;
  } else {
    m_pGroup->SetAnnoToSecondeChild();
  }
  m_nSecondStyle = -1;
  // The template's ID decides the final selection: SecondStyle 2 with a child ID of 5 ends on 5.
  CreateSecondStyle(templateId);
  CMoveable2* dummy = GetCurrentDummy();
  if (element && dummy) {
    CString record = element->m_pValue ? element->m_pValue : "";
    record.TrimLeft();
    // atoi gives 0 for a record that does not start with a number, so an empty record is refused
    // as well.
    const int version = std::atoi(record);
    if (version < kFirstStreamVersion) {
      AfxMessageBox(kVersionError, kBoxStyle, 0);
      return 0;
    }
    // The stream code's digits are blanked before the object reads the rest.
    const int digits = version > 9999 ? 5 : 4;
    // Blanking keeps the record's length: "1200 7" becomes five spaces and a 7. The version is at
    // least 1000 here, so it has four digits or more.
    for (int i = 0; i < digits && i < record.GetLength(); ++i) record.SetAt(i, ' ');
    // A template record that cannot be read is reported; the template keeps
    // what it read, and the rest of the description is still read.
    try {
      dummy->Load(record);
    } catch (const CProfileError& error) {
      LoadError(error.Text());
    }
  }
  // Runs after the record is read, because InitDummy applies the class defaults only to a template
  // that is still incomplete.
  InitDummy();
  if (element) {
    if (CXMLNode* ids = element->GetNode("DirtyFieldIDs")) {
      // Only the ids are stored in the description; their values are fetched from the template
      // further down. Entries without leading digits are skipped.
      for (CXMLNode* child = ids->m_pChild; child; child = child->m_pNext) {
        if (!child->m_pValue) continue;
        char* end = nullptr;
        const unsigned long id = std::strtoul(child->m_pValue, &end, 10);
        if (end != child->m_pValue && id <= 0xFFFFFFFFul) m_DirtyFields.SetAt(static_cast<unsigned>(id));
      }
    }
  }
  if (element && element->m_pName) {
    // The classifications, through the platform's XML documents (an empty
    // document service reads none). A malformed one ends the reading with
    // the load error; the lists read before it stay.
    try {
      std::unique_ptr<CClassXmlDocument> document = CreateClassXmlDocument();
      if (document && document->LoadXml(text)) {
        const CString path = CString("layer_property/ObjListRepresentLayerProp/") + element->m_pName;
        if (CClassXmlNode* classified = document->SelectSingleNode(path)) m_Classifications.Load(*classified);
      }
    } catch (const CClassXmlError& error) {
      LoadError(error.Description());
    }
  }
  if (dummy) {
    // In query mode the template reports its values into the map. The flag is cleared again
    // because the same call without it writes the map's values into the object. Ids that received
    // no value are then removed.
    m_DirtyFields.m_nFlags |= CFieldValueMap::kQuery;
    dummy->PropFieldUpdateData(&m_DirtyFields);
    m_DirtyFields.m_nFlags &= ~CFieldValueMap::kQuery;
    m_DirtyFields.RemoveEmpty();
  }
  if (CTreeItem* item = m_pGroup->GetParentItem()) {
    CGroupData* root = m_pGroup->GetRootLayer();
    const bool streamed = root && root->IsStreamedLayer();
    // The item is locked unless the application is loading and the root layer is not streamed; in
    // that case its lock stays as it was.
    if (!AppServices().IsLoading() || streamed) item->m_bLocked = 1;
    if (item->m_bLocked && item->m_nStateValue == 1) item->m_nStateValue = 0;
  }
  return 1;
}

void CGroupLayerData::Copy(CGroupLayerData& other) {
  // Copying needs a group on both sides; copying a layer onto itself would clear its own templates
  // first.
  if (!m_pGroup || !other.m_pGroup || &other == this) return;
  m_pGroup->SetClientData(other.m_pGroup->GetClientData(0, kLayerPropInfo), kLayerPropInfo, 0);
  // The old templates are deleted as the map empties: the layer alone holds
  // them, so emptying the map without deleting them would leak each one.
  m_Templates.clear();
  m_nMainStyle = other.m_nMainStyle;
  m_nSecondStyle = other.m_nSecondStyle;
  m_bPropertiesAccepted = other.m_bPropertiesAccepted;
  m_DirtyFields = other.m_DirtyFields;
  m_Classifications = other.m_Classifications;
  LinkClassifications();
  m_bLoading = other.m_bLoading;
  m_bAnnotation = other.m_bAnnotation;
  m_bShown = other.m_bShown;
  const int id = m_nSecondStyle;
  m_nSecondStyle = -1;
  // The map is empty by now, so this builds a fresh template of the copied style. Templates of
  // other secondary ids are made when they are first asked for.
  CreateSecondStyle(id);
  // The formulas travel as texts; the template takes the values.
  m_Classifications.SetFieldValueMap(m_DirtyFields, nullptr);
  if (CMoveable2* dummy = GetCurrentDummy()) {
    m_DirtyFields.m_nFlags &= ~CFieldValueMap::kQuery;
    dummy->PropFieldUpdateData(&m_DirtyFields);
  }
}

// --- Objects ---

int CGroupLayerData::CanCreateThinObject() const {
  // Only secondary id 0 can be thin; a layer with the thin flag still gets full objects for its
  // other types.
  return m_pGroup && (m_pGroup->GetLayerFlags() & CGroupData::kLayerThinObjects) && m_nSecondStyle == 0 &&
                 SecondStyleCount(m_nMainStyle) > 0
             ? 1
             : 0;
}

// With asTemplate 0 a thin layer gets its shared template back, not a new object, so a caller must
// test IsDummyObject before deleting the result.
CMoveable2* CGroupLayerData::CreateObject(int asTemplate) {
  if (!asTemplate && CanCreateThinObject()) {
    CMoveable2* dummy = GetCurrentDummy();
    if (dummy) dummy->m_bRedraw = 0;
    return dummy;
  }
  if (!asTemplate && m_bTemplatePending) {
    // Cleared first, so the template is completed once, before the first full object is made.
    m_bTemplatePending = 0;
    InitDummy();
  }
  CMoveable2* object = MakeObject(this, m_nMainStyle, m_nSecondStyle, asTemplate != 0);
  if (!object) return nullptr;
  // A feature's image label is the layer's, not one made by hand.
  if (auto* picture = dynamic_cast<CPictureLabel*>(object)) picture->m_bNewLabel = 0;
  if (asTemplate) {
    object->SetRedraw(1);
  } else {
    // Redrawing stays off while the object is being filled; PostCreateObjet turns it on.
    object->m_bRedraw = 0;
  }
  return object;
}

CPrimitive2Poly* CGroupLayerData::CreatePoly() {
  if (m_nMainStyle != kPolylines && m_nMainStyle != kPolygons) return nullptr;
  CMoveable2* object = CreateObject(0);
  auto* poly = dynamic_cast<CPrimitive2Poly*>(object);
  // An object of another class is deleted, except a template, which the layer owns.
  if (!poly && object && !object->IsDummyObject()) delete object;
  return poly;
}

IArmyMan* CGroupLayerData::CreatePoint(double x, double y, double z, double yaw, double pitch, double roll,
                                       const CString& attributes) {
  if (m_nMainStyle != kPoints) return nullptr;
  CMoveable2* dummy = GetCurrentDummy();
  CMoveable2* object = CreateObject(0);
  if (!object || !dummy) return nullptr;
  object->SetHeightType(dummy->GetHeightType(), 0, 0);
  double height = dummy->GetHeight(CMoveable2::kHeightOwn, 0);
  // The template's height is the base, and z counts only with kLayerUseZ: a height of 10 and a z
  // of 5 give 15 with the flag and 10 without.
  if (m_pGroup->GetLayerFlags() & CGroupData::kLayerUseZ) {
    object->SetOriginalHeight(z);
    height += z;
  }
  object->SetPosition(x, y, height, yaw, pitch, roll);
  InitObject(object, attributes);
  // For a thin layer the caller receives the store entry, not the template that was filled in.
  if (IsThin()) return CreateThinObject(object);
  return object;
}

IArmyMan* CGroupLayerData::CreatePolyline(const VARIANT& vertices, const CString& attributes) {
  if (m_nMainStyle != kPolylines) return nullptr;
  return CreatePoly(vertices, attributes);
}

IArmyMan* CGroupLayerData::CreatePolygon(const VARIANT& vertices, const CString& attributes) {
  if (m_nMainStyle != kPolygons) return nullptr;
  return CreatePoly(vertices, attributes);
}

IArmyMan* CGroupLayerData::CreatePoly(const VARIANT& vertices, const CString& attributes) {
  CMoveable2* dummy = GetCurrentDummy();
  CPrimitive2Poly* poly = CreatePoly();
  if (!poly || !dummy) return nullptr;
  // A reused template still carries the shape and position of the previous object, so both are
  // reset before the new vertices go in.
  if (poly->IsDummyObject()) {
    poly->SetVertices(0, nullptr);
    poly->SetPosition(0, 0, 0, 0, 0, 0);
  }
  poly->SetHeightType(dummy->GetHeightType(), 0, 0);
  poly->CreatePolylineHelper(vertices);
  if (m_pGroup->GetLayerFlags() & CGroupData::kLayerUseZ) poly->SetOriginalHeight(0);
  InitObject(poly, attributes);
  if (IsThin()) return CreateThinObject(poly);
  return poly;
}

IArmyMan* CGroupLayerData::CreatePolygon(int count, const double* points, const CString& attributes) {
  // points must hold three doubles per vertex, so a count of 4 reads 12 values.
  if (count < 1 || !points) return nullptr;
  CPrimitive2Poly* poly = CreatePoly();
  if (!poly) return nullptr;
  // The shape takes the copy over.
  auto* copy = new double[3 * static_cast<size_t>(count)];
  std::copy(points, points + 3 * static_cast<size_t>(count), copy);
  poly->SetVertices(count, copy);
  InitObject(poly, attributes);
  return poly;
}

// Builds a new object of this layer from another object's geometry and client data; the source is
// only read. Null comes back when its geometry does not suit the main style.
IArmyMan* CGroupLayerData::InsertBaseCopy(CTreeData* data) {
  if (!data) return nullptr;
  if (m_nMainStyle == kPolylines || m_nMainStyle == kPolygons) {
    auto* source = dynamic_cast<CPrimitive2Poly*>(data);
    if (!source || source->GetNumOfVertices() < 1) return nullptr;
    return CreatePolygon(source->GetNumOfVertices(), source->GetVretices(), source->GetClientData(CString()));
  }
  auto* source = dynamic_cast<CMoveable2*>(data);
  if (m_nMainStyle != kPoints || !source) return nullptr;
  // The source's height is passed as z, so it takes effect only in a layer with kLayerUseZ.
  return CreatePoint(source->m_dX, source->m_dY, source->GetHeight(CMoveable2::kHeightOwn, 0), source->m_dYaw,
                     source->m_dPitch, source->m_dRoll, source->GetClientData(CString()));
}

void CGroupLayerData::AddToTree(CMoveable2* object) {
  // Templates stay outside the tree (a thin layer builds on its template).
  if (!object || object->IsDummyObject() || !m_pGroup) return;
  ObjectTreeServices().Add(object, 1, 1, m_pGroup->GetNode());
}

void CGroupLayerData::InitObject(CMoveable2* object, const CString& attributes) {
  // The order matters: the attributes are attached before ApplyValues, because classifications
  // compute values from them, and the object enters the store after its values and save flag are
  // set.
  object->SetSerialNumber();
  CString text = attributes;
  text.TrimRight();
  object->SetClientData(text, CString());
  AddToTree(object);
  if (m_DirtyFields.GetStartPosition() >= 0 || m_Classifications.GetCount() > 0) ApplyValues(object);
  if (CGroupData* root = m_pGroup->GetRootLayer()) {
    int isLayer = 0;
    if (root->IsVirtualLayer(&isLayer)) {
      // Objects of a virtual layer are kept out of the saved file.
      object->m_nTreeFlags &= ~CTreeData::kSaveInFile;
    } else {
      object->m_nTreeFlags |= CTreeData::kSaveInFile;
    }
    object->SetStreamedLayer(root->GetStreamedLayer());
  }
  // In a thin layer CreateThinObject adds the light entry to the store instead of this object.
  if (!IsThin()) {
    if (IObjectStore* store = ObjectStore()) store->AddToArmy(object);
  }
  PostCreateObjet(object);
}

void CGroupLayerData::PostCreateObjet(CMoveable2* object) {
  object->SetRedraw(1);
  object->SetLomixObjectParams(kParamThin, IsThin());
  object->SetLomixObjectParams(kParamMinimizeTexts, (m_pGroup->GetLayerFlags() & CGroupData::kLayerMinimizeTexts) ? 1 : 0);
  // Defaults complete an object that cannot be created yet, except in a streamed layer, where it
  // is left as it is.
  if (!m_pGroup->IsStreamedLayer() && object->IsNotReadyForCreateLomixInstance()) object->DefaultInitialize();
  if (object->m_bShown != m_bShown) object->Show(m_bShown);
}

IArmyMan* CGroupLayerData::CreateThinObject(CMoveable2* object) {
  // Only the layer's current template may be converted, since its engine instance is taken away
  // below.
  if (!IsThin() || !object || object != GetCurrentDummy()) return nullptr;
  IObjectStore* store = ObjectStore();
  auto entry = std::make_unique<CArmyMan>();
  // InitFromMoveable returns 0 on success. On these early returns the unique_ptr deletes the entry
  // and the template keeps its instance.
  if (!store || entry->InitFromMoveable(object) != 0) return nullptr;
  // The entry takes the engine instance over before it joins the store: an
  // entry the store refused removes its instance as it goes, which must then
  // be its own and not still the template's.
  void* instance = object->Detach();
  entry->Connect2LomixInstance(instance);
  if (store->AddToArmy(entry.get()) == static_cast<unsigned>(-1)) return nullptr;
  // Wipes the identity, feature id, link and client data of the finished object, so the next one
  // built on this template does not inherit them.
  object->m_nObjectID = static_cast<unsigned>(-1);
  object->SetParam(CTreeData::kParamFeatureId, CString());
  object->SetParam(CTreeData::kParamLinkedObject, CString());
  object->SetClientData(CString(), CString());
  // The store has accepted the entry, so the unique_ptr must let go of it; the caller gets the
  // same pointer.
  return entry.release();
}

int CGroupLayerData::CanInsertObject(CTreeData* data) {
  if (!data) return 0;
  if (m_nMainStyle == kPolylines || m_nMainStyle == kPolygons) return dynamic_cast<CPrimitive2Poly*>(data) ? 1 : 0;
  if (dynamic_cast<CPrimitive2Poly*>(data)) return 0;
  CString feature;
  data->GetParam(CTreeData::kParamFeatureId, feature);
  // An annotation layer takes objects without a feature id, and a feature layer takes objects that
  // have one.
  return (m_bAnnotation != 0) == feature.IsEmpty() ? 1 : 0;
}
