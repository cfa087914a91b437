/*
 * Forwards each call to the plug-in's function table with this instance's record, and answers with
 * an error code, or zero for an event, where the table has no such function. Events take the same
 * path: the input made in SetWindow feeds them to HandleEvent.
 */
#include "host/browser/PluginInstance.h"

CPluginInstance::~CPluginInstance() {
  if (m_live) Destroy();
}

NPError CPluginInstance::New(const char* mimeType) {
  if (!Funcs().newp) return NPERR_INVALID_FUNCTABLE_ERROR;
  m_npp = NPP_t{};
  const NPError rc = Funcs().newp(const_cast<char*>(mimeType), &m_npp, NP_EMBED, 0, nullptr, nullptr, nullptr);
  m_live = true;
  return rc;
}

NPError CPluginInstance::SetWindow(CHostWindow* window) {
  if (!Funcs().setwindow) return NPERR_INVALID_FUNCTABLE_ERROR;
  // The input is rebuilt only for a different window; null or the same window keeps the existing
  // one.
  if (window && window != m_window) {
    m_window = window;
    m_input = std::make_unique<CHostInput>(window);
    m_input->SetSink([this](const EventRecord& event) {
      // The sink receives a const event but the plug-in takes a mutable one, so it gets a copy.
      EventRecord copy = event;
      return static_cast<int>(HandleEvent(&copy));
    });
  }
  return Funcs().setwindow(&m_npp, window ? window->Window() : nullptr);
}

int16_t CPluginInstance::HandleEvent(EventRecord* event) {
  return Funcs().event ? Funcs().event(&m_npp, event) : 0;
}

NPError CPluginInstance::GetValue(NPPVariable variable, void* value) {
  return Funcs().getvalue ? Funcs().getvalue(&m_npp, variable, value) : NPERR_INVALID_FUNCTABLE_ERROR;
}

NPObject* CPluginInstance::ScriptableObject() {
  // Stays null if the plug-in reports success without writing an object.
  NPObject* object = nullptr;
  if (GetValue(kScriptableObject, &object) != NPERR_NO_ERROR) return nullptr;
  return object;
}

NPError CPluginInstance::NewStream(uint16_t* streamType) {
  return Funcs().newstream ? Funcs().newstream(&m_npp, const_cast<char*>("application/x-orvandel"), nullptr, 0,
                                               streamType)
                           : NPERR_INVALID_FUNCTABLE_ERROR;
}

NPError CPluginInstance::DestroyStream() {
  return Funcs().destroystream ? Funcs().destroystream(&m_npp, nullptr, 0) : NPERR_INVALID_FUNCTABLE_ERROR;
}

NPError CPluginInstance::Destroy() {
  if (!m_live) return NPERR_NO_ERROR;
  // Cleared before the call, so a repeated Destroy or the destructor does not reach the plug-in
  // again.
  m_live = false;
  return Funcs().destroy ? Funcs().destroy(&m_npp, nullptr) : NPERR_INVALID_FUNCTABLE_ERROR;
}
