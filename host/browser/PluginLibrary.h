// CPluginLibrary: a plug-in file as the browser loads it. Open loads the file
// with dlopen and finds the three entry points with dlsym (a missing one is
// an error that names it); Start runs NP_GetEntryPoints and NP_Initialize
// with the browser's table; Stop runs NP_Shutdown; Close unloads the file.
// Load and Unload do the two steps each. The destructor unloads what is
// still loaded.
// Threads: the browser's thread only.
#pragma once

#include <string>

#include "host/browser/Browser.h"
#include "platform/npapi/npapi.h"

class CPluginLibrary {
 public:
  using InitializeFn = NPError (*)(NPNetscapeFuncs*);
  using GetEntryPointsFn = NPError (*)(NPPluginFuncs*);
  using ShutdownFn = NPError (*)();

  explicit CPluginLibrary(CBrowser* browser) : m_browser(browser) {}
  ~CPluginLibrary();
  CPluginLibrary(const CPluginLibrary&) = delete;
  CPluginLibrary& operator=(const CPluginLibrary&) = delete;

  // Open and Start; false with Error() set when a step fails.
  bool Load(const std::string& path);
  // Stop and Close.
  void Unload();

  bool Open(const std::string& path);
  // NP_GetEntryPoints into Funcs(), then NP_Initialize; false when either
  // answers an error.
  bool Start();
  NPError Stop();
  void Close();

  bool IsOpen() const { return m_handle != nullptr; }
  bool IsStarted() const { return m_started; }
  const std::string& Error() const { return m_error; }
  NPPluginFuncs* Funcs() { return &m_funcs; }
  CBrowser* Browser() { return m_browser; }

  InitializeFn Initialize() const { return m_initialize; }
  GetEntryPointsFn GetEntryPoints() const { return m_getEntryPoints; }
  ShutdownFn Shutdown() const { return m_shutdown; }

 private:
  CBrowser* m_browser;
  void* m_handle = nullptr;
  bool m_started = false;
  std::string m_error;
  NPPluginFuncs m_funcs;
  InitializeFn m_initialize = nullptr;
  GetEntryPointsFn m_getEntryPoints = nullptr;
  ShutdownFn m_shutdown = nullptr;
};
