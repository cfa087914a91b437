// CComMmxJpegUnitOld: the data unit of older databases (class
// GuidMmxJpegUnitOld), whose sub-block stream is a run of 16 combined units
// (colour, heights and types together) in rows of four, top row first,
// decoded with quality 75.
#pragma once

#include "engine/streaming/units/DataUnitBase.h"

class CComMmxJpegUnitOld : public CDataUnitBase {
 public:
  static constexpr int kVersion = 100;

  CComMmxJpegUnitOld() = default;
  // The factory's creator: the new object is also pCMmxJpegUnitOld.
  static CLightObject* Create();

  int GetVersion(int* version) override;
  // 'E' or a size query: consumed = the size of the 16 combined units.
  // Otherwise the units are walked and then decoded into out as colour for
  // 'C' and as heights for 'H' (other letters only walk them). A stream whose
  // units do not fit its length is missing (UNIT_CHANNEL_MISSING, consumed
  // 0, out untouched).
  int StreamToChannel(int code, int map, int length, unsigned char* stream, unsigned char* out,
                      int* consumed) override;

 protected:
  bool IsCurrentUnit() const override { return false; }
};
