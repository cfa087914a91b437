// The label record: what the writer leaves out, how the reader falls back
// when a tagged part is missing or malformed, when a record is refused,
// inline sources joining the store's text list, the project's coordinate
// conversion, and records written and read back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base/project/Profile.h"
#include "tests/app/objects/labels/LabelsFixture.h"

namespace {

using orvtest::LabelsFixture;

// Checks both directions of the label record: GetStringToSave turns a prepared label into a
// string, and Load fills a fresh label from one. Sources such as texts and images live in the
// store's lists, and a record refers to them by index or brings them inline, in which case Load
// adds them to the lists. Load has three outcomes here: 1 for a label, 0 for a refused record and
// a CProfileError for a broken leading number. The fixture supplies the store, the labels by kind
// and the warnings shown.
constexpr const char* kBadText = "A text entry of the project file cannot be read.";

class LabelRecord : public LabelsFixture {};

bool Has(const CString& record, const char* part) { return std::string(record).find(part) != std::string::npos; }

TEST_F(LabelRecord, WritingAndReadingFollowTheRecordRules) {
  struct Row {
    const char* name;
    // 0 makes a text label, 1 a picture label and 2 an animation label.
    int kind;
    // A written row prepares the label and checks its record; a read row
    // loads the record and checks the label.
    std::function<void(CLabel2&)> prepare;
    // Null marks a written row. Its label goes through GetStringToSave instead of Load, and loaded
    // is then not looked at.
    const char* record;
    int loaded;
    std::function<void(CLabel2&, const CString& written)> check;
  };
  const Row rows[] = {
      {"absolute height writes no relative height", 0,
       [](CLabel2& l) { l.m_nHeightType = CMoveable2::kHeightAbsolute, l.m_dAbsHeight = 120; }, nullptr, 1,
       [](CLabel2&, const CString& w) {
         EXPECT_FALSE(Has(w, "(RlHe)")) << w;
         // The leading space ties the match to the start of the number, so a height of 1120 would
         // not pass for 120.
         EXPECT_TRUE(Has(w, " 120.000000 3")) << w;
       }},
      {"height above the terrain writes the relative height", 1, [](CLabel2& l) { l.m_dHeight = 35; }, nullptr, 1,
       [](CLabel2&, const CString& w) { EXPECT_TRUE(Has(w, "(RlHe) 35.000000")) << w; }},
      {"lock mode 0 writes no lock part", 0, [](CLabel2& l) { l.m_nLockMode = 0, l.m_dYaw = 10; }, nullptr, 1,
       [](CLabel2&, const CString& w) { EXPECT_FALSE(Has(w, "(LM)")) << w; }},
      {"lock mode 5 writes no lock part", 0, [](CLabel2& l) { l.m_nLockMode = 5, l.m_dYaw = 10; }, nullptr, 1,
       [](CLabel2&, const CString& w) { EXPECT_FALSE(Has(w, "(LM)")) << w; }},
      {"lock mode 2 writes the angles", 1, [](CLabel2& l) { l.m_nLockMode = 2, l.m_dYaw = 10, l.m_dRoll = -5; },
       nullptr, 1,
       [](CLabel2&, const CString& w) { EXPECT_TRUE(Has(w, "(LM) 2 10.000000 0.000000 -5.000000")) << w; }},
      {"no lock part zeroes the angles", 0, [](CLabel2& l) { l.m_nLockMode = 3, l.m_dYaw = l.m_dPitch = 40; },
       "0 0 1 0 0 0 0 (L2Grd) 0 255 255 255 0", 1,
       [](CLabel2& l, const CString&) {
         // The label had mode 3 and angles of 40 before the load, so the zeros show that Load
         // overwrites old values when the part is absent.
         EXPECT_EQ(l.m_nLockMode, 0);
         EXPECT_EQ(l.m_dYaw, 0);
         EXPECT_EQ(l.m_dPitch, 0);
       }},
      {"a lock part with angles", 0, nullptr, "0 0 1 0 0 0 0 (LM) 1 15 -2 3", 1,
       [](CLabel2& l, const CString&) {
         EXPECT_EQ(l.m_nLockMode, 1);
         EXPECT_EQ(l.m_dYaw, 15);
         EXPECT_EQ(l.m_dPitch, -2);
         EXPECT_EQ(l.m_dRoll, 3);
       }},
      {"a line part without placement: text limited", 0, nullptr, "0 0 1 0 0 0 0 (L2Grd) 20 1 2 3 0", 1,
       [](CLabel2& l, const CString&) {
         EXPECT_EQ(l.m_bLimitGrowth, 1);
         EXPECT_EQ(l.m_dLineLength, 20);
         // The record gives red, green and blue as 1 2 3, and the colour keeps red in the low
         // byte: 0x030201.
         EXPECT_EQ(l.GetLineColor(), 0x030201u);
       }},
      {"a line part without placement: picture unlimited", 1, nullptr, "1 0 1 0 0 0 0 (L2Grd) 0 255 255 255 0", 1,
       [](CLabel2& l, const CString&) {
         EXPECT_EQ(l.m_nSourceType, 1);
         // Without a placement part the kind decides: a picture label grows without limit, while
         // the text label in the row above is limited.
         EXPECT_EQ(l.m_bLimitGrowth, 0);
         EXPECT_STREQ(l.m_strImagePath, "pin.png");
       }},
      {"neither part: source type 0, limited", 1, nullptr, "1 0 1 0 0 0 0", 1,
       [](CLabel2& l, const CString&) {
         // The record starts with source type 1, yet without a line part and a placement part the
         // type falls back to 0, and even a picture label is limited.
         EXPECT_EQ(l.m_nSourceType, 0);
         EXPECT_EQ(l.m_bLimitGrowth, 1);
       }},
      {"a malformed line part: white, no line type", 0, nullptr, "0 0 1 0 0 0 0 (L2Grd) 7 9 x", 1,
       [](CLabel2& l, const CString&) {
         EXPECT_EQ(l.m_dLineLength, 7);
         // The length 7 comes before the fault and stays. The 9 was a valid first colour number,
         // but a colour is taken whole or not at all, so white replaces it.
         EXPECT_EQ(l.GetLineColor(), 0xFFFFFFu);
         EXPECT_EQ(l.m_nLineType, 0);
       }},
      {"the frame part overrides the inline frame", 1, nullptr,
       "1 0 1 0 0 0 0 (L2Grd) 0 255 255 255 0 (FrmSrc) <{>border.png<}> 3 (Frm) 1 4", 1,
       [this](CLabel2& l, const CString&) {
         // Both parts are read. The inline border.png still takes index 2, after the two images
         // already listed, but the label ends up with image 1 and frame 4 from the (Frm) part.
         EXPECT_EQ(l.m_nFrameImageIndex, 1);
         EXPECT_EQ(l.m_nFrameIndex, 4);
         EXPECT_STREQ(l.m_strFrameFile, "frame.png");
         EXPECT_STREQ(army->GetImage(2), "border.png") << "the inline frame joined the image list";
       }},
      {"an inline frame alone", 1, nullptr, "1 0 1 0 0 0 0 (L2Grd) 0 255 255 255 0 (FrmSrc) <{>border.png<}> 3", 1,
       [](CLabel2& l, const CString&) {
         EXPECT_EQ(l.m_nFrameIndex, 3);
         EXPECT_STREQ(l.m_strFrameFile, "border.png");
       }},
      {"a placement part", 1, nullptr, "1 0 1 0 0 0 0 (L2Grd) 0 255 255 255 0 (Prm) 0 1 12 1 250.5", 1,
       [](CLabel2& l, const CString&) {
         EXPECT_EQ(l.m_nPivotVertical, 0);
         EXPECT_EQ(l.m_nPivotHorizontal, 1);
         EXPECT_EQ(l.m_nMinSize, 12);
         EXPECT_EQ(l.m_bLimitGrowth, 1);
         EXPECT_EQ(l.m_dMinViewingHeight, 250.5);
       }},
      {"placement codes outside 0 to 2 are kept as written", 1, nullptr,
       "1 0 1 0 0 0 0 (L2Grd) 0 255 255 255 0 (Prm) 5 -1 12 1 0", 1,
       [](CLabel2& l, const CString&) {
         // The reader does not limit these codes, so code that uses the pivots cannot count on 0
         // to 2.
         EXPECT_EQ(l.m_nPivotVertical, 5);
         EXPECT_EQ(l.m_nPivotHorizontal, -1);
         EXPECT_EQ(l.m_nMinSize, 12);
       }},
      {"a negative source index fails the text label", 0, nullptr, "0 -1 1 0 0 0 0", 0, nullptr},
      {"a negative source index fails the picture label", 1, nullptr, "1 -2 1 0 0 0 0", 0, nullptr},
      // An inline image would give the picture its path: the index alone
      // refuses it.
      {"a negative source index fails the picture label with an inline image", 1, nullptr,
       "1 -1 1 0 0 0 0 (L2Grd) 0 255 255 255 0 (ImgSrc) <{>flag.gif<}>", 0, nullptr},
      {"a text index missing from the text list fails", 0, nullptr, "0 5 1 0 0 0 0 (L2Grd) 0 255 255 255 0", 0,
       nullptr},
      {"an inline text joins the text list", 0, nullptr,
       "0 7 1 0 0 0 0 (TextSrc) 0.5 0.25 0 0 0 0 <{>Courier<}> -20 1 0 0 <{>Hut\\nA<}> (BA) 0.5", 1,
       [this](CLabel2& l, const CString&) {
         EXPECT_EQ(army->GetTextCount(), 2);
         // The 7 in the record is ignored: the text is appended to a list of one entry, and the
         // label points to its new place, 1.
         EXPECT_EQ(l.m_nSourceIndex, 1);
         EXPECT_STREQ(l.m_Description.GetText(), "Hut\r\nA");
         EXPECT_STREQ(l.m_Description.m_strFontName, "Courier");
         EXPECT_EQ(l.m_Description.m_dBackOpacity, 0.5);
         // The fractions 0.5, 0.25 and 0 become 0x80, 0x40 and 0, with red in the low byte.
         EXPECT_EQ(static_cast<CTextLabel2&>(l).GetTextForegroundColor(), 0x004080u);
         EXPECT_TRUE(warnings.empty());
       }},
      {"colour fractions no whole number holds count as 0", 0, nullptr,
       "0 7 1 0 0 0 0 (TextSrc) 1e300 0.25 -1e300 0 0 0 <{>Courier<}> -20 1 0 0 <{>Hut<}> (BA) 0.5", 1,
       [](CLabel2& l, const CString&) {
         EXPECT_EQ(static_cast<CTextLabel2&>(l).GetTextForegroundColor(), 0x004000u);
       }},
      {"a malformed inline text warns once and falls back to the list", 0, nullptr,
       "0 0 1 0 0 0 0 (TextSrc) 0.5 oops", 1,
       [this](CLabel2& l, const CString&) {
         // One warning of this text and one in all: the fault is reported once and nothing else
         // is. Index 0 then supplies Peak, and the list does not grow.
         EXPECT_EQ(Warnings(kBadText), 1);
         EXPECT_EQ(warnings.size(), 1u);
         EXPECT_STREQ(l.m_Description.GetText(), "Peak");
         EXPECT_EQ(army->GetTextCount(), 1);
       }},
      {"an inline image", 2, nullptr, "2 9 1 0 0 0 0 (ImgSrc) <{>flag.gif<}>", 1,
       [](CLabel2& l, const CString&) { EXPECT_STREQ(l.m_strImagePath, "flag.gif"); }},
      {"an inline image of a text label joins the image list", 0, nullptr,
       "0 0 1 0 0 0 0 (TxtImgSrc) <{>icons/hut.png<}> 0 1 0", 1,
       [this](CLabel2& l, const CString&) {
         auto& t = static_cast<CTextLabel2&>(l);
         EXPECT_STREQ(t.GetImage(), "icons/hut.png");
         EXPECT_EQ(t.m_nImageIndex, 2);
         EXPECT_STREQ(army->GetImage(2), "icons/hut.png");
         EXPECT_EQ(t.AlignmentCode(), 1);
       }},
      {"a malformed image part leaves the default alignments", 0, nullptr, "0 0 1 0 0 0 0 (Img) 1 0 x", 1,
       [](CLabel2& l, const CString&) {
         auto& t = static_cast<CTextLabel2&>(l);
         // The 0 before the faulty x was readable, but the alignments keep their defaults as a
         // group.
         EXPECT_EQ(t.m_nTextHorizontal, 2);
         EXPECT_EQ(t.m_nTextVertical, 1);
         EXPECT_EQ(t.GetTextJustification(), 2);
         EXPECT_STREQ(t.GetImage(), "frame.png") << "the image index was read before the fault";
       }},
      {"a refused height type becomes relative", 0, nullptr, "0 0 1 0 0 42 2", 1,
       [](CLabel2& l, const CString&) {
         EXPECT_EQ(l.GetHeightType(), 0);
         // Type 2 is refused but its number is not lost: 42 is taken as the height above the
         // terrain.
         EXPECT_EQ(l.m_dHeight, 42);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    warnings.clear();
    // Inline sources extend the store's lists, so each row needs new ones. Otherwise the expected
    // index 2 and the text counts would depend on the rows before.
    FreshStore();
    std::unique_ptr<CLabel2> label = NewLabel(row.kind);
    if (row.prepare) row.prepare(*label);
    CString written;
    if (row.record)
      EXPECT_EQ(label->Load(CString(row.record)), row.loaded);
    else
      written = label->GetStringToSave();
    if (row.check) row.check(*label, written);
  }
}

// The first record ends too early, the second has a letter for a coordinate and the third a nan
// for the height. These numbers have no fallback, so Load throws, where a negative source index
// makes it return 0.
TEST_F(LabelRecord, AMalformedLeadingNumberEndsTheLoadWithTheReadersError) {
  for (const char* record : {"0", "0 0 1 x 0 0 0", "0 0 1 0 0 nan 0"}) {
    SCOPED_TRACE(record);
    std::unique_ptr<CLabel2> label = NewLabel(0);
    EXPECT_THROW(label->Load(CString(record)), CProfileError);
  }
}

TEST_F(LabelRecord, PositionsPassThroughTheProjectsCoordinateConversion) {
  // Has to be set before Load, which converts while it reads: 2 and -3 degrees become 2 and -3
  // times kScaledPerDegree.
  CUnits::SetUseConversion(kConvertLLToFake);
  std::unique_ptr<CLabel2> label = NewLabel(0);
  ASSERT_EQ(label->Load(CString("0 0 1 2 -3 0 0")), 1);
  EXPECT_DOUBLE_EQ(label->m_dX, 2 * kScaledPerDegree);
  EXPECT_DOUBLE_EQ(label->m_dY, -3 * kScaledPerDegree);
}

// Labels of every kind, written into the store's lists and read back from
// them, give the same label and the same record.
TEST_F(LabelRecord, EveryRecordWrittenAndReadBackGivesTheSameLabel) {
  struct Row {
    const char* name;
    int kind;
    std::function<void(CLabel2&)> prepare;
  };
  const Row rows[] = {
      {"a plain text label", 0, [](CLabel2& l) { static_cast<CTextLabel2&>(l).SetText(CString("North\r\nGate")); }},
      {"a dressed text label", 0,
       [](CLabel2& l) {
         auto& t = static_cast<CTextLabel2&>(l);
         t.SetText(CString("Ridge"));
         t.SetTextForegroundColor(0x0000FF);
         t.SetTextBackgroundColor(0x204060);
         t.SetFillOpacity(0.75, 0);
         t.SetFont(CString("Courier"));
         t.SetFontSize(-24);
         t.SetFontStyle(5);
         t.SetImage(CString("icons/hut.png"));
         t.SetTextRelativeToImage(0);
         t.SetTextJustification(1);
         t.SetFrame(CString("frames/wood.png"), 2);
         t.SetLineToGroundType(1);
         t.SetLineColor(0x00FF00);
         t.SetAlignLabel(5);
         t.SetMinSize(11);
         t.SetMinViewingHeight(300);
         // Mode 4 is written, unlike 0 and 5. Without a lock part the yaw of 30 would come back as
         // 0 and fail the comparison below.
         t.m_nLockMode = 4;
         t.m_dYaw = 30;
         t.m_dPitch = -10;
         t.m_dRoll = 5;
         // With an absolute height type the record carries m_dAbsHeight and no relative height.
         t.m_nHeightType = CMoveable2::kHeightAbsolute;
         t.m_dAbsHeight = 812.5;
         t.m_dX = 1234.5;
         t.m_dY = -77.25;
         t.m_dScale = 2.5;
       }},
      {"a picture label", 1,
       [](CLabel2& l) {
         l.SetImage(CString("photos/tower.jpg"));
         l.SetLineToGroundLength(20);
         l.m_dHeight = 15;
       }},
      {"an animation label with a frame", 2,
       [](CLabel2& l) {
         l.m_nSourceType = 2;
         l.SetImage(CString("anim/beacon.gif"));
         l.SetFrame(CString("frames/round.png"), 1);
         l.SetLimitGrowth(1);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<CLabel2> written = NewLabel(row.kind);
    row.prepare(*written);
    // Saving comes first because it puts the label's sources into the store's lists. The second
    // label then finds them there by the indexes in the record.
    const CString record = written->GetStringToSave();
    std::unique_ptr<CLabel2> read = NewLabel(row.kind);
    ASSERT_EQ(read->Load(record), 1) << record;
    // The label's own parts (before the base record, and from the
    // attachment part on) come back as they were written.
    const std::string again = static_cast<const char*>(read->GetStringToSave());
    const std::string first = static_cast<const char*>(record);
    // The stretch from (SHW) to (Rds) is left out of the comparison. A record without (SHW) would
    // be compared whole here, since find gives npos, but one without (Rds) would make substr throw
    // in the next check.
    EXPECT_EQ(again.substr(0, again.find("(SHW)")), first.substr(0, first.find("(SHW)")));
    EXPECT_EQ(again.substr(again.find("(Rds)")), first.substr(first.find("(Rds)")));
    EXPECT_TRUE(read->m_Description == written->m_Description);
    EXPECT_STREQ(read->GetImage(), written->GetImage());
    EXPECT_STREQ(read->m_strFrameFile, written->m_strFrameFile);
    EXPECT_EQ(read->m_dLineLength, written->m_dLineLength);
    EXPECT_EQ(read->GetLineColor(), written->GetLineColor());
    EXPECT_EQ(read->m_nPivotHorizontal, written->m_nPivotHorizontal);
    EXPECT_EQ(read->m_nPivotVertical, written->m_nPivotVertical);
    EXPECT_EQ(read->m_bLimitGrowth, written->m_bLimitGrowth);
    EXPECT_EQ(read->m_nLockMode, written->m_nLockMode);
    EXPECT_EQ(read->m_dYaw, written->m_dYaw);
    EXPECT_EQ(read->GetHeightType(), written->GetHeightType());
    // Kind 0 is the one that makes a CTextLabel2, so the casts are valid only inside this branch.
    if (row.kind == 0) {
      auto& a = static_cast<CTextLabel2&>(*read);
      auto& b = static_cast<CTextLabel2&>(*written);
      EXPECT_EQ(a.GetTextForegroundColor(), b.GetTextForegroundColor());
      EXPECT_EQ(a.GetTextBackgroundColor(), b.GetTextBackgroundColor());
      EXPECT_EQ(a.AlignmentCode(), b.AlignmentCode());
      EXPECT_EQ(a.m_nTextVertical, b.m_nTextVertical);
    }
  }
}

}  // namespace
