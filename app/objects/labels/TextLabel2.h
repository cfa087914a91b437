// CTextLabel2: the label that shows a text, optionally with an image, in
// the text's font and colours on a coloured background. It is made by the
// store's factory (label kind 0), by the view's measurement tools and, as
// the hidden shared default label, once per open project; scripts make one
// from a LabelStruct (ComCreateTextLabel). Each redraw removes the sign and
// builds a new one from the label description, with the font from the
// store's font manager.
//
// Its record is the label record followed by
//   (Img) imageIndex textVertical textHorizontal justification
// and it also reads (TxtImgSrc) <{>image<}> textVertical textHorizontal
// justification, the image given inline.
//
// Text alignment codes: 0 to 2 while the text is placed relative to the
// image; while it is not, 0 and 1 are stored as -1 and -2 (2 stays 2). The
// engine's alignment code is horizontal + 10 x justification (minus for a
// negative horizontal code).
// Threads: the browser's thread only.
#pragma once

#include "app/objects/labels/Label2.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"

// The description ComCreateTextLabel applies; a field holding its "keep"
// value is not applied.
struct LabelStruct {
  int lineToGroundType = 0;
  unsigned long lineColor = static_cast<unsigned long>(-1);  // keep: -1
  double lineLength = -1;                                    // keep: -1
  const char* text = nullptr;
  unsigned long textColor = static_cast<unsigned long>(-1);        // keep: -1
  unsigned long backgroundColor = static_cast<unsigned long>(-1);  // keep: -1
  double backgroundOpacity = -1;                                   // keep: -1
  const char* fontName = nullptr;                                  // keep: empty
  int fontSize = -1;                                               // keep: -1
  int fontStyle = -1;  // 1 bold, 2 italic, 4 underline; keep: -1
  const char* imageFile = nullptr;  // keep: empty
  const char* frameFile = nullptr;  // keep: empty
  int frameNumber = 0;              // -1 taken as 0
  double scale = 0;                 // keep: 0
  int limitGrowth = 1;
  double minViewingHeight = -1;  // keep: -1
  int minSize = -1;              // keep: -1
  int textRelativeToImage = 1;
  int textAlignHorizontal = 2, textAlignVertical = 1, textJustification = 2;
  int pivotHorizontal = 2, pivotVertical = 1;
};

class CTextLabel2 : public CLabel2 {
 public:
  explicit CTextLabel2(int kind = 0);
  ~CTextLabel2() override = default;

  // --- The label ---
  // Puts the description into the store's text list and the image into
  // its image list (their indexes go into the record).
  CString GetStringToSave() override;
  void PropFieldUpdateData(CFieldValueMap* map) override;
  int Load(const CString& record) override;
  int Draw() override;
  CMoveable2* CreateCopy(int kind) override;
  int CanSave() override { return m_Description.HasText() ? 1 : 0; }
  int SetImage(CString path) override;
  CString GetImage() override { return m_strTextImagePath; }

  // --- Setters (SetText and SetImage always redraw) ---
  int SetText(const CString& text);
  CString GetText();
  // Colours 0xBBGGRR; all three components below 13 become 13.
  int SetTextForegroundColor(unsigned long color);
  int SetTextBackgroundColor(unsigned long color);
  unsigned long GetTextForegroundColor() const { return m_TextColor; }
  unsigned long GetTextBackgroundColor() const { return m_BackColor; }
  // With percent, a value above 1 is a percentage; -1 stays -1; otherwise
  // clamped to 0 to 1.
  virtual void SetFillOpacity(double value, int percent);
  double GetFillOpacity() const { return m_Description.m_dBackOpacity; }
  int SetFont(const CString& name);
  // 0 and sizes above 200 are ignored.
  int SetFontSize(int size);
  int GetFontSize() const { return 12; }
  int GetFontSize(int) const { return 12; }
  int FontSizeIndexToRealSize(int index) const { return index; }
  int SetFontStyle(unsigned bits);
  int GetFontStyle() const;
  int SetTextBold(int on);
  int SetTextItalic(int on);
  int SetTextUnderline(int on);
  int SetTextRelativeToImage(int on);
  int SetTextAlignHorizontal(int code);
  int SetTextAlignVertical(int code);
  int SetTextJustification(int code);
  // The placement codes 0 to 2 (-1 for a code that is none of them).
  int GetTextAlignHorizontal() const { return ReportedCode(m_nTextHorizontal); }
  int GetTextAlignVertical() const { return ReportedCode(m_nTextVertical); }
  int GetTextJustification() const { return m_nJustification; }
  // The engine's alignment code of the current codes.
  int AlignmentCode() const;

  // Makes, registers and draws a text label at (x, y, height) and applies
  // the description when given; 0 with the label in out.
  static int ComCreateTextLabel(double x, double y, double height, const LabelStruct* description,
                                HeightStyleCode heightType, unsigned long parent, CString name, CTextLabel2** out);

  unsigned long m_TextColor = 0xFFFFFF;
  unsigned long m_BackColor = 0x808080;
  CString m_strTextImagePath;
  int m_nImageIndex = -1;
  int m_nTextHorizontal = 2;
  int m_nTextVertical = 1;
  int m_nJustification = 2;
  CString m_strText;

 private:
  static int ReportedCode(int code) { return code >= 0 ? code : code == -1 ? 0 : code == -2 ? 1 : -1; }
  // The packed colour with the dark-colour lift; the fractions into r, g, b.
  static unsigned long LiftColor(unsigned long color, double& red, double& green, double& blue);
  // The packed colour of three fractions of 256.
  static unsigned long PackFractions(double red, double green, double blue);
  // Whether both text codes place the text relative to the image.
  bool RelativeToImage() const { return m_nTextHorizontal >= 0 && m_nTextVertical >= 0; }
  // The rule of SetTextAlignHorizontal/Vertical for one code.
  static void AlignOne(int& code, int other, int value);
};
