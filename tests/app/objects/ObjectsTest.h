// The fixture of the scene objects' tests: fake application services, a
// recording object tree, the serial generator at its start and the warnings
// shown kept as texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/shared/Messages.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/objects/FakeObjectTree.h"

namespace orvtest {

class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CSerialNum::ResetForTests();
    SetOvMessageBoxCall([this](void*, const char* text, const char*, UINT) {
      warnings.push_back(text ? text : "");
      return 1;
    });
  }
  void TearDown() override {
    SetOvMessageBoxCall(nullptr);
    CSerialNum::ResetForTests();
    CTreeData::ResetStaticXMLTreeForTests();
  }
  static std::string S(const CString& text) { return static_cast<const char*>(text); }

  FakeAppServices app;
  FakeObjectTree tree;
  std::vector<std::string> warnings;
};

}  // namespace orvtest
