// The label style that an extra-data layer gives the labels drawn for it:
// text colour, background, font face and font scale, read from the layer's
// tags 80, 128, 129, 130 and 131.
#pragma once

#include "engine/streaming/extradata/ExtraDataLayer.h"

struct tExtraDataTextStyle {
  // Text colour, red, green and blue from 0 to 1: tag 129, else tag 80, else
  // white; pure black becomes 1/17 in every channel so that it stays visible.
  float fTextColor[3];
  // Background colour (red, green, blue, alpha from 0 to 1) when the layer
  // gives one (GetTextBGColor: tag 130, else 129, else 80).
  int bHasBackground;
  float fBackground[4];
  // The font face (tag 128) when present.
  int bHasFontFace;
  char szFontFace[256];
  // The font scale (tag 131), 1.0 when absent.
  double dTextSize;
};

void GetExtraDataTextStyle(const CExtraDataLayer& layer, tExtraDataTextStyle* style);
