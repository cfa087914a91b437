// The object store's entries, look-ups, lists and resource lists. The
// project sections are in ObjectSections.cpp and ObjectSectionWriters.cpp,
// the factory in ObjectFactory.cpp, the compass in Compass.cpp.
#include "app/objects/store/Army2.h"

#include <algorithm>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/shared/EmptyEntries.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/ObjectFactory.h"
#include "wximpl/base/Assert.h"
#include "wximpl/file/File.h"
#include "wximpl/file/FileStatus.h"

CArmy2::CArmy2() : m_Map(kMapBlockSize) {
  m_Map.InitHashTable(kHashBuckets);
  // From here on, load reports from the engine reach this store through its sink.
  InstallModelLoadSink(&m_LoadSink);
}

CArmy2::~CArmy2() {
  // The sink is taken out only while it is still this store's own. If a second store has installed
  // its sink since, destroying the first leaves the second one's in place.
  if (ModelLoadSink() == &m_LoadSink) InstallModelLoadSink(nullptr);
  ClearResources();
  delete m_pCompass;
}

namespace {

// The most instances of one object a load report is matched against.
constexpr int kMaxInstancesWalked = 64;

}  // namespace

// A report is handled in one of two ways. If the instance belongs to an entry of this store, that
// object alone is told; otherwise the instance is taken as a loaded type and each object showing
// it is told.
void CArmy2::CLoadSink::ModelLoaded(void* instance, int code) {
  if (!instance) return;
  // An engine instance names its owner in its user data.
  IArmyMan* entry = CMoveable2::FromLomixInstance(instance);
  DWORD id = 0;
  // The owner pointer is looked up in the map before it is used, because the user data may name an
  // entry the store does not hold.
  if (entry && m_Army.m_Map.FindEntry(entry, id)) {
    if (CMoveable2* moveable = entry->GetMoveable()) moveable->ObjectLoadCallback(code);
    return;
  }
  // The engine reports a download by the loadable it brought (a model's or
  // a picture's type), which the engine refuses as an instance: the objects
  // told are those whose instances show that type. The owners are gathered
  // first, so that a report may change the store.
  const tLomixEntries& lomix = Lx();
  // Without this engine entry the shown types cannot be compared, so nobody is told.
  if (lomix.D3DGetObject == nullptr) return;
  std::vector<CMoveable2*> owners;
  for (POSITION at = m_Army.m_Map.GetStartPosition(); at;) {
    DWORD key = 0;
    IArmyMan* held = nullptr;
    m_Army.m_Map.GetNextAssoc(at, key, held);
    CMoveable2* moveable = held ? held->GetMoveable() : nullptr;
    if (!moveable) continue;
    // The families count their instances from 0 or from 1; a walk ends
    // at null, or when the cursor does not move on (one instance).
    bool shows = false;
    // The second walk, from 1, runs only when the walk from 0 found no match.
    for (int start = 0; start <= 1 && !shows; ++start) {
      int cursor = start;
      for (int walked = 0; walked < kMaxInstancesWalked && !shows; ++walked) {
        const int before = cursor;
        void* shown = moveable->GetNextInstance(cursor);
        if (!shown) break;
        void* type = nullptr;
        // A result of 0 means success, and the type is compared only then.
        shows = lomix.D3DGetObject(shown, &type) == 0 && type == instance;
        // With the cursor at 0, a call that moves it to 1 lets the walk go on, while one that
        // leaves it at 0 ends the walk after that instance. The limit of 64 stops a cursor that
        // keeps growing.
        if (cursor <= before) break;
      }
    }
    if (shows) owners.push_back(moveable);
  }
  for (CMoveable2* moveable : owners) moveable->ObjectLoadCallback(code);
}

// --- Entries ---

unsigned CArmy2::AddObject(IArmyMan* entry, int list) {
  // The counter only goes up here, so removing an entry does not free its identifier for the next
  // one. After ResetForTests the first identifier is 1.
  const unsigned id = ++m_nIdCounter;
  m_Map.SetAt(id, entry);
  m_Map.PutInList(list, id);
  ListsChanged();
  if (list == LIST_HIDDEN) entry->Show(0);
  return id;
}

// An entry that already has an identifier is refused, so it cannot be registered a second time.
// The entry is put into the map first and told its identifier afterwards.
unsigned CArmy2::AddToArmy(IArmyMan* entry, void*) {
  OV_ASSERT(entry != nullptr);
  if (entry->GetObjectID() != kNoObject) return kNoObject;
  const unsigned id = AddObject(entry, entry->GetDefaultList());
  if (entry->SetObjectID(id) != id) {
    // The entry did not accept the identifier. It is taken out again without being destroyed, so
    // it still belongs to the caller.
    RemoveObject(id, 0, nullptr);
    return kNoObject;
  }
  return id;
}

int CArmy2::RemoveObject(unsigned long id, int destroy, IArmyMan** entry) {
  // The pointer is fetched first, because the key no longer leads to it after RemoveKey.
  IArmyMan* held = m_Map.Lookup(static_cast<DWORD>(id));
  const int removed = m_Map.RemoveKey(static_cast<DWORD>(id));
  if (!removed) return 0;
  // The change is announced before the entry is deleted, so a step loop in MoveAll that caused the
  // removal sees a new generation and stops using its array.
  ListsChanged();
  OV_ASSERT(held != nullptr);
  // With destroy 0 the entry lives on and the caller has to take care of it, whether or not it
  // asked for the pointer.
  if (destroy)
    delete held;
  else if (entry)
    *entry = held;
  return removed;
}

// Null means either that the identifier is unknown or that its entry is not a moveable; callers
// cannot tell the two apart.
CMoveable2* CArmy2::GetObject(unsigned long id) const {
  IArmyMan* entry = Entry(id);
  return entry ? entry->GetMoveable() : nullptr;
}

// The answer 1 says that the object was found and launched, not how the launch went.
int CArmy2::Launch(unsigned long id) {
  CMoveable2* object = GetObject(id);
  if (!object) return 0;
  object->Launch();
  return 1;
}

int CArmy2::Stop(unsigned long id) {
  CMoveable2* object = GetObject(id);
  if (!object) return 0;
  object->Stop();
  return 1;
}

int CArmy2::GetExposureQuality(unsigned long id, double* value) {
  CMoveable2* object = GetObject(id);
  // For an unknown identifier the answer is 0 and value is not written.
  return object ? object->GetExposureQuality(value) : 0;
}

int CArmy2::ResetExposureQuality(unsigned long id) {
  CMoveable2* object = GetObject(id);
  return object ? object->ResetExposureQuality() : 0;
}

// --- Look-ups ---

unsigned CArmy2::FindObject(void* instance, int visibleOnly) const {
  IArmyMan* entry = CMoveable2::FromLomixInstance(instance);
  if (!entry) return kNoObject;
  // The instance's user data may name an entry the store no longer holds
  // (and that may be gone): look it up before touching it.
  DWORD id = 0;
  if (!m_Map.FindEntry(entry, id)) return kNoObject;
  CMoveable2* moveable = entry->GetMoveable();
  if (moveable && visibleOnly && !moveable->m_bShown) return kNoObject;
  // The entry itself must also carry the identifier under which the map holds it.
  return entry->GetObjectID() == id ? id : kNoObject;
}

CSerialNum* CArmy2::FindSerial(const CString& text) const {
  // A text in the identities' own form ("%u_%u", no leading zeros) names
  // exactly one pair of numbers, so comparing the numbers finds what
  // comparing the texts would, without formatting every entry's text.
  unsigned long instance = 0, serial = 0;
  // For example, "3_17" is compared as two numbers, while "03_17" has a leading zero and goes to
  // the text scan below.
  if (CMoveableMap::ParseSerialText(text, instance, serial)) return FindIdentity(instance, serial, nullptr);
  // A text that no identity writes: only an exact comparison can match it.
  for (POSITION at = m_Map.GetStartPosition(); at;) {
    DWORD key = 0;
    IArmyMan* entry = nullptr;
    m_Map.GetNextAssoc(at, key, entry);
    if (CSerialNum* identity = entry->GetSerialNumPtr())
      if (identity->GetUniqSerial() == text) return identity;
  }
  return nullptr;
}

// Tries the map's serial index first and checks its answer against the entry's present numbers. If
// the index has no answer or an outdated one, every entry is compared in turn. The identifier is
// written to found only on success.
CSerialNum* CArmy2::FindIdentity(unsigned long instance, unsigned long serial, DWORD* found) const {
  auto matches = [&](CSerialNum* identity) {
    return identity && identity->m_nInstance == instance && identity->m_nSerialNumber == serial;
  };
  DWORD id = 0;
  if (m_Map.FastFindSerial(instance, serial, id))
    if (IArmyMan* entry = Entry(id))
      if (CSerialNum* identity = entry->GetSerialNumPtr(); matches(identity)) {
        if (found) *found = id;
        return identity;
      }
  for (POSITION at = m_Map.GetStartPosition(); at;) {
    DWORD key = 0;
    IArmyMan* entry = nullptr;
    m_Map.GetNextAssoc(at, key, entry);
    if (CSerialNum* identity = entry->GetSerialNumPtr(); matches(identity)) {
      if (found) *found = key;
      return identity;
    }
  }
  return nullptr;
}

CSerialNum* CArmy2::FindSerial(unsigned long serial, unsigned long instance) {
  // The serial text is written with 32-bit numbers.
  return FindIdentity(instance & 0xFFFFFFFFul, serial & 0xFFFFFFFFul, nullptr);
}

unsigned CArmy2::FindObject(unsigned long serial, unsigned long instance) {
  DWORD id = kNoObject;
  return FindIdentity(instance & 0xFFFFFFFFul, serial & 0xFFFFFFFFul, &id) ? id : kNoObject;
}

// Walks the default, dynamic and attached lists in that order, one text per call. The token
// carries the list number and the position of the next entry between calls; an empty text means
// that the walk is over.
CString CArmy2::GetNextObject(POS_TOKEN& token) const {
  static constexpr int kPhaseLists[] = {LIST_DEFAULT, LIST_DYNAMIC, LIST_ATTACHED};
  while (token.phase >= 0 && token.phase < 3) {
    const int list = kPhaseLists[token.phase];
    POSITION at = token.position ? static_cast<POSITION>(token.position) : m_Map.GetHeadPositionFromList(list);
    while (at) {
      IArmyMan* entry = m_Map.GetNextFromList(list, at)->m_pEntry;
      CSerialNum* serial = entry->GetSerialNumPtr();
      const CString text = serial ? serial->GetUniqSerial() : CString();
      // An empty text would look like the end of the walk to the caller, so entries without one
      // are passed over.
      if (text.IsEmpty()) continue;
      token.position = at;
      // A null position means the head of the list to the next call. After the last entry of the
      // default list the phase therefore goes from 0 to 1, or the same list would start again.
      if (!at) ++token.phase;
      return text;
    }
    ++token.phase;
    token.position = nullptr;
  }
  return CString();
}

// --- Lists ---

int CArmy2::TransferIDtoList(unsigned long id, int list) {
  if (!Entry(id)) return 0;
  // The identifier is put on the new list only after it was found on one of the lists in this
  // range and taken off it. If none of them has it, the answer is 0 and nothing changes.
  for (int from = LIST_DYNAMIC; from <= LIST_ATTACHED; ++from)
    if (m_Map.RemoveAtKeyFromList(from, static_cast<DWORD>(id))) {
      ListsChanged();
      return m_Map.PutInList(list, static_cast<DWORD>(id));
    }
  return 0;
}

int CArmy2::ReturnIDtoDefaultList(unsigned long id) {
  IArmyMan* entry = Entry(id);
  return entry ? TransferIDtoList(id, entry->GetDefaultList()) : 0;
}

// All checks come before the transfer, so a refused request leaves the object on its present list.
int CArmy2::AttachIdToId(unsigned long id, unsigned long target, int first, int second) {
  if (id == kNoObject || target == kNoObject) return 0;
  CMoveable2* object = GetObject(id);
  if (!object || !GetObject(target)) return 0;
  auto* attachable = dynamic_cast<CAttachmentMoveable*>(object);
  // An object that cannot be attached has no attachment to start: refused.
  if (!attachable) return 0;
  TransferIDtoList(id, LIST_ATTACHED);
  attachable->InitAttach(static_cast<unsigned>(target), first, second);
  return 1;
}

// Steps the dynamic objects, then the attached ones, from arrays that are rebuilt only when the
// lists have changed. As long as the generation stays the same, a call does not walk the map's
// lists.
void CArmy2::MoveAll() {
  static constexpr int kSteppedLists[] = {LIST_DYNAMIC, LIST_ATTACHED};
  for (int k = 0; k < 2; ++k) {
    const int list = kSteppedLists[k];
    std::vector<CMoveable2*>& objects = m_StepObjects[k];
    if (m_nStepGeneration[k] != m_nListsGeneration) {
      objects.clear();
      for (POSITION at = m_Map.GetHeadPositionFromList(list); at;)
        if (CMoveable2* moveable = m_Map.GetNextFromList(list, at)->m_pEntry->GetMoveable())
          objects.push_back(moveable);
      m_nStepGeneration[k] = m_nListsGeneration;
    }
    // Taken after the rebuild, so that a difference seen below can only come from a step.
    const unsigned generation = m_nListsGeneration;
    for (size_t i = 0; i < objects.size(); ++i) {
      objects[i]->Step();
      if (m_nListsGeneration == generation) continue;
      // The lists changed under the step: the rest of the array may name
      // objects that are gone. Finish from the lists themselves.
      std::unordered_set<const void*> done;
      // The set holds IArmyMan addresses because StepListSafely looks its entries up by that type.
      // If the step of object 2 in an array of five changes the lists, objects 0 to 2 are marked
      // and only the others are stepped from the list.
      for (size_t j = 0; j <= i; ++j) done.insert(static_cast<IArmyMan*>(objects[j]));
      StepListSafely(list, done);
      break;
    }
  }
}

// Starts again from the head after each change, since the position held may no longer be valid.
// The done set keeps objects from being stepped twice, and the loop ends with a pass in which
// nothing changed.
void CArmy2::StepListSafely(int list, std::unordered_set<const void*>& done) {
  for (bool again = true; again;) {
    again = false;
    const unsigned generation = m_nListsGeneration;
    for (POSITION at = m_Map.GetHeadPositionFromList(list); at;) {
      IArmyMan* entry = m_Map.GetNextFromList(list, at)->m_pEntry;
      CMoveable2* moveable = entry->GetMoveable();
      // The entry is marked before its step, so one that changes the lists itself is not stepped
      // again in the next pass.
      if (!moveable || !done.insert(entry).second) continue;
      moveable->Step();
      if (m_nListsGeneration != generation) {
        again = true;
        break;
      }
    }
  }
}

void CArmy2::LoadVisibleStatus() {
  // Entries on the hidden list are not visited.
  for (const int list : {LIST_DEFAULT, LIST_DYNAMIC, LIST_ATTACHED})
    ForEachInList(list, [](IArmyMan* entry) {
      OvEnableUserInterrupt();
      if (CMoveable2* moveable = entry->GetMoveable()) moveable->LoadVisibleStatus();
    });
}

// Sorts the default and dynamic lists by tree order, moving only the entries that are moveables.
// With keys 5, 6, 7, where 5 has order 9, 7 has order 3 and 6 is no moveable, places are 0 and 2
// and the list becomes 7, 6, 5.
void CArmy2::ReOrderLists() {
  for (const int list : {LIST_DEFAULT, LIST_DYNAMIC}) {
    std::vector<DWORD> keys;
    // The places of the entries with tree data, with their tree order.
    std::vector<size_t> places;
    std::vector<std::pair<unsigned, DWORD>> order;
    for (POSITION at = m_Map.GetHeadPositionFromList(list); at;) {
      const auto* node = m_Map.GetNextFromList(list, at);
      if (CMoveable2* moveable = node->m_pEntry->GetMoveable()) {
        places.push_back(keys.size());
        // The order is compared as unsigned, so a value of -1 would sort last, not first.
        order.emplace_back(static_cast<unsigned>(moveable->m_nTreeOrder), node->m_Key);
      }
      keys.push_back(node->m_Key);
    }
    // An entry without tree data compares equal to every other, so it keeps
    // its place and the others are sorted around it (a sort that compared
    // it as equal inside would have no consistent order to follow).
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < places.size(); ++i) keys[places[i]] = order[i].second;
    // The list is emptied only now, when all its keys are in the vector, and then refilled in the
    // new order.
    m_Map.RemoveAllFromList(list);
    for (const DWORD key : keys) m_Map.PutInList(list, key);
    ListsChanged();
  }
}

// Removing an entry may spoil the position of the walk, so the walk starts over after each
// removal. It ends with a pass that finds no temporary object.
void CArmy2::CleanTemporaryObjects() {
  for (bool again = true; again;) {
    again = false;
    for (POSITION at = m_Map.GetStartPosition(); at;) {
      DWORD key = 0;
      IArmyMan* entry = nullptr;
      m_Map.GetNextAssoc(at, key, entry);
      CMoveable2* moveable = entry->GetMoveable();
      OV_ASSERT(moveable != nullptr);
      if (moveable->m_nTreeFlags & CTreeData::kTemporary) {
        RemoveObject(key, 1, nullptr);
        again = true;
        break;
      }
    }
  }
}

void CArmy2::RestartDynamicObjects() {
  const tFamilyRow& vehicles = ObjectFamily(kFamilyDynamic);
  const tFamilyRow& comms = ObjectFamily(kFamilyComm);
  ForEachInList(LIST_DYNAMIC, [&](IArmyMan* entry) {
    CMoveable2* moveable = entry->GetMoveable();
    if (!moveable) return;
    // The first family that recognises the object restarts it, and the return ends the work for
    // this entry only. A family without both functions is passed over.
    for (const tFamilyRow* row : {&vehicles, &comms})
      if (row->is && row->restart && row->is(moveable)) {
        row->restart(moveable);
        return;
      }
  });
}

void CArmy2::UnLoad() {
  m_Map.RemoveAll();
  // The arrays in m_StepObjects still name the old entries; the new generation makes MoveAll
  // rebuild them before it uses them.
  ListsChanged();
  m_FontManager.Clear();
  delete m_pCompass;
  // Set to null so that the destructor or a second UnLoad does not delete the compass twice. The
  // resource lists are left as they are.
  m_pCompass = nullptr;
}

void CArmy2::ResetForTests() {
  UnLoad();
  ClearResources();
  for (std::vector<CMoveable2*>& objects : m_StepObjects) objects.clear();
  // The step generations must differ from the list generation, which becomes 0 below, so that the
  // next MoveAll rebuilds both arrays.
  m_nStepGeneration[0] = m_nStepGeneration[1] = ~0u;
  m_nListsGeneration = 0;
  m_nIdCounter = 0;
  m_nProgress = 0;
  m_strProgressPrefix = CString();
  m_strSaveFolder = CString();
  m_bFirstImageryCopy = 0;
  m_bLargeImageryCopy = 0;
  m_bLoading = 0;
  m_bReady = 1;
}

// --- Resource lists ---

void CArmy2::ClearResources() {
  m_Models.RemoveAll();
  m_Images.RemoveAll();
  m_Texts.RemoveAll();
  m_Animations.RemoveAll();
  m_FileObjects.RemoveAll();
}

// Names that differ only in case count as the same resource, so the spelling added first is the
// one kept. The answer is -1 when there is no match.
int CArmy2::FindNoCase(const CMyArray<CString>& list, const CString& name) const {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i].CompareNoCase(name) == 0) return i;
  return -1;
}

int CArmy2::AddModel(const CString& name, int type) {
  for (int i = 0; i < m_Models.GetSize(); ++i)
    if (m_Models[i].m_strName.CompareNoCase(name) == 0) {
      // Type 0 counts as not yet known and is filled in by the first other type. A model added
      // with type 0 and then with 2 keeps 2, even if it is added again with 3.
      if (m_Models[i].m_nType == 0 && type != 0) m_Models[i].m_nType = type;
      return i;
    }
  _ModelItem item;
  item.m_strName = name;
  item.m_nType = type;
  return m_Models.Add(item);
}

int CArmy2::AddImage(const CString& name) {
  const int found = FindNoCase(m_Images, name);
  return found >= 0 ? found : m_Images.Add(name);
}

int CArmy2::AddAnimation(const CString& name) {
  const int found = FindNoCase(m_Animations, name);
  return found >= 0 ? found : m_Animations.Add(name);
}

int CArmy2::AddFileObject(const CString& name) {
  const int found = FindNoCase(m_FileObjects, name);
  return found >= 0 ? found : m_FileObjects.Add(name);
}

// Labels are compared as a whole, so an equal label shares its index with the first one.
int CArmy2::AddText(const COrvandelLabel2& label) {
  for (int i = 0; i < m_Texts.GetSize(); ++i)
    if (m_Texts[i] == label) return i;
  return m_Texts.Add(label);
}

_ModelItem CArmy2::GetModel(int index) const {
  // An index outside the list, such as the -1 of a failed search, gives an empty item.
  return index >= 0 && index < m_Models.GetSize() ? m_Models[index] : _ModelItem{};
}

CString CArmy2::GetImage(int index) const {
  return index >= 0 && index < m_Images.GetSize() ? m_Images[index] : CString();
}

CString CArmy2::GetAnimation(int index) const {
  return index >= 0 && index < m_Animations.GetSize() ? m_Animations[index] : CString();
}

CString CArmy2::GetFileObject(int index) const {
  return index >= 0 && index < m_FileObjects.GetSize() ? m_FileObjects[index] : CString();
}

int CArmy2::GetText(int index, COrvandelLabel2& label) const {
  // For an index out of range the caller's label is left untouched.
  if (index < 0 || index >= m_Texts.GetSize()) return 0;
  label = m_Texts[index];
  return 1;
}

// --- Other services ---

long CArmy2::FindLargestLocalVideoObj() const {
  const tFamilyRow& videos = ObjectFamily(kFamilyVideo);
  // Both functions are needed below, one to recognise a video and one to name its local file, so
  // without either the answer is 0.
  if (!videos.is || !videos.localFile) return 0;
  long largest = 0;
  for (const int list : {LIST_DEFAULT, LIST_DYNAMIC, LIST_ATTACHED})
    ForEachInList(list, [&](IArmyMan* entry) {
      CMoveable2* moveable = entry->GetMoveable();
      if (!moveable || !videos.is(moveable)) return;
      CFileStatus status;
      // A file whose status cannot be read is left out of the comparison.
      if (!CFile::GetStatus(videos.localFile(moveable), status)) return;
      const long size = static_cast<int32_t>(static_cast<uint32_t>(status.m_size));
      largest = std::max(largest, size);
    });
  return largest;
}
