#include "app/objects/SerialNum.h"

#include <cerrno>
#include <cstdlib>

#include "app/base/project/Profile.h"

unsigned long CSerialNum::m_nSerialGenerator = 0;
unsigned long CSerialNum::m_nSerialAdjust = 0;

namespace {

constexpr const char* kSerialTag = "SN";

// A number of decimal digits only, within [0, kMaxSerial]; false otherwise.
bool ReadNumber(const char*& text, unsigned long& value) {
  if (*text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long number = std::strtoull(text, &end, 10);
  if (errno == ERANGE || number > CSerialNum::kMaxSerial) return false;
  text = end;
  value = static_cast<unsigned long>(number);
  return true;
}

}  // namespace

void CSerialNum::Load(CProfile& profile) {
  if (!profile.SetLabelInBuffer(CString(kSerialTag))) return;
  CString item;
  try {
    profile.GetItemFromBuffer(item);
  } catch (const CProfileError&) {
    return;
  }
  const char* text = item;
  unsigned long serial = 0;
  unsigned long instance = 0;
  if (!ReadNumber(text, serial) || *text++ != '_' || !ReadNumber(text, instance) || *text != '\0') return;
  if (serial == 0) return;
  // The adjust of an import may not carry a number out of range.
  if (m_nSerialAdjust > kMaxSerial - serial) return;
  m_nSerialNumber = serial + m_nSerialAdjust;
  m_nInstance = instance;
  UpdateSerialGenerator(m_nSerialNumber);
}

CString CSerialNum::GetStringToSave() const {
  CString text;
  if (HasSerialNumber()) text.Format(" (%s) %lu_%lu", kSerialTag, m_nSerialNumber, m_nInstance);
  return text;
}

void CSerialNum::SetSerialNumber() {
  if (HasSerialNumber() || m_nSerialGenerator >= kMaxSerial) return;
  m_nSerialNumber = ++m_nSerialGenerator;
  m_nInstance = 0;
}

CString CSerialNum::GetUniqSerial() const {
  CString text;
  if (HasSerialNumber()) text.Format("%lu_%lu", m_nSerialNumber, m_nInstance);
  return text;
}
