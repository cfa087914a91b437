// CGroupLayerData: the feature layer of a group. It decides from its
// geometry kind (0 points, 1 polylines, 2 polygons) and a secondary id which
// object class stands for a feature, keeps one hidden template object per
// secondary id (a CLayerProp<T>) carrying the layer-wide property values
// (the dirty fields) and the classifications, and makes one object per
// feature from a position or a vertex list and its attribute text; a thin
// layer builds each feature on its template and keeps only a light store
// entry (CArmyMan) of it. The layer's own description is its group's client
// data under "LayerPropInfo".
//
// The class is declared here, beside the group that owns it, and built in
// app/layers/featurelayer/. The group makes its layer through the maker
// that Install() gives it, so the group's library needs none of the layer's
// code; the operations the group calls (and forwards to its layer) are
// virtual for the same reason.
//
// Ownership: the layer owns its templates. Ordinary objects go to the object
// tree and the object store (thin entries to the store); without a store a
// new object is the caller's.
// Threads: the browser's thread only.
#pragma once

#include <map>
#include <memory>

#include "app/layers/classification/ClassificationMap.h"
#include "app/objects/fields/FieldValueMap.h"
#include "wximpl/util/ComValue.h"
#include "wximpl/string/String.h"

class CGroupData;
class CMoveable2;
class CPrimitive2Poly;
class CSeconderyList;
class CTreeData;
class IArmyMan;

class CGroupLayerData {
 public:
  // Geometry kinds.
  static constexpr int kPoints = 0;
  static constexpr int kPolylines = 1;
  static constexpr int kPolygons = 2;
  // Property fields with a treatment of their own.
  static constexpr unsigned kFieldHeightStyle = 0x20000;
  static constexpr unsigned kFieldElevation = 0x20001;
  static constexpr unsigned kFieldMaxVisibility = 0x2000A;
  static constexpr unsigned kFieldMinViewingHeight = 0x20047;
  static constexpr unsigned kFieldFontSize = 0x2004C;
  static constexpr unsigned kFieldMinVisibility = 0x20065;
  // Engine object parameters of the layer's objects.
  static constexpr unsigned long kParamThin = 512;
  static constexpr unsigned long kParamMinimizeTexts = 1024;
  // The namespace of the layer's own description.
  static constexpr const char* kLayerPropInfo = "LayerPropInfo";

  explicit CGroupLayerData(CGroupData* group);
  virtual ~CGroupLayerData();
  CGroupLayerData(const CGroupLayerData&) = delete;
  CGroupLayerData& operator=(const CGroupLayerData&) = delete;

  // Gives the groups the maker of their layers.
  static void Install();

  // --- Styles ---
  // Sets the geometry kind, makes the template of secondary id 0 and writes
  // the layer's description; a kind outside 0 to 2 is refused (nothing
  // changes).
  virtual void CreateMainStyle(int kind);
  // Makes id the secondary id and its template when it has none: 1 when a
  // template was made, 0 when one existed or id is outside the geometry
  // kind's range (then nothing changes).
  int CreateSecondStyle(int id);
  // The template of the current secondary id (made first when missing);
  // null only before a geometry kind is set.
  CMoveable2* GetCurrentDummy();
  // Selects the secondary id of an object type code, making its template;
  // 0 while properties are not accepted. A code the geometry kind does not
  // list throws the text "Can not create ObjectType = %d on %s".
  virtual int DisplayAs(int code);
  int GetLayerType() const { return m_nMainStyle; }
  int GetSecondStyle() const { return m_nSecondStyle; }
  CString GetMainStyleStr() const;
  // The number of secondary ids of a geometry kind (0 for another kind).
  static int SecondStyleCount(int kind);

  // Reads the layer's description ("LayerPropInfo"). A description that is
  // not readable, whose geometry kind, secondary id or template id lies
  // outside its range, is refused with the box "Error loading layer: ..."
  // before anything changes: 0, and the layer stays without templates. A
  // template record below version 1000 is refused with "Error in Loading:
  // Fly file Version incorrect" (the template stays without values): 0.
  virtual int Load();
  // Takes over the other layer's description, styles, values and
  // classifications, with a template of its own.
  void Copy(CGroupLayerData& other);
  void Save(CString& /*text*/) {}
  void SecondStyleChenged() {}
  void UpdateChildren(CFieldValueMap* /*values*/) {}
  void Show(int shown) { m_bShown = shown; }
  // Deletes every template.
  void Clear();

  // --- Objects ---
  IArmyMan* CreatePoint(double x, double y, double z, double yaw, double pitch, double roll, const CString& attributes);
  IArmyMan* CreatePolyline(const VARIANT& vertices, const CString& attributes);
  IArmyMan* CreatePolygon(const VARIANT& vertices, const CString& attributes);
  // A polyline or polygon of count points (x, height, y); null for a layer
  // of points or a count below 1.
  IArmyMan* CreatePolygon(int count, const double* points, const CString& attributes);
  // A new object of the layer copied from an existing object; null for one
  // the layer cannot take.
  IArmyMan* InsertBaseCopy(CTreeData* data);
  CMoveable2* CreateObject(int asTemplate);
  CPrimitive2Poly* CreatePoly();
  IArmyMan* CreatePoly(const VARIANT& vertices, const CString& attributes);
  void InitObject(CMoveable2* object, const CString& attributes);
  void PostCreateObjet(CMoveable2* object);
  void AddToTree(CMoveable2* object);
  // The light store entry of the current template (thin layers); null when
  // the template has no engine instance or there is no store.
  IArmyMan* CreateThinObject(CMoveable2* object);
  int CanInsertObject(CTreeData* data);
  int CanCreateThinObject() const;

  // --- Property values (LayerValues.cpp) ---
  virtual int SetFeatureProperty();
  virtual int SetAnnotationProperty();
  virtual void SetFeatureAndAnnoProperty() { m_bPropertiesAccepted = 1; }
  // A layer-wide value, or a formula when the value's text holds "[" and
  // "]". An unknown name throws the registry's text.
  virtual void SetProperty(const CString& name, const CFieldVariant& value);
  virtual void SetClassifiaction(const CString& name, const CString& xml);
  void SetClassification(unsigned id, CClassificationList* list);
  virtual void SetClassificationMap(const CClassificationMap& map, int add);
  virtual int IsAnyClassificationUseAttrField(const CString& name) const;
  CFieldVariant GetPropertyValue(unsigned id);
  CFieldValueMap LoadFieldValueMap(unsigned id);
  virtual void SetDirtyFieldMap(const CFieldValueMap& values, int add);
  int RemoveFieldFromDirtyList(const CString& name);
  virtual void SetVisibilityConditions(double minimum, double maximum);
  // Completes the current template with its class defaults.
  void InitDummy();
  virtual void InitStreamLayer();
  const CFieldValueMap& GetDirtyFields() const { return m_DirtyFields; }
  const CClassificationMap& GetClassifications() const { return m_Classifications; }

  static CSeconderyList m_SeconderyList;

  // Templates by secondary id.
  std::map<int, std::unique_ptr<CMoveable2>> m_Templates;
  CClassificationMap m_Classifications;
  CFieldValueMap m_DirtyFields;
  int m_bPropertiesAccepted = 1;
  int m_bLoading = 0;
  int m_bAnnotation = 0;
  int m_bShown = 1;
  int m_nMainStyle = -1;
  int m_nSecondStyle = 0;
  int m_bTemplatePending = 1;
  CGroupData* m_pGroup;
  // What the group handed on: the streaming mark and the last visibility
  // conditions.
  int m_bStreaming = 0;
  double m_dMinVisibility = 0.0;
  double m_dMaxVisibility = 0.0;

 private:
  // Ties the classification map to this layer's current template, so that
  // it writes only the fields the template exposes (again after the map is
  // replaced, since a copied map keeps its source's tie).
  void LinkClassifications();
  // Applies the layer's values and classifications to a new object.
  void ApplyValues(CMoveable2* object);
  // Writes the description CreateMainStyle writes.
  void WriteDescription();
  int IsThin() const { return CanCreateThinObject(); }
};
