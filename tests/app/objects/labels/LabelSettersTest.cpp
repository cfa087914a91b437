// The labels' setters and the rules they keep (line types, pivots, the
// nine-way alignment, dark colours, opacity, font sizes, text alignment
// codes), what CanSave and IsMustFieldNotFilled report, the factory's label
// kinds, the script factory, and the page's background opacity.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/objects/labels/LabelFamilies.h"
#include "app/objects/store/ObjectFactory.h"
#include "tests/app/objects/labels/LabelsFixture.h"

namespace {

using orvtest::LabelsFixture;

// Runs setters on bare labels and reads the stored members back, then makes labels through the
// store and the script entry point. The table test gives each row a new label, so many expected
// values are simply the constructor's defaults: horizontal pivot 2, vertical pivot 1, font size
// -16. Where a default would hide the effect, the row first moves the member away from it. The
// later tests lean on the fixture: its reset name counter decides the numbers in new names, and
// its store holds the labels made by script.
class LabelSetters : public LabelsFixture {};

TEST_F(LabelSetters, EachSetterKeepsItsRule) {
  // A row is a pair of steps on one label: act changes it, check reads it. A rule that refuses a
  // value is shown by check finding the earlier value.
  struct Row {
    const char* name;
    std::function<void(CTextLabel2&)> act;
    std::function<void(CTextLabel2&)> check;
  };
  const Row rows[] = {
      {"line type 1 hangs the line to the ground", [](CTextLabel2& l) { l.SetLineToGroundType(1); },
       [](CTextLabel2& l) { EXPECT_EQ(l.m_dLineLength, CLabel2::kLineToGround); }},
      {"line type 0 removes the line",
       [](CTextLabel2& l) {
         // The length is set first so that the 0.0 found afterwards can only come from type 0.
         l.SetLineToGroundLength(20);
         l.SetLineToGroundType(0);
       },
       [](CTextLabel2& l) { EXPECT_EQ(l.m_dLineLength, 0.0); }},
      {"line type 5 keeps the length",
       [](CTextLabel2& l) {
         // With 20 in place, the check can tell a type that leaves the length alone from types 0
         // and 1, which overwrite it.
         l.SetLineToGroundLength(20);
         l.SetLineToGroundType(5);
       },
       [](CTextLabel2& l) {
         EXPECT_EQ(l.m_dLineLength, 20.0);
         EXPECT_EQ(l.m_nLineType, 5);
       }},
      {"pivot code 3 is ignored", [](CTextLabel2& l) { l.SetPivotAlignHorizontal(3); },
       [](CTextLabel2& l) { EXPECT_EQ(l.m_nPivotHorizontal, 2); }},
      {"pivot code -1 is ignored", [](CTextLabel2& l) { l.SetPivotAlignVertical(-1); },
       [](CTextLabel2& l) { EXPECT_EQ(l.m_nPivotVertical, 1); }},
      {"line colour keeps its components", [](CTextLabel2& l) { l.SetLineColor(0x123456); },
       [](CTextLabel2& l) {
         // Red is the lowest byte and blue the highest: 0x123456 gives red 0x56 and blue 0x12.
         EXPECT_EQ(l.m_nLineRed, 0x56);
         EXPECT_EQ(l.m_nLineBlue, 0x12);
         EXPECT_EQ(l.GetLineColor(), 0x123456u);
       }},
      {"black text is lifted to 13", [](CTextLabel2& l) { l.SetTextForegroundColor(0x000000); },
       [](CTextLabel2& l) {
         // The lift applies only when red, green and blue are each below 13, and then sets each of
         // them to 13 (0x0D). So 0x00000C, red 12, becomes 0x0D0D0D, while 0x0D0000, blue 13,
         // stays as it is.
         EXPECT_EQ(l.GetTextForegroundColor(), 0x0D0D0Du);
         // The description holds a component as a fraction of 256, not 255, so 13 is stored as 13
         // / 256.0.
         EXPECT_EQ(l.m_Description.m_dTextRed, 13 / 256.0);
       }},
      {"text below 13 in all three is lifted", [](CTextLabel2& l) { l.SetTextForegroundColor(0x00000C); },
       [](CTextLabel2& l) { EXPECT_EQ(l.GetTextForegroundColor(), 0x0D0D0Du); }},
      {"text with one component at 13 stays", [](CTextLabel2& l) { l.SetTextForegroundColor(0x0D0000); },
       [](CTextLabel2& l) {
         EXPECT_EQ(l.GetTextForegroundColor(), 0x0D0000u);
         EXPECT_EQ(l.m_Description.m_dTextRed, 0.0);
       }},
      {"a dark background is lifted too", [](CTextLabel2& l) { l.SetTextBackgroundColor(0x010203); },
       [](CTextLabel2& l) { EXPECT_EQ(l.GetTextBackgroundColor(), 0x0D0D0Du); }},
      {"opacity 50 as percent", [](CTextLabel2& l) { l.SetFillOpacity(50, 1); },
       [](CTextLabel2& l) { EXPECT_EQ(l.GetFillOpacity(), 0.5); }},
      {"opacity 50 plain is clamped", [](CTextLabel2& l) { l.SetFillOpacity(50, 0); },
       [](CTextLabel2& l) { EXPECT_EQ(l.GetFillOpacity(), 1.0); }},
      {"opacity -1 is kept", [](CTextLabel2& l) { l.SetFillOpacity(-1, 0); },
       [](CTextLabel2& l) { EXPECT_EQ(l.GetFillOpacity(), -1.0); }},
      {"opacity -0.5 is clamped", [](CTextLabel2& l) { l.SetFillOpacity(-0.5, 0); },
       [](CTextLabel2& l) { EXPECT_EQ(l.GetFillOpacity(), 0.0); }},
      {"font size 0 is ignored", [](CTextLabel2& l) { l.SetFontSize(0); },
       [](CTextLabel2& l) { EXPECT_EQ(l.m_Description.m_nFontSize, -16); }},
      {"font size 201 is ignored", [](CTextLabel2& l) { l.SetFontSize(201); },
       [](CTextLabel2& l) { EXPECT_EQ(l.m_Description.m_nFontSize, -16); }},
      {"font size -16 is taken",
       [](CTextLabel2& l) {
         // A new label already has size -16, so without the step to 40 this row would pass even if
         // -16 were ignored.
         l.SetFontSize(40);
         l.SetFontSize(-16);
       },
       [](CTextLabel2& l) { EXPECT_EQ(l.m_Description.m_nFontSize, -16); }},
      {"font style bits", [](CTextLabel2& l) { l.SetFontStyle(6); },
       [](CTextLabel2& l) {
         // Bold is the lowest bit, which 6 (binary 110) leaves clear; the script factory test
         // passes 1 and finds bold set.
         EXPECT_EQ(l.m_Description.m_bBold, 0);
         EXPECT_NE(l.m_Description.m_bItalic, 0);
         EXPECT_EQ(l.GetFontStyle(), 6);
       }},
      {"text off the image: 0 and 1 become -1 and -2",
       [](CTextLabel2& l) {
         // Taking the text off the image stores codes 0 and 1 as -1 - code: horizontal 0 becomes
         // -1 and the default vertical 1 becomes -2. The getters undo this and still return 0 and
         // 1.
         l.SetTextAlignHorizontal(0);
         l.SetTextRelativeToImage(0);
       },
       [](CTextLabel2& l) {
         EXPECT_EQ(l.m_nTextHorizontal, -1);
         EXPECT_EQ(l.m_nTextVertical, -2);
         EXPECT_EQ(l.GetTextAlignHorizontal(), 0);
         EXPECT_EQ(l.GetTextAlignVertical(), 1);
       }},
      {"text off the image: 2 stays 2",
       [](CTextLabel2& l) {
         // Code 2 has no negative form. Horizontal is 2 by default, so with vertical set here both
         // members stay 2 when the text leaves the image.
         l.SetTextAlignVertical(2);
         l.SetTextRelativeToImage(0);
       },
       [](CTextLabel2& l) {
         EXPECT_EQ(l.m_nTextHorizontal, 2);
         EXPECT_EQ(l.m_nTextVertical, 2);
       }},
      {"text back on the image",
       [](CTextLabel2& l) {
         // Going off and on again must restore the codes: vertical runs 1, -2, 1, and horizontal 2
         // is untouched throughout.
         l.SetTextRelativeToImage(0);
         l.SetTextRelativeToImage(1);
       },
       [](CTextLabel2& l) {
         EXPECT_EQ(l.m_nTextHorizontal, 2);
         EXPECT_EQ(l.m_nTextVertical, 1);
       }},
      {"off the image with vertical 2, horizontal 2 is refused",
       [](CTextLabel2& l) {
         l.SetTextAlignHorizontal(0);
         l.SetTextAlignVertical(2);
         l.SetTextRelativeToImage(0);
         // The text is already off the image and vertical is 2, so the setter refuses a second 2
         // and horizontal keeps the -1 it got from code 0.
         l.SetTextAlignHorizontal(2);
       },
       [](CTextLabel2& l) { EXPECT_EQ(l.m_nTextHorizontal, -1); }},
      {"alignment code -12",
       [](CTextLabel2& l) {
         // The result fits ten times the justification plus the size of the stored horizontal
         // code, with that code's sign: 1 is stored as -2 off the image, and justification 1 gives
         // -(10 + 2) = -12. On the image, the next row's 1 and justification 2 give 20 + 1 = 21.
         l.SetTextAlignHorizontal(1);
         l.SetTextRelativeToImage(0);
         l.SetTextJustification(1);
       },
       [](CTextLabel2& l) { EXPECT_EQ(l.AlignmentCode(), -12); }},
      {"alignment code 21",
       [](CTextLabel2& l) {
         l.SetTextAlignHorizontal(1);
         l.SetTextJustification(2);
       },
       [](CTextLabel2& l) { EXPECT_EQ(l.AlignmentCode(), 21); }},
      {"justification 3 is ignored", [](CTextLabel2& l) { l.SetTextJustification(3); },
       [](CTextLabel2& l) { EXPECT_EQ(l.GetTextJustification(), 2); }},
      {"a frame file is trimmed; an empty one has index -1",
       [](CTextLabel2& l) { l.SetFrame(CString(" \tframes/a.png\r\n"), 2); },
       [](CTextLabel2& l) {
         EXPECT_STREQ(l.m_strFrameFile, "frames/a.png");
         EXPECT_EQ(l.m_nFrameIndex, 2);
         // Blanks trim to an empty file name, so the index passed with it, 2, is dropped for -1.
         // While there is no file, SetFrameIndex cannot bring an index back either.
         l.SetFrame(CString(" "), 2);
         EXPECT_EQ(l.m_nFrameIndex, -1);
         l.SetFrameIndex(3);
         EXPECT_EQ(l.m_nFrameIndex, -1);
       }},
      {"an image path is trimmed", [](CTextLabel2& l) { l.SetImage(CString("\t icon.png \n")); },
       [](CTextLabel2& l) { EXPECT_STREQ(l.GetImage(), "icon.png"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A label per row keeps one row's changes out of the next and makes the defaults valid as
    // expected values.
    CTextLabel2 label;
    row.act(label);
    row.check(label);
  }
}

TEST_F(LabelSetters, TheNineWayAlignmentSetsBothPivots) {
  // Pairs of horizontal and vertical pivot, by index. Horizontal runs 0, 2, 1 within each group of
  // three, and vertical takes 0, 2, 1 from group to group: index 5 is the last of the second
  // group, so {1, 2}.
  const int want[9][2] = {{0, 0}, {2, 0}, {1, 0}, {0, 2}, {2, 2}, {1, 2}, {0, 1}, {2, 1}, {1, 1}};
  CTextLabel2 label;
  // A new label already stands at alignment 7, that is pivots 2 and 1.
  EXPECT_EQ(label.m_nPivotHorizontal, want[7][0]);
  EXPECT_EQ(label.m_nPivotVertical, want[7][1]);
  for (int index = 0; index < 9; ++index) {
    SCOPED_TRACE(index);
    ASSERT_EQ(label.SetAlignLabel(index), 1);
    EXPECT_EQ(label.m_nPivotHorizontal, want[index][0]);
    EXPECT_EQ(label.m_nPivotVertical, want[index][1]);
  }
  EXPECT_EQ(label.SetAlignLabel(9), 0);
  EXPECT_EQ(label.SetAlignLabel(-1), 0);
  // Index 8 was the last one accepted, so horizontal 1 shows that the refused 9 and -1 changed
  // nothing.
  EXPECT_EQ(label.m_nPivotHorizontal, 1);
}

TEST_F(LabelSetters, WhatALabelNeedsBeforeItCanBeSaved) {
  CTextLabel2 text;
  EXPECT_EQ(text.CanSave(), 0) << "before SetText";
  // What counts is that SetText was called, not that the text has characters.
  text.SetText(CString());
  EXPECT_EQ(text.CanSave(), 1) << "an empty text is a text";
  CPictureLabel picture;
  // The return value names the missing field; 0 means that nothing required is missing.
  EXPECT_EQ(picture.IsMustFieldNotFilled(), CPictureLabel::kFieldImageFile);
  picture.SetImage(CString("tower.png"));
  EXPECT_EQ(picture.IsMustFieldNotFilled(), 0);
}

TEST_F(LabelSetters, NewLabelsOfEachKind) {
  CTextLabel2 text;
  CPictureLabel picture;
  // Both kinds draw their numbers from one counter, which the fixture resets, so the order of the
  // two declarations above decides who gets ##1.
  EXPECT_STREQ(text.m_strName, "New Text Label ##1");
  EXPECT_STREQ(picture.m_strName, "New Image Label ##2");
  EXPECT_EQ(text.m_bLimitGrowth, 1);
  EXPECT_EQ(picture.m_bLimitGrowth, 0);
  EXPECT_EQ(text.m_dwFlags, CLabel2::kLabelFlags);
  // The base record leaves out the visibility distances and the ground.
  const std::string record = static_cast<const char*>(picture.GetStringToSave());
  EXPECT_EQ(record.find("(MMVD)"), std::string::npos) << record;
  EXPECT_EQ(record.find("(GObj)"), std::string::npos) << record;
  // The copy comes back as a base pointer that the caller owns; the cast checks that it kept the
  // text label's type.
  std::unique_ptr<CMoveable2> copy(text.CreateCopy(0));
  EXPECT_NE(dynamic_cast<CTextLabel2*>(copy.get()), nullptr);
}

TEST_F(LabelSetters, TheFactoryMakesEachLabelKind) {
  ResetObjectFactory();
  RegisterLabelFamilies();
  struct Row {
    int kind;
    const char* type;  // null: nothing
  } const rows[] = {{0, "text"}, {1, "picture"}, {2, "picture"}, {3, nullptr}, {-1, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    std::unique_ptr<CMoveable2> made(army->CreateLabel(row.kind));
    if (!row.type) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr);
    const bool text = dynamic_cast<CTextLabel2*>(made.get()) != nullptr;
    EXPECT_EQ(text, std::string(row.type) == "text");
    EXPECT_EQ(FamilyOf(made.get()), text ? kFamilyTextLabel : kFamilyPictureLabel);
    EXPECT_EQ(made->m_nTreeEntry, 1) << "a label of a project record joins the tree whatever its kind";
  }
  // The maker and the registrations are set through free functions, outside the fixture's store,
  // so the test clears them itself.
  SetDefaultLabelMaker(nullptr);
  ResetObjectFactory();
}

TEST_F(LabelSetters, TheScriptFactoryAppliesTheDescriptionWhateverItsText) {
  const char* marker = "b87695b0-65ad-11d5-85c1-0001023952c1";
  // A plain word and an identifier-like string go through the same checks, so the text's form must
  // not decide whether the other fields are applied.
  for (const char* text : {"Camp", marker}) {
    SCOPED_TRACE(text);
    LabelStruct d;
    d.text = text;
    d.textColor = 0x0000FF;
    d.backgroundOpacity = 0.25;
    d.fontSize = 30;
    d.fontStyle = 1;
    d.lineToGroundType = 1;
    d.textRelativeToImage = 0;
    d.pivotHorizontal = 0;
    // The test only looks through this pointer and does not delete it, because the store holds the
    // label.
    CTextLabel2* label = nullptr;
    ASSERT_EQ(CTextLabel2::ComCreateTextLabel(10, 20, 30, &d, CMoveable2::kHeightAbsolute, 0, CString("camp"), &label),
              0);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->GetText(), text);
    EXPECT_EQ(label->GetTextForegroundColor(), 0x0000FFu);
    EXPECT_EQ(label->GetFillOpacity(), 0.25);
    EXPECT_EQ(label->m_Description.m_nFontSize, 30);
    EXPECT_EQ(label->m_Description.m_bBold, 1);
    EXPECT_EQ(label->m_dLineLength, CLabel2::kLineToGround);
    // Off the image, horizontal 2 stays 2 and vertical 1 is stored as -2, as in the setter rows.
    EXPECT_EQ(label->m_nTextHorizontal, 2);
    EXPECT_EQ(label->m_nTextVertical, -2);
    EXPECT_EQ(label->m_nPivotHorizontal, 0);
    EXPECT_EQ(label->m_dAbsHeight, 30);
    EXPECT_NE(label->GetObjectID(), CArmy2::kNoObject) << "the store holds it";
    EXPECT_EQ(label->m_bRedraw, 1);
  }
}

}  // namespace
