#include "app/objects/control/ControlData.h"

#include "app/base/project/OVProfile.h"
#include "wximpl/window/Wnd.h"

namespace {
constexpr const char* kContainerKey = "Container";
constexpr const char* kContainerTag = "Cntr";
}  // namespace

CControlData::PanelContainerContent CControlData::s_pPanelContent = nullptr;

CControlData::~CControlData() = default;

void CControlData::SetPanelContainerContent(PanelContainerContent content) { s_pPanelContent = content; }

CControlData* CControlData::GetControlData(CWnd* window) {
  if (!window) return nullptr;
  if (auto* record = dynamic_cast<CControlData*>(window)) return record;
  CWnd* held = s_pPanelContent ? s_pPanelContent(window) : nullptr;
  return held ? dynamic_cast<CControlData*>(held) : nullptr;
}

CWnd* CControlData::GetWindow(CControlData* record) {
  auto* window = dynamic_cast<CWnd*>(record);
  if (!window) return nullptr;
  CWnd* parent = window->GetParent();
  if (parent && s_pPanelContent && s_pPanelContent(parent)) return parent;
  return window;
}

int CControlData::LoadContainer(COVProfile& profile, int) {
  if (!profile.GetStringToBuffer(kContainerKey)) return 1;
  int container = 0, value = 0;
  CString name;
  profile.GetIntegerFromBuffer(&container);
  profile.GetStringFromBuffer(name);
  profile.GetIntegerFromBuffer(&value);
  SetControlData(container, name.IsEmpty() ? CString(kUntitled) : name, value);
  return 1;
}

bool CControlData::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  m_nValue = 0;
  try {
    if (!profile.SetLabelInBuffer(CString(kContainerTag))) return true;
    int container = 0, value = 0;
    CString name;
    profile.GetIntegerFromBuffer(&container);
    profile.GetStringFromBuffer(name);
    if (name == kCollaboration) m_bCollaboration = m_bCollaboration2 = 1;
    profile.GetIntegerFromBuffer(&value);
    SetControlData(container, name, value);
    return true;
  } catch (const CProfileError&) {
    m_bSet = 0;
    m_nValue = 0;
    return false;
  }
}

CString CControlData::GetStringToSave() {
  CString text;
  text.Format(" (%s) %d <{>%s<}> %d", kContainerTag, m_nContainer, static_cast<const char*>(m_strName), m_nValue);
  return text;
}

void CControlData::UnLoad() {
  m_nContainer = kNoContainer;
  m_bSet = 0;
}

void CControlData::SetControlData(int container, const CString& name, int value) {
  m_nContainer = container;
  m_strName = name;
  m_nValue = value;
  m_bSet = 1;
}

int CControlData::SaveContainer(COVProfile& profile) {
  CString line;
  line.Format("%s = %d <{>%s<}> %d", kContainerKey, GetContainerIndex(), static_cast<const char*>(m_strName),
              m_nValue);
  profile.AddLine(line);
  return 1;
}
