// The labels' property fields: query mode reports each field with its kind
// and value, apply mode changes exactly the field the set holds, and a query
// applied to a second label of the kind gives it the same fields.
#include <gtest/gtest.h>

#include <functional>
#include <ios>
#include <iterator>
#include <memory>

#include "app/objects/fields/FieldValue.h"
#include "tests/app/objects/labels/LabelsFixture.h"

namespace orvtest {
namespace {

constexpr int kQueryOpen = CFieldValueMap::kQuery | CFieldValueMap::kOpen;

CFieldVariant Two(int first, int second) {
  CFieldVariantArr a;
  for (const CFieldVariant& item : {CFieldVariant::Int(first), CFieldVariant::Int(second)}) a.Add(item);
  return CFieldVariant(a);
}

CFieldVariant Opacity(double value) {
  CFieldVariantArr a;
  for (const CFieldVariant& item : {CFieldVariant::Double(value), CFieldVariant::Int(1)}) a.Add(item);
  return CFieldVariant(a);
}

CFieldValueMap Query(CLabel2& label) {
  CFieldValueMap map(kQueryOpen);
  label.PropFieldUpdateData(&map);
  return map;
}

class LabelFields : public LabelsFixture {
 protected:
  struct Row {
    unsigned id;
    CFieldVariant reported;  // for the label made by Make
    CFieldVariant applied;
    // A field kept in the same members, and the value it reports then.
    unsigned coupled = 0;
    CFieldVariant coupledValue = CFieldVariant();
  };

  // Applies each row's value alone to a fresh label and checks that the
  // field reports it afterwards while every other field keeps its value.
  void CheckRows(const std::function<std::unique_ptr<CLabel2>()>& make, const Row* rows, size_t count) {
    auto label = make();
    CFieldValueMap reported = Query(*label);
    for (size_t i = 0; i < count; ++i) {
      const Row& row = rows[i];
      SCOPED_TRACE(::testing::Message() << std::hex << row.id);
      ASSERT_NE(reported.Lookup(row.id), nullptr);
      EXPECT_EQ(reported.Lookup(row.id)->m_NewValue, row.reported);

      auto changed = make();
      CFieldValueMap before = Query(*changed);
      CFieldValueMap change(CFieldValueMap::kOpen);
      change.SetAt(row.id, row.applied);
      changed->PropFieldUpdateData(&change);
      CFieldValueMap after = Query(*changed);
      for (const auto& [id, pair] : before.m_map) {
        const CFieldVariant& expected = id == row.id        ? row.applied
                                        : id == row.coupled ? row.coupledValue
                                                            : pair.m_NewValue;
        EXPECT_TRUE(after.Lookup(id)->m_NewValue == expected) << "field " << id;
      }
    }
    // Round trip onto a second label.
    CFieldValueMap map = Query(*label);
    map.m_nFlags &= ~CFieldValueMap::kQuery;
    auto copy = make();
    copy->SetDescription(CString("other"));
    copy->PropFieldUpdateData(&map);
    CFieldValueMap copied = Query(*copy);
    for (const auto& [id, pair] : map.m_map)
      EXPECT_TRUE(copied.Lookup(id)->m_NewValue == pair.m_NewValue) << "round trip " << std::hex << id;
  }
};

std::unique_ptr<CLabel2> MakeText() {
  auto label = std::make_unique<CTextLabel2>(0);
  label->m_bRedraw = 0;
  label->m_strFrameFile = CString("frame.png");
  label->m_nFrameIndex = 2;
  label->m_nLineType = 2;
  label->m_dLineLength = 30;
  label->SetLineColor(0x123456);
  label->m_dScale = 1.5;
  label->m_nMinSize = 9;
  label->m_dMinViewingHeight = 100;
  label->m_nLockMode = 1;
  label->SetText(CString("Summit"));
  label->m_Description.m_bBold = 1;
  label->m_TextColor = 0x00FF00;
  label->m_BackColor = 0x0000FF;
  label->m_Description.m_dBackOpacity = 0.25;
  label->m_Description.m_nFontSize = 20;
  label->m_strTextImagePath = CString("pin.png");
  label->m_nJustification = 1;
  return label;
}

TEST_F(LabelFields, TextLabel) {
  const Row rows[] = {
      // The label base.
      // A new frame file starts at its first frame; no file has no frame.
      {0x20043, CFieldVariant("frame.png"), CFieldVariant("other.png"), 0x20044, CFieldVariant::Int(0)},
      {0x20043, CFieldVariant("frame.png"), CFieldVariant(""), 0x20044, CFieldVariant::Int(-1)},
      {0x20044, CFieldVariant::Int(2), CFieldVariant::Int(0)},
      {0x2003F, CFieldVariant::Int(2), CFieldVariant::Int(3)},
      {0x20040, CFieldVariant::Double(30), CFieldVariant::Double(45)},
      {0x20041, CFieldVariant::Unsigned(0x123456), CFieldVariant::Unsigned(0x654321)},
      {0x20042, Two(2, 1), Two(0, 2)},
      {0x20045, CFieldVariant::Double(1.5), CFieldVariant::Double(2)},
      {0x20046, CFieldVariant::Int(1), CFieldVariant::Int(0)},
      {0x20047, CFieldVariant::Double(100), CFieldVariant::Double(200)},
      {0x20064, CFieldVariant::Int(1), CFieldVariant::Int(0)},
      // The text label.
      {0x2004E, CFieldVariant::Int(1), CFieldVariant::Int(0)},
      {0x2004F, CFieldVariant::Int(0), CFieldVariant::Int(1)},
      {0x20050, CFieldVariant::Int(0), CFieldVariant::Int(1)},
      {0x2004A, CFieldVariant("Summit"), CFieldVariant("Valley")},
      {0x2004B, CFieldVariant::Unsigned(0x00FF00), CFieldVariant::Unsigned(0x0000FF)},
      {0x2004D, CFieldVariant("Arial"), CFieldVariant("Courier")},
      {0x20053, Opacity(0.25), Opacity(0.75)},
      {0x20052, CFieldVariant::Unsigned(0x0000FF), CFieldVariant::Unsigned(0xFFFFFF)},
      {0x2004C, CFieldVariant::Int(20), CFieldVariant::Int(24)},
      {0x20054, CFieldVariant("pin.png"), CFieldVariant("flag.png")},
      {0x20051, CFieldVariant::Int(1), CFieldVariant::Int(0)},
      // The stored alignment codes carry the relation to the image; the
      // alignment field gives them as the getters do.
      {0x20055, Two(2, 1), Two(-1, 2), 0x20056, Two(0, 2)},
      {0x20056, Two(2, 1), Two(0, 2), 0x20055, Two(0, 2)},
  };
  CheckRows(&MakeText, rows, std::size(rows));
}

std::unique_ptr<CLabel2> MakePicture() {
  auto label = std::make_unique<CPictureLabel>(0);
  label->m_bRedraw = 0;
  label->m_strImagePath = CString("pin.png");
  label->m_strFrameFile = CString("frame.png");
  label->m_nFrameIndex = 1;
  label->m_nMinSize = 9;
  return label;
}

TEST_F(LabelFields, PictureLabel) {
  const Row rows[] = {
      {0x20057, CFieldVariant("pin.png"), CFieldVariant("flag.png")},
      {0x20048, CFieldVariant::Int(9), CFieldVariant::Int(12), 0x20049, CFieldVariant::Int(12)},
      {0x20049, CFieldVariant::Int(9), CFieldVariant::Int(13), 0x20048, CFieldVariant::Int(13)},
  };
  CheckRows(&MakePicture, rows, std::size(rows));
}

}  // namespace
}  // namespace orvtest
