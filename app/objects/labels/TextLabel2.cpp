/*
 * Turns a text with its font, colours and optional image into an engine sign. The content lives in
 * m_Description; setters write to it and redraw, and Draw destroys the old sign, gathers
 * description, frame and packed alignment into the engine's record, creates a new sign and leaves
 * the rest to CLabel2::Draw. The two text alignment codes also tell whether the text is placed
 * relative to the image, a negative one meaning that it is not. Loading resolves store indexes to
 * paths before it draws, and saving puts text and image into the store before the record is
 * written.
 */
#include "app/objects/labels/TextLabel2.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/shared/Paths.h"
#include "app/objects/fields/FieldRegistry.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/store/Army2.h"

namespace {

constexpr const char* kTagImage = "Img";
constexpr const char* kTagTextImageSource = "TxtImgSrc";
// Text and background colours whose components all lie below this are
// lifted to it (a black sign would read as transparent to the engine).
constexpr int kDarkestComponent = 13;
constexpr int kLargestFontSize = 200;

bool ValidCode(int code) { return code >= 0 && code <= 2; }

}  // namespace

CTextLabel2::CTextLabel2(int kind) : CLabel2(kind) {
  m_strName = OvMakeIndexedName("New Text Label");
  m_nSourceType = kSourceText;
  m_bLimitGrowth = 1;
  m_Description.m_strFontName = "Arial";
  m_Description.m_nFontSize = -16;
  // Colours are fractions of 256, so full strength is 255/256: it packs back to 255, whereas 1.0
  // would scale to 256 and be masked to 0. The grey background does not show until the opacity is
  // raised from 0.
  m_Description.m_dTextRed = m_Description.m_dTextGreen = m_Description.m_dTextBlue = 255.0 / 256.0;
  m_Description.m_dBackRed = m_Description.m_dBackGreen = m_Description.m_dBackBlue = 128.0 / 256.0;
  m_Description.m_dBackOpacity = 0.0;
}

CMoveable2* CTextLabel2::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CTextLabel2(kind)); }

namespace {

constexpr unsigned kFieldText = 0x2004A;
constexpr unsigned kFieldTextColor = 0x2004B;
constexpr unsigned kFieldFontSize = 0x2004C;
constexpr unsigned kFieldFontName = 0x2004D;
constexpr unsigned kFieldBold = 0x2004E;
constexpr unsigned kFieldUnderline = 0x2004F;
constexpr unsigned kFieldItalic = 0x20050;
constexpr unsigned kFieldJustification = 0x20051;
constexpr unsigned kFieldBackColor = 0x20052;
constexpr unsigned kFieldBackOpacity = 0x20053;
constexpr unsigned kFieldImageFile = 0x20054;
constexpr unsigned kFieldRelativeToImage = 0x20055;
constexpr unsigned kFieldTextAlignment = 0x20056;

// Font name, font size, image and alignment have no binding here; PropFieldUpdateData handles them
// itself.
void BindTextLabelFields(CMapField& r) {
  r.Bind<CTextLabel2>(kFieldJustification, &CTextLabel2::SetTextJustification);
  r.Bind<CTextLabel2>(kFieldBackColor, &CTextLabel2::SetTextBackgroundColor);
  r.Bind<CTextLabel2>(kFieldBackOpacity, &CTextLabel2::SetFillOpacity);
  r.Bind<CTextLabel2>(kFieldBold, &CTextLabel2::SetTextBold);
  r.Bind<CTextLabel2>(kFieldUnderline, &CTextLabel2::SetTextUnderline);
  r.Bind<CTextLabel2>(kFieldItalic, &CTextLabel2::SetTextItalic);
  r.Bind<CTextLabel2>(kFieldText, &CTextLabel2::SetText);
  r.Bind<CTextLabel2>(kFieldTextColor, &CTextLabel2::SetTextForegroundColor);
}

const int kTextLabelFieldsRegistered = CMapField::AddRegistrar(&BindTextLabelFields);

}  // namespace

void CTextLabel2::PropFieldUpdateData(CFieldValueMap* map) {
  (void)kTextLabelFieldsRegistered;
  CLabel2::PropFieldUpdateData(map);
  if (map->IsQuery()) {
    map->SetAt(kFieldBold, CFieldVariant::Int(m_Description.m_bBold));
    map->SetAt(kFieldUnderline, CFieldVariant::Int(m_Description.m_bUnderline));
    map->SetAt(kFieldItalic, CFieldVariant::Int(m_Description.m_bItalic));
    map->SetAt(kFieldText, CFieldVariant::Text(GetText()));
    map->SetAt(kFieldTextColor, CFieldVariant::Unsigned(static_cast<std::uint32_t>(m_TextColor)));
    map->SetAt(kFieldFontName, CFieldVariant::Text(m_Description.m_strFontName));
    // The second part matches SetFillOpacity's percent argument. A stored 0.5 survives it
    // unchanged, since only values above 1 are divided.
    map->SetAt(kFieldBackOpacity, CFieldVariant::Double(m_Description.m_dBackOpacity),
               CFieldVariant::Int(1), CFieldVariant());
    map->SetAt(kFieldBackColor, CFieldVariant::Unsigned(static_cast<std::uint32_t>(m_BackColor)));
    map->SetAt(kFieldFontSize, CFieldVariant::Int(m_Description.m_nFontSize));
    map->SetAt(kFieldImageFile, CFieldVariant::Text(m_strTextImagePath));
    map->SetAt(kFieldJustification, CFieldVariant::Int(m_nJustification));
    // The stored codes, which also say whether the text is placed relative
    // to the image, and the alignment as the getters give it.
    map->SetAt(kFieldRelativeToImage, CFieldVariant::Int(m_nTextHorizontal),
               CFieldVariant::Int(m_nTextVertical), CFieldVariant());
    map->SetAt(kFieldTextAlignment, CFieldVariant::Int(GetTextAlignHorizontal()),
               CFieldVariant::Int(GetTextAlignVertical()), CFieldVariant());
    return;
  }
  for (unsigned id : {kFieldBold, kFieldUnderline, kFieldItalic, kFieldText, kFieldTextColor})
    CMapField::Apply<CTextLabel2>(this, *map, id);
  map->UpdateValue(kFieldFontName, m_Description.m_strFontName);
  CMapField::Apply<CTextLabel2>(this, *map, kFieldBackOpacity);
  CMapField::Apply<CTextLabel2>(this, *map, kFieldBackColor);
  map->UpdateValue(kFieldFontSize, m_Description.m_nFontSize);
  map->UpdateValue(kFieldImageFile, m_strTextImagePath);
  CMapField::Apply<CTextLabel2>(this, *map, kFieldJustification);
  // The raw codes go in first, because their signs decide how the alignment setters below store
  // what they are given.
  map->UpdateValue(kFieldRelativeToImage, m_nTextHorizontal, m_nTextVertical);
  // The alignment arrives as the getters' codes; the setters store them
  // in the encoding that keeps the relation to the image, where storing
  // them in place would lose it.
  int horizontal = GetTextAlignHorizontal();
  int vertical = GetTextAlignVertical();
  if (map->UpdateValue(kFieldTextAlignment, horizontal, vertical)) {
    SetTextAlignHorizontal(horizontal);
    SetTextAlignVertical(vertical);
  }
}

// --- Colours ---

unsigned long CTextLabel2::LiftColor(unsigned long color, double& red, double& green, double& blue) {
  int r = static_cast<int>(color & 0xFF), g = static_cast<int>((color >> 8) & 0xFF),
      b = static_cast<int>((color >> 16) & 0xFF);
  // The lift needs all three components below 13: 0x000000 and 0x000005 both become 0x0D0D0D,
  // while 0x00000E keeps its red of 14. The fractions and the returned colour both hold the lifted
  // value.
  if (r < kDarkestComponent && g < kDarkestComponent && b < kDarkestComponent) r = g = b = kDarkestComponent;
  red = r / 256.0;
  green = g / 256.0;
  blue = b / 256.0;
  return static_cast<unsigned long>(r) | (static_cast<unsigned long>(g) << 8) | (static_cast<unsigned long>(b) << 16);
}

// Reverses the division in LiftColor: 0.5 gives 128, and a remainder is cut off, not rounded. Red
// ends up in the lowest byte.
unsigned long CTextLabel2::PackFractions(double red, double green, double blue) {
  auto component = [](double fraction) {
    const double scaled = fraction * 256.0;
    // A fraction no whole number can hold (a text entry's 1e70, say) counts
    // as 0, as a non-finite one does: converting it would be undefined.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) return 0ul;
    return static_cast<unsigned long>(static_cast<long long>(scaled)) & 0xFF;
  };
  return component(red) | (component(green) << 8) | (component(blue) << 16);
}

int CTextLabel2::SetTextForegroundColor(unsigned long color) {
  m_TextColor =
      LiftColor(color, m_Description.m_dTextRed, m_Description.m_dTextGreen, m_Description.m_dTextBlue);
  return Redraw();
}

int CTextLabel2::SetTextBackgroundColor(unsigned long color) {
  m_BackColor =
      LiftColor(color, m_Description.m_dBackRed, m_Description.m_dBackGreen, m_Description.m_dBackBlue);
  return Redraw();
}

// With percent set, 50 becomes 0.5 and 250 is clamped to 1, but 1 stays 1 and means opaque, not
// one percent. Without it, 50 is clamped to 1. The value -1 passes unclamped.
void CTextLabel2::SetFillOpacity(double value, int percent) {
  // A page's NaN or infinity would pass the clamp and reach the engine's
  // colour packing: it changes nothing.
  if (!std::isfinite(value)) return;
  if (percent && value > 1) value /= 100.0;
  if (value != -1) value = value < 0 ? 0 : value > 1 ? 1 : value;
  m_Description.m_dBackOpacity = value;
  Redraw();
}

// --- Text and font ---

int CTextLabel2::SetText(const CString& text) {
  // Calls Draw and not Redraw, so it also makes the sign when there is none yet, provided redraw
  // is on.
  m_strText = text;
  m_Description.SetText(text);
  return Draw();
}

// A load fills the description but not m_strText, so the description's text takes precedence and
// refreshes the cached string on the way.
CString CTextLabel2::GetText() {
  if (m_Description.HasText()) m_strText = m_Description.GetText();
  return m_strText;
}

// Replaces the base's image setter with another target: the path is that of the image shown with
// the text. Like SetText it can make the first sign, and it returns 1 whatever Draw answers.
int CTextLabel2::SetImage(CString path) {
  if (!path.IsEmpty()) path.TrimLeft(" \t\r\n").TrimRight(" \t\r\n");
  m_strTextImagePath = path;
  Draw();
  return 1;
}

int CTextLabel2::SetFont(const CString& name) {
  m_Description.m_strFontName = name;
  return Redraw();
}

// A size of 0 or above 200 is ignored and still answered with 1. Negative sizes pass; the
// constructor's own default is -16.
int CTextLabel2::SetFontSize(int size) {
  if (size == 0 || size > kLargestFontSize) return 1;
  m_Description.m_nFontSize = size;
  return Redraw();
}

// The flags keep their bit values, so italic is stored as 2 and underline as 4; test them for
// non-zero, as GetFontStyle does. Bits 5 store bold 1 and underline 4 and read back as 5.
int CTextLabel2::SetFontStyle(unsigned bits) {
  m_Description.m_bBold = static_cast<int>(bits & 1);
  m_Description.m_bItalic = static_cast<int>(bits & 2);
  m_Description.m_bUnderline = static_cast<int>(bits & 4);
  return Redraw();
}

int CTextLabel2::GetFontStyle() const {
  return (m_Description.m_bBold ? 1 : 0) + (m_Description.m_bItalic ? 2 : 0) + (m_Description.m_bUnderline ? 4 : 0);
}

int CTextLabel2::SetTextBold(int on) {
  m_Description.m_bBold = on;
  return Redraw();
}

int CTextLabel2::SetTextItalic(int on) {
  m_Description.m_bItalic = on;
  return Redraw();
}

int CTextLabel2::SetTextUnderline(int on) {
  m_Description.m_bUnderline = on;
  return Redraw();
}

// --- Text alignment ---

int CTextLabel2::SetTextRelativeToImage(int on) {
  // Switching the relation off turns 0 into -1 and 1 into -2, and switching it on turns them back.
  // Code 2 has no negative form, so the other code must carry the mark: (0, 2) becomes (-1, 2),
  // but (2, 2) stays as it is.
  for (int* code : {&m_nTextHorizontal, &m_nTextVertical}) {
    if (on)
      *code = *code == -1 ? 0 : *code == -2 ? 1 : *code;
    else
      *code = *code == 0 ? -1 : *code == 1 ? -2 : *code;
  }
  return Redraw();
}

// Stores value in the encoding the pair already uses. With both codes non-negative it goes in as
// it is; otherwise 0 and 1 become -1 and -2, and 2 is taken only while the other code is not 2,
// because (2, 2) would lose the mark. From (-1, -2), setting the first to 2 gives (2, -2), and a 2
// for the second is then ignored.
void CTextLabel2::AlignOne(int& code, int other, int value) {
  if (code >= 0 && other >= 0) {
    code = value;
  } else if (value == 0) {
    code = -1;
  } else if (value == 1) {
    code = -2;
  } else if (other != 2) {
    code = 2;
  }
}

int CTextLabel2::SetTextAlignHorizontal(int code) {
  if (!ValidCode(code)) return 1;
  AlignOne(m_nTextHorizontal, m_nTextVertical, code);
  return Redraw();
}

int CTextLabel2::SetTextAlignVertical(int code) {
  if (!ValidCode(code)) return 1;
  AlignOne(m_nTextVertical, m_nTextHorizontal, code);
  return Redraw();
}

int CTextLabel2::SetTextJustification(int code) {
  if (!ValidCode(code)) return 1;
  m_nJustification = code;
  return Redraw();
}

// Packs the justification into the tens and the horizontal code into the units, under the code's
// sign: horizontal 1 with justification 2 gives 21, and -2 with 1 gives -12.
int CTextLabel2::AlignmentCode() const {
  return m_nTextHorizontal >= 0 ? m_nTextHorizontal + 10 * m_nJustification
                                : m_nTextHorizontal - 10 * m_nJustification;
}

// --- The record ---

CString CTextLabel2::GetStringToSave() {
  if (CArmy2* store = Store()) {
    // The base writes m_nSourceIndex into the record, so the text must be in the store before the
    // base is called. Without a store both indexes keep their former values.
    m_nSourceIndex = store->AddText(m_Description);
    m_nImageIndex = m_strTextImagePath.IsEmpty() ? -1 : store->AddImage(m_strTextImagePath);
  }
  CString image;
  image.Format(" (%s) %d %d %d %d", kTagImage, m_nImageIndex, m_nTextVertical, m_nTextHorizontal, m_nJustification);
  return CLabel2::GetStringToSave() + image;
}

int CTextLabel2::Load(const CString& record) {
  CArmy2* store = Store();
  {
    CProfile profile;
    profile.SetBuffer(record);
    try {
      if (profile.SetLabelInBuffer(CString(kTagTextImageSource))) {
        CString image;
        profile.GetStringFromBuffer(image);
        m_nImageIndex = store ? store->AddImage(image) : -1;
        profile.GetIntegerFromBuffer(&m_nTextVertical);
        profile.GetIntegerFromBuffer(&m_nTextHorizontal);
        profile.GetIntegerFromBuffer(&m_nJustification);
      }
      // Read second, so where a record has both parts this one replaces the values of the inline
      // one.
      if (profile.SetLabelInBuffer(CString(kTagImage))) {
        profile.GetIntegerFromBuffer(&m_nImageIndex);
        profile.GetIntegerFromBuffer(&m_nTextVertical);
        profile.GetIntegerFromBuffer(&m_nTextHorizontal);
        profile.GetIntegerFromBuffer(&m_nJustification);
      }
    } catch (const CProfileError&) {
      // A malformed part does not fail the load: the three codes get fixed values, while the image
      // index keeps whatever it held when the error came.
      m_nTextHorizontal = 2;
      m_nTextVertical = 1;
      m_nJustification = 2;
    }
  }
  if (!CLabel2::Load(record)) return 0;
  // The paths can be looked up only now: the base load settles the frame's index, and the parts
  // read above settle the image's.
  m_strFrameFile = store ? store->GetImage(m_nFrameImageIndex) : CString();
  m_strTextImagePath = store ? store->GetImage(m_nImageIndex) : CString();
  // A loaded description carries fractions, so the packed colours that the property map reports
  // are worked out from them.
  m_BackColor = PackFractions(m_Description.m_dBackRed, m_Description.m_dBackGreen, m_Description.m_dBackBlue);
  m_TextColor = PackFractions(m_Description.m_dTextRed, m_Description.m_dTextGreen, m_Description.m_dTextBlue);
  return Draw();
}

// --- Drawing ---

int CTextLabel2::Draw() {
  if (!m_bRedraw) return 1;
  // The sign is replaced as a whole, and the old one goes first, so a failed creation below does
  // not bring it back.
  if (m_Label.GetInstance()) m_Label.Destroy();
  CArmy2* store = Store();
  m_Description.m_hFont = store ? store->GetFontManager().GetFont(m_Description.m_strFontName,
                                                                  m_Description.m_nFontSize, m_Description.m_bBold,
                                                                  m_Description.m_bItalic, m_Description.m_bUnderline)
                                : nullptr;
  m_Description.m_nTextVerticalAlign = m_nTextVertical;
  m_Description.m_nAlignCode = AlignmentCode();
  // Points into m_strTextImagePath's own buffer, so it is good until that string changes and is
  // set anew at each rebuild.
  m_Description.m_pImagePath = m_strTextImagePath.IsEmpty() ? nullptr : static_cast<const char*>(m_strTextImagePath);
  FillFrameStruct();

  // The engine's record of the description; the bridge copies what it
  // keeps.
  std::string text = static_cast<const char*>(m_Description.GetText());
  _LomixLabel record;
  record.text = m_Description.HasText() ? text.data() : nullptr;
  record.textRed = m_Description.m_dTextRed;
  record.textGreen = m_Description.m_dTextGreen;
  record.textBlue = m_Description.m_dTextBlue;
  record.backRed = m_Description.m_dBackRed;
  record.backGreen = m_Description.m_dBackGreen;
  record.backBlue = m_Description.m_dBackBlue;
  record.backOpacity = m_Description.m_dBackOpacity;
  record.imagePath = const_cast<char*>(m_Description.m_pImagePath);
  record.fixedWidth = m_Description.m_nFirst;
  record.fixedHeight = m_Description.m_nSecond;
  record.verticalCode = m_Description.m_nTextVerticalAlign;
  record.horizontalCode = m_Description.m_nAlignCode;
  record.font = reinterpret_cast<unsigned long>(m_Description.m_hFont);
  if (!m_Label.CreateTextLabel(&record, m_dX, EngineHeight(), m_dY, m_dScale, m_nPivotVertical, m_nPivotHorizontal,
                               m_Frame))
    return 0;
  return CLabel2::Draw();
}

// --- The script factory ---

int CTextLabel2::ComCreateTextLabel(double x, double y, double height, const LabelStruct* description,
                                    HeightStyleCode heightType, unsigned long parent, CString name,
                                    CTextLabel2** out) {
  auto* label = new CTextLabel2(0);
  if (name.IsEmpty()) name = label->m_strName;
  // With redraw off Draw returns at once, so the setters below store their values without building
  // a sign at each step.
  label->SetRedraw(0);
  label->Init(name, parent, CString(), kDefaultRadius, -1);
  // SetPosition files the height by the current height type, so the type has to come first.
  label->SetHeightType(heightType, 0, 2);
  label->SetPosition(x, y, height, 0, 0, 0);
  CArmy2* store = Store();
  // A store that takes the label holds it from here on; otherwise the caller gets it through out
  // and must own it.
  const bool held = store && store->AddToArmy(label, nullptr) != CArmy2::kNoObject;
  if (!held && !out) {
    // Neither the store nor the caller would own it.
    delete label;
    return 0;
  }
  label->SetText(CString());
  // The marker text some callers put in a description has no meaning here:
  // a description is applied whatever its text.
  if (const LabelStruct* d = description) {
    // The type precedes the length because types 0 and 1 set a length of their own. For the
    // guarded numbers and colours -1 means not given, except for the scale, where 0 does.
    label->SetLineToGroundType(d->lineToGroundType);
    if (d->lineColor != static_cast<unsigned long>(-1)) label->SetLineColor(d->lineColor);
    if (d->lineLength != -1) label->SetLineToGroundLength(d->lineLength);
    label->SetText(CString(d->text ? d->text : ""));
    if (d->textColor != static_cast<unsigned long>(-1)) label->SetTextForegroundColor(d->textColor);
    if (d->backgroundColor != static_cast<unsigned long>(-1)) label->SetTextBackgroundColor(d->backgroundColor);
    // The opacity is passed as a fraction, so a 50 here would be clamped to 1.
    if (d->backgroundOpacity != -1) label->SetFillOpacity(d->backgroundOpacity, 0);
    if (d->fontName && *d->fontName) label->SetFont(CString(d->fontName));
    if (d->fontSize != -1) label->SetFontSize(d->fontSize);
    if (d->fontStyle != -1) label->SetFontStyle(static_cast<unsigned>(d->fontStyle));
    if (d->imageFile && *d->imageFile) label->SetImage(CString(d->imageFile));
    if (d->frameFile && *d->frameFile) label->SetFrame(CString(d->frameFile), d->frameNumber == -1 ? 0 : d->frameNumber);
    if (d->scale != 0) label->SetScale(d->scale);
    label->SetLimitGrowth(d->limitGrowth);
    if (d->minViewingHeight != -1) label->SetMinViewingHeight(d->minViewingHeight);
    if (d->minSize != -1) label->SetMinSize(d->minSize);
    // Must come before the alignments, which are stored by the relation in force. The other way
    // round, alignments (2, 2) could go in unmarked, and switching the relation off would then
    // change nothing.
    label->SetTextRelativeToImage(d->textRelativeToImage);
    label->SetTextAlignHorizontal(d->textAlignHorizontal);
    label->SetTextAlignVertical(d->textAlignVertical);
    label->SetTextJustification(d->textJustification);
    // The pivot setters ignore codes outside 0 to 2, so a -1 here leaves the label's default in
    // place.
    label->SetPivotAlignHorizontal(d->pivotHorizontal);
    label->SetPivotAlignVertical(d->pivotVertical);
  }
  label->SetRedraw(1);
  if (out) *out = label;
  return 0;
}
