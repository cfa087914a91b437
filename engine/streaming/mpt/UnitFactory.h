// The process's factory of streaming units (unit readers and data units).
// One object per class and process: created on first use and handed out
// again until ResetLightObjects. The unit classes register their creators
// (RegisterLightObjectClass); GuidMmxJpegUnitEx hands out the object of
// GuidMmxJpegUnit.
#pragma once

#include <atomic>

#include "wximpl/com/LightObjectFactory.h"
#include "wximpl/com/IUnknown.h"

class CComUnitIOLocal;
class CComIOUnitNet;
class CIOUnitNet;
class CComMmxJpegUnit;
class CComMmxJpegUnitOld;

// The process's unit objects, one per class: set by each class's creator
// when the factory makes its object, null before and after
// ResetLightObjects. They name the factory's objects, which own them.
extern std::atomic<CComUnitIOLocal*> pCIOUnitLocal;        // GuidIOUnitLocal
extern std::atomic<CComIOUnitNet*> pCIOUnitNet;            // GuidIOUnitNet
extern std::atomic<CIOUnitNet*> pUnitNet;                  // the inner reader of pCIOUnitNet
extern std::atomic<CComMmxJpegUnit*> pCMmxJpegUnit;        // GuidMmxJpegUnit and GuidMmxJpegUnitEx
extern std::atomic<CComMmxJpegUnitOld*> pCMmxJpegUnitOld;  // GuidMmxJpegUnitOld

// The process-wide factory behind the functions below.
CLightObjectFactory& UnitFactory();

// Registers (or replaces) the creator of a unit class.
void RegisterLightObjectClass(REFCLSID clsid, CLightObjectFactory::Creator create);

// The class's object asked for iid: 0 and *object set, or 0x80000000 for a
// class without a creator, an interface the object does not answer or a
// null out pointer.
HRESULT CreateLightObject(REFCLSID clsid, REFIID iid, void** object);

// Forwards to CreateLightObject; name, outer and context are ignored.
HRESULT MyCreateInstance(const char* name, REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         void** object);

// The class's current object, or null (nothing is created).
CLightObject* FindLightObject(REFCLSID clsid);

// Deletes every unit object; the next CreateLightObject makes new ones. The
// block cache manager calls it when it is created and when it goes, after
// every user of the units has let them go.
void ResetLightObjects();
