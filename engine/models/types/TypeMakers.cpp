/*
 * Builds a type and hands it out only when its preparation step returns 0; otherwise the
 * unique_ptr deletes it and the caller gets null.
 */
#include "engine/models/types/TypeMakers.h"

#include <memory>

#include "engine/models/types/FontType.h"
#include "engine/models/types/LabelPixels.h"
#include "engine/models/types/TextType.h"

CLomixLoadable* MakeTextType(_LomixLabel* label) {
  auto text = std::make_unique<CTextType>(label, LabelBitmapDepth());
  return text->CalcTextSize() == 0 ? text.release() : nullptr;
}

CLomixLoadable* MakeFontType(_LomixLabel* label) {
  auto font = std::make_unique<CFontType>(label);
  return font->Init() == 0 ? font.release() : nullptr;
}
