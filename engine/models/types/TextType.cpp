/*
 * Measures a label's text line by line and draws it, with or without an image, into a bitmap that
 * a composite then takes as a frame. The calls build on each other: CalcTextSize fills the line
 * ends, widths and height, SizeFor turns them into a bitmap size, Create draws at that size, and
 * TakeBitmap hands the result over. Combine runs the last three for each frame but relies on
 * CalcTextSize having succeeded before. The two Compare methods serve the sharing of equal texts.
 */
#include "engine/models/types/TextType.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysBitmap.h"
#include "engine/media/bitmap/SysText.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/LabelPixels.h"

namespace {

// Smaller than one step of an 8-bit channel (1/255 is about 0.0039), so colours that differ by one
// step stay different.
constexpr double kColourTolerance = 0.001;

// A new copy of the string on the heap (released with free); null for null.
char* DuplicateString(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  // If the allocation fails the result is null, which the rest of the class treats as a label
  // without text.
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

bool Near(double a, double b) { return std::fabs(a - b) <= kColourTolerance; }

// Replaces black pixels with the colour (0x00BBGGRR) in the own buffer.
void PaintBlack(CLomixBitmap* bitmap, uint32_t colour) {
  const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  for (int y = 0; y < bitmap->m_height; ++y) {
    unsigned char* row = bitmap->m_data + size_t(y) * bitmap->m_pitch;
    for (int x = 0; x < bitmap->m_width; ++x) {
      if (bitmap->m_bpp == 16) {
        uint16_t word;
        std::memcpy(&word, row + 2 * x, 2);
        // The top bit of a 16-bit pixel is no colour bit here, so a pixel with only that bit set
        // still counts as black.
        if ((word & 0x7FFF) != 0) continue;
        // Each channel keeps its upper five bits, red highest: pure red 255 becomes 31 << 10 =
        // 0x7C00.
        word = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        std::memcpy(row + 2 * x, &word, 2);
      } else if (bitmap->m_bpp == 24 || bitmap->m_bpp == 32) {
        unsigned char* p = row + size_t(x) * (bitmap->m_bpp / 8);
        // Bytes lie blue, green, red. A fourth byte at 32 bits is neither tested nor changed.
        if (p[0] || p[1] || p[2]) continue;
        p[0] = static_cast<unsigned char>(b);
        p[1] = static_cast<unsigned char>(g);
        p[2] = static_cast<unsigned char>(r);
      }
    }
  }
}

}  // namespace

int CalcIDX(const char* text) {
  if (text == nullptr) return 0;
  int sum = 0;
  // The first character has weight 0, so "AB" and "CB" both give 66. Equal indexes therefore only
  // hint at equal texts, and CompareTextType still compares the strings.
  for (int i = 0; i < 10 && text[i]; ++i) sum += static_cast<signed char>(text[i]) * i;
  return sum % 1024;
}

CTextType::CTextType(const _LomixLabel* label, int bitsPerPixel)
    : CResourceType(LOADABLE_TEXT), m_Label(*label), m_nDepth(bitsPerPixel) {
  // The member copy above still points at the caller's text. It is replaced by an own copy,
  // because the destructor frees it.
  m_Label.text = DuplicateString(label->text);
  m_nIndex = CalcIDX(m_Label.text);
  // Must come before the next two lines, which derive the kept opacity and the packed background
  // from this value.
  if (m_Label.backRed == 0 && m_Label.backGreen == 0 && m_Label.backBlue == 0) m_Label.backOpacity = 0;
  m_dOpacity = m_Label.backOpacity;
  m_nBackArgb = LabelArgb(m_dOpacity, m_Label.backRed, m_Label.backGreen, m_Label.backBlue);
  SetLoadState(LOAD_STATE_READY);
}

CTextType::~CTextType() {
  std::free(m_Label.text);
  delete m_pBitmap;
}

// The remainder keeps the sign of the code: -21 gives placement -1 here and justification 2 below.
int CTextType::Placement() const { return m_Label.horizontalCode % 10; }
int CTextType::Justification() const { return std::abs(m_Label.horizontalCode) / 10; }
uint32_t CTextType::TextColour() const { return LabelBgr(m_Label.textRed, m_Label.textGreen, m_Label.textBlue); }
uint32_t CTextType::BackColour() const { return LabelBgr(m_Label.backRed, m_Label.backGreen, m_Label.backBlue); }

int CTextType::CalcTextSize() {
  m_nLineHeight = m_nWidest = m_nLines = 0;
  m_LineEnds.clear();
  m_LineWidths.clear();
  char* text = m_Label.text;
  if (text == nullptr) return 0;
  const int length = static_cast<int>(std::strlen(text));
  // Only the pair CR LF breaks a line. "AB\r\nC" gives the ends 2 and 5, and a text that ends in
  // CR LF gets an empty last line.
  for (const char* p = std::strstr(text, "\r\n"); p; p = std::strstr(p + 2, "\r\n"))
    m_LineEnds.push_back(static_cast<int32_t>(p - text));
  m_LineEnds.push_back(length);
  m_nLines = static_cast<int>(m_LineEnds.size());
  int start = 0;
  for (int32_t end : m_LineEnds) {
    int width = 0;
    // An empty line is not measured. It gets width 0 but still takes a full line height when
    // drawn.
    if (end > start) {
      int height = 0;
      if (!SysLomixGetTextSize(nullptr, text + start, end - start, m_Label.font, &width, &height)) return -1;
      m_nLineHeight = height;
    }
    m_LineWidths.push_back(width);
    m_nWidest = std::max(m_nWidest, width);
    // Steps over the two characters of CR LF, as DrawLines does when it walks the same ends.
    start = end + 2;
  }
  return 0;
}

void CTextType::SizeFor(const CLomixBitmap* image) {
  // Below full opacity, two pixels are kept free on each side for the outline. With a widest line
  // of 50 and two lines of 12, the text alone then needs 56 x 29.
  const int pad = m_dOpacity < 1 ? 4 : 0;
  const int blockWidth = m_nWidest + pad + 2;
  const int blockHeight = m_nLines * m_nLineHeight + pad + 1;
  int width = blockWidth, height = blockHeight;
  if (image) {
    // A negative code puts image and text side by side, so their extents add up; otherwise they
    // overlap and the larger one decides. For a block of 56 and an image of 32 that is 88 or 56.
    width = m_Label.horizontalCode < 0 ? blockWidth + image->m_width : std::max(blockWidth, image->m_width);
    height = m_Label.verticalCode < 0 ? blockHeight + image->m_height : std::max(blockHeight, image->m_height);
  }
  m_nBmpWidth = m_Label.fixedWidth ? m_Label.fixedWidth : width;
  m_nBmpHeight = m_Label.fixedHeight ? m_Label.fixedHeight : height;
}

// One axis of the placement table: the code, the text's extent (widest line
// or lines times line height) and the image's extent.
static int ImageOffset(int code, int text, int image) {
  // For a text of 50 and an image of 32, code -1 gives 51 (after the text), 2 gives 10 (centred),
  // 1 gives 20 (far edge) and the remaining codes 0. An image larger than the text is held at 0
  // rather than starting outside the bitmap.
  int at = 0;
  if (code == -1) at = text + 1;
  else if (code == 2) at = std::max(0, text - image + 2) / 2;
  else if (code >= 1) at = text - image + 2;
  return std::max(0, at);
}

void CTextType::ImagePosition(int imageWidth, int imageHeight, int* x, int* y) const {
  *x = *y = 0;
  if (m_Label.text == nullptr) return;
  // Vertical codes beyond 2 act as 1 and those below -2 as 0, since only the horizontal code has
  // its tens split off first.
  const int v = m_Label.verticalCode;
  *x = ImageOffset(Placement(), m_nWidest, imageWidth);
  *y = ImageOffset(v > 2 ? 1 : (v < -2 ? 0 : v), m_nLines * m_nLineHeight, imageHeight);
}

void CTextType::TextOrigin(int* x, int* y) const {
  const int n = m_dOpacity < 1 ? 2 : 0;
  const int v = m_Label.verticalCode, p = Placement();
  const int block = m_nLines * m_nLineHeight;
  // Code -2 moves the text to the far edge while ImagePosition leaves the image at 0, so the image
  // comes first and the text after it. Code -1 gives the reverse order.
  if (v == 1 || v == -2) *y = m_nBmpHeight - block - n;
  else if (v == 2) *y = n + (m_nBmpHeight - block - 2 * n) / 2;
  else *y = n;
  if (p == 1 || p == -2) *x = m_nBmpWidth - m_nWidest - n - 1;
  else if (p == 2) *x = n + 1 + (m_nBmpWidth - m_nWidest - 2 * n - 1) / 2;
  else *x = n + 1;
}

int CTextType::Create(CLomixBitmap* image) {
  const bool opaque = m_dOpacity == 1;
  const uint32_t fill = opaque ? BackColour() : 0;
  // An opaque background is painted into the bitmap, so the separate background word is 0.
  // Otherwise the bitmap is filled with 0 and the word carries the background for BackgroundArgb.
  m_nBackArgb = opaque ? 0 : LabelArgb(m_dOpacity, m_Label.backRed, m_Label.backGreen, m_Label.backBlue);

  delete m_pBitmap;
  m_pBitmap = new CLomixBitmap(m_nBmpWidth, m_nBmpHeight, m_nDepth);
  if (!m_pBitmap->CreateSurface()) return 0;
  if (!SysLomixFillRect(m_pBitmap, 0, 0, m_nBmpWidth, m_nBmpHeight, fill)) return 0;
  if (image) {
    int x = 0, y = 0;
    ImagePosition(image->m_width, image->m_height, &x, &y);
    SysLomixBitBlt(m_pBitmap, x, y, image->m_width, image->m_height, image, 0, 0, 0);
    if (opaque) {
      m_pBitmap->UpdateBuffer();
      // Black in the image counts as see-through and takes the background colour. This has to
      // happen before the lines are drawn, or black text would be repainted too.
      PaintBlack(m_pBitmap, fill);
      m_pBitmap->UpdateDevice();
    }
  }
  const int drawn = m_Label.text ? DrawLines(m_pBitmap) : 1;
  m_pBitmap->UpdateBuffer();
  return drawn;
}

int CTextType::DrawLines(CLomixBitmap* bitmap) {
  const unsigned long oldColour = SysLomixSetTextColor(bitmap, TextColour());
  const unsigned long oldFont = m_Label.font ? SysLomixSelectFont(bitmap, m_Label.font) : 0;
  const int n = m_dOpacity < 1 ? 2 : 0;
  // Opacity -1 turns the outline off, although the margin for it stays.
  const bool outline = m_dOpacity < 1 && m_dOpacity != -1;
  int blockX = 0, y = 0;
  TextOrigin(&blockX, &y);
  int result = 1, start = 0;
  for (int line = 0; line < m_nLines && result; ++line) {
    const int end = m_LineEnds[size_t(line)], width = m_LineWidths[size_t(line)];
    int x = blockX;
    // Lines are shifted within the widest one: at 50 against 30, justification 1 moves the line by
    // 20 and 2 by 10.
    if (Justification() == 1) x += m_nWidest - width;
    else if (Justification() == 2) x += (m_nWidest - width) / 2;
    char* chars = m_Label.text + start;
    const int count = end - start;
    if (count > 0) {
      if (outline) {
        SysLomixSetTextColor(bitmap, BackColour());
        // With n = 2 the offsets cover each of the 24 positions around the text within two pixels.
        // The text itself is drawn last, on top of them.
        for (int j = 1; j <= n; ++j)
          for (int k = 1; k <= n; ++k) {
            const int offsets[8][2] = {{j, k}, {-j, k}, {j, -k}, {-j, -k}, {0, k}, {0, -k}, {j, 0}, {-j, 0}};
            for (const auto& o : offsets) SysLomixTextOut(bitmap, x + o[0], y + o[1], chars, count);
          }
        SysLomixSetTextColor(bitmap, TextColour());
      }
      if (!SysLomixTextOut(bitmap, x, y, chars, count)) result = 0;
    }
    y += m_nLineHeight;
    start = end + 2;
  }
  // The bitmap gets its former colour and font back, also when a line failed and ended the loop.
  SysLomixSetTextColor(bitmap, oldColour);
  if (m_Label.font) SysLomixSelectFont(bitmap, oldFont);
  return result;
}

int CTextType::Combine(Anim3DType* composite) {
  if (composite->GetBitmapCount() == 0) {
    SizeFor(nullptr);
    Create(nullptr);
    composite->AddLomixBMP(TakeBitmap());
    return 0;
  }
  for (int i = 0; i < composite->GetBitmapCount(); ++i) {
    CLomixBitmap* image = composite->GetBitmap(i);
    // The size is worked out anew for each frame, since the images may differ in size.
    SizeFor(image);
    Create(image);
    // Create reads the old image, so it is deleted only after the new bitmap has taken its place.
    if (CLomixBitmap* drawn = TakeBitmap()) delete composite->ReplaceBitmap(i, drawn);
  }
  return 0;
}

CLomixBitmap* CTextType::TakeBitmap() {
  CLomixBitmap* bitmap = m_pBitmap;
  // Cleared so that neither the destructor nor the next Create deletes a bitmap that now belongs
  // to the caller.
  m_pBitmap = nullptr;
  return bitmap;
}

int CTextType::Compare(_LomixLabel* label) {
  if (label == nullptr || label->fixedWidth != m_Label.fixedWidth || label->fixedHeight != m_Label.fixedHeight)
    return 0;
  // Without text, equal fixed sizes are enough: codes, colours and font are not looked at.
  if (m_Label.text == nullptr) return label->text == nullptr;
  if (label->text == nullptr || std::strcmp(label->text, m_Label.text) != 0) return 0;
  if (label->verticalCode != m_Label.verticalCode || label->horizontalCode != m_Label.horizontalCode) return 0;
  // The opacity as this type keeps it (a black background became 0).
  double opacity = label->backOpacity;
  if (label->backRed == 0 && label->backGreen == 0 && label->backBlue == 0) opacity = 0;
  if (!Near(label->textRed, m_Label.textRed) || !Near(label->textGreen, m_Label.textGreen) ||
      !Near(label->textBlue, m_Label.textBlue) || !Near(label->backRed, m_Label.backRed) ||
      !Near(label->backGreen, m_Label.backGreen) || !Near(label->backBlue, m_Label.backBlue) ||
      !Near(opacity, m_Label.backOpacity))
    return 0;
  if (m_Label.font) return label->font != 0 && SysLomixCompareFonts(label->font, m_Label.font);
  return label->font == 0;
}

int CTextType::CompareTextType(CTextType* other) const {
  if (other == nullptr || other->m_nIndex != m_nIndex) return 0;
  // With at least one pointer null, this is true only when both are.
  if (m_Label.text == nullptr || other->m_Label.text == nullptr) return m_Label.text == other->m_Label.text;
  return std::strcmp(m_Label.text, other->m_Label.text) == 0;
}
