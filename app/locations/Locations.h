// CLocations: the saved locations of the open project, read from its
// section "LOCATIONS" and emptied when the project closes. The list owns
// its locations. One instance, made by the application object and reached
// through OVGetLocations.
// Threads: the browser's thread only.
#pragma once

#include <list>

#include "app/locations/LocationData.h"
#include "app/objects/store/PosToken.h"
#include "wximpl/string/String.h"

class COVProfile;
class CSerialNum;


class CLocations {
 public:
  // The phase of a POS_TOKEN in which the locations are walked.
  static constexpr int kLocationsPhase = 3;

  CLocations() = default;
  ~CLocations() { RemoveAll(); }
  CLocations(const CLocations&) = delete;
  CLocations& operator=(const CLocations&) = delete;

  // Reads "Location0", "Location1", ... forward until the first missing
  // number; every record becomes a location (also one whose record failed).
  // 1.
  int Load(COVProfile& profile, int);
  void UnLoad() { RemoveAll(); }
  void RemoveAll();
  // Deletes the location at a list position (its m_pListPos).
  void Remove(void* position);
  // The identity of the first location that is (serial, instance); null.
  CSerialNum* FindSerial(unsigned long serial, unsigned long instance);
  // A new location with a spot; the height is absolute with type 3, above
  // the ground otherwise.
  CLocationData* Add(double x, double y, double height, double yaw, double pitch, double distance, int type,
                     void* parentGroup, const CString& description);
  void Add(const CString&) {}
  // Gives the location at a position a serial number: the number, -1 for
  // none.
  long SetSerial(void* position);
  // The unique serials of the locations one by one while the token is in
  // the locations' phase; after the last the token moves on. Empty then.
  CString GetNextObject(POS_TOKEN& token);
  // Writes the section "LOCATIONS" of the locations to be saved.
  void Save(COVProfile& profile);

  const std::list<CLocationData*>& GetList() const { return m_List; }
  int GetCount() const { return static_cast<int>(m_List.size()); }

 private:
  std::list<CLocationData*>::iterator Find(void* position);

  std::list<CLocationData*> m_List;
};

// The application's locations; null when there are none.
CLocations* OVGetLocations();
// The application object installs its locations (null removes them).
void OVSetLocations(CLocations* locations);
