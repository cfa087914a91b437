// CDescriptionData and CTollTipData: the description (an item's name in the
// object tree, the "Dscrip" item of a record) and the tooltip (the "TlTp"
// item, kept in its multi-line form) of an object.
//
// CTreeData: the part of an object that the object tree shows (scene
// objects, routes, saved locations, hot-link items): its place in the tree,
// its played and auto-start marks, its default command, its client data (an
// XML text in namespaces) with the attribute tree built from it, and its
// feature and linked-object identifiers. It reads and writes the tree item
// of a record ("InTr2", and the older "InTr") and answers the commands the
// tree and the auto start send to an item. The tree itself lies above this
// layer and is reached through IObjectTreeServices.
// Threads: the browser's thread only.
#pragma once

#include <memory>

#include "app/objects/fields/FieldExchange.h"
#include "app/objects/identity/AutoStartItem.h"
#include "wximpl/string/String.h"
#include "wximpl/util/ComValue.h"

class CDC;
class CFieldValueMap;
class CMenu;
class CRect;
class CStreamedLayer;
class CXMLTree;

class CDescriptionData : public IFieldExchange {
 public:
  CDescriptionData() = default;
  ~CDescriptionData() override = default;
  // The property exchange of the name (field 0x20063): reports it in query
  // mode, otherwise applies the set's change through the registry.
  void PropFieldUpdateData(CFieldValueMap* map) override;
  // Reads "Dscrip": a malformed string empties the description, a missing
  // item keeps it. 1.
  virtual int Load(const CString& record);
  // " (Dscrip) <{>description<}>".
  virtual CString GetStringToSave();
  virtual void SetDescription(const CString& text) { m_strDescription = text; }

  CString m_strDescription;
};

class CTollTipData {
 public:
  CTollTipData() = default;
  virtual ~CTollTipData() = default;
  void Init(const CString& text) { m_strTollTip = text; }
  void SetTollTip(const CString& text) { m_strTollTip = text; }
  // Reads "TlTp" into its multi-line form; a missing or malformed item
  // empties the tooltip. 1.
  virtual int Load(const CString& record);
  // " (TlTp) <{>one-line form<}>".
  virtual CString GetStringToSave();

  CString m_strTollTip;
};

class CTreeData : public CDescriptionData, public CAutoStartItem {
 public:
  // The commands shared by the camera, the locations, the routes and the
  // scene objects.
  static constexpr unsigned kCmdFly = 34000;
  static constexpr unsigned kCmdStop = 34001;
  static constexpr unsigned kCmdDelete = 34004;
  static constexpr unsigned kCmdJump = 34006;
  static constexpr unsigned kCmdTakeView = 34106;
  static constexpr unsigned kCmdPlayFirst = 34200;
  static constexpr unsigned kCmdCircle = 34208;
  static constexpr unsigned kCmdOval = 34209;
  static constexpr unsigned kCmdLine = 34210;
  static constexpr unsigned kCmdArc = 34211;
  static constexpr unsigned kCmdFlyToObject = 34309;
  // The text parameters: the feature identifier and the linked object.
  static constexpr long kParamFeatureId = 0xFFFF;
  static constexpr long kParamLinkedObject = 0x10000;
  // Tree flags.
  static constexpr int kSaveInFile = 1;
  static constexpr int kTemporary = 2;
  // The warning of a load without an object tree.
  static constexpr const char* kNoTreeWarning = "Fatal error: (Info Tree 01)";

  explicit CTreeData(int entry);
  // Leaves the object tree.
  ~CTreeData() override;
  CTreeData(const CTreeData&) = delete;
  CTreeData& operator=(const CTreeData&) = delete;

  // Reads the tree item ("InTr", "InTr2", "XML", "Dscrip") and joins the
  // tree; 0 (after the warning) without an object tree.
  int Load(const CString& record) override;
  // " (InTr2) group index shown [(XML) <{>client data<}>] description".
  CString GetStringToSave() override;
  // Sets the description and lets the tree redraw the item.
  void SetDescription(const CString& text) override;
  // The shown-in-tree flag, copied into the tree-entry word.
  // First the description's exchange, then the shown-in-viewer flag (field
  // 0x20059).
  void PropFieldUpdateData(CFieldValueMap* map) override;
  void SetVisibleInViewerInfoTree(int visible) { m_bShowInTree = visible; }
  virtual int CanAddToTree() { return m_nTreeEntry = m_bShowInTree; }
  virtual void OnCommand(unsigned command);
  // The item's context menu: each kind of item loads its own; 1 when loaded.
  virtual int LoadMenu(CMenu* menu) = 0;
  virtual void DisableMenuItems(CMenu* /*menu*/) {}
  // The item's icon in the tree's image list: each kind of item has its own.
  virtual int GetIconIndex() = 0;
  virtual int HaveCheckBox() { return 0; }
  // Shows (1) or hides (0) the item's object: nothing in this base, where
  // the object keeps its own shown state.
  virtual void Show(int /*visible*/) {}
  virtual int CanBeDrag() { return 1; }
  virtual int CanGetDrop() { return 1; }
  // Draws the item's icon into rect (nothing in this base).
  virtual void DrawOnTreeIcon(CDC* /*dc*/, const CRect& /*rect*/) {}
  virtual int CanPlay() { return 1; }
  virtual int CanRecord() { return 0; }
  virtual int CanRotatePlay() { return 0; }
  virtual unsigned GetAutoStartCommandID() { return m_nDefaultCommand; }
  virtual void SetGroup(const CString& path) { m_strGroupPath = path; }
  // The client data of one namespace (empty: the default part).
  virtual CString GetClientData(CString ns);
  // Frees the attribute tree; for the default namespace the identifiers
  // are taken from data first.
  virtual void SetClientData(const CString& data, CString ns);
  // The attribute tree built from the client data of ns, kept until the
  // client data changes; null for empty client data.
  virtual CXMLTree* GetXMLClientData(CString ns);
  // The text parameters kParamFeatureId and kParamLinkedObject as a page
  // hands them: a variant here carries no text, so SetParam keeps both
  // texts (the empty text it would give would erase them) and GetParam
  // answers an empty value for them. Other ids do nothing.
  virtual void SetParam(long id, VARIANT value);
  virtual void GetParam(long id, VARIANT* out);
  // The text parameters as texts; other ids do nothing (Get answers false).
  virtual void SetParam(long id, const CString& value);
  virtual bool GetParam(long id, CString& value);

  // Whether the item is written into the project file.
  int GetSaveInFlyFile() const { return m_nTreeFlags & kSaveInFile; }
  void ClearXMLClientData();
  // Takes the linked-object identifier from a "<FieldsData AnnotationID="
  // part and the feature identifier from a "<RequestData><FID>" part; an
  // unclosed part runs to the end of data.
  void PreParseClientData(const CString& data);
  // A process-wide attribute tree read from the client data of ns; null for
  // empty client data.
  CXMLTree* StaticGetXMLClientData(CString ns);
  static void ResetStaticXMLTreeForTests();
  // The namespace editing of a client-data text.
  static void SetClientDataNamespace(CString& stored, const CString& data, CString& ns);
  static CString GetClientDataNamespace(const CString& stored, CString& ns);
  static CString NamespaceMarker(const CString& ns);

  CTreeData* SetStreamedLayer(CStreamedLayer* layer) {
    m_pStreamedLayer = layer;
    return this;
  }
  CStreamedLayer* GetStreamedLayer() const { return m_pStreamedLayer; }
  int IsChildOfStreamingLayer() const { return m_pStreamedLayer != nullptr; }

  // The auto start's view of the item.
  void SetAutoStartMark(int mark) override;
  void RunAutoStartCommand() override { OnCommand(GetAutoStartCommandID()); }
  void* GetTreeNode() override { return m_hNode; }

  unsigned GetDefaultCommand() const { return m_nDefaultCommand; }
  void SetDefaultCommand(unsigned command) { m_nDefaultCommand = command; }

  // The older name of an item that has no description of its own.
  CString m_strName;

  int m_nTreeEntry;
  void* m_hNode = nullptr;
  CString m_strGroupPath;
  int m_nItemIndex = -1;
  int m_bShowInTree = 1;
  int m_bPlayed = 0;
  int m_bAutoStart = 0;
  unsigned m_nDefaultCommand = kCmdFly;
  int m_bCanBeMarked = 1;
  int m_bJoinSelectedGroup = 1;
  CString m_strClientData;
  int m_nTreeFlags = kSaveInFile;
  CStreamedLayer* m_pStreamedLayer = nullptr;
  CString m_strFID;
  CString m_strLinkedObjectID;
  int m_nTreeOrder = -1;

 protected:
  // The kept attribute tree, made (empty) when there is none; for classes
  // that build it themselves.
  CXMLTree& KeptXMLClientData();
  // Whether this item is the hot-link item (it never becomes the camera's
  // played item).
  virtual bool IsHotLinkItem() const { return false; }

 private:
  std::unique_ptr<CXMLTree> m_pXMLTree;
};
