// BVNPVariant: the converter through which every value the page passes to
// the plug-in becomes a text, an integer, a double or a boolean. A wrong type
// gives the default (the empty text, 0, 0.0, false) and clears the ok flag;
// no conversion reports an error.
// - text: a string, copied up to its stated length (stopping early at a zero
//   byte) and terminated; the copy lives as long as the converter.
// - int: a 32-bit integer as it is; a double truncated toward zero, clamped
//   to the integer's range (NaN gives 0).
// - double: a double, or a 32-bit integer at its exact value (pages pass
//   whole numbers as integers).
// - bool: a boolean, or the lowest byte of a 32-bit integer.
// Threads: the browser's thread only.
#pragma once

#include "platform/npapi/npapi.h"

class BVNPVariant {
 public:
  explicit BVNPVariant(const NPVariant& value) : m_pValue(&value) {}
  explicit BVNPVariant(const NPVariant* value) : m_pValue(value) {}
  ~BVNPVariant() { Free(); }
  BVNPVariant(const BVNPVariant&) = delete;
  BVNPVariant& operator=(const BVNPVariant&) = delete;

  operator char*();
  operator int();
  operator double();
  operator unsigned char();

  void Init() {
    m_bOk = 1;
    m_pBuffer = nullptr;
  }
  void Free();
  int IsOk() const { return m_bOk; }

 private:
  void InitFromNPString(const NPString& text);

  const NPVariant* m_pValue;
  char* m_pBuffer = nullptr;
  int m_bOk = 1;
};
