#include "wximpl/gdi/DC.h"

#include <wx/dcscreen.h>
#include <wx/font.h>

#include "wximpl/gdi/FontCache.h"
#include "wximpl/gdi/Toolkit.h"

CSize CDC::GetTextExtent(const CString& text) const {
  if (!ToolkitGuiUp()) return CSize(0, 0);
  wxScreenDC dc;
  dc.SetFont(*static_cast<wxFont*>(find_or_create(12, 0, 0, 0, 0, 0, 0, nullptr)));
  wxCoord width = 0;
  wxCoord height = 0;
  dc.GetTextExtent(ToolkitText(static_cast<const char*>(text), text.GetLength()), &width, &height);
  return CSize(width, height);
}
