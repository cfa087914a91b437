// The classification entries that compute their value from the attribute
// value: a value range (an input range mapped onto an output range), a
// unique value (a number from the range, or from a hash of the text when
// there is no input range), a colour range (a colour between two colours)
// and a colour palette (a colour of a fixed table). The last three are the
// unique-value kinds.
//
// Attribute values come from layer data, so every computation answers for
// every input: the hash is unsigned (no overflow), results are limited to
// the 32-bit range (a result that is not a number gives the start), and a
// unique value whose end lies below its start stays between the two.
// Threads: the browser's thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/layers/classification/Classification.h"

class CClassificationValueRange : public CClassificationWithValue {
 public:
  Kind GetKind() const override { return kValueRange; }
  CClassXmlNode* Save(CClassXmlNode* valueNode, CClassXmlDocument& document) const override;
  using CClassificationWithValue::Save;
  // Reads "Start", "End", "MaxVal" and "MinVal" under "Value/Range"; a
  // missing "Start" or "End" throws CClassXmlError.
  void Load(CClassXmlNode& node) override;
  using CClassification::Load;
  void Init() override;
  void Copy(const CClassification& other) override;
  bool CheckCondition(CXMLTree* /*attributes*/) const override { return true; }

  // Stores the output range and the input range, then Init.
  void SetRange(const CFieldVariant& start, const CFieldVariant& end, double minimum, double maximum);

  CFieldVariant m_Start;
  CFieldVariant m_End;
  double m_dMin = 0;
  double m_dMax = 0;
  double m_dOutSpan = 0;
  int m_nOutSpan = 0;
  double m_dInSpan = 0;
};

class CClassificationUniqeValue : public CClassificationValueRange {
 public:
  Kind GetKind() const override { return kUniqeValue; }
  CClassXmlNode* Save(CClassXmlNode* valueNode, CClassXmlDocument& document) const override;
  using CClassificationValueRange::Save;
  int GetIcon() const override { return kUniqueIconResource; }
  void Init() override { CClassificationValueRange::Init(); }
  bool CheckCondition(CXMLTree* /*attributes*/) const override { return true; }
  // The generated value of the formula's value, as an integer.
  CFieldVariant GetGeneratedValue(CXMLTree* attributes) const;
  // The value generated from a text (a number, or a colour for the colour
  // kinds).
  virtual double GenerateUnique(const CString& text) const;

  // The sum over the text's characters c (signed 8-bit) of c + c * c, in
  // unsigned 32-bit arithmetic.
  static std::uint32_t GetHash(const CString& text);
};

class CClassificationColorRange : public CClassificationUniqeValue {
 public:
  Kind GetKind() const override { return kColorRange; }
  void Init() override;
  void Copy(const CClassification& other) override;
  double GenerateUnique(const CString& text) const override;

  std::uint8_t m_StartRed = 0, m_StartGreen = 0, m_StartBlue = 0;
  std::uint8_t m_EndRed = 0, m_EndGreen = 0, m_EndBlue = 0;
  int m_nDiffRed = 0, m_nDiffGreen = 0, m_nDiffBlue = 0;
};

class CClassificationColorPalette : public CClassificationUniqeValue {
 public:
  Kind GetKind() const override { return kColorPalette; }
  CClassXmlNode* Save(CClassXmlNode* valueNode, CClassXmlDocument& document) const override;
  using CClassificationUniqeValue::Save;
  // The base fields only.
  void Load(CClassXmlNode& node) override { CClassification::Load(node); }
  using CClassification::Load;
  double GenerateUnique(const CString& text) const override;

  // 256 distinct 0xBBGGRR colours.
  static const std::array<std::uint32_t, 256>& m_DefaultPal();
};
