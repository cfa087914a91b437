/*
 * Creates unit objects by class id through one process-wide factory, which the free functions here
 * all reach by UnitFactory(). The atomic pointers name particular units beside it and are cleared
 * together with the factory's objects.
 */
#include "engine/streaming/mpt/UnitFactory.h"

#include "engine/streaming/mpt/UnitGuids.h"

std::atomic<CComUnitIOLocal*> pCIOUnitLocal{nullptr};
std::atomic<CComIOUnitNet*> pCIOUnitNet{nullptr};
std::atomic<CIOUnitNet*> pUnitNet{nullptr};
std::atomic<CComMmxJpegUnit*> pCMmxJpegUnit{nullptr};
std::atomic<CComMmxJpegUnitOld*> pCMmxJpegUnitOld{nullptr};

CLightObjectFactory& UnitFactory() {
  // Built on first use, once even when threads race for it. It is held by a plain pointer, so no
  // destructor runs at exit and late callers still find it.
  static CLightObjectFactory* factory = [] {
    auto* f = new CLightObjectFactory();
    // Done inside the initializer so that the alias is in place before the first Register, Create
    // or Find.
    f->RegisterAlias(GuidMmxJpegUnitEx, GuidMmxJpegUnit);
    return f;
  }();
  return *factory;
}

void RegisterLightObjectClass(REFCLSID clsid, CLightObjectFactory::Creator create) {
  UnitFactory().Register(clsid, create);
}

HRESULT CreateLightObject(REFCLSID clsid, REFIID iid, void** object) {
  return UnitFactory().Create(clsid, iid, object);
}

// The name, the outer object and the context are ignored; only the ids select what is created.
HRESULT MyCreateInstance(const char*, REFCLSID clsid, IUnknown*, DWORD, REFIID iid, void** object) {
  return CreateLightObject(clsid, iid, object);
}

CLightObject* FindLightObject(REFCLSID clsid) { return UnitFactory().Find(clsid); }

void ResetLightObjects() {
  // Forgotten before the objects go, so that no name outlives its object.
  pCIOUnitLocal = nullptr;
  pCIOUnitNet = nullptr;
  pUnitNet = nullptr;
  pCMmxJpegUnit = nullptr;
  pCMmxJpegUnitOld = nullptr;
  UnitFactory().Reset();
}
