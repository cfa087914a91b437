// The text label that the label tests draw: white text on an opaque blue
// background, made as the application makes it, from a list of a text type
// and a font type.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/models/label/LabelObj.h"
#include "engine/models/types/FontType.h"
#include "engine/models/types/TextType.h"
#include "wximpl/sync/LomixList.h"

namespace orvtest {

// Adds the list-form label of text at p to the layer and returns it. The
// description points into *storage, which takes the text and must outlive
// the call.
inline CLabel* AddWhiteOnBlueText(LabelObj& layer, std::string* storage, const std::string& text, double x, double y,
                                  double z) {
  *storage = text;
  _LomixLabel desc;
  desc.text = storage->data();
  desc.textRed = desc.textGreen = desc.textBlue = 1;
  desc.backBlue = 1;
  desc.backOpacity = 1;
  auto* textType = new CTextType(&desc);
  EXPECT_EQ(textType->CalcTextSize(), 0);
  auto* font = new CFontType(&desc);
  EXPECT_EQ(font->Init(), 0);
  CLomixList list;
  list.AddElement(textType);
  list.AddElement(font);
  double p[3] = {x, y, z};
  CLabel* label = nullptr;
  layer.AddLabel(&label, &list, kLabelFormList, p, 0, 0, 1.0);
  return label;
}

}  // namespace orvtest
