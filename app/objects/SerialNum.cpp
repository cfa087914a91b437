/*
 * Reads, hands out and writes serial numbers, and keeps the project's auto-start item. Loaded and
 * newly assigned numbers share one class-wide generator, which keeps new numbers above the loaded
 * ones. The auto start is held both as a number, read from the project, and as an object pointer,
 * which RunAutoStart tries to fill from that number.
 */
#include "app/objects/SerialNum.h"

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "app/base/project/Profile.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/objects/TreeData.h"

unsigned long CSerialNum::m_nSerialGenerator = 0;
unsigned long CSerialNum::m_nSerialAdjust = 0;
int CSerialNum::m_nProfileIndex = -1;
unsigned long CSerialNum::m_uiSerialNumAutoStart = 0;
CSerialNum* CSerialNum::m_pSerialNumAutoStart = nullptr;

namespace {

constexpr const char* kSerialTag = "SN";

// A number of decimal digits only, within [0, kMaxSerial]; false otherwise.
bool ReadNumber(const char*& text, unsigned long& value) {
  // strtoull would accept leading blanks and a sign, so the first byte must be a digit.
  if (*text < '0' || *text > '9') return false;
  // strtoull sets errno only on failure, so an old ERANGE would otherwise reject a good number.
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
  // ReadNumber moves text past the digits: "12_3" gives serial 12 and instance 3, while "12",
  // "12_" and "12_3x" are refused.
  if (!ReadNumber(text, serial) || *text++ != '_' || !ReadNumber(text, instance) || *text != '\0') return;
  if (serial == 0) return;
  // The adjust of an import may not carry a number out of range.
  if (m_nSerialAdjust > kMaxSerial - serial) return;
  m_nSerialNumber = serial + m_nSerialAdjust;
  m_nInstance = instance;
  // With an adjust of 100, a record's 40 becomes 140, and the next SetSerialNumber gives at least
  // 141.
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

CSerialNum::~CSerialNum() {
  // Without this, the class-wide pointer would outlive the object it names.
  if (m_pSerialNumAutoStart == this) ClearAutoStart();
}

int CSerialNum::LoadAutoStart(const CString& value, int instance) {
  CProfile record;
  record.SetBuffer(value);
  m_uiSerialNumAutoStart = 0;
  // The order decides when several tags are present: the first one found ends the search, even if
  // its number is malformed.
  for (const char* tag : {"SN", "rt", "ft", "att"}) {
    if (!record.SetLabelInBuffer(CString(tag))) continue;
    m_nProfileIndex = instance;
    int number = 0;
    try {
      record.GetIntegerFromBuffer(&number);
    } catch (const CProfileError&) {
      number = -1;
    }
    if (number < 0) {
      OvWarningMessage(kMsgBadAutoStart);
      return 1;
    }
    m_uiSerialNumAutoStart = static_cast<unsigned long>(number);
    return 1;
  }
  return 1;
}

CString CSerialNum::GetStringToSaveAutoStart() {
  CString text;
  if (!m_pSerialNumAutoStart) return text;
  // The number is taken again from the object, as it may have changed since SetAutoStart.
  m_uiSerialNumAutoStart = m_pSerialNumAutoStart->m_nSerialNumber;
  if (m_uiSerialNumAutoStart != 0) text.Format(" (%s) %lu", kSerialTag, m_uiSerialNumAutoStart);
  return text;
}

void CSerialNum::SetAutoStart(CSerialNum* object) {
  m_pSerialNumAutoStart = object;
  if (!object) return;
  // An object without a number gets one now, so that the auto start can be saved by number.
  object->SetSerialNumber();
  m_uiSerialNumAutoStart = object->m_nSerialNumber;
}

CSerialNum* CSerialNum::FindStartMode(unsigned long) { return nullptr; }

int CSerialNum::RunAutoStart() {
  ViewServices().HomeCamera();
  if (m_uiSerialNumAutoStart == 0) return 0;
  SetAutoStart(FindStartMode(m_uiSerialNumAutoStart));
  // A null object makes the cast null as well, so no command runs, yet the result is still 1.
  if (auto* item = dynamic_cast<CTreeData*>(m_pSerialNumAutoStart)) item->OnCommand(item->GetDefaultCommand());
  return 1;
}
