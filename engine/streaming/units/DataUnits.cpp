/*
 * Links each data unit class id to a creator for the unit factory; a creator also stores its new
 * object in the global pointer of that class, which therefore follows the object made last.
 */
#include "engine/streaming/units/DataUnits.h"

#include "engine/streaming/mpt/UnitFactory.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/units/MmxJpegUnit.h"
#include "engine/streaming/units/MmxJpegUnitOld.h"

CLightObject* CComMmxJpegUnit::Create() {
  auto* made = new CComMmxJpegUnit;
  pCMmxJpegUnit = made;
  return made;
}

CLightObject* CComMmxJpegUnitOld::Create() {
  auto* made = new CComMmxJpegUnitOld;
  pCMmxJpegUnitOld = made;
  return made;
}

void RegisterDataUnits() {
  RegisterLightObjectClass(GuidMmxJpegUnit, &CComMmxJpegUnit::Create);
  RegisterLightObjectClass(GuidMmxJpegUnitOld, &CComMmxJpegUnitOld::Create);
}
