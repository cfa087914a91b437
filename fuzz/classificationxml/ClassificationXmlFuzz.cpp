// Fuzz target of classification XML: the first byte picks the field and
// the attribute types, the rest up to a zero byte is XML text read as one
// classification and as a layer's list of classifications (through the
// working document service), and what follows the zero byte gives the
// attribute values. Every list read is then looked up, applied to a value
// map, written and read back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/layers/classification/ClassificationMap.h"
#include "app/objects/fields/FieldValueMap.h"
#include "tests/support/classxml/ExpatClassXml.h"
#include "wximpl/xml/XMLTree.h"

namespace {

// Field ids of each value type, one a colour, one a compound field's part,
// one with a conversion callback, one that is no field.
constexpr unsigned kFields[] = {0x20013, 0x20001, 0x20028, 0x20004, 0x20063, 0x1FFFF, 0x20062, 0x2FFFF};

// An attribute tree of the attributes a, b, k, v and name, their types and
// texts taken from data (letters, digits, signs and points only).
std::unique_ptr<CXMLTree> MakeAttributes(unsigned types, const std::string& data) {
  static const char* const kNames[] = {"a", "b", "k", "v", "name"};
  std::string fields;
  std::size_t at = 0;
  for (int i = 0; i < 5; ++i) {
    std::string value;
    while (at < data.size() && data[at] != ',') {
      const char c = data[at++];
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' ||
          c == '+')
        value += c;
    }
    ++at;
    fields += std::string("<") + kNames[i] + " t=\"" + std::to_string((types >> i) & 3) + "\">" + value + "</" +
              kNames[i] + ">";
  }
  auto tree = std::make_unique<CXMLTree>();
  const std::string text = "<FieldsData>" + fields + "</FieldsData>";
  tree->ReadFromBuffer(text.c_str(), static_cast<int>(text.size()));
  return tree;
}

void Exercise(CClassificationMap& map, CXMLTree* attributes) {
  for (CXMLTree* tree : {attributes, static_cast<CXMLTree*>(nullptr)}) {
    CFieldValueMap values(CFieldValueMap::kOpen);
    map.SetFieldValueMap(values, tree);
    map.SetFileField(values);
  }
  map.TurnOnDisplayErrorFlag();
  auto document = orvtest::MakeExpatClassXmlDocument();
  CClassXmlNode* layer = document->CreateElement("Layer");
  map.Save(*layer, *document);
  CClassificationMap again;
  auto reread = orvtest::MakeExpatClassXmlDocument();
  try {
    if (reread->LoadXml(layer->GetXml())) again.Load(*reread->SelectSingleNode("Layer"));
  } catch (const CClassXmlError&) {
  }
  CClassificationMap copy(again);
  copy += map;
  copy.AutoRemove();
  copy.RemoveNotActive();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvtest::ScopedExpatClassXml service;
  if (size == 0) return 0;
  const unsigned control = data[0];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t zero = rest.find('\0');
  const std::string xml = rest.substr(0, zero);
  const std::string values = zero == std::string::npos ? std::string() : rest.substr(zero + 1);
  const unsigned field = kFields[control % 8];
  const auto attributes = MakeAttributes(control >> 3, values);

  CClassificationMap map;
  try {
    std::unique_ptr<CClassificationList> list = CClassificationMap::CreateClassification(field, xml.c_str());
    (void)list->GetValue(attributes.get());
    (void)list->GetIcon();
    map.Add(field, list.release());
  } catch (const CClassXmlError&) {
  }
  auto document = orvtest::MakeExpatClassXmlDocument();
  if (document->LoadXml(xml.c_str())) {
    for (CClassXmlNode* node : document->SelectNodes("//Layer")) {
      try {
        map.Load(*node);
      } catch (const CClassXmlError&) {
      }
    }
  }
  Exercise(map, attributes.get());
  return 0;
}
