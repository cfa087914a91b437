// The decoding edge cases of the 8x8 block coder and the unit codec, as one
// table: each row is a coded input, the form it is decoded in, and the values
// the decoder must produce.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/streaming/codec/Block16.h"
#include "engine/streaming/codec/MMXJpeg.h"
#include "tests/engine/streaming/codec/CodecTestData.h"
#include "tools/mpt/codec/PieceWriter.h"

namespace {

using codectest::DcPiece;
using codectest::FlatColourUnit;
using codectest::FlatHeightUnit;

enum class Form {
  kSamples,       // MMXJpeg::Decompress: the 64 samples
  kCoefficients,  // MMXJpeg::DecodeOneBlock: the 64 coefficients by position
  kColour,        // Block16::DecompressColor: blue, green, red of the 256 pixels
  kHeights,       // Block16::DecompressHeight, integer form: 256 heights
  kFloatHeights,  // Block16::DecompressHeight, scale 0.1, offset -100: 64 values
  kCombined,      // Block16::Decompress: colour then heights, as above
};

struct EdgeCase {
  std::string name;
  Form form;
  int index;  // table index of a piece
  std::vector<uint8_t> input;
  std::vector<double> expected;
};

std::vector<double> Repeat(std::vector<double> values, int times) {
  std::vector<double> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), values.begin(), values.end());
  return out;
}

std::vector<double> OneCoefficient(int position, int value) {
  std::vector<double> out(64, 0.0);
  out[position] = value;
  return out;
}

std::vector<uint8_t> ZrlPiece() {
  mpt::CPieceWriter w(0);
  w.PutDc(0);
  w.PutZrl();
  w.PutAc(0, 7);
  w.PutEob();
  return w.Finish();
}

// Three runs of 16 zeros bring k to 49; a run of 15 then passes position 63.
std::vector<uint8_t> GuardPiece() {
  mpt::CPieceWriter w(0);
  w.PutDc(0);
  for (int i = 0; i < 3; ++i) w.PutZrl();
  w.PutAc(15, 5);
  return w.Finish();
}

std::vector<uint8_t> CombinedOneType() {
  std::vector<uint8_t> unit = FlatHeightUnit(1000u | 2u << 16 | 0x80000000u, 255);
  std::vector<uint8_t> colour = FlatColourUnit(77, 114, 114);
  unit.insert(unit.begin() + 4, colour.begin(), colour.end());
  unit.push_back(7);  // the type of every pixel
  return unit;
}

// At quality 75 the first luminance entry is 8 and the first chrominance
// entry (17 * 50 + 50) / 100 = 9. A flat DC-only block decodes to (q0 * d) >> 3:
// luma d gives d; chroma d = 114 gives 1026 >> 3 = 128 and d = 227 gives 255.
std::vector<EdgeCase> Table() {
  return {
      {"DC category 0 and end of block: all zero", Form::kSamples, 0, DcPiece(0, 0), Repeat({0}, 64)},
      {"DC only: flat (q0 * d) >> 3", Form::kSamples, 1, DcPiece(1, 10), Repeat({11}, 64)},
      {"descaled -5 limits to 0", Form::kSamples, 0, DcPiece(0, -5), Repeat({0}, 64)},
      {"descaled 300 limits to 255", Form::kSamples, 0, DcPiece(0, 300), Repeat({255}, 64)},
      {"run of 16 zeros places the next value 17 positions on", Form::kCoefficients, 0, ZrlPiece(),
       OneCoefficient(26, 7)},  // coded position 17 is row 3, column 2 (zigzag with rows and columns exchanged)
      {"run past position 63 lands on the guard entries", Form::kCoefficients, 0, GuardPiece(),
       OneCoefficient(63, 5)},
      // e = 255 * 128 + 64 = 32704; blue (32704 + 28807) >> 7 = 480 is held to 255;
      // green (32704 - 5594 - 0) >> 7 = 211; red 32704 >> 7 = 255.
      {"Y 255 and Cb 255 clamp blue to 255", Form::kColour, 0, FlatColourUnit(255, 227, 114),
       Repeat({255, 211, 255}, 256)},
      {"Cb and Cr 128 give grey", Form::kColour, 0, FlatColourUnit(77, 114, 114), Repeat({77, 77, 77}, 256)},
      // e = 50 * 128 + 64 = 6464; VArray1[255] = 127 * 1.402 * 128 = 22790;
      // red (6464 + 22790) >> 7 = 228; green (6464 - 0 - 11609) >> 7 = -41 held to 0.
      {"Cr 255 uses the table entries for 255", Form::kColour, 0, FlatColourUnit(50, 114, 227),
       Repeat({50, 0, 228}, 256)},
      {"height word m 1000, s 2 and sample 255 give 2020", Form::kHeights, 0, FlatHeightUnit(1000u | 2u << 16, 255),
       Repeat({2020}, 256)},
      {"float heights: 2020 * 0.1 - 100 = 102", Form::kFloatHeights, 0, FlatHeightUnit(1000u | 2u << 16, 255),
       Repeat({102.0}, 64)},
      {"combined unit with one type byte", Form::kCombined, 0, CombinedOneType(),
       [] {
         std::vector<double> v = Repeat({77, 77, 77}, 256);
         std::vector<double> h = Repeat({2020}, 256);
         v.insert(v.end(), h.begin(), h.end());
         return v;
       }()},
  };
}

// Decodes a row and returns the observed values and the bytes consumed.
std::vector<double> Decode(const EdgeCase& row, int* consumed) {
  const int length = static_cast<int>(row.input.size());
  const unsigned char* data = row.input.data();
  std::vector<double> observed;
  MMXJpeg coder(75);
  Block16 codec(nullptr);
  codec.SetJpegQuality(75);
  std::vector<TRGB> colour(64 * 64);
  std::vector<unsigned short> heights(64 * 64);
  std::vector<float> floats(32 * 32);
  auto colourValues = [&] {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const TRGB& p = colour[y * 64 + x];
        observed.insert(observed.end(), {double(p.b), double(p.g), double(p.r)});
      }
  };
  auto heightValues = [&] {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) observed.push_back(heights[y * 64 + x]);
  };
  switch (row.form) {
    case Form::kSamples: {
      short out[64];
      *consumed = coder.Decompress(out, data, length, row.index);
      observed.assign(out, out + 64);
      break;
    }
    case Form::kCoefficients: {
      short coefficients[64] = {};
      EXPECT_EQ(coder.DecodeOneBlock(coefficients, row.index, data + 1, data[0] - 1), 1);
      *consumed = data[0];
      observed.assign(coefficients, coefficients + 64);
      break;
    }
    case Form::kColour:
      *consumed = codec.DecompressColor(colour.data(), data, length);
      colourValues();
      break;
    case Form::kHeights:
      *consumed = codec.DecompressHeight(heights.data(), data, length);
      heightValues();
      break;
    case Form::kFloatHeights:
      codec.SetHeightForm(1, 0.1f, -100.0f);
      *consumed = codec.DecompressHeight(floats.data(), data, length);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) observed.push_back(floats[y * 32 + x]);
      break;
    case Form::kCombined:
      *consumed = codec.Decompress(colour.data(), heights.data(), data, length);
      EXPECT_EQ(Block16::GetSize(data, length), *consumed);
      colourValues();
      heightValues();
      break;
  }
  return observed;
}

TEST(CodecEdgeCases, DecodeToKnownValues) {
  for (const EdgeCase& row : Table()) {
    SCOPED_TRACE(row.name);
    ASSERT_FALSE(row.input.empty());
    int consumed = 0;
    std::vector<double> observed = Decode(row, &consumed);
    EXPECT_EQ(consumed, static_cast<int>(row.input.size()));
    ASSERT_EQ(observed.size(), row.expected.size());
    int mismatches = 0;
    for (size_t i = 0; i < observed.size() && mismatches < 4; ++i) {
      if (row.form == Form::kFloatHeights) {
        EXPECT_FLOAT_EQ(static_cast<float>(observed[i]), static_cast<float>(row.expected[i])) << "at " << i;
      } else if (observed[i] != row.expected[i]) {
        ADD_FAILURE() << "value " << i << ": " << observed[i] << ", expected " << row.expected[i];
        ++mismatches;
      }
    }
  }
}

// Every pair of chroma samples, under luma values that reach both clamps,
// converted as the tables define it: each colour is
// clamp((Y * 128 + 64 + offset) >> 7), the offset from UArray1/2, VArray1/2.
TEST(CodecEdgeCases, ColourConversionFollowsTheTablesForEveryChromaPair) {
  const short* u1 = Block16::UArray1();
  const short* u2 = Block16::UArray2();
  const short* v1 = Block16::VArray1();
  const short* v2 = Block16::VArray2();
  auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
  std::vector<short> planes(Block16::kWorkSamples, 0);
  std::vector<TRGB> out(16 * Block16::kPlaneStride);
  int mismatches = 0;
  for (int call = 0; call < 256 * 256 / 64 && mismatches < 4; ++call) {
    for (int i = 0; i < 64; ++i) {
      const int pair = call * 64 + i;
      planes[4 * 64 + i] = static_cast<short>(pair >> 8);   // Cb
      planes[5 * 64 + i] = static_cast<short>(pair & 255);  // Cr
    }
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        planes[((x >> 3) * 2 + (y >> 3)) * 64 + (y & 7) * 8 + (x & 7)] =
            static_cast<short>((call * 37 + y * 16 + x * 89) & 255);
    Block16::yuvt2trgb(out.data(), planes.data());
    for (int y = 0; y < 16 && mismatches < 4; ++y)
      for (int x = 0; x < 16; ++x) {
        const int luma = planes[((x >> 3) * 2 + (y >> 3)) * 64 + (y & 7) * 8 + (x & 7)];
        const int cb = planes[4 * 64 + (y >> 1) * 8 + (x >> 1)];
        const int cr = planes[5 * 64 + (y >> 1) * 8 + (x >> 1)];
        const int blue = clamp((luma * 128 + 64 + u2[cb]) >> 7);
        const int green = clamp((luma * 128 + 64 - u1[cb] - v2[cr]) >> 7);
        const int red = clamp((luma * 128 + 64 + v1[cr]) >> 7);
        const TRGB& p = out[y * Block16::kPlaneStride + x];
        if (p.b != blue || p.g != green || p.r != red || p.t != 0) {
          ADD_FAILURE() << "Y " << luma << " Cb " << cb << " Cr " << cr << ": " << int{p.b} << ' ' << int{p.g} << ' '
                        << int{p.r} << ' ' << int{p.t} << ", expected " << blue << ' ' << green << ' ' << red << " 0";
          ++mismatches;
        }
      }
  }
}

}  // namespace
