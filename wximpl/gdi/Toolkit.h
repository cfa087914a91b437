// Small bridges between this layer's 8-bit texts and state and the GUI
// toolkit. Texts are bytes in ISO-8859-1: the toolkit's default conversion
// would turn a text with a byte of 0x80 or above into an empty string.
// Threads: the browser's thread only.
#pragma once

#include <wx/app.h>
#include <wx/string.h>

#include <cstddef>

// Whether the toolkit runs with its GUI (false headless or when stopped).
// (wxTheApp casts to the GUI application class, which the base library's
// stand-in is not; the instance is asked as the console base instead.)
inline bool ToolkitGuiUp() {
  const wxAppConsole* app = wxAppConsole::GetInstance();
  return app != nullptr && app->IsGUI();
}

// The first n bytes of text (all of it when n < 0), taken as ISO-8859-1.
inline wxString ToolkitText(const char* text, int n = -1) {
  if (text == nullptr) return wxString();
  const size_t length = n < 0 ? wxStrlen(text) : static_cast<size_t>(n);
  return wxString(text, wxConvISO8859_1, length);
}
