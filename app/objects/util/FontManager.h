// CFontManager: the fonts of the scene objects' texts (text labels, vehicle
// labels, the texts of rectangles), asked by face name, height and style.
// The fonts belong to the platform layer's font cache, which hands one font
// to every caller that asks for the same one; the manager keeps none of
// them, so Clear (run when a project closes) releases nothing that another
// caller still uses.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/containers/LFCCArray.h"

class CFontManager {
 public:
  CFontManager() = default;
  ~CFontManager() { Clear(); }
  CFontManager(const CFontManager&) = delete;
  CFontManager& operator=(const CFontManager&) = delete;

  // The platform layer's font of the face and height (negative heights are
  // character heights), bold when bold is not 0.
  HFONT GetFont(const char* face, int height, int bold, int italic, int underline);
  // 1 when both handles describe the same font, else 0.
  static int CompareFonts(HFONT first, HFONT second);
  // Releases the handles the manager keeps and forgets them.
  void Clear();
  int GetCount() const { return m_Fonts.GetSize(); }

 private:
  CMyArray<HFONT> m_Fonts;
};
