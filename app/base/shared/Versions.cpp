/*
 * Compares dotted versions number by number and uses the result to gate the reading of older
 * projects. Each text is first split into four integers, the first difference decides, and "1.10"
 * therefore ranks above "1.9".
 */
#include "app/base/shared/Versions.h"

#include <array>
#include <cstring>

#include "app/base/services/AppServices.h"
#include "app/base/shared/Numbers.h"

namespace {

constexpr int kPieces = 4;
constexpr std::size_t kMaxChars = 99;

std::array<int, kPieces> SplitVersion(const char* text) {
  std::array<int, kPieces> pieces{};
  if (text == nullptr) return pieces;
  // Zero-filled and one longer than the copy limit, so the text stays terminated even when strncpy
  // cuts it.
  char copy[kMaxChars + 1] = {};
  std::strncpy(copy, text, kMaxChars);
  const char* piece = copy;
  for (int i = 0; i < kPieces && piece != nullptr; ++i) {
    pieces[i] = OvReadInt(piece);
    // Searching from the current piece skips trailing text: "3.4b.2" gives 3, 4, 2, 0.
    piece = std::strchr(piece, '.');
    if (piece != nullptr) ++piece;
  }
  return pieces;
}

}  // namespace

int OvCompareVersions(const char* a, const char* b) {
  const std::array<int, kPieces> left = SplitVersion(a);
  const std::array<int, kPieces> right = SplitVersion(b);
  for (int i = 0; i < kPieces; ++i) {
    if (left[i] < right[i]) return -1;
    if (left[i] > right[i]) return 1;
  }
  return 0;
}

CString OvGetFlyFileVersion() { return AppServices().GetFlyFileVersion(); }

bool OvIsLoadingOlderVersionThen(const char* version) {
  return OvCompareVersions(OvGetFlyFileVersion(), version) == -1 && AppServices().IsLoading();
}
