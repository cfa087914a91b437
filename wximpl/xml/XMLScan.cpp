#include "wximpl/xml/XMLScan.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace xmlscan {

bool ParseInt64(const char* text, long long* out) {
  if (!text) return false;
  const char* p = text;
  while (IsCSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  // Accumulate as a negative number, whose range is one wider.
  long long value = 0;
  bool overflow = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    int digit = *p - '0';
    if (value < (LLONG_MIN + digit) / 10) overflow = true;
    if (!overflow) value = value * 10 - digit;
  }
  if (overflow)
    value = negative ? LLONG_MIN : LLONG_MAX;
  else if (!negative)
    value = value == LLONG_MIN ? LLONG_MAX : -value;
  *out = value;
  return true;
}

bool ParseInt(const char* text, int* out) {
  long long v;
  if (!ParseInt64(text, &v)) return false;
  *out = v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
  return true;
}

int Atoi(const char* text) {
  int v = 0;
  return ParseInt(text, &v) ? v : 0;
}

namespace {

// One "C" locale object for the whole process, made once (thread-safe static
// initialisation) and never freed; the process's own locale is not touched.
locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

}  // namespace

double Strtod(const char* text) {
  if (!text) return 0.0;
  locale_t loc = CLocale();
  if (loc) return strtod_l(text, nullptr, loc);
  return std::strtod(text, nullptr);
}

}  // namespace xmlscan
