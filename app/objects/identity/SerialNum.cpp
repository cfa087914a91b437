#include "app/objects/identity/SerialNum.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unordered_map>

#include "app/base/project/Profile.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/objects/identity/AutoStartItem.h"
#include "app/objects/seams/ObjectTreeServices.h"

unsigned long CSerialNum::m_nSerialGenerator = 100;
unsigned long CSerialNum::m_nSerialAdjust = 0;
int CSerialNum::m_nProfileIndex = -1;
unsigned long CSerialNum::m_uiSerialNumAutoStart = 0;
CSerialNum* CSerialNum::m_pSerialNumAutoStart = nullptr;

namespace {

constexpr const char* kSerialTag = "SN";
constexpr std::size_t kUniqBufferSize = 100;

char g_uniqBuffer[kUniqBufferSize];
// Whether the generator went past kMaxSerial once; only then are new
// numbers checked against the live ones.
bool g_wrapped = false;

// The serial numbers that live identities hold, with how many hold each
// (copies share a number until they are given their own).
std::unordered_map<unsigned long, unsigned>& LiveSerials() {
  static std::unordered_map<unsigned long, unsigned> live;
  return live;
}

// The number of the "SN" item as the 32 bits it stands for: the writer puts
// numbers above 2147483647 as negative ones, and a number written unsigned
// (4294967295) means the same bits as its negative form (-1). A number that
// fits neither form is malformed: false.
bool ReadSerialItem(CProfile& profile, uint32_t& bits) {
  CString item;
  try {
    profile.GetItemFromBuffer(item);
  } catch (const CProfileError&) {
    return false;
  }
  const char* text = item;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text || errno == ERANGE || value < INT32_MIN || value > static_cast<long long>(UINT32_MAX)) return false;
  bits = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

void CSerialNum::AddLiveSerial(unsigned long serial) {
  if (serial != 0) ++LiveSerials()[serial];
}

void CSerialNum::RemoveLiveSerial(unsigned long serial) {
  if (serial == 0) return;
  auto it = LiveSerials().find(serial);
  if (it != LiveSerials().end() && --it->second == 0) LiveSerials().erase(it);
}

void CSerialNum::ResetForTests() {
  m_nSerialGenerator = 100;
  m_nSerialAdjust = 0;
  m_nProfileIndex = -1;
  g_wrapped = false;
  ClearAutoStart();
  std::memset(g_uniqBuffer, 0, sizeof g_uniqBuffer);
}

void CSerialNum::UpdateSerialGenerator(unsigned long value) {
  // -1 is the written "no serial": raising the generator to it would make
  // the next number wrap to 0, which is no identity. Numbers come from
  // project records, so it is refused with a log line rather than ending
  // the browser's process.
  if (value >= kNoSerialValue) {
    std::fprintf(stderr, "serial numbers: the generator refuses %lu\n", value);
    return;
  }
  if (value > m_nSerialGenerator) m_nSerialGenerator = value;
}

unsigned long CSerialNum::NextSerial() {
  // The generator never hands out 0 (none) or 0xFFFFFFFF (-1 in a record):
  // past the top it goes on at 100001, and from then on skips the numbers
  // that live identities hold, so a record serial near the top of the range
  // can neither leave new objects without identity nor give two objects
  // the same one.
  // At most every number once: then the live set would hold them all, which
  // cannot be (each takes an object); the loop is bounded all the same.
  for (unsigned long step = 0; step < kMaxSerial; ++step) {
    unsigned long next = m_nSerialGenerator + 1;
    if (next > kMaxSerial || next == 0) {
      next = kWrapSerial + 1;
      g_wrapped = true;
    }
    m_nSerialGenerator = next;
    if (!g_wrapped || LiveSerials().count(next) == 0) return next;
  }
  return 0;
}

CSerialNum::CSerialNum() = default;

CSerialNum::CSerialNum(const CSerialNum& other)
    : CObjectManagerItem(other), m_nSerialNumber(other.m_nSerialNumber), m_nInstance(other.m_nInstance) {
  Register();
}

CSerialNum& CSerialNum::operator=(const CSerialNum& other) {
  if (this != &other) {
    SetSerial(other.m_nSerialNumber);
    m_nInstance = other.m_nInstance;
  }
  return *this;
}

CSerialNum::~CSerialNum() {
  if (m_pSerialNumAutoStart == this) ClearAutoStart();
  Unregister();
}

void CSerialNum::Register() { AddLiveSerial(m_nSerialNumber); }
void CSerialNum::Unregister() { RemoveLiveSerial(m_nSerialNumber); }

void CSerialNum::SetSerial(unsigned long serial) {
  Unregister();
  m_nSerialNumber = serial;
  Register();
}

int CSerialNum::Load(const CString& record) {
  IAppServices& app = AppServices();
  m_nInstance = (app.IsLoading() || app.IsImporting()) ? 0 : kOutsideLoadInstance;
  CProfile profile;
  profile.SetBuffer(record);
  unsigned long serial = 0;
  if (profile.SetLabelInBuffer(CString(kSerialTag))) {
    uint32_t number = 0;
    if (!ReadSerialItem(profile, number)) {
      SetSerial(0);
      return 0;
    }
    serial = static_cast<unsigned long>(number + static_cast<uint32_t>(m_nSerialAdjust));
  }
  if (serial == kNoSerialValue) serial = 0;
  SetSerial(serial);
  if (serial == 0) {
    if (m_nSerialGenerator < kWrapSerial) m_nSerialGenerator = kWrapSerial;
    return 1;
  }
  UpdateSerialGenerator(serial);
  return 1;
}

CString CSerialNum::GetStringToSave() {
  CString text;
  if (m_nSerialNumber != 0) text.Format(" (%s) %d", kSerialTag, static_cast<int>(m_nSerialNumber));
  return text;
}

void CSerialNum::OnCommand(unsigned command) {
  if (command != kCmdAutoStart) return;
  SetAutoStart(m_pSerialNumAutoStart == this ? nullptr : this);
}

unsigned long CSerialNum::SetSerialNumber() {
  if (m_nSerialNumber == 0) SetSerial(NextSerial());
  return m_nSerialNumber;
}

CString CSerialNum::GetUniqSerial() const {
  CString text;
  if (m_nSerialNumber != 0) text.Format("%lu_%lu", m_nInstance, m_nSerialNumber);
  return text;
}

const char* CSerialNum::StaticGetUniqSerial() const {
  std::memset(g_uniqBuffer, 0, sizeof g_uniqBuffer);
  std::snprintf(g_uniqBuffer, sizeof g_uniqBuffer, "%lu_%lu", m_nInstance, m_nSerialNumber);
  return g_uniqBuffer;
}

// --- The auto start ---

int CSerialNum::LoadAutoStart(const CString& value, int instance) {
  CProfile record;
  record.SetBuffer(value);
  m_uiSerialNumAutoStart = 0;
  for (const char* tag : {"SN", "rt", "ft", "att"}) {
    if (!record.SetLabelInBuffer(CString(tag))) continue;
    int number = 0;
    try {
      record.GetIntegerFromBuffer(&number);
    } catch (const CProfileError&) {
      OvWarningMessage(kMsgBadAutoStart);
      return 1;
    }
    m_uiSerialNumAutoStart = static_cast<unsigned>(number);
    m_nProfileIndex = instance;
    return 1;
  }
  return 1;
}

CString CSerialNum::GetStringToSaveAutoStart() {
  CString text;
  if (!m_pSerialNumAutoStart) return text;
  m_uiSerialNumAutoStart = m_pSerialNumAutoStart->m_nSerialNumber;
  if (m_uiSerialNumAutoStart != 0)
    text.Format(" (%s) %d", kSerialTag, static_cast<int>(m_uiSerialNumAutoStart));
  return text;
}

void CSerialNum::SetAutoStart(CSerialNum* object) {
  if (auto* item = dynamic_cast<CAutoStartItem*>(m_pSerialNumAutoStart)) item->SetAutoStartMark(0);
  m_pSerialNumAutoStart = object;
  if (!object) return;
  object->SetSerialNumber();
  m_uiSerialNumAutoStart = object->m_nSerialNumber;
  if (auto* item = dynamic_cast<CAutoStartItem*>(object)) item->SetAutoStartMark(1);
}

CSerialNum* CSerialNum::FindStartMode(unsigned long serial) {
  IObjectTreeServices& lists = ObjectTreeServices();
  const auto instance = static_cast<unsigned long>(static_cast<unsigned>(m_nProfileIndex));
  if (CSerialNum* route = lists.FindRouteSerial(serial, instance)) return route;
  return lists.FindStoreSerial(serial, instance);
}

int CSerialNum::RunAutoStart() {
  ViewServices().HomeCamera();
  if (m_uiSerialNumAutoStart == 0) return 0;
  SetAutoStart(FindStartMode(m_uiSerialNumAutoStart));
  if (auto* item = dynamic_cast<CAutoStartItem*>(m_pSerialNumAutoStart)) {
    item->RunAutoStartCommand();
    ObjectTreeServices().SelectItem(item->GetTreeNode());
  }
  return 1;
}
