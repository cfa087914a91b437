#include "engine/media/bitmap/LomixBitmap.h"

#include "engine/media/toolkit/SysBitmap.h"

CLomixBitmap::~CLomixBitmap() { SysDeleteDIB(this); }

int CLomixBitmap::CreateSurface() {
  SysDeleteDIB(this);
  return SysCreateDIB(this) != 0 ? 1 : 0;
}
