// Outside input never makes the codec read or write out of bounds: units cut
// short are refused without writing, and any bytes decode into the unit's
// own pixels only.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/streaming/codec/Block16.h"
#include "tools/mpt/codec/BlockEncoder.h"

namespace {

enum Form { kColour, kHeight, kFloatHeight, kType, kCombined };
const Form kForms[] = {kColour, kHeight, kFloatHeight, kType, kCombined};

// The four output planes of a sub-block, filled with a canary pattern.
struct Planes {
  std::vector<TRGB> colour = std::vector<TRGB>(64 * 64, TRGB{0xA5, 0xA5, 0xA5, 0xA5});
  std::vector<unsigned short> heights = std::vector<unsigned short>(64 * 64, 0xA5A5);
  std::vector<float> floats = std::vector<float>(32 * 32, -12345.0f);
  std::vector<unsigned char> types = std::vector<unsigned char>(64 * 64, 0xA5);
};

// Decodes into the unit at column ux, row uy of the sub-block.
int Decode(Block16& codec, Form form, Planes& p, int ux, int uy, const unsigned char* data, int length) {
  TRGB* colour = &p.colour[uy * 16 * 64 + ux * 16];
  unsigned short* heights = &p.heights[uy * 16 * 64 + ux * 16];
  float* floats = &p.floats[uy * 8 * 32 + ux * 8];
  unsigned char* types = &p.types[uy * 16 * 64 + ux * 16];
  codec.SetHeightForm(form == kFloatHeight, 1.0f, 0.0f);
  switch (form) {
    case kColour: return codec.DecompressColor(colour, data, length);
    case kHeight: return codec.DecompressHeight(heights, data, length);
    case kFloatHeight: return codec.DecompressHeight(floats, data, length);
    case kType: return codec.DecompressType(types, data, length);
    case kCombined: return codec.Decompress(colour, heights, data, length);
  }
  return Block16::kMissing;
}

bool InUnit(int x, int y, int ux, int uy, int size) {
  return x >= ux * size && x < (ux + 1) * size && y >= uy * size && y < (uy + 1) * size;
}

// Every value outside the unit still holds the canary; inside, `touched`
// tells whether anything may have changed.
void ExpectOnlyUnitWritten(const Planes& p, int ux, int uy, bool touched) {
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      if (touched && InUnit(x, y, ux, uy, 16)) continue;
      const TRGB& c = p.colour[y * 64 + x];
      ASSERT_TRUE(c.b == 0xA5 && c.g == 0xA5 && c.r == 0xA5 && c.t == 0xA5) << x << "," << y;
      ASSERT_EQ(p.heights[y * 64 + x], 0xA5A5) << x << "," << y;
      ASSERT_EQ(p.types[y * 64 + x], 0xA5) << x << "," << y;
    }
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      if (touched && InUnit(x, y, ux, uy, 8)) continue;
      ASSERT_EQ(p.floats[y * 32 + x], -12345.0f) << x << "," << y;
    }
}

std::vector<uint8_t> ValidUnit(Form form, bool oneType) {
  std::mt19937 rng(oneType ? 1 : 2);
  std::vector<uint8_t> rgb(16 * 16 * 3);
  std::vector<uint16_t> heights(16 * 16);
  std::vector<uint8_t> types(16 * 16);
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = static_cast<uint8_t>(rng());
    heights[i] = static_cast<uint16_t>(500 + rng() % 3000);
    types[i] = static_cast<uint8_t>(oneType ? 3 : rng() % 4);
  }
  mpt::CBlockEncoder encoder(75);
  std::vector<uint8_t> unit;
  switch (form) {
    case kColour: encoder.EncodeColorUnit(rgb.data(), 48, unit); break;
    case kHeight:
    case kFloatHeight: encoder.EncodeHeightUnit(heights.data(), 16, unit); break;
    case kType: encoder.EncodeTypeUnit(types.data(), 16, unit); break;
    case kCombined:
      encoder.EncodeCombinedUnit(rgb.data(), 48, heights.data(), 16, types.data(), 16, unit);
      break;
  }
  return unit;
}

TEST(CodecRobustness, UnitsCutShortAreMissingAndWriteNothing) {
  Block16 codec(nullptr);
  for (Form form : kForms)
    for (bool oneType : {false, true}) {
      if (oneType && form != kCombined) continue;
      std::vector<uint8_t> unit = ValidUnit(form, oneType);
      for (size_t length = 0; length < unit.size(); ++length) {
        // An exact copy of the first `length` bytes: reading past it is an error.
        std::vector<uint8_t> cut(unit.begin(), unit.begin() + length);
        Planes planes;
        ASSERT_EQ(Decode(codec, form, planes, 1, 2, cut.empty() ? nullptr : cut.data(), int(length)),
                  Block16::kMissing)
            << "form " << form << " length " << length;
        ExpectOnlyUnitWritten(planes, 1, 2, false);
      }
      if (form == kCombined) {
        EXPECT_EQ(Block16::GetSize(unit.data(), int(unit.size()) - 1), Block16::kMissing);
      }
      Planes planes;
      EXPECT_EQ(Decode(codec, form, planes, 1, 2, unit.data(), int(unit.size())), int(unit.size()));
    }
}

TEST(CodecRobustness, PieceOfLengthZeroIsMissing) {
  Block16 codec(nullptr);
  std::vector<uint8_t> unit = ValidUnit(kColour, false);
  unit[unit[0]] = 0;  // the second piece's length byte
  Planes planes;
  EXPECT_EQ(Decode(codec, kColour, planes, 0, 0, unit.data(), int(unit.size())), Block16::kMissing);
  ExpectOnlyUnitWritten(planes, 0, 0, false);
}

// Random pieces (a length byte and random data) and plain random bytes, in
// every form, into each corner unit of the sub-block.
TEST(CodecRobustness, AnyBytesDecodeIntoTheUnitOnly) {
  std::mt19937 rng(99);
  Block16 codec(nullptr);
  for (int n = 0; n < 1500; ++n) {
    std::vector<uint8_t> data;
    if (n % 3 == 0) {
      data.resize(rng() % 700);
      for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    } else {
      for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(rng()));  // a height word
      for (int piece = 0; piece < 15; ++piece) {
        int size = 1 + static_cast<int>(rng() % (n % 3 == 1 ? 40 : 255));
        data.push_back(static_cast<uint8_t>(size));
        for (int i = 1; i < size; ++i) data.push_back(static_cast<uint8_t>(n % 7 == 0 ? 0xFF : rng()));
      }
    }
    Form form = kForms[n % 5];
    codec.SetJpegQuality(static_cast<int>(rng() % 110));
    int ux = (n / 5) % 2 ? 3 : 0;
    int uy = (n / 10) % 2 ? 3 : 0;
    Planes planes;
    std::vector<uint8_t> exact(data);  // exactly sized: reading past it is an error
    int consumed = Decode(codec, form, planes, ux, uy, exact.empty() ? nullptr : exact.data(), int(exact.size()));
    ASSERT_TRUE(consumed == Block16::kMissing || (consumed > 0 && consumed <= int(exact.size())))
        << "form " << form << " consumed " << consumed;
    ExpectOnlyUnitWritten(planes, ux, uy, true);
  }
}

}  // namespace
