/*
 * Keeps the project's saved locations in one owning list, fills it from numbered records or by
 * adding single locations, and writes it back as numbered records. A location's position is its
 * own address, set as it enters the list, and the calls that take a position look it up by walking
 * the list. The camera is made to drop a location as its played item before that location is
 * deleted. An added location also goes into the object tree and is announced to the page, while a
 * loaded one is only put into the list here.
 */
#include "app/locations/Locations.h"

#include <algorithm>
#include <cstdint>

#include "app/base/project/OVProfile.h"
#include "app/base/services/AppServices.h"
#include "app/objects/seams/ObjectTreeServices.h"

namespace {

constexpr const char* kSection = "LOCATIONS";
// Progress is reported after every tenth location read (before every tenth
// written).
constexpr int kProgressStep = 10;
constexpr const char* kPressEscape = "Press ESC to abort the loading process";
// The object tree's top level, and the page's object action of a new location.
constexpr unsigned long kTreeTopLevel = 0xFFFF0000ul;
constexpr int kActionAdded = 17;

CLocations* s_pLocations = nullptr;

// A location about to be deleted stops being the camera's played item, so
// the camera never sends a command to a deleted location.
void ForgetPlayed(CLocationData* location) {
  IViewServices& view = ViewServices();
  if (view.GetCurrentPlay() == static_cast<CTreeData*>(location)) view.SetCurrentPlay(nullptr);
}

// The page's progress text: CR LF, the first line, CR LF, the second.
CString ProgressText(const CString& first, const char* second) {
  CString text;
  text.Format("%c%c%s%c%c%s", 13, 10, static_cast<const char*>(first), 13, 10, second);
  return text;
}

}  // namespace

CLocations* OVGetLocations() { return s_pLocations; }
void OVSetLocations(CLocations* locations) { s_pLocations = locations; }

int CLocations::Load(COVProfile& profile, int) {
  if (!profile.SetSection(kSection)) return 1;
  IAppServices& app = AppServices();
  for (int n = 0;; ++n) {
    CString key;
    key.Format("Location%d", n);
    CString record;
    if (!profile.GetNextString(key, record)) break;
    auto* location = new CLocationData(1);
    location->Load(record);
    m_List.push_back(location);
    // The address serves as the position: it is unique in the list and does not change when other
    // locations are removed.
    location->m_pListPos = location;
    if (m_List.size() % kProgressStep == 0) {
      CString first;
      first.Format("Buffering (Locations - %d)", static_cast<int>(m_List.size()));
      app.SetMessageText(ProgressText(first, app.IsLoading() ? kPressEscape : ""), 0, 0);
    }
  }
  return 1;
}

void CLocations::RemoveAll() {
  std::list<CLocationData*> doomed;
  // After the swap m_List is already empty while the camera is called and the locations are
  // deleted, so a walk of it meets no deleted one.
  doomed.swap(m_List);
  for (CLocationData* location : doomed) {
    ForgetPlayed(location);
    delete location;
  }
}

std::list<CLocationData*>::iterator CLocations::Find(void* position) {
  return std::find_if(m_List.begin(), m_List.end(), [position](CLocationData* l) { return l->m_pListPos == position; });
}

void CLocations::Remove(void* position) {
  auto it = Find(position);
  if (it == m_List.end()) return;
  CLocationData* location = *it;
  m_List.erase(it);
  ForgetPlayed(location);
  delete location;
}

CSerialNum* CLocations::FindSerial(unsigned long serial, unsigned long instance) {
  for (CLocationData* location : m_List)
    if (location->IsEqualSerial(serial, instance)) return location;
  return nullptr;
}

CLocationData* CLocations::Add(double x, double y, double height, double yaw, double pitch, double distance, int type,
                               void* parentGroup, const CString& description) {
  auto* location = new CLocationData(0);
  location->m_bHasSpot = 1;
  CSpot& spot = location->m_Spot;
  spot.m_dX = x;
  spot.m_dY = y;
  spot.m_dYaw = yaw;
  spot.m_dPitch = pitch;
  spot.m_dDistance = distance;
  // Types other than 3 are stored as above the ground: type 2 with height 50 gives m_nHeightType 0
  // and m_dHeightAboveGround 50, and m_dAbsoluteHeight stays 0.
  spot.m_nHeightType = type == CSpot::kAbsolute ? CSpot::kAbsolute : CSpot::kAboveGround;
  (spot.m_nHeightType == CSpot::kAbsolute ? spot.m_dAbsoluteHeight : spot.m_dHeightAboveGround) = height;
  location->SetDescription(description);
  // Comes before the notification below, which names the location by its unique serial.
  location->SetSerialNumber();
  void* parent = parentGroup ? parentGroup : reinterpret_cast<void*>(static_cast<uintptr_t>(kTreeTopLevel));
  ObjectTreeServices().Add(location, 1, 0, parent);
  m_List.push_back(location);
  location->m_pListPos = location;
  AppServices().NotifyObjectAction(location->GetUniqSerial(), kActionAdded);
  return location;
}

long CLocations::SetSerial(void* position) {
  auto it = Find(position);
  // An unknown position gives the same -1 as a location left without a number.
  if (it == m_List.end()) return -1;
  (*it)->SetSerialNumber();
  return (*it)->HasSerialNumber() ? static_cast<long>((*it)->m_nSerialNumber) : -1;
}

CString CLocations::GetNextObject(POS_TOKEN& token) {
  if (token.phase != kLocationsPhase) return CString();
  // A null position starts the walk; otherwise the token holds the position of the location to
  // answer now.
  auto it = token.position ? Find(token.position) : m_List.begin();
  if (it == m_List.end()) {
    ++token.phase;
    token.position = nullptr;
    return CString();
  }
  const CString serial = (*it)->GetUniqSerial();
  auto next = std::next(it);
  // The phase moves on together with the last serial, not one call later. With two locations the
  // first call leaves the second's position in the token, and the second call answers its serial
  // and sets phase 4 with a null position.
  if (next == m_List.end()) {
    ++token.phase;
    token.position = nullptr;
  } else {
    token.position = (*next)->m_pListPos;
  }
  return serial;
}

void CLocations::Save(COVProfile& profile) {
  profile.StartWritingSection(kSection);
  IAppServices& app = AppServices();
  int written = 0;
  for (CLocationData* location : m_List) {
    if (!location->GetSaveInFlyFile()) continue;
    if (written % kProgressStep == 0) {
      CString first;
      first.Format("Saving (Locations - %d)", written);
      app.SetMessageText(ProgressText(first, app.IsLoading() ? kPressEscape : ""), 0, 0);
    }
    CString line;
    // The number counts records written, not places in the list, because Load stops at the first
    // missing number. If the second of three locations is not saved, the third becomes Location1.
    line.Format("Location%d = ", written);
    line += location->GetStringToSave();
    profile.AddLine(line);
    ++written;
  }
  profile.EndWrittingSection();
}
