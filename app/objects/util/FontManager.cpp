/*
 * Passes font requests and comparisons straight to the platform layer; bold is reduced to 1 or 0
 * first, while italic and underline go through as given.
 */
#include "app/objects/util/FontManager.h"

#include "wximpl/gdi/FontCache.h"
#include "wximpl/util/Win32Util.h"

HFONT CFontManager::GetFont(const char* face, int height, int bold, int italic, int underline) {
  return ::CreateFont(height, 0, 0, 0, bold ? 1 : 0, italic, underline, 0, 0, 0, 0, 0, 0, face);
}

int CFontManager::CompareFonts(HFONT first, HFONT second) { return wxCompareFonts(first, second); }

void CFontManager::Clear() {
  for (int i = 0; i < m_Fonts.GetSize(); ++i) ::DeleteObject(m_Fonts[i]);
  m_Fonts.RemoveAll();
}
