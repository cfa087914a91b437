/*
 * Holds a control's container index, name and number and carries them between memory and two text
 * forms: the "Container" line of a project section and the "Cntr" item of an object record. Both
 * readers finish in SetControlData, which marks the record as set; until then the getters answer
 * with the class defaults. The window lookups share one static hook, so it must be installed
 * before they can see through a panel container.
 */
#include "app/objects/control/ControlData.h"

#include <cstddef>
#include <string>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/shared/Messages.h"
#include "wximpl/dialogs/MessageBox.h"
#include "wximpl/string/String.h"
#include "wximpl/window/Wnd.h"

namespace {
constexpr const char* kContainerKey = "Container";
constexpr const char* kContainerTag = "Cntr";
// The most of a line's value a warning quotes.
constexpr std::size_t kQuotedValue = 200;

// A "Container" line whose values cannot be read is left out: the warning
// names the line (its value cut to kQuotedValue characters) and the reason.
void WarnUnreadableContainer(const CString& value, const char* reason) {
  std::string quoted(static_cast<const char*>(value), static_cast<std::size_t>(value.GetLength()));
  // A value of 250 characters is quoted as its first 200 and "...", 203 in all.
  if (quoted.size() > kQuotedValue) quoted = quoted.substr(0, kQuotedValue) + "...";
  CString text;
  text.Format("The line \"%s = %s\" cannot be read (%s): it is left out and the rest of the project is loaded.",
              kContainerKey, quoted.c_str(), reason);
  OvWarningMessage(text, MB_OK | MB_ICONWARNING);
}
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
  // A cross-cast between two bases of one object, so it needs dynamic_cast; a null record gives
  // null here too.
  auto* window = dynamic_cast<CWnd*>(record);
  if (!window) return nullptr;
  CWnd* parent = window->GetParent();
  // The parent counts only if the hook finds a window held in it; with any other parent the
  // control's own window is the answer.
  if (parent && s_pPanelContent && s_pPanelContent(parent)) return parent;
  return window;
}

int CControlData::LoadContainer(COVProfile& profile, int) {
  if (!profile.GetStringToBuffer(kContainerKey)) return 1;
  int container = 0, value = 0;
  CString name;
  try {
    // Read into locals, in the order SaveContainer writes them, so an error at the last value
    // cannot leave half a record behind.
    profile.GetIntegerFromBuffer(&container);
    profile.GetStringFromBuffer(name);
    profile.GetIntegerFromBuffer(&value);
  } catch (const CProfileError& error) {
    // One malformed line costs that line only: the record stays as it was.
    WarnUnreadableContainer(profile.GetBuffer(), error.Text());
    return 1;
  }
  SetControlData(container, name.IsEmpty() ? CString(kUntitled) : name, value);
  return 1;
}

bool CControlData::Load(const CString& record) {
  COVProfile profile;
  profile.SetBuffer(record);
  // Cleared before the label is sought: a record without the item ends with number 0 but keeps its
  // container, name and set mark.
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
  // GetContainerIndex gives an unset record its class default, where GetStringToSave writes the
  // raw m_nContainer.
  line.Format("%s = %d <{>%s<}> %d", kContainerKey, GetContainerIndex(), static_cast<const char*>(m_strName),
              m_nValue);
  profile.AddLine(line);
  return 1;
}
