// CLabel2: the common base of the labels, flat signs that stand at a point
// in the world (text labels, CTextLabel2, and picture labels,
// CPictureLabel). A label owns an engine label bridge, through which its
// sign is made, placed, shown and removed, and a label description (text,
// colours, font) that text labels build their sign from. It keeps the
// sign's scale, pivot alignment, minimum size, growth limit and minimum
// viewing height, an optional frame drawn around the sign, an optional line
// hanging from the sign (a length, or down to the ground) and a lock mode.
//
// Its record in the LABELS section (and in object streams of code 3000):
//   "type index scale x y height heightType" then the tagged parts
//   (RlHe) relative height     only for height types other than absolute
//   (L2Grd)  length r g b type  the line under the sign
//   (Frm) image frame           the frame: its index in the store's images
//   (FrmSrc) <{>file<}> frame   the frame file inline (read only)
//   (Prm) vPivot hPivot minSize limitGrowth minViewHeight
//   (LM) mode yaw pitch roll    only for lock modes 1 to 4
//   then the attachment record. The content is the store's text or image
//   of the index, or inline: (ImgSrc) <{>file<}>, or (TextSrc) with the
//   TEXT section's layout, which joins the store's text list.
//
// A label that shows a polygon's layer label carries the polygon's id; the
// object's engine callback then moves the polygon's hold from the old
// engine label to the new one whenever the sign is rebuilt.
// Threads: the browser's thread only.
#pragma once

#include <string>

#include "app/base/bridge/LomixLabel.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/objects/store/OrvandelLabel2.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/string/String.h"

class CArmy2;
class CProfile;

class CLabel2 : public CAttachmentMoveable {
 public:
  // The line length that means "down to the ground", and the engine's mark
  // of a height relative to the ground.
  static constexpr double kLineToGround = -8000000.0;
  static constexpr double kRelativeHeightMark = -8000000.0;
  static constexpr unsigned long kSelectionColor = 0xFFFFFF00ul;
  // Base-record items a label leaves out (visibility distances, ground).
  static constexpr unsigned long kLabelFlags = 0x90000ul;
  // Source types: the record's first number.
  static constexpr int kSourceText = 0;
  static constexpr int kSourceImage = 1;
  static constexpr int kSourceAnimation = 2;
  // The warning of a malformed inline source.
  static constexpr unsigned kMsgBadInlineSource = 20072;

  explicit CLabel2(int kind = 0);
  ~CLabel2() override;

  // --- Added operations ---
  // Stores the image path; redraws while the sign exists. 1.
  virtual int SetImage(CString path);
  virtual CString GetImage() { return m_strImagePath; }
  virtual int IsSelectionInstance(void*) { return 0; }
  // Marks the label selected (only a visible one) or not.
  virtual void ShowSelected(int on);
  // The frame handed to the engine: the frame file and index, or none. A
  // frame file whose frame count cannot be read is cleared, except while a
  // project loads.
  virtual void FillFrameStruct();

  // --- The scene object ---
  void Show(int on) override;
  int GetDefaultList() override { return 1; }
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override;
  int IsValid() override { return m_Label.GetInstance() != nullptr; }
  CString GetStringToSave() override;
  void PropFieldUpdateData(CFieldValueMap* map) override;
  // Reads the label record: 0 for a negative source index or a text that
  // is neither inline nor in the store's list. A malformed leading number
  // throws the record reader's error.
  int Load(const CString& record) override;
  CString GetType() override { return CString("Label"); }
  // The part of drawing common to both kinds, run after the subclass made
  // the sign: line, lock mode, orientation, growth, size, minimum height.
  int Draw() override;
  void* GetNextInstance(int& cursor) const override { return cursor++ == 1 ? m_Label.GetInstance() : nullptr; }
  CMoveable2* CreateCopy(int) override { return nullptr; }
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override;
  void* DetachLomixObject() override;
  int GetIconIndex() override { return 2; }
  unsigned GetLayerPolygonID() const override { return static_cast<unsigned>(m_nAttachedPolygonID); }

  // --- Setters (redraw while the sign exists unless said) ---
  // 0: no line; 1: to the ground; other types keep the length.
  int SetLineToGroundType(int type);
  int SetLineToGroundLength(double length);
  int SetLineColor(unsigned long color);
  unsigned long GetLineColor();
  // Scales the sign at once, without a rebuild.
  int SetScale(double scale);
  int SetLimitGrowth(int on);
  int SetMinSize(int size);
  int SetMinViewingHeight(double height);
  // Codes 0 to 2; others are ignored.
  int SetPivotAlignHorizontal(int code);
  int SetPivotAlignVertical(int code);
  // Both pivot codes by the nine-way index (0 to 8; others are ignored).
  // No redraw.
  int SetAlignLabel(int index);
  // Passes the mode to the sign at once; that result.
  int SetLockMode(int mode);
  // The file trimmed of blanks, tabs and line breaks; index -1 without one.
  int SetFrame(CString file, int index);
  int SetFrameIndex(int index);
  int SetFrameFromLayer(CString file) { return SetFrame(file, 0); }

  // Reads an inline source (ImgSrc, TextSrc with BA) of record into the
  // image path or description: 1 when one was read; a malformed one shows
  // the warning 20072 and counts as absent (0).
  int LoadTextIndependent(const CString& record, COrvandelLabel2& description);

  // The polygon whose layer label this is (-1: none).
  void SetAttachedPolygonID(int id) { m_nAttachedPolygonID = id; }
  CLomixLabel& LomixLabel() { return m_Label; }
  const LomixLabelFrame& GetFrameStruct() const { return m_Frame; }

  int m_nAttachedPolygonID = -1;
  int m_nSourceIndex = -1;
  int m_nSourceType = -1;
  double m_dLineLength = 0.0;
  int m_nLineRed = 255, m_nLineGreen = 255, m_nLineBlue = 255;
  COrvandelLabel2 m_Description;
  double m_dScale = 1.0;
  CString m_strImagePath;
  int m_nPivotHorizontal = 2;
  int m_nPivotVertical = 1;
  int m_nMinSize = 7;
  int m_bLimitGrowth = 1;
  double m_dMinViewingHeight = 0.0;
  CString m_strFrameFile;
  int m_nFrameIndex = 0;
  int m_nFrameImageIndex = -1;
  int m_nLineType = 0;
  unsigned long m_LineColor = 0xFFFFFF;
  int m_nLockMode = 0;
  // Whether the label is shown selected.
  int m_bSelected = 0;

 protected:
  // The height handed to the engine: the absolute height, or the relative
  // height under the engine's relative mark.
  double EngineHeight() const;
  // Redraws through the virtual Draw while the sign exists; 1 otherwise.
  int Redraw();
  // The installed store (null without one).
  static CArmy2* Store();

  CLomixLabel m_Label;
  LomixLabelFrame m_Frame;

 private:
  // The line's one point, kept while the engine holds it.
  double m_LinePoint[3] = {0, 0, 0};
  // The frame file's text handed to the engine.
  std::string m_FrameForEngine;
};
