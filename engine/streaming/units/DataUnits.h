// Registration of the data units with the process's unit factory.
#pragma once

// Registers CComMmxJpegUnit for GuidMmxJpegUnit (GuidMmxJpegUnitEx hands out
// the same object) and CComMmxJpegUnitOld for GuidMmxJpegUnitOld. Called by
// the map data before it creates units; calling it again changes nothing.
void RegisterDataUnits();
