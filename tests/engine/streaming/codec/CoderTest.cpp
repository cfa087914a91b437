// The 8x8 block coder: quality scaling and quantisation tables, the standard
// tables against libjpeg's own, every Huffman symbol, the bit reader's rules
// at the end of the data and at markers, and the transform paths.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/streaming/codec/Block16.h"
#include "engine/streaming/codec/JpegTables.h"
#include "engine/streaming/codec/MMXJpeg.h"
#include "tests/engine/streaming/codec/CodecTestData.h"
#include "tools/mpt/codec/PieceEncoder.h"
#include "tools/mpt/codec/PieceWriter.h"

namespace {

// A signed 11-bit value as the decoder stores its quantisation entries.
int Wrap11(long v) { return static_cast<int>(((v + 1024) % 2048 + 2048) % 2048) - 1024; }

TEST(CoderQuality, ScalingAndQuantisationTables) {
  struct Row {
    int quality;
    int scale;
  };
  const Row rows[] = {{-3, 5000}, {0, 5000}, {1, 5000}, {5, 1000}, {25, 200}, {49, 102},
                      {50, 100},  {75, 50},  {99, 2},   {100, 0},  {101, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.quality);
    EXPECT_EQ(MMXJpeg::JpegQualityScaling(r.quality), r.scale);
    MMXJpeg coder(r.quality);
    for (int index = 0; index < 2; ++index)
      for (int i = 0; i < 64; ++i) {
        long v = (static_cast<long>(jpegtables::kQuant[index][i]) * r.scale + 50) / 100;
        v = v < 1 ? 1 : (v > 32767 ? 32767 : v);
        ASSERT_EQ(coder.QuantTable(index)[i], Wrap11(v)) << "index " << index << " entry " << i;
      }
  }
  EXPECT_EQ(MMXJpeg(75).QuantTable(0)[0], 8);
  EXPECT_EQ(MMXJpeg().QuantTable(0)[0], 8);
  // Only qualities 5 and below wrap: quality 5 turns 121 * 10 = 1210 into -838.
  EXPECT_EQ(MMXJpeg(5).QuantTable(0)[6 * 8 + 5], -838);
  for (int q = 6; q <= 100; ++q) {
    MMXJpeg coder(q);
    for (int index = 0; index < 2; ++index)
      for (int i = 0; i < 64; ++i) ASSERT_GT(coder.QuantTable(index)[i], 0) << "quality " << q;
  }
}

TEST(CoderQuality, UnitCodecSelectsAndCachesCoders) {
  MMXJpeg* cache[Block16::kQualityCount] = {};
  {
    Block16 codec(cache);
    EXPECT_EQ(codec.GetJpegQuality(), 75);
    ASSERT_NE(cache[75], nullptr);
    codec.SetJpegQuality(120);
    EXPECT_EQ(codec.GetJpegQuality(), 75);
    codec.SetJpegQuality(-1);
    EXPECT_EQ(codec.GetJpegQuality(), 75);
    codec.SetJpegQuality(0);
    ASSERT_NE(cache[0], nullptr);
    EXPECT_EQ(cache[0]->QuantTable(0)[0], 800);  // scale 5000
    MMXJpeg* zero = cache[0];
    Block16 other(cache);
    other.SetJpegQuality(0);
    EXPECT_EQ(cache[0], zero);  // the cache's coder is reused
  }
  for (MMXJpeg*& coder : cache) {
    delete coder;
    coder = nullptr;
  }
}

TEST(CoderTables, StandardTablesEqualLibjpegs) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  c.in_color_space = JCS_RGB;
  c.input_components = 3;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 50, TRUE);  // scale 100: the base tables themselves
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(t);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(c.quant_tbl_ptrs[t]->quantval[i], jpegtables::kQuant[t][i]);
    int dcCount = 0;
    int acCount = 0;
    for (int l = 0; l < 16; ++l) {
      EXPECT_EQ(c.dc_huff_tbl_ptrs[t]->bits[l + 1], jpegtables::kDcBits[t][l]);
      EXPECT_EQ(c.ac_huff_tbl_ptrs[t]->bits[l + 1], jpegtables::kAcBits[t][l]);
      dcCount += jpegtables::kDcBits[t][l];
      acCount += jpegtables::kAcBits[t][l];
    }
    ASSERT_EQ(dcCount, 12);
    ASSERT_EQ(acCount, 162);
    for (int i = 0; i < dcCount; ++i) EXPECT_EQ(c.dc_huff_tbl_ptrs[t]->huffval[i], jpegtables::kDcValues[t][i]);
    for (int i = 0; i < acCount; ++i) EXPECT_EQ(c.ac_huff_tbl_ptrs[t]->huffval[i], jpegtables::kAcValues[t][i]);
  }
  jpeg_destroy_compress(&c);
}

TEST(CoderTables, ClassWideTables) {
  const double a[8] = {1.0, 1.387039845, 1.306562965, 1.175875602, 1.0, 0.785694958, 0.541196100, 0.275899379};
  MMXJpeg coder;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_FLOAT_EQ(MMXJpeg::DctTable()[r * 8 + c], static_cast<float>(a[r] * a[c]));
  const unsigned char* limit = MMXJpeg::SampleRangeLimit();
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(limit[i], i < 256 ? i : (i < 640 ? 255 : 0)) << i;
  for (int k = 64; k < 80; ++k) EXPECT_EQ(MMXJpeg::jpeg_natural_order[k], 63);
  // The first 64 entries visit every position once.
  std::vector<int> seen(64, 0);
  for (int k = 0; k < 64; ++k) ++seen[MMXJpeg::jpeg_natural_order[k]];
  for (int p = 0; p < 64; ++p) EXPECT_EQ(seen[p], 1);
  for (int n = 1; n < 16; ++n) {
    EXPECT_EQ(MMXJpeg::extend_test[n], 1 << (n - 1));
    EXPECT_EQ(MMXJpeg::extend_offset[n], 1 - (1 << n));
  }
}

// The builders give the tables the decoder shares.
TEST(CoderTables, BuildersGiveTheSharedTables) {
  MMXJpeg coder;
  float dct[64];
  MMXJpeg::InitFDCTTable(dct);
  EXPECT_EQ(std::memcmp(dct, MMXJpeg::DctTable(), sizeof dct), 0);
  MMXJpeg::d_derived_tbl derived[2][2];
  MMXJpeg::InitHuffman(derived);
  for (int index = 0; index < 2; ++index)
    for (const bool ac : {false, true})
      EXPECT_EQ(std::memcmp(&derived[index][ac], MMXJpeg::DerivedTable(index, ac), sizeof derived[0][0]), 0)
          << index << " " << ac;
  // A table's symbols are as many as its code counts add up to.
  MMXJpeg::JHUFF_TBL dc[2], ac[2];
  MMXJpeg::StdHuffTables(dc, ac);
  EXPECT_EQ(dc[0].bits[2], 1);  // one code of two bits: category 0
  EXPECT_EQ(dc[0].bits[3], 5);
  EXPECT_EQ(dc[0].huffval[11], 11);
  EXPECT_EQ(dc[0].huffval[12], 0);
  EXPECT_EQ(ac[0].huffval[161], 0xFA);
  EXPECT_EQ(MMXJpeg::AAN_INT_LIMITS(), MMXJpeg::SampleRangeLimit());
  MMXJpeg::AAN_DELETE_INT_LIMITS();
  EXPECT_EQ(MMXJpeg::AAN_INT_LIMITS()[300], 255);
}

// Symbols read bit by bit from hand-made bits: the luminance DC codes 010
// (category 1), 1110 (6), 111111110 (11) and 00 (0), in that order; 0xFF
// 0x00 is the data byte 0xFF, and 17 1-bits are no AC code (symbol 0).
TEST(CoderHuffman, BitByBitDecodingOfHandMadeCodes) {
  MMXJpeg coder;
  const unsigned char dcBits[] = {0x5D, 0xFE, 0x3F};  // 010 1110 111111110 00 111111
  for (const int minBits : {1, 2}) {
    SCOPED_TRACE(minBits);
    coder.ResetBitReader(dcBits, 3);
    EXPECT_EQ(coder.BitsBuffered(), 0);
    const MMXJpeg::d_derived_tbl* dc = MMXJpeg::DerivedTable(0, false);
    for (const int want : {1, 6, 11, 0}) EXPECT_EQ(coder.JpegHuffDecode(dc, minBits), want);
  }
  const unsigned char ones[] = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
  coder.ResetBitReader(ones, 6);
  coder.JpegFillBitBuffer(25);
  ASSERT_GE(coder.BitsBuffered(), 25);
  const int before = coder.BitsBuffered();
  EXPECT_EQ(coder.JpegHuffDecode(MMXJpeg::DerivedTable(0, true), 2), 0);
  EXPECT_EQ(coder.BitsBuffered(), before - 17);
  // Past the end of the data the buffer fills with 0-bits: 00 is category 0.
  coder.ResetBitReader(ones, 0);
  coder.JpegFillBitBuffer(25);
  EXPECT_GE(coder.BitsBuffered(), 25);
  EXPECT_EQ(coder.JpegHuffDecode(MMXJpeg::DerivedTable(0, false), 1), 0);
}

// Every DC category and every AC run/size symbol of both indices, written by
// our encoder's writer, decodes to the value and position written (codes of
// up to 8 bits go through the lookahead, longer ones bit by bit).
TEST(CoderHuffman, EveryStandardSymbolDecodes) {
  MMXJpeg coder;
  for (int index = 0; index < 2; ++index) {
    for (int s = 0; s <= 11; ++s) {
      for (int sign = -1; sign <= 1; sign += 2) {
        int value = s == 0 ? 0 : sign * ((1 << s) - 1 - (s > 1 ? 1 : 0));
        mpt::CPieceWriter w(index);
        ASSERT_TRUE(w.PutDc(value));
        w.PutEob();
        std::vector<uint8_t> piece = w.Finish();
        short coefficients[64] = {};
        coder.DecodeOneBlock(coefficients, index, piece.data() + 1, piece[0] - 1);
        EXPECT_EQ(coefficients[0], value) << "index " << index << " category " << s;
      }
    }
    for (int run = 0; run < 16; ++run) {
      for (int size = 1; size <= 10; ++size) {
        int value = (size & 1) ? -((1 << size) - 1) : (1 << (size - 1));
        mpt::CPieceWriter w(index);
        w.PutDc(3);
        ASSERT_TRUE(w.PutAc(run, value));
        w.PutAc(0, 1);  // the next position
        w.PutEob();
        std::vector<uint8_t> piece = w.Finish();
        short coefficients[64] = {};
        coder.DecodeOneBlock(coefficients, index, piece.data() + 1, piece[0] - 1);
        SCOPED_TRACE(testing::Message() << "index " << index << " run " << run << " size " << size);
        EXPECT_EQ(coefficients[0], 3);
        EXPECT_EQ(coefficients[MMXJpeg::jpeg_natural_order[1 + run]], value);
        EXPECT_EQ(coefficients[MMXJpeg::jpeg_natural_order[2 + run]], 1);
      }
    }
  }
}

// Every AC value of -127 to 127 after every run, in both indices: most of
// these codes and their value bits are read in one lookup, the rest (long
// codes, wide values) bit by bit, and the two must agree.
TEST(CoderHuffman, EveryShortAcValueAfterEveryRunDecodes) {
  MMXJpeg coder;
  for (int index = 0; index < 2; ++index)
    for (int run = 0; run < 16; ++run)
      for (int value = -127; value <= 127; ++value) {
        if (value == 0) continue;
        mpt::CPieceWriter w(index);
        w.PutDc(-5);
        ASSERT_TRUE(w.PutAc(run, value));
        w.PutAc(0, -value);  // the next position
        w.PutEob();
        std::vector<uint8_t> piece = w.Finish();
        short coefficients[64] = {};
        coder.DecodeOneBlock(coefficients, index, piece.data() + 1, piece[0] - 1);
        SCOPED_TRACE(testing::Message() << "index " << index << " run " << run << " value " << value);
        ASSERT_EQ(coefficients[0], -5);
        ASSERT_EQ(coefficients[MMXJpeg::jpeg_natural_order[1 + run]], value);
        ASSERT_EQ(coefficients[MMXJpeg::jpeg_natural_order[2 + run]], -value);
        for (int k = 1; k < 64; ++k) {
          if (k != 1 + run && k != 2 + run) {
            ASSERT_EQ(coefficients[MMXJpeg::jpeg_natural_order[k]], 0) << "at " << k;
          }
        }
      }
}

std::vector<uint8_t> SomePiece(int seed) {
  std::mt19937 rng(seed);
  mpt::CPieceEncoder encoder(90);
  double samples[64];
  for (double& s : samples) s = static_cast<double>(rng() % 256);
  std::vector<uint8_t> piece;
  encoder.EncodePlane(samples, 0, piece);
  return piece;
}

// Past the end of a piece's data the reader supplies 0-bits: a piece cut
// short by its length byte decodes as if zero bytes followed.
TEST(CoderBitReader, SuppliesZeroBitsPastTheEnd) {
  MMXJpeg coder(90);
  for (int seed = 1; seed <= 20; ++seed) {
    std::vector<uint8_t> piece = SomePiece(seed);
    ASSERT_GT(piece.size(), 8u);
    for (size_t cut = 1; cut < piece.size(); cut += 3) {
      // A 0xFF that ends the data is not known to be a stuffed data byte.
      if (piece[cut - 1] == 0xFF) continue;
      std::vector<uint8_t> shortPiece(piece.begin(), piece.begin() + cut);
      shortPiece[0] = static_cast<uint8_t>(cut);
      std::vector<uint8_t> padded = shortPiece;
      padded.resize(cut + 16, 0);
      padded[0] = static_cast<uint8_t>(padded.size());
      short a[64];
      short b[64];
      ASSERT_EQ(coder.Decompress(a, shortPiece.data(), static_cast<int>(shortPiece.size()), 0),
                static_cast<int>(cut));
      ASSERT_EQ(coder.Decompress(b, padded.data(), static_cast<int>(padded.size()), 0),
                static_cast<int>(padded.size()));
      for (int i = 0; i < 64; ++i) ASSERT_EQ(a[i], b[i]) << "seed " << seed << " cut " << cut;
    }
  }
}

// 0xFF followed by a byte other than 0 is a marker that stands for eight
// 0-bits; 0xFF 0x00 is the data byte 0xFF, also after further 0xFF bytes.
TEST(CoderBitReader, MarkersAndStuffing) {
  MMXJpeg coder(90);
  for (int seed = 1; seed <= 20; ++seed) {
    std::vector<uint8_t> piece = SomePiece(seed);
    size_t at = piece.size() / 2;
    if (piece[at - 1] == 0xFF) ++at;  // not inside a stuffed pair
    auto withBytes = [&](std::vector<uint8_t> bytes) {
      std::vector<uint8_t> p(piece.begin(), piece.begin() + at);
      p.insert(p.end(), bytes.begin(), bytes.end());
      p.insert(p.end(), piece.begin() + at, piece.end());
      p[0] = static_cast<uint8_t>(p.size());
      short out[64];
      EXPECT_EQ(coder.Decompress(out, p.data(), static_cast<int>(p.size()), 0), static_cast<int>(p.size()));
      return std::vector<short>(out, out + 64);
    };
    EXPECT_EQ(withBytes({0xFF, 0xD9}), withBytes({0x00})) << seed;
    EXPECT_EQ(withBytes({0xFF, 0xFF, 0xFF, 0x00}), withBytes({0xFF, 0x00})) << seed;
  }
}

TEST(CoderBounds, RefusesPiecesThatDoNotFit) {
  MMXJpeg coder;
  std::vector<uint8_t> piece = codectest::DcPiece(0, 5);
  short out[64];
  for (short& s : out) s = -7;
  EXPECT_EQ(coder.Decompress(out, piece.data(), 0, 0), MMXJpeg::kBadPiece);
  EXPECT_EQ(coder.Decompress(out, nullptr, 10, 0), MMXJpeg::kBadPiece);
  EXPECT_EQ(coder.Decompress(out, piece.data(), static_cast<int>(piece.size()) - 1, 0), MMXJpeg::kBadPiece);
  const unsigned char zeroLength[2] = {0, 0x12};
  EXPECT_EQ(coder.Decompress(out, zeroLength, 2, 0), MMXJpeg::kBadPiece);
  for (short s : out) ASSERT_EQ(s, -7);  // nothing written
  // A piece of its length byte only decodes from 0-bits.
  const unsigned char lengthOnly[1] = {1};
  EXPECT_EQ(coder.Decompress(out, lengthOnly, 1, 0), 1);
}

// The decoder dequantises while it decodes and skips work on empty columns;
// the result equals the steps taken one by one.
TEST(CoderTransform, FusedDecodingEqualsTheStepsOneByOne) {
  std::mt19937 rng(11);
  for (int quality : {0, 3, 5, 30, 75, 100}) {
    MMXJpeg coder(quality);
    mpt::CPieceEncoder encoder(quality);
    for (int n = 0; n < 200; ++n) {
      double samples[64];
      int kind = n % 3;
      for (int i = 0; i < 64; ++i)
        samples[i] = kind == 0 ? static_cast<double>(rng() % 256) : (kind == 1 ? 40.0 + 3 * (i % 8) : 128.0);
      int index = n & 1;
      std::vector<uint8_t> piece;
      encoder.EncodePlane(samples, index, piece);
      short fused[64];
      ASSERT_EQ(coder.Decompress(fused, piece.data(), static_cast<int>(piece.size()), index), piece[0]);
      short coefficients[64] = {};
      coder.DecodeOneBlock(coefficients, index, piece.data() + 1, piece[0] - 1);
      short t[64];
      coder.Dequantise(coefficients, index, t);
      short stepwise[64];
      MMXJpeg::AAN_IDCTBlock_INT(t, stepwise);
      for (int i = 0; i < 64; ++i) ASSERT_EQ(fused[i], stepwise[i]) << "quality " << quality << " block " << n;
    }
  }
}

// The vector transform (where the processor has it) and the scalar one give
// the same samples for any input, overflowing ones included.
TEST(CoderTransform, VectorAndScalarPathsAgree) {
  std::mt19937 rng(5);
  const unsigned char* limit = MMXJpeg::SampleRangeLimit();
  for (int n = 0; n < 20000; ++n) {
    short in[64];
    int range = n % 4 == 0 ? 65536 : (n % 4 == 1 ? 4096 : 256);
    for (short& v : in) v = static_cast<short>(static_cast<int>(rng() % range) - range / 2);
    if (n % 5 == 0)
      for (int i = 8; i < 64; ++i) in[i] = 0;  // columns with row 0 only
    short samples[64];
    int raw[64];
    MMXJpeg::AAN_IDCTBlock_INT(in, samples);
    MMXJpeg::AAN_IDCTBlock_Raw(in, raw);
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(samples[i], limit[(static_cast<unsigned>(raw[i]) >> 3) & 1023]) << "block " << n << " sample " << i;
  }
}

}  // namespace
