/*
 * Loads a plug-in library, makes one instance in it and passes calls on to that instance. SetName
 * drops whatever was loaded, splits the name, loads the library, looks up its two entries and
 * creates the instance; loading a source and reading from it come after that. The forwarders test
 * the instance on each call, so a shell whose SetName failed can still be called and answers with
 * fixed values. Unload undoes all of it and serves the destructor, a repeated SetName and a
 * library with a missing entry.
 */
#include "engine/objects/rasterpool/PlugShell.h"

#include <cstdio>
#include <cstring>

#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "wximpl/util/Win32Util.h"

namespace {

// A plain file name: not empty, no folder separator, not "." or "..".
bool IsPlainFileName(const std::string& name) {
  // Both separators are refused, so "sub/a.rct" and "sub\a.rct" fail alike whichever one the
  // platform uses.
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name != "." && name != "..";
}

// A missing entry comes back as null, which SetName tests before calling anything.
template <typename Fn> Fn Entry(HMODULE library, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddress(library, name));
}

}  // namespace

CPlugShell::~CPlugShell() { Unload(); }

// The instance goes before the library, since its code and PlugDelete lie in that library.
// Clearing the pointers lets a second call do nothing.
void CPlugShell::Unload() {
  if (m_pPlug && m_pDelete) m_pDelete(m_pPlug);
  m_pPlug = nullptr;
  if (m_hLibrary) FreeLibrary(m_hLibrary);
  m_hLibrary = nullptr;
  m_pCreate = nullptr;
  m_pDelete = nullptr;
}

int CPlugShell::SetName(const char* name, int kind, const char* folder) {
  Unload();
  m_szName = name ? name : "";
  // Only the first comma splits: "a.rct,5,6" gives the library "a.rct" and the argument "5,6".
  const size_t comma = m_szName.find(',');
  const std::string library = m_szName.substr(0, comma);
  std::string argument = comma == std::string::npos ? "" : m_szName.substr(comma + 1);
  if (!folder || !*folder) {
    // No folder: the plug-in folder of the kind, as set up for its filter list.
    const PMPlugFiltersManager* list = GetPlugFiltersManager(kind);
    folder = list ? list->GetFolder() : nullptr;
  }
  // The name comes from a project: only a plain file name inside the
  // plug-in folder is loaded, never a path, nor a library that the system's
  // search for a bare name would find elsewhere.
  if (!IsPlainFileName(library) || !folder || !*folder) return -1;
  const std::string path = std::string(folder) + library;
  m_hLibrary = LoadLibraryEx(path.c_str(), nullptr, 0);
  if (!m_hLibrary) return -1;
  m_pCreate = Entry<PlugCreateFn>(m_hLibrary, "PlugCreate");
  m_pDelete = Entry<PlugDeleteFn>(m_hLibrary, "PlugDelete");
  // Both entries are required, because without PlugDelete an instance could not be given back.
  if (!m_pCreate || !m_pDelete) {
    Unload();
    return -1;
  }
  m_pPlug = m_pCreate(kind);
  // The library stays loaded without an instance here, until the next SetName or the destructor
  // unloads it.
  if (!m_pPlug) return 1;
  // The argument text is a local that ends with SetName, so the pointer is good only during this
  // call.
  m_pPlug->SetFilterID(argument.data());
  return 0;
}

// Codes without a text of their own, -1 among them, get "Plug Error.". The longest text takes 45
// bytes with its terminator; a new one must stay within the caller's 64, as strcpy does not check
// the room.
int CPlugShell::GetErrorString(int code, char* text) {
  const char* message = "Plug Error.";
  switch (code) {
    case -2: message = "Can't open file."; break;
    case -3: message = "Unknown or not supported format."; break;
    case -4: message = "Can't read from the file."; break;
    case -5: message = "Can't convert the source."; break;
    case -6: message = "This version of the source is not supported."; break;
    case -7: message = "Level is not in the source range."; break;
    case -100: message = "Out of Memory."; break;
    default: break;
  }
  std::strcpy(text, message);
  return 0;
}

// This covers the missing instance too, so the three parameter calls below can use m_pPlug without
// a test of their own.
bool CPlugShell::HasParams() { return m_pPlug && m_pPlug->GetVersion() >= kPlugVersionWithParams; }

int CPlugShell::SetFlags(int flags) { return m_pPlug ? m_pPlug->SetFlags(flags) : -1; }
int CPlugShell::GetFlags() { return m_pPlug ? m_pPlug->GetFlags() : -1; }
int CPlugShell::SetFilterID(char* argument) { return m_pPlug ? m_pPlug->SetFilterID(argument) : -1; }
int CPlugShell::GetMaxFilters() { return m_pPlug ? m_pPlug->GetMaxFilters() : -1; }
int CPlugShell::GetWidth() { return m_pPlug ? m_pPlug->GetWidth() : -1; }
int CPlugShell::GetHeight() { return m_pPlug ? m_pPlug->GetHeight() : -1; }
int CPlugShell::GetType() { return m_pPlug ? m_pPlug->GetType() : -1; }
int CPlugShell::GetMonochrom() { return m_pPlug ? m_pPlug->GetMonochrom() : -1; }
int CPlugShell::HaveMulti() { return m_pPlug ? m_pPlug->HaveMulti() : -1; }
int CPlugShell::GetLevel() { return m_pPlug ? m_pPlug->GetLevel() : -1; }
int CPlugShell::SetLevel(int level) { return m_pPlug ? m_pPlug->SetLevel(level) : -1; }
int CPlugShell::HavePrefetch() { return m_pPlug ? m_pPlug->HavePrefetch() : -1; }
int CPlugShell::CheckRect(int x, int y, int width, int height) {
  return m_pPlug ? m_pPlug->CheckRect(x, y, width, height) : -1;
}
int CPlugShell::Load(CBuffer* source) { return m_pPlug ? m_pPlug->Load(source) : -1; }
int CPlugShell::Save(CBuffer* description) { return m_pPlug ? m_pPlug->Save(description) : -1; }
int CPlugShell::GetSaveSize() { return m_pPlug ? m_pPlug->GetSaveSize() : -1; }
int CPlugShell::Check(int x, int y) { return m_pPlug ? m_pPlug->Check(x, y) : -1; }
int CPlugShell::LoadRect(void* pixels, int x, int y) { return m_pPlug ? m_pPlug->LoadRect(pixels, x, y) : -1; }
int CPlugShell::Prefetch(int x, int y) { return m_pPlug ? m_pPlug->Prefetch(x, y) : -1; }
int CPlugShell::SetPrefetchSize(int width, int height) {
  return m_pPlug ? m_pPlug->SetPrefetchSize(width, height) : -1;
}
int CPlugShell::LoadRectExt(void* pixels, double x1, double y1, double x2, double y2) {
  return m_pPlug ? m_pPlug->LoadRectExt(pixels, x1, y1, x2, y2) : -1;
}
int CPlugShell::Convert(char* target, void* options) { return m_pPlug ? m_pPlug->Convert(target, options) : -1; }
double CPlugShell::GetGeoWidth() { return m_pPlug ? m_pPlug->GetGeoWidth() : -1.0; }
double CPlugShell::GetGeoHeight() { return m_pPlug ? m_pPlug->GetGeoHeight() : -1.0; }
char* CPlugShell::GetFilterID(int index) { return m_pPlug ? m_pPlug->GetFilterID(index) : nullptr; }
char* CPlugShell::GetFilters() { return m_pPlug ? m_pPlug->GetFilters() : nullptr; }
// The value is 0 rather than -1 because the result is a set of bits: -1 & 7 would claim every part
// of the placement.
int CPlugShell::HaveGeo() { return m_pPlug ? m_pPlug->HaveGeo() : 0; }
tPlugGeoCoords* CPlugShell::GetGeoCoords() { return m_pPlug ? m_pPlug->GetGeoCoords() : nullptr; }
// Version 0 fails the minimum-version tests, so callers skip the optional calls on an empty shell.
int CPlugShell::GetVersion() { return m_pPlug ? m_pPlug->GetVersion() : 0; }
char* CPlugShell::GetStatus() { return m_pPlug ? m_pPlug->GetStatus() : nullptr; }
void* CPlugShell::GetLayerManager() { return m_pPlug ? m_pPlug->GetLayerManager() : nullptr; }

int CPlugShell::PlugQueryInterface(int id, void** result) {
  // Cleared before the instance is tested, so a caller that ignores the -1 finds null and not an
  // old pointer.
  if (result) *result = nullptr;
  return m_pPlug ? m_pPlug->PlugQueryInterface(id, result) : -1;
}

int CPlugShell::InstanceSetParam(int id, void* value) {
  return HasParams() ? m_pPlug->InstanceSetParam(id, value) : -1;
}
int CPlugShell::InstanceGetParam(int id, void** value) {
  return HasParams() ? m_pPlug->InstanceGetParam(id, value) : -1;
}
int CPlugShell::InstanceCommand(int command, void* in, void** out) {
  return HasParams() ? m_pPlug->InstanceCommand(command, in, out) : -1;
}
