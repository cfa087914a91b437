/*
 * Keeps two process-wide lists that pick a plug-in by file extension. The plain functions find the
 * list by kind; GetPlugName, GetPlugFilters and GetPlugPath first run PMCheckInit with a null
 * folder, so a caller with a real folder must reach PMCheckInit before them. The first call for a
 * kind fixes its folder, and later calls change nothing. IsRegisteredPlug reads its list without
 * that set-up.
 */
#include "engine/objects/rasterpool/PlugFiltersManager.h"

#include <strings.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<unsigned> g_initMask{0};
PMPlugFiltersManager g_colours;
PMPlugFiltersManager g_heights;

}  // namespace

void PMPlugFiltersManager::InitFilters(const char* folder, int kind) {
  m_Entries.clear();
  m_szFilters.clear();
  m_szFolder = folder ? std::string(folder).substr(0, 1023) : "";
  m_nKind = kind;
}

int PMPlugFiltersManager::AddEntry(const char* name, const char* filter, const char* pattern) {
  if (GetCount() >= kMaxEntries) return 0;
  m_Entries.push_back({name ? name : "", filter ? filter : "", pattern ? pattern : ""});
  // The separator goes in only once there is text, so the filters "A" and "B" give "A|B".
  if (!m_szFilters.empty()) m_szFilters += '|';
  m_szFilters += m_Entries.back().filter;
  return 1;
}

bool PMPlugFiltersManager::CheckMatch(const char* extension, int entry) const {
  if (entry < 0 || entry >= GetCount() || !extension) return false;
  const std::string& pattern = m_Entries[static_cast<size_t>(entry)].pattern;
  if (pattern == "*.*") return false;
  const size_t length = std::strlen(extension);
  // Each '.' starts a comparison: in "*.tif;*.tiff" the extension ".TIFF" fails at position 1 and
  // matches at position 7, where just the 5 characters it needs are left.
  for (size_t dot = pattern.find('.'); dot != std::string::npos; dot = pattern.find('.', dot + 1)) {
    if (pattern.size() - dot >= length && strncasecmp(pattern.c_str() + dot, extension, length) == 0) return true;
  }
  return false;
}

const char* PMPlugFiltersManager::FindPlug(const char* source, int* index) const {
  if (!source) return nullptr;
  std::string text(source);
  text = text.substr(0, text.find('|'));
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos) return nullptr;
  const std::string extension = text.substr(dot);
  // A valid number from the caller wins without a pattern check, but only after the source has
  // proved to have an extension.
  if (index && *index >= 1 && *index < GetCount()) return m_Entries[static_cast<size_t>(*index)].name.c_str();
  for (int i = 1; i < GetCount(); ++i) {
    if (!CheckMatch(extension.c_str(), i)) continue;
    if (index) *index = i;
    return m_Entries[static_cast<size_t>(i)].name.c_str();
  }
  return nullptr;
}

namespace {

// Without a comma, find gives npos and substr keeps the whole name.
std::string LibraryOf(const std::string& name) { return name.substr(0, name.find(',')); }

}  // namespace

bool PMPlugFiltersManager::HoldsPlug(const char* name) const {
  if (name == nullptr) return false;
  const std::string library = LibraryOf(name);
  if (library.empty()) return false;
  for (const Entry& entry : m_Entries)
    if (LibraryOf(entry.name) == library) return true;
  return false;
}

bool IsRegisteredPlug(const char* name, int kind) {
  const PMPlugFiltersManager* list = GetPlugFiltersManager(kind);
  return list != nullptr && list->HoldsPlug(name);
}

PMPlugFiltersManager* GetPlugFiltersManager(int kind) {
  if (kind == 3) return &g_colours;
  if (kind == 4) return &g_heights;
  return nullptr;
}

int PMCheckInit(int kind, const char* folder) {
  // A shift by more than 31 would leave the 32-bit mask; kind 3 gives bit 8.
  if (kind < 0 || kind > 31) return 0;
  const unsigned bit = 1u << kind;
  // fetch_or returns the mask from before the call, so a single caller per kind finds its bit
  // clear and resets the list.
  const bool first = (g_initMask.fetch_or(bit) & bit) == 0;
  PMPlugFiltersManager* list = GetPlugFiltersManager(kind);
  if (first && list) list->InitFilters(folder, kind);
  return static_cast<int>(bit);
}

const char* GetPlugName(const char* source, int kind, int* index) {
  PMCheckInit(kind, nullptr);
  const PMPlugFiltersManager* list = GetPlugFiltersManager(kind);
  return list ? list->FindPlug(source, index) : nullptr;
}

const char* GetPlugFilters(int kind) {
  PMCheckInit(kind, nullptr);
  const PMPlugFiltersManager* list = GetPlugFiltersManager(kind);
  return list ? list->GetFilters() : nullptr;
}

const char* GetPlugPath(int kind) {
  PMCheckInit(kind, nullptr);
  const PMPlugFiltersManager* list = GetPlugFiltersManager(kind);
  return list ? list->GetFolder() : nullptr;
}

void PMResetForTests() {
  g_initMask = 0;
  g_colours.InitFilters(nullptr, 0);
  g_heights.InitFilters(nullptr, 0);
}
