/*
 * Loads a plug-in library, resolves its entry points and takes it through start and shutdown.
 * m_handle and m_started carry the state between calls: Start needs an open handle, and Stop calls
 * the plug-in just after a successful Start. A failed step leaves its reason in m_error.
 */
#include "host/browser/PluginLibrary.h"

#include <dlfcn.h>

CPluginLibrary::~CPluginLibrary() { Unload(); }

bool CPluginLibrary::Load(const std::string& path) { return Open(path) && Start(); }

void CPluginLibrary::Unload() {
  // Stop goes first because m_shutdown points into the code that Close unloads.
  Stop();
  Close();
}

bool CPluginLibrary::Open(const std::string& path) {
  Close();
  m_error.clear();
  // RTLD_NOW makes an unresolved function symbol fail here instead of at a later call.
  m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) {
    const char* why = dlerror();
    m_error = "cannot load " + path + ": " + (why ? why : "unknown error");
    return false;
  }
  struct {
    const char* name;
    void** slot;
  } const entries[] = {{"NP_Initialize", reinterpret_cast<void**>(&m_initialize)},
                       {"NP_GetEntryPoints", reinterpret_cast<void**>(&m_getEntryPoints)},
                       {"NP_Shutdown", reinterpret_cast<void**>(&m_shutdown)}};
  for (const auto& entry : entries) {
    *entry.slot = dlsym(m_handle, entry.name);
    if (!*entry.slot) {
      m_error = path + " lacks the entry point " + entry.name;
      // Close also clears the entry points found so far.
      Close();
      return false;
    }
  }
  return true;
}

bool CPluginLibrary::Start() {
  if (!m_handle || m_started) return m_started;
  m_funcs = NPPluginFuncs{};
  m_funcs.size = sizeof(NPPluginFuncs);
  NPError rc = m_getEntryPoints(&m_funcs);
  if (rc != NPERR_NO_ERROR) {
    m_error = "NP_GetEntryPoints failed with " + std::to_string(rc);
    return false;
  }
  rc = m_initialize(m_browser->Funcs());
  if (rc != NPERR_NO_ERROR) {
    m_error = "NP_Initialize failed with " + std::to_string(rc);
    return false;
  }
  m_started = true;
  return true;
}

NPError CPluginLibrary::Stop() {
  if (!m_started) return NPERR_NO_ERROR;
  // Cleared before the call, so a nested Stop does not shut down twice.
  m_started = false;
  return m_shutdown();
}

void CPluginLibrary::Close() {
  if (m_handle) dlclose(m_handle);
  m_handle = nullptr;
  m_initialize = nullptr;
  m_getEntryPoints = nullptr;
  m_shutdown = nullptr;
}
