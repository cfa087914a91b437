// IUnitData: a data unit, which turns the stored bytes of one sub-block (64
// by 64 pixels) into decoded planes: colour, heights and types. One object
// per class and process serves every map; each map opened with it has a
// per-map record (tUnitMapRecord) that the unit creates in Open and hands to
// its client (the cache manager) as parameter 10004 of the map.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/com/IUnknown.h"

// The failure result of the data units (and unit readers).
constexpr int UNIT_FAIL = static_cast<int>(0x80000000u);
// StreamToChannel: the stream has no such channel (or it does not fit the
// bytes of the stream).
constexpr int UNIT_CHANNEL_MISSING = -10;

// SetParam / GetParam ids.
constexpr int UNITDATA_PARAM_CHANNEL_START = 1;  // get: where the first channel starts (16, 8 or 0)
constexpr int UNITDATA_PARAM_HEIGHT_SCALE = 2;   // set: double*, map 0's height scale
constexpr int UNITDATA_PARAM_HEIGHT_OFFSET = 3;  // set: double*, map 0's height offset; float heights on
constexpr int UNITDATA_PARAM_WALK_HEIGHTS = 44;  // set: a sub-block handed over by a read thread

// The per-map record of a data unit.
struct tUnitMapRecord {
  char szChannels[32];   // the map's "Channels" text (up to 31 characters)
  int nParam1;           // 16; 8 for maps of class GuidMmxJpegUnitEx; 0 in the old unit
  double dPixelSize;     // "Header\MPP", times 131,072 on a "LatLongGlobe" database
  double dHeightScale;   // "Extra\HeightScale" of the map's node
  double dHeightOffset;  // "Extra\HeightOffset" of the map's node
};

class IUnitData : public IUnknown {
 public:
  virtual ~IUnitData() = default;

  // Keeps the client (a CBaseICacheManager). 0.
  virtual int SetClient(IUnknown* client, int thread) = 0;
  // 102 for the current unit, 100 for the old unit. 0.
  virtual int GetVersion(int* version) = 0;
  // Builds the map's record from the map's header (client parameter 10006)
  // and hands it to the client as parameter 10004. 0, or UNIT_FAIL without
  // a client or header.
  virtual int Open(int map) = 0;
  // Deletes the map's record and sets the parameter to null. 0.
  virtual int Close(int map) = 0;
  virtual int SetParam(int id, int* value) = 0;
  // Id 1: parameter 1 of map 0's record. UNIT_FAIL for a null value, no
  // client or no record.
  virtual int GetParam(int id, int* value) = 0;
  virtual int SupportFormat(int format, int* value) = 0;  // 0
  // Decodes one channel of a sub-block's stream, or reports a size.
  //  code:     channel code: bits 24-31 the letter, 16-23 the digit, 8-15 'S'
  //            for a size query (see ChannelStream.h)
  //  map:      the map list index whose record (channel text) applies; a
  //            map without a record has no channel text, so no channel is
  //            found in it (0, consumed 0)
  //  length:   the bytes of the stream present at stream (the sub-block's
  //            size); nothing at or past stream + length is read
  //  out:      the sub-block's plane (64x64 colour pixels of 4 bytes, 64x64
  //            16-bit heights or 32x32 floats in float-height mode, 64x64
  //            type bytes), or null to walk only
  //  consumed: receives the bytes of the channel used
  // 0 on success; UNIT_CHANNEL_MISSING (consumed 0) when the channel is not
  // there or the stream does not hold what its table says.
  virtual int StreamToChannel(int code, int map, int length, unsigned char* stream, unsigned char* out,
                              int* consumed) = 0;
};
