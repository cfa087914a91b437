/*
 * Renders printf-style formats from tagged arguments, one conversion at a time. FormatTyped walks
 * the format from the right and uses up the last arguments first; FormatInOrder walks from the
 * left and takes them by position. Both hand each conversion to FormatPiece, which checks the
 * argument's kind against the conversion letter and rebuilds the specification, so that PrintOne
 * calls snprintf with a value of the matching type.
 */
#include "wximpl/string/TypedFormat.h"

#include <cstdio>
#include <cstring>

namespace {

enum class ArgClass { kNone, kInteger, kText, kFloating };

// Kinds not listed here map to kNone, which fits no conversion, so FormatPiece gives an empty
// piece for them.
ArgClass ClassOf(int32_t kind) {
  switch (kind) {
    case val_wrapper::kInt:
    case val_wrapper::kUnsigned:
    case val_wrapper::kUnsignedLong:
    case val_wrapper::kChar:
    case val_wrapper::kLong:
      return ArgClass::kInteger;
    case val_wrapper::kText:
      return ArgClass::kText;
    case val_wrapper::kDouble:
    case val_wrapper::kFloat:
      return ArgClass::kFloating;
    default:
      return ArgClass::kNone;
  }
}

bool Is64Bit(int32_t kind) { return kind == val_wrapper::kUnsignedLong || kind == val_wrapper::kLong; }

// The low 32 bits of an integer argument.
uint32_t Low32(const val_wrapper& arg) {
  // Wider values are reduced modulo 2^32: a kLong of 4294967297 becomes 1.
  switch (arg.kind) {
    case val_wrapper::kUnsignedLong:
      return static_cast<uint32_t>(arg.value.ul);
    case val_wrapper::kLong:
      return static_cast<uint32_t>(arg.value.l);
    case val_wrapper::kUnsigned:
      return arg.value.u;
    default:
      return static_cast<uint32_t>(arg.value.i);
  }
}

// An integer argument widened by the C rules of its own type.
long long Signed64(const val_wrapper& arg) {
  // The stored type decides the extension: an int -1 stays -1, while an unsigned 4294967295 stays
  // positive.
  switch (arg.kind) {
    case val_wrapper::kUnsignedLong:
      return static_cast<long long>(arg.value.ul);
    case val_wrapper::kLong:
      return arg.value.l;
    case val_wrapper::kUnsigned:
      return arg.value.u;
    default:
      return arg.value.i;
  }
}

unsigned long long Unsigned64(const val_wrapper& arg) {
  // Signed kinds are sign-extended first, so an int -1 becomes the largest 64-bit value.
  return arg.kind == val_wrapper::kUnsignedLong ? arg.value.ul : static_cast<unsigned long long>(Signed64(arg));
}

// strchr also finds the terminating zero of set, so a zero c has to be ruled out first.
bool InSet(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

// printf of one conversion with one argument; empty when printf fails.
template <class T>
std::string PrintOne(const std::string& spec, T value) {
  char small[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // snprintf returns the full length it needs, even when it cuts the output. Up to 127 characters
  // fit here with the terminator; a longer result is printed again into an exact block. The caller
  // must match T to spec, as the compiler cannot check a format built at run time.
  int n = std::snprintf(small, sizeof small, spec.c_str(), value);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n) + 1, '\0');
  n = std::snprintf(out.data(), out.size(), spec.c_str(), value);
#pragma GCC diagnostic pop
  if (n < 0) return std::string();
  out.resize(static_cast<size_t>(n));
  return out;
}

// Formats one piece: an odd run of '%' whose last '%' starts the conversion,
// then literal text that holds only "%%" pairs.
std::string FormatPiece(const std::string& piece, const val_wrapper& arg) {
  const size_t len = piece.size();
  size_t run = 0;
  while (run < len && piece[run] == '%') ++run;
  // A run of 2k + 1 signs prints k of them: "%%%d" has run = 3, giving one '%' before the number.
  // The piece must start with '%', or run - 1 would wrap.
  std::string out((run - 1) / 2, '%');

  std::string spec = "%";
  size_t p = run;
  while (p < len && InSet("-+ #0'", piece[p])) spec += piece[p++];
  if (p < len && piece[p] == '*') return std::string();  // the width would need a second argument
  while (p < len && piece[p] >= '0' && piece[p] <= '9') spec += piece[p++];
  if (p < len && piece[p] == '.') {
    spec += piece[p++];
    if (p < len && piece[p] == '*') return std::string();
    while (p < len && piece[p] >= '0' && piece[p] <= '9') spec += piece[p++];
  }
  // Kept apart from spec, because the length passed to snprintf depends on the argument's kind as
  // well as on what the format says.
  std::string length;
  if (p < len && (piece[p] == 'h' || piece[p] == 'l')) {
    length += piece[p++];
    if (p < len && piece[p] == length[0]) length += piece[p++];
  } else if (p < len && InSet("Lqjzt", piece[p])) {
    length += piece[p++];
  }
  // The format ended before a conversion letter, so there is nothing to print.
  if (p >= len) return std::string();
  const char conversion = piece[p++];

  const ArgClass cls = ClassOf(arg.kind);
  std::string formatted;
  bool fits = false;
  if (InSet("diuoxX", conversion)) {
    const bool narrowLength = length.empty() || length == "h" || length == "hh";
    const bool longLength = length == "l" || length == "z" || length == "t";
    const bool longLongLength = length == "ll" || length == "j" || length == "q";
    if (cls == ArgClass::kInteger && (narrowLength || longLength || longLongLength)) {
      fits = true;
      const bool signedConversion = InSet("di", conversion);
      // "l" meant 32 bits on the original: it widens only the 64-bit kinds.
      if (longLongLength || (longLength && Is64Bit(arg.kind))) {
        // The value is passed as a 64-bit type, so the length must be "ll" whichever modifier was
        // written: "%ld" with a kLong of 5000000000 prints in full.
        spec += "ll";
        spec += conversion;
        formatted = signedConversion ? PrintOne(spec, Signed64(arg)) : PrintOne(spec, Unsigned64(arg));
      } else {
        // "h" and "hh" stay, so snprintf narrows the value: "%hhd" with 300 prints 44. "l", "z"
        // and "t" are dropped, because the value goes out as a 32-bit int.
        if (!longLength) spec += length;
        spec += conversion;
        formatted = signedConversion ? PrintOne(spec, static_cast<int>(Low32(arg)))
                                     : PrintOne(spec, static_cast<unsigned int>(Low32(arg)));
      }
    }
  } else if (conversion == 'c') {
    if (cls == ArgClass::kInteger && length.empty()) {
      fits = true;
      formatted = PrintOne(spec + conversion, static_cast<int>(Low32(arg)));
    }
  } else if (conversion == 's' || conversion == 'p') {
    if (cls == ArgClass::kText && length.empty()) {
      fits = true;
      if (conversion == 's') {
        // Replaces a null text itself, since passing null to "%s" is undefined in C.
        formatted = PrintOne(spec + conversion, arg.value.s ? arg.value.s : "(null)");
      } else {
        formatted = PrintOne(spec + conversion, static_cast<const void*>(arg.value.s));
      }
    }
  } else if (InSet("fFeEgGaA", conversion)) {
    if (cls == ArgClass::kFloating && (length.empty() || length == "l")) {
      fits = true;
      // Variadic calls pass floating values as double, so a float is widened here; an "l" in the
      // format changes nothing and is left out of spec.
      double value = arg.kind == val_wrapper::kFloat ? static_cast<double>(arg.value.f) : arg.value.d;
      formatted = PrintOne(spec + conversion, value);
    }
  }
  // "%n", unknown conversions and conversions that do not fit: empty piece.
  // printf would read the argument as another type (a number as a text's address).
  if (!fits) return std::string();

  out += formatted;
  // The rest holds only "%%" pairs, each printed as one '%'.
  for (; p < len; ++p) {
    out += piece[p];
    // Skips the second sign of a pair. Pieces from FormatInOrder end at the conversion letter, so
    // this loop runs only for those from FormatTyped.
    if (piece[p] == '%' && p + 1 < len && piece[p + 1] == '%') ++p;
  }
  return out;
}

}  // namespace

std::string FormatTyped(const char* format, val_wrapper* args, int count) {
  std::string copy(format ? format : "");
  std::string result;
  // Signed, because the scan ends by stepping below index 0.
  long i = static_cast<long>(copy.size()) - 1;
  while (i >= 0) {
    if (copy[static_cast<size_t>(i)] != '%') {
      --i;
      continue;
    }
    const long runEnd = i;
    while (i >= 0 && copy[static_cast<size_t>(i)] == '%') --i;
    const long runStart = i + 1;
    // i already stands before the run, so the pair stays in copy and becomes part of the tail of
    // the next piece to its left.
    if ((runEnd - runStart + 1) % 2 == 0) continue;  // literal "%%" pairs

    // Finds the last unused argument, skipping empty ones: for "%d-%s" with 7 and "x", "%s" takes
    // "x" first and "%d" then takes 7.
    int a = count - 1;
    while (a >= 0 && args[a].kind == val_wrapper::kNone) --a;
    // With a single argument 5, "%d %d" gives "%d 5": the leftmost conversions are the ones left
    // over.
    if (a < 0) break;  // no argument left: the rest stays as written

    result.insert(0, FormatPiece(copy.substr(static_cast<size_t>(runStart)), args[a]));
    // Marks the argument as used in the caller's array, so an array serves one call only.
    args[a].kind = val_wrapper::kNone;
    // Cuts the finished piece off, so the next one ends where this one began.
    copy.resize(static_cast<size_t>(runStart));
  }
  result.insert(0, copy);
  return result;
}

std::string FormatInOrder(const char* format, const val_wrapper* args, int count) {
  const std::string text(format ? format : "");
  const size_t len = text.size();
  std::string result;
  int next = 0;
  size_t p = 0;
  while (p < len) {
    if (text[p] != '%') {
      result += text[p++];
      continue;
    }
    if (p + 1 < len && text[p + 1] == '%') {
      result += '%';
      p += 2;
      continue;
    }
    // One conversion: flags, width, precision, length and its letter, as
    // FormatPiece reads them.
    const size_t start = p++;
    while (p < len && InSet("-+ #0'", text[p])) ++p;
    // The star is stepped over so that the whole conversion reaches FormatPiece, which returns an
    // empty piece for it.
    if (p < len && text[p] == '*') ++p;
    while (p < len && text[p] >= '0' && text[p] <= '9') ++p;
    if (p < len && text[p] == '.') {
      ++p;
      if (p < len && text[p] == '*') ++p;
      while (p < len && text[p] >= '0' && text[p] <= '9') ++p;
    }
    if (p < len && (text[p] == 'h' || text[p] == 'l')) {
      const char length = text[p++];
      if (p < len && text[p] == length) ++p;
    } else if (p < len && InSet("Lqjzt", text[p])) {
      ++p;
    }
    if (p < len) ++p;  // the conversion letter
    val_wrapper arg = next < count ? args[next] : val_wrapper();
    // Advances for each conversion, even one that prints nothing, so later conversions keep their
    // positions.
    ++next;
    // Unlike FormatTyped, which leaves surplus conversions as written, a missing argument counts
    // as an integer, so "%s" without one prints nothing.
    if (arg.kind == val_wrapper::kNone) arg = val_wrapper(0);  // an empty position holds 0
    result += FormatPiece(text.substr(start, p - start), arg);
  }
  return result;
}
