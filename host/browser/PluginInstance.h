// CPluginInstance: one embed of a started plug-in. It owns the browser's
// instance record and drives the plug-in's functions for it: NPP_New,
// NPP_SetWindow with a host window, NPP_HandleEvent (the host input's events
// go there), NPP_GetValue for the scripting object, the stream calls, and
// NPP_Destroy (also run by the destructor when the instance still lives).
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "host/browser/PluginLibrary.h"
#include "host/input/HostInput.h"
#include "host/input/HostWindow.h"
#include "platform/npapi/npapi.h"

class CPluginInstance {
 public:
  // NPPVpluginScriptableNPObject.
  static constexpr NPPVariable kScriptableObject = 15;

  // The plug-in's functions: a loaded library's, or a table filled by entry
  // points linked into the process.
  explicit CPluginInstance(CPluginLibrary* library) : m_funcs(library->Funcs()) {}
  explicit CPluginInstance(NPPluginFuncs* funcs) : m_funcs(funcs) {}
  ~CPluginInstance();
  CPluginInstance(const CPluginInstance&) = delete;
  CPluginInstance& operator=(const CPluginInstance&) = delete;

  NPError New(const char* mimeType = "application/x-orvandel");
  // The window's NPWindow; null hands the plug-in no window. The input's
  // events go to this instance from then on.
  NPError SetWindow(CHostWindow* window);
  int16_t HandleEvent(EventRecord* event);
  // The scripting object, retained once for the caller (who releases it);
  // null when the plug-in gives none.
  NPObject* ScriptableObject();
  NPError GetValue(NPPVariable variable, void* value);
  NPError NewStream(uint16_t* streamType);
  NPError DestroyStream();
  NPError Destroy();

  bool IsLive() const { return m_live; }
  NPP Npp() { return &m_npp; }
  // The input that plays mouse and key events into the last window given;
  // null before a window.
  CHostInput* Input() { return m_input.get(); }

 private:
  NPPluginFuncs& Funcs() { return *m_funcs; }

  NPPluginFuncs* m_funcs;
  NPP_t m_npp;
  bool m_live = false;
  CHostWindow* m_window = nullptr;
  std::unique_ptr<CHostInput> m_input;
};
