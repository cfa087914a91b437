// A label style from an extra-data layer with the toolkit up: the label's
// font handle is a font of the toolkit's font cache made from the chosen font
// description, the text is measured in it, and the text scale is the layer's
// size over the description's height.
#include <gtest/gtest.h>
#include <wx/font.h>

#include <cstring>
#include <memory>

#include "engine/core/lomix/Lomix.h"
#include "engine/media/toolkit/SysText.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/streaming/extradata/ExtraDataLayer.h"
#include "wximpl/gdi/FontCache.h"
#include "wximpl/util/LayerInit.h"

namespace {

std::unique_ptr<LOGFONT> Description(int height, const char* face) {
  auto font = std::make_unique<LOGFONT>();
  std::memset(font.get(), 0, sizeof(LOGFONT));
  font->lfHeight = height;
  std::strncpy(font->lfFaceName, face, sizeof font->lfFaceName - 1);
  return font;
}

wxFont* FontOf(const _LomixLabel& label) { return reinterpret_cast<wxFont*>(static_cast<uintptr_t>(label.font)); }

int TextHeight(const _LomixLabel& label) {
  char text[] = "Label";
  int width = 0, height = 0;
  SysLomixGetTextSize(nullptr, text, 5, label.font, &width, &height);
  return height;
}

class InitLabelFonts : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(WxImplInitialize(), 1);
    ASSERT_TRUE(WxImplHasGui()) << "needs an X display";
  }
  void TearDown() override {
    FontCacheEmpty();
    WxImplUninitialize();
  }
  CExtraDataLayer layer{1, nullptr};
  std::unique_ptr<LOGFONT> small = Description(-13, "Sans");
  std::unique_ptr<LOGFONT> large = Description(-48, "Serif");
  LOGFONT* fonts[2] = {small.get(), large.get()};
};

TEST_F(InitLabelFonts, TheFirstDescriptionGivesACachedToolkitFont) {
  _LomixLabel label;
  EXPECT_DOUBLE_EQ(InitLabel(&label, &layer, fonts, 2), 1.0 / -13);
  ASSERT_NE(label.font, 0u);
  ASSERT_TRUE(FontOf(label)->IsOk());
  EXPECT_EQ(FontOf(label)->GetPointSize(), font_convert_size(-13));
  // The same description again is the same font of the cache.
  _LomixLabel again;
  InitLabel(&again, &layer, fonts, 2);
  EXPECT_EQ(again.font, label.font);
  EXPECT_EQ(FontCacheCount(), 1);
}

TEST_F(InitLabelFonts, TheLayersFaceChoosesTheDescriptionAndTheTextIsMeasuredInIt) {
  layer.SetString(EDL_TAG_FONT_FACE, "Serif");
  layer.SetDouble(EDL_TAG_FONT_SCALE, -96);
  _LomixLabel chosen;
  EXPECT_DOUBLE_EQ(InitLabel(&chosen, &layer, fonts, 2), 2.0);
  ASSERT_NE(chosen.font, 0u);
  EXPECT_EQ(FontOf(chosen)->GetPointSize(), font_convert_size(-48));
  EXPECT_EQ(FontOf(chosen)->GetFaceName(), "Serif");

  _LomixLabel plain;
  InitLabel(&plain, &layer, fonts, 0);  // no descriptions: the default font
  EXPECT_EQ(plain.font, 0u);
  // 36 points against the default 12: the chosen font is the one measured.
  EXPECT_GT(TextHeight(chosen), 2 * TextHeight(plain));
}

TEST_F(InitLabelFonts, AFaceNoDescriptionHasKeepsTheFirstAndAZeroHeightGivesNoScale) {
  layer.SetString(EDL_TAG_FONT_FACE, "Monospace");
  small->lfHeight = 0;
  _LomixLabel label;
  EXPECT_EQ(InitLabel(&label, &layer, fonts, 2), 0.0);
  ASSERT_NE(label.font, 0u);
  EXPECT_EQ(FontOf(label)->GetPointSize(), font_convert_size(0));
}

TEST(InitLabelRecord, ADescriptionIsCopiedWholeAndNullMakesNoFont) {
  EXPECT_EQ(sizeof(LOGFONT), 1028u);
  EXPECT_EQ(offsetof(LOGFONT, lfHeight), 0u);
  EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
}

}  // namespace
