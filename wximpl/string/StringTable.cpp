/*
 * Reads numbered texts from an XML file at the first lookup and serves later lookups from one
 * process-wide map. StringTableLookup calls Load while m_string_table_loaded is false, and Load
 * sets that flag only after walking the whole root element, so a failed load is tried again at the
 * next lookup.
 */
#include "wximpl/string/StringTable.h"

#include <sys/stat.h>

#include <cstdint>
#include <unordered_map>

#include <wx/log.h>
#include <wx/xml/xml.h>

#include "wximpl/file/Folders.h"

namespace {

// The function-local static is built at the first call, so the map exists whenever a lookup needs
// it.
std::unordered_map<uint32_t, std::string>& Table() {
  static std::unordered_map<uint32_t, std::string> m_string_table(100);
  return m_string_table;
}
bool m_string_table_loaded = false;

std::string ToUtf8(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

// The decimal value of the leading digits; 0 when there are none.
uint32_t ParseId(const std::string& text) {
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Caps the value before it can outgrow 64 bits; "12ab" gives 12.
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(value);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Load() {
  auto& table = Table();
  // Drops entries left by an earlier load that stopped partway.
  table.clear();
  const std::string path = StringTableFile();
  if (path.empty() || !IsRegularFile(path)) return;

  wxLogNull quiet;  // a broken file is reported by the failed lookups, not by a dialog
  wxXmlDocument document;
  if (!document.Load(wxString::FromUTF8(path.c_str()), "UTF-8")) return;
  const wxXmlNode* root = document.GetRoot();
  if (root == nullptr || root->GetName() != "stringtable") return;
  for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
    if (child->GetName() != "string") return;  // a stray child: not loaded
    const uint32_t id = ParseId(ToUtf8(child->GetAttribute("id", "0")));
    // A repeated id keeps its last text, and an element without an id is stored under 0.
    table[id] = ToUtf8(child->GetAttribute("str", ""));
  }
  m_string_table_loaded = true;
}

}  // namespace

std::string StringTableFile() {
  const std::string folder = GetResourceFolder();
  return folder.empty() ? folder : folder + "/strings.xml";
}

BOOL StringTableLookup(unsigned int id, std::string& text) {
  if (!m_string_table_loaded) Load();
  // Load returns nothing, so the flag tells whether it succeeded.
  if (!m_string_table_loaded) return FALSE;
  const auto& table = Table();
  const auto it = table.find(id);
  if (it == table.end()) return FALSE;
  text = it->second;
  return TRUE;
}

void StringTableReset() {
  Table().clear();
  m_string_table_loaded = false;
}
