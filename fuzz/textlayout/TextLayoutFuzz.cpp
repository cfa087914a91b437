// A label's text and its layout codes from the input, made into a text type
// as the registry makes one, measured, sized alone and beside an image, and
// drawn, then combined into composites without and with frames. The first
// 10 bytes are the description: fixed width and height (one byte each,
// times 4), vertical and horizontal codes (signed bytes), the background
// opacity's choice and the bitmaps' depth (24 or 16 bits), the text and
// background colours (one byte per channel pair) and the image's width and
// height; the rest is the text (up to its first NUL).
// The toolkit measures and draws the text, so this needs an X display.
// Whatever the input: nothing is drawn outside the bitmap (a fixed box too
// small for the text clips it), the bitmap drawn has the size the type
// announced, and the type compares equal to its own description.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/TextType.h"
#include "engine/models/types/TypeMakers.h"
#include "wximpl/util/LayerInit.h"

namespace {

constexpr size_t kHeader = 10;
constexpr size_t kMaxText = 1u << 16;  // a label's text is a few lines; this is far past it

void CheckBitmap(const CTextType& type, const CLomixBitmap* bitmap) {
  if (!bitmap) return;
  if (bitmap->m_width != type.BitmapWidth() || bitmap->m_height != type.BitmapHeight()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Started once for the process and stopped at its exit, before the
  // toolkit's caches are destroyed, so that the fonts they keep are freed.
  static const bool gui = [] {
    const bool started = WxImplInitialize() == 1;
    if (started) std::atexit([] { WxImplUninitialize(); });
    return started && WxImplHasGui();
  }();
  if (!gui) {
    std::fprintf(stderr, "textlayout: needs an X display (run under xvfb-run)\n");
    std::abort();
  }
  if (size < kHeader || size - kHeader > kMaxText) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);
  static const double kOpacities[] = {1, 0.5, 0, -1};
  _LomixLabel label;
  label.text = const_cast<char*>(text.c_str());
  label.fixedWidth = data[0] * 4;
  label.fixedHeight = data[1] * 4;
  label.verticalCode = static_cast<int8_t>(data[2]);
  label.horizontalCode = static_cast<int8_t>(data[3]);
  label.backOpacity = kOpacities[data[4] & 3];
  label.textRed = (data[5] & 15) / 15.0;
  label.textGreen = (data[5] >> 4) / 15.0;
  label.textBlue = (data[6] & 15) / 15.0;
  label.backRed = (data[6] >> 4) / 15.0;
  label.backGreen = (data[7] & 15) / 15.0;
  label.backBlue = (data[7] >> 4) / 15.0;
  const int imageWidth = 1 + data[8] % 64, imageHeight = 1 + data[9] % 64;

  // Made by the registry's maker at the labels' depth, or at 16 bits.
  const int depth = (data[4] & 4) ? 16 : 24;
  std::unique_ptr<CTextType> type;
  if (depth == 16) {
    type = std::make_unique<CTextType>(&label, depth);
    if (type->CalcTextSize() != 0) return 0;
  } else {
    type.reset(static_cast<CTextType*>(MakeTextType(&label)));
    if (!type) return 0;
  }
  if (!type->Compare(&label)) std::abort();
  CTextType same(&label, depth);
  if (!type->CompareTextType(&same)) std::abort();
  if (type->LineEnds().size() != type->LineWidths().size()) std::abort();
  for (int32_t w : type->LineWidths())
    if (w < 0 || w > type->WidestLine()) std::abort();

  type->SizeFor(nullptr);
  if (type->Create(nullptr) == 1) {
    std::unique_ptr<CLomixBitmap> alone(type->TakeBitmap());
    CheckBitmap(*type, alone.get());
  }
  CLomixBitmap image(imageWidth, imageHeight, depth);
  type->SizeFor(&image);
  int x = 0, y = 0;
  type->ImagePosition(imageWidth, imageHeight, &x, &y);
  if (type->Create(&image) == 1) {
    std::unique_ptr<CLomixBitmap> beside(type->TakeBitmap());
    CheckBitmap(*type, beside.get());
  }

  // Into a composite without frames (the text becomes its one frame) and
  // into one with two frames (each redrawn with the text).
  Anim3DType empty;
  type->Combine(&empty);
  if (empty.GetBitmapCount() != 1) std::abort();
  Anim3DType composite;
  composite.AddLomixBMP(new CLomixBitmap(imageWidth, imageHeight, depth));
  composite.AddLomixBMP(new CLomixBitmap(imageHeight, imageWidth, depth));
  type->Combine(&composite);
  if (composite.GetBitmapCount() != 2) std::abort();
  return 0;
}
