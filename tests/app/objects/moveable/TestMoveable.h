// A test family of placeable objects (TestFamily.h) whose creation by mouse
// completes on the Create call that the test lets through, every Create
// call counted, and whose extra record text the test sets.
#pragma once

#include <string>
#include <vector>

#include "app/objects/moveable/Moveable2.h"
#include "tests/app/objects/moveable/TestFamily.h"

namespace orvtest {

class TestMoveable : public TestFamily<CMoveable2, TestMoveable> {
 public:
  explicit TestMoveable(int kind = 0) : TestFamily(kind) {}

  CString GetType() override { return CString("Test Object"); }
  void* DetachLomixObject() override {
    void* given = instance;
    instance = nullptr;
    return given;
  }
  int Create(unsigned code, int, int) override {
    creates.push_back(code);
    return completes;
  }
  CString GetStringToSaveExtraParam() override { return CString(extra.c_str()); }

  std::vector<unsigned> creates;
  int completes = 1;
  std::string extra;
};

}  // namespace orvtest
