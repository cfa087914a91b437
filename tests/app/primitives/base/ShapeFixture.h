// The fixture of the shape base's tests: fake application services, a
// recording object tree and a recording table of engine entries in which
// every primitive entry the shapes reach answers success on made-up
// handles.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/primitives/base/TestShape.h"

namespace orvtest {

inline void* Handle(int n) { return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 * n)); }

class ShapeTest : public ::testing::Test {
 public:
  void SetUp() override {
    CSerialNum::ResetForTests();
    // Every primitive entry the shapes reach answers success on made-up
    // handles.
    entries.Answer({"PrimitiveAddVector", "PrimitiveAddSplineVector", "PrimitiveRemove", "PrimitiveSetPivot",
                    "PrimitiveSetPivotMode", "PrimitiveSetPosition", "PrimitiveSetOrientation", "PrimitiveSetVisible",
                    "PrimitiveSetDrawingMode", "PrimitiveSetFillMode", "PrimitiveSetOutlineColor",
                    "PrimitiveSetFillColor", "PrimitiveSetLineBackColor", "PrimitiveSetLineWidth",
                    "PrimitiveSetLinePattern", "PrimitiveSetOrder", "PrimitiveSetTexture",
                    "PrimitiveSetMinMaxVisibilityDistance", "D3DGetObjectParams", "D3DSetObjectParams",
                    "PrimitiveSetUserData", "PrimitiveGetTextureGeoInfo", "PrimitiveAttachLabel"},
                   0);
    entries.handles["PrimitiveAddVector"] = Handle(1);
    entries.handles["PrimitiveAddSplineVector"] = Handle(2);
  }
  void TearDown() override {
    CSerialNum::ResetForTests();
    CTreeData::ResetStaticXMLTreeForTests();
  }

  // The last call of an entry ({} when none).
  orvtest::tLomixCall Last(const std::string& name) const {
    const auto calls = entries.Calls(name);
    return calls.empty() ? orvtest::tLomixCall{} : calls.back();
  }
  // The last n arguments of the last call of the entry.
  std::vector<double> Tail(const std::string& name, size_t n) const {
    const auto args = Last(name).args;
    return args.size() < n ? std::vector<double>{} : std::vector<double>(args.end() - long(n), args.end());
  }

  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  orvtest::FakeObjectTree tree;
  RecordingEntries entries;
};

}  // namespace orvtest
