// The seam through which scene objects reach the object store that holds
// them: an attached object finds its target, an object removes itself (its
// delete command, the end of a creation the user cancels). The store lies
// in this layer but is built on the objects; the seam keeps the objects'
// library free of it. The application object installs its store; tests
// install the store they fill. Without one nothing is found and nothing is
// removed.
//
// Installing keeps the pointer, not the object: the installer keeps it alive
// until it installs null.
// Threads: the browser's thread only.
#pragma once

class IArmyMan;

class IObjectStore {
 public:
  virtual ~IObjectStore() = default;
  // The entry under an identifier; null when there is none.
  virtual IArmyMan* GetArmyMan(unsigned long id) = 0;
  // Takes the entry out of the store and destroys it (destroy) or hands it
  // to out; 0 for an identifier the store does not hold, else 1.
  virtual int RemoveObject(unsigned long id, int destroy, IArmyMan** out) = 0;
  // Adds an entry (its identifier; -1 when it is not taken).
  virtual unsigned AddToArmy(IArmyMan* /*entry*/) { return static_cast<unsigned>(-1); }
  // Moves the entry under id to a category list; 0 when it is not held.
  virtual int TransferIDtoList(unsigned long /*id*/, int /*list*/) { return 0; }
  // The size in bytes of the largest local video file of the entries.
  virtual long FindLargestLocalVideoObj() const { return 0; }
};

// The installed store; null without one.
IObjectStore* ObjectStore();
void InstallObjectStore(IObjectStore* store);
