// The render size record: the size the engine renders at, taken from the
// caller's init record (a custom size) or from the window's client
// rectangle, and a copy of the last init record. One instance,
// g_cLomixRenderSize, all zero at process start.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/Lomix.h"

class LomixRenderSize {
 public:
  // Takes the record's window (when not null) and custom size. A change of
  // flag bit 0x1 or of either stretch value against the stored copy clears
  // the current size, so that the next check sees a resize. Then copies the
  // record.
  void SetData(const _LomixInit* init);
  // 1 when the render size changed, taking the new size: with a custom size
  // the custom one; else the window's client rectangle (0 when the query
  // fails or the size is the same), a zero width or height giving 128 x 128.
  int NeedResize();
  // 1 when NeedResize would report a change (a failed client-rectangle query
  // counts as one); changes nothing.
  int CheckResize() const;

  int m_Width = 0;
  int m_Height = 0;
  int m_CustomWidth = 0;
  int m_CustomHeight = 0;
  PluginWindowInfo* m_pWindow = nullptr;
  _LomixInit m_Init;

 private:
  // The window's client size; false when it cannot be asked.
  bool ClientSize(int* width, int* height) const;
};

extern LomixRenderSize g_cLomixRenderSize;
