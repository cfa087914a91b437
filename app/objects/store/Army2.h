// CArmy2: the store of every scene object of the open project, one per
// application (OVGetArmy). It gives each entry its id (from 1 upward, never
// twice in the store's life: UnLoad does not reset the counter), keeps each
// entry in one of five category lists (LIST_CATEGORY), finds entries by id,
// serial text or engine instance, steps lists 0 and 3 every frame, and
// keeps the resource lists through which the project's object records
// refer to shared files and texts by index. It owns its entries: removing
// with the delete flag, CleanTemporaryObjects and UnLoad destroy them.
//
// The project-file sections are read and written in ObjectSections.cpp and
// ObjectSectionWriters.cpp; objects are made from section numbers and
// object streams in ObjectFactory.cpp.
// It is the objects' store seam (IObjectStore), which the application
// installs, and it installs the model bridge's load sink (IModelLoadSink)
// while it lives: a model's load report reaches the object that owns the
// engine instance (ObjectLoadCallback).
// Threads: the browser's thread only; no lock.
#pragma once

#include <unordered_set>
#include <vector>

#include "app/base/services/ModelLoadSink.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/MoveableMap.h"
#include "app/objects/store/OrvandelLabel2.h"
#include "app/objects/store/PosToken.h"
#include "app/objects/util/FontManager.h"
#include "wximpl/containers/LFCCArray.h"
#include "wximpl/string/String.h"

class CAttachmentMoveable;
class CMoveable2;
class COVProfile;
class CProfile;
class CSerialNum;
class IArmyMan;

// The category lists of the store.
enum LIST_CATEGORY : int {
  LIST_DYNAMIC = 0,   // moves by itself: stepped every frame
  LIST_DEFAULT = 1,   // most objects; keeps each entry's position
  LIST_HIDDEN = 2,    // hidden when added
  LIST_ATTACHED = 3,  // attached to another object: stepped after list 0
  LIST_SPARE = 4,     // not searched by TransferIDtoList
};


// An entry of the model list: the file name and its ModelTypeCode (0 while
// the kind is not known).
struct _ModelItem {
  CString m_strName;
  int m_nType = 0;
};

class CArmy2 : public IObjectStore {
 public:
  // The id answered for no object.
  static constexpr unsigned kNoObject = static_cast<unsigned>(-1);
  static constexpr int kLists = 5;
  static constexpr int kMapBlockSize = 5000;
  static constexpr UINT kHashBuckets = 49999;
  // Warnings of the object sections (string table).
  static constexpr UINT kMsgBadModel = 20071;
  static constexpr UINT kMsgBadText = 20072;
  static constexpr UINT kMsgBadFileObject = 20073;
  static constexpr UINT kMsgCopyFailed = 20124;
  static constexpr UINT kMsgCopyCaption = 57861;
  static constexpr UINT kMsgCopyImagery = 57939;
  static constexpr UINT kMsgCopyLargeImagery = 57948;
  // The size above which copying an imagery file warns.
  static constexpr long long kLargeImageryBytes = 0x500000;
  // The compass resource.
  static constexpr const char* kCompassType = "COMPASS";
  static constexpr int kCompassId = 697;

  CArmy2();
  ~CArmy2() override;
  CArmy2(const CArmy2&) = delete;
  CArmy2& operator=(const CArmy2&) = delete;

  // --- Entries ---
  // Enters the entry in list under the next id (hidden for list 2); the id.
  unsigned AddObject(IArmyMan* entry, int list);
  // The door of every object into the store: -1 for an entry that has an
  // id already or refuses the new one (it is then out of the store again,
  // not destroyed); else the new id.
  unsigned AddToArmy(IArmyMan* entry, void* context);
  unsigned AddToArmy(IArmyMan* entry) override { return AddToArmy(entry, nullptr); }
  // Takes the entry of id out: destroyed with destroy set, else handed out
  // through entry when given. 0 for an id not in the store, else 1.
  int RemoveObject(unsigned long id, int destroy, IArmyMan** entry) override;
  IArmyMan* GetArmyMan(unsigned long id) override { return Entry(id); }
  // The placeable object of id; null for a light entry or no entry.
  CMoveable2* GetObject(unsigned long id) const;
  int IsExistObject(unsigned long id) const { return GetObject(id) != nullptr; }
  int GetCount() const { return m_Map.GetCount(); }
  int GetListCount(int list) const { return m_Map.GetListCount(list); }

  // --- Look-ups ---
  // The entry of id, or null.
  IArmyMan* Entry(unsigned long id) const { return m_Map.Lookup(static_cast<DWORD>(id)); }

  // The id of the entry that owns an engine instance; -1 for none, for an
  // entry the store no longer holds, and (with visibleOnly) for a hidden
  // placeable object.
  unsigned FindObject(void* instance, int visibleOnly) const;
  // The identity whose serial text equals text exactly; null when none.
  CSerialNum* FindSerial(const CString& text) const;
  // "%u_%u" of instance and serial; virtual so that tests can stand a
  // store of their own identities in its place.
  virtual CSerialNum* FindSerial(unsigned long serial, unsigned long instance);
  // The id of the entry of (serial, instance); -1 when none.
  unsigned FindObject(unsigned long serial, unsigned long instance);
  // The serial text of the next entry of lists 1, 0 and 3; empty at the end.
  CString GetNextObject(POS_TOKEN& token) const;

  // --- Lists ---
  // Moves id from the first of lists 0 to 3 that holds it to list; 0 when
  // none holds it.
  int TransferIDtoList(unsigned long id, int list) override;
  int ReturnIDtoDefaultList(unsigned long id);
  // Attaches id to target (list 3 and the object's InitAttach); 0 when
  // either is -1 or missing, or id is not attachable.
  int AttachIdToId(unsigned long id, unsigned long target, int first, int second);
  // Steps every object of list 0, then of list 3, in list order. The
  // objects of the two lists are kept in arrays between changes of the
  // lists; a step that changes them (an object that moves itself to another
  // list, or removes another object) sends the rest of the frame back to
  // the lists, where each object still there is stepped once.
  void MoveAll();
  void LoadVisibleStatus();
  // Sorts lists 1 and 0 by the entries' tree order (unsigned, ascending).
  void ReOrderLists();
  // Removes and destroys every entry whose tree data is temporary.
  void CleanTemporaryObjects();
  // Calls Restart(0) of every vehicle in list 0.
  void RestartDynamicObjects();
  // Destroys every entry, clears the fonts and the compass; ids go on.
  void UnLoad();
  // For tests: the store as a new one is (ids from 1 again, no resources,
  // no save folder), keeping the storage of its index for the next use.
  void ResetForTests();

  // --- Forwarded to an object (null or 0 without one) ---
  int Launch(unsigned long id);
  int Stop(unsigned long id);
  int GetExposureQuality(unsigned long id, double* value);
  int ResetExposureQuality(unsigned long id);

  // --- Resource lists ---
  void ClearResources();
  int AddModel(const CString& name, int type);
  int AddImage(const CString& name);
  int AddAnimation(const CString& name);
  int AddFileObject(const CString& name);
  int AddText(const COrvandelLabel2& label);
  _ModelItem GetModel(int index) const;
  CString GetImage(int index) const;
  CString GetAnimation(int index) const;
  CString GetFileObject(int index) const;
  int GetText(int index, COrvandelLabel2& label) const;
  int GetModelCount() const { return m_Models.GetSize(); }
  int GetImageCount() const { return m_Images.GetSize(); }
  int GetTextCount() const { return m_Texts.GetSize(); }
  int GetFileObjectCount() const { return m_FileObjects.GetSize(); }

  // --- Other services ---
  // The largest video file (low 32 bits, signed) of the videos on terrain
  // in lists 1, 0 and 3; 0 when none.
  long FindLargestLocalVideoObj() const override;
  // The compass rectangle, made once; null when it cannot be made.
  CMoveable2* GetCompass();
  int CopyModal(int, const CString&, CString&) { return 1; }
  int CopyResourcesToViewerKit() { return 1; }
  CFontManager& GetFontManager() { return m_FontManager; }

  // --- Project-file sections (ObjectSections.cpp) ---
  int Load(COVProfile& profile, int flags);
  int LoadModelSection(COVProfile& profile);
  int LoadBitmapSection(COVProfile& profile);
  int LoadTextSection(COVProfile& profile);
  int LoadAnimationSection(COVProfile& profile);
  int LoadFileObjectSection(COVProfile& profile);
  int Load3DStaticObjects(COVProfile& profile);
  int LoadPrimitiveObjects(COVProfile& profile);
  int LoadLabels(COVProfile& profile);
  int LoadDynamicObjects(COVProfile& profile);
  int LoadCommObjects(COVProfile& profile);
  int LoadThreatDomes(COVProfile& profile);
  int LoadLineOfSights(COVProfile& profile);
  int LoadVideoOnTerrain(COVProfile& profile);
  int LoadIndepenndentObjects(COVProfile& profile);
  void UpdateLoadSaveMessage(int force);

  // --- Writers (ObjectSectionWriters.cpp) ---
  int Save(CProfile& profile, const CString& folder);
  // The object sections (each 1): both shape sections, then one each.
  int SavePrimitiveObjects(CProfile& profile);
  int SaveLabels(CProfile& profile);
  int Save3DStaticObjectsSection(CProfile& profile);
  int SaveDynamicObjectsSection(CProfile& profile);
  int SaveCommObjectsSection(CProfile& profile);
  int SaveThreatDomes(CProfile& profile);
  int SaveLineOfSights(CProfile& profile);
  int SaveVideoOnTerrain(CProfile& profile);
  // The resource sections, each written only for a list that is not empty
  // and emptying it; the images are copied to the save folder first (0 when
  // a copy fails).
  int SaveModelSection(CProfile& profile);
  int SaveFileObjectSection(CProfile& profile);
  int SaveBitmapSection(CProfile& profile);
  int SaveTextSection(CProfile& profile);
  // One object's line of its section, when the object belongs there and is
  // saved in the project: 1 when written. line counts the section's written
  // lines; open tells whether its header is written (and is set when this
  // line writes it).
  int WriteSingle2DPrimitive(CProfile& profile, CMoveable2* object, int& line, bool& open);
  int WriteSingle3DPrimitive(CProfile& profile, CMoveable2* object, int& line, bool& open);
  int WriteSingleLable(CProfile& profile, CMoveable2* object, int& line, bool& open);
  int WriteSingle3DStatic(CProfile& profile, CMoveable2* object, int& line, bool& open);
  int WriteSingleDynamic(CProfile& profile, CMoveable2* object, int& line, bool& open);
  int WriteSingleCommObject(CProfile& profile, CMoveable2* object, int& line, bool& open);
  int WriteSingleThreatDome(CProfile& profile, CMoveable2* object, int& line, bool& open);
  int WriteSingleLineOfSight(CProfile& profile, CMoveable2* object, int& line, bool& open);
  int WriteSingleVideoObj(CProfile& profile, CMoveable2* object, int& line, bool& open);
  int CopyBitmap(int index, const CString& folder);
  int SaveIndependentObjectsResources(const CString& folder);

  // --- The factory (ObjectFactory.cpp) ---
  CMoveable2* CreatePrimitive(int code, int kind);
  CMoveable2* CreateLabel(int kind);
  // Reads one object stream (its code digits are blanked in text), makes,
  // loads and registers the object; the object (for 5000 the message) or
  // null.
  void* LoadObjectFromStream(CString& text);

  // The folder resources are copied to while the store saves (empty: no
  // copying).
  const CString& GetSaveFolder() const { return m_strSaveFolder; }
  // Sets the resource folder outside a save (the layers' resource copy).
  void SetSaveFolder(const CString& folder) { m_strSaveFolder = folder; }

  int m_bLoading = 0;
  int m_bReady = 1;

  // An imagery layer's record was written: the next copy of its files on
  // save warns first (and once more for a large file).
  void SetImageryCopyWarnings() {
    m_bFirstImageryCopy = 1;
    m_bLargeImageryCopy = 1;
  }

 private:
  // Passes a load report to the object the store holds for the engine
  // instance, or, for a report that names a loadable, to every object
  // whose instance shows it.
  class CLoadSink : public IModelLoadSink {
   public:
    explicit CLoadSink(CArmy2& army) : m_Army(army) {}
    void ModelLoaded(void* instance, int code) override;

   private:
    CArmy2& m_Army;
  };

  // Visits the entries of list in order, taken first into one array, so
  // that a visit may change the lists.
  template <class F>
  void ForEachInList(int list, F&& visit) const {
    std::vector<IArmyMan*> entries;
    entries.reserve(static_cast<size_t>(m_Map.GetListCount(list)));
    for (POSITION at = m_Map.GetHeadPositionFromList(list); at;)
      entries.push_back(m_Map.GetNextFromList(list, at)->m_pEntry);
    for (IArmyMan* entry : entries) visit(entry);
  }
  // The entry whose identity is (instance, serial): the index, confirmed,
  // else the first in insertion order; its id in found.
  CSerialNum* FindIdentity(unsigned long instance, unsigned long serial, DWORD* found) const;
  // Marks the lists changed (the step arrays are made again).
  void ListsChanged() { ++m_nListsGeneration; }
  // Steps the objects of list that done does not hold, walking the list
  // again after every change of the lists.
  void StepListSafely(int list, std::unordered_set<const void*>& done);
  int LoadObjectSection(COVProfile& profile, const char* section, int family, bool stopOnFailure, bool progress,
                        const char* key);
  int LoadShapeSection(COVProfile& profile, const char* section, int code);
  int RegisterLoaded(CMoveable2* object, const CString& record);
  // Whether the object read from record stands at a finite place with
  // finite angles; otherwise warns that the record is skipped: false.
  static bool PlacedOrWarned(const CMoveable2& object, const CString& record);
  int FindNoCase(const CMyArray<CString>& list, const CString& name) const;
  void ReattachLoaded();
  int SaveSections(CProfile& profile);
  int SaveSection(CProfile& profile, int section);
  int WriteSingle(CProfile& profile, int section, CMoveable2* object, int& line, bool& open);

  CMoveableMap m_Map;
  CLoadSink m_LoadSink{*this};
  // The objects of lists 0 and 3 in list order, and the generation of the
  // lists they were taken at.
  std::vector<CMoveable2*> m_StepObjects[2];
  unsigned m_nStepGeneration[2] = {~0u, ~0u};
  unsigned m_nListsGeneration = 0;
  unsigned m_nIdCounter = 0;
  CMyArray<_ModelItem> m_Models;
  CMyArray<CString> m_Images;
  CMyArray<COrvandelLabel2> m_Texts;
  CMyArray<CString> m_Animations;
  CMyArray<CString> m_FileObjects;
  CFontManager m_FontManager;
  CMoveable2* m_pCompass = nullptr;
  int m_nProgress = 0;
  CString m_strProgressPrefix;
  CString m_strSaveFolder;
  int m_bFirstImageryCopy = 0;
  int m_bLargeImageryCopy = 0;
};
