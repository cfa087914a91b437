/*
 * Turns the coded pieces of one 16 by 16 unit into pixels, heights and type bytes. Each decoding
 * method first walks the length bytes to check that the whole unit fits, then runs the MMXJpeg
 * coder to fill planes in lBuf, from which the output is written into the caller's larger plane.
 * The walk has to come first, because the decoding steps advance by the length bytes without
 * comparing them to the end of the data. Colour conversion has an AVX2, an SSE2 and a plain path,
 * all adding a chroma offset shared by 2 by 2 pixels to the luma of each pixel.
 */
#include "engine/streaming/codec/Block16.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Sample offsets of the plane groups in lBuf, 64 samples per 8x8 plane. The four type planes end
// at 10 * 64 + 4 * 64 = 896, which is kWorkSamples, so a change here must be matched there. The
// groups do not overlap, so decoding heights leaves the colour planes intact.
constexpr int kY = 0;
constexpr int kCb = 4 * 64;
constexpr int kCr = 5 * 64;
constexpr int kH = 6 * 64;
constexpr int kT = 10 * 64;

struct ColourTables {
  short u1[256];
  short u2[256];
  short v1[256];
  short v2[256];
  // Clamp to 0..255 for indices -256 to 511 (the conversions stay within
  // -227 to 480 for samples of 0 to 255).
  unsigned char maxMin[768];
  // Points at the entry for 0, so a negative sum is a valid index: luma 10 with offset -50 reads
  // maxMin[216], which is 0. The pointer refers to this object's own array, so a copied
  // ColourTables would still point into the source.
  const unsigned char* pMaxMin = maxMin + 256;

  ColourTables() {
    for (int v = 0; v < 256; ++v) {
      // The factor 128 gives the entries 7 fractional bits, which the conversions remove with >>
      // 7. The largest magnitude, 128 * 1.772 * 128 = 29032, still fits a short. Entry 128 is 0 in
      // all four tables, so neutral chroma leaves the luma unchanged.
      u1[v] = static_cast<short>((v - 128) * 0.34414 * 128);
      u2[v] = static_cast<short>((v - 128) * 1.772 * 128);
      v1[v] = static_cast<short>((v - 128) * 1.402 * 128);
      v2[v] = static_cast<short>((v - 128) * 0.71414 * 128);
    }
    for (int i = 0; i < 768; ++i) {
      int v = i - 256;
      maxMin[i] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  }
};

// The tables are built once, on the first call, and that initialisation is thread-safe. Going
// through this function also lets the static conversions and table getters work before any Block16
// exists.
const ColourTables& Colour() {
  static const ColourTables tables;
  return tables;
}

// Assembled byte by byte, so the result depends neither on the alignment of p nor on the machine's
// byte order.
inline uint32_t ReadWord(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Gives m + (sample << s). For the word 0x00020064, m is 100 and s is 2, so sample 5 gives 100 +
// 20 = 120. The mask 31 keeps the shift below the width of the type and leaves bit 31, the
// equal-types flag, out of it.
inline uint32_t Height(uint32_t word, int sample) {
  uint32_t m = word & 0xFFFF;
  int s = static_cast<int>(word >> 16) & 31;
  return m + (static_cast<uint32_t>(sample & 0xFF) << s);
}

}  // namespace

Block16::Block16(MMXJpeg** qualityCache) : m_pQualityCache(qualityCache) {
  if (m_pQualityCache == nullptr) {
    // The trailing () sets every pointer to null, which SetJpegQuality relies on to see that a
    // coder is missing and the destructor relies on to delete unused entries harmlessly.
    m_ownCache.reset(new MMXJpeg*[kQualityCount]());
    m_pQualityCache = m_ownCache.get();
  }
  Colour();
  std::memset(lBuf, 0, sizeof lBuf);
  SetJpegQuality(75);
}

Block16::~Block16() {
  // Only coders in the object's own cache are deleted. Those created in a caller's cache stay
  // there for the caller to release.
  if (m_ownCache)
    for (int q = 0; q < kQualityCount; ++q) delete m_ownCache[q];
}

void Block16::SetJpegQuality(int quality) {
  if (quality < 0 || quality > 100) quality = 75;
  if (m_pQualityCache[quality] == nullptr) m_pQualityCache[quality] = new MMXJpeg(quality);
  MMXJpeg* coder = m_pQualityCache[quality];
  // All planes share one coder, and the table index passed to Decompress selects luma or chroma
  // tables. The coder keeps its block and bit state in itself, so pieces must be decoded one after
  // another.
  m_pLuma = m_pCb = m_pCr = m_pHeight = m_pType = coder;
  m_quality = quality;
}

void Block16::SetHeightForm(int floatHeights, float scale, float offset) {
  m_floatHeights = floatHeights ? 1 : 0;
  m_heightScale = scale;
  m_heightOffset = offset;
}

const short* Block16::UArray1() { return Colour().u1; }
const short* Block16::UArray2() { return Colour().u2; }
const short* Block16::VArray1() { return Colour().v1; }
const short* Block16::VArray2() { return Colour().v2; }

// The length byte counts itself. Two pieces with length bytes 3 and 2 need 5 bytes: with length 5
// the result is 5, while with length 4 the second piece finds only 1 byte left and the walk gives
// kMissing. A zero length byte is refused because it would not advance.
int Block16::WalkPieces(const unsigned char* data, int length, int count) {
  if (data == nullptr) return kMissing;
  int pos = 0;
  for (int i = 0; i < count; ++i) {
    if (pos >= length) return kMissing;
    int n = data[pos];
    if (n == 0 || n > length - pos) return kMissing;
    pos += n;
  }
  return pos;
}

// Needs a successful walk of six pieces beforehand. Each piece's own length byte is passed as its
// limit, so the coder cannot notice a piece that runs past the data, and its return value is used
// directly as the step to the next piece.
void Block16::DecodeColour(const unsigned char* data) {
  for (int i = 0; i < 4; ++i) data += m_pLuma->Decompress(lBuf + kY + i * 64, data, data[0], 0);
  data += m_pCb->Decompress(lBuf + kCb, data, data[0], 1);
  m_pCr->Decompress(lBuf + kCr, data, data[0], 1);
}

void Block16::ConvertHeights(void* out, uint32_t word) const {
  if (m_floatHeights)
    h8toFloat(static_cast<float*>(out), lBuf + kH, word);
  else
    h8to16(static_cast<unsigned short*>(out), lBuf + kH, word);
}

int Block16::DecompressColor(_tag_TRGB* out, const unsigned char* data, int length) {
  int size = WalkPieces(data, length, 6);
  // One test covers both early exits: a failed walk returns kMissing, and a null output returns
  // the size without decoding.
  if (size < 0 || out == nullptr) return size;
  DecodeColour(data);
  yuvt2trgb(out, lBuf);
  return size;
}

int Block16::DecompressHeight(void* out, const unsigned char* data, int length) {
  if (data == nullptr || length < 4) return kMissing;
  int pieces = WalkPieces(data + 4, length - 4, 4);
  if (pieces < 0) return kMissing;
  if (out) {
    uint32_t word = ReadWord(data);
    for (int i = 0, pos = 4; i < 4; ++i) pos += m_pHeight->Decompress(lBuf + kH + i * 64, data + pos, data[pos], 0);
    ConvertHeights(out, word);
  }
  return 4 + pieces;
}

int Block16::DecompressType(void* out, const unsigned char* data, int length) {
  int size = WalkPieces(data, length, 4);
  if (size < 0 || out == nullptr) return size;
  for (int i = 0, pos = 0; i < 4; ++i) pos += m_pType->Decompress(lBuf + kT + i * 64, data + pos, data[pos], 0);
  unsigned char* types = static_cast<unsigned char*>(out);
  for (int q = 0; q < 4; ++q) {
    const short* plane = lBuf + kT + q * 64;
    // Quadrants run down the left side first, then down the right: q = 1 starts 8 rows down
    // (offset 512), q = 2 starts 8 columns across (offset 8) and q = 3 starts at 520.
    unsigned char* dst = types + (q & 1) * 8 * kPlaneStride + (q >> 1) * 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) dst[y * kPlaneStride + x] = static_cast<unsigned char>(plane[y * 8 + x]);
  }
  return size;
}

int Block16::GetSize(const unsigned char* data, int length) {
  if (data == nullptr || length < 4) return kMissing;
  int pos = 4;
  int pieces = WalkPieces(data + pos, length - pos, 10);
  if (pieces < 0) return kMissing;
  pos += pieces;
  // With bit 31 set a single byte stands for all types. Ten pieces of 5 bytes then give 4 + 50 + 1
  // = 55; with the bit clear, four type pieces of 5 bytes give 74.
  if (ReadWord(data) & 0x80000000u) {
    if (length - pos < 1) return kMissing;
    return pos + 1;
  }
  pieces = WalkPieces(data + pos, length - pos, 4);
  if (pieces < 0) return kMissing;
  return pos + pieces;
}

int Block16::Decompress(_tag_TRGB* colour, void* heights, const unsigned char* data, int length) {
  // The size check includes the types, so a unit whose type part is cut short yields no colour or
  // heights either.
  int size = GetSize(data, length);
  if (size < 0) return kMissing;
  uint32_t word = ReadWord(data);
  const unsigned char* p = data + 4;
  if (colour) DecodeColour(p);
  // DecodeColour advances only its own copy of the pointer, so the six colour pieces are stepped
  // over here whether or not they were decoded. This walk cannot fail after GetSize has succeeded.
  p += WalkPieces(p, length - 4, 6);
  if (heights) {
    for (int i = 0; i < 4; ++i) p += m_pHeight->Decompress(lBuf + kH + i * 64, p, p[0], 0);
    ConvertHeights(heights, word);
  }
  if (colour) yuvt2trgb(colour, lBuf);
  return size;
}

#if defined(__x86_64__)
namespace {

#define ORV_AVX2 __attribute__((target("avx2")))

// (x * k) / 2^s rounded toward zero, as the tables' double products are
// truncated; the pairs (k, s) below give every table entry exactly for x of
// -128 to 127.
ORV_AVX2 inline __m256i TruncatedProduct(__m256i x, int k, int s) {
  __m256i p = _mm256_mullo_epi32(x, _mm256_set1_epi32(k));
  // An arithmetic shift alone rounds down, so negative products first get 2^s - 1 added. For x =
  // -1, k = 45107, s = 10 the plain shift gives -45; with 1023 added, -44084 >> 10 gives -44, the
  // value in UArray1.
  __m256i towardZero = _mm256_and_si256(_mm256_srai_epi32(p, 31), _mm256_set1_epi32((1 << s) - 1));
  return _mm256_srai_epi32(_mm256_add_epi32(p, towardZero), s);
}

// Eight chroma samples (centred on 0) of one plane row, from shorts.
ORV_AVX2 inline __m256i CentredChroma(const short* samples) {
  __m256i v = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples)));
  return _mm256_sub_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0xFF)), _mm256_set1_epi32(128));
}

// Eight 32-bit offsets as sixteen shorts, each repeated for the two pixels
// its chroma sample covers.
ORV_AVX2 inline __m256i Doubled(__m256i offsets) {
  __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(offsets, offsets), 0xA0);
  // Unpacking works within each 128-bit lane: the low lane gets samples 0 to 3 twice each for
  // pixels 0 to 7, the high lane samples 4 to 7 for pixels 8 to 15. This matches the left and
  // right luma halves loaded by ConvertAvx2.
  return _mm256_unpacklo_epi16(packed, packed);
}

// The conversion below for sixteen pixels a row, the chroma offsets computed
// in lanes rather than looked up.
ORV_AVX2 void ConvertAvx2(_tag_TRGB* out, const short* planes) {
  const __m256i bias = _mm256_set1_epi32(64);
  const __m256i lumaMask = _mm256_set1_epi16(0xFF);
  const __m256i zero = _mm256_setzero_si256();
  for (int cy = 0; cy < 8; ++cy) {
    __m256i cb = CentredChroma(planes + kCb + cy * 8);
    __m256i cr = CentredChroma(planes + kCr + cy * 8);
    __m256i u1 = TruncatedProduct(cb, 45107, 10);    // UArray1
    __m256i u2 = TruncatedProduct(cb, 1858077, 13);  // UArray2
    __m256i v1 = TruncatedProduct(cr, 183763, 10);   // VArray1
    __m256i v2 = TruncatedProduct(cr, 374415, 12);   // VArray2
    __m256i blue = Doubled(_mm256_srai_epi32(_mm256_add_epi32(bias, u2), 7));
    __m256i green = Doubled(_mm256_srai_epi32(_mm256_sub_epi32(_mm256_sub_epi32(bias, u1), v2), 7));
    __m256i red = Doubled(_mm256_srai_epi32(_mm256_add_epi32(bias, v1), 7));
    for (int y = cy * 2; y < cy * 2 + 2; ++y) {
      // For y = 10 the left half is row 2 of quadrant 1, at sample 64 + 16 = 80, and the right
      // half lies two quadrants further on, at 208.
      const short* left = planes + kY + (y >> 3) * 64 + (y & 7) * 8;
      const short* right = left + 2 * 64;
      __m256i luma = _mm256_and_si256(
          _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(right)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(left))),
          lumaMask);
      __m256i b = _mm256_add_epi16(luma, blue);
      __m256i g = _mm256_add_epi16(luma, green);
      __m256i r = _mm256_add_epi16(luma, red);
      // Saturation to 0..255 is the clamp; each 128-bit lane holds eight pixels.
      __m256i bg = _mm256_unpacklo_epi8(_mm256_packus_epi16(b, b), _mm256_packus_epi16(g, g));
      __m256i r0 = _mm256_unpacklo_epi8(_mm256_packus_epi16(r, r), zero);
      __m256i lo = _mm256_unpacklo_epi16(bg, r0);
      __m256i hi = _mm256_unpackhi_epi16(bg, r0);
      _tag_TRGB* dst = out + y * Block16::kPlaneStride;
      // After the lane-wise unpacking, lo holds pixels 0-3 and 8-11 and hi holds 4-7 and 12-15.
      // Selector 0x20 joins the low lanes into pixels 0-7, and 0x31 joins the high lanes into
      // pixels 8-15.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_permute2x128_si256(lo, hi, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
  }
}
#undef ORV_AVX2

}  // namespace
#endif

// blue = clamp((Y * 128 + 64 + UArray2[Cb]) >> 7) equals clamp(Y + ((64 + UArray2[Cb]) >> 7))
// since Y * 128 is a multiple of 128 (likewise green and red), so each pixel
// is its luma plus one offset per chroma sample and colour, limited to 0..255.
void Block16::yuvt2trgb(_tag_TRGB* out, const short* planes) {
#if defined(__x86_64__)
  // ConvertAvx2 is compiled for AVX2 whatever the build's target is, so it may run only after this
  // run-time check.
  if (MMXJpeg::HaveAvx2()) {
    ConvertAvx2(out, planes);
    return;
  }
#endif
  const ColourTables& t = Colour();
  // Offsets of each chroma row, each repeated for the two pixels it covers.
  alignas(16) short offsets[8][3][16];
  for (int cy = 0; cy < 8; ++cy)
    for (int cx = 0; cx < 8; ++cx) {
      int cb = planes[kCb + cy * 8 + cx] & 0xFF;
      int cr = planes[kCr + cy * 8 + cx] & 0xFF;
      // Adding 64, half of 128, rounds to the nearest integer. For Cb = 200 the table holds 16330,
      // and (16330 + 64) >> 7 is 128, against an exact 127.58.
      short blue = static_cast<short>((64 + t.u2[cb]) >> 7);
      // Both chroma terms are combined before the shift, so green is rounded once rather than
      // twice.
      short green = static_cast<short>((64 - t.u1[cb] - t.v2[cr]) >> 7);
      short red = static_cast<short>((64 + t.v1[cr]) >> 7);
      for (int d = 0; d < 2; ++d) {
        offsets[cy][0][cx * 2 + d] = blue;
        offsets[cy][1][cx * 2 + d] = green;
        offsets[cy][2][cx * 2 + d] = red;
      }
    }
  for (int y = 0; y < 16; ++y) {
    const short(&row)[3][16] = offsets[y >> 1];
    for (int half = 0; half < 2; ++half) {
      // The left half of the row is in quadrant 0 or 1, the right half in 2 or 3.
      const short* luma = planes + kY + (half * 2 + (y >> 3)) * 64 + (y & 7) * 8;
      _tag_TRGB* dst = out + y * kPlaneStride + half * 8;
#if defined(__SSE2__)
      const __m128i zero = _mm_setzero_si128();
      __m128i yv = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma)), _mm_set1_epi16(0xFF));
      // These aligned loads rely on the alignas(16) of offsets; half * 8 shorts is 16 bytes, which
      // keeps the boundary. Luma and output come from the caller and use unaligned access.
      __m128i b = _mm_add_epi16(yv, _mm_load_si128(reinterpret_cast<const __m128i*>(row[0] + half * 8)));
      __m128i g = _mm_add_epi16(yv, _mm_load_si128(reinterpret_cast<const __m128i*>(row[1] + half * 8)));
      __m128i r = _mm_add_epi16(yv, _mm_load_si128(reinterpret_cast<const __m128i*>(row[2] + half * 8)));
      // Saturation to 0..255 is the clamp.
      __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, zero), _mm_packus_epi16(g, zero));
      __m128i r0 = _mm_unpacklo_epi8(_mm_packus_epi16(r, zero), zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi16(bg, r0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4), _mm_unpackhi_epi16(bg, r0));
#else
      const unsigned char* clamp = t.pMaxMin;
      for (int x = 0; x < 8; ++x) {
        int yv = luma[x] & 0xFF;
        dst[x].b = clamp[yv + row[0][half * 8 + x]];
        dst[x].g = clamp[yv + row[1][half * 8 + x]];
        dst[x].r = clamp[yv + row[2][half * 8 + x]];
        dst[x].t = 0;
      }
#endif
    }
  }
}

// The integer form keeps the low 16 bits of each height, whereas h8toFloat converts the full
// 32-bit sum.
void Block16::h8to16(unsigned short* out, const short* planes, uint32_t word) {
  for (int q = 0; q < 4; ++q) {
    const short* plane = planes + q * 64;
    unsigned short* dst = out + (q & 1) * 8 * kPlaneStride + (q >> 1) * 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        dst[y * kPlaneStride + x] = static_cast<unsigned short>(Height(word, plane[y * 8 + x]));
  }
}

void Block16::h8toFloat(float* out, const short* planes, uint32_t word) const {
  for (int q = 0; q < 4; ++q) {
    const short* plane = planes + q * 64;
    float* dst = out + (q & 1) * 4 * kFloatPlaneStride + (q >> 1) * 4;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        // Takes every second sample of every second row: y = 1, x = 3 reads index 22, which is row
        // 2, column 6. Each quadrant therefore fills 4 by 4 floats.
        float h = static_cast<float>(Height(word, plane[y * 16 + x * 2]));
        dst[y * kFloatPlaneStride + x] = h * m_heightScale + m_heightOffset;
      }
  }
}
