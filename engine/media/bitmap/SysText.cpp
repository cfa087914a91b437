// Text colour, fonts, drawing and measuring; surfaces are in SysBitmap.cpp.
#include "engine/media/bitmap/SysText.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/font.h>

#include <cstdint>
#include <cstring>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysColour.h"
#include "wximpl/gdi/FontCache.h"
#include "wximpl/gdi/Toolkit.h"

namespace {

constexpr int kDefaultPoints = 12;

wxMemoryDC* Dc(const CLomixBitmap* bitmap) {
  return bitmap != nullptr ? static_cast<wxMemoryDC*>(bitmap->m_dc) : nullptr;
}

// Label records use 0 for the default font.
wxFont* FontOf(unsigned long handle) {
  if (handle != 0) return reinterpret_cast<wxFont*>(static_cast<uintptr_t>(handle));
  return static_cast<wxFont*>(find_or_create(kDefaultPoints, 0, 0, 0, 0, 0, 0, nullptr));
}

unsigned long Handle(const void* font) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(font));
}

// The first n bytes of text, fewer when it ends first.
int Length(const char* text, int n) {
  if (text == nullptr || n <= 0) return 0;
  const void* end = std::memchr(text, '\0', static_cast<size_t>(n));
  return end != nullptr ? static_cast<int>(static_cast<const char*>(end) - text) : n;
}

}  // namespace

// Answers the previous text colour, not 1: the text type restores it after
// drawing an outline, and would otherwise draw its text in colour 1.
unsigned long SysLomixSetTextColor(CLomixBitmap* bitmap, unsigned long colour) {
  wxMemoryDC* dc = Dc(bitmap);
  if (dc == nullptr) return 0;
  const unsigned long previous = CallerColour(dc->GetTextForeground());
  dc->SetTextForeground(ToolkitColour(colour));
  return previous;
}

int SysLomixSetBkMode(CLomixBitmap*, int) { return 1; }

unsigned long SysLomixSelectFont(CLomixBitmap* bitmap, unsigned long font) {
  wxMemoryDC* dc = Dc(bitmap);
  if (dc == nullptr) return 0;
  const unsigned long previous = Handle(bitmap->m_font);
  wxFont* selected = FontOf(font);
  dc->SetFont(*selected);
  bitmap->m_font = selected;
  return previous;
}

int SysLomixCompareFonts(unsigned long a, unsigned long b) { return a == b ? 1 : 0; }

int SysLomixTextOut(CLomixBitmap* bitmap, int x, int y, char* text, int n) {
  wxMemoryDC* dc = Dc(bitmap);
  if (dc == nullptr) return 1;
  dc->DrawText(ToolkitText(text, Length(text, n)), x, y);
  return 1;
}

int SysLomixGetTextSize(CLomixBitmap* bitmap, char* text, int n, unsigned long font, int* width,
                        int* height) {
  wxCoord w = 0;
  wxCoord h = 0;
  const wxString measured = ToolkitText(text, Length(text, n));
  if (wxMemoryDC* dc = Dc(bitmap)) {
    dc->GetTextExtent(measured, &w, &h);
  } else if (bitmap == nullptr && ToolkitGuiUp()) {
    wxScreenDC screen;
    screen.SetFont(*FontOf(font));
    screen.GetTextExtent(measured, &w, &h);
  }
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return 1;
}
