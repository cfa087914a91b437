/*
 * Turns a 32-bit dash mask into alternating dash and gap lengths, and separately holds the
 * installed pattern-type functions. Both conversions look the mask up among the named styles first
 * and otherwise measure its runs of equal bits. Computed lengths go into one shared array per
 * conversion, so a caller must use them before converting again.
 */
#include "engine/objects/primitive/LinePattern.h"

#include <cstring>
#include <utility>

#include "engine/objects/primitive/LinePatternTypes.h"

const uint32_t iLS_XLARGE_DASH[3] = {2, 24, 8};
const uint32_t iLS_LARGE_DASH[3] = {2, 16, 16};
const uint32_t iLS_MEDIUM_DASH[3] = {2, 8, 8};
const uint32_t iLS_SMALL_DASH[3] = {2, 4, 4};
const uint32_t iLS_TINY_DASH[3] = {2, 2, 2};
const uint32_t iLS_DOTS[3] = {2, 1, 1};
const uint32_t iLS_DASH_DOT_DASH[5] = {4, 16, 7, 2, 7};
const uint32_t iLS_DASH_DOT_DOT_DASH[7] = {6, 16, 4, 2, 2, 2, 4};

const float fLS_XLARGE_DASH[3] = {2, 24, 8};
const float fLS_LARGE_DASH[3] = {2, 16, 16};
const float fLS_MEDIUM_DASH[3] = {2, 8, 8};
const float fLS_SMALL_DASH[3] = {2, 4, 4};
const float fLS_TINY_DASH[3] = {2, 2, 2};
const float fLS_DOTS[3] = {2, 1, 1};
const float fLS_DASH_DOT_DASH[5] = {4, 16, 7, 2, 7};
const float fLS_DASH_DOT_DOT_DASH[7] = {6, 16, 4, 2, 2, 2, 4};

uint32_t PatternList[32];
float fPatternList[32];

namespace {

struct tNamedStyle {
  uint32_t mask;
  const uint32_t* lengths;
  const float* fLengths;
};

const tNamedStyle kStyles[] = {
    {LS_XLARGE_DASH, iLS_XLARGE_DASH, fLS_XLARGE_DASH},
    {LS_LARGE_DASH, iLS_LARGE_DASH, fLS_LARGE_DASH},
    {LS_MEDIUM_DASH, iLS_MEDIUM_DASH, fLS_MEDIUM_DASH},
    {LS_SMALL_DASH, iLS_SMALL_DASH, fLS_SMALL_DASH},
    {LS_TINY_DASH, iLS_TINY_DASH, fLS_TINY_DASH},
    {LS_DOTS, iLS_DOTS, fLS_DOTS},
    {LS_DASH_DOT_DASH, iLS_DASH_DOT_DASH, fLS_DASH_DOT_DASH},
    {LS_DASH_DOT_DOT_DASH, iLS_DASH_DOT_DOT_DASH, fLS_DASH_DOT_DOT_DASH},
};

// Matches the whole mask exactly. The tables are needed because a dash may wrap around the mask's
// ends: 0xfff00fff has a dash of 24, which Runs would split into 12, 8, 12.
const tNamedStyle* Named(uint32_t mask) {
  for (const tNamedStyle& s : kStyles)
    if (s.mask == mask) return &s;
  return nullptr;
}

// The lengths of the mask's runs of equal bits from bit 0 up; the number of
// runs (1 to 32).
int Runs(uint32_t mask, uint32_t runs[32]) {
  std::memset(runs, 0, 32 * sizeof(uint32_t));
  int k = 0;
  for (int bit = 0; bit < 32; ++bit) {
    // A new run starts where a bit differs from the one below it: mask 0xf0 gives 4, 4, 24 and
    // returns 3.
    if (bit > 0 && ((mask >> bit) & 1u) != ((mask >> (bit - 1)) & 1u)) ++k;
    ++runs[k];
  }
  return k + 1;
}

}  // namespace

void GDI_GetPatternAsLenArrayFromBits(uint32_t mask, const uint32_t** lengths, int* count, int width) {
  const uint32_t w = static_cast<uint32_t>(width);
  if (const tNamedStyle* s = Named(mask)) {
    const int n = static_cast<int>(s->lengths[0]);
    for (int i = 0; i < n; ++i) {
      const uint32_t l = s->lengths[1 + i];
      // At width 3 the lengths 16, 7, 2, 7 become 45, 24, 3, 24; the sum stays 3 * 32, as dashes
      // and gaps come in pairs.
      PatternList[i] = (i % 2 == 0) ? w * (l - 1) : w * (l + 1);
    }
    if (count) *count = n;
  } else {
    uint32_t runs[32];
    const int n = Runs(mask, runs);
    // The count is 8 even for fewer runs, so the unused entries must be zero rather than left from
    // an earlier mask.
    std::memset(PatternList, 0, sizeof PatternList);
    for (int k = 0; k < n; ++k) PatternList[k] = (k % 2 == 0) ? w * runs[k] - w : w * runs[k] + w;
    if (count) *count = 8;
  }
  if (lengths) *lengths = PatternList;
}

int GDIPLUS_GetPatternAsLenArrayFromBits(uint32_t mask, const float** lengths, int* count) {
  if (const tNamedStyle* s = Named(mask)) {
    // Steps past the leading count into the constant table, so later calls do not overwrite this
    // answer.
    if (lengths) *lengths = s->fLengths + 1;
    if (count) *count = static_cast<int>(s->fLengths[0]);
    return 1;
  }
  if (mask == LS_SOLID) return 0;
  uint32_t runs[32];
  const int n = Runs(mask, runs);
  std::memset(fPatternList, 0, sizeof fPatternList);
  for (int k = 0; k < n; ++k) fPatternList[k] = static_cast<float>(runs[k]);
  if (count) *count = 8;
  if (lengths) *lengths = fPatternList;
  return 1;
}

namespace {

// Its functions start empty, and calling an empty std::function throws, so test each before use.
tLinePatternTypes g_patternTypes;

}  // namespace

void SetLinePatternTypes(tLinePatternTypes types) { g_patternTypes = std::move(types); }

const tLinePatternTypes& GetLinePatternTypes() { return g_patternTypes; }
