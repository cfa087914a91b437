// The classification tests' fixture: an object's attribute tree built from
// a short XML text, the working XML document service, the message boxes
// shown (texts, answered at once) and a fresh property-field registry.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/layers/classification/ClassificationMap.h"
#include "app/layers/classification/ClassificationRange.h"
#include "app/objects/fields/MapField.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/support/classxml/ExpatClassXml.h"
#include "wximpl/xml/XMLTree.h"

namespace orvtest {

// An attribute tree whose "FieldsData" holds the given elements, such as
// <a t="0">x</a>.
inline std::unique_ptr<CXMLTree> Attributes(const std::string& fields) {
  auto tree = std::make_unique<CXMLTree>();
  const std::string text = "<FieldsData>" + fields + "</FieldsData>";
  tree->ReadFromBuffer(text.c_str(), static_cast<int>(text.size()));
  return tree;
}

inline std::string Text(const CFieldVariant& value) { return std::string(value.ToString()); }

class ClassificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CMapField::Erase();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      boxes.push_back(text ? text : "");
      return 0;
    });
  }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    CMapField::Erase();
  }

  ScopedExpatClassXml xml;
  std::vector<std::string> boxes;
};

}  // namespace orvtest
