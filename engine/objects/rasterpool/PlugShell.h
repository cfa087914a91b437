// CPlugShell: one loaded raster plug-in library and the instance it made. It
// loads the library from the plug-in folder, creates the instance through
// "PlugCreate" and forwards the engine's calls to it; without an instance each
// forwarder returns a fixed value. The destructor deletes the instance through
// "PlugDelete" and unloads the library.
//
// The library name comes from a project or a page, so it must be a plain file
// name: it is only ever loaded from the given plug-in folder.
//
// Threads: a shell is used by one thread at a time.
#pragma once

#include <string>

#include "engine/objects/rasterpool/RasterPlug.h"
#include "wximpl/base/Win32Types.h"

class CPlugShell {
 public:
  CPlugShell() = default;
  ~CPlugShell();
  CPlugShell(const CPlugShell&) = delete;
  CPlugShell& operator=(const CPlugShell&) = delete;

  // Loads "library[,argument]" from folder (texts joined as they stand, so the
  // folder ends with "/"), creates an instance for kind and gives it the
  // argument text (empty without a comma). A null or empty folder means the
  // plug-in folder of the kind's filter list (PMCheckInit). 0 on success; 1
  // when "PlugCreate" made no instance; -1 when the name is not a plain file
  // name, there is no folder, or the library or one of its two entries is
  // missing.
  int SetName(const char* name, int kind, const char* folder);
  const char* GetName() const { return m_szName.c_str(); }
  bool HasInstance() const { return m_pPlug != nullptr; }

  // The text of a plug-in error code in text (room for 64 bytes); 0.
  static int GetErrorString(int code, char* text);

  // Forwarders: -1 without an instance.
  int SetFlags(int flags);
  int GetFlags();
  int SetFilterID(char* argument);
  int GetMaxFilters();
  int GetWidth();
  int GetHeight();
  int GetType();
  int GetMonochrom();
  int HaveMulti();
  int GetLevel();
  int SetLevel(int level);
  int HavePrefetch();
  int CheckRect(int x, int y, int width, int height);
  int Load(CBuffer* source);
  int Save(CBuffer* description);
  int GetSaveSize();
  int Check(int x, int y);
  int LoadRect(void* pixels, int x, int y);
  int Prefetch(int x, int y);
  int SetPrefetchSize(int width, int height);
  int LoadRectExt(void* pixels, double x1, double y1, double x2, double y2);
  int Convert(char* target, void* options);
  // -1.0 without an instance.
  double GetGeoWidth();
  double GetGeoHeight();
  // 0 (none) without an instance.
  char* GetFilterID(int index);
  char* GetFilters();
  int HaveGeo();
  tPlugGeoCoords* GetGeoCoords();
  int GetVersion();
  char* GetStatus();
  void* GetLayerManager();
  // Clears *result first; -1 without an instance.
  int PlugQueryInterface(int id, void** result);
  // -1 without an instance or below version 18.
  int InstanceSetParam(int id, void* value);
  int InstanceGetParam(int id, void** value);
  int InstanceCommand(int command, void* in, void** out);

 private:
  void Unload();
  bool HasParams();

  IRasterPlug* m_pPlug = nullptr;
  HMODULE m_hLibrary = nullptr;
  PlugCreateFn m_pCreate = nullptr;
  PlugDeleteFn m_pDelete = nullptr;
  std::string m_szName;
};
