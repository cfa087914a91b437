#include "engine/streaming/units/DataUnits.h"

#include "engine/streaming/mpt/UnitFactory.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/units/MmxJpegUnit.h"
#include "engine/streaming/units/MmxJpegUnitOld.h"

void RegisterDataUnits() {
  RegisterLightObjectClass(GuidMmxJpegUnit, &CComMmxJpegUnit::Create);
  RegisterLightObjectClass(GuidMmxJpegUnitOld, &CComMmxJpegUnitOld::Create);
}
