// CPrimitive2Rect: the flat rectangle shape (kind 2) and CPrimitive2Square
// (kind 3). A rectangle has a length (along its own z axis) and a width
// (along its own x axis), is centred on its pivot and turned by its yaw.
// Besides that current form it keeps an older corner form (two opposite
// corners and an angle in degrees), which older project records carry and
// every record still writes; a record without the length and width part is
// converted from the corner form at the next base-point computation.
// A texture name beginning with "&&" makes a text rectangle: the rest of the
// name is drawn as a label over the polygon, dark grey on white. A text
// rectangle of its own description (SetTextRect, or a record's "RcTxr"
// part) draws the description's text, colours, font, image and frame.
// Coordinates: x and z are the two horizontal coordinates (z is the pivot's
// y of the moveable base); vertices are (x, height, z) triples.
// Threads: the browser's thread only.
#pragma once

#include <memory>

#include "app/primitives/base/MakeFlat.h"
#include "app/primitives/base/Primitive2.h"
#include "wximpl/string/String.h"

struct LabelStruct;

// The text rectangle's own description: the label drawn over the polygon.
// Colours are 0xBBGGRR; font style bits 1 bold, 2 italic, 4 underline.
// Alignments 0 to 2 while the text is placed relative to the image; while
// it is not, drawing stores 0 and 1 as -1 and -2.
struct tRectText {
  CString text;
  unsigned long textColor = 0, backgroundColor = 0;
  double backgroundOpacity = 0;
  CString fontName;
  int fontSize = 0;  // not part of the record: 0 (the font cache's default size) after reading
  int fontStyle = 0;
  CString imageFile, frameFile;
  int frameNumber = 0;
  double scale = 0;
  int textRelativeToImage = 0;
  int alignHorizontal = 0, alignVertical = 0, justification = 0;
};

class CPrimitive2Rect : public CPrimitive2, public CPrimitive2MakeFlat {
 public:
  explicit CPrimitive2Rect(int treeKind = 1);
  ~CPrimitive2Rect() override = default;

  // Bit 1 of flags sets the width, bit 2 the length; the height is ignored.
  // Then draws (the draw's result is kept in m_nDimensionsDrawn).
  void SetDimensions(double width, double length, double height, unsigned long& flags) override;
  void GetDimensions(double& width, double& length, double& height) override;
  // SetDimensions with bit 1 or bit 2 alone; the result of its draw.
  int SetWidth(double width);
  int SetLength(double length);
  // Moves both corners with the pivot.
  int SetPosition(double x, double z, double height, double yaw, double pitch, double roll) override;
  // The shape fields, then the length (0x2001D) and the width (0x2003D).
  void PropFieldUpdateData(CFieldValueMap* map) override;
  CString GetStringToSave() override;
  // 1 when the drawing succeeded; a malformed record throws the reader's
  // error text.
  int Load(const CString& record) override;
  CString GetGeneralInfoString() override;
  CString GetType() override { return CString("Rectangle"); }
  int Draw() override;
  CMoveable2* CreateCopy(int) override;
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override;
  // Four vertices around the pivot (12 doubles); refreshes the corner form,
  // or converts from it once after a record without length and width.
  void CalcBasePoints(double* out) override;
  void SetClientData(const CString& data, CString key) override;

  // Whether the rectangle is a text rectangle: it has a description or its
  // texture name begins with "&&".
  bool IsTextRect() const { return m_pTextRect || m_TextureFileName.Left(2) == "&&"; }
  // Replaces the description with a copy of label (none with null); the
  // texture name becomes "&&" and the text. Then draws and answers Draw's
  // result.
  int SetTextRect(const LabelStruct* label);
  // The text rectangle's order of the outline: third, second, first, fourth.
  void RearrangeVerticesForTextRect(double* vertices) const;

  // Creates, registers and draws a rectangle (the scripting creator and the
  // store's compass): 0 with the rectangle, 0x80000000 when it cannot be
  // initialised (nothing is registered then).
  static int ComCreateRectangle(double x, double z, double height, double width, double length, COLORREF lineColor,
                                double fillOpacity, COLORREF fillColor, int heightType, unsigned long group,
                                CString name, CPrimitive2Rect** out);

  int m_bCornerForm = 0;
  double m_dCornerX1 = 0, m_dCornerZ1 = 0;
  double m_dCornerX2 = 0, m_dCornerZ2 = 0;
  double m_dCornerAngle = 0;
  double m_dLength = 0;
  double m_dWidth = 0;
  int m_bPixelDrawing = 0;
  std::unique_ptr<tRectText> m_pTextRect;

 protected:
  // The result of the draw of the last SetDimensions, which answers nothing
  // itself (its slot is shared by every object).
  int m_nDimensionsDrawn = 1;
  // The corner-form computation: sets the pivot, length and width from the
  // two corners and the corner angle.
  void CalcBasePointsOld(double* out);
  void PrepareTextRect();
  // The record's "RcTxr" part, and reading it (the reader's error text
  // passes to the caller).
  CString TextRectPart() const;
  void ReadTextRect(COVProfile& profile);
};

class CPrimitive2Square : public CPrimitive2Rect {
 public:
  explicit CPrimitive2Square(int treeKind = 1);
  CMoveable2* CreateCopy(int) override;
  // The rectangle's outline made a square of the longer side, anchored at
  // the rectangle's third vertex.
  void CalcBasePoints(double* out) override;
};

// Registers the rectangle, square and contour-map rows of the shape factory.
void RegisterRectShapes();
