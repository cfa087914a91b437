// The COM value types _variant_t and _bstr_t. On this platform they are inert:
// every constructor keeps nothing and every conversion gives an empty value
// (0, 0.0, a null text or an empty variant).
#pragma once

#include "wximpl/base/Win32Types.h"

typedef WORD VARTYPE;
#define VT_EMPTY ((VARTYPE)0)

// A tagged COM value; only the empty kind occurs on this platform.
typedef struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  LONGLONG llVal;
} VARIANT;

class _variant_t;

class _bstr_t {
 public:
  _bstr_t() {}
  _bstr_t(const char*) {}
  _bstr_t(const char*, bool /*copy*/) {}
  _bstr_t(const _variant_t&) {}

  char* copy() const { return nullptr; }
  operator const char*() const { return nullptr; }
  operator char*() const { return nullptr; }
  unsigned int length() const { return 0; }
  _bstr_t operator+(const _bstr_t&) const { return _bstr_t(); }
};

class _variant_t {
 public:
  _variant_t() {}
  _variant_t(const VARIANT&) {}
  _variant_t(const _bstr_t&) {}
  _variant_t(const char*) {}
  _variant_t(double) {}
  _variant_t(long) {}
  _variant_t(int) {}

  VARIANT Detach() { return VARIANT{}; }
  operator VARIANT() const { return VARIANT{}; }
  operator double() const { return 0.0; }
  operator float() const { return 0.0f; }
  operator long() const { return 0; }
};
