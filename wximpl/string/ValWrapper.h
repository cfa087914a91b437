// val_wrapper: one typed argument of CString::Format. It holds the value and
// its kind, so that the formatter can check each conversion against the
// argument it gets. Kind 0 marks an empty argument position.
#pragma once

#include <cstdint>

struct val_wrapper {
  enum Kind : int32_t {
    kNone = 0,
    kInt = 1,           // int
    kUnsigned = 2,      // unsigned int ("%u")
    kUnsignedLong = 3,  // unsigned long or unsigned long long (64 bits)
    kText = 4,          // pointer to a zero-terminated text
    kDouble = 5,        // double
    kFloat = 6,         // float, widened to double when formatted
    kChar = 7,          // char, widened to int with its sign
    kLong = 8,          // long or long long (64 bits), passed like an int
  };
  // Kinds 3 and 8 keep 64 bits: a conversion without a length ("%d", "%u")
  // prints their low 32 bits, as the 32-bit original did; "%ld", "%lu" and
  // "%lld" print the whole value.

  union Value {
    int32_t i;
    uint32_t u;
    int64_t l;
    uint64_t ul;
    const char* s;
    float f;
    double d;
  };

  val_wrapper() : kind(kNone) { value.d = 0; }
  val_wrapper(int v) : kind(kInt) { value.i = v; }
  val_wrapper(unsigned int v) : kind(kUnsigned) { value.u = v; }
  val_wrapper(unsigned long v) : kind(kUnsignedLong) { value.ul = v; }
  val_wrapper(unsigned long long v) : kind(kUnsignedLong) { value.ul = v; }
  val_wrapper(long v) : kind(kLong) { value.l = v; }
  val_wrapper(long long v) : kind(kLong) { value.l = v; }
  val_wrapper(const char* v) : kind(kText) { value.s = v; }
  val_wrapper(double v) : kind(kDouble) { value.d = v; }
  val_wrapper(float v) : kind(kFloat) { value.f = v; }
  val_wrapper(char v) : kind(kChar) { value.i = static_cast<signed char>(v); }

  Value value;
  int32_t kind;
};
