// The fixture of the object-section tests: a store with every test family
// registered, a file locator that answers from a table, and projects loaded
// from their text or from their packed form.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "tests/app/objects/ObjectsTest.h"
#include "tests/app/objects/store/StoreFamilies.h"
#include "tools/project/flypack/FlyPack.h"

namespace orvtest {

// Application services whose file locator answers from a table (a name
// missing from it is found under its own name). A name in missing does not
// exist and is answered as the application's locator does: give up (3) when
// the located name passed in is empty, else missing (4).
class LocatingApp : public FakeAppServices {
 public:
  int CheckFile(const CString& path, CString& found, int) override {
    checked.push_back(static_cast<const char*>(path));
    if (missing.count(checked.back())) return found.IsEmpty() ? 3 : 4;
    auto it = answers.find(static_cast<const char*>(path));
    const int answer = it == answers.end() ? 2 : it->second;
    if (answer == 2 || answer == 5) found = answer == 5 ? CString(("beside/" + checked.back()).c_str()) : path;
    return answer;
  }
  std::map<std::string, int> answers;
  std::set<std::string> missing;
  std::vector<std::string> checked;
};

class SectionsFixture : public ObjectsTest {
 public:
  void SetUp() override {
    ObjectsTest::SetUp();
    ResetObjectFactory();
    ResetShapeCreators();
    RegisterStoreFamilies();
    StoreObject::Live() = 0;
    StoreObject::Army() = &army;
    InstallObjectStore(&army);
    files.loading = true;
  }
  void TearDown() override {
    army.UnLoad();
    EXPECT_EQ(StoreObject::Live(), 0);
    StoreObject::Army() = nullptr;
    InstallObjectStore(nullptr);
    ResetObjectFactory();
    ResetShapeCreators();
    ObjectsTest::TearDown();
  }
  // A reader of the project text, plain or packed.
  static std::unique_ptr<COVProfile> Project(const std::string& text, bool packed) {
    auto profile = std::make_unique<COVProfile>();
    std::string bytes = text;
    if (packed) {
      EXPECT_TRUE(flypack::Pack(text, flypack::tOptions{}, bytes));
    }
    EXPECT_EQ(profile->SetFile(bytes.data(), bytes.size()), 1);
    return profile;
  }
  // The records of the store's test objects in insertion order, each led by
  // its family's number.
  std::vector<std::string> Records() {
    std::vector<std::string> records;
    for (unsigned id = 1; id < 4096; ++id) {
      if (StoreObject* object = AsStoreObject(army.GetObject(id)))
        records.push_back(std::to_string(object->m_nFamily) + ":" + static_cast<const char*>(object->m_strRecord));
    }
    return records;
  }
  void ClearWarnings() { warnings.clear(); }
  int Warnings(const char* start) {
    int count = 0;
    for (const std::string& text : warnings) count += text.rfind(start, 0) == 0;
    return count;
  }

  LocatingApp files;
  StoreShapes shapes;
  CArmy2 army;
};

}  // namespace orvtest
