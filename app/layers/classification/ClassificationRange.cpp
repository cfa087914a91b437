/*
 * Generates a number or a 0xBBGGRR colour from the text of an evaluated formula, and keeps the
 * limits that steer this in the layer's XML. Load and SetRange store the output and input limits
 * and then call Init, which derives the spans that GenerateUnique reads, so a change to a limit
 * takes effect only after Init. A non-zero input span selects linear mapping of the number in the
 * text; a zero span selects a hash of the text. The palette kind uses neither span and picks from
 * a fixed table.
 */
#include "app/layers/classification/ClassificationRange.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A double as a 32-bit integer: truncated, saturated at the range's ends;
// not a number gives fallback.
int Saturate(double value, int fallback) {
  // This must come first: every comparison with NaN is false, so it would reach the cast, which is
  // undefined for values an int cannot hold.
  if (std::isnan(value)) return fallback;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(value);
}

// A text read as an integer: its leading sign and digits, 0 without any,
// saturated to the 32-bit range.
double ReadLeadingInteger(const CString& text) {
  // On overflow strtoll returns the end of its own range, which the clamp then brings to the
  // 32-bit end. "12.7" gives 12 and "abc" gives 0.
  const long long value = std::strtoll(static_cast<const char*>(text), nullptr, 10);
  return static_cast<double>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

CString NumberText(double value) {
  char buffer[40];
  // Seventeen significant digits let strtod in Load restore exactly the same double.
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return CString(buffer);
}

// The remainder of hash by a non-zero span, taking the span's sign: a
// negative span counts down from the start.
double SignedRemainder(std::uint32_t hash, long long span) {
  // The span is widened to long long so that negating INT_MIN does not overflow. The caller must
  // rule out zero; hash 10 with span -4 gives -2.
  const long long magnitude = span < 0 ? -span : span;
  const auto remainder = static_cast<long long>(hash % static_cast<std::uint64_t>(magnitude));
  return static_cast<double>(span < 0 ? -remainder : remainder);
}

}  // namespace

// ---- CClassificationValueRange ----

CClassXmlNode* CClassificationValueRange::Save(CClassXmlNode* valueNode, CClassXmlDocument& document) const {
  // The node passed in becomes the first child of "Range", ahead of the limits, and the base class
  // then receives "Range" as its value node.
  CClassXmlNode* range = document.CreateElement("Range");
  if (!range) return nullptr;
  AppendIfAny(range, valueNode);
  AppendIfAny(range, CreateTextElement(document, "Start", m_Start.ToString()));
  AppendIfAny(range, CreateTextElement(document, "End", m_End.ToString()));
  AppendIfAny(range, CreateTextElement(document, "MaxVal", NumberText(m_dMax)));
  AppendIfAny(range, CreateTextElement(document, "MinVal", NumberText(m_dMin)));
  return CClassificationWithValue::Save(range, document);
}

// Both required nodes are checked before any limit is assigned, so a throw here leaves the old
// limits, although the base fields are already read. A missing "MaxVal" or "MinVal" keeps the
// member's present value.
void CClassificationValueRange::Load(CClassXmlNode& node) {
  CClassification::Load(node);
  CClassXmlNode* start = node.SelectSingleNode("Value/Range/Start");
  CClassXmlNode* end = node.SelectSingleNode("Value/Range/End");
  if (!start || !end) throw CClassXmlError("A range without its start or end");
  m_Start = CFieldVariant::Text(start->GetText());
  m_End = CFieldVariant::Text(end->GetText());
  if (CClassXmlNode* maximum = node.SelectSingleNode("Value/Range/MaxVal")) {
    m_dMax = std::strtod(maximum->GetText(), nullptr);
  }
  if (CClassXmlNode* minimum = node.SelectSingleNode("Value/Range/MinVal")) {
    m_dMin = std::strtod(minimum->GetText(), nullptr);
  }
  // Init is virtual, so a colour range also refreshes its channels here.
  Init();
}

// Start 10, end 20, minimum 0 and maximum 100 give an output span of 10 and an input span of 100.
// The integer span drops fractions, so an output span of 0.5 becomes 0 there and the hash is then
// used without a remainder.
void CClassificationValueRange::Init() {
  m_dOutSpan = m_End.ToDouble() - m_Start.ToDouble();
  m_nOutSpan = Saturate(m_dOutSpan, 0);
  m_dInSpan = m_dMax - m_dMin;
}

// The spans are copied along with the limits, so no Init is needed afterwards. An object of a kind
// without a range hands over only the base fields.
void CClassificationValueRange::Copy(const CClassification& other) {
  CClassification::Copy(other);
  const auto* range = dynamic_cast<const CClassificationValueRange*>(&other);
  if (!range || range == this) return;
  m_Start = range->m_Start;
  m_End = range->m_End;
  m_dMin = range->m_dMin;
  m_dMax = range->m_dMax;
  m_dOutSpan = range->m_dOutSpan;
  m_nOutSpan = range->m_nOutSpan;
  m_dInSpan = range->m_dInSpan;
}

void CClassificationValueRange::SetRange(const CFieldVariant& start, const CFieldVariant& end, double minimum,
                                         double maximum) {
  m_Start = start;
  m_End = end;
  m_dMin = minimum;
  m_dMax = maximum;
  Init();
}

// ---- CClassificationUniqeValue ----

CClassXmlNode* CClassificationUniqeValue::Save(CClassXmlNode* /*valueNode*/, CClassXmlDocument& document) const {
  // The empty "Unique" element ends up inside "Range", because the base Save appends the node it
  // is given there.
  CClassXmlNode* unique = document.CreateElement("Unique");
  if (!unique) return nullptr;
  return CClassificationValueRange::Save(unique, document);
}

// The sum ignores the order of the characters, so "AB" and "BA" both give 4290 + 4422 = 8712. An
// empty text gives 0.
std::uint32_t CClassificationUniqeValue::GetHash(const CString& text) {
  std::uint32_t hash = 0;
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    // c + c * c is never negative for a signed 8-bit c.
    const int c = static_cast<signed char>(text.GetAt(i));
    hash += static_cast<std::uint32_t>(c + c * c);
  }
  return hash;
}

// GenerateUnique is virtual, so the colour kinds return their packed colour through this same
// path.
CFieldVariant CClassificationUniqeValue::GetGeneratedValue(CXMLTree* attributes) const {
  const double value = GenerateUnique(m_Formula.GetValue(attributes).ToString());
  return CFieldVariant::Int(Saturate(value, m_Start.ToInt()));
}

double CClassificationUniqeValue::GenerateUnique(const CString& text) const {
  const double start = m_Start.ToDouble();
  const double end = m_End.ToDouble();
  double result = 0;
  // With input 0 to 100 and output 10 to 20, "50" gives 15, "150" gives 25 and is cut to 20, and
  // "-50" gives 5.
  if (m_dInSpan != 0) {
    // A result above the end gives the end value itself, whichever way the
    // output range runs; nothing limits results below the start.
    result = (ReadLeadingInteger(text) - m_dMin) / m_dInSpan * m_dOutSpan + start;
    return result > end ? end : result;
  }
  // With start 10 and end 20, "AB" hashes to 8712, whose remainder by 10 is 2, so the result is
  // 12. The remainder stays below the span, so the end itself is not produced.
  const std::uint32_t hash = GetHash(text);
  result = m_nOutSpan != 0 ? start + SignedRemainder(hash, m_nOutSpan) : static_cast<double>(hash);
  // A hash under an end below its start would leave the output range (an
  // error in the data): it is kept between the two.
  if (end < start) result = std::clamp(result, end, start);
  return result;
}

// ---- CClassificationColorRange ----

void CClassificationColorRange::Init() {
  // The base goes first because the test of m_dInSpan below needs the fresh span.
  CClassificationUniqeValue::Init();
  const auto start = static_cast<std::uint32_t>(m_Start.ToULong());
  const auto end = static_cast<std::uint32_t>(m_End.ToULong());
  m_StartRed = static_cast<std::uint8_t>(start & 0xFF);
  m_StartGreen = static_cast<std::uint8_t>((start >> 8) & 0xFF);
  m_StartBlue = static_cast<std::uint8_t>((start >> 16) & 0xFF);
  m_EndRed = static_cast<std::uint8_t>(end & 0xFF);
  m_EndGreen = static_cast<std::uint8_t>((end >> 8) & 0xFF);
  m_EndBlue = static_cast<std::uint8_t>((end >> 16) & 0xFF);
  m_nDiffRed = m_EndRed - m_StartRed;
  m_nDiffGreen = m_EndGreen - m_StartGreen;
  m_nDiffBlue = m_EndBlue - m_StartBlue;
  // Only the hash uses the differences as divisors, and a remainder by 1 is 0, so an equal channel
  // keeps its start. With an input range a difference must stay 0, or the channel would move at
  // the maximum.
  if (m_dInSpan == 0) {
    for (int* diff : {&m_nDiffRed, &m_nDiffGreen, &m_nDiffBlue}) {
      if (*diff == 0) *diff = 1;
    }
  }
}

// The channels and differences are derived in Init, which is not run here, so they have to be
// copied too.
void CClassificationColorRange::Copy(const CClassification& other) {
  CClassificationValueRange::Copy(other);
  const auto* range = dynamic_cast<const CClassificationColorRange*>(&other);
  if (!range || range == this) return;
  m_StartRed = range->m_StartRed;
  m_StartGreen = range->m_StartGreen;
  m_StartBlue = range->m_StartBlue;
  m_EndRed = range->m_EndRed;
  m_EndGreen = range->m_EndGreen;
  m_EndBlue = range->m_EndBlue;
  m_nDiffRed = range->m_nDiffRed;
  m_nDiffGreen = range->m_nDiffGreen;
  m_nDiffBlue = range->m_nDiffBlue;
}

double CClassificationColorRange::GenerateUnique(const CString& text) const {
  const auto colour = [](int red, int green, int blue) {
    return static_cast<double>((red & 0xFF) + (green & 0xFF) * 256 + (blue & 0xFF) * 65536);
  };
  if (m_dInSpan != 0) {
    const double v = ReadLeadingInteger(text);
    // The negated comparison below also catches a NaN position, which t < 0 would let through.
    // With minimum 0, maximum 100 and red running from 0 to 200, "25" gives t = 0.25 and red 50.
    const double t = (v - m_dMin) / m_dInSpan;
    // At or below the minimum (or with no sensible position) the start.
    if (v <= m_dMin || !(t >= 0)) return colour(m_StartRed, m_StartGreen, m_StartBlue);
    if (t > 1.0) return colour(m_EndRed, m_EndGreen, m_EndBlue);
    return colour(m_StartRed + static_cast<int>(m_nDiffRed * t), m_StartGreen + static_cast<int>(m_nDiffGreen * t),
                  m_StartBlue + static_cast<int>(m_nDiffBlue * t));
  }
  const std::uint32_t hash = GetHash(text);
  // One hash drives all three channels, each with its own divisor: 8712 with a difference of 100
  // adds 12.
  const auto step = [hash](int diff) {
    const auto magnitude = static_cast<std::uint32_t>(diff < 0 ? -diff : (diff == 0 ? 1 : diff));
    return static_cast<int>(hash % magnitude);
  };
  return colour(m_StartRed + step(m_nDiffRed), m_StartGreen + step(m_nDiffGreen), m_StartBlue + step(m_nDiffBlue));
}

// ---- CClassificationColorPalette ----

CClassXmlNode* CClassificationColorPalette::Save(CClassXmlNode* /*valueNode*/, CClassXmlDocument& document) const {
  // No "Range" is written for a palette, which is why its Load reads the base fields only: the
  // range's Load would throw without a start and end.
  CClassXmlNode* unique = document.CreateElement("Unique");
  if (!unique) return nullptr;
  return CClassificationWithValue::Save(unique, document);
}

double CClassificationColorPalette::GenerateUnique(const CString& text) const {
  // "AB" hashes to 8712, and 8712 % 256 = 8 selects entry 8.
  return static_cast<double>(m_DefaultPal()[GetHash(text) % 256]);
}

const std::array<std::uint32_t, 256>& CClassificationColorPalette::m_DefaultPal() {
  // The table is built once, on the first call, and the returned reference stays valid afterwards.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> colours{};
    std::array<bool, 256> fixed{};
    const std::uint32_t first[] = {0x8000FF, 0xE5D800, 0x00FFFF, 0x0080FF, 0x40FF00, 0x992A56, 0x9933E5, 0xFF00FF};
    for (int i = 0; i < 8; ++i) {
      colours[static_cast<std::size_t>(i)] = first[i];
      fixed[static_cast<std::size_t>(i)] = true;
    }
    // Entries 180 and 255 are set before the loop so that no generated colour can repeat them.
    colours[180] = 0x808000;
    fixed[180] = true;
    colours[255] = 0xC08080;
    fixed[255] = true;
    const auto taken = [&colours, &fixed](std::uint32_t colour) {
      for (std::size_t i = 0; i < colours.size(); ++i) {
        // Unfilled entries still hold 0, so the flag keeps them from counting as a colour in use.
        if (fixed[i] && colours[i] == colour) return true;
      }
      return false;
    };
    // The other entries: colours spread over the cube by a multiplicative
    // step, skipping any colour the table holds already.
    std::uint32_t k = 1;
    for (std::size_t i = 0; i < colours.size(); ++i) {
      if (fixed[i]) continue;
      std::uint32_t colour = 0;
      do {
        // The product wraps at 32 bits and the shift leaves a 24-bit colour. k advances on a
        // rejected colour too, so the next try differs; k = 1 gives 0x9E3779.
        colour = (k++ * 2654435761u) >> 8;
      } while (taken(colour));
      colours[i] = colour;
      fixed[i] = true;
    }
    return colours;
  }();
  return table;
}
