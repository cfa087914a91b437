#include "engine/streaming/codec/MMXJpeg.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/streaming/codec/JpegTables.h"

namespace {

// AAN scale factors: 1 and cos(k * pi / 16) * sqrt(2) for k = 1 to 7.
constexpr double kAanScale[8] = {1.0,         1.387039845, 1.306562965, 1.175875602,
                                 1.0,         0.785694958, 0.541196100, 0.275899379};

// Bits looked at by the combined lookup of an AC code and its value.
constexpr int kFastBits = 10;

struct SharedTables {
  float dct[64];
  MMXJpeg::d_derived_tbl derived[2][2];  // [index][0 = DC, 1 = AC]
  // For each kFastBits-bit prefix whose AC code and value bits both lie in
  // it, with a value of -128 to 127: value << 8 | run << 4 | bits used;
  // otherwise 0.
  int16_t fastAc[2][1 << kFastBits];
  // For each coded coefficient (with the guard entries): its index in the
  // transposed block, and the bit of its column there when it lies below
  // that column's row 0.
  unsigned char transposedOrder[80];
  unsigned char belowRowZero[80];

  SharedTables() {
    MMXJpeg::InitFDCTTable(dct);
    MMXJpeg::InitHuffman(derived);
    for (int index = 0; index < 2; ++index) MakeFastAc(derived[index][1], fastAc[index]);
    for (int k = 0; k < 80; ++k) {
      const int position = MMXJpeg::jpeg_natural_order[k];
      transposedOrder[k] = static_cast<unsigned char>((position & 7) * 8 + (position >> 3));
      belowRowZero[k] = static_cast<unsigned char>(((position & 7) != 0) << (position >> 3));
    }
  }

  static void MakeFastAc(const MMXJpeg::d_derived_tbl& t, int16_t* fast) {
    for (int i = 0; i < (1 << kFastBits); ++i) {
      fast[i] = 0;
      const unsigned look = t.look[i >> (kFastBits - 8)];
      const int length = static_cast<int>(look >> 8);
      const int run = static_cast<int>(look >> 4) & 15;
      const int size = static_cast<int>(look) & 15;
      if (look == 0 || size == 0 || length + size > kFastBits) continue;
      int value = (i >> (kFastBits - length - size)) & ((1 << size) - 1);
      if (value < MMXJpeg::extend_test[size]) value += MMXJpeg::extend_offset[size];
      if (value < -128 || value > 127) continue;
      fast[i] = static_cast<int16_t>(value * 256 + (run << 4) + length + size);
    }
  }
};

const SharedTables& Shared() {
  static const SharedTables tables;
  return tables;
}

constexpr std::array<unsigned char, 1024> MakeRangeLimit() {
  std::array<unsigned char, 1024> t{};
  for (int i = 0; i < 1024; ++i) t[i] = static_cast<unsigned char>(i < 256 ? i : (i < 640 ? 255 : 0));
  return t;
}
constexpr std::array<unsigned char, 1024> kRangeLimit = MakeRangeLimit();


// The bit reader of one piece. Bytes are taken in order; 0xFF 0x00 gives the
// data byte 0xFF, further 0xFF bytes after a 0xFF are skipped, and any other
// byte after 0xFF ends a marker that stands for eight 0-bits. Past the end of
// the data (and after a 0xFF that ends the data) the reader supplies 0-bits and
// reads nothing.
struct BitReader {
  const unsigned char* p;
  const unsigned char* end;
  uint64_t buf;
  int count;

  // Fills the buffer to at least 57 bits.
  inline void Fill() {
    // Whole bytes at once while eight bytes remain and none of them is 0xFF.
    if (count <= 48 && end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      w = __builtin_bswap64(w);  // the first byte on top
      uint64_t t = ~w;
      if (((t - 0x0101010101010101ull) & ~t & 0x8080808080808080ull) == 0) {
        int n = (63 - count) >> 3;
        buf = buf << (8 * n) | w >> (64 - 8 * n);
        count += 8 * n;
        p += n;
      }
    }
    while (count <= 56) {
      unsigned c = 0;
      if (p < end) {
        c = *p++;
        if (c == 0xFF) {
          while (p < end && *p == 0xFF) ++p;
          if (p < end) {
            if (*p++ != 0) c = 0;  // a marker: eight 0-bits in its place
          } else {
            c = 0;
          }
        }
      }
      buf = buf << 8 | c;
      count += 8;
    }
  }

  inline unsigned Peek(int n) const { return static_cast<unsigned>(buf >> (count - n)) & ((1u << n) - 1); }

  // Needs at least 17 buffered bits. A code longer than 16 bits gives the
  // symbol 0 after consuming 17 bits.
  inline int Decode(const MMXJpeg::d_derived_tbl& t) {
    unsigned look = t.look[Peek(8)];
    if (look) {
      count -= static_cast<int>(look >> 8);
      return static_cast<int>(look & 0xFF);
    }
    int l = 9;
    int32_t code = static_cast<int32_t>(Peek(9));
    while (code > t.maxcode[l]) {
      ++l;
      code = static_cast<int32_t>(Peek(l));
    }
    count -= l;
    if (l > 16) return 0;
    return t.huffval[(code + t.valoffset[l]) & 0xFF];
  }

  // Needs at least s buffered bits; s from 0 to 15.
  inline int Receive(int s) {
    if (s == 0) return 0;
    int v = static_cast<int>(Peek(s));
    count -= s;
    return v < MMXJpeg::extend_test[s] ? v + MMXJpeg::extend_offset[s] : v;
  }
};

// Stores raw coefficients at their position in the coefficient block; k is
// the index in coding order (up to 79, the guard entries standing for 63).
struct RawSink {
  short* coefficients;
  inline void Put(int k, int value) {
    coefficients[MMXJpeg::jpeg_natural_order[k]] = static_cast<short>(value);
  }
};

// Dequantises each coefficient as it arrives into the transposed block and
// records which of its columns hold values below row 0. The tables are
// indexed in coding order so that no lookup waits on another.
struct DequantSink {
  short* t;
  const float* dequant;  // in coding order
  const SharedTables& shared;
  unsigned acColumns;
  inline void Put(int k, int value) {
    t[shared.transposedOrder[k]] = static_cast<short>(static_cast<int>(dequant[k] * static_cast<float>(value)));
    acColumns |= shared.belowRowZero[k];
  }
};

// 32-bit arithmetic that wraps like the machine's, without undefined behaviour
// for any input: products are (x * k) >> 8 with an arithmetic shift.
inline uint32_t Mul(uint32_t x, int32_t k) {
  return static_cast<uint32_t>(static_cast<int32_t>(x * static_cast<uint32_t>(k)) >> 8);
}
inline uint32_t Sar(uint32_t x, int n) { return static_cast<uint32_t>(static_cast<int32_t>(x) >> n); }

struct Idct8 {
  uint32_t o[8];
  inline Idct8(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3, uint32_t i4, uint32_t i5, uint32_t i6,
               uint32_t i7) {
    uint32_t tmp10 = i0 + i4;
    uint32_t tmp11 = i0 - i4;
    uint32_t tmp13 = i2 + i6;
    uint32_t tmp12 = Mul(i2 - i6, 362) - tmp13;
    uint32_t tmp0 = tmp10 + tmp13;
    uint32_t tmp3 = tmp10 - tmp13;
    uint32_t tmp1 = tmp11 + tmp12;
    uint32_t tmp2 = tmp11 - tmp12;

    uint32_t z13 = i5 + i3;
    uint32_t z10 = i5 - i3;
    uint32_t z11 = i1 + i7;
    uint32_t z12 = i1 - i7;
    uint32_t tmp7 = z11 + z13;
    uint32_t odd11 = Mul(z11 - z13, 362);
    uint32_t z5 = Mul(z10 + z12, 473);
    uint32_t odd10 = Mul(z12, 277) - z5;
    uint32_t odd12 = Mul(z10, -668) + z5;
    uint32_t tmp6 = odd12 - tmp7;
    uint32_t tmp5 = odd11 - tmp6;
    uint32_t tmp4 = odd10 + tmp5;

    o[0] = tmp0 + tmp7;
    o[7] = tmp0 - tmp7;
    o[1] = tmp1 + tmp6;
    o[6] = tmp1 - tmp6;
    o[2] = tmp2 + tmp5;
    o[5] = tmp2 - tmp5;
    o[4] = tmp3 + tmp4;
    o[3] = tmp3 - tmp4;
  }
};

// The inverse transform; columns whose bit in acColumns is clear hold no value
// below row 0 and pass their row-0 value through (the exact result of the
// transform for such a column). Each row-pass result x goes to put(index, x).
template <typename Put>
inline void Idct(const short* in, unsigned acColumns, Put put) {
  uint32_t ws[64];
  for (int j = 0; j < 8; ++j) {
    if (!(acColumns & (1u << j))) {
      uint32_t dc = static_cast<uint32_t>(static_cast<int32_t>(in[j]));
      for (int r = 0; r < 8; ++r) ws[r * 8 + j] = dc;
      continue;
    }
    auto col = [&](int r) { return static_cast<uint32_t>(static_cast<int32_t>(in[r * 8 + j])) << 8; };
    Idct8 t(col(0), col(1), col(2), col(3), col(4), col(5), col(6), col(7));
    for (int r = 0; r < 8; ++r) ws[r * 8 + j] = Sar(t.o[r], 8);
  }
  for (int i = 0; i < 8; ++i) {
    const uint32_t* w = ws + i * 8;
    if ((w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) == 0) {
      for (int x = 0; x < 8; ++x) put(i * 8 + x, w[0]);
      continue;
    }
    Idct8 t(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    for (int x = 0; x < 8; ++x) put(i * 8 + x, t.o[x]);
  }
}

inline void IdctToSamplesScalar(const short* in, short* out, unsigned acColumns) {
  const unsigned char* limit = kRangeLimit.data();
  Idct(in, acColumns, [&](int i, uint32_t x) { out[i] = limit[(x >> 3) & 1023]; });
}

#if defined(__x86_64__)
// The same transform on eight columns (then eight rows) at once, in 32-bit
// lanes with the same wrapping arithmetic, so the results are identical.
#define ORV_AVX2 __attribute__((target("avx2")))

ORV_AVX2 inline __m256i MulV(__m256i x, int k) {
  return _mm256_srai_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(k)), 8);
}

ORV_AVX2 inline void Idct8V(__m256i* v) {
  __m256i tmp10 = _mm256_add_epi32(v[0], v[4]);
  __m256i tmp11 = _mm256_sub_epi32(v[0], v[4]);
  __m256i tmp13 = _mm256_add_epi32(v[2], v[6]);
  __m256i tmp12 = _mm256_sub_epi32(MulV(_mm256_sub_epi32(v[2], v[6]), 362), tmp13);
  __m256i tmp0 = _mm256_add_epi32(tmp10, tmp13);
  __m256i tmp3 = _mm256_sub_epi32(tmp10, tmp13);
  __m256i tmp1 = _mm256_add_epi32(tmp11, tmp12);
  __m256i tmp2 = _mm256_sub_epi32(tmp11, tmp12);

  __m256i z13 = _mm256_add_epi32(v[5], v[3]);
  __m256i z10 = _mm256_sub_epi32(v[5], v[3]);
  __m256i z11 = _mm256_add_epi32(v[1], v[7]);
  __m256i z12 = _mm256_sub_epi32(v[1], v[7]);
  __m256i tmp7 = _mm256_add_epi32(z11, z13);
  __m256i odd11 = MulV(_mm256_sub_epi32(z11, z13), 362);
  __m256i z5 = MulV(_mm256_add_epi32(z10, z12), 473);
  __m256i odd10 = _mm256_sub_epi32(MulV(z12, 277), z5);
  __m256i odd12 = _mm256_add_epi32(MulV(z10, -668), z5);
  __m256i tmp6 = _mm256_sub_epi32(odd12, tmp7);
  __m256i tmp5 = _mm256_sub_epi32(odd11, tmp6);
  __m256i tmp4 = _mm256_add_epi32(odd10, tmp5);

  v[0] = _mm256_add_epi32(tmp0, tmp7);
  v[7] = _mm256_sub_epi32(tmp0, tmp7);
  v[1] = _mm256_add_epi32(tmp1, tmp6);
  v[6] = _mm256_sub_epi32(tmp1, tmp6);
  v[2] = _mm256_add_epi32(tmp2, tmp5);
  v[5] = _mm256_sub_epi32(tmp2, tmp5);
  v[4] = _mm256_add_epi32(tmp3, tmp4);
  v[3] = _mm256_sub_epi32(tmp3, tmp4);
}

ORV_AVX2 inline void Transpose8V(__m256i* r) {
  __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]);
  __m256i t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]);
  __m256i t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]);
  __m256i t5 = _mm256_unpackhi_epi32(r[4], r[5]);
  __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]);
  __m256i t7 = _mm256_unpackhi_epi32(r[6], r[7]);
  __m256i u0 = _mm256_unpacklo_epi64(t0, t2);
  __m256i u1 = _mm256_unpackhi_epi64(t0, t2);
  __m256i u2 = _mm256_unpacklo_epi64(t1, t3);
  __m256i u3 = _mm256_unpackhi_epi64(t1, t3);
  __m256i u4 = _mm256_unpacklo_epi64(t4, t6);
  __m256i u5 = _mm256_unpackhi_epi64(t4, t6);
  __m256i u6 = _mm256_unpacklo_epi64(t5, t7);
  __m256i u7 = _mm256_unpackhi_epi64(t5, t7);
  r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

ORV_AVX2 void IdctToSamplesAvx2(const short* in, short* out) {
  __m256i v[8];
  // The loops are unrolled so that the eight vectors stay in registers.
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r)
    v[r] = _mm256_slli_epi32(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + r * 8))), 8);
  Idct8V(v);  // columns: each vector is one row of all eight columns
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) v[r] = _mm256_srai_epi32(v[r], 8);
  Transpose8V(v);
  Idct8V(v);  // rows: each vector is now one column of all eight rows
  // Range limit of (x >> 3) & 1023: below 256 itself, below 640 255, else 0.
  const __m256i mask = _mm256_set1_epi32(1023);
  const __m256i top = _mm256_set1_epi32(255);
  const __m256i wrap = _mm256_set1_epi32(639);
#pragma GCC unroll 8
  for (int x = 0; x < 8; ++x) {
    __m256i i = _mm256_and_si256(_mm256_srai_epi32(v[x], 3), mask);
    v[x] = _mm256_andnot_si256(_mm256_cmpgt_epi32(i, wrap), _mm256_min_epi32(i, top));
  }
  Transpose8V(v);
#pragma GCC unroll 4
  for (int r = 0; r < 8; r += 2) {
    __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(v[r], v[r + 1]), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + r * 8), packed);
  }
}
#undef ORV_AVX2
#endif

// The transform of a block whose columns hold nothing below row 0: every
// row of the work area is row 0 of the input, so every output row is the same.
inline void IdctRowZeroOnly(const short* in, short* out) {
  const unsigned char* limit = kRangeLimit.data();
  auto v = [&](int x) { return static_cast<uint32_t>(static_cast<int32_t>(in[x])); };
  short row[8];
  if ((in[1] | in[2] | in[3] | in[4] | in[5] | in[6] | in[7]) == 0) {
    short flat = limit[(v(0) >> 3) & 1023];
    for (int x = 0; x < 8; ++x) row[x] = flat;
  } else {
    Idct8 t(v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7));
    for (int x = 0; x < 8; ++x) row[x] = limit[(t.o[x] >> 3) & 1023];
  }
  for (int i = 0; i < 8; ++i) std::memcpy(out + i * 8, row, sizeof row);
}

inline void IdctToSamples(const short* in, short* out, unsigned acColumns) {
  if (acColumns == 0) {
    IdctRowZeroOnly(in, out);
    return;
  }
#if defined(__x86_64__)
  if (MMXJpeg::HaveAvx2()) {
    IdctToSamplesAvx2(in, out);
    return;
  }
#endif
  IdctToSamplesScalar(in, out, acColumns);
}

}  // namespace

const unsigned char MMXJpeg::jpeg_natural_order[80] = {
    0,  8,  1,  2,  9,  16, 24, 17, 10, 3,  4,  11, 18, 25, 32, 40, 33, 26, 19, 12,
    5,  6,  13, 20, 27, 34, 41, 48, 56, 49, 42, 35, 28, 21, 14, 7,  15, 22, 29, 36,
    43, 50, 57, 58, 51, 44, 37, 30, 23, 31, 38, 45, 52, 59, 60, 53, 46, 39, 47, 54,
    61, 62, 55, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

const int MMXJpeg::extend_test[16] = {0,     0x1,   0x2,   0x4,   0x8,   0x10,   0x20,   0x40,
                                      0x80,  0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000};

const int MMXJpeg::extend_offset[16] = {0,
                                        (-1 << 1) + 1,
                                        (-1 << 2) + 1,
                                        (-1 << 3) + 1,
                                        (-1 << 4) + 1,
                                        (-1 << 5) + 1,
                                        (-1 << 6) + 1,
                                        (-1 << 7) + 1,
                                        (-1 << 8) + 1,
                                        (-1 << 9) + 1,
                                        (-1 << 10) + 1,
                                        (-1 << 11) + 1,
                                        (-1 << 12) + 1,
                                        (-1 << 13) + 1,
                                        (-1 << 14) + 1,
                                        (-1 << 15) + 1};

const unsigned char* MMXJpeg::SampleRangeLimit() { return kRangeLimit.data(); }

bool MMXJpeg::HaveAvx2() {
#if defined(__x86_64__)
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
#else
  return false;
#endif
}

MMXJpeg::MMXJpeg() : MMXJpeg(75) {}

MMXJpeg::MMXJpeg(int quality) {
  Shared();
  std::memset(m_TmpSWORDBlock, 0, sizeof m_TmpSWORDBlock);
  JpegSetQuality(quality);
}

int MMXJpeg::JpegQualityScaling(int quality) {
  if (quality <= 0) return 5000;
  if (quality > 100) return 0;
  if (quality < 50) return 5000 / quality;
  return 200 - quality * 2;
}

void MMXJpeg::JpegSetQuality(int quality) { JpegSetLinearQuality(JpegQualityScaling(quality)); }

void MMXJpeg::JpegSetLinearQuality(int scale) {
  JpegSetQuantTable(0, jpegtables::kQuant[0], scale);
  JpegSetQuantTable(1, jpegtables::kQuant[1], scale);
}

void MMXJpeg::JpegSetQuantTable(int index, const unsigned char* base, int scale) {
  if (index < 0 || index > 1) return;
  for (int i = 0; i < 64; ++i) {
    long v = (static_cast<long>(base[i]) * scale + 50) / 100;
    if (v <= 0) v = 1;
    if (v > 32767) v = 32767;
    // Stored in 11 bits with sign: 1024 and above wrap.
    m_quant[index][i] = static_cast<short>(((v & 2047) ^ 1024) - 1024);
  }
  BuildDequantTables();
}

void MMXJpeg::BuildDequantTables() {
  const float* dct = Shared().dct;
  for (int index = 0; index < 2; ++index) {
    for (int i = 0; i < 64; ++i) m_dequant[index][i] = static_cast<float>(m_quant[index][i]) * dct[i];
    for (int k = 0; k < 80; ++k) m_dequantCoded[index][k] = m_dequant[index][jpeg_natural_order[k]];
  }
}

const float* MMXJpeg::DctTable() { return Shared().dct; }

const MMXJpeg::d_derived_tbl* MMXJpeg::DerivedTable(int index, bool ac) { return &Shared().derived[index & 1][ac]; }

void MMXJpeg::InitFDCTTable(float* dct) {
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) dct[r * 8 + c] = static_cast<float>(kAanScale[r] * kAanScale[c]);
}

void MMXJpeg::SetHuffTable(JHUFF_TBL* table, const uint8_t* bits, const uint8_t* values) {
  std::memset(table, 0, sizeof *table);
  int count = 0;
  for (int l = 1; l <= 16; ++l) {
    table->bits[l] = bits[l - 1];
    count += bits[l - 1];
  }
  // The counts of a valid table add up to at most 256 symbols.
  if (count > 256) count = 256;
  std::memcpy(table->huffval, values, size_t(count));
}

void MMXJpeg::StdHuffTables(JHUFF_TBL* dc, JHUFF_TBL* ac) {
  for (int index = 0; index < 2; ++index) {
    SetHuffTable(&dc[index], jpegtables::kDcBits[index], jpegtables::kDcValues[index]);
    SetHuffTable(&ac[index], jpegtables::kAcBits[index], jpegtables::kAcValues[index]);
  }
}

void MMXJpeg::JpegMakeDDerivedTbl(const JHUFF_TBL& table, d_derived_tbl* out) {
  d_derived_tbl& t = *out;
  std::memset(&t, 0, sizeof t);
  const uint8_t* bits = table.bits + 1;  // codes of length 1 first
  uint8_t size[257];
  uint32_t code[257];
  int p = 0;
  for (int l = 1; l <= 16; ++l)
    for (int i = 0; i < bits[l - 1] && p < 256; ++i) size[p++] = static_cast<uint8_t>(l);
  size[p] = 0;
  const int count = p;
  uint32_t c = 0;
  int si = size[0];
  p = 0;
  while (size[p]) {
    while (size[p] == si) code[p++] = c++;
    c <<= 1;
    ++si;
  }
  p = 0;
  for (int l = 1; l <= 16; ++l) {
    if (bits[l - 1] && p + bits[l - 1] <= count) {
      t.valoffset[l] = p - static_cast<int32_t>(code[p]);
      p += bits[l - 1];
      t.maxcode[l] = static_cast<int32_t>(code[p - 1]);
    } else {
      t.maxcode[l] = -1;
    }
  }
  t.maxcode[0] = -1;
  t.maxcode[17] = 0xFFFFF;
  for (int i = 0; i < count; ++i) t.huffval[i] = table.huffval[i];
  p = 0;
  for (int l = 1; l <= 8; ++l) {
    for (int i = 0; i < bits[l - 1] && p < count; ++i, ++p) {
      uint32_t look = code[p] << (8 - l);
      for (int n = 1 << (8 - l); n > 0; --n, ++look) t.look[look] = static_cast<uint16_t>(l << 8 | table.huffval[p]);
    }
  }
}

void MMXJpeg::InitHuffman(d_derived_tbl (*derived)[2]) {
  JHUFF_TBL dc[2], ac[2];
  StdHuffTables(dc, ac);
  for (int index = 0; index < 2; ++index) {
    JpegMakeDDerivedTbl(dc[index], &derived[index][0]);
    JpegMakeDDerivedTbl(ac[index], &derived[index][1]);
  }
}

const unsigned char* MMXJpeg::AAN_INT_LIMITS() { return kRangeLimit.data(); }

void MMXJpeg::AAN_DELETE_INT_LIMITS() {}

void MMXJpeg::ResetBitReader(const unsigned char* data, int length) {
  m_pInput = data;
  m_pEnd = data + (data != nullptr && length > 0 ? length : 0);
  m_bitBuffer = 0;
  m_bitCount = 0;
}

void MMXJpeg::JpegFillBitBuffer(int bits) {
  BitReader br{m_pInput, m_pEnd, m_bitBuffer, m_bitCount};
  // The reader fills to 57 bits at a time; more than that is never needed.
  if (br.count < 25 || br.count < bits) br.Fill();
  m_pInput = br.p;
  m_bitBuffer = br.buf;
  m_bitCount = br.count;
}

int MMXJpeg::JpegHuffDecode(const d_derived_tbl* table, int minBits) {
  if (minBits < 1) minBits = 1;
  if (minBits > 16) minBits = 16;
  JpegFillBitBuffer(17);
  BitReader br{m_pInput, m_pEnd, m_bitBuffer, m_bitCount};
  int l = minBits;
  int32_t code = static_cast<int32_t>(br.Peek(l));
  while (l <= 16 && code > table->maxcode[l]) {
    ++l;
    code = static_cast<int32_t>(br.Peek(l));
  }
  m_bitCount = br.count - l;
  if (l > 16) return 0;
  return table->huffval[(code + table->valoffset[l]) & 0xFF];
}

template <typename Sink>
void MMXJpeg::DecodeCoefficients(int index, const unsigned char* data, int dataLength, Sink& sink) {
  const SharedTables& shared = Shared();
  const d_derived_tbl& dc = shared.derived[index & 1][0];
  const d_derived_tbl& ac = shared.derived[index & 1][1];
  const int16_t* fastAc = shared.fastAc[index & 1];
  BitReader br{data, data + (dataLength > 0 ? dataLength : 0), 0, 0};
  br.Fill();
  // DC: the predictor is 0 for every block.
  int s = br.Decode(dc) & 15;
  sink.Put(0, br.Receive(s));
  for (int k = 1; k < 64;) {
    if (br.count < 32) br.Fill();
    // Most codes and their values are read with one lookup.
    const int fast = fastAc[br.Peek(kFastBits)];
    if (fast) {
      br.count -= fast & 15;
      k += (fast >> 4) & 15;  // at most 78: the guard entries hold 63
      sink.Put(k, fast >> 8);
      ++k;
      continue;
    }
    int rs = br.Decode(ac);
    int r = rs >> 4;
    s = rs & 15;
    if (s) {
      k += r;  // at most 78: the guard entries hold 63
      sink.Put(k, br.Receive(s));
      ++k;
    } else if (r == 15) {
      k += 16;
    } else {
      break;
    }
  }
  m_pInput = br.p;
  m_pEnd = br.end;
  m_bitBuffer = br.buf;
  m_bitCount = br.count;
}

int MMXJpeg::DecodeOneBlock(short* coefficients, int index, const unsigned char* data, int dataLength) {
  RawSink sink{coefficients};
  DecodeCoefficients(index, data, dataLength, sink);
  return 1;
}

void MMXJpeg::Dequantise(const short* coefficients, int index, short* t) const {
  const float* dq = m_dequant[index & 1];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      t[c * 8 + r] = static_cast<short>(static_cast<int>(dq[r * 8 + c] * static_cast<float>(coefficients[r * 8 + c])));
}

void MMXJpeg::AAN_IDCTBlock_INT(const short* in, short* out) { IdctToSamples(in, out, 0xFF); }

void MMXJpeg::AAN_IDCTBlock_Raw(const short* in, int* out) {
  Idct(in, 0xFF, [&](int i, uint32_t x) { out[i] = static_cast<int32_t>(x); });
}

int MMXJpeg::Decompress(short* out, const unsigned char* piece, int length, int index) {
  if (length < 1 || piece == nullptr) return kBadPiece;
  int n = piece[0];
  if (n == 0 || n > length) return kBadPiece;
#if defined(__SSE2__)
  // Written out: as a loop the compiler makes it a string store, whose
  // start-up costs more than these eight stores.
  __m128i* block = reinterpret_cast<__m128i*>(m_TmpSWORDBlock);
  const __m128i zero = _mm_setzero_si128();
  _mm_store_si128(block + 0, zero);
  _mm_store_si128(block + 1, zero);
  _mm_store_si128(block + 2, zero);
  _mm_store_si128(block + 3, zero);
  _mm_store_si128(block + 4, zero);
  _mm_store_si128(block + 5, zero);
  _mm_store_si128(block + 6, zero);
  _mm_store_si128(block + 7, zero);
#else
  std::memset(m_TmpSWORDBlock, 0, sizeof m_TmpSWORDBlock);
#endif
  DequantSink sink{m_TmpSWORDBlock, m_dequantCoded[index & 1], Shared(), 0};
  DecodeCoefficients(index, piece + 1, n - 1, sink);
  IdctToSamples(m_TmpSWORDBlock, out, sink.acColumns);
  return n;
}
