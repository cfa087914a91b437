// The secondary type lists: lookups by code and by name, the list texts, and
// the answer -1 for what a list does not hold.
#include <gtest/gtest.h>

#include <string>

#include "app/layers/featurelayer/SeconderyList.h"

namespace {

struct LookupCase {
  const char* what;
  int code;            // looked up by code unless name is set
  const char* name;
  int selector;
  int expected;
};

TEST(SeconderyList, LooksUpTheSecondaryIdOfACodeOrName) {
  const LookupCase cases[] = {
      {"3D model among the points", 17, nullptr, 0, 14},
      {"building among the polygons", 7, nullptr, 2, 1},
      {"polyline", -1, nullptr, 1, 0},
      {"circle with blanks around, any case", 0, " circle ", 0, 4},
      {"name of another list", 0, "Building", 0, -1},
      {"code the list does not hold", 18, nullptr, 2, -1},
      {"name no list holds", 0, "Hexagon", 0, -1},
      {"selector 3 by code", 17, nullptr, 3, -1},
      {"selector -1 by name", 0, "Circle", -1, -1},
  };
  const CSeconderyList list;
  for (const LookupCase& c : cases) {
    const int found = c.name ? list.GetSeconderyId(CString(c.name), c.selector) : list.GetSeconderyId(c.code, c.selector);
    EXPECT_EQ(found, c.expected) << c.what;
  }
}

TEST(SeconderyList, ListTextsNameEveryEntryInOrder) {
  const CSeconderyList list;
  EXPECT_EQ(std::string(list.GetPolygonString()), "Polygon\nBuilding\n");
  EXPECT_EQ(std::string(list.GetPolylineString()), "Polyline\n");
  const std::string points = static_cast<const char*>(list.GetPointString());
  EXPECT_EQ(points.rfind("Text Label\nImage Label\nRectangle\n", 0), 0u);
  EXPECT_NE(points.find("\nCylinder\nSphere\n3D Arrow\n3D Model\n"), std::string::npos);
}

}  // namespace
