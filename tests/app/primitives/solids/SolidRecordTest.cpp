// The five solid kinds' records: each written and read back into a fresh
// solid of its kind, and each spoilt (a letter for a height, a radius or a
// corner that is not a number, a record cut short) throwing the record
// reader's error text out of its load while the store's section reader
// drops it and loads the next record.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/primitives/solids/Rect3D.h"
#include "app/primitives/solids/RegSolids.h"
#include "app/primitives/solids/Sphere.h"
#include "tests/app/primitives/solids/SolidFixture.h"

namespace {

using SolidRecordTest = orvtest::SolidTest;

// The number of items of the common prefix before a solid's own items.
constexpr size_t kPrefixItems = 9;

std::unique_ptr<CMoveable2> Make(int kind) { return std::unique_ptr<CMoveable2>(CreateShape(2000, kind, 1)); }

// A solid of the kind with values of its own.
std::unique_ptr<CMoveable2> Configured(int kind) {
  auto made = Make(kind);
  made->SetRedraw(0);
  made->m_dX = 1200.5;
  made->m_dY = -340.25;
  made->m_dHeight = 15;  // the pivot's height above the terrain
  made->m_dYaw = 30;
  if (auto* rect = dynamic_cast<CPrimitive2Rect3D*>(made.get())) {
    rect->m_dWidth = 40;
    rect->m_dLength = 25;
    rect->m_dHeight = 7.5;
  } else if (auto* sphere = dynamic_cast<CPrimitive2Sphere*>(made.get())) {
    sphere->SetStyle(3);
    sphere->SetSegmentDensity(4);
    sphere->SetRadiusX(6.25);
  } else if (auto* reg = dynamic_cast<CPrimitive2Reg3D*>(made.get())) {
    reg->m_nNumOfSegments = 200;
    reg->m_dRadiusX = reg->m_dRadiusZ = 6.25;
    reg->m_dHeight = -7.5;
  }
  made->SetRedraw(1);
  return made;
}

std::vector<std::string> Items(const std::string& record) {
  std::istringstream in(record);
  std::vector<std::string> items;
  for (std::string item; in >> item;) items.push_back(item);
  return items;
}

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += item + " ";
  return out;
}

TEST_F(SolidRecordTest, RecordsWrittenAndReadBackGiveTheSameSolids) {
  for (int kind = 0; kind <= 4; ++kind) {
    SCOPED_TRACE(kind);
    auto first = Configured(kind);
    const std::string record = static_cast<const char*>(first->GetStringToSave());
    auto back = Make(kind);
    ASSERT_EQ(back->Load(CString(record.c_str())), 1) << record;
    const std::string again = static_cast<const char*>(back->GetStringToSave());
    // The solid's own items come back as they were written; the tree part
    // after them is the store's.
    EXPECT_EQ(again.substr(0, again.find("(TlTp)")), record.substr(0, record.find("(TlTp)")));
    EXPECT_EQ(back->GetType(), first->GetType());
    double w1 = 0, d1 = 0, h1 = 0, w2 = 0, d2 = 0, h2 = 0;
    first->GetDimensions(w1, d1, h1);
    back->GetDimensions(w2, d2, h2);
    EXPECT_NEAR(w2, w1, 1e-6);
    EXPECT_NEAR(d2, d1, 1e-6);
    EXPECT_NEAR(h2, h1, 1e-6);
    EXPECT_NEAR(back->m_dX, 1200.5, 1e-6);
    EXPECT_NEAR(back->m_dY, -340.25, 1e-6);
    EXPECT_NEAR(back->m_dHeight, 15, 1e-6);
    EXPECT_NEAR(back->m_dYaw, 30, 1e-6);
    EXPECT_TRUE(back->IsValid());
  }
}

TEST_F(SolidRecordTest, SpoiltRecordsThrowTheReadersErrorAndTheSectionReadsOn) {
  struct tRow {
    const char* name;
    int kind;
    int item;  // of the solid's own items; -1 cuts the record there
    const char* value;
  };
  const tRow rows[] = {
      {"box: a letter for the height", 0, 6, "x"},
      {"box: a corner of NaN", 0, 0, "nan"},
      {"box: cut short", 0, 4, nullptr},
      {"box: LnWd of infinity", 0, 14, "inf"},
      {"pyramid: a letter for the height", 1, 6, "h"},
      {"pyramid: cut short", 1, 8, nullptr},
      {"cylinder: a letter for the height", 2, 5, "x"},
      {"cylinder: a radius of NaN", 2, 4, "nan"},
      {"cylinder: cut short", 2, 2, nullptr},
      {"sphere: a letter for the height", 3, 4, "x"},
      {"sphere: a radius of NaN", 3, 6, "nan"},
      {"sphere: a radius of infinity", 3, 6, "-inf"},
      {"sphere: cut short", 3, 5, nullptr},
      {"cone: a letter for the height", 4, 5, "x"},
      {"cone: a radius of NaN", 4, 4, "NAN"},
      {"cone: a yaw of NaN", 4, 6, "nan"},
      {"cone: cut short", 4, 1, nullptr},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string good = static_cast<const char*>(Configured(row.kind)->GetStringToSave());
    std::vector<std::string> items = Items(good);
    const size_t at = kPrefixItems + size_t(row.item);
    ASSERT_LT(at, items.size());
    if (row.value)
      items[at] = row.value;
    else
      items.resize(at);
    const std::string bad = Join(items);
    auto solid = Make(row.kind);
    EXPECT_THROW(solid->Load(CString(bad.c_str())), CProfileError) << bad;
    CArmy2 store;
    InstallObjectStore(&store);
    const std::string text = "[3D_PRIMITIVES]\n0 = " + bad + "\n1 = " + good + "\n";
    COVProfile profile;
    ASSERT_EQ(profile.SetFile(text.data(), text.size()), 1);
    EXPECT_EQ(store.LoadPrimitiveObjects(profile), 1);
    EXPECT_EQ(store.GetCount(), 1);
    CMoveable2* loaded = store.GetObject(1);
    EXPECT_TRUE(loaded && loaded->GetType() == Make(row.kind)->GetType());
    store.UnLoad();
    InstallObjectStore(&army);
  }
}

}  // namespace
