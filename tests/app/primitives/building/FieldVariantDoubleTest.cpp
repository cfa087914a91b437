// A property value compared with a double, as the 3D polygon's extrusion
// height is: only a double variant of that value is equal. Values from
// layer descriptions carry any kind, which must not count as equal.
#include <gtest/gtest.h>

#include "app/objects/fields/FieldValue.h"

namespace field_variant_double_test {
namespace {

TEST(FieldVariantDouble, OnlyADoubleOfTheValueIsEqual) {
  struct tRow {
    const char* name;
    CFieldVariant value;
    bool equal;
  } rows[] = {
      {"the same double", CFieldVariant::Double(5.0), true},
      {"another double", CFieldVariant::Double(5.5), false},
      {"an int of the same value", CFieldVariant::Int(5), false},
      {"a text of the same value", CFieldVariant::Text(CString("5.0")), false},
      {"an empty variant", CFieldVariant(), false},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.value == 5.0, row.equal);
  }
}

}  // namespace
}  // namespace field_variant_double_test
