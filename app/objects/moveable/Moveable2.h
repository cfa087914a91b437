// CMoveable2: the abstract base of every object placed on the terrain. It
// joins the store entry (IArmyMan) with the parts every object carries: its
// tree data, hot link, tooltip and identity. It keeps the pivot position,
// the height in its height type, the orientation, the visibility distances
// and the shown state; draws through the family's engine bridges (whose
// callback keeps the engine instance's user data pointing back here, so
// picking finds the object); follows the mouse while the user creates the
// object; writes the information text; and reads and writes the base record
// of every object's record line (BaseRecord.cpp) and copies objects.
//
// Heights: type 0 is relative to the terrain (the height member is above
// ground), 1 a type of the flat shapes that converts like 0, 2 on the
// terrain (the height is cleared), 3 absolute (the absolute-height member).
// Asking for the other kind of height converts through the terrain under
// the pivot and stores the answer in that member, so both stay in step.
//
// Creation states: 3 normal (loaded and scripted objects), 0 placing under
// the mouse, 1 creating, 2 created by mouse; families use 4 and 5 while
// they are edited.
//
// The render window, the camera, the page and the object tree lie above
// this layer and are reached through IViewServices, IAppServices and the
// tree seam; the store through the store seam.
// Threads: the browser's thread only.
#pragma once

#include "app/base/bridge/LomixObject.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/moveable/ArmyMan.h"
#include "app/objects/tree/HotLinkData.h"
#include "app/objects/tree/TreeData.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/string/String.h"

class CFieldValueMap;
class CMenu;
class CXMLTree;

class CMoveable2 : public IArmyMan, public CTreeData, public CHotLinkData, public CTollTipData, public CSerialNum {
 public:
  // A converter of a page-given angle (in and out, direction flag); answers
  // the unit's display text.
  using AngleConverter = CString (*)(double* value, int toInternal);

  // The height types (HeightStyleCode): 0 above the terrain, 1 the flat
  // shapes' type that converts like 0, 2 on the terrain, 3 absolute; 999
  // asks GetHeight for the object's own type.
  enum HeightStyleCode : int {
    kHeightAboveTerrain = 0,
    kHeightFlat = 1,
    kHeightOnTerrain = 2,
    kHeightAbsolute = 3,
    kHeightOwn = 999,
  };

  // Flags-word bits that leave base-record items out.
  static constexpr unsigned long kNoVisibilityItem = 0x10000;
  static constexpr unsigned long kNoGroundItem = 0x80000;
  // The engine object parameter of an object in a streamed layer.
  static constexpr unsigned long kParamStreamedLayer = 256;
  // Creation states.
  static constexpr int kCreationPlacing = 0;
  static constexpr int kCreationCreating = 1;
  static constexpr int kCreationCreated = 2;
  static constexpr int kCreationNormal = 3;
  // Mouse message codes of the render window.
  static constexpr unsigned kMsgRemove = 2;
  static constexpr unsigned kMsgLeftUp = 4;
  static constexpr unsigned kMsgLeftDown = 6;
  static constexpr unsigned kMsgMove = 8;
  static constexpr unsigned kMsgRightDown = 12;
  static constexpr unsigned kMsgKeepCursor = 24;
  // The cursor of creation, the confirmation asked before an object in
  // creation is removed, and the page's action of a removal.
  static constexpr int kCreateCursor = 15;
  static constexpr unsigned kMsgConfirmRemove = 20105;
  static constexpr int kActionRemoved = 15;
  // The tree's root marker.
  static constexpr unsigned long kTreeRoot = 0xFFFF0000ul;
  // Visibility distances of a new object.
  static constexpr double kMaxVisibilityDistance = 1000000000.0;
  static constexpr unsigned kValidHeightTypesDefault = 9;

  // The height and absolute height of every new object.
  static double m_dDefaultHeight;
  static double m_dDefaultAbsHeight;

  // The engine's report of a replaced instance (the bridges call it): the
  // new instance's user data becomes the owner, the old one forgets it.
  class CMoveableLomixCallback : public CLomixCallback {
   public:
    // A null owner ends the program.
    explicit CMoveableLomixCallback(CMoveable2* owner);
    void fLomixCallback(void* oldInstance, void* newInstance) override;

   private:
    CMoveable2* m_pOwner;
  };

  // The tree part is built with kind.
  explicit CMoveable2(int kind);
  ~CMoveable2() override;
  CMoveable2(const CMoveable2&) = delete;
  CMoveable2& operator=(const CMoveable2&) = delete;

  // --- The store entry ---
  void Show(int on) override;
  unsigned GetObjectID() override { return m_nObjectID; }
  // Only an object without an identifier takes one: id; else -1 and the
  // first one stays.
  unsigned SetObjectID(unsigned id) override;
  CSerialNum* GetSerialNumPtr() override { return this; }
  CMoveable2* GetMoveable() override { return this; }
  int GetDefaultList() override = 0;
  CString GetLinkedObjectID() override { return m_strLinkedObjectID; }
  CString GetFID() override { return m_strFID; }
  // The first engine instance.
  void* GetLomixInstance() override;
  // The store-entry parameter, then the tree part's (whichever base the
  // call comes through).
  void SetParam(long id, VARIANT value) override;
  void GetParam(long id, VARIANT* out) override;
  using CTreeData::GetParam;
  using CTreeData::SetParam;

  // --- The placeable object ---
  virtual void OnPropertyStartWorking() {}
  CXMLTree* GetXMLAttributeData() override { return GetXMLClientData(CString()); }
  // x and y from the terrain under a window point (x low, y high 16 bits):
  // 1, or 0 (nothing changed) when no terrain lies under the point.
  virtual int PreCreateScreen2Terrain(int point);
  // Places the object at h plus the original height.
  virtual int SetHeight(double h);
  virtual void SetOriginalHeight(double h) { m_dOriginalHeight = h; }
  // 0 for a type the object refuses; 1 otherwise.
  virtual int SetHeightType(int type, int convert, int accuracy);
  virtual unsigned GetValidHeightTypes() { return m_nValidHeightTypes; }
  virtual void SetDimensions(double, double, double, unsigned long&) {}
  virtual void GetDimensions(double&, double&, double&) {}
  virtual int IsDummyObject() { return 0; }
  virtual int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) = 0;
  // Move() in the normal state, else 1.
  virtual int Step();
  virtual int Move() { return 1; }
  virtual int IsValid() = 0;
  // The base record (BaseRecord.cpp).
  CString GetStringToSave() override;
  // The family's text of the base record.
  virtual CString GetStringToSaveExtraParam() { return CString(); }
  void PropFieldUpdateData(CFieldValueMap* map) override;
  // Reads the base record: 1, or 0 for a malformed "SHW" number.
  int Load(const CString& record) override;
  // The five rows of the information text.
  virtual CString GetGeneralInfoString();
  virtual CString GetType() = 0;
  // Stores the ground-object flag; families that pass it to the engine
  // answer the engine's result, this base 0.
  virtual int SetGroundObject(int ground) {
    m_bGroundObject = ground;
    return 0;
  }
  // Re-place the object with one angle replaced.
  void SetYaw(double yaw);
  void SetPitch(double pitch);
  void SetRoll(double roll);
  // Store a visibility distance; redraw when asked, else pass the pair to
  // the engine instance.
  void SetMaxVisibilityRadius(double distance, int redraw);
  void SetMinVisibilityRadius(double distance, int redraw);
  void PassVisibilityDistances(int redraw);
  virtual void Launch() { Show(1); }
  virtual void Stop() { Show(0); }
  virtual int GetExposureQuality(double*) { return 0; }
  virtual int ResetExposureQuality() { return 0; }
  // With the redraw flag on: the streamed-layer parameter and the shown
  // state to the engine. 1.
  virtual int Draw();
  // Walks the engine instances: the instance at cursor (from 1), the cursor
  // moved on; null at the end.
  virtual void* GetNextInstance(int& cursor) const = 0;
  // Creation by mouse.
  int OnMessage(unsigned code, int flags, int point) override;
  // The render window's questions, answered from the hot link and the
  // tooltip parts.
  int GetHotLinkMessage() override { return m_nMessageId; }
  int RunHotLink() override { return CHotLinkData::RunHotLink(); }
  CString GetToolTipText() override { return m_strTollTip; }
  virtual int OnMessage_PreCreateMode(unsigned code, int flags, int point);
  virtual int OnEndCreate();
  virtual int MinimumRequirement() { return 1; }
  virtual CMoveable2* CreateCopy(int kind) = 0;
  virtual int HasPropertyMultiDirtyField() { return 0; }
  virtual int CanSave() { return 1; }
  // 1: creation by mouse is complete; 0: more input is needed.
  virtual int Create(unsigned, int, int) { return 1; }
  virtual void GetMinMaxBox(_LomixVec& min, _LomixVec& max) = 0;
  // Gives up the engine instance and answers it (null: none).
  virtual void* DetachLomixObject() { return nullptr; }
  void OnCommand(unsigned command) override;
  int LoadMenu(CMenu* menu) override;
  void DisableMenuItems(CMenu* menu) override;
  int GetIconIndex() override { return 3; }
  int HaveCheckBox() override { return 1; }
  // The engine's load report of the object's model.
  virtual void ObjectLoadCallback(int) {}
  virtual int IsNotReadyForCreateLomixInstance() const { return 0; }
  virtual int IsMustFieldNotFilled() const { return 0; }
  virtual void DefaultInitialize() {}
  // The identifier of the polygon whose layer label this object is (-1:
  // none); the labels answer it.
  virtual unsigned GetLayerPolygonID() const { return kNoObject; }

  // --- Non-virtual operations ---
  // Serial number, hot link, tooltip and name; then the object tree under
  // group (0: the root; 0xFFFFFFFF: not in the tree). 1, or 0 without an
  // object tree.
  int Init(const CString& name, unsigned long group, const CString& tooltip, int messageId);
  // The height in the asked type: 0 relative, 3 absolute, 999 the object's
  // own. Asking 1 or 2 ends the program.
  double GetHeight(int asked, int accuracy = 0);
  // Whether the object accepts the type (0 to 31 with its bit set).
  int IsValidHeightType(int type);
  int SetRedraw(int on);
  int GetRedraw() const { return m_bRedraw; }
  // Sets (on) or clears bits of the first instance's engine object
  // parameters: 1, or 0 without an instance or when the engine refuses.
  int SetLomixObjectParams(unsigned long bits, int on);
  // For an absolute object: lifts the absolute height to the ground under
  // the pivot when the ground lies higher.
  void CheckAndUpdtaeAbsoluteHeightToGroundHeight();
  // Gives up the engine instance (its user data cleared, the serial number
  // set to 0); the instance or null.
  void* Detach();
  // The store entry that owns an engine instance; null for a null instance,
  // one the engine refuses or one without user data.
  static IArmyMan* FromLomixInstance(void* instance);
  // Shows the object as the project saved it (after a load).
  void LoadVisibleStatus();
  int GetVisibleStatusForSave();
  void OnBeginDrag(CMoveable2*) {}
  void OnEndDrag(CMoveable2*) {}
  // Fills fresh, a new object of this class, as a copy (BaseRecord.cpp).
  CMoveable2* CreateCopy(CMoveable2* fresh);
  // The callback the family hands its engine bridges.
  CLomixCallback* GetLomixCallback() { return &m_LomixCallback; }
  int GetCreateState() const { return m_nCreationState; }
  void SetCreateState(int state) { m_nCreationState = state; }
  int GetHeightType() const { return m_nHeightType; }
  // Stores a pose: the height goes to the absolute height for an absolute
  // object, else to the height above the terrain.
  void StorePose(double x, double y, double height, double yaw, double pitch, double roll) {
    m_dX = x;
    m_dY = y;
    (m_nHeightType == kHeightAbsolute ? m_dAbsHeight : m_dHeight) = height;
    m_dYaw = yaw;
    m_dPitch = pitch;
    m_dRoll = roll;
  }

  int m_bCopyName = 0;
  AngleConverter m_pYawConverter;
  AngleConverter m_pRollConverter;

 protected:
  CMoveableLomixCallback m_LomixCallback;

 public:
  int m_bRedraw = 1;
  int m_nCreationState = kCreationNormal;
  int m_nCreatePoints = 0;
  unsigned long m_dwFlags = 0;
  CString m_strPropertyCaption;
  double m_dX = 0, m_dY = 0;
  double m_dHeight;
  double m_dAbsHeight;
  double m_dYaw = 0, m_dPitch = 0, m_dRoll = 0;
  double m_dOriginalHeight = 0;
  int m_bShown = 1;
  unsigned m_nObjectID = kNoObject;
  int m_bSavedShow = 1;
  double m_dMaxVisDist = kMaxVisibilityDistance;
  double m_dMinVisDist = 0;
  int m_bGroundObject = 0;
  int m_nHeightType = kHeightAboveTerrain;
  unsigned m_nValidHeightTypes = kValidHeightTypesDefault;
  int m_bIgnoreTerrainDepth = 0;

  // The frame counter the creation moves share: one move per drawn frame.
  static unsigned long m_nCreateFrame;
};
