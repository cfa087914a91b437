// The text type (loadable kind 8): a label's text split into lines and
// measured, drawn into bitmaps alone or beside or over the label's image,
// with alignment, justification, a background fill and an outline. Shared
// through the types registry when the caller asks; the registry refuses a
// text that cannot be measured.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "engine/models/types/ResourceType.h"

class CLomixBitmap;

constexpr tLoadableType LOADABLE_TEXT = 8;

// A small index of a text for quick comparisons: the sum of the first ten
// characters' signed byte values times their 0-based positions, modulo 1024
// with the sign of the sum. 0 without text.
int CalcIDX(const char* text);

class CTextType : public CResourceType {
 public:
  // Copies the description and its text. A black background is fully
  // transparent (opacity 0). Bitmaps are made at the given depth (the
  // graphics manager's texture depth).
  explicit CTextType(const _LomixLabel* label, int bitsPerPixel = 24);
  ~CTextType() override;

  // Splits the text at CR LF and measures each non-empty line in the font;
  // 0, or -1 when measuring fails.
  int CalcTextSize();
  // The size of the bitmap that holds the text and the image (null: the
  // text alone), the fixed width and height winning; kept for Create.
  void SizeFor(const CLomixBitmap* image);
  // Draws a new bitmap of the size from SizeFor: the background, the image
  // at its placement, the lines with their outline. 1, or 0 when filling or
  // drawing fails (the bitmap keeps what was drawn).
  int Create(CLomixBitmap* image);
  // Draws the text into the composite: a text-only bitmap as its one frame
  // when it has none yet, else a new bitmap for each frame with the frame's
  // image placed beside or under the text, replacing (and deleting) it. A
  // fill or draw that fails leaves the bitmap as far as it was drawn. 0.
  int Combine(Anim3DType* composite) override;
  // Hands over the bitmap drawn last (null when none).
  CLomixBitmap* TakeBitmap();
  // Where the image goes in the bitmap, and where the text block starts.
  void ImagePosition(int imageWidth, int imageHeight, int* x, int* y) const;
  void TextOrigin(int* x, int* y) const;

  // Equal for sharing: sizes, text, codes, colours (within 0.001) and font.
  int Compare(_LomixLabel* label) override;
  // The same index and the same text (both without text: equal).
  int CompareTextType(CTextType* other) const;
  int Refresh() override { return 0; }

  int LineCount() const { return m_nLines; }
  int LineHeight() const { return m_nLineHeight; }
  int WidestLine() const { return m_nWidest; }
  const std::vector<int32_t>& LineEnds() const { return m_LineEnds; }
  const std::vector<int32_t>& LineWidths() const { return m_LineWidths; }
  int Index() const { return m_nIndex; }
  uint32_t BackgroundArgb() const { return m_nBackArgb; }
  double Opacity() const { return m_dOpacity; }
  int BitmapWidth() const { return m_nBmpWidth; }
  int BitmapHeight() const { return m_nBmpHeight; }
  // The description's text (null for none) and its two alignment codes.
  const char* Text() const { return m_Label.text; }
  int HorizontalCode() const { return m_Label.horizontalCode; }
  int VerticalCode() const { return m_Label.verticalCode; }

 private:
  int Placement() const;      // signed units digit of the horizontal code
  int Justification() const;  // |horizontal code| / 10
  uint32_t TextColour() const;
  uint32_t BackColour() const;
  int DrawLines(CLomixBitmap* bitmap);

  _LomixLabel m_Label;
  int m_nDepth;
  int m_nLineHeight = 0;
  int m_nWidest = 0;
  std::vector<int32_t> m_LineEnds;
  std::vector<int32_t> m_LineWidths;
  int m_nLines = 0;
  int m_nIndex = 0;
  CLomixBitmap* m_pBitmap = nullptr;
  int m_nBmpWidth = 0;
  int m_nBmpHeight = 0;
  uint32_t m_nBackArgb = 0;
  double m_dOpacity = 0;
};
