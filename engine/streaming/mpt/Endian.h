// Conversion of stored little-endian values and records to the host's
// order. This build supports little-endian hosts only, where every
// conversion leaves the data as it is.
#pragma once

#include <bit>
#include <cstdint>

#include "engine/streaming/mpt/BlockRecord.h"

static_assert(std::endian::native == std::endian::little,
              "the stored formats are read on little-endian hosts only");

inline uint16_t Endian_UInt16(uint16_t v) { return v; }
inline uint32_t Endian_UInt32(uint32_t v) { return v; }
inline uint64_t Endian_UInt64(uint64_t v) { return v; }
inline void Endian_BigBox(BIGBOX*) {}
inline void Endian_AddInfo(unsigned char* /*side*/, int /*length*/) {}
