/*
 * Turns a layer's label tags into a plain struct: it starts from defaults, and each tag that is
 * present overwrites its own part, so a layer without tags still gives a usable style.
 */
#include "engine/objects/extradata/ExtraDataTextStyle.h"

#include <cstdint>
#include <cstring>

namespace {
// For 0xFF8000, shift 8 picks 0x80, which is 128 / 255, about 0.502.
float Channel(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; }
}  // namespace

void GetExtraDataTextStyle(const CExtraDataLayer& layer, tExtraDataTextStyle* style) {
  if (!style) return;
  std::memset(style, 0, sizeof *style);
  style->fTextColor[0] = style->fTextColor[1] = style->fTextColor[2] = 1.0f;

  int32_t text = 0;
  if (layer.GetInt(EDL_TAG_TEXT_COLOR, &text) || layer.GetInt(EDL_TAG_COLOR, &text)) {
    const uint32_t c = static_cast<uint32_t>(text);
    // The mask ignores the top byte, so 0xFF000000 also counts as black, while 0x000001 is kept as
    // it is.
    if ((c & 0xFFFFFF) == 0) {
      style->fTextColor[0] = style->fTextColor[1] = style->fTextColor[2] = 15.0f / 255.0f;
    } else {
      style->fTextColor[0] = Channel(c, 16);
      style->fTextColor[1] = Channel(c, 8);
      style->fTextColor[2] = Channel(c, 0);
    }
  }

  unsigned long background = 0;
  if (layer.GetTextBGColor(&background)) {
    const uint32_t c = static_cast<uint32_t>(background);
    style->bHasBackground = 1;
    style->fBackground[0] = Channel(c, 16);
    style->fBackground[1] = Channel(c, 8);
    style->fBackground[2] = Channel(c, 0);
    style->fBackground[3] = Channel(c, 24);
  }

  if (layer.IsPresent(EDL_TAG_FONT_FACE)) {
    style->bHasFontFace = 1;
    // A longer face name is cut to 255 characters; the zeroed last byte keeps it terminated.
    std::strncpy(style->szFontFace, layer.GetString(EDL_TAG_FONT_FACE), sizeof style->szFontFace - 1);
  }

  double scale = 1.0;
  style->dTextSize = layer.GetDouble(EDL_TAG_FONT_SCALE, &scale) ? scale : 1.0;
}
