#include "app/plugin/BVNPVariant.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

char g_EmptyText[1] = {'\0'};

}  // namespace

void BVNPVariant::Free() {
  delete[] m_pBuffer;
  m_pBuffer = nullptr;
}

void BVNPVariant::InitFromNPString(const NPString& text) {
  Free();
  const char* bytes = text.UTF8Characters;
  uint32_t length = 0;
  if (bytes) {
    const void* zero = std::memchr(bytes, 0, text.UTF8Length);
    length = zero ? static_cast<uint32_t>(static_cast<const char*>(zero) - bytes) : text.UTF8Length;
  }
  m_pBuffer = new char[length + 1];
  if (length) std::memcpy(m_pBuffer, bytes, length);
  m_pBuffer[length] = '\0';
}

BVNPVariant::operator char*() {
  if (m_pValue && m_pValue->type == NPVariantType_String) {
    InitFromNPString(m_pValue->value.stringValue);
    return m_pBuffer;
  }
  m_bOk = 0;
  g_EmptyText[0] = '\0';
  return g_EmptyText;
}

BVNPVariant::operator int() {
  if (m_pValue && m_pValue->type == NPVariantType_Int32) return m_pValue->value.intValue;
  if (m_pValue && m_pValue->type == NPVariantType_Double) {
    // Truncated toward zero; a value past the integer's range takes its end
    // and NaN gives 0, so no conversion sees a value it cannot hold.
    const double d = m_pValue->value.doubleValue;
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return static_cast<int>(d);
  }
  m_bOk = 0;
  return 0;
}

BVNPVariant::operator double() {
  if (m_pValue && m_pValue->type == NPVariantType_Double) return m_pValue->value.doubleValue;
  // Browsers pass whole numbers as 32-bit integers: read as 0.0 they would
  // send a FlyTo(100, 200, ...) to the origin. They keep their value.
  if (m_pValue && m_pValue->type == NPVariantType_Int32) return m_pValue->value.intValue;
  m_bOk = 0;
  return 0.0;
}

BVNPVariant::operator unsigned char() {
  if (m_pValue && m_pValue->type == NPVariantType_Bool) return m_pValue->value.boolValue ? 1 : 0;
  if (m_pValue && m_pValue->type == NPVariantType_Int32)
    return static_cast<unsigned char>(static_cast<uint32_t>(m_pValue->value.intValue) & 0xFF);
  m_bOk = 0;
  return 0;
}
