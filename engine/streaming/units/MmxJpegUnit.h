// CComMmxJpegUnit: the data unit of current databases (classes
// GuidMmxJpegUnit and GuidMmxJpegUnitEx), whose sub-block streams are split
// into channels (ChannelStream.h): colour 'C', heights 'H', types 'T' and the
// end marker 'E'. Decoding is serialised by the unit's lock.
#pragma once

#include "engine/streaming/units/DataUnitBase.h"

class CComMmxJpegUnit : public CDataUnitBase {
 public:
  static constexpr int kVersion = 102;

  CComMmxJpegUnit() = default;
  // The factory's creator: the new object is also pCMmxJpegUnit.
  static CLightObject* Create();

  int GetVersion(int* version) override;
  // Id 44 only looks at the stream handed over and changes nothing, so it
  // does nothing; the other ids as in CDataUnitBase.
  int SetParam(int id, int* value) override;
  // See IUnitData. Steps: 'E' gives the stream size; a channel whose size
  // against "C0H0T0E0" is 0 is missing; a size query gives that size; a
  // channel not found in the map's channel text, or at an offset above
  // 102,400, gives 0 with consumed 0; otherwise the quality word (unless the
  // map's class has none) selects the quality and the 16 units of 'C', 'H' or
  // 'T' are decoded into out (other letters decode nothing). The channel's
  // units are walked before anything is written: a channel whose units do not
  // fit its bytes is missing and out is left as it was. consumed = the units'
  // bytes plus 4 for a quality word.
  int StreamToChannel(int code, int map, int length, unsigned char* stream, unsigned char* out,
                      int* consumed) override;

  // 1 when channels are read without a quality word.
  int GetNoQualityWord() const { return m_nNoQualityWord.load(); }

 protected:
  bool IsCurrentUnit() const override { return true; }
};
