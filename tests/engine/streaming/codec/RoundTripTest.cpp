// Our encoder against the decoder: random blocks, crops of the demo's earth
// image, terrain heights, types, combined units, and the sizes the decoder
// reports for every coded form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/streaming/codec/Block16.h"
#include "engine/streaming/codec/MMXJpeg.h"
#include "tests/engine/streaming/codec/CodecTestData.h"
#include "tests/support/image/JpegImage.h"
#include "tools/mpt/codec/BlockEncoder.h"
#include "tools/mpt/codec/PieceEncoder.h"

namespace {

using orvtest::RgbImage;

TEST(CodecRoundTrip, RandomBlocksAtQuality100WithinTwo) {
  std::mt19937 rng(3);
  mpt::CPieceEncoder encoder(100);
  MMXJpeg decoder(100);
  for (int n = 0; n < 400; ++n) {
    uint8_t samples[64];
    uint8_t lo[64];
    uint8_t hi[64];
    for (int i = 0; i < 64; ++i) {
      samples[i] = static_cast<uint8_t>(rng() % 256);
      lo[i] = static_cast<uint8_t>(std::max(0, samples[i] - 2));
      hi[i] = static_cast<uint8_t>(std::min(255, samples[i] + 2));
    }
    int index = n & 1;
    std::vector<uint8_t> piece;
    bool met = false;
    int size = encoder.EncodeWindowPlane(lo, hi, index, piece, &met);
    EXPECT_TRUE(met) << "block " << n;
    ASSERT_LE(size, 255);
    short out[64];
    ASSERT_EQ(decoder.Decompress(out, piece.data(), size, index), size);
    for (int i = 0; i < 64; ++i) ASSERT_LE(std::abs(out[i] - samples[i]), 2) << "block " << n << " sample " << i;
  }
}

// The plain road (colour planes) at quality 100: the decoder's integer
// transform still rounds, but stays within a sample or so on average.
TEST(CodecRoundTrip, PlainPlanesAtQuality100) {
  std::mt19937 rng(4);
  mpt::CPieceEncoder encoder(100);
  MMXJpeg decoder(100);
  double squared = 0;
  int worst = 0;
  for (int n = 0; n < 200; ++n) {
    double samples[64];
    for (double& s : samples) s = static_cast<double>(rng() % 256);
    std::vector<uint8_t> piece;
    encoder.EncodePlane(samples, n & 1, piece);
    short out[64];
    ASSERT_GT(decoder.Decompress(out, piece.data(), static_cast<int>(piece.size()), n & 1), 0);
    for (int i = 0; i < 64; ++i) {
      int e = out[i] - static_cast<int>(samples[i]);
      squared += e * e;
      worst = std::max(worst, std::abs(e));
    }
  }
  EXPECT_LT(std::sqrt(squared / (200 * 64)), 1.0);
  EXPECT_LE(worst, 5);
}

// Encodes the 64x64 crop at (x0, y0) as 16 colour units and decodes it.
std::vector<TRGB> ColourRoundTrip(const RgbImage& image, int x0, int y0, mpt::CBlockEncoder& encoder,
                                  Block16& decoder) {
  const int stride = image.width * 3;
  const uint8_t* origin = &image.rgb[static_cast<size_t>(y0) * stride + x0 * 3];
  std::vector<uint8_t> stream;
  for (int u = 0; u < 16; ++u) encoder.EncodeColorUnit(origin + (u / 4) * 16 * stride + (u % 4) * 16 * 3, stride, stream);
  std::vector<TRGB> plane(64 * 64);
  int pos = 0;
  for (int u = 0; u < 16; ++u) {
    int n = decoder.DecompressColor(&plane[(u / 4) * 16 * 64 + (u % 4) * 16], stream.data() + pos,
                                    static_cast<int>(stream.size()) - pos);
    EXPECT_GT(n, 0);
    if (n <= 0) break;
    pos += n;
  }
  EXPECT_EQ(pos, static_cast<int>(stream.size()));
  return plane;
}

double SquaredError(const uint8_t* a, int strideA, const uint8_t* b) {
  double se = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64 * 3; ++x) {
      double d = double(a[y * strideA + x]) - double(b[y * 64 * 3 + x]);
      se += d * d;
    }
  return se;
}

double Psnr(double squared, double samples) { return 10.0 * std::log10(255.0 * 255.0 * samples / squared); }

// Crops over the whole image at quality 75. libjpeg-turbo itself falls below
// 30 dB on the most detailed crops at this quality (2:1 chroma), so each crop
// is held against libjpeg-turbo's result for the same crop, and the crops
// together must pass 30 dB.
TEST(CodecRoundTrip, EarthCropsAtQuality75) {
  RgbImage image = orvtest::LoadJpeg(orvtest::kEarthPath);
  if (image.rgb.empty()) GTEST_SKIP() << orvtest::kEarthPath << " is missing";
  mpt::CBlockEncoder encoder(75);
  Block16 decoder(nullptr);
  decoder.SetJpegQuality(75);
  double total = 0;
  int crops = 0;
  for (int gy = 0; gy < 6; ++gy)
    for (int gx = 0; gx < 10; ++gx) {
      int x0 = (image.width - 64) * gx / 9;
      int y0 = (image.height - 64) * gy / 5;
      std::vector<TRGB> plane = ColourRoundTrip(image, x0, y0, encoder, decoder);
      std::vector<uint8_t> rgb(64 * 64 * 3);
      for (int i = 0; i < 64 * 64; ++i) {
        rgb[i * 3] = plane[i].r;
        rgb[i * 3 + 1] = plane[i].g;
        rgb[i * 3 + 2] = plane[i].b;
        EXPECT_EQ(plane[i].t, 0);
      }
      const int stride = image.width * 3;
      const uint8_t* origin = &image.rgb[static_cast<size_t>(y0) * stride + x0 * 3];
      double ours = SquaredError(origin, stride, rgb.data());
      double theirs = SquaredError(origin, stride, codectest::LibjpegRoundTrip(origin, stride, 75).data());
      double psnr = ours > 0 ? Psnr(ours, 64 * 64 * 3) : 99.0;
      double reference = theirs > 0 ? Psnr(theirs, 64 * 64 * 3) : 99.0;
      EXPECT_TRUE(psnr > 40.0 || psnr > reference - 1.5)
          << "crop at " << x0 << "," << y0 << ": " << psnr << " dB, libjpeg-turbo " << reference << " dB";
      total += ours;
      ++crops;
    }
  EXPECT_GT(Psnr(total, crops * 64.0 * 64 * 3), 30.0);
}

// Per channel at the builder's default quality (89): the mean absolute
// error of our encoder with the decoder over crops of the whole earth image,
// against libjpeg-turbo's round trip at the same quality and 2:1 chroma,
// decoded as the format decodes it (each chroma sample repeated over its 2x2
// pixels), and against the format's floor at any quality (exact luma, each
// 2x2 block's mean chroma). Our encoder may lose no more than that reference
// in any channel.
TEST(CodecRoundTrip, EarthCropsPerChannelAtTheBuildersQuality) {
  RgbImage image = orvtest::LoadJpeg(orvtest::kEarthPath);
  if (image.rgb.empty()) GTEST_SKIP() << orvtest::kEarthPath << " is missing";
  constexpr int kQuality = 89;
  mpt::CBlockEncoder encoder(kQuality);
  Block16 decoder(nullptr);
  decoder.SetJpegQuality(kQuality);
  double ours[3] = {0, 0, 0}, theirs[3] = {0, 0, 0}, floor[3] = {0, 0, 0};
  double samples = 0;
  const int stride = image.width * 3;
  for (int gy = 0; gy < 6; ++gy)
    for (int gx = 0; gx < 10; ++gx) {
      const int x0 = (image.width - 64) * gx / 9 & ~1, y0 = (image.height - 64) * gy / 5 & ~1;
      const std::vector<TRGB> plane = ColourRoundTrip(image, x0, y0, encoder, decoder);
      const uint8_t* origin = &image.rgb[static_cast<size_t>(y0) * stride + x0 * 3];
      const std::vector<uint8_t> jpeg = orvtest::CompressJpeg64(origin, stride, kQuality);
      const std::vector<uint8_t> reference = orvtest::DecodeJpeg(jpeg.data(), jpeg.size(), false).rgb;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          const uint8_t* p = origin + y * stride + x * 3;
          const uint8_t drawn[3] = {plane[y * 64 + x].r, plane[y * 64 + x].g, plane[y * 64 + x].b};
          // The 2x2 block's mean chroma with this pixel's luma.
          double cb = 0, cr = 0;
          for (int k = 0; k < 4; ++k) {
            const uint8_t* q = origin + ((y & ~1) + k / 2) * stride + ((x & ~1) + k % 2) * 3;
            cb += (-0.168736 * q[0] - 0.331264 * q[1] + 0.5 * q[2]) / 4;
            cr += (0.5 * q[0] - 0.418688 * q[1] - 0.081312 * q[2]) / 4;
          }
          const double luma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
          const double best[3] = {luma + 1.402 * cr, luma - 0.344136 * cb - 0.714136 * cr, luma + 1.772 * cb};
          for (int c = 0; c < 3; ++c) {
            ours[c] += std::fabs(double(drawn[c]) - p[c]);
            theirs[c] += std::fabs(double(reference[size_t(y) * 64 * 3 + size_t(x) * 3 + size_t(c)]) - p[c]);
            floor[c] += std::fabs(std::clamp(std::round(best[c]), 0.0, 255.0) - p[c]);
          }
          ++samples;
        }
    }
  for (int c = 0; c < 3; ++c) {
    ours[c] /= samples, theirs[c] /= samples, floor[c] /= samples;
    std::printf("channel %d: ours %.2f, libjpeg-turbo %.2f, chroma floor %.2f\n", c, ours[c], theirs[c], floor[c]);
    EXPECT_LE(ours[c], theirs[c] + 0.1) << "channel " << c;
  }
}

struct HeightCheck {
  int units = 0;
  double worstInSteps = 0;  // largest error in units of 2^s
  int liftedLowest = 0;     // samples at their unit's lowest height that came back above it
};

// Encodes the 16 height units of a 64x64 terrain, decodes them in both
// forms and measures the error against 2^s of each unit.
HeightCheck HeightRoundTrip(const std::vector<uint16_t>& terrain) {
  mpt::CBlockEncoder encoder(100);
  Block16 decoder(nullptr);
  decoder.SetJpegQuality(100);
  Block16 floats(nullptr);
  floats.SetJpegQuality(100);
  floats.SetHeightForm(1, 0.5f, -10.0f);
  HeightCheck check;
  std::vector<unsigned short> plane(64 * 64);
  std::vector<float> floatPlane(32 * 32);
  for (int u = 0; u < 16; ++u) {
    const uint16_t* source = &terrain[(u / 4) * 16 * 64 + (u % 4) * 16];
    std::vector<uint8_t> unit;
    int size = encoder.EncodeHeightUnit(source, 64, unit);
    uint32_t word = mpt::CBlockEncoder::HeightWord(source, 64);
    EXPECT_EQ(word & 0x80000000u, 0u);
    int s = static_cast<int>(word >> 16) & 31;
    unsigned short* at = &plane[(u / 4) * 16 * 64 + (u % 4) * 16];
    EXPECT_EQ(decoder.DecompressHeight(at, unit.data(), size), size);
    float* floatAt = &floatPlane[(u / 4) * 8 * 32 + (u % 4) * 8];
    EXPECT_EQ(floats.DecompressHeight(floatAt, unit.data(), size), size);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        double error = std::fabs(double(at[y * 64 + x]) - source[y * 64 + x]);
        check.liftedLowest += source[y * 64 + x] == (word & 0xFFFF) && at[y * 64 + x] != source[y * 64 + x];
        check.worstInSteps = std::max(check.worstInSteps, error / (1 << s));
        if (y % 2 == 0 && x % 2 == 0) {
          EXPECT_FLOAT_EQ(floatAt[(y / 2) * 32 + x / 2], float(at[y * 64 + x]) * 0.5f - 10.0f);
        }
      }
    ++check.units;
  }
  return check;
}

// Smooth terrain of every height range (shifts 0 to 8), at both ends of the
// 16-bit range too, comes back within 2^s, and each unit's lowest height
// exactly: the window of an exact lowest sample has no step below it, and a
// step above would lift the ground (flat ground by a whole step).
TEST(CodecRoundTrip, SmoothTerrainHeightsWithinTwoToTheShift) {
  std::mt19937 rng(21);
  const double amplitudes[] = {0, 20, 90, 300, 1200, 5000, 20000};
  for (double amplitude : amplitudes)
    for (double base : {amplitude, 30000.0, 65535.0 - amplitude}) {
      std::vector<uint16_t> terrain = codectest::Terrain(rng, 64, base, amplitude, 0.35, 8);
      HeightCheck check = HeightRoundTrip(terrain);
      EXPECT_LE(check.worstInSteps, 1.0) << "amplitude " << amplitude << " base " << base;
      EXPECT_EQ(check.liftedLowest, 0) << "amplitude " << amplitude << " base " << base;
      if (amplitude == 0) {
        EXPECT_EQ(check.worstInSteps, 0) << "flat ground comes back exactly, at " << base;
      }
    }
}

// Rough terrain, with detail down to single pixels, asks for more than the
// decoder's transform resolves; the encoder gets as close as it can.
TEST(CodecRoundTrip, RoughTerrainHeightsStayClose) {
  std::mt19937 rng(22);
  for (double amplitude : {100.0, 1000.0, 10000.0}) {
    std::vector<uint16_t> terrain = codectest::Terrain(rng, 64, 30000.0, amplitude, 0.6, 1);
    HeightCheck check = HeightRoundTrip(terrain);
    EXPECT_LE(check.worstInSteps, 4.0) << "amplitude " << amplitude;
  }
}

// Types come back exactly where the decoder can make them: classes constant
// over each 8x8 quadrant, masks of 0 and 255 with edges in any direction, and
// edges along rows or columns. Small classes on both sides of an oblique edge
// inside a quadrant are beyond the decoder's transform; they come within 2.
TEST(CodecRoundTrip, Types) {
  std::mt19937 rng(23);
  mpt::CBlockEncoder encoder(100);
  Block16 decoder(nullptr);
  decoder.SetJpegQuality(100);
  enum Kind { kQuadrants, kMask, kStraight, kOblique };
  for (int kind = kQuadrants; kind <= kOblique; ++kind)
    for (int n = 0; n < 12; ++n) {
      uint8_t types[16 * 16];
      int a = static_cast<int>(rng() % 12);
      int b = static_cast<int>(rng() % 12);
      double angle = static_cast<double>(rng() % 628) / 100.0;
      int cut = static_cast<int>(rng() % 14) + 1;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          int v = 0;
          double side = std::cos(angle) * (x - 7.3) + std::sin(angle) * (y - 7.9);
          switch (kind) {
            case kQuadrants: v = (((x >> 3) * 2 + (y >> 3)) * 37 + n * 11) % 256; break;
            case kMask: v = side > 0 ? 255 : 0; break;
            case kStraight: v = (n & 1 ? x : y) < cut ? a : b; break;
            case kOblique: v = side > 0 ? a : b; break;
          }
          types[y * 16 + x] = static_cast<uint8_t>(v);
        }
      std::vector<uint8_t> unit;
      int size = encoder.EncodeTypeUnit(types, 16, unit);
      std::vector<uint8_t> plane(64 * 64, 0xEE);
      ASSERT_EQ(decoder.DecompressType(plane.data(), unit.data(), size), size);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          int got = plane[y * 64 + x];
          int want = types[y * 16 + x];
          if (kind == kOblique) {
            ASSERT_LE(std::abs(got - want), 2) << "kind " << kind << " unit " << n << " at " << x << "," << y;
          } else {
            ASSERT_EQ(got, want) << "kind " << kind << " unit " << n << " at " << x << "," << y;
          }
        }
    }
}

struct Unit {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(16 * 16 * 3);
  std::vector<uint16_t> heights = std::vector<uint16_t>(16 * 16);
  std::vector<uint8_t> types = std::vector<uint8_t>(16 * 16);
};

Unit MakeUnit(std::mt19937& rng, bool oneType) {
  Unit u;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = &u.rgb[(y * 16 + x) * 3];
      p[0] = static_cast<uint8_t>(40 + 8 * x + rng() % 8);
      p[1] = static_cast<uint8_t>(200 - 6 * y);
      p[2] = static_cast<uint8_t>(90 + 3 * (x + y));
      u.heights[y * 16 + x] = static_cast<uint16_t>(1200 + 9 * x + 4 * y);
      u.types[y * 16 + x] = static_cast<uint8_t>(oneType ? 6 : (x < 8 ? 2 : 9));
    }
  return u;
}

// A combined unit carries one type byte exactly when its 256 types are equal;
// its colour and heights come back.
TEST(CodecRoundTrip, CombinedUnits) {
  std::mt19937 rng(31);
  mpt::CBlockEncoder encoder(75);
  Block16 decoder(nullptr);
  for (bool oneType : {true, false}) {
    SCOPED_TRACE(oneType ? "one type" : "four type pieces");
    Unit u = MakeUnit(rng, oneType);
    std::vector<uint8_t> data;
    int size = encoder.EncodeCombinedUnit(u.rgb.data(), 48, u.heights.data(), 16, u.types.data(), 16, data);
    ASSERT_EQ(size, static_cast<int>(data.size()));
    EXPECT_EQ((data[3] & 0x80) != 0, oneType);
    if (oneType) {
      EXPECT_EQ(data.back(), 6);
    }
    std::vector<TRGB> colour(64 * 64);
    std::vector<unsigned short> heights(64 * 64);
    ASSERT_EQ(decoder.Decompress(colour.data(), heights.data(), data.data(), size), size);
    uint32_t word = mpt::CBlockEncoder::HeightWord(u.heights.data(), 16);
    int s = static_cast<int>(word >> 16) & 31;
    double worst = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        worst = std::max(worst, std::abs(heights[y * 64 + x] - u.heights[y * 16 + x]) / double(1 << s));
        const uint8_t* p = &u.rgb[(y * 16 + x) * 3];
        const TRGB& q = colour[y * 64 + x];
        EXPECT_LE(std::abs(p[0] - q.r) + std::abs(p[1] - q.g) + std::abs(p[2] - q.b), 40) << x << "," << y;
      }
    // Combined units are decoded at quality 75 (the fixed quality of the units
    // that use them), where a smooth slope keeps within two height steps.
    EXPECT_LE(worst, 2.0);
  }
}

// The bytes each decoding call reports consumed equal the encoded size, for
// every form, with and without output, with bit 31 set and clear; GetSize
// agrees for combined units.
TEST(CodecRoundTrip, ConsumedBytesEqualEncodedSizeForEveryForm) {
  std::mt19937 rng(32);
  mpt::CBlockEncoder encoder(75);
  Block16 decoder(nullptr);
  std::vector<TRGB> colour(64 * 64);
  std::vector<unsigned short> heights(64 * 64);
  std::vector<float> floats(32 * 32);
  std::vector<uint8_t> types(64 * 64);
  for (bool oneType : {true, false}) {
    SCOPED_TRACE(oneType ? "bit 31 set" : "bit 31 clear");
    Unit u = MakeUnit(rng, oneType);
    std::vector<uint8_t> combined;
    int size = encoder.EncodeCombinedUnit(u.rgb.data(), 48, u.heights.data(), 16, u.types.data(), 16, combined);
    // Followed by another unit, so that no size can come from the end of the data.
    std::vector<uint8_t> data = combined;
    encoder.EncodeCombinedUnit(u.rgb.data(), 48, u.heights.data(), 16, u.types.data(), 16, data);
    const int length = static_cast<int>(data.size());
    EXPECT_EQ(Block16::GetSize(data.data(), length), size);
    for (int form = 0; form < 4; ++form) {
      for (int floatForm = 0; floatForm < 2; ++floatForm) {
        decoder.SetHeightForm(floatForm, 1.0f, 0.0f);
        void* h = (form & 2) ? (floatForm ? static_cast<void*>(floats.data()) : heights.data()) : nullptr;
        EXPECT_EQ(decoder.Decompress((form & 1) ? colour.data() : nullptr, h, data.data(), length), size)
            << "form " << form << " float " << floatForm;
      }
    }
  }
  Unit u = MakeUnit(rng, false);
  std::vector<uint8_t> colourUnit;
  std::vector<uint8_t> heightUnit;
  std::vector<uint8_t> typeUnit;
  int colourSize = encoder.EncodeColorUnit(u.rgb.data(), 48, colourUnit);
  int heightSize = encoder.EncodeHeightUnit(u.heights.data(), 16, heightUnit);
  int typeSize = encoder.EncodeTypeUnit(u.types.data(), 16, typeUnit);
  for (std::vector<uint8_t>* unit : {&colourUnit, &heightUnit, &typeUnit}) unit->resize(unit->size() + 40, 0x11);
  for (bool output : {true, false}) {
    EXPECT_EQ(decoder.DecompressColor(output ? colour.data() : nullptr, colourUnit.data(), int(colourUnit.size())),
              colourSize);
    EXPECT_EQ(decoder.DecompressHeight(output ? heights.data() : nullptr, heightUnit.data(), int(heightUnit.size())),
              heightSize);
    EXPECT_EQ(decoder.DecompressType(output ? types.data() : nullptr, typeUnit.data(), int(typeUnit.size())),
              typeSize);
  }
}

// A block whose coefficients do not fit in 255 bytes loses its highest
// coded coefficients until it does.
TEST(CodecRoundTrip, PiecesStayWithin255Bytes) {
  int coded[64];
  for (int k = 0; k < 64; ++k) coded[k] = k == 0 ? 2047 : ((k & 1) ? 1023 : -1023);
  int kept = 0;
  std::vector<uint8_t> piece = mpt::CPieceEncoder::CodePiece(coded, 0, &kept);
  ASSERT_FALSE(piece.empty());
  EXPECT_LE(piece.size(), 255u);
  EXPECT_EQ(piece[0], piece.size());
  EXPECT_LT(kept, 64);
  MMXJpeg decoder(100);
  short coefficients[64] = {};
  decoder.DecodeOneBlock(coefficients, 0, piece.data() + 1, piece[0] - 1);
  for (int k = 0; k < 64; ++k)
    EXPECT_EQ(coefficients[MMXJpeg::jpeg_natural_order[k]], k < kept ? coded[k] : 0) << "coded position " << k;
  int full = 0;
  int small[64] = {100, -3, 2};
  mpt::CPieceEncoder::CodePiece(small, 0, &full);
  EXPECT_EQ(full, 64);
}

}  // namespace
