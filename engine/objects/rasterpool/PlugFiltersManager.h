// PMPlugFiltersManager: the list that maps a source's file extension to the
// raster plug-in that reads it, one list for colour sources (kind 3) and one
// for height sources (kind 4), with the plug-in folder of that kind. Entry 0
// is never matched. Nothing adds entries on this platform, so the lists stay
// empty and callers name their plug-in themselves; the folder is what the
// engine reads from them. A plug-in saved in a state buffer is loaded back
// only when its list names it (IsRegisteredPlug), so with empty lists no
// saved state loads a library.
//
// The plain functions below reach the two process-wide lists.
// Threads: the browser's thread sets the lists up (PMCheckInit, once per
// kind, before any source is opened); afterwards they are only read.
#pragma once

#include <string>
#include <vector>

class PMPlugFiltersManager {
 public:
  static constexpr int kMaxEntries = 1024;

  struct Entry {
    std::string name;     // the plug-in's library name
    std::string filter;   // the file-dialog filter text
    std::string pattern;  // the patterns, "*.tif;*.tiff"
  };

  // Frees the entries and keeps the folder and kind.
  void InitFilters(const char* folder, int kind);
  // Appends an entry (at most kMaxEntries); 1, or 0 when full.
  int AddEntry(const char* name, const char* filter, const char* pattern);

  // The plug-in for a source: the source is cut at '|' and its extension is
  // taken from the last '.' (none: no plug-in). A valid entry number in
  // *index (1 to count - 1) names the entry; otherwise the first entry from 1
  // whose pattern matches is taken and its number stored in *index.
  const char* FindPlug(const char* source, int* index) const;
  // Whether the entry's pattern holds the extension (dot included) after one
  // of its '.' characters, in any case. "*.*" matches nothing.
  bool CheckMatch(const char* extension, int entry) const;
  // Whether the library of a plug-in name (the text before any ',') is the
  // library of one of the entries (entry 0 included).
  bool HoldsPlug(const char* name) const;

  int GetCount() const { return static_cast<int>(m_Entries.size()); }
  int GetKind() const { return m_nKind; }
  const char* GetFolder() const { return m_szFolder.c_str(); }
  // All entries' filters joined; null while the list is empty.
  const char* GetFilters() const { return m_Entries.empty() ? nullptr : m_szFilters.c_str(); }

 private:
  std::vector<Entry> m_Entries;
  std::string m_szFolder;
  int m_nKind = 0;
  std::string m_szFilters;
};

// Once per kind (a bit per kind in a process-wide mask), resets the kind's
// list with the folder; returns the kind's bit (1 << kind) on every call.
int PMCheckInit(int kind, const char* folder);
// The plug-in for a source of kind 3 or 4 (FindPlug); null for other kinds.
const char* GetPlugName(const char* source, int kind, int* index);
// Whether the plug-in name is registered in the list of kind 3 or 4
// (HoldsPlug); false for other kinds. Only registered plug-ins are loaded
// from a saved state.
bool IsRegisteredPlug(const char* name, int kind);
// The kind's combined filter text (null while empty) and plug-in folder; null
// for kinds other than 3 and 4.
const char* GetPlugFilters(int kind);
const char* GetPlugPath(int kind);
// The list of kind 3 or 4; null for other kinds.
PMPlugFiltersManager* GetPlugFiltersManager(int kind);
// Clears the mask and both lists. For tests.
void PMResetForTests();
